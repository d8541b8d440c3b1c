#pragma once

#include "ServerPolicy.h"

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <QVariant>
#include <cstdint>
#include <vector>

namespace talix::erp::server {

// One inconsistency found by an accounting routine and not yet written to
// TALIX_FIS.INCONSISTENCIA_CONTABILIZACAO (grava_inconsistencia writes it).
struct PendingInconsistency {
    QVariant codigoEmpresa; // number or null
    QString data;           // 'YYYY-MM-DD HH:MM:SS'
    QVariant chave;         // number or null
    QString especie;
    QString documento;
    QString descricaoErro;
};

// What an Oracle session keeps in its package variables and session context. It lives
// with one SQLite connection (every function registered on the connection shares it)
// and dies with it, so another connection never sees it.
struct Session {
    ~Session();                  // the session's rows are left for the next logon to remove
    std::int64_t id = 0;         // newSessionId(): filters the session-private tables
    QString user;                // canonical (upper-case) user after server_logon
    bool companySet = false;     // SET_EMPRESA ran at least once
    QVariant company;            // the current company (null when set to null)
    QSet<QString> roles;         // enabled password-protected roles
    QHash<QString, QString> nls; // after SET_NLS_PARAMETERS
    std::vector<PendingInconsistency> pending;
    int internal = 0;           // > 0 while a server routine runs (with the server's rights)
    TalixServerPolicy policy{}; // handed to the engine once (talix_server_policy)
    QByteArray denial;          // why the policy last refused a statement
};

} // namespace talix::erp::server
