#include "SqliteDriver_p.h"

#include "../DatabaseError.h"
#include "../Logging_p.h"
#include "SqliteHandle_p.h"
#include "SqliteStatement_p.h"

#include "OracleDialect.h"
#include "OracleRuntime.h"
#include "text/NameValueList.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QUrl>

#include <sys/stat.h>
#include <unistd.h>

namespace talix::db::sqlite {

namespace {

constexpr int kBusyTimeoutMs = 5000;

// Oracle's type of a column from the type SQLite keeps as declared (the schema's Oracle names).
oracle::ValueType valueTypeOf(const QByteArray& declared)
{
    const QByteArray d = declared.toUpper();
    if (d.contains("CHAR") || d.contains("TEXT") || d.contains("CLOB"))
        return oracle::ValueType::Text;
    if (d.contains("DATE") || d.contains("TIME"))
        return oracle::ValueType::Date;
    for (const char* numeric : {"NUMBER", "NUMERIC", "FLOAT", "DECIMAL", "INT", "REAL", "DOUBLE"})
        if (d.contains(numeric))
            return oracle::ValueType::Number;
    return oracle::ValueType::Unknown;
}

// The columns of a table or view, for the dialect's conversions; a view's computed columns
// have no declared type and stay Unknown.
QHash<QString, oracle::ValueType> tableColumns(sqlite3* db, const QString& schema, const QString& table)
{
    const auto quoted = [](const QString& name) {
        return u'"' + QString(name).replace(u'"', QStringLiteral("\"\"")) + u'"';
    };
    const QString sql = QStringLiteral("PRAGMA ") + (schema.isEmpty() ? QString() : quoted(schema) + u'.')
                        + QStringLiteral("table_info(") + quoted(table) + u')';
    QHash<QString, oracle::ValueType> columns;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &stmt, nullptr) != SQLITE_OK) {
        sqlite3_finalize(stmt);
        return columns; // an unknown schema: the statement fails on its own when it runs
    }
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1));
        const auto* type = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 2));
        if (name)
            columns.insert(QString::fromUtf8(name).toUpper(), valueTypeOf(QByteArray(type ? type : "")));
    }
    sqlite3_finalize(stmt);
    return columns;
}

class SqliteConnection final : public Connection {
public:
    SqliteConnection(std::shared_ptr<Handle> handle, std::shared_ptr<oracle::OracleSession> session,
                     std::shared_ptr<const QSet<QString>> routines)
        : m_handle(std::move(handle))
        , m_session(std::move(session))
        , m_routines(std::move(routines))
        , m_dialect([routines = m_routines](const QString& mangled) { return routines->contains(mangled.toLower()); },
                    oracle::OracleDialect::Target::SQLite,
                    [handle = m_handle.get()](const QString& schema, const QString& table) {
                        auto columns = tableColumns(handle->db, schema, table);
                        handle->denial.clear(); // a refused look-up is no reason for the statement's failure
                        return columns;
                    })
    {
    }

    QString driverName() const override { return QStringLiteral("SQLITE"); }
    QString userName() const override { return m_session->userName; }
    void* nativeHandle() const override { return m_handle->db; }

    std::unique_ptr<Statement> prepare(const QString& sql) override
    {
        oracle::Translation t;
        try {
            t = m_dialect.translate(sql);
        } catch (const DatabaseError&) {
            throw;
        } catch (const std::exception& e) {
            // A refused SET ROLE keeps its password out of the error; a text with a NUL is
            // cut at it, where it would end the message anyway.
            const bool secret = sql.contains(QLatin1String("IDENTIFIED"), Qt::CaseInsensitive);
            throw DatabaseError(QString(), QString::fromUtf8(e.what()), 0,
                                secret ? QString() : sql.left(sql.indexOf(QChar(0))));
        }
        auto statement = std::make_unique<SqliteStatement>(m_handle, sql, t.statements, t.isBlock, t.sensitive);
        for (const auto& [name, value] : t.binds)
            statement->bind(name, value, int(FieldType::String));
        return statement;
    }

private:
    std::shared_ptr<Handle> m_handle;
    std::shared_ptr<oracle::OracleSession> m_session;
    std::shared_ptr<const QSet<QString>> m_routines;
    oracle::OracleDialect m_dialect;
};

QString errorText(sqlite3* db)
{
    return QString::fromUtf8(sqlite3_errmsg(db));
}

// Write bits are checked as well as access(): the engine may run as root, for whom
// access() grants writing to a file that nobody is meant to change.
bool isWritable(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat st {};
    if (::stat(native.constData(), &st) != 0)
        return false;
    return (st.st_mode & 0222) != 0 && ::access(native.constData(), W_OK) == 0;
}

