#pragma once

#include "ErpServer.h"

#include <QList>
#include <QString>

namespace talix::erp {

// A person's account kept in step on both sides: the ERP's tables (USUARIO) and, on a database
// server, the person's login role. On SQLite the ERP's tables are all there is (salted hashes).
// `admin` is the server's superuser (unused on SQLite). Each change is one transaction on the
// server; the deployment's settings file follows when it holds the changed password. Throws
// ErpError naming the user, never a password.

// Locked: the person can no longer log on (Oracle's ORA-28000 on SQLite, the login role without
// LOGIN on the server); sessions already open stay, as on Oracle.
void setUserLocked(const QString& erpFolder, const ServerAdmin& admin, const QString& user, bool locked);
// A new password for a person (the deployment's own users: written into deployment.ini too).
void setUserPassword(const QString& erpFolder, const ServerAdmin& admin, const QString& user, const QString& password);
// A new person: name, password and the companies they may see (the first is their default),
// with the role TALIX_USER granted; on a server also a login role "<database>_<user>".
void addUser(const QString& erpFolder, const ServerAdmin& admin, const QString& user, const QString& fullName,
             const QString& password, const QList<int>& companies);
// The companies a person may see from now on (the first becomes the default one).
void setUserCompanies(const QString& erpFolder, const ServerAdmin& admin, const QString& user,
                      const QList<int>& companies);
// Removes a person (and their login role); the deployment's own users are refused, since every
// program logs on as them.
void removeUser(const QString& erpFolder, const ServerAdmin& admin, const QString& user);
// Removes the ERP's database and every role named after it from the server, then the folder's
// deployment.ini. Only for an ERP on a server.
void dropErpFromServer(const QString& erpFolder, const ServerAdmin& admin);
// The name of the ERP's database on the server (what `drop` asks to be typed).
QString serverDatabaseName(const QString& erpFolder, const ServerAdmin& admin);

// A new random password for the role TALIX_USER, kept in deployment.ini (the only place it lives).
void renewRolePassword(const QString& erpFolder, const ServerAdmin& admin);

} // namespace talix::erp
