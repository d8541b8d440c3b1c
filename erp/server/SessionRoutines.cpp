#include "PasswordHash.h"
#include "Routines_p.h"

#include <QDateTime>

#include <cmath>

SQLITE_EXTENSION_INIT3

namespace talix::erp::server {

namespace {

QString argText(sqlite3_value* v)
{
    if (sqlite3_value_type(v) == SQLITE_NULL)
        return {};
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v)), sqlite3_value_bytes(v));
}

// Oracle folds unquoted identifiers to capitals; user and role names come that way.
QString canonicalName(const QString& name)
{
    return name.trimmed().toUpper();
}

// Verifying against this costs what a real check costs (the same iterations), so an
// unknown user name takes as long to refuse as a wrong password. No password is behind it:
// nothing is ever accepted against it, so it need not be hashed from one, which would cost
// every logon a second hash.
const QString& decoyHash()
{
    static const QString hash =
        QStringLiteral("pbkdf2-sha256$%1$%2$%3").arg(kDefaultHashIterations).arg(QString(32, u'0'), QString(64, u'0'));
    return hash;
}

bool tableExists(sqlite3* db, const char* schema, const char* table)
{
    Stmt q(db, "SELECT 1 FROM pragma_table_info(?1, ?2) LIMIT 1");
    q.bind(1, QString::fromLatin1(table)).bind(2, QString::fromLatin1(schema));
    return q.step();
}

} // namespace

bool functionExists(sqlite3* db, const char* name)
{
    Stmt q(db, "SELECT 1 FROM pragma_function_list WHERE name = ?1 LIMIT 1");
    q.bind(1, QString::fromLatin1(name));
    return q.step();
}

void sessionId(sqlite3_context* ctx, Session& s, int, sqlite3_value**)
{
    sqlite3_result_int64(ctx, s.id);
}

