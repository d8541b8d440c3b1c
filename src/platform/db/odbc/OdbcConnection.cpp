#include "OdbcDriver_p.h"

#include "../DatabaseError.h"
#include "../Logging_p.h"
#include "ConnectionString.h"
#include "Diagnostics.h"
#include "LostConnection_p.h"
#include "OdbcHandle_p.h"
#include "OdbcStatement_p.h"

#include "OracleDialect.h"
#include "text/NameValueList.h"

#include <QSet>

namespace talix::db::odbc {

namespace {

// The server's routines in `public` (where the ERP creates them under their mangled names),
// read when a text first names a dotted name and read again after the connection changed
// the schema, so that a routine the ERP's create step has just made is found.
class RoutineNames {
public:
    explicit RoutineNames(std::shared_ptr<Handle> handle)
        : m_handle(std::move(handle))
    {
    }

    bool contains(const QString& mangled)
    {
        if (!m_loaded || m_schemaVersion != m_handle->schemaVersion)
            load();
        return m_names.contains(mangled.toLower());
    }

private:
    void load()
    {
        m_names.clear();
        const QString sql = QStringLiteral("SELECT p.proname FROM pg_catalog.pg_proc p JOIN pg_catalog.pg_namespace n "
                                           "ON n.oid = p.pronamespace WHERE n.nspname = 'public'");
        OdbcStatement stmt(m_handle, sql, {sql}, false, false);
        stmt.execute();
        while (stmt.fetch())
            m_names.insert(stmt.value(0).toString().toLower());
        m_loaded = true;
        m_schemaVersion = m_handle->schemaVersion;
    }

    std::shared_ptr<Handle> m_handle;
    QSet<QString> m_names;
    bool m_loaded = false;
    quint64 m_schemaVersion = 0;
};

// The columns of the server's tables and views with Oracle's type of each, for the dialect's
// conversions: read in one statement when a text first needs a column's type, and again
// after the connection changed the schema. Names in capitals (Oracle's); an unqualified
// table is looked for in `public`, the server's search path.
class ColumnTypes {
public:
    explicit ColumnTypes(std::shared_ptr<Handle> handle)
        : m_handle(std::move(handle))
    {
    }

    QHash<QString, oracle::ValueType> of(const QString& schema, const QString& table)
    {
        if (!m_loaded || m_schemaVersion != m_handle->schemaVersion)
            load();
        return m_tables.value((schema.isEmpty() ? QStringLiteral("PUBLIC") : schema.toUpper()) + u'.'
                              + table.toUpper());
    }

private:
    void load()
    {
        m_tables.clear();
        const QString sql = QStringLiteral(
            "SELECT n.nspname, c.relname, a.attname, t.typcategory FROM pg_catalog.pg_attribute a"
            " JOIN pg_catalog.pg_class c ON c.oid = a.attrelid"
            " JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace"
            " JOIN pg_catalog.pg_type t ON t.oid = a.atttypid"
            " WHERE a.attnum > 0 AND NOT a.attisdropped AND c.relkind IN ('r', 'v', 'm', 'f', 'p')"
            " AND n.nspname NOT IN ('pg_catalog', 'information_schema') AND n.nspname NOT LIKE 'pg\\_%'");
        OdbcStatement stmt(m_handle, sql, {sql}, false, false);
        stmt.execute();
        while (stmt.fetch()) {
            const QString category = stmt.value(3).toString();
            const oracle::ValueType type = category == u"S"   ? oracle::ValueType::Text
                                           : category == u"N" ? oracle::ValueType::Number
                                           : category == u"D" ? oracle::ValueType::Date
                                                              : oracle::ValueType::Unknown;
            m_tables[stmt.value(0).toString().toUpper() + u'.' + stmt.value(1).toString().toUpper()].insert(
                stmt.value(2).toString().toUpper(), type);
        }
        m_loaded = true;
        m_schemaVersion = m_handle->schemaVersion;
    }

    std::shared_ptr<Handle> m_handle;
    QHash<QString, QHash<QString, oracle::ValueType>> m_tables;
    bool m_loaded = false;
    quint64 m_schemaVersion = 0;
};

class OdbcConnection final : public Connection {
public:
    OdbcConnection(std::shared_ptr<Handle> handle, QString userName)
        : m_handle(std::move(handle))
        , m_userName(std::move(userName))
        , m_routines(std::make_shared<RoutineNames>(m_handle))
        , m_columns(std::make_shared<ColumnTypes>(m_handle))
        , m_dialect(
              [routines = m_routines](const QString& mangled) { return routines->contains(mangled); },
              oracle::OracleDialect::Target::PostgreSQL,
              [columns = m_columns](const QString& schema, const QString& table) { return columns->of(schema, table); })
    {
    }

    QString driverName() const override { return QStringLiteral("ODBC"); }
    QString userName() const override { return m_userName; }
    void* nativeHandle() const override { return m_handle->dbc; }
    bool isLost() const override { return connectionLost(*m_handle); }

