// The ERP's server extension: loaded next to the engine, logging on, routine names.
#include "ErpFolder.h"

#include "Engine.h"

using namespace talix::db;
using namespace talix::db::test;

namespace {

class ServerExtensionTest : public ::testing::Test {
protected:
    ServerExtension extension{QStringLiteral(TALIXDB_TEST_SERVER)};
    ErpFolder folder{standardSchemas()};

    std::unique_ptr<Database> connect(const QStringList& params)
    {
        auto db = std::make_unique<Database>();
        db->setDatabaseName(QStringLiteral("Data_Base"));
        db->setParams(params);
        db->open();
        return db;
    }
};

TEST_F(ServerExtensionTest, TheServerNamesTheUser)
{
    auto db = connect(folder.params(QStringLiteral(" tester "), QStringLiteral("secret")));
    EXPECT_EQ(db->connection().userName(), QStringLiteral("ERP_TESTER"));
    auto q = openQuery(QStringLiteral("Data_Base"), QStringLiteral("select user \"USER\" from dual"));
    EXPECT_EQ(q->fieldByName(QStringLiteral("USER")).asString(), QStringLiteral("ERP_TESTER"));
}

TEST_F(ServerExtensionTest, ARefusedLogonNeverShowsThePassword)
{
    const QString password = QStringLiteral("WrongPassword77");
    const QString message = errorOf([&] { connect(folder.params(QStringLiteral("tester"), password)); });
    EXPECT_TRUE(message.contains(QLatin1String("ORA-01017"))) << message.toStdString();
    EXPECT_TRUE(message.contains(QLatin1String("Connecting database 'Data_Base'"))) << message.toStdString();
    EXPECT_TRUE(message.contains(QLatin1String("'tester'"))) << message.toStdString();
    EXPECT_FALSE(message.contains(password)) << message.toStdString();
}

TEST_F(ServerExtensionTest, WithoutTheExtensionTheUserNameIsTakenAsGiven)
{
    ServerExtension none(QStringLiteral("/nonexistent/none.so"));
    auto db = connect(folder.params(QStringLiteral("Tester"), QStringLiteral("anything")));
    EXPECT_EQ(db->connection().userName(), QStringLiteral("TESTER"));
}

TEST_F(ServerExtensionTest, PackagedRoutinesResolveToTheServerFunctions)
{
    auto db = connect(folder.params());
    auto q = openQuery(QStringLiteral("Data_Base"),
                       QStringLiteral("select TALIX.PKG_TALIX.Get_Empresa EMPRESA from dual"));
    EXPECT_EQ(q->fieldByName(QStringLiteral("EMPRESA")).asInteger(), 7);
}

TEST_F(ServerExtensionTest, SqlTextCannotLoadCode)
{
    auto db = connect(folder.params());
    const QString message = errorOf([&] {
        openQuery(QStringLiteral("Data_Base"),
                  QStringLiteral("select load_extension('%1', 'sqlite3_talixerpserver_init') from dual")
                      .arg(QStringLiteral(TALIXDB_TEST_SERVER)));
    });
    EXPECT_TRUE(message.contains(QLatin1String("not authorized"))) << message.toStdString();
}

TEST_F(ServerExtensionTest, ABrokenExtensionIsAClearError)
{
    QTemporaryDir dir;
    const QString bogus = dir.filePath(QStringLiteral("libtalixerp_server.so"));
    QFile f(bogus);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a shared library");
    f.close();
    ServerExtension broken(bogus);
    const QString message = errorOf([&] { engine::openConnection(folder.params()); });
    EXPECT_TRUE(message.contains(QLatin1String("loading the server extension"))) << message.toStdString();
    EXPECT_TRUE(message.contains(bogus)) << message.toStdString();
}

} // namespace
