#pragma once

#include "DeploymentSettings.h"
#include "SettingsFile.h"

#include <QString>

namespace talix::deployment {

// Where a program's deployment comes from, the same rule for every program and the module:
// the folder a person named (an option or argument), else the file TALIX_SETTINGS names,
// else, for an installed program, the system-wide settings (/etc/talix/deployment.ini), else
// "deployment.ini" beside the program, else the demo database. When two of these name different ERPs the program
// refuses and names both; the system-wide settings are the machine's default, which a named folder or TALIX_SETTINGS
// replaces without a dispute. The demo database is only ever the choice when none of them names anything, and a program
// of an installed tree has none unless asked.
enum class Source { Folder, Variable, System, BesideProgram, Demo };

struct Request {
    QString folder;       // the folder named on the command line; empty: none
    QString folderOption; // how it was named, for messages: "--erp", "--db", "talix-erp sql DIR"
    QString programDir;   // where the program (the host executable, for the module) lives
    QString demoFolder;   // the demo database's folder; empty: the program has none
    QString demoOption;   // how a person asks for the demo database, for messages: "--demo"
    QString systemFile;   // the system-wide settings file; empty: none (see useInstallation)
    ReadOptions read;
};

struct Deployment {
    Source source = Source::Demo;
    QString file;                // the settings file
    QString folder;              // the ERP folder, for Folder and Demo
    QString origin;              // how it was found, for messages: "--erp /x", "TALIX_SETTINGS", ...
    bool exists = false;         // false only for a named folder or the demo database without settings yet
    DeploymentSettings settings; // read when exists

    // What --check reports: "deployment FILE (from ORIGIN): driver ..., user ..."
    QString description() const;
};

// Applies the rule. A named folder or demo folder without settings comes back with
// exists == false (the caller creates it or refuses). Throws DeploymentError for settings
// that cannot be read or trusted, and when two sources name different ERPs.
Deployment locateDeployment(const Request& request);

// The settings file the rule chooses, without reading it or comparing it with the other
// sources (for optional settings that must never stop a program); empty when none.
QString chosenSettingsFile(const Request& request);

// The request of code that runs inside a host (the module): no folder of its own, the host
// executable's folder, and for a host of an installed tree the system-wide settings instead of
// the demo database (never created from there).
Request hostedRequest();

// /etc/talix/deployment.ini: readable by root and the group of the ERP's users (talix) only.
QString systemSettingsFile();

// What the installation adds to the request of a program that runs from an installed tree: the
// system-wide settings, and no demo database (a person asks for it by name). A build folder's
// programs are left as they are.
void useInstallation(Request& request);

// The folder of the running executable (the host's, inside the module).
QString programDir();
// Where talix-host makes its demo database: ~/.local/share/talix/demo-erp.
QString demoErpFolder();

} // namespace talix::deployment