void attachFolder(sqlite3* db, const QString& folder, const QString& context)
{
    const QDir dir(folder);
    if (folder.trimmed().isEmpty())
        throw DatabaseError(context, QStringLiteral("no database folder given (parameter SERVER NAME)"));
    if (!dir.exists())
        throw DatabaseError(context, QStringLiteral("the folder does not exist"));
    const QFileInfoList files = dir.entryInfoList({QStringLiteral("*.db")}, QDir::Files, QDir::Name);
    if (files.isEmpty())
        throw DatabaseError(context, QStringLiteral("the folder holds no .db files"));

    const bool folderWritable = isWritable(dir.absolutePath());
    for (const QFileInfo& file : files) {
        const QString path = file.absoluteFilePath();
        const QString schema = file.completeBaseName();
        if (::access(QFile::encodeName(path).constData(), R_OK) != 0)
            throw DatabaseError(context, QStringLiteral("the file '%1' cannot be read").arg(file.fileName()));
        // A file we may not change is attached read-only, so writes fail with SQLite's
        // plain "readonly database" message instead of a journal error.
        const bool readOnly = !folderWritable || !isWritable(path);
        const QString uri = QStringLiteral("file:") + QString::fromUtf8(QUrl::toPercentEncoding(path, "/"))
                            + (readOnly ? QStringLiteral("?mode=ro") : QStringLiteral("?mode=rw"));

        sqlite3_stmt* attach = nullptr;
        if (sqlite3_prepare_v2(db, "ATTACH DATABASE ?1 AS ?2", -1, &attach, nullptr) != SQLITE_OK)
            throw DatabaseError(context, errorText(db), sqlite3_extended_errcode(db));
        const QByteArray uriBytes = uri.toUtf8();
        const QByteArray schemaBytes = schema.toUtf8();
        sqlite3_bind_text(attach, 1, uriBytes.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(attach, 2, schemaBytes.constData(), -1, SQLITE_TRANSIENT);
        const int rc = sqlite3_step(attach);
        sqlite3_finalize(attach);
        if (rc != SQLITE_DONE)
            throw DatabaseError(context, QStringLiteral("attaching '%1': %2").arg(file.fileName(), errorText(db)),
                                sqlite3_extended_errcode(db));

        // ATTACH does not read the file; reading its schema now turns a damaged or foreign
        // file into an error that names it.
        const QByteArray probe =
            "SELECT count(*) FROM \"" + QByteArray(schemaBytes).replace('"', "\"\"") + "\".sqlite_master";
        char* error = nullptr;
        if (sqlite3_exec(db, probe.constData(), nullptr, nullptr, &error) != SQLITE_OK) {
            const QString message = QString::fromUtf8(error ? error : "unknown error");
            sqlite3_free(error);
            throw DatabaseError(context, QStringLiteral("reading '%1': %2").arg(file.fileName(), message),
                                sqlite3_extended_errcode(db));
        }
        if (readOnly)
            qCInfo(lcTalixDb) << "attached read-only:" << path;
    }
}

// The server's routines come from the extension the connection names; the driver knows no
// server of its own. A relative path is taken from the working folder, never searched for
// along the library path.
void loadServerExtension(sqlite3* db, const text::NameValueList& settings, const QString& context)
{
    const QString named = settings.value(u"SERVER EXTENSION").trimmed();
    if (named.isEmpty())
        return;
    const QFileInfo file(named);
    const QString path = file.absoluteFilePath();
    if (!file.isFile())
        throw DatabaseError(context, QStringLiteral("the server extension '%1' does not exist").arg(path));
    const QByteArray entryPoint = settings.value(u"SERVER EXTENSION ENTRY POINT").trimmed().toUtf8();
    // Extension loading is open only for this one call, so SQL text can never load code.
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 1, nullptr);
    char* error = nullptr;
    const int rc = sqlite3_load_extension(db, QFile::encodeName(path).constData(),
                                          entryPoint.isEmpty() ? nullptr : entryPoint.constData(), &error);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
    if (rc != SQLITE_OK) {
        const QString message = QString::fromUtf8(error ? error : "unknown error");
        sqlite3_free(error);
        throw DatabaseError(context, QStringLiteral("loading the server extension '%1': %2").arg(path, message), rc);
    }
    qCDebug(lcTalixDb) << "server extension loaded:" << path;
}

