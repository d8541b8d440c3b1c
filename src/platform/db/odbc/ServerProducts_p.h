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
    ServerProduct product;
    bool translated; // the Oracle texts go through the dialect adapter (else as written)
    StatementProtection protection;
    TimeLimits timeLimits;
};

// The row of the product the server names, or null for a product the driver does not know.
const ServerProductRules* serverProductRules(const QString& dbmsName);
// The names of the known products, for the message that refuses another.
QString knownServerProducts();

} // namespace talix::db::odbc
