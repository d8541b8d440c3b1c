// SET ROLE ... IDENTIFIED BY through the engine on the ERP's server, with role passwords that
// hold every character a quoted Oracle password may: the role is enabled, a wrong one is
// refused, a form that cannot travel as a parameter never leaves the client, and the server's
// log holds none of them, even with every statement of the user logged.
#include "ErpServerSuite.h"
#include "ScramVerifier.h"
#include "ServerScript.h"
#include "ServerSession.h"

#include "db/DatabaseError.h"
#include "db/Engine.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace talix;

namespace {

class ServerRolePasswordTest : public test::ErpServerSuite {
protected:
    static void SetUpTestSuite() { buildErpServer(); }
};

// The engine's error for a text, or "" when it ran.
QString runOn(db::ConnectionHandle handle, const QString& sql)
{
    try {
        db::engine::connection(handle)->prepare(sql)->execute();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
    return {};
}

class ServerRolePasswordLog : public ServerRolePasswordTest, public testing::WithParamInterface<const char*> {};

// With the driver's defaults, and with the cursor fetching that large reports want (which
// writes a SELECT's parameters into the text of a DECLARE).
INSTANTIATE_TEST_SUITE_P(Driver, ServerRolePasswordLog, testing::Values("", ";UseDeclareFetch=1;Fetch=2000"),
                         [](const testing::TestParamInfo<const char*>& row) {
                             return std::string(*row.param ? "CursorFetching" : "Defaults");
                         });

TEST_P(ServerRolePasswordLog, NoFormOfThePasswordReachesTheServersLog)
{
    const QString logFile = qEnvironmentVariable("TALIX_TEST_PG_DIR") + QStringLiteral("/server.log");
    if (!QFile::exists(logFile))
        GTEST_SKIP() << "the server's log is not at hand (TALIX_TEST_PG_DIR)";
    // Only what this test makes the server write: the log holds the whole run's.
    const qint64 logStart = QFile(logFile).size();
    erp::DeploymentSettings s = erpServer->deployment();
    s.odbcConnectionString += QLatin1String(GetParam());
    auto admin = erpServer->adminSession();
    const QString appRole = erpServer->database() + QStringLiteral("_talix_user");
    // Every statement of the user's sessions goes to the log while the test runs.
    const QString logAll = "ALTER ROLE " + s.userName + " IN DATABASE " + erpServer->database();
    admin->exec(logAll + " SET log_statement = 'all'");

    const QString passwords[] = {
        QStringLiteral("Blank Spaced Pass 1"),     QStringLiteral("Apostrophe's 'quoted' 2"),
        QStringLiteral("Dash--comment /* x */ 3"), QStringLiteral("Semi;colon; DROP TABLE t; 4"),
        QStringLiteral("Unicódigo Çedilha €5 😀"),  QStringLiteral("Mil-") + QStringLiteral("x9Y-").repeated(249),
    };
    QStringList secrets;
    for (const QString& password : passwords) {
        const std::string name = password.left(30).toStdString();
        secrets << password << QStringLiteral("W") + password;
        admin->exec("ALTER ROLE " + appRole + " PASSWORD " + erp::quotedText(erp::scramVerifier(password)));
        const db::ConnectionHandle handle = db::engine::openConnection(s.connectionParams());

        const QString wrong = runOn(handle, "SET ROLE TALIX_USER IDENTIFIED BY \"W" + password + "\"");
        EXPECT_TRUE(wrong.contains("ORA-01979")) << name << ": " << wrong.toStdString();
        EXPECT_FALSE(wrong.contains(password)) << name;
        EXPECT_EQ(runOn(handle, "SET ROLE TALIX_USER IDENTIFIED BY \"" + password + "\""), "") << name;
        const auto check = db::engine::connection(handle)->prepare(
            QStringLiteral("select talix.session_role_enabled('TALIX_USER') r from dual"));
        check->execute();
        ASSERT_TRUE(check->fetch());
        EXPECT_EQ(check->value(0).toInt(), 1) << name;
        db::engine::closeConnection(handle);
    }
    // What cannot travel as a parameter is refused before anything is sent.
    const std::pair<QString, QString> refused[] = {
        {QStringLiteral("SET ROLE TALIX_USER IDENTIFIED BY Plain Blank6"), QStringLiteral("Plain Blank6")},
        {QStringLiteral("SET ROLE TALIX_USER IDENTIFIED BY \"Double\"Quote7\""), QStringLiteral("Quote7")},
        {QStringLiteral("SET ROLE TALIX_USER IDENTIFIED BY Minus-Sign8"), QStringLiteral("Minus-Sign8")},
    };
    const db::ConnectionHandle handle = db::engine::openConnection(s.connectionParams());
    for (const auto& [text, secret] : refused) {
        secrets << secret;
        const QString error = runOn(handle, text);
        EXPECT_TRUE(error.contains("ORA-00922")) << text.toStdString() << ": " << error.toStdString();
        EXPECT_FALSE(error.contains(secret)) << error.toStdString();
    }
    EXPECT_EQ(runOn(handle, "select 'logged_marker_1' x from dual"), "");
    db::engine::closeConnection(handle);
    admin->exec(logAll + " RESET log_statement");

    QFile file(logFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    ASSERT_TRUE(file.seek(logStart));
    const QString log = QString::fromUtf8(file.readAll());
    ASSERT_TRUE(log.contains("logged_marker_1")) << "the user's statements were not logged";
    ASSERT_TRUE(log.contains("ora_set_role(")) << "the role's statements were not logged";
    for (const QString& secret : secrets) {
        ASSERT_GE(secret.size(), 5);
        EXPECT_FALSE(log.contains(secret)) << "the log holds " << secret.left(40).toStdString();
    }
}

} // namespace
