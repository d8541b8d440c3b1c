#include "Deployment.h"

#include "ErpError.h"
#include "Installation.h"
#include "odbc/ConnectionString.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSettings>

namespace talix::erp {

namespace {

// QSettings' INI syntax: a quoted value keeps commas, semicolons and blanks.
QString quoted(const QString& value)
{
    QString out = value;
    out.replace(u'\\', QStringLiteral("\\\\"));
    out.replace(u'"', QStringLiteral("\\\""));
    return u'"' + out + u'"';
}

constexpr char kServerExtensionFile[] = "libtalixerp_server.so";
constexpr char kServerExtensionEntryPoint[] = "sqlite3_talixerpserver_init";

void overrideFrom(const char* variable, QString& value)
{
    if (qEnvironmentVariableIsSet(variable))
        value = qEnvironmentVariable(variable);
}

void checkDriver(DeploymentSettings& s, const QString& iniFile)
{
    s.driver = s.driver.trimmed().toLower();
    if (s.driver.isEmpty())
        s.driver = QStringLiteral("sqlite");
    if (s.driver != u"sqlite" && s.driver != u"odbc")
        throw ErpError(QStringLiteral("The deployment settings %1 name the driver '%2' (known: sqlite, odbc)")
                           .arg(iniFile, s.driver));
    if (!s.onServer())
        return;
    if (s.odbcConnectionString.trimmed().isEmpty())
        throw ErpError(QStringLiteral("The deployment settings %1 choose the driver odbc without an "
                                      "odbc_connection_string")
                           .arg(iniFile));
    // The credentials belong in user_name and password, which the engine keeps out of its
    // errors; a copy inside the connection string would travel where they must not.
    for (const QString& key : db::odbc::attributeNames(s.odbcConnectionString))
        if (key == u"UID" || key == u"PWD" || key == u"USER" || key == u"PASSWORD")
            throw ErpError(QStringLiteral("The odbc_connection_string of %1 holds %2: put the user and password "
                                          "in user_name and password instead")
                               .arg(iniFile, key));
}

} // namespace

QStringList DeploymentSettings::connectionParams() const
{
    return connectionParams(userName, password);
}

bool DeploymentSettings::onServer() const
{
    return driver == u"odbc";
}

QStringList DeploymentSettings::connectionParams(const QString& user, const QString& userPassword) const
{
    if (onServer())
        return QStringList{QStringLiteral("DRIVER NAME=ODBC"),
                           QStringLiteral("ODBC CONNECTION STRING=") + odbcConnectionString,
                           QStringLiteral("USER NAME=") + user, QStringLiteral("PASSWORD=") + userPassword,
                           QStringLiteral("DEFAULT COMPANY=") + defaultCompany}
               + timeLimits;
    QStringList lines{QStringLiteral("SERVER NAME=") + serverName, QStringLiteral("USER NAME=") + user,
                      QStringLiteral("PASSWORD=") + userPassword, QStringLiteral("DEFAULT COMPANY=") + defaultCompany};
    if (!serverExtension.isEmpty()) {
        lines << QStringLiteral("SERVER EXTENSION=") + serverExtension;
        if (!serverExtensionEntryPoint.isEmpty())
            lines << QStringLiteral("SERVER EXTENSION ENTRY POINT=") + serverExtensionEntryPoint;
    }
    return lines;
}

QString defaultServerExtension()
{
    return programLibrary(QLatin1String(kServerExtensionFile));
}

QString defaultServerExtensionEntryPoint()
{
    return QLatin1String(kServerExtensionEntryPoint);
}

QString deploymentFile(const QString& erpFolder)
{
    return QDir(erpFolder).filePath(QStringLiteral("deployment.ini"));
}

DeploymentSettings readDeploymentSettings(const QString& iniFile, bool environmentOverrides)
{
    DeploymentSettings s;
    s.serverExtension = defaultServerExtension();
    s.serverExtensionEntryPoint = defaultServerExtensionEntryPoint();
    const bool present = QFileInfo(iniFile).isReadable();
    if (present) {
        QSettings ini(iniFile, QSettings::IniFormat);
        if (ini.status() != QSettings::NoError)
            throw ErpError(QStringLiteral("Cannot read the deployment settings %1").arg(iniFile));
        s.serverName = ini.value(QStringLiteral("connection/server_name")).toString();
        // Written relative to the file, so the folder can be copied, moved or restored.
        if (!s.serverName.isEmpty() && QDir::isRelativePath(s.serverName))
            s.serverName = QDir::cleanPath(QFileInfo(iniFile).absoluteDir().filePath(s.serverName));
        s.userName = ini.value(QStringLiteral("connection/user_name")).toString();
        s.password = ini.value(QStringLiteral("connection/password")).toString();
        s.rolePassword = ini.value(QStringLiteral("connection/role_password")).toString();
        s.defaultCompany = ini.value(QStringLiteral("connection/default_company"), s.defaultCompany).toString();
        s.limitedUserName = ini.value(QStringLiteral("limited_user/user_name")).toString();
        s.limitedPassword = ini.value(QStringLiteral("limited_user/password")).toString();
        s.driver = ini.value(QStringLiteral("connection/driver"), s.driver).toString();
        s.odbcConnectionString = ini.value(QStringLiteral("connection/odbc_connection_string")).toString();
        // Checked by the engine when it connects, which names the parameter that is wrong.
        for (const auto& [key, param] :
             {std::pair{"logon_timeout", "LOGON TIMEOUT"}, std::pair{"lock_timeout", "LOCK TIMEOUT"},
              std::pair{"statement_timeout", "STATEMENT TIMEOUT"}}) {
            const QString name = QStringLiteral("connection/") + QLatin1String(key);
            if (ini.contains(name))
                s.timeLimits.append(QLatin1String(param) + u'=' + ini.value(name).toString());
        }
        if (ini.contains(QStringLiteral("connection/server_extension"))) {
            s.serverExtension = ini.value(QStringLiteral("connection/server_extension")).toString();
            if (!s.serverExtension.isEmpty() && QDir::isRelativePath(s.serverExtension))
                s.serverExtension = QDir::cleanPath(QFileInfo(iniFile).absoluteDir().filePath(s.serverExtension));
            s.serverExtensionEntryPoint =
                ini.value(QStringLiteral("connection/server_extension_entry_point")).toString();
        }
    }
    if (environmentOverrides) {
        overrideFrom("TALIX_SERVER_NAME", s.serverName);
        overrideFrom("TALIX_USER_NAME", s.userName);
        overrideFrom("TALIX_PASSWORD", s.password);
        overrideFrom("TALIX_ROLE_PASSWORD", s.rolePassword);
        overrideFrom("TALIX_DEFAULT_COMPANY", s.defaultCompany);
        overrideFrom("TALIX_SERVER_EXTENSION", s.serverExtension);
        overrideFrom("TALIX_SERVER_EXTENSION_ENTRY_POINT", s.serverExtensionEntryPoint);
        overrideFrom("TALIX_DRIVER", s.driver);
        overrideFrom("TALIX_ODBC_CONNECTION_STRING", s.odbcConnectionString);
    }
    if (!present && s.serverName.isEmpty() && s.odbcConnectionString.isEmpty())
        throw ErpError(QStringLiteral("Cannot read the deployment settings %1").arg(iniFile));
    checkDriver(s, iniFile);
    return s;
}

DeploymentSettings readFolderSettings(const QString& erpFolder)
{
    DeploymentSettings s = readDeploymentSettings(deploymentFile(erpFolder));
    // The folder the user named holds the data: a settings file copied along from
    // elsewhere may still name the folder it came from, whose data would be shown instead.
    s.serverName = QFileInfo(erpFolder).absoluteFilePath();
    return s;
}

namespace {

QString settingsText(const QString& iniFile, const DeploymentSettings& s)
{
    // Kept relative to the settings file: a copied or moved folder then still names itself.
    QString serverName = s.serverName;
    if (!serverName.isEmpty() && !QDir::isRelativePath(serverName)) {
        serverName = QFileInfo(iniFile).absoluteDir().relativeFilePath(serverName);
        if (serverName.isEmpty())
            serverName = QStringLiteral(".");
    }
    const QString text =
        QStringLiteral("; Connection settings of this ERP database. Keep this file private (mode 0600).\n"
                       "[connection]\n"
                       "server_name=%1\n"
                       "user_name=%2\n"
                       "password=%3\n"
                       "role_password=%4\n"
                       "default_company=%5\n"
                       "server_extension=%6\n"
                       "server_extension_entry_point=%7\n"
                       "driver=%8\n"
                       "odbc_connection_string=%9\n"
                       "\n"
                       "[limited_user]\n"
                       "user_name=%10\n"
                       "password=%11\n")
            .arg(quoted(serverName), quoted(s.userName), quoted(s.password), quoted(s.rolePassword),
                 quoted(s.defaultCompany), quoted(s.serverExtension), quoted(s.serverExtensionEntryPoint),
                 quoted(s.driver), quoted(s.odbcConnectionString), quoted(s.limitedUserName),
                 quoted(s.limitedPassword));
    // The time limits a DBA set stay when the file is written again.
    QString limits;
    for (const QString& line : s.timeLimits)
        limits += line.section(u'=', 0, 0).toLower().replace(u' ', u'_') + u'=' + quoted(line.section(u'=', 1)) + u'\n';
    QString full = text;
    full.insert(full.indexOf(QLatin1String("\n[limited_user]")) + 1, limits);
    return full;
}

} // namespace

void writeDeploymentSettings(const QString& iniFile, const DeploymentSettings& s)
{
    QFile file(iniFile);
    // Created owner-only from the first byte: the file holds the clear passwords.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Text,
                   QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        throw ErpError(QStringLiteral("Cannot create %1: %2").arg(iniFile, file.errorString()));
    const QByteArray bytes = settingsText(iniFile, s).toUtf8();
    if (file.write(bytes) != bytes.size() || !file.flush())
        throw ErpError(QStringLiteral("Cannot write %1: %2").arg(iniFile, file.errorString()));
}

void replaceDeploymentSettings(const QString& iniFile, const DeploymentSettings& s)
{
    // Whole or not at all: a half-written file would lock every program out.
    QSaveFile file(iniFile);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        throw ErpError(QStringLiteral("Cannot write %1: %2").arg(iniFile, file.errorString()));
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QByteArray bytes = settingsText(iniFile, s).toUtf8();
    if (file.write(bytes) != bytes.size() || !file.commit())
        throw ErpError(QStringLiteral("Cannot write %1: %2").arg(iniFile, file.errorString()));
}

} // namespace talix::erp
