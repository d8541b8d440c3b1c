#pragma once

#include "DemoData.h"
#include "Deployment.h"
#include "ErpServer.h"

#include "db/Engine.h"

#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace talix::erp {
class ServerSession;
}

namespace talix::db {
class Database;
}

namespace talix::test {

// The reference ERP on the test's PostgreSQL server (scripts/pg-server): a database of its
// own with a unique name, built by createErpServer, its deployment.ini in a temporary
// folder. The database and its roles are dropped when the fixture goes away. Tests call
// available() first and skip with "no PostgreSQL" when it says no.
class ErpServerFixture {
public:
    // An empty database of its own on the test server (a unique name), dropped at the end
    // with every role named after it.
    class ScratchDatabase {
    public:
        ScratchDatabase();
        ~ScratchDatabase();
        ScratchDatabase(const ScratchDatabase&) = delete;
        ScratchDatabase& operator=(const ScratchDatabase&) = delete;
        const QString& name() const { return m_name; }

    private:
        QString m_name;
    };

    // With the demo data (written through the engine as the superuser) unless withDemo is false.
    explicit ErpServerFixture(bool withDemo = false, const erp::DemoOptions& options = {});

    // True when TALIX_TEST_PG_* and TALIX_TEST_ODBC name a server.
    static bool available();
    // The superuser of the test server, connected to `database` (the server's "postgres"
    // database when empty).
    static erp::ServerAdmin admin(const QString& database = {});

    const QString& database() const { return m_database.name(); }
    const QString& folder() const { return m_folder; }
    const erp::DeploymentSettings& deployment() const { return m_settings; }

    // A plain session of the main user (or of the limited one) or of the superuser.
    std::unique_ptr<erp::ServerSession> userSession(bool limited = false) const;
    // The same with the role TALIX_USER enabled, as the module's statements run.
    std::unique_ptr<erp::ServerSession> appSession(bool limited = false) const;
    std::unique_ptr<erp::ServerSession> adminSession() const;
    // An engine connection of the main user (ODBC) with the role TALIX_USER enabled, as a host
    // opens it. The caller closes it, or uses ConnectionGuard.
    db::ConnectionHandle openConnection() const;
    // A Database component named `name` that connects by itself as the main user (or the
    // limited one); its afterConnect enables the role TALIX_USER.
    std::unique_ptr<db::Database> makeDatabase(const QString& name, bool limited = false) const;
    // The engine parameters of the superuser.
    QStringList adminParams() const;

private:
    ScratchDatabase m_database;
    QTemporaryDir m_dir;
    QString m_folder;
    erp::DeploymentSettings m_settings;
};

} // namespace talix::test
