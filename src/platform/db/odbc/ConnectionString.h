#pragma once

#include "DbExport.h"

#include <QString>
#include <QStringList>

namespace talix::db::odbc {

// Shared with the tools that speak to a server outside the engine (the ERP's administration).

struct Attribute {
    QString name;  // upper case
    QString value; // braces taken off, "}}" read as "}"
};

// The attributes of an ODBC connection string in their order.
TALIXDB_EXPORT QList<Attribute> attributes(const QString& connectionString);

// The attribute names of an ODBC connection string ("DRIVER={x};SERVER=y" -> DRIVER,
// SERVER), upper case; values in braces may hold ';' and '}}'.
TALIXDB_EXPORT QStringList attributeNames(const QString& connectionString);

// A value as an ODBC connection string carries it safely: in braces, '}' doubled, so that
// no ';', '=' or brace in it can end the value or add an attribute.
TALIXDB_EXPORT QString bracedValue(const QString& value);
// As written when nothing in it can end the value (the PostgreSQL driver takes a braced
// user name literally, braces and all); braced otherwise.
TALIXDB_EXPORT QString attributeValue(const QString& value);

// The first attribute of a connection string that names a user or a password (UID, PWD,
// USER, USERNAME, PASSWORD, any letter case), upper case; empty when none does.
TALIXDB_EXPORT QString credentialAttribute(const QString& connectionString);

// The text handed to the driver manager: `base` (without UID/PWD), the driver's own logs
// turned off unless `base` names them, then the user and the password.
TALIXDB_EXPORT QString connectionText(const QString& base, const QString& user, const QString& password);

} // namespace talix::db::odbc
