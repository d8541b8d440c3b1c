#pragma once

#include <QString>

namespace talix::db::odbc {

// The server products the driver works with. Each row says how a text reaches the server and
// how a failing statement inside the host's transaction is undone alone (the ERP's own rule
// on Oracle). A product without a row is refused at log-on: guessing how it rolls back would
// risk the host's work.
enum class ServerProduct { PostgreSQL, Oracle };

enum class StatementProtection {
    // SAVEPOINT before, RELEASE after, ROLLBACK TO on failure: PostgreSQL aborts the whole
    // transaction on an error otherwise.
    Savepoint,
    // The server itself undoes a failed statement alone and keeps the transaction (Oracle's
    // statement-level rollback); it has no RELEASE SAVEPOINT, so nothing is sent.
    ServerRollsBackStatement,
};

// How the time limits reach the server.
enum class TimeLimits {
    // Session settings sent once after log-on (statement_timeout, lock_timeout).
    SessionSettings,
    // ODBC's query time-out on each statement; the server has no limit of its own for waiting
    // on a row lock, so the statement's limit bounds that wait too.
    QueryTimeout,
};

struct ServerProductRules {
    const char* dbmsName; // as SQL_DBMS_NAME gives it (letter case ignored)
    // The driver's own connection attribute that turns its cursor fetching off (0: none). A
    // driver that fetches through DECLARE CURSOR writes the bound values into the statement's
    // text (psqlODBC does), where the server's log would show a role password.
    int cursorFetchingAttribute;
    ServerProduct product;
    bool translated; // the Oracle texts go through the dialect adapter (else as written)
    StatementProtection protection;
    TimeLimits timeLimits;
};

// Turns the driver's cursor fetching off for its lifetime, where the product has a switch for it.
class CursorFetchingOff {
public:
    CursorFetchingOff(void* dbc, const ServerProductRules& rules);
    ~CursorFetchingOff();
    CursorFetchingOff(const CursorFetchingOff&) = delete;
    CursorFetchingOff& operator=(const CursorFetchingOff&) = delete;

private:
    void* m_dbc;
    int m_attribute = 0;
    long m_was = 0;
};

// The row of the product the server names, or null for a product the driver does not know.
const ServerProductRules* serverProductRules(const QString& dbmsName);
// The names of the known products, for the message that refuses another.
QString knownServerProducts();

} // namespace talix::db::odbc