QSet<QString> functionNames(sqlite3* db)
{
    QSet<QString> names;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT name FROM pragma_function_list", -1, &stmt, nullptr) != SQLITE_OK)
        return names;
    while (sqlite3_step(stmt) == SQLITE_ROW)
        names.insert(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0))).toLower());
    sqlite3_finalize(stmt);
    return names;
}

// What a connection allows no statement to change, before anything is attached: the
// schema's own text (SQLite's defensive mode: no writable_schema, no writing sqlite_master,
// schema_version or a shadow table), FTS3 tokenizers by address (a statement could hand
// SQLite a pointer to jump to), functions with side effects run from inside a file's
// views and triggers (untrusted schema), and extension loading (opened only for the
// deployment's one library while it loads).
void openDefensively(sqlite3* db, const QString& context)
{
    for (const auto& [option, on] :
         {std::pair{SQLITE_DBCONFIG_DEFENSIVE, 1}, std::pair{SQLITE_DBCONFIG_ENABLE_FTS3_TOKENIZER, 0},
          std::pair{SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0}, std::pair{SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0}}) {
        int now = -1;
        if (sqlite3_db_config(db, option, on, &now) != SQLITE_OK || now != on)
            throw DatabaseError(context,
                                QStringLiteral("this SQLite cannot lock its connection down (option %1)").arg(option));
    }
}

// The PRAGMAs a statement may run: those that only describe the database. Every other one
// changes how the connection trusts, stores or checks the ERP's files (writable_schema,
// trusted_schema, journal_mode, foreign_keys, hard_heap_limit ...).
bool isDescriptivePragma(const char* name)
{
    static const QSet<QByteArray> descriptive{
        "table_info",       "table_xinfo",       "table_list",      "index_list",    "index_info",  "index_xinfo",
        "foreign_key_list", "foreign_key_check", "database_list",   "function_list", "pragma_list", "collation_list",
        "module_list",      "compile_options",   "integrity_check", "quick_check"};
    return name && descriptive.contains(QByteArray(name).toLower());
}

// The schemas of a connection are the folder's files, attached when it opens: statement
// text never attaches another file (nor writes one through VACUUM INTO, which attaches it)
// or detaches a schema, changes the connection's safety settings or reads an FTS3
// tokenizer's address.
// Everything else is the server's to decide, when it says.
int authorize(void* data, int action, const char* a, const char* b, const char* schema, const char* inner)
{
    auto* handle = static_cast<Handle*>(data);
    if (action == SQLITE_ATTACH || action == SQLITE_DETACH) {
        handle->denial = QStringLiteral("ORA-01031: insufficient privileges (ATTACH and DETACH are not allowed: "
                                        "a connection's schemas are fixed when it opens)");
        return SQLITE_DENY;
    }
    if (action == SQLITE_PRAGMA && !isDescriptivePragma(a)) {
        handle->denial = QStringLiteral("ORA-01031: insufficient privileges (PRAGMA %1 is not allowed: it would change "
                                        "how the ERP's files are kept or checked)")
                             .arg(QString::fromUtf8(a ? a : ""));
        return SQLITE_DENY;
    }
    // It hands out and takes code addresses (SQLite's own refusal names it).
    if (action == SQLITE_FUNCTION && b && qstricmp(b, "fts3_tokenizer") == 0)
        return SQLITE_DENY;
    if (!handle->policy.authorize)
        return SQLITE_OK;
    const char* reason = nullptr;
    const int rc = handle->policy.authorize(handle->policy.session, action, a, b, schema, inner, &reason);
    if (rc != SQLITE_OK && reason)
        handle->denial = QString::fromUtf8(reason);
    return rc;
}

// The server's access rule, through SQLite's pointer passing: the pointer exists only
// inside the one statement that hands it from the server's function to ours.
void takeServerPolicy(sqlite3* db, Handle& handle, const QString& context)
{
    const auto take = [](sqlite3_context* ctx, int, sqlite3_value** argv) {
        if (auto* policy = static_cast<TalixServerPolicy*>(sqlite3_value_pointer(argv[0], TALIX_SERVER_POLICY_TYPE)))
            *static_cast<TalixServerPolicy*>(sqlite3_user_data(ctx)) = *policy;
        sqlite3_result_null(ctx);
    };
    constexpr char name[] = "talix_engine_take_policy";
    sqlite3_create_function_v2(db, name, 1, SQLITE_UTF8 | SQLITE_DIRECTONLY, &handle.policy, take, nullptr, nullptr,
                               nullptr);
    char* error = nullptr;
    const int rc = sqlite3_exec(db, "SELECT talix_engine_take_policy(talix_server_policy())", nullptr, nullptr, &error);
    sqlite3_create_function_v2(db, name, 1, SQLITE_UTF8, nullptr, nullptr, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK || !handle.policy.authorize) {
        const QString message = QString::fromUtf8(error ? error : "the server extension gave no access rule");
        sqlite3_free(error);
        throw DatabaseError(context, QStringLiteral("reading the server's access rule: %1").arg(message), rc);
    }
}

