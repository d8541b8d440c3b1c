#include "ConnectionString.h"

namespace talix::db::odbc {

QList<Attribute> attributes(const QString& connectionString)
{
    QList<Attribute> found;
    qsizetype i = 0;
    const qsizetype n = connectionString.size();
    while (i < n) {
        const qsizetype eq = connectionString.indexOf(u'=', i);
        const qsizetype semi = connectionString.indexOf(u';', i);
        if (eq < 0 || (semi >= 0 && semi < eq)) {
            // An attribute without a value ("A;B=c") still counts by its name.
            const QString name = connectionString.mid(i, (semi < 0 ? n : semi) - i).trimmed();
            if (!name.isEmpty())
                found.append({name.toUpper(), QString()});
            if (semi < 0)
                break;
            i = semi + 1;
            continue;
        }
        Attribute attribute{connectionString.mid(i, eq - i).trimmed().toUpper(), QString()};
        i = eq + 1;
        while (i < n && connectionString[i] == u' ')
            ++i;
        if (i < n && connectionString[i] == u'{') {
            ++i;
            while (i < n) {
                if (connectionString[i] == u'}') {
                    if (i + 1 < n && connectionString[i + 1] == u'}') {
                        attribute.value += u'}';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                attribute.value += connectionString[i];
                ++i;
            }
        }
        const qsizetype next = connectionString.indexOf(u';', i);
        if (attribute.value.isEmpty())
            attribute.value = connectionString.mid(i, (next < 0 ? n : next) - i).trimmed();
        found.append(attribute);
        if (next < 0)
            break;
        i = next + 1;
    }
    return found;
}

QStringList attributeNames(const QString& connectionString)
{
    QStringList names;
    for (const Attribute& attribute : attributes(connectionString))
        names.append(attribute.name);
    return names;
}

QString bracedValue(const QString& value)
{
    QString escaped = value;
    escaped.replace(u'}', QStringLiteral("}}"));
    return u'{' + escaped + u'}';
}

QString attributeValue(const QString& value)
{
    const bool plain = !value.isEmpty() && value.trimmed() == value && !value.contains(u';') && !value.contains(u'{')
                       && !value.contains(u'}') && !value.contains(u'=');
    return plain ? value : bracedValue(value);
}

} // namespace talix::db::odbc
