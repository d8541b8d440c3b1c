#include "ErpServer.h"

#include "ErpDatabase.h"
#include "ErpError.h"
#include "PasswordHash.h"
#include "SchemaResource.h"
#include "ScramVerifier.h"
#include "ServerPrivileges.h"
#include "ServerScript.h"
#include "ServerSession.h"

#include "odbc/ConnectionString.h"
#include "oracle/PostgresRuntime.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace talix::erp {

namespace {

constexpr int kRolePasswordLength = 29;
constexpr int kUserPasswordLength = 20;

// The tables are written with Oracle's types; the server's names for them.
QString serverDdl(QString ddl)
{
    static const std::pair<QRegularExpression, QString> types[] = {
        {QRegularExpression(QStringLiteral("\\bNUMBER\\b")), QStringLiteral("numeric")},
        {QRegularExpression(QStringLiteral("\\bVARCHAR2\\b")), QStringLiteral("varchar")},
        {QRegularExpression(QStringLiteral("\\bDATE\\b")), QStringLiteral("timestamp(0)")},
        {QRegularExpression(QStringLiteral("\\bBLOB\\b")), QStringLiteral("bytea")},
    };
    for (const auto& [oracle, server] : types)
        ddl.replace(oracle, server);
    return ddl;
}

struct ServerRoles {
    QString owner;    // owns the schemas, tables and routines
    QString session;  // the group of the login roles
    QString app;      // TALIX_USER
    QString mainUser; // EXPORTACAO
    QString limitedUser;
};

QString rolePassword()
{
    // The module sends it unquoted, as an Oracle identifier: it starts with a letter.
    QString password;
    do {
        password = randomPassword(kRolePasswordLength, kUpperDigits);
    } while (!password.front().isLetter());
    return password;
}

// The statements that build the ERP, in order; the session switches to the owner for the
// objects it owns and back to the superuser for what only a superuser may create.
QStringList buildStatements(const ServerRoles& r, const DeploymentSettings& s, const QString& database)
{
    QStringList sql;
    // The password clause goes on a line of its own: errors quote a statement's first line.
    sql << QStringLiteral("CREATE ROLE %1 NOLOGIN").arg(quotedName(r.owner))
        << QStringLiteral("CREATE ROLE %1 NOLOGIN").arg(quotedName(r.session))
        << QStringLiteral("CREATE ROLE %1 NOLOGIN\nPASSWORD %2")
               .arg(quotedName(r.app), quotedText(scramVerifier(s.rolePassword)))
        << QStringLiteral("CREATE ROLE %1 LOGIN IN ROLE %2\nPASSWORD %3")
               .arg(quotedName(r.mainUser), quotedName(r.session), quotedText(scramVerifier(s.password)))
        << QStringLiteral("CREATE ROLE %1 LOGIN IN ROLE %2\nPASSWORD %3")
               .arg(quotedName(r.limitedUser), quotedName(r.session), quotedText(scramVerifier(s.limitedPassword)))
        << QStringLiteral("GRANT CREATE ON SCHEMA public TO %1").arg(quotedName(r.owner));
    for (const QString& schema : schemaNames())
        sql << QStringLiteral("CREATE SCHEMA %1 AUTHORIZATION %2").arg(schema, quotedName(r.owner));

    sql << QStringLiteral("SET ROLE %1").arg(quotedName(r.owner));
    // The engine's Oracle functions (ora_*, DUAL) first: the ERP's own ora_user and
    // ora_sysdate (routines.sql) replace the runtime's.
    sql << splitServerScript(db::oracle::postgresRuntimeSql());
    for (const QString& schema : schemaNames()) {
        sql << QStringLiteral("SET search_path = %1").arg(schema);
        sql << splitServerScript(serverDdl(schemaResource(QStringLiteral("sql/%1.sql").arg(schema))));
        if (schema == u"talix")
            sql << splitServerScript(schemaResource(QStringLiteral("sql/talix_dados.sql")));
    }
    sql << QStringLiteral("RESET search_path");
    sql << splitServerScript(schemaResource(QStringLiteral("pg/state.sql")));
    sql << splitServerScript(schemaResource(QStringLiteral("pg/routines.sql")));

    // The server checks the users' and the role's passwords itself (pg_authid).
    const QString app = QString::fromLatin1(kApplicationRole);
    sql << QStringLiteral("INSERT INTO talix.papel (papel, senha_hash) VALUES (%1, 'pg_authid')").arg(quotedText(app))
        << QStringLiteral("INSERT INTO talix.papel_servidor (papel, papel_servidor) VALUES (%1, %2)")
               .arg(quotedText(app), quotedText(r.app));
    const struct {
        const char* user;
        const char* name;
        const QString& login;
        int company;
    } users[] = {{kMainUser, "Usuário da Exportação", r.mainUser, 1},
                 {kLimitedUser, "Consulta Restrita", r.limitedUser, 2}};
    for (const auto& u : users) {
        const QString user = quotedText(QString::fromLatin1(u.user));
        sql << QStringLiteral("INSERT INTO talix.usuario (usuario, nome, senha_hash, ativo, empresa_padrao) "
                              "VALUES (%1, %2, 'pg_authid', 1, %3)")
                   .arg(user, quotedText(QString::fromUtf8(u.name)))
                   .arg(u.company)
            << QStringLiteral("INSERT INTO talix.usuario_login (usuario, login) VALUES (%1, %2)")
                   .arg(user, quotedText(u.login))
            << QStringLiteral("INSERT INTO talix.usuario_papel (usuario, papel) VALUES (%1, %2)")
                   .arg(user, quotedText(app));
    }
    sql << QStringLiteral("RESET ROLE");
    sql << splitServerScript(schemaResource(QStringLiteral("pg/policies.sql")));
    QString roles = schemaResource(QStringLiteral("pg/roles.sql"));
    roles.replace(QStringLiteral("@SESSION_TEXT@"), quotedText(r.session));
    sql << splitServerScript(roles);
    QString grants = schemaResource(QStringLiteral("pg/grants.sql"));
    grants.replace(QStringLiteral("@DATABASE@"), quotedName(database));
    sql << splitServerScript(grants);
    // The row-level security of the company tables nests a subquery per table of an invoice;
    // before the server has statistics of a new table its estimates of them run into the
    // millions, and compiling a 2 ms statement took 0.8 s. The module's statements are short.
    sql << QStringLiteral("ALTER DATABASE %1 SET jit = off").arg(quotedName(database));
    // The role's password travels as a parameter of ora_set_role: a server that logs
    // statements (log_statement, log_min_duration_statement) logs their parameters too, and an
    // error's with log_parameter_max_length_on_error. Not in the ERP's database.
    sql << QStringLiteral("ALTER DATABASE %1 SET log_parameter_max_length = 0").arg(quotedName(database))
        << QStringLiteral("ALTER DATABASE %1 SET log_parameter_max_length_on_error = 0").arg(quotedName(database));
    sql << grantStatements(
        {{QStringLiteral("session"), r.session}, {QStringLiteral("app"), r.app}, {QStringLiteral("owner"), r.owner}},
        database);
    sql << QStringLiteral("REVOKE CREATE ON SCHEMA public FROM %1").arg(quotedName(r.owner));
    return sql;
}

// The sort of a large report's rows in memory for the ERP's logins, in this database only: at
// 100,000 lines it takes 45 MB of quicksort, where the default work_mem (4 MB) spilled 38 MB to
// disk. (JIT is off for the whole database, above.)
QStringList sessionSettingStatements(const ServerRoles& r, const QString& database)
{
    QStringList sql;
    for (const QString& login : {r.mainUser, r.limitedUser})
        sql << QStringLiteral("ALTER ROLE %1 IN DATABASE %2 SET work_mem = '64MB'")
                   .arg(quotedName(login), quotedName(database));
    return sql;
}

// PostgreSQL's ODBC driver reads a whole result into memory before it hands out the first row,
// unless it fetches through a cursor: a 100,000-line report peaked at 275 MiB without, 54 MiB
// with (as on the embedded database), at the same speed. A string that says otherwise is kept.
QString withCursorFetching(const QString& connectionString)
{
    if (db::odbc::attributeNames(connectionString).contains(QStringLiteral("USEDECLAREFETCH")))
        return connectionString;
    QString full = connectionString.trimmed();
    if (!full.isEmpty() && !full.endsWith(u';'))
        full += u';';
    return full + QStringLiteral("UseDeclareFetch=1;Fetch=2000");
}

} // namespace

