#pragma once

#include "ServerProducts_p.h"

#include <QString>

#include <sql.h>

namespace talix::text {
class NameValueList;
}

namespace talix::db::odbc {

struct Handle;

// How long a connection waits, in seconds (0: no limit). The defaults keep a clerk from
// waiting on a window that cannot answer: a log-on that takes more than ten seconds will not
// come; a lock held for half a minute is someone else's unfinished work; five minutes is far
// beyond any report statement (a 100,000-line report's query runs in seconds).
struct TimeLimitSettings {
    int logonSeconds = 10;
    int lockSeconds = 30;
    int statementSeconds = 300;
};

// From the parameters LOGON TIMEOUT, LOCK TIMEOUT and STATEMENT TIMEOUT (whole seconds, 0 for
// none); an absent or empty one keeps its default. Throws DatabaseError for any other value.
TimeLimitSettings timeLimitsFrom(const text::NameValueList& params);

// Before SQLDriverConnect: the log-on's limit.
void applyLogonTimeLimit(Handle& handle);
// Once the server's product is known: the limits the product keeps for the whole session.
void applySessionTimeLimits(Handle& handle, const QString& context);
// On each statement handle, for a product that limits statements through ODBC.
void applyStatementTimeLimit(const Handle& handle, SQLHSTMT stmt);

// The message for a failure that is one of the time limits running out, naming which one and
// the setting that holds it; empty for any other failure. `driverText` is appended.
QString timedOutMessage(const Handle& handle, const QString& sqlState, const QString& driverText);
// The same for a log-on that failed.
QString logonTimedOutMessage(const Handle& handle, const QString& sqlState, const QString& driverText);

} // namespace talix::db::odbc
