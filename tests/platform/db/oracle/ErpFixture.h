#pragma once

#include "OracleTestSupport.h"

namespace talix::db::oracle::test {

// What the test server routines remember between calls on one connection.
struct ServerState {
    qint64 currentCompany = 5;
    int nlsCalls = 0;
    int resetCalls = 0;
    QString enabledRole;
};

// The role password the test server accepts for TALIX_USER.
inline constexpr char16_t kRolePassword[] = u"R0LEPASSW0RD4TESTS";

// A small ERP on SQLite: the tables the module's statements read, stand-ins for the server
// routines (registered under their mangled names, as the ERP's extension does), and a few
// rows: companies 1, 5, 7 and 9 (the user may see 1, 5 and 9; 9 has no name), invoices of
// companies 5 and 1, session rows.
class ErpFixture : public OracleDb {
public:
    ErpFixture();
    ServerState& server() { return state_; }

private:
    ServerState state_;
};

} // namespace talix::db::oracle::test
