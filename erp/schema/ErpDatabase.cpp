#include "ErpDatabase.h"

#include "ErpError.h"
#include "PasswordHash.h"
#include "SchemaResource.h"
#include "SqliteFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace talix::erp {

namespace {

constexpr int kRolePasswordLength = 29; // capital letters and digits, as the deployments use
constexpr int kUserPasswordLength = 20;

QString readResource(const QString& name)
{
    return schemaResource(QStringLiteral("sql/") + name);
}

void addUser(SqliteFile& talix, const QString& user, const QString& name, const QString& password, int defaultCompany)
{
    SqliteFile::Statement insert(
        talix, QStringLiteral("INSERT INTO USUARIO (USUARIO, NOME, SENHA_HASH, ATIVO, EMPRESA_PADRAO) "
                              "VALUES (?1, ?2, ?3, 1, ?4)"));
    insert.bind(1, user).bind(2, name).bind(3, hashPassword(password)).bind(4, defaultCompany);
    insert.run();
    SqliteFile::Statement grant(talix, QStringLiteral("INSERT INTO USUARIO_PAPEL (USUARIO, PAPEL) VALUES (?1, ?2)"));
    grant.bind(1, user).bind(2, QString::fromLatin1(kApplicationRole));
    grant.run();
}

// An empty file only its owner may read and write, made before SQLite opens it so that it
// never exists with the umask's mode.
void createPrivateFile(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0)
        throw ErpError(QStringLiteral("Cannot create %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    const bool ok = ::fchmod(fd, 0600) == 0;
    const int error = errno;
    ::close(fd);
    if (!ok)
        throw ErpError(
            QStringLiteral("Cannot make %1 private: %2").arg(path, QString::fromLocal8Bit(std::strerror(error))));
}

void setMode(const QString& path, mode_t mode)
{
    if (::chmod(QFile::encodeName(path).constData(), mode) != 0)
        throw ErpError(
            QStringLiteral("Cannot make %1 private: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno))));
}

// Left in the folder while a create builds it, removed once deployment.ini (its last step)
// is written.
QString createMarker(const QString& folder)
{
    return QDir(folder).filePath(QStringLiteral(".talix-create-in-progress"));
}

// What an interrupted create made (only names it gives its files), so that the next one
// starts from an empty folder again.
void clearInterruptedCreate(const QDir& dir)
{
    for (const QString& schema : schemaNames())
        for (const QString& suffix : {QStringLiteral(".db"), QStringLiteral(".db-journal")})
            QFile::remove(dir.filePath(schema + suffix));
    QFile::remove(createMarker(dir.absolutePath()));
}

} // namespace

bool createWasInterrupted(const QString& folder)
{
    return QFileInfo::exists(createMarker(folder)) && !QFileInfo::exists(deploymentFile(folder));
}

void makeErpFolderPrivate(const QString& folder)
{
    setMode(folder, 0700);
    for (const QFileInfo& file : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System))
        if (!file.isSymLink())
            setMode(file.absoluteFilePath(), 0600);
}

QStringList schemaNames()
{
    return {QStringLiteral("talix"), QStringLiteral("talix_fis"), QStringLiteral("talix_ven"),
            QStringLiteral("talix_fin")};
}

DeploymentSettings createErpDatabase(const QString& folder)
{
    QDir dir(folder);
    if (!dir.exists() && !QDir().mkpath(folder))
        throw ErpError(QStringLiteral("Cannot create the folder %1").arg(folder));
    const QString absolute = QFileInfo(folder).canonicalFilePath();
    dir = QDir(absolute);
    // Before the first file: under a lax umask nobody may open one in between.
    setMode(absolute, 0700);

    if (createWasInterrupted(absolute))
        clearInterruptedCreate(dir);
    else
        QFile::remove(createMarker(absolute)); // a create that ended just after its last step

    // Never build over an existing database: its data and passwords would be lost.
    QStringList existing;
    for (const QString& schema : schemaNames())
        if (dir.exists(schema + QStringLiteral(".db")))
            existing << schema + QStringLiteral(".db");
    if (QFileInfo::exists(deploymentFile(absolute)))
        existing << QStringLiteral("deployment.ini");
    if (!existing.isEmpty())
        throw ErpError(QStringLiteral("%1 already holds an ERP database (%2); choose an empty folder")
                           .arg(absolute, existing.join(QStringLiteral(", "))));

    DeploymentSettings settings;
    settings.serverName = absolute;
    settings.userName = QString::fromLatin1(kMainUser);
    settings.password = randomPassword(kUserPasswordLength, kAlphanumeric);
    // The module sends the role password unquoted, as an Oracle identifier: it must start
    // with a letter.
    do {
        settings.rolePassword = randomPassword(kRolePasswordLength, kUpperDigits);
    } while (!settings.rolePassword.front().isLetter());
    settings.defaultCompany = QStringLiteral("1");
    settings.limitedUserName = QString::fromLatin1(kLimitedUser);
    settings.limitedPassword = randomPassword(kUserPasswordLength, kAlphanumeric);
    settings.serverExtension = defaultServerExtension();
    settings.serverExtensionEntryPoint = defaultServerExtensionEntryPoint();

    // A failure half-way leaves no half-built database behind: every file this call made
    // (and only those: the folder held none of them) is removed again.
    QStringList created;
    createPrivateFile(createMarker(absolute));
    try {
        for (const QString& schema : schemaNames()) {
            const QString path = dir.filePath(schema + QStringLiteral(".db"));
            createPrivateFile(path);
            created << path;
            SqliteFile file(path);
            file.begin();
            file.exec(readResource(schema + QStringLiteral(".sql")));
            if (schema == u"talix" || schema == u"talix_fis")
                file.exec(readResource(schema + QStringLiteral("_sessao.sql")));
            if (schema == u"talix") {
                file.exec(readResource(QStringLiteral("talix_dados.sql")));
                SqliteFile::Statement role(file,
                                           QStringLiteral("INSERT INTO PAPEL (PAPEL, SENHA_HASH) VALUES (?1, ?2)"));
                role.bind(1, QString::fromLatin1(kApplicationRole)).bind(2, hashPassword(settings.rolePassword));
                role.run();
                addUser(file, settings.userName, QStringLiteral("Usuário da Exportação"), settings.password, 1);
                addUser(file, settings.limitedUserName, QStringLiteral("Consulta Restrita"), settings.limitedPassword,
                        2);
            }
            file.commit();
        }
        writeDeploymentSettings(deploymentFile(absolute), settings);
    } catch (...) {
        for (const QString& path : created)
            QFile::remove(path);
        QFile::remove(createMarker(absolute));
        throw;
    }
    QFile::remove(createMarker(absolute));
    return settings;
}

QString enableRoleStatement(const QString& rolePassword)
{
    return QStringLiteral("SET ROLE %1 IDENTIFIED BY \"%2\"").arg(QLatin1String(kApplicationRole), rolePassword);
}

} // namespace talix::erp
