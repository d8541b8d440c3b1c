// A server that stops and starts again while the host runs: the host notices, says so, logs on
// again once the server answers and synchronises the module on the new connection; in between,
// every action ends in the message that the connection is lost.
#include "ConnectionWatch.h"
#include "ErpServerSuite.h"
#include "HostSession.h"
#include "TcpRelay.h"
#include "ui/DialogService.h"
#include "ui/ScriptedDialogService.h"

#include "../reports/TestTimers.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace talix;

namespace {

const QString kModulePath = QStringLiteral(TALIX_MODULE_PATH);
const QLatin1String kLost("The connection to the database server was lost");

class ServerReconnectTest : public test::ErpServerSuite {
protected:
    static void SetUpTestSuite() { buildErpServer(true, erp::DemoOptions{0, 0}); }
    void SetUp() override
    {
        ErpServerSuite::SetUp();
        if (IsSkipped())
            return;
        auto service = std::make_unique<ui::ScriptedDialogService>();
        dialogs = service.get();
        ui::setDialogService(std::move(service));
    }

    // The ERP's deployment reached through the relay.
    QString folderThrough(const test::TcpRelay& relay)
    {
        erp::DeploymentSettings s = erpServer->deployment();
        s.odbcConnectionString.replace(QRegularExpression("SERVER=[^;]*"), "SERVER=127.0.0.1");
        s.odbcConnectionString.replace(QRegularExpression("PORT=\\d+"), QStringLiteral("PORT=%1").arg(relay.port()));
        erp::writeDeploymentSettings(erp::deploymentFile(dir.path()), s);
        return dir.path();
    }

    // The text an action ends in ("" when it worked).
    static QString failureOf(const std::function<void()>& action)
    {
        try {
            action();
        } catch (const std::exception& e) {
            return QString::fromUtf8(e.what());
        }
        return {};
    }

    QTemporaryDir dir;
    ui::ScriptedDialogService* dialogs = nullptr;
};

TEST_F(ServerReconnectTest, AServerStoppedAndStartedCostsTheHostOneLogOn)
{
    test::TcpRelay relay(qEnvironmentVariableIntValue("TALIX_TEST_PG_PORT"));
    ASSERT_TRUE(relay.start());
    host::HostSession host;
    host.logOn(folderThrough(relay));
    host.loadModule(kModulePath);
    host.synchronise(3, 2);
    host::ConnectionWatch watch(host);
    watch.check();
    EXPECT_FALSE(watch.lost());

    relay.stop();
    // The host's own statement and the module's (DBSync reads the session rows; its failure
    // goes to the module's error display) end in the message; nothing crashes.
    EXPECT_TRUE(failureOf([&] { host.sessionRowsLeft(); }).contains(kLost));
    host.callDBSync();
    EXPECT_TRUE(dialogs->messageTexts().join(u'\n').contains(kLost))
        << dialogs->messageTexts().join(u'\n').toStdString();
    EXPECT_TRUE(host.connectionLost());
    watch.check();
    EXPECT_TRUE(watch.lost());
    EXPECT_FALSE(watch.lastFailure().isEmpty()) << "the server is down: the try cannot have worked";
    EXPECT_TRUE(failureOf([&] { watch.reconnectNow(); }).contains(QLatin1String("Connecting to")));

    ASSERT_TRUE(relay.start());
    watch.check();
    EXPECT_FALSE(watch.lost()) << watch.lastFailure().toStdString();
    EXPECT_FALSE(host.connectionLost());
    // The module was synchronised again on the new connection, in the language it had.
    EXPECT_EQ(host.language(), 3);
    EXPECT_EQ(failureOf([&] { EXPECT_EQ(host.sessionRowsLeft(), 0); }), "");
    EXPECT_EQ(failureOf([&] { host.synchronise(2, 1); }), "");
    EXPECT_EQ(host.language(), 2);
    host.libExit();
    host.unloadModule();
}

QWidget* topLevel(const QString& name)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == name && w->isVisible())
            return w;
    return nullptr;
}

TEST_F(ServerReconnectTest, TheOpenReportWindowsNextActionWorksOnceTheServerIsBack)
{
    test::TcpRelay relay(qEnvironmentVariableIntValue("TALIX_TEST_PG_PORT"));
    ASSERT_TRUE(relay.start());
    host::HostSession host;
    host.logOn(folderThrough(relay));
    host.loadModule(kModulePath);
    host.synchronise(1, 1);
    host::ConnectionWatch watch(host);
    host.showReport(false);
    QWidget* window = topLevel(QStringLiteral("F_RShippingDetails"));
    ASSERT_NE(window, nullptr);
    auto* invoice = window->findChild<QLineEdit*>(QStringLiteral("edInvoice"));
    auto* preview = window->findChild<QWidget*>(QStringLiteral("B_Visualiza"));
    ASSERT_TRUE(invoice && preview);
    invoice->setText(QStringLiteral("EXP-2024/005"));
    test::TestTimers timers;
    // Clicks "&Visualiza"; true when the preview came up (it is closed at once).
    const auto previewShown = [&] {
        bool shown = false;
        timers.once([] { return topLevel(QStringLiteral("F_Preview")) != nullptr; },
                    [&shown] {
                        shown = true;
                        QTest::keyClick(topLevel(QStringLiteral("F_Preview")), Qt::Key_Escape);
                    });
        QTest::mouseClick(preview, Qt::LeftButton);
        // A click that failed leaves its timer armed: it must not close a later preview.
        timers = test::TestTimers();
        return shown;
    };

    relay.stop();
    EXPECT_FALSE(previewShown());
    EXPECT_TRUE(dialogs->messageTexts().join(u'\n').contains(kLost))
        << dialogs->messageTexts().join(u'\n').toStdString();
    ASSERT_TRUE(relay.start());
    watch.check();
    ASSERT_FALSE(watch.lost()) << watch.lastFailure().toStdString();
    const qsizetype shownBefore = dialogs->messageTexts().size();
    EXPECT_TRUE(previewShown()) << dialogs->messageTexts().join(u'\n').toStdString();
    EXPECT_EQ(dialogs->messageTexts().size(), shownBefore);
    window->close();
    host.libExit();
    host.unloadModule();
}

} // namespace