void serverLogon(sqlite3_context* ctx, Session& s, int, sqlite3_value** argv)
{
    static const QString denied = QStringLiteral("ORA-01017: invalid username/password; logon denied");
    const QString user = canonicalName(argText(argv[0]));
    const QString password = argText(argv[1]);
    sqlite3* db = sqlite3_context_db_handle(ctx);

    QString encoded = decoyHash();
    bool known = false;
    bool active = false;
    if (!user.isEmpty()) {
        Stmt q(db, "SELECT SENHA_HASH, ATIVO FROM talix.usuario WHERE USUARIO = ?1");
        q.bind(1, user);
        if (q.step()) {
            known = true;
            encoded = q.text(0);
            active = q.value(1).toInt() == 1;
        }
    }
    const bool match = verifyPassword(password, encoded);
    if (!known || !match || password.isEmpty())
        throw OraError(denied);
    if (!active)
        throw OraError(QStringLiteral("ORA-28000: the account is locked"));

    s.user = user;
    s.roles.clear();
    // As an Oracle server drops the rows of global temporary tables with their session, a
    // logon drops those of every session that has ended since (killed ones included).
    removeEndedSessions(db);
    const QByteArray utf8 = user.toUtf8();
    sqlite3_result_text(ctx, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

void setRole(sqlite3_context* ctx, Session& s, int, sqlite3_value** argv)
{
    const QString role = canonicalName(argText(argv[0]));
    const QString password = argText(argv[1]);
    sqlite3* db = sqlite3_context_db_handle(ctx);

    Stmt q(db, "SELECT SENHA_HASH FROM talix.papel WHERE PAPEL = ?1");
    q.bind(1, role);
    if (!q.step())
        throw OraError(QStringLiteral("ORA-01919: role '%1' does not exist").arg(role));
    const QString encoded = q.text(0);

    Stmt granted(db, "SELECT 1 FROM talix.usuario_papel WHERE USUARIO = ?1 AND PAPEL = ?2");
    granted.bind(1, s.user).bind(2, role);
    if (!granted.step())
        throw OraError(QStringLiteral("ORA-01924: role '%1' not granted or does not exist").arg(role));

    if (password.isEmpty() || !verifyPassword(password, encoded))
        throw OraError(QStringLiteral("ORA-01979: missing or invalid password for role '%1'").arg(role));

    // SET ROLE replaces the set of enabled roles.
    s.roles = {role};
    sqlite3_result_null(ctx);
}

void sessionRoleEnabled(sqlite3_context* ctx, Session& s, int, sqlite3_value** argv)
{
    sqlite3_result_int(ctx, s.roles.contains(canonicalName(argText(argv[0]))) ? 1 : 0);
}

void setEmpresa(sqlite3_context* ctx, Session& s, int, sqlite3_value** argv)
{
    s.company = numberArg(argv[0]);
    s.companySet = true;
    sqlite3_result_null(ctx);
}

void getEmpresa(sqlite3_context* ctx, Session& s, int, sqlite3_value**)
{
    // Before any SET_EMPRESA the package variable is null, as in the ERP's package.
    if (!s.companySet || s.company.isNull()) {
        sqlite3_result_null(ctx);
        return;
    }
    const double value = s.company.toDouble();
    if (std::isfinite(value) && std::fabs(value) < 9.0e15 && value == std::trunc(value))
        sqlite3_result_int64(ctx, qint64(value));
    else
        sqlite3_result_double(ctx, value);
}

void permissaoEmpresa(sqlite3_context* ctx, Session& s, int, sqlite3_value** argv)
{
    const QVariant code = numberArg(argv[0]);
    if (code.isNull() || s.user.isEmpty()) {
        sqlite3_result_int(ctx, 0);
        return;
    }
    Stmt q(sqlite3_context_db_handle(ctx),
           "SELECT 1 FROM talix.usuario_empresa WHERE USUARIO = ?1 AND CODIGO_EMPRESA = ?2");
    q.bind(1, s.user).bind(2, code);
    sqlite3_result_int(ctx, q.step() ? 1 : 0);
}

void setNlsParameters(sqlite3_context* ctx, Session& s, int, sqlite3_value**)
{
    Stmt q(sqlite3_context_db_handle(ctx), "SELECT PARAMETRO, VALOR FROM talix.nls_parametro");
    QHash<QString, QString> nls;
    while (q.step())
        nls.insert(q.text(0).toUpper(), q.text(1));
    s.nls = nls;
    // The engine's Oracle runtime formats numbers and dates: it is told, as ALTER SESSION
    // would tell it, when it is there.
    sqlite3* db = sqlite3_context_db_handle(ctx);
    if (functionExists(db, "ora_set_nls")) {
        for (auto it = nls.cbegin(); it != nls.cend(); ++it) {
            Stmt set(db, "SELECT ora_set_nls(?1, ?2)");
            set.bind(1, it.key()).bind(2, it.value());
            set.step();
        }
    }
    sqlite3_result_null(ctx);
}

void getNlsParameter(sqlite3_context* ctx, Session& s, int, sqlite3_value** argv)
{
    const auto it = s.nls.constFind(argText(argv[0]).toUpper());
    if (it == s.nls.constEnd()) {
        sqlite3_result_null(ctx);
        return;
    }
    const QByteArray utf8 = it->toUtf8();
    sqlite3_result_text(ctx, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

QString serverNow(sqlite3* db)
{
    // A connection without the ERP schema (an engine test's own folder) still gets a
    // clock: the local one.
    qint64 offset = 0;
    if (tableExists(db, "talix", "server_clock")) {
        Stmt q(db, "SELECT OFFSET_SEGUNDOS FROM talix.server_clock LIMIT 1");
        if (q.step())
            offset = q.value(0).toLongLong();
    }
    return QDateTime::currentDateTime().addSecs(offset).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

void sysdate(sqlite3_context* ctx, Session&, int, sqlite3_value**)
{
    const QByteArray text = serverNow(sqlite3_context_db_handle(ctx)).toUtf8();
    sqlite3_result_text(ctx, text.constData(), int(text.size()), SQLITE_TRANSIENT);
}

} // namespace talix::erp::server
