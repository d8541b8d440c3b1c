#pragma once

#include <QString>
#include <QStringList>

namespace talix::erp {

// The deployment's connection settings, kept beside the database in "deployment.ini"
// (readable by its owner only). The clear passwords live only there, never in the
// database (salted hashes) and never in source code.
//
//   [connection]
//   server_name     = the ERP folder (the engine's "SERVER NAME"), relative to this file
//   user_name       = the database user        password      = its password
//   role_password   = password of the role TALIX_USER
//   default_company = the company the after-connect step sets
//   server_extension             = the server's SQLite extension (the engine's "SERVER
//                                  EXTENSION"); relative to this file; "" for none
//   server_extension_entry_point = its init function
//   driver                 = "sqlite" (the folder above; the default) or "odbc" (a server)
//   odbc_connection_string = for "odbc": the ODBC connection string, without UID or PWD
//                            (the user and password are the two values above)
//   logon_timeout, lock_timeout, statement_timeout = for "odbc": the time limits in seconds
//                            (0: none; absent: the engine's defaults, 10, 30 and 300)
//   [limited_user]
//   user_name, password: a second user who may see fewer companies (tests)
struct DeploymentSettings {
    QString serverName;
    QString userName;
    QString password;
    QString rolePassword;
    QString defaultCompany = QStringLiteral("1");
    QString limitedUserName;
    QString limitedPassword;
    QString serverExtension;
    QString serverExtensionEntryPoint;
    QString driver = QStringLiteral("sqlite");
    QString odbcConnectionString;
    // For "odbc": LOGON TIMEOUT, LOCK TIMEOUT, STATEMENT TIMEOUT lines (only those set).
    QStringList timeLimits;

    // True for a deployment on a database server (driver "odbc").
    bool onServer() const;

    // "name=value" lines for the engine. SQLite: SERVER NAME, USER NAME, PASSWORD, DEFAULT
    // COMPANY, and SERVER EXTENSION with its SERVER EXTENSION ENTRY POINT when there is one.
    // ODBC: DRIVER NAME=ODBC, ODBC CONNECTION STRING, USER NAME, PASSWORD, DEFAULT COMPANY and
    // the time limits that are set.
    QStringList connectionParams() const;
    // The same for another user of the same database.
    QStringList connectionParams(const QString& user, const QString& userPassword) const;
};

// The settings file of an ERP folder.
QString deploymentFile(const QString& erpFolder);

// The reference ERP's own server extension, installed with the programs (programLibrary),
// and its init function.
QString defaultServerExtension();
QString defaultServerExtensionEntryPoint();

// Reads a settings file; the variables TALIX_SERVER_NAME, TALIX_USER_NAME, TALIX_PASSWORD,
// TALIX_ROLE_PASSWORD, TALIX_DEFAULT_COMPANY, TALIX_SERVER_EXTENSION,
// TALIX_SERVER_EXTENSION_ENTRY_POINT, TALIX_DRIVER and TALIX_ODBC_CONNECTION_STRING override
// its values when set. A file that does not mention the server extension (written before it
// was a setting) gets the default one. Throws ErpError when the file cannot be read (and no
// override supplies the server name or connection string), for an unknown driver, and for
// an ODBC connection string that holds a user or password of its own.
DeploymentSettings readDeploymentSettings(const QString& iniFile, bool environmentOverrides = true);

// The settings of the ERP folder a user named, with that folder as the database whatever
// its settings file (or TALIX_SERVER_NAME) names. Throws ErpError as readDeploymentSettings.
DeploymentSettings readFolderSettings(const QString& erpFolder);

// Writes a new settings file with mode 0600; refuses to replace an existing one. The
// folder is written relative to the file's own folder.
void writeDeploymentSettings(const QString& iniFile, const DeploymentSettings& settings);
// Replaces an existing settings file at once (mode 0600): the old one stays when writing fails.
void replaceDeploymentSettings(const QString& iniFile, const DeploymentSettings& settings);

} // namespace talix::erp
