#pragma once

#include "Session.h"
#include "Sql_p.h"

namespace talix::erp::server {

// Every server routine has this shape: the connection's session, the SQL arguments, and
// the context to put the result in. An OraError becomes the statement's error text.
using Routine = void (*)(sqlite3_context*, Session&, int, sqlite3_value**);

// Session and security (SessionRoutines.cpp)
void sessionId(sqlite3_context*, Session&, int, sqlite3_value**);
void serverLogon(sqlite3_context*, Session&, int, sqlite3_value**);
void setRole(sqlite3_context*, Session&, int, sqlite3_value**);
void sessionRoleEnabled(sqlite3_context*, Session&, int, sqlite3_value**);
void setEmpresa(sqlite3_context*, Session&, int, sqlite3_value**);
void getEmpresa(sqlite3_context*, Session&, int, sqlite3_value**);
void permissaoEmpresa(sqlite3_context*, Session&, int, sqlite3_value**);
void setNlsParameters(sqlite3_context*, Session&, int, sqlite3_value**);
void getNlsParameter(sqlite3_context*, Session&, int, sqlite3_value**);
void sysdate(sqlite3_context*, Session&, int, sqlite3_value**);

// Sessions and their rows (SessionLiveness.cpp): an id that names the session's process, and
// the removal of the session-private rows of every session that has ended.
std::int64_t newSessionId();
void removeEndedSessions(sqlite3* db);

// The access rule handed to the engine (AccessPolicy.cpp)
void serverPolicy(sqlite3_context*, Session&, int, sqlite3_value**);

// talix.pkg_erro (ErrorMessages.cpp)
void mensagemErro(sqlite3_context*, Session&, int, sqlite3_value**);

// Accounting (Accounting.cpp)
void registraInconsistencia(sqlite3_context*, Session&, int, sqlite3_value**);
void gravaInconsistencia(sqlite3_context*, Session&, int, sqlite3_value**);
void zeraInconsistencia(sqlite3_context*, Session&, int, sqlite3_value**);
void contabilizaInvoice(sqlite3_context*, Session&, int, sqlite3_value**);

// The server clock as text 'YYYY-MM-DD HH:MM:SS' (local clock plus talix.server_clock's offset).
QString serverNow(sqlite3* db);
// Whether the connection has an SQL function of that name (the engine's Oracle runtime, for one).
bool functionExists(sqlite3* db, const char* name);

} // namespace talix::erp::server
