#pragma once

#include "Deployment.h"

#include <QString>
#include <QStringList>

namespace talix::erp {

// The ERP's schemas, one SQLite file each in the ERP folder (talix.db, talix_fis.db, ...).
// The engine attaches every file under its base name, which is the schema name.
QStringList schemaNames();

// The role that every connection of the module enables.
inline constexpr auto kApplicationRole = "TALIX_USER";
// The database's users: one who is granted every company of the demo, one who sees fewer.
inline constexpr auto kMainUser = "EXPORTACAO";
inline constexpr auto kLimitedUser = "CONSULTA";

// Makes an ERP folder private to its owner whatever the umask: the folder 0700 and every
// file in it 0600 (the files hold every company's data and the password hashes; the
// settings file names a library to load). Throws ErpError.
void makeErpFolderPrivate(const QString& folder);

// SET ROLE TALIX_USER IDENTIFIED BY the password, in Oracle's double quotes: any character
// but the double quote may be part of it (the engine refuses the text when one is).
QString enableRoleStatement(const QString& rolePassword);

// True when a create in this folder was interrupted (killed, the machine stopped) before it
// wrote deployment.ini: the folder holds part of an ERP. The next createErpDatabase clears
// what that create made and builds the ERP again.
bool createWasInterrupted(const QString& folder);

// Builds an empty ERP database in `folder` (created when missing; it must not already hold
// an ERP database or a deployment.ini): the schema files, the server's settings, a user with
// every company permission granted later by the demo, a second user with fewer, the role
// TALIX_USER, random passwords for all three stored as salted hashes, and deployment.ini
// with the clear values, all private to the owner (makeErpFolderPrivate). Returns what it
// wrote there. Throws ErpError.
DeploymentSettings createErpDatabase(const QString& folder);

} // namespace talix::erp
