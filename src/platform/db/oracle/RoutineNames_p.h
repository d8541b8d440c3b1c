#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>

namespace talix::db::oracle::detail {

using RoutineLookup = std::function<bool(const QString& mangledName)>;

// Lower-cased and joined by "__": the SQLite function name of a server routine.
QString mangle(const QStringList& parts);

// Whether a dotted name is one of the connection's routines, asking the connection at most
// once per name during one translation.
class RoutineNames {
public:
    explicit RoutineNames(const RoutineLookup& lookup)
        : lookup_(lookup)
    {
    }

    bool isRoutine(const QStringList& parts)
    {
        if (!lookup_ || parts.size() < 2)
            return false;
        const QString name = mangle(parts);
        const auto known = answers_.constFind(name);
        if (known != answers_.cend())
            return known.value();
        const bool answer = lookup_(name);
        answers_.insert(name, answer);
        return answer;
    }

private:
    const RoutineLookup& lookup_;
    QHash<QString, bool> answers_;
};

} // namespace talix::db::oracle::detail
