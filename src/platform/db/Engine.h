#pragma once

#include "DbExport.h"

#include <QStringList>
#include <QVariant>
#include <cstdint>
#include <memory>

namespace talix::db {

// Opaque value from the engine's table of open connections. A host opens a connection and
// hands the value to the module, which attaches it to its Database. 0 is never a handle.
using ConnectionHandle = std::uintptr_t;

class Statement;

// A driver's live connection (one server session). Shared by every Database that works
// through it; closed by the engine when its handle is closed. Used by one thread at a time,
// with its statements: the driver does not lock.
class TALIXDB_EXPORT Connection {
public:
    virtual ~Connection() = default;
    virtual QString driverName() const = 0;
    // Prepares one statement of the dialect the module writes (Oracle SQL). Throws DatabaseError.
    virtual std::unique_ptr<Statement> prepare(const QString& sql) = 0;
    virtual QString userName() const = 0;
    // The backend's own connection object (sqlite3* for the SQLite driver), for tools and
    // tests that must reach the backend directly; null when the driver has none.
    virtual void* nativeHandle() const { return nullptr; }
    // True once the server is known to be gone (its session ended, the network failed):
    // nothing runs on the connection any more, and whoever opened it must log on again.
    virtual bool isLost() const { return false; }
};

// One prepared statement; the driver runs an anonymous block as a single unit.
class TALIXDB_EXPORT Statement {
public:
    virtual ~Statement() = default;
    virtual QStringList parameterNames() const = 0; // as written, without ':'
    virtual void bind(const QString& name, const QVariant& value, int fieldType) = 0;
    virtual void execute() = 0; // runs; positions before the first row
    virtual bool fetch() = 0;   // next row; false at the end
    virtual int columnCount() const = 0;
    virtual QString columnName(int i) const = 0; // as the server names it (upper case for unquoted aliases)
    virtual int columnType(int i) const = 0;     // a FieldType value
    // Of the current row, in any order and as often as wanted; null before the first
    // fetch() and after the last one, unless keepLastRow is on. The reference holds until
    // the statement moves or runs again.
    virtual const QVariant& value(int i) const = 0;
    // On: when fetch() finds no more rows, value() goes on reading the row it stood on
    // (a one-way cursor that stays on its last row). Off by default, as it costs a copy of
    // the columns not read yet at every fetch().
    virtual void keepLastRow(bool on) = 0;
};

namespace engine {
// Opens a connection from "name=value" parameters (names ignore case) with the driver
// "DRIVER NAME" names (letter case ignored). The embedded default driver (no "DRIVER NAME",
// or "SQLITE") works over an ERP database folder: "SERVER NAME" is the folder, "SERVER
// EXTENSION" the server's SQLite extension to load (none when absent) with "SERVER EXTENSION
// ENTRY POINT" its init function (SQLite's default for the file name when absent), "USER
// NAME" and "PASSWORD" log on through the server's server_logon routine when it has one,
// "SERVER CLOCK OFFSET" shifts SYSDATE by that many seconds. Throws DatabaseError.
TALIXDB_EXPORT ConnectionHandle openConnection(const QStringList& params);
// Closes the connection behind a handle; unknown or closed handles throw DatabaseError.
TALIXDB_EXPORT void closeConnection(ConnectionHandle handle);
TALIXDB_EXPORT bool isOpen(ConnectionHandle handle);
// The connection behind a handle; unknown or closed handles throw DatabaseError (never crash).
TALIXDB_EXPORT std::shared_ptr<Connection> connection(ConnectionHandle handle);
} // namespace engine

} // namespace talix::db
