// The session-private tables behave as Oracle's global temporary tables: the rows of a
// session that ended, cleanly or killed, are gone at the next logon at the latest; the
// rows of a session that is still open stay.
#include "ErpDatabaseFixture.h"

#include "db/Engine.h"
#include "db/Query.h"

#include <QProcess>
#include <gtest/gtest.h>

#include <csignal>

namespace {

using talix::test::ErpDatabaseFixture;
using talix::test::RawErpConnection;

const QByteArray kWriteRows =
    "insert into talix.talix_session (name, c_value, n_value) values ('*BDE*LANGUAGE', '2', 1)\n/\n"
    "insert into talix_fis.inconsistencia_contabilizacao (codigo_empresa, chave, especie, "
    "documento, descricao_erro) values (1, 1, 'NF', '1', 'x')\n/\n";

// The rows on disk, whoever wrote them (below the engine: no logon, nothing removed).
qint64 rowsOnDisk(const ErpDatabaseFixture& erp)
{
    RawErpConnection raw(erp.folder());
    return raw
        .scalar(QStringLiteral("SELECT (SELECT count(*) FROM talix.talix_session_dados) + "
                               "(SELECT count(*) FROM talix_fis.inconsistencia_contabilizacao_sessao)"))
        .toLongLong();
}

// A logon through the engine, in a process of its own that then ends.
void logOnOnce(const ErpDatabaseFixture& erp)
{
    QProcess p;
    p.start(QStringLiteral(TALIX_ERP_COMMAND), {QStringLiteral("sql"), erp.folder()});
    p.write("select 1 X from dual\n");
    p.closeWriteChannel();
    ASSERT_TRUE(p.waitForFinished(60000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
}

// A console that has written its rows and waits for more input.
class OpenConsole {
public:
    explicit OpenConsole(const ErpDatabaseFixture& erp)
    {
        m_process.start(QStringLiteral(TALIX_ERP_COMMAND), {QStringLiteral("sql"), erp.folder()});
        m_process.write(kWriteRows + "select count(*) N from talix.talix_session\n/\n");
        QByteArray out;
        while (!out.contains("N\n1\n") && m_process.waitForReadyRead(60000))
            out += m_process.readAllStandardOutput();
        EXPECT_EQ(out, "N\n1\n") << m_process.readAllStandardError().toStdString();
    }
    ~OpenConsole()
    {
        m_process.kill();
        m_process.waitForFinished();
    }
    QProcess& process() { return m_process; }

private:
    QProcess m_process;
};

} // namespace

TEST(EndedSessions, ACleanlyEndedSessionsRowsGoAtTheNextLogon)
{
    ErpDatabaseFixture erp;
    QProcess p;
    p.start(QStringLiteral(TALIX_ERP_COMMAND), {QStringLiteral("sql"), erp.folder()});
    p.write(kWriteRows);
    p.closeWriteChannel();
    ASSERT_TRUE(p.waitForFinished(60000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    ASSERT_EQ(rowsOnDisk(erp), 2) << "the rows were written";
    logOnOnce(erp);
    EXPECT_EQ(rowsOnDisk(erp), 0);
}

TEST(EndedSessions, AKilledSessionsRowsGoAtTheNextLogon)
{
    ErpDatabaseFixture erp;
    {
        OpenConsole console(erp);
        ::kill(pid_t(console.process().processId()), SIGKILL);
        console.process().waitForFinished();
    }
    ASSERT_EQ(rowsOnDisk(erp), 2);
    logOnOnce(erp);
    EXPECT_EQ(rowsOnDisk(erp), 0);
}

TEST(EndedSessions, AnOpenSessionKeepsItsRowsWhileOthersLogOn)
{
    ErpDatabaseFixture erp;
    OpenConsole console(erp);
    logOnOnce(erp);
    EXPECT_EQ(rowsOnDisk(erp), 2);
    // And the open session still reads them.
    console.process().write("select count(*) N from talix.talix_session\n");
    console.process().closeWriteChannel();
    ASSERT_TRUE(console.process().waitForFinished(60000));
    EXPECT_EQ(console.process().readAllStandardOutput(), "N\n1\n");
}

TEST(EndedSessions, InOneProcessAClosedConnectionsRowsGoAndAnOpenOnesStay)
{
    ErpDatabaseFixture erp;
    const auto write = [](talix::db::ConnectionHandle handle) {
        talix::db::engine::connection(handle)
            ->prepare(QStringLiteral(
                "insert into talix.talix_session (name, c_value, n_value) values ('*BDE*LANGUAGE', '2', 1)"))
            ->execute();
    };
    const talix::db::ConnectionHandle kept = erp.openConnection();
    write(kept);
    const talix::db::ConnectionHandle closed = erp.openConnection();
    write(closed);
    talix::db::engine::closeConnection(closed);
    ASSERT_EQ(rowsOnDisk(erp), 2);
    const talix::db::ConnectionHandle next = erp.openConnection();
    EXPECT_EQ(rowsOnDisk(erp), 1);
    talix::db::engine::closeConnection(next);
    talix::db::engine::closeConnection(kept);
}

// Rows left before sessions named their process (random ids) go as well.
TEST(EndedSessions, RowsOfAnUnknownSessionGo)
{
    ErpDatabaseFixture erp;
    {
        RawErpConnection raw(erp.folder());
        ASSERT_TRUE(raw.exec(QStringLiteral("INSERT INTO talix.talix_session_dados (SESSAO, NAME, C_VALUE, N_VALUE) "
                                            "VALUES (4611686018427387000, '*BDE*X', 'y', 1)")));
    }
    logOnOnce(erp);
    EXPECT_EQ(rowsOnDisk(erp), 0);
}
