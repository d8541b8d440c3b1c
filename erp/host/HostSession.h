#pragma once

#include "db/Engine.h"
#include "deployment/DeploymentRoute.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <optional>

namespace talix::db {
class Database;
}

namespace talix::host {

// What an ERP host does with the report module: logs on to the ERP database, writes its
// session settings as "*BDE*" rows, loads the module with dlopen, synchronises it, opens the
// report and releases and unloads it. One thread; every call on the Qt GUI thread.
class HostSession {
public:
    HostSession();
    ~HostSession(); // LibExit, unload and log off, whatever is still open

    // The ERP database folder (created with demo data when missing and create is set).
    void logOn(const QString& erpFolder, bool createWhenMissing = false);
    // The deployment a program's rule chose (it exists); the module is pointed at its file.
    void logOn(const deployment::Deployment& deployment);
    bool loggedOn() const { return m_handle != 0; }
    db::ConnectionHandle handle() const { return m_handle; }
    QString erpFolder() const { return m_erpFolder; }
    QString userName() const { return m_userName; }

    // Makes a company the current company of the host's session.
    void setCompany(int company);

    // True once the server is known to be gone (stopped, restarted, the network failed).
    bool connectionLost() const;
    // Logs on again with the same settings and log-on steps and, when the module was
    // synchronised, runs DBSync again on the new connection (its language and company kept),
    // so that the module's open windows work on. The old connection is closed afterwards. On
    // failure nothing changed (throws). `logonSeconds` > 0 bounds the log-on (for tries
    // nobody asked for, which must not hold the window up).
    void reconnect(int logonSeconds = 0);

    // Loads the module (dlopen); the module is told where the deployment settings are.
    void loadModule(const QString& libraryPath);
    bool moduleLoaded() const { return m_library != nullptr; }
    bool hasReport() const { return m_showReport != nullptr; }

    // Writes the session rows (connection settings, LANGUAGE, DEFAULT COMPANY; rows of an
    // earlier call that the module never took are replaced) and calls DBSync. A DBSync that
    // failed leaves the rows unread: that throws, and the language stays what it was.
    void synchronise(int language, int defaultCompany);
    // The language of the last DBSync that took the session rows (0 before any).
    int language() const { return m_language; }
    // The "*BDE*" rows the host's session still holds.
    int sessionRowsLeft();

    // The languages a module offers: 1 Portuguese, 2 Spanish, 3 English.
    static bool isLanguage(int language) { return language >= 1 && language <= 3; }
    static QString languageName(int language); // in the language itself: "Português"
    // Writes the rows only ("*BDE*" + name, value, order), as a host does before DBSync.
    void writeSessionRows(const QStringList& nameValueLines);
    void callDBSync();
    void callDBSync(std::uintptr_t handle);
    void showReport(bool modal);
    void libExit();
    void unloadModule();

    // The module that comes with the host (deployment::programLibrary).
    static QString defaultModulePath();
    static QString defaultErpFolder();

private:
    // The host's own log-on steps on the connection Host_Base works through: the application
    // role, the session's formats and company.
    void setUpSession();

    QString m_erpFolder;
    // TALIX_SERVER_NAME and TALIX_SETTINGS as they were before this session pointed them at
    // its deployment; put back when the session ends, so a later session or module in the
    // same process is not misled.
    bool m_environmentSet = false;
    std::optional<QByteArray> m_previousServerName;
    std::optional<QByteArray> m_previousSettings;
    QString m_userName;
    QStringList m_connectionParams;
    QString m_rolePassword;
    int m_company = 1;     // the company the log-on sets
    int m_syncCompany = 1; // the DEFAULT COMPANY of the last DBSync
    db::ConnectionHandle m_handle = 0;
    std::unique_ptr<db::Database> m_database;
    void* m_library = nullptr;
    bool m_exited = false;
    int m_language = 0;
    void (*m_dbSync)(std::uintptr_t, std::uintptr_t, std::uintptr_t) = nullptr;
    void (*m_showReport)(std::uintptr_t, std::uint8_t) = nullptr;
    void (*m_libExit)() = nullptr;
};

} // namespace talix::host
