#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

namespace talix::erp {

// One line of pg/privileges.txt: `grantee` (session, app, owner or PUBLIC) holds
// `privileges` on `object` ("DATABASE", "SCHEMA talix", "TABLE talix_ven.invoice",
// "FUNCTION public.ora_user()", "ROLE session" with the privilege MEMBER).
struct ServerPrivilege {
    QString grantee;
    QStringList privileges;
    QString object;
};

// Every right on the ERP's database that a role other than an object's owner holds, read
// from the file compiled into the library. Throws ErpError for a line it cannot read.
QList<ServerPrivilege> serverPrivileges();

// The GRANT statements of serverPrivileges(). `roles` maps the grantees' names (and the
// roles named by ROLE objects) to the server's role names; `database` is the ERP's database.
QStringList grantStatements(const QMap<QString, QString>& roles, const QString& database);

} // namespace talix::erp
