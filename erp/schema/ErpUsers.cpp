#include "ErpUsers.h"

#include "Deployment.h"
#include "ErpDatabase.h"
#include "ErpError.h"
#include "PasswordHash.h"
#include "ScramVerifier.h"
#include "ServerScript.h"
#include "ServerSession.h"
#include "SqliteFile.h"

#include <QDir>

#include <functional>

namespace talix::erp {

namespace {

constexpr int kRolePasswordLength = 29;

QString talixFile(const QString& erpFolder)
{
    return QDir(erpFolder).filePath(QStringLiteral("talix.db"));
}

// The ERP's name of a user as Oracle folds an unquoted one.
QString erpName(const QString& user)
{
    return user.trimmed().toUpper();
}

std::unique_ptr<ServerSession> adminSession(const DeploymentSettings& s, const ServerAdmin& admin)
{
    if (admin.userName.isEmpty())
        throw ErpError(QStringLiteral("a database server needs TALIX_ADMIN_USER_NAME and TALIX_ADMIN_PASSWORD"));
    auto session = std::make_unique<ServerSession>(s.odbcConnectionString, admin.userName, admin.password);
    session->setAutocommit(false);
    return session;
}

// The login role of an ERP user on the server.
QString loginOf(ServerSession& server, const QString& user)
{
    const QString login =
        server.text(QStringLiteral("SELECT login FROM talix.usuario_login WHERE usuario = %1").arg(quotedText(user)));
    if (login.isEmpty())
        throw ErpError(QStringLiteral("The ERP has no user %1").arg(user));
    return login;
}

void requireSqliteUser(SqliteFile& talix, const QString& user)
{
    SqliteFile::Statement find(talix, QStringLiteral("SELECT 1 FROM USUARIO WHERE USUARIO = ?1"));
    find.bind(1, user);
    if (!find.step())
        throw ErpError(QStringLiteral("The ERP has no user %1").arg(user));
}

// Runs `change` on the server in one transaction; the settings file is replaced before the
// commit and put back when the commit fails, so that the file and the server never disagree.
void onServer(ServerSession& server, const QString& iniFile, const DeploymentSettings* newSettings,
              const DeploymentSettings& oldSettings, const std::function<void()>& change)
{
    try {
        change();
        if (newSettings)
            replaceDeploymentSettings(iniFile, *newSettings);
    } catch (...) {
        server.rollback();
        throw;
    }
    try {
        server.commit();
    } catch (...) {
        if (newSettings)
            replaceDeploymentSettings(iniFile, oldSettings);
        throw;
    }
}

// The same on the ERP's SQLite files.
void inSqliteTransaction(SqliteFile& talix, const QString& iniFile, const DeploymentSettings* newSettings,
                         const DeploymentSettings& oldSettings, const std::function<void()>& change)
{
    talix.begin();
    try {
        change();
        if (newSettings)
            replaceDeploymentSettings(iniFile, *newSettings);
    } catch (...) {
        talix.exec(QStringLiteral("ROLLBACK"));
        throw;
    }
    try {
        talix.commit();
    } catch (...) {
        if (newSettings)
            replaceDeploymentSettings(iniFile, oldSettings);
        throw;
    }
}

// The settings file with `user`'s password changed, when the file holds it.
bool withPassword(DeploymentSettings& s, const QString& erpUser, const QString& login, const QString& password)
{
    bool changed = false;
    for (auto [name, secret] : {std::pair{&s.userName, &s.password}, std::pair{&s.limitedUserName, &s.limitedPassword}}) {
        if (name->compare(erpUser, Qt::CaseInsensitive) == 0 || (!login.isEmpty() && *name == login)) {
            *secret = password;
            changed = true;
        }
    }
    return changed;
}

} // namespace

void setUserLocked(const QString& erpFolder, const ServerAdmin& admin, const QString& userName, bool locked)
{
    const QString user = erpName(userName);
    const DeploymentSettings s = readFolderSettings(erpFolder);
    if (!s.onServer()) {
        SqliteFile talix(talixFile(s.serverName));
        requireSqliteUser(talix, user);
        SqliteFile::Statement update(talix, QStringLiteral("UPDATE USUARIO SET ATIVO = ?2 WHERE USUARIO = ?1"));
        update.bind(1, user).bind(2, locked ? 0 : 1);
        update.run();
        return;
    }
    auto server = adminSession(s, admin);
    onServer(*server, deploymentFile(erpFolder), nullptr, s, [&] {
        const QString login = loginOf(*server, user);
        server->exec(QStringLiteral("UPDATE talix.usuario SET ativo = %1 WHERE usuario = %2")
                         .arg(locked ? 0 : 1)
                         .arg(quotedText(user)));
        server->exec(QStringLiteral("ALTER ROLE %1 %2").arg(quotedName(login), locked ? "NOLOGIN" : "LOGIN"));
    });
}

void setUserPassword(const QString& erpFolder, const ServerAdmin& admin, const QString& userName,
                     const QString& password)
{
    if (password.isEmpty())
        throw ErpError(QStringLiteral("An empty password is no password"));
    const QString user = erpName(userName);
    const QString iniFile = deploymentFile(erpFolder);
    const DeploymentSettings s = readFolderSettings(erpFolder);
    if (!s.onServer()) {
        SqliteFile talix(talixFile(s.serverName));
        requireSqliteUser(talix, user);
        const DeploymentSettings old = readDeploymentSettings(iniFile, false);
        DeploymentSettings changed = old;
        const bool inFile = withPassword(changed, user, QString(), password);
        inSqliteTransaction(talix, iniFile, inFile ? &changed : nullptr, old, [&] {
            SqliteFile::Statement update(talix,
                                         QStringLiteral("UPDATE USUARIO SET SENHA_HASH = ?2 WHERE USUARIO = ?1"));
            update.bind(1, user).bind(2, hashPassword(password));
            update.run();
        });
        return;
    }
    auto server = adminSession(s, admin);
    const DeploymentSettings old = readDeploymentSettings(iniFile, false);
    DeploymentSettings changed = old;
    const QString login = loginOf(*server, user);
    const bool inFile = withPassword(changed, user, login, password);
    onServer(*server, iniFile, inFile ? &changed : nullptr, old, [&] {
        // Only the verifier reaches the server (and its log), never the password.
        server->exec(
            QStringLiteral("ALTER ROLE %1\nPASSWORD %2").arg(quotedName(login), quotedText(scramVerifier(password))));
    });
}

void renewRolePassword(const QString& erpFolder, const ServerAdmin& admin)
{
    const QString iniFile = deploymentFile(erpFolder);
    const DeploymentSettings s = readFolderSettings(erpFolder);
    const DeploymentSettings old = readDeploymentSettings(iniFile, false);
    DeploymentSettings changed = old;
    // The module sends it unquoted, as an Oracle identifier: it starts with a letter.
    do {
        changed.rolePassword = randomPassword(kRolePasswordLength, kUpperDigits);
    } while (!changed.rolePassword.front().isLetter());
    const QString role = QString::fromLatin1(kApplicationRole);
    if (!s.onServer()) {
        SqliteFile talix(talixFile(s.serverName));
        inSqliteTransaction(talix, iniFile, &changed, old, [&] {
            SqliteFile::Statement update(talix, QStringLiteral("UPDATE PAPEL SET SENHA_HASH = ?2 WHERE PAPEL = ?1"));
            update.bind(1, role).bind(2, hashPassword(changed.rolePassword));
            update.run();
        });
        return;
    }
    auto server = adminSession(s, admin);
    onServer(*server, iniFile, &changed, old, [&] {
        const QString serverRole = server->text(
            QStringLiteral("SELECT papel_servidor FROM talix.papel_servidor WHERE papel = %1").arg(quotedText(role)));
        if (serverRole.isEmpty())
            throw ErpError(QStringLiteral("The server has no role for %1").arg(role));
        server->exec(QStringLiteral("ALTER ROLE %1\nPASSWORD %2")
                         .arg(quotedName(serverRole), quotedText(scramVerifier(changed.rolePassword))));
    });
}

} // namespace talix::erp
