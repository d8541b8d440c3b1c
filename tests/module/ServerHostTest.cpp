// The host and the module on the ERP's PostgreSQL server: logging on, DBSync's session rows,
// and the failures a deployment can meet (server down, wrong password, wrong role password),
// each a clear error that names what failed and never a password.
#include "ErpServerSuite.h"
#include "HostSession.h"
#include "ServerSession.h"
#include "ui/DialogService.h"
#include "ui/ScriptedDialogService.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace talix;

namespace {

const QString kModulePath = QStringLiteral(TALIX_MODULE_PATH);

class ServerHostTest : public test::ErpServerSuite {
protected:
    static void SetUpTestSuite() { buildErpServer(true, erp::DemoOptions{0, 0}); }
    void SetUp() override
    {
        ErpServerSuite::SetUp();
        if (IsSkipped())
            return;
        ui::setDialogService(std::make_unique<ui::ScriptedDialogService>());
    }

    // A settings folder like the fixture's with some values changed.
    QString settingsWith(const std::function<void(erp::DeploymentSettings&)>& change)
    {
        erp::DeploymentSettings s = erpServer->deployment();
        change(s);
        const QString folder = dirs.emplace_back(std::make_unique<QTemporaryDir>())->path();
        erp::writeDeploymentSettings(erp::deploymentFile(folder), s);
        return folder;
    }

    // The error of logging on with a folder's settings (empty when it worked).
    static QString logOnError(const QString& folder)
    {
        host::HostSession host;
        try {
            host.logOn(folder);
        } catch (const std::exception& e) {
            return QString::fromUtf8(e.what());
        }
        return {};
    }

    std::vector<std::unique_ptr<QTemporaryDir>> dirs;
};

TEST_F(ServerHostTest, DBSyncTakesTheHostsSessionRowsOnTheServer)
{
    // Another session's rows are not the module's to take.
    auto other = erpServer->appSession();
    other->exec("INSERT INTO talix.talix_session (name, c_value, n_value) VALUES ('*BDE*LANGUAGE', '1', 1)");

    host::HostSession host;
    host.logOn(erpServer->folder());
    host.loadModule(kModulePath);
    host.synchronise(3, 2);
    EXPECT_EQ(host.language(), 3);
    EXPECT_EQ(host.sessionRowsLeft(), 0);
    host.synchronise(2, 1);
    EXPECT_EQ(host.language(), 2);
    host.libExit();
    host.unloadModule();
    EXPECT_EQ(other->text("SELECT count(*) FROM talix.talix_session"), "1");
}

TEST_F(ServerHostTest, EachFailureAtLogOnSaysWhatFailedAndNoPassword)
{
    const erp::DeploymentSettings& good = erpServer->deployment();
    struct Case {
        const char* name;
        QString folder;
        const char* expected;
        QString secret;
    };
    const Case cases[] = {
        {"the server is down", settingsWith([](erp::DeploymentSettings& s) {
             s.odbcConnectionString.replace(QRegularExpression("PORT=\\d+"), "PORT=1");
         }),
         "127.0.0.1", good.password},
        {"a wrong password", settingsWith([](erp::DeploymentSettings& s) { s.password = "Wrong-Pass-Word9"; }),
         "password authentication failed", "Wrong-Pass-Word9"},
        {"a wrong role password",
         settingsWith([](erp::DeploymentSettings& s) { s.rolePassword = "WRONGROLEPASSWORD1"; }), "ORA-01979",
         "WRONGROLEPASSWORD1"},
    };
    for (const Case& c : cases) {
        const QString error = logOnError(c.folder);
        EXPECT_TRUE(error.contains(QLatin1String(c.expected))) << c.name << ": " << error.toStdString();
        EXPECT_FALSE(error.contains(c.secret)) << c.name << ": " << error.toStdString();
        EXPECT_FALSE(error.contains(good.rolePassword)) << c.name;
    }
    EXPECT_EQ(logOnError(erpServer->folder()), "");
}

} // namespace
