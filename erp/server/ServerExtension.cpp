// The ERP's server routines for the SQLite stand-in of its Oracle server: a loadable
// extension that the engine loads on every connection it opens. Dotted Oracle names are
// registered lower-cased with the dots turned into "__" (TALIX.PKG_TALIX.GET_EMPRESA is
// talix__pkg_talix__get_empresa), which is how the dialect adapter calls them.
#include "Routines_p.h"

#include <memory>

SQLITE_EXTENSION_INIT1

namespace talix::erp::server {
namespace {

using SessionRef = std::shared_ptr<Session>;

template<Routine F>
void trampoline(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    auto* session = static_cast<SessionRef*>(sqlite3_user_data(ctx));
    // A routine's own statements run with the server's rights, not the session's.
    struct Internal {
        Session& s;
        explicit Internal(Session& session)
            : s(session)
        {
            ++s.internal;
        }
        ~Internal() { --s.internal; }
    } internal(**session);
    try {
        F(ctx, **session, argc, argv);
    } catch (const OraError& e) {
        sqlite3_result_error(ctx, e.what(), -1);
    } catch (const std::exception& e) {
        const QByteArray text = "ORA-00600: internal error code, arguments: [" + QByteArray(e.what()) + "]";
        sqlite3_result_error(ctx, text.constData(), -1);
    }
}

struct Registration {
    const char* name;
    int argCount;
    int flags;
    void (*function)(sqlite3_context*, int, sqlite3_value**);
};

// Functions that views and triggers of the ERP schema call must be innocuous, or a
// connection with trusted_schema off refuses them. Logon and role checks are callable
// only from top-level SQL.
constexpr int kPlain = SQLITE_UTF8;
constexpr int kSchema = SQLITE_UTF8 | SQLITE_INNOCUOUS | SQLITE_DETERMINISTIC;
constexpr int kDirect = SQLITE_UTF8 | SQLITE_DIRECTONLY;

const Registration kRoutines[] = {
    {"talix_session_id", 0, kSchema, trampoline<sessionId>},
    {"server_logon", 2, kDirect, trampoline<serverLogon>},
    {"ora_set_role", 2, kDirect, trampoline<setRole>},
    {"talix_server_policy", 0, kDirect, trampoline<serverPolicy>},
    {"ora_sysdate", 0, kPlain, trampoline<sysdate>},
    {"talix__session_role_enabled", 1, kPlain, trampoline<sessionRoleEnabled>},
    {"talix__pkg_talix__set_empresa", 1, kPlain, trampoline<setEmpresa>},
    {"talix__pkg_talix__get_empresa", 0, kPlain, trampoline<getEmpresa>},
    {"talix__permissao_empresa", 1, kPlain, trampoline<permissaoEmpresa>},
    {"talix__set_nls_parameters", 0, kPlain, trampoline<setNlsParameters>},
    {"talix__get_nls_parameter", 1, kPlain, trampoline<getNlsParameter>},
    {"talix__pkg_erro__mensagem_erro", 1, kPlain, trampoline<mensagemErro>},
    {"talix_fis__pkg_inconsistencia_contabil__registra", 6, kPlain, trampoline<registraInconsistencia>},
    {"talix_fis__pkg_inconsistencia_contabil__grava_inconsistencia", 0, kPlain, trampoline<gravaInconsistencia>},
    {"talix_fis__pkg_inconsistencia_contabil__zera_inconsistencia", 0, kPlain, trampoline<zeraInconsistencia>},
    {"talix_fis__pkg_contabilizacao__contabiliza_invoice", 1, kPlain, trampoline<contabilizaInvoice>},
};

void releaseSession(void* p)
{
    delete static_cast<SessionRef*>(p);
}

} // namespace
} // namespace talix::erp::server

extern "C" __attribute__((visibility("default"))) int sqlite3_talixerpserver_init(sqlite3* db, char** errorMessage,
                                                                                  const sqlite3_api_routines* api)
{
    SQLITE_EXTENSION_INIT2(api);
    using namespace talix::erp::server;
    // The engine attaches the folder's files before it loads the server: a schema whose file
    // is missing is said now, with its file's name, rather than as "no such table" in the
    // middle of a report.
    for (const char* schema : {"talix", "talix_fis", "talix_ven", "talix_fin"}) {
        sqlite3_stmt* stmt = nullptr;
        bool attached = false;
        if (sqlite3_prepare_v2(db, "SELECT 1 FROM pragma_database_list WHERE name = ?1", -1, &stmt, nullptr)
            == SQLITE_OK) {
            sqlite3_bind_text(stmt, 1, schema, -1, SQLITE_STATIC);
            attached = sqlite3_step(stmt) == SQLITE_ROW;
        }
        sqlite3_finalize(stmt);
        if (!attached) {
            if (errorMessage)
                *errorMessage = sqlite3_mprintf("the ERP's schema file %s.db is missing from the folder", schema);
            return SQLITE_ERROR;
        }
    }
    auto session = std::make_shared<Session>();
    session->id = newSessionId();
    // Each registration holds a reference: the session lives until the last function
    // that uses it is dropped, which at the latest is when the connection closes.
    for (const Registration& r : kRoutines) {
        const int rc = sqlite3_create_function_v2(db, r.name, r.argCount, r.flags, new SessionRef(session), r.function,
                                                  nullptr, nullptr, releaseSession);
        if (rc != SQLITE_OK) {
            if (errorMessage)
                *errorMessage = sqlite3_mprintf("cannot register %s: %s", r.name, sqlite3_errmsg(db));
            return rc;
        }
    }
    return SQLITE_OK;
}