QString serverRolePrefix(const QString& databaseName)
{
    QString prefix = databaseName.toLower();
    prefix.replace(QRegularExpression(QStringLiteral("[^a-z0-9_]")), QStringLiteral("_"));
    return prefix + u'_';
}

void dropErpServer(const ServerAdmin& admin, const QString& database)
{
    ServerSession server(admin.odbcConnectionString, admin.userName, admin.password);
    server.exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(quotedName(database)));
    const QString prefix = serverRolePrefix(database);
    for (;;) {
        const QString role = server.text(QStringLiteral("SELECT rolname FROM pg_roles WHERE starts_with(rolname, %1) "
                                                        "ORDER BY rolname LIMIT 1")
                                             .arg(quotedText(prefix)));
        if (role.isEmpty())
            break;
        server.exec(QStringLiteral("DROP ROLE %1").arg(quotedName(role)));
    }
}

namespace {

DeploymentSettings buildErpServer(const QString& folder, const ServerAdmin& admin)
{
    const QString absolute = QFileInfo(folder).canonicalFilePath();
    if (QFileInfo::exists(deploymentFile(absolute)))
        throw ErpError(QStringLiteral("%1 already holds a deployment.ini; choose an empty folder").arg(absolute));

    ServerSession server(admin.odbcConnectionString, admin.userName, admin.password);
    const QString database = server.text(QStringLiteral("SELECT current_database()"));
    if (server.text(QStringLiteral("SELECT 'yes' FROM pg_roles WHERE rolname = current_user AND rolsuper")).isEmpty())
        throw ErpError(
            QStringLiteral("%1 is no superuser of the server: building the ERP needs one").arg(admin.userName));
    if (!server
             .text(QStringLiteral("SELECT nspname FROM pg_namespace WHERE nspname IN "
                                  "('talix', 'talix_fis', 'talix_ven', 'talix_fin') LIMIT 1"))
             .isEmpty())
        throw ErpError(QStringLiteral("The database %1 already holds an ERP; choose an empty database").arg(database));

    const QString prefix = serverRolePrefix(database);
    const ServerRoles roles{prefix + QStringLiteral("dono"), prefix + QStringLiteral("sessao"),
                            prefix + QStringLiteral("talix_user"), prefix + QStringLiteral("exportacao"),
                            prefix + QStringLiteral("consulta")};
    for (const QString& role : {roles.owner, roles.session, roles.app, roles.mainUser, roles.limitedUser})
        if (!server.text(QStringLiteral("SELECT rolname FROM pg_roles WHERE rolname = %1").arg(quotedText(role)))
                 .isEmpty())
            throw ErpError(
                QStringLiteral("The server already has a role %1; drop it or choose another database").arg(role));

    DeploymentSettings settings;
    settings.driver = QStringLiteral("odbc");
    settings.odbcConnectionString = withCursorFetching(admin.odbcConnectionString);
    settings.userName = roles.mainUser;
    settings.password = randomPassword(kUserPasswordLength, kAlphanumeric);
    settings.rolePassword = rolePassword();
    settings.defaultCompany = QStringLiteral("1");
    settings.limitedUserName = roles.limitedUser;
    settings.limitedPassword = randomPassword(kUserPasswordLength, kAlphanumeric);

    // The users' passwords exist nowhere but in the settings file: it is written before the
    // server keeps the users, so that no failure leaves users whose passwords nobody has.
    const QString settingsFile = deploymentFile(absolute);
    server.setAutocommit(false);
    try {
        for (const QString& statement :
             buildStatements(roles, settings, database) + sessionSettingStatements(roles, database))
            server.exec(statement);
        writeDeploymentSettings(settingsFile, settings);
    } catch (...) {
        server.rollback();
        throw;
    }
    try {
        server.commit();
    } catch (...) {
        QFile::remove(settingsFile);
        throw;
    }
    return settings;
}

} // namespace

DeploymentSettings createErpServer(const QString& folder, const ServerAdmin& admin)
{
    // Before anything is made: the deployment would carry the credential (and be refused by
    // every program), and the string is not shown, as it holds one.
    if (const QString credential = db::odbc::credentialAttribute(admin.odbcConnectionString); !credential.isEmpty())
        throw ErpError(QStringLiteral("The ODBC connection string holds %1: give it without UID/PWD (the superuser "
                                      "comes from TALIX_ADMIN_USER_NAME and TALIX_ADMIN_PASSWORD; the users' "
                                      "credentials go into deployment.ini apart from the string)")
                           .arg(credential));
    const bool newFolder = !QDir(folder).exists();
    if (newFolder && !QDir().mkpath(folder))
        throw ErpError(QStringLiteral("Cannot create the folder %1").arg(folder));
    try {
        // The settings file it gets names the server and holds the passwords.
        if (!QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
            throw ErpError(QStringLiteral("Cannot make the folder %1 private").arg(folder));
        return buildErpServer(folder, admin);
    } catch (...) {
        // Only the folder this call made, and only while it is empty.
        if (newFolder)
            QDir().rmdir(folder);
        throw;
    }
}

} // namespace talix::erp