    std::unique_ptr<Statement> prepare(const QString& sql) override
    {
        if (connectionLost(*m_handle))
            throwConnectionLost(*m_handle);
        // A role's password travels in SET ROLE ... IDENTIFIED BY: such a text is never shown.
        const bool secret = sql.contains(QLatin1String("IDENTIFIED"), Qt::CaseInsensitive);
        if (!m_handle->rules->translated) {
            // Oracle's own server (and any other) takes the module's texts as written.
            return std::make_unique<OdbcStatement>(m_handle, sql, QStringList{sql}, false, secret);
        }
        oracle::Translation t;
        try {
            t = m_dialect.translate(sql);
        } catch (const DatabaseError&) {
            throw;
        } catch (const std::exception& e) {
            throw DatabaseError(QString(), QString::fromUtf8(e.what()), 0,
                                secret ? QString() : sql.left(sql.indexOf(QChar(0))));
        }
        auto statement = std::make_unique<OdbcStatement>(m_handle, sql, t.statements, t.isBlock, t.sensitive || secret);
        for (const auto& [name, value] : t.binds)
            statement->bind(name, value, int(FieldType::String));
        return statement;
    }

private:
    std::shared_ptr<Handle> m_handle;
    QString m_userName;
    std::shared_ptr<RoutineNames> m_routines;
    std::shared_ptr<ColumnTypes> m_columns;
    oracle::OracleDialect m_dialect;
};

QString infoText(const Handle& handle, SQLUSMALLINT what)
{
    SQLWCHAR buffer[256] = {};
    SQLSMALLINT length = 0;
    if (!SQL_SUCCEEDED(SQLGetInfoW(handle.dbc, what, buffer, SQLSMALLINT(sizeof buffer), &length)))
        return {};
    return fromWide(buffer, std::min<qsizetype>(length / 2, qsizetype(std::size(buffer)) - 1));
}

} // namespace

std::shared_ptr<Connection> openConnection(const QStringList& params)
{
    const text::NameValueList settings(params);
    const QString base = settings.value(u"ODBC CONNECTION STRING").trimmed();
    const QString user = settings.value(u"USER NAME");
    const QString password = settings.value(u"PASSWORD");
    const QString context = QStringLiteral("Connecting to '%1' as '%2'").arg(base, user);

    if (base.isEmpty())
        throw DatabaseError(QStringLiteral("Connecting through ODBC"),
                            QStringLiteral("no ODBC CONNECTION STRING given"));
    for (const QString& name : attributeNames(base)) {
        if (name == QLatin1String("UID") || name == QLatin1String("PWD")) {
            // Not even the rest of the text is shown: it holds a credential.
            throw DatabaseError(QStringLiteral("Connecting through ODBC"),
                                QStringLiteral("the ODBC CONNECTION STRING must not hold UID or PWD (give them as "
                                               "USER NAME and PASSWORD)"));
        }
    }
    QString full = connectionText(base, user, password);

    auto handle = std::make_shared<Handle>();
    handle->password = password;
    handle->limits = timeLimitsFrom(settings);
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &handle->env)))
        throw DatabaseError(context, QStringLiteral("the ODBC driver manager could not be started"));
    handle->check(SQLSetEnvAttr(handle->env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0),
                  SQL_HANDLE_ENV, handle->env, context);
    handle->check(SQLAllocHandle(SQL_HANDLE_DBC, handle->env, &handle->dbc), SQL_HANDLE_ENV, handle->env, context);
    applyLogonTimeLimit(*handle);

    SQLWCHAR out[1024];
    SQLSMALLINT outLength = 0;
    const SQLRETURN rc =
        SQLDriverConnectW(handle->dbc, nullptr, const_cast<SQLWCHAR*>(toWide(full)), SQLSMALLINT(full.size()), out,
                          SQLSMALLINT(std::size(out)), &outLength, SQL_DRIVER_NOPROMPT);
    // The completed string the driver hands back holds the password: it is dropped unread.
    std::fill(std::begin(out), std::end(out), SQLWCHAR(0));
    full.fill(u' ');
    if (!SQL_SUCCEEDED(rc)) {
        const Diagnostic d = diagnostic(SQL_HANDLE_DBC, handle->dbc, password);
        const QString timedOut = logonTimedOutMessage(*handle, d.sqlState, d.text);
        // PostgreSQL's refusal of a role without LOGIN, which is how the ERP locks a user.
        if (timedOut.isEmpty() && d.text.contains(QLatin1String("is not permitted to log in")))
            throw DatabaseError(context, QStringLiteral("ORA-28000: the account is locked\n") + d.text, d.nativeCode);
        throw DatabaseError(context, timedOut.isEmpty() ? d.text : timedOut, d.nativeCode);
    }
    handle->connected = true;

    handle->productName = infoText(*handle, SQL_DBMS_NAME);
    handle->rules = serverProductRules(handle->productName);
    if (!handle->rules) {
        // How such a server undoes a failed statement inside the host's transaction is not
        // known: working on it could lose the host's work.
        throw DatabaseError(context, QStringLiteral("the database server '%1' is not supported (supported: %2)")
                                         .arg(handle->productName, knownServerProducts()));
    }
    applySessionTimeLimits(*handle, context);
    QString serverUser = infoText(*handle, SQL_USER_NAME);
    if (serverUser.isEmpty())
        serverUser = user;
    qCDebug(lcTalixDb) << "connected through ODBC to" << handle->productName << "as" << serverUser;
    // Oracle's names for unquoted identifiers are capitals.
    return std::make_shared<OdbcConnection>(std::move(handle), serverUser.toUpper());
}

} // namespace talix::db::odbc
