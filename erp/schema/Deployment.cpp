#include "Deployment.h"

#include "ErpError.h"
#include "deployment/Installation.h"
#include "deployment/SettingsFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace talix::erp {

namespace {

// QSettings' INI syntax: a quoted value keeps commas, semicolons and blanks.
QString quoted(const QString& value)
{
    QString out = value;
    out.replace(u'\\', QStringLiteral("\\\\"));
    out.replace(u'"', QStringLiteral("\\\""));
    out.replace(u'\n', QStringLiteral("\\n"));
    return u'"' + out + u'"';
}

constexpr char kServerExtensionFile[] = "libtalixerp_server.so";
constexpr char kServerExtensionEntryPoint[] = "sqlite3_talixerpserver_init";

} // namespace

QString defaultServerExtension()
{
    return deployment::programLibrary(QLatin1String(kServerExtensionFile));
}

QString defaultServerExtensionEntryPoint()
{
    return QLatin1String(kServerExtensionEntryPoint);
}

deployment::ReadOptions erpReadOptions(bool environmentOverrides)
{
    deployment::ReadOptions options;
    options.environmentOverrides = environmentOverrides;
    options.defaultServerExtension = defaultServerExtension();
    options.defaultServerExtensionEntryPoint = defaultServerExtensionEntryPoint();
    return options;
}

DeploymentSettings readDeploymentSettings(const QString& iniFile, bool environmentOverrides)
{
    try {
        return deployment::readDeploymentSettings(iniFile, erpReadOptions(environmentOverrides));
    } catch (const deployment::DeploymentError& e) {
        throw ErpError(e.text());
    }
}

DeploymentSettings readFolderSettings(const QString& erpFolder)
{
    try {
        return deployment::readFolderSettings(erpFolder, erpReadOptions());
    } catch (const deployment::DeploymentError& e) {
        throw ErpError(e.text());
    }
}

void writeDeploymentSettings(const QString& iniFile, const DeploymentSettings& s)
{
    // Kept relative to the settings file: a copied or moved folder then still names itself.
    QString serverName = s.serverName;
    if (!serverName.isEmpty() && !QDir::isRelativePath(serverName)) {
        serverName = QFileInfo(iniFile).absoluteDir().relativeFilePath(serverName);
        if (serverName.isEmpty())
            serverName = QStringLiteral(".");
    }
    QFile file(iniFile);
    // Created owner-only from the first byte: the file holds the clear passwords.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Text,
                   QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        throw ErpError(QStringLiteral("Cannot create %1: %2").arg(iniFile, file.errorString()));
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
    const QByteArray bytes = text.toUtf8();
    if (file.write(bytes) != bytes.size() || !file.flush())
        throw ErpError(QStringLiteral("Cannot write %1: %2").arg(iniFile, file.errorString()));
}

} // namespace talix::erp
