// The code a connection loads (driver, ODBC driver library, server extension) is the
// deployment's to name: a host whose session rows name a library of their own, and whose
// connection then goes away, makes the module connect by itself with the deployment's.
#include "ErpDatabaseFixture.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <dlfcn.h>

namespace {

const QString kProbe = QStringLiteral(TALIX_HOST_PROBE_PATH);
const QString kWitness = QStringLiteral(TALIX_CODE_WITNESS_PATH);

struct ProbeRun {
    bool finished = false;
    int exitCode = -1;
    QString out;
    QString err;
};

ProbeRun runProbe(const QStringList& args, const QString& witnessFile)
{
    QProcess probe;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TALIX_CODE_WITNESS"), witnessFile);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.remove(QStringLiteral("TALIX_SETTINGS"));
    probe.setProcessEnvironment(env);
    probe.start(kProbe, args);
    ProbeRun run;
    run.finished = probe.waitForFinished(120000) && probe.exitStatus() == QProcess::NormalExit;
    run.exitCode = probe.exitCode();
    run.out = QString::fromLocal8Bit(probe.readAllStandardOutput());
    run.err = QString::fromLocal8Bit(probe.readAllStandardError());
    return run;
}

} // namespace

// The witness says when it is loaded, or the test below could not fail.
TEST(SessionRowsLoadNothing, TheWitnessTellsWhenItIsLoaded)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("loaded"));
    qputenv("TALIX_CODE_WITNESS", QFile::encodeName(file));
    void* library = dlopen(QFile::encodeName(kWitness).constData(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    dlclose(library);
    qunsetenv("TALIX_CODE_WITNESS");
    EXPECT_TRUE(QFile::exists(file));
}

TEST(SessionRowsLoadNothing, AStaleHandleAfterRowsNamingALibraryLoadsOnlyTheDeploymentsCode)
{
    talix::test::ErpDatabaseFixture erp;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("loaded"));
    const ProbeRun run =
        runProbe({QStringLiteral("--erp"), erp.folder(), QStringLiteral("--module"), QStringLiteral(TALIX_MODULE_PATH),
                  QStringLiteral("--handle"), QStringLiteral("stale"), QStringLiteral("--code-rows"), kWitness},
                 file);
    ASSERT_TRUE(run.finished) << run.err.toStdString();
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    // The stale handle is refused, and the error dialog's own query connects by itself to
    // the deployment's ERP with the deployment's driver and extension.
    EXPECT_TRUE(run.err.contains(QStringLiteral("0xdeadbeef is not a connection handle"))) << run.err.toStdString();
    EXPECT_FALSE(QFile::exists(file)) << "a library named by session rows was loaded\n" << run.err.toStdString();
    EXPECT_FALSE(run.err.contains(kWitness)) << run.err.toStdString();
}
