#include "ServerProducts_p.h"

#include <QStringList>

#include <iterator>

namespace talix::db::odbc {

namespace {

constexpr ServerProductRules kProducts[] = {
    {"PostgreSQL", ServerProduct::PostgreSQL, true, StatementProtection::Savepoint, TimeLimits::SessionSettings},
    {"Oracle", ServerProduct::Oracle, false, StatementProtection::ServerRollsBackStatement, TimeLimits::QueryTimeout},
};

} // namespace

const ServerProductRules* serverProductRules(const QString& dbmsName)
{
    for (const ServerProductRules& rules : kProducts) {
        if (dbmsName.trimmed().compare(QLatin1String(rules.dbmsName), Qt::CaseInsensitive) == 0)
            return &rules;
    }
    return nullptr;
}

QString knownServerProducts()
{
    QStringList names;
    for (const ServerProductRules& rules : kProducts)
        names.append(QLatin1String(rules.dbmsName));
    return names.join(QLatin1String(", "));
}

} // namespace talix::db::odbc
