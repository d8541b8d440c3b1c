// Nothing waits forever on a database server: a log-on the server never answers, a lock held by
// another session, a statement that runs too long. Each ends in a message that names the limit.
#include "PgServer.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QScopeGuard>

#include <sql.h>
#include <sqlext.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace talix::db;
using namespace talix::db::test;

namespace {

// Well beyond any limit the tests set, on a loaded machine: only a hang fails it.
constexpr qint64 kSlackMs = 5000;

// A socket that takes connections (the kernel completes them) and never says a word.
class SilentServer {
public:
    SilentServer()
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (m_fd < 0 || ::bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
            || ::listen(m_fd, 8) != 0 || ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        m_port = ntohs(address.sin_port);
    }
    ~SilentServer()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    SilentServer(const SilentServer&) = delete;
    SilentServer& operator=(const SilentServer&) = delete;
    int port() const { return m_port; }

private:
    int m_fd = -1;
    int m_port = 0;
};

class TimeLimitTest : public PgTest {
protected:
    // Runs `sql` on a connection with the given limits; gives the failure's text and how long
    // it took.
    QString failureOf(const QStringList& limits, const QString& sql, qint64* elapsedMs)
    {
        database.close();
        database.setParams(params() + limits);
        QElapsedTimer timer;
        timer.start();
        try {
            exec(sql);
        } catch (const DatabaseError& e) {
            *elapsedMs = timer.elapsed();
            return e.backendMessage();
        }
        *elapsedMs = timer.elapsed();
        return {};
    }
};

TEST_F(TimeLimitTest, ALogOnTheServerNeverAnswersEndsAtItsLimit)
{
    SilentServer silent;
    ASSERT_GT(silent.port(), 0);
    const QString connection =
        QStringLiteral("DRIVER={PostgreSQL Unicode};SERVER=127.0.0.1;PORT=%1;DATABASE=erp").arg(silent.port());
    QElapsedTimer timer;
    timer.start();
    try {
        engine::closeConnection(engine::openConnection(
            {QStringLiteral("DRIVER NAME=ODBC"), QStringLiteral("ODBC CONNECTION STRING=") + connection,
             QStringLiteral("USER NAME=erp_user"), QStringLiteral("PASSWORD=secret1"),
             QStringLiteral("LOGON TIMEOUT=2")}));
        FAIL() << "connected to a server that never answers";
    } catch (const DatabaseError& e) {
        EXPECT_LT(timer.elapsed(), 2000 + kSlackMs);
        EXPECT_GE(timer.elapsed(), 1500) << "ended before its limit: " << e.what();
        EXPECT_TRUE(e.backendMessage().startsWith(
            QLatin1String("The server did not answer the log-on within 2 s (time limit LOGON TIMEOUT)")))
            << e.what();
        EXPECT_TRUE(e.context().contains(QLatin1String("as 'erp_user'"))) << e.what();
        EXPECT_FALSE(QString::fromUtf8(e.what()).contains(QLatin1String("secret1")));
    }
}

TEST_F(TimeLimitTest, ALockHeldByAnotherSessionEndsTheWaitAtItsLimit)
{
    execAside(QStringLiteral("CREATE TABLE guarded (k integer)"));
    // The other session: a transaction that holds the table and does not end.
    const ConnectionHandle other = engine::openConnection(params());
    auto release = qScopeGuard([&] { engine::closeConnection(other); });
    auto* dbc = static_cast<SQLHDBC>(engine::connection(other)->nativeHandle());
    ASSERT_TRUE(SQL_SUCCEEDED(SQLSetConnectAttr(dbc, SQL_ATTR_AUTOCOMMIT,
                                                reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), SQL_IS_UINTEGER)));
    engine::connection(other)->prepare(QStringLiteral("LOCK TABLE guarded IN ACCESS EXCLUSIVE MODE"))->execute();

    qint64 elapsed = 0;
    const QString message =
        failureOf({QStringLiteral("LOCK TIMEOUT=1")}, QStringLiteral("SELECT k FROM guarded"), &elapsed);
    EXPECT_TRUE(message.startsWith(QLatin1String(
        "The statement waited longer than 1 s for a lock that another session holds (time limit LOCK TIMEOUT)")))
        << message.toStdString();
    EXPECT_LT(elapsed, 1000 + kSlackMs);
    // The connection stays usable once the lock is gone.
    release.dismiss();
    engine::closeConnection(other);
    EXPECT_NO_THROW(exec(QStringLiteral("SELECT k FROM guarded")));
}

TEST_F(TimeLimitTest, AStatementThatRunsTooLongEndsAtItsLimit)
{
    qint64 elapsed = 0;
    const QString message =
        failureOf({QStringLiteral("STATEMENT TIMEOUT=1")}, QStringLiteral("SELECT pg_sleep(30)"), &elapsed);
    EXPECT_TRUE(message.startsWith(
        QLatin1String("The statement ran longer than its time limit of 1 s (time limit STATEMENT TIMEOUT)")))
        << message.toStdString();
    EXPECT_LT(elapsed, 1000 + kSlackMs);
}

TEST_F(TimeLimitTest, TheSessionCarriesTheDefaultLimits)
{
    database.open();
    auto q = open(QStringLiteral("SELECT current_setting('statement_timeout') AS s, "
                                 "current_setting('lock_timeout') AS l"));
    EXPECT_EQ(q->fieldByName(QStringLiteral("S")).asString(), QLatin1String("5min"));
    EXPECT_EQ(q->fieldByName(QStringLiteral("L")).asString(), QLatin1String("30s"));
}

} // namespace