// The server decides who the user is; the password never travels into an error text.
QString logOn(sqlite3* db, const QString& user, const QString& password)
{
    const QString context = QStringLiteral("Logging on as '%1'").arg(user);
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT server_logon(?1, ?2)", -1, &stmt, nullptr) != SQLITE_OK)
        throw DatabaseError(context, errorText(db), sqlite3_extended_errcode(db));
    const QByteArray u = user.toUtf8();
    const QByteArray p = password.toUtf8();
    sqlite3_bind_text(stmt, 1, u.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(stmt, 2, p.constData(), -1, SQLITE_TRANSIENT);
    const int rc = sqlite3_step(stmt);
    if (rc != SQLITE_ROW) {
        QString message = errorText(db);
        const int code = sqlite3_extended_errcode(db);
        sqlite3_finalize(stmt);
        if (!password.isEmpty())
            message.replace(password, QStringLiteral("****"));
        throw DatabaseError(context, message, code);
    }
    const bool isNull = sqlite3_column_type(stmt, 0) == SQLITE_NULL;
    const QString canonical = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
    sqlite3_finalize(stmt);
    if (isNull || canonical.isEmpty())
        throw DatabaseError(context, QStringLiteral("the server returned no user name"));
    return canonical;
}

} // namespace

std::shared_ptr<Connection> openConnection(const QStringList& params)
{
    const text::NameValueList settings(params);
    const QString folder = settings.value(u"SERVER NAME");
    const QString context = QStringLiteral("Opening the database folder '%1'").arg(folder);

    // SQLite counts the memory it holds under a process-wide lock taken at every allocation
    // and release, a few per row of a report query; nothing here reads those counts. The
    // setting only takes before SQLite first starts in the process: later it is refused,
    // harmlessly.
    static const int memoryStatistics = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    Q_UNUSED(memoryStatistics);

    // No mutex: a connection and its statements are used by one thread at a time, and the
    // serialized mode's locking around every column read cost a sixth of a report's time.
    auto handle = std::make_shared<Handle>();
    const int rc =
        sqlite3_open_v2(":memory:", &handle->db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK)
        throw DatabaseError(context, handle->db ? errorText(handle->db) : QStringLiteral("out of memory"), rc);
    sqlite3_extended_result_codes(handle->db, 1);
    sqlite3_busy_timeout(handle->db, kBusyTimeoutMs);
    openDefensively(handle->db, context);

    attachFolder(handle->db, folder, context);

    // A server whose clock runs apart from the workstation's: a deployment of the ERP in
    // another time zone, or a demo of the module's clock check.
    qint64 clockOffset = 0;
    if (const QString offset = settings.value(u"SERVER CLOCK OFFSET").trimmed(); !offset.isEmpty()) {
        bool ok = false;
        clockOffset = offset.toLongLong(&ok);
        if (!ok)
            throw DatabaseError(
                context, QStringLiteral("SERVER CLOCK OFFSET must be a whole number of seconds, not '%1'").arg(offset));
    }
    auto session = std::make_shared<oracle::OracleSession>();
    session->clock = [clockOffset] { return QDateTime::currentDateTime().addSecs(clockOffset); };
    try {
        oracle::installOracleRuntime(handle->db, session);
    } catch (const std::exception& e) {
        throw DatabaseError(context,
                            QStringLiteral("installing the Oracle runtime: %1").arg(QString::fromUtf8(e.what())));
    }
    loadServerExtension(handle->db, settings, context);
    auto routines = std::make_shared<const QSet<QString>>(functionNames(handle->db));
    if (routines->contains(QStringLiteral("talix_server_policy")))
        takeServerPolicy(handle->db, *handle, context);
    sqlite3_set_authorizer(handle->db, authorize, handle.get());

    const QString user = settings.value(u"USER NAME");
    if (routines->contains(QStringLiteral("server_logon")))
        session->userName = logOn(handle->db, user, settings.value(u"PASSWORD"));
    else
        session->userName = user.toUpper();

    return std::make_shared<SqliteConnection>(std::move(handle), std::move(session), std::move(routines));
}

} // namespace talix::db::sqlite
