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

QString credentialAttribute(const QString& connectionString)
{
    static const QStringList credentials = {QStringLiteral("UID"), QStringLiteral("PWD"), QStringLiteral("USER"),
                                            QStringLiteral("USERNAME"), QStringLiteral("PASSWORD")};
    for (const QString& name : attributeNames(connectionString))
        if (credentials.contains(name))
            return name;
    return {};
}

QString connectionText(const QString& base, const QString& user, const QString& password)
{
    QString full = base.trimmed();
    if (!full.isEmpty() && !full.endsWith(u';'))
        full += u';';
    // Debian's odbcinst.ini turns on the PostgreSQL driver's communication log (CommLog=1),
    // which leaves a psqlodbc_<program>_<user><pid>.log in /tmp on every run and records what
    // the session sends. Other drivers ignore the names; a site that wants the logs names
    // them in its connection string (B2 and B3 are the driver's short names for them).
    const QStringList names = attributeNames(full);
    if (!names.contains(QLatin1String("COMMLOG")) && !names.contains(QLatin1String("B3")))
        full += QStringLiteral("CommLog=0;");
    if (!names.contains(QLatin1String("DEBUG")) && !names.contains(QLatin1String("B2")))
        full += QStringLiteral("Debug=0;");
    // Parameters travel apart from the statement's text (a role's password is one), as the
    // driver sends them by default; a driver told otherwise writes them into the text.
    if (!names.contains(QLatin1String("USESERVERSIDEPREPARE")))
        full += QStringLiteral("UseServerSidePrepare=1;");
    if (!user.isEmpty())
        full += QStringLiteral("UID=") + attributeValue(user) + u';';
    if (!password.isEmpty())
        full += QStringLiteral("PWD=") + bracedValue(password) + u';';
    return full;
}

} // namespace talix::db::odbc
