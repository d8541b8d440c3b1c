// The module as a host sees it: loaded with dlopen, synchronised with the host's open
// connection, released and unloaded, through the same code talix-host runs.
#include "ErpDatabaseFixture.h"
#include "HostSession.h"
#include "db/Query.h"
#include "text/FormatSettings.h"
#include "ui/Application.h"
#include "ui/DialogService.h"
#include "ui/ScriptedDialogService.h"

#include <QMetaType>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <QTemporaryFile>
#include <dlfcn.h>
#include <unistd.h>

using namespace talix;

namespace {

struct NeverRegisteredBefore {
    int unused = 0;
};

// The types Qt's registry describes with memory no loaded library holds. Nothing in this
// process takes types out of the registry, so its ids run without gaps up to the one a
// type registered now receives.
QStringList typesDescribedByUnmappedMemory()
{
    const int end = QMetaType::fromType<NeverRegisteredBefore>().id();
    QStringList types;
    for (int id = QMetaType::User + 1; id < end; ++id) {
        const QMetaType type(id);
        Dl_info library{};
        if (type.isValid() && dladdr(type.iface(), &library) == 0)
            types.append(QStringLiteral("type id %1").arg(id)); // its name is unmapped too
    }
    return types;
}

const QString kModulePath = QStringLiteral(TALIX_MODULE_PATH);

class HostProtocolTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto scripted = std::make_unique<ui::ScriptedDialogService>();
        dialogs = scripted.get();
        ui::setDialogService(std::move(scripted));
        host.logOn(erp.folder());
    }

    int sessionRows()
    {
        db::Query query;
        query.setDatabaseName(QStringLiteral("Host_Base"));
        query.setSql({QStringLiteral("select count(*) n from talix.talix_session where name like '*BDE*%'")});
        query.open();
        return query.fieldByName(QStringLiteral("N")).asInteger();
    }

    test::ErpDatabaseFixture erp;
    host::HostSession host;
    ui::ScriptedDialogService* dialogs = nullptr;
};

} // namespace

TEST_F(HostProtocolTest, ExportsOnlyTheEntryPoints)
{
    // Data symbols count as much as functions: another library that binds to the module's
    // copy of a typeinfo or vtable makes the loader keep the module past dlclose.
    QProcess nm;
    nm.start(QStringLiteral("nm"), {QStringLiteral("-D"), QStringLiteral("--defined-only"), kModulePath});
    ASSERT_TRUE(nm.waitForFinished());
    QStringList defined;
    for (const QString& line : QString::fromLatin1(nm.readAllStandardOutput()).split(u'\n')) {
        const QStringList parts = line.split(u' ', Qt::SkipEmptyParts);
        if (parts.size() == 3)
            defined.append(parts[2]);
    }
    defined.sort();
    EXPECT_EQ(defined, QStringList({QStringLiteral("DBSync"), QStringLiteral("Ex_F_RShippingDetails"),
                                    QStringLiteral("LibExit")}));
}

TEST_F(HostProtocolTest, LoadSynchroniseReleaseUnloadTwice)
{
    for (int cycle = 1; cycle <= 2; ++cycle) {
        host.loadModule(kModulePath);
        host.synchronise(2, 1);
        // The module read the rows through the host's own session and deleted them there.
        EXPECT_EQ(sessionRows(), 0) << "cycle " << cycle;
        host.synchronise(3, 1);
        EXPECT_EQ(sessionRows(), 0);
        host.unloadModule();
        EXPECT_FALSE(host.moduleLoaded());
    }
    EXPECT_TRUE(dialogs->messages().isEmpty()) << dialogs->messageTexts().join(u'\n').toStdString();
}

// Qt's type registry outlives the module: a description of the module's own copy left there
// would be read by the next lookup of that type (the module loaded again, elsewhere).
// The start block runs from the library's constructor; the module's own format settings
// must survive the initialization of the library's globals that may follow it.
TEST_F(HostProtocolTest, TheModulesOwnFormatsHaveTheSystemsSeparatorsOnceLoaded)
{
    host.loadModule(kModulePath);
    const text::FormatSettings* formats = ui::Application::formatSettings();
    ASSERT_NE(formats, nullptr);
    const text::FormatSettings system = text::systemFormatSettings();
    EXPECT_EQ(formats->decimalSeparator, system.decimalSeparator);
    EXPECT_EQ(formats->thousandSeparator, system.thousandSeparator);
    EXPECT_EQ(formats->shortDateFormat, QStringLiteral("dd/mm/yyyy"));
    host.unloadModule();
}

