#pragma once

#include "deployment/DeploymentSettings.h"

#include <QString>
#include <QStringList>

namespace talix::erp {

// The deployment's connection settings, kept beside the database in "deployment.ini"
// (readable by its owner only). The clear passwords live only there, never in the
// database (salted hashes) and never in source code. The file's keys and the one reader
// of it are in deployment/DeploymentSettings.h.
using deployment::deploymentFile;
using deployment::DeploymentSettings;

// The reference ERP's own server extension, installed with the programs (deployment::programLibrary),
// and its init function.
QString defaultServerExtension();
QString defaultServerExtensionEntryPoint();

// How the ERP's programs read settings: a file that does not mention the server extension
// (written before it was a setting) gets the ERP's own.
deployment::ReadOptions erpReadOptions(bool environmentOverrides = true);

// Reads a settings file; the variables TALIX_SERVER_NAME, TALIX_USER_NAME, TALIX_PASSWORD,
// TALIX_ROLE_PASSWORD, TALIX_DEFAULT_COMPANY, TALIX_SERVER_EXTENSION,
// TALIX_SERVER_EXTENSION_ENTRY_POINT, TALIX_DRIVER and TALIX_ODBC_CONNECTION_STRING override
// its values when set. Throws ErpError when the file cannot be read or trusted (and no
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
