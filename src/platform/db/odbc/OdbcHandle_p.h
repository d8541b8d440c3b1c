#pragma once

#include "ServerProducts_p.h"
#include "TimeLimits_p.h"

#include <QString>

#include <sql.h>
#include <sqlext.h>

namespace talix::db::odbc {

static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "texts travel as UTF-16 between Qt and the driver manager");

// Owns the environment and the connection. Statements keep it alive through a shared_ptr,
// so a connection whose handle the host closed goes away only when its last cursor does.
struct Handle {
    SQLHENV env = SQL_NULL_HENV;
    SQLHDBC dbc = SQL_NULL_HDBC;
    bool connected = false;
    const ServerProductRules* rules = nullptr; // of the server's product; set once connected
    QString productName;                       // as the server gives it (SQL_DBMS_NAME)
    TimeLimitSettings limits;
    QString password; // only to keep it out of the texts of errors
    int savepointDepth = 0;
    mutable bool lost = false;  // a failure said the server is gone (LostConnection.cpp)
    mutable QString lostReason; // the driver's words when it did
    quint64 schemaVersion = 0;  // counts the texts run that may have created or dropped a routine

    // Runs a text of our own (a savepoint, a catalogue look-up's setup) to its end; throws
    // DatabaseError with `context`.
    void run(const QString& sql, const QString& context);
    // Off while a transaction of the host (or of a block) is open on the connection.
    bool autocommit() const;
    void setAutocommit(bool on, const QString& context);
    void endTransaction(bool commit, const QString& context);
    // Throws DatabaseError for a failed call on `handle` (the statement is not quoted).
    void check(SQLRETURN rc, SQLSMALLINT handleType, SQLHANDLE handle, const QString& context) const;

    Handle() = default;
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    ~Handle()
    {
        // A driver may refuse to leave a transaction open (SQLSTATE 25000): what the host
        // did not commit is rolled back, as the server does for a session that goes away.
        if (connected && !SQL_SUCCEEDED(SQLDisconnect(dbc))) {
            SQLEndTran(SQL_HANDLE_DBC, dbc, SQL_ROLLBACK);
            SQLDisconnect(dbc);
        }
        if (dbc != SQL_NULL_HDBC)
            SQLFreeHandle(SQL_HANDLE_DBC, dbc);
        if (env != SQL_NULL_HENV)
            SQLFreeHandle(SQL_HANDLE_ENV, env);
    }
};

} // namespace talix::db::odbc
