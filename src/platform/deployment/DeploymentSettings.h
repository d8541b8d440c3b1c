#pragma once

#include <QString>
#include <QStringList>

#include "SettingsFile.h"

namespace talix::deployment {

// The connection settings of one ERP deployment, from its "deployment.ini":
//
//   [connection]
//   server_name     = the ERP folder (the engine's "SERVER NAME"), relative to the file
//   user_name       = the database user        password      = its password
//   role_password   = password of the role TALIX_USER
//   default_company = the company the after-connect step sets
//   server_extension             = the server's SQLite extension (the engine's "SERVER
//                                  EXTENSION"); relative to the file; "" for none
//   server_extension_entry_point = its init function
//   driver                 = "sqlite" (the folder above; the default) or "odbc" (a server)
//   odbc_connection_string = for "odbc": the ODBC connection string, without UID or PWD
//                            (the user and password are the two values above)
//   logon_timeout, lock_timeout, statement_timeout = for "odbc": the time limits in seconds
//                            (0: none; absent: the engine's defaults, 10, 30 and 300)
//   [limited_user]
//   user_name, password: a second user who may see fewer companies (tests)
//
// The secrets are never shown or logged.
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
    // SERVER EXTENSION and SERVER EXTENSION ENTRY POINT, for SQLite when one is named.
    QStringList serverExtensionParams() const;
    // Only the lines that decide what code a connection loads: DRIVER NAME, ODBC CONNECTION
    // STRING, SERVER EXTENSION and its ENTRY POINT (those that apply to the driver).
    QStringList loadingParams() const;

    // The ERP these settings reach, as a person reads it: "the folder /x" or "the server
    // <connection string>". Two settings with the same text reach the same ERP.
    QString erpName() const;
    // What a check reports: "driver sqlite, folder /x, user U" or "driver odbc, server
    // host:port, database d, user U".
    QString summary() const;
};

// The engine's parameter names that decide what code a connection loads; a connection
// takes them from the deployment only, never from a session's rows.
bool isLoadingParam(const QString& paramName);

struct ReadOptions {
    // TALIX_SERVER_NAME, TALIX_USER_NAME, TALIX_PASSWORD, TALIX_ROLE_PASSWORD,
    // TALIX_DEFAULT_COMPANY, TALIX_SERVER_EXTENSION, TALIX_SERVER_EXTENSION_ENTRY_POINT,
    // TALIX_DRIVER and TALIX_ODBC_CONNECTION_STRING override the file's values when set.
    bool environmentOverrides = true;
    // For a file that does not mention server_extension (written before it was a setting).
    QString defaultServerExtension;
    QString defaultServerExtensionEntryPoint;
};

// The settings file of an ERP folder.
QString deploymentFile(const QString& erpFolder);

// Reads a settings file (with the checks of readSettingsFile). Relative folder and
// extension paths are taken from the file's folder. A missing file is an error unless
// the environment supplies the server name or connection string. Throws DeploymentError
// when the file cannot be read or trusted, for an unknown driver, for "odbc" without a
// connection string and for a connection string that holds a user or password of its own.
DeploymentSettings readDeploymentSettings(const QString& iniFile, const ReadOptions& options = {});

// The settings of the ERP folder a person named, with that folder as the database whatever
// its settings file (or TALIX_SERVER_NAME) names.
DeploymentSettings readFolderSettings(const QString& erpFolder, const ReadOptions& options = {});

} // namespace talix::deployment