TEST_F(HostProtocolTest, UnloadLeavesNothingOfTheModuleInQtsTypeRegistry)
{
    host.loadModule(kModulePath);
    host.synchronise(2, 1);
    host.unloadModule();
    ASSERT_FALSE(host.moduleLoaded());
    EXPECT_EQ(typesDescribedByUnmappedMemory(), QStringList());
}

TEST_F(HostProtocolTest, GarbageHandleIsAClearErrorNotACrash)
{
    host.loadModule(kModulePath);
    host.callDBSync(0xDEADBEEF);
    ASSERT_EQ(dialogs->messages().size(), 1);
    EXPECT_TRUE(dialogs->messages().first().text.contains(QStringLiteral("handle"), Qt::CaseInsensitive))
        << dialogs->messages().first().text.toStdString();
    // The host goes on: a good handle still synchronises.
    host.synchronise(1, 1);
    EXPECT_EQ(sessionRows(), 0);
    host.unloadModule();
}

TEST_F(HostProtocolTest, AFailingDBSyncAfterASuccessfulOneGoesThroughTheErrorDialog)
{
    host.loadModule(kModulePath);
    host.synchronise(1, 1);
    host.callDBSync(0xDEADBEEF);
    // The dialog asks the server for the user's text through Data_Base, whose connection went
    // with the failed attach: the box says what failed first, then why the dialog could not.
    ASSERT_EQ(dialogs->messages().size(), 1) << dialogs->messageTexts().join(u'\n').toStdString();
    const QStringList lines = dialogs->messages().first().text.split(u'\n');
    ASSERT_EQ(lines.size(), 2) << lines.join(u'\n').toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("Attaching a connection handle to database 'Data_Base': "
                                       "0xdeadbeef is not a connection handle of this process"));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("Opening query: Connecting database 'Data_Base'")))
        << lines[1].toStdString();
    host.synchronise(1, 1);
    EXPECT_EQ(sessionRows(), 0);
    host.unloadModule();
}

TEST_F(HostProtocolTest, DBSyncAfterLibExitIsIgnored)
{
    host.loadModule(kModulePath);
    host.synchronise(1, 1);
    host.libExit();
    host.writeSessionRows({QStringLiteral("LANGUAGE=2")});
    host.callDBSync();
    EXPECT_EQ(sessionRows(), 1) << "a released module read the session rows";
    EXPECT_TRUE(dialogs->messages().isEmpty());
    host.unloadModule();
}

TEST_F(HostProtocolTest, HostCommandRunsTheWholeProtocol)
{
    QProcess child;
    child.setProgram(QStringLiteral(TALIX_HOST_PATH));
    child.setArguments(
        {QStringLiteral("--erp"), erp.folder(), QStringLiteral("--module"), kModulePath, QStringLiteral("--check")});
    child.start();
    ASSERT_TRUE(child.waitForFinished(60000));
    EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardError().toStdString();
    EXPECT_TRUE(QString::fromUtf8(child.readAllStandardOutput()).contains(QStringLiteral("released and unloaded")));
}

TEST_F(HostProtocolTest, UnloadWithoutLibExitIsReportedAndCleansUp)
{
    QTemporaryFile captured;
    ASSERT_TRUE(captured.open());
    fflush(stderr);
    const int savedStderr = dup(STDERR_FILENO);
    dup2(captured.handle(), STDERR_FILENO);

    void* library = dlopen(QFile::encodeName(kModulePath).constData(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    auto* dbSync = reinterpret_cast<void (*)(std::uintptr_t, std::uintptr_t, std::uintptr_t)>(dlsym(library, "DBSync"));
    host.writeSessionRows({QStringLiteral("LANGUAGE=1")});
    dbSync(0, host.handle(), 0);
    dlclose(library);

    fflush(stderr);
    dup2(savedStderr, STDERR_FILENO);
    ::close(savedStderr);
    captured.seek(0);
    EXPECT_TRUE(QString::fromLocal8Bit(captured.readAll()).contains(QStringLiteral("without LibExit")));
    // The process goes on with a working Qt: a new module loads and runs.
    host.loadModule(kModulePath);
    host.synchronise(1, 1);
    host.unloadModule();
}
