/*
 * Turns a deployment.ini file, plus optional environment variables, into a DeploymentSettings
 * value, then renders that value as the engine's "name=value" parameter lines, a readable ERP name
 * and a check summary. readDeploymentSettings reads the file through readSettingsFile and resolves
 * relative paths against the file's folder. It then applies the TALIX_* overrides and validates
 * the driver with checkDriver, so a returned value always has the driver "sqlite" or "odbc".
 * readFolderSettings builds on it and then fixes the database to the named folder. The output
 * methods all branch on onServer() and read only the fields of the chosen driver.
 */
#include "DeploymentSettings.h"

#include "SettingsFile.h"
#include "odbc/ConnectionString.h"

#include <QDir>
#include <QFileInfo>

namespace talix::deployment {

namespace {

// Leaves value untouched when the variable is unset; a variable set to an empty string still
// replaces it, so an empty TALIX_X clears the file's value.
void overrideFrom(const char* variable, QString& value)
{
    if (qEnvironmentVariableIsSet(variable))
        value = qEnvironmentVariable(variable);
}

// Empty and absolute paths pass through unchanged; a relative one is joined to the settings file's
// absolute folder and cleaned, e.g. "../data" in /srv/erp/conf/deployment.ini gives /srv/erp/data.
QString againstFile(const QString& path, const QString& iniFile)
{
    if (path.isEmpty() || !QDir::isRelativePath(path))
        return path;
    return QDir::cleanPath(QFileInfo(iniFile).absoluteDir().filePath(path));
}

// Normalizes the driver in place (trimmed, lower-cased, empty taken as sqlite) before rejecting
// unknown names, so " ODBC " is accepted and stored as "odbc"; sqlite stops there, odbc also needs
// a non-blank connection string.
void checkDriver(DeploymentSettings& s, const QString& iniFile)
{
    s.driver = s.driver.trimmed().toLower();
    if (s.driver.isEmpty())
        s.driver = QStringLiteral("sqlite");
    if (s.driver != u"sqlite" && s.driver != u"odbc")
        throw DeploymentError(QStringLiteral("The deployment settings %1 name the driver '%2' (known: sqlite, odbc)")
                                  .arg(iniFile, s.driver));
    if (!s.onServer())
        return;
    if (s.odbcConnectionString.trimmed().isEmpty())
        throw DeploymentError(QStringLiteral("The deployment settings %1 choose the driver odbc without an "
                                             "odbc_connection_string")
                                  .arg(iniFile));
    // The credentials belong in user_name and password, which the engine keeps out of its
    // errors; a copy inside the connection string would travel where they must not.
    for (const QString& key : db::odbc::attributeNames(s.odbcConnectionString))
        if (key == u"UID" || key == u"PWD" || key == u"USER" || key == u"PASSWORD")
            throw DeploymentError(QStringLiteral("The odbc_connection_string of %1 holds %2: put the user and "
                                                 "password in user_name and password instead")
                                      .arg(iniFile, key));
}

// Returns the value of the first attribute whose name equals name exactly, case included, or an
// empty string when the connection string has none.
QString odbcAttribute(const QString& connectionString, const QString& name)
{
    for (const db::odbc::Attribute& attribute : db::odbc::attributes(connectionString))
        if (attribute.name == name)
            return attribute.value;
    return {};
}

} // namespace

bool DeploymentSettings::onServer() const
{
    // Trims and compares case-insensitively, so it gives the same answer before and after
    // checkDriver has normalized the field.
    return driver.trimmed().compare(QLatin1String("odbc"), Qt::CaseInsensitive) == 0;
}

QStringList DeploymentSettings::connectionParams() const
{
    return connectionParams(userName, password);
}

QStringList DeploymentSettings::connectionParams(const QString& user, const QString& userPassword) const
{
    // Both branches use the given user and password instead of userName and password, which lets a
    // second user share this layout; only the ODBC list carries timeLimits, and only the SQLite
    // list carries SERVER NAME and the extension lines.
    if (onServer())
        return QStringList{QStringLiteral("DRIVER NAME=ODBC"),
                           QStringLiteral("ODBC CONNECTION STRING=") + odbcConnectionString,
                           QStringLiteral("USER NAME=") + user, QStringLiteral("PASSWORD=") + userPassword,
                           QStringLiteral("DEFAULT COMPANY=") + defaultCompany}
               + timeLimits;
    QStringList lines{QStringLiteral("SERVER NAME=") + serverName, QStringLiteral("USER NAME=") + user,
                      QStringLiteral("PASSWORD=") + userPassword, QStringLiteral("DEFAULT COMPANY=") + defaultCompany};
    lines << serverExtensionParams();
    return lines;
}

QStringList DeploymentSettings::serverExtensionParams() const
{
    QStringList lines;
    // Empty for odbc and when no extension is named; the entry point line only ever follows a
    // SERVER EXTENSION line, never stands alone.
    if (onServer() || serverExtension.isEmpty())
        return lines;
    lines << QStringLiteral("SERVER EXTENSION=") + serverExtension;
    if (!serverExtensionEntryPoint.isEmpty())
        lines << QStringLiteral("SERVER EXTENSION ENTRY POINT=") + serverExtensionEntryPoint;
    return lines;
}

QStringList DeploymentSettings::loadingParams() const
{
    if (onServer())
        return {QStringLiteral("DRIVER NAME=ODBC"), QStringLiteral("ODBC CONNECTION STRING=") + odbcConnectionString};
    // The same extension lines connectionParams appends, so both lists agree on what code a SQLite
    // connection loads.
    return QStringList{QStringLiteral("DRIVER NAME=SQLITE")} + serverExtensionParams();
}

bool isLoadingParam(const QString& paramName)
{
    // Trimmed and case-insensitive; the prefix test covers SERVER EXTENSION, SERVER EXTENSION
    // ENTRY POINT and any other name starting with those words.
    const QString name = paramName.trimmed();
    return name.compare(QLatin1String("DRIVER NAME"), Qt::CaseInsensitive) == 0
           || name.compare(QLatin1String("ODBC CONNECTION STRING"), Qt::CaseInsensitive) == 0
           || name.startsWith(QLatin1String("SERVER EXTENSION"), Qt::CaseInsensitive);
}

QString DeploymentSettings::erpName() const
{
    if (onServer())
        return QStringLiteral("the server %1").arg(odbcConnectionString.trimmed());
    // canonicalFilePath resolves symbolic links so two links to one folder give the same text; for
    // a folder that does not exist it is empty and the cleaned absolute path is used, a relative
    // name being taken from the current directory.
    const QFileInfo folder(serverName);
    const QString canonical = folder.canonicalFilePath();
    return QStringLiteral("the folder %1")
        .arg(canonical.isEmpty() ? QDir::cleanPath(folder.absoluteFilePath()) : canonical);
}

QString DeploymentSettings::summary() const
{
    // No password appears in either form.
    if (!onServer())
        return QStringLiteral("driver sqlite, folder %1, user %2")
            .arg(QDir::cleanPath(QFileInfo(serverName).absoluteFilePath()), userName);
    // SERVER with ":PORT" appended when PORT is set, e.g. SERVER=db1;PORT=5432 gives "db1:5432";
    // only when both are absent does it fall back to "(data source DSN)".
    QString server = odbcAttribute(odbcConnectionString, QStringLiteral("SERVER"));
    if (const QString port = odbcAttribute(odbcConnectionString, QStringLiteral("PORT")); !port.isEmpty())
        server += u':' + port;
    if (server.isEmpty())
        server = QStringLiteral("(data source %1)").arg(odbcAttribute(odbcConnectionString, QStringLiteral("DSN")));
    return QStringLiteral("driver odbc, server %1, database %2, user %3")
        .arg(server, odbcAttribute(odbcConnectionString, QStringLiteral("DATABASE")), userName);
}

QString deploymentFile(const QString& erpFolder)
{
    return QDir(erpFolder).filePath(QStringLiteral("deployment.ini"));
}

DeploymentSettings readDeploymentSettings(const QString& iniFile, const ReadOptions& options)
{
    // The options' default extension goes in first, so a file without server_extension keeps it,
    // while a file that names one replaces both it and the entry point (an absent entry point then
    // becomes empty).
    DeploymentSettings s;
    s.serverExtension = options.defaultServerExtension;
    s.serverExtensionEntryPoint = options.defaultServerExtensionEntryPoint;
    // isSymLink also counts a dangling link as present, so readSettingsFile opens it and reports
    // the failure instead of it being treated as an absent file.
    const bool present = QFileInfo(iniFile).exists() || QFileInfo(iniFile).isSymLink();
    if (present) {
        // Not a static object: the module reads its settings from its load-time
        // constructor, which may run before this file's static objects are made.
        const QString kConnection = QStringLiteral("connection");
        const SettingsFile ini = readSettingsFile(iniFile);
        // Written relative to the file, so the folder can be copied, moved or restored.
        s.serverName = againstFile(ini.value(kConnection, QStringLiteral("server_name")), iniFile);
        s.userName = ini.value(kConnection, QStringLiteral("user_name"));
        s.password = ini.value(kConnection, QStringLiteral("password"));
        s.rolePassword = ini.value(kConnection, QStringLiteral("role_password"));
        // default_company and driver fall back to the struct's defaults when the key is absent;
        // every other key becomes empty.
        s.defaultCompany = ini.value(kConnection, QStringLiteral("default_company"), s.defaultCompany);
        s.limitedUserName = ini.value(QStringLiteral("limited_user"), QStringLiteral("user_name"));
        s.limitedPassword = ini.value(QStringLiteral("limited_user"), QStringLiteral("password"));
        s.driver = ini.value(kConnection, QStringLiteral("driver"), s.driver);
        s.odbcConnectionString = ini.value(kConnection, QStringLiteral("odbc_connection_string"));
        // Checked by the engine when it connects, which names the parameter that is wrong.
        for (const auto& [key, param] :
             {std::pair{"logon_timeout", "LOGON TIMEOUT"}, std::pair{"lock_timeout", "LOCK TIMEOUT"},
              std::pair{"statement_timeout", "STATEMENT TIMEOUT"}}) {
            // Only keys present in the file produce a line, in this fixed order, so timeLimits
            // holds at most three lines.
            if (ini.contains(kConnection, QLatin1String(key)))
                s.timeLimits.append(QLatin1String(param) + u'=' + ini.value(kConnection, QLatin1String(key)));
        }
        if (ini.contains(kConnection, QStringLiteral("server_extension"))) {
            s.serverExtension = againstFile(ini.value(kConnection, QStringLiteral("server_extension")), iniFile);
            s.serverExtensionEntryPoint = ini.value(kConnection, QStringLiteral("server_extension_entry_point"));
        }
    }
    // Applied after the file, so set variables win over it; their paths are not resolved against
    // the file's folder, and the limited user and time limits have no override.
    if (options.environmentOverrides) {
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
    // A missing file is accepted only when the environment supplied a server name or connection
    // string; the message then matches the one a failed open would give.
    if (!present && s.serverName.isEmpty() && s.odbcConnectionString.isEmpty())
        throw DeploymentError(cannotRead(iniFile, QStringLiteral("No such file or directory")));
    // Runs after the overrides, so TALIX_DRIVER and TALIX_ODBC_CONNECTION_STRING get the same
    // checks as file values.
    checkDriver(s, iniFile);
    return s;
}

DeploymentSettings readFolderSettings(const QString& erpFolder, const ReadOptions& options)
{
    DeploymentSettings s = readDeploymentSettings(deploymentFile(erpFolder), options);
    // The folder the person named holds the data: a settings file copied along from
    // elsewhere may still name the folder it came from, whose data would be shown instead.
    s.serverName = QFileInfo(erpFolder).absoluteFilePath();
    return s;
}

} // namespace talix::deployment
