// A host of the report module in the shapes real ERPs come in, for tests that start it as a
// process and judge it by its exit code, its output and the session rows it leaves:
//
//   module_host_probe --erp DIR --module PATH [--qt none|core|gui|widgets]
//                     [--handle host|zero|garbage|stale] [--end libexit|exit|dlclose] [--again LIB]
//                     [--code-rows LIB]
//
// --qt     the Qt application the host runs before it loads the module (none: no Qt at all)
// --handle what DBSync is given: the host's open connection, 0, or a value that is no handle;
//          stale: the host's connection, then (after the rows are taken) a value that is no
//          handle, as a host whose connection went away
// --code-rows  before DBSync, also rows that name LIB as the code a connection loads: the
//          driver ODBC with LIB as its driver library, and LIB as the server extension
// --end    libexit: LibExit, then dlclose, then return from main;
//          exit:    std::exit() with the module loaded and LibExit never called;
//          dlclose: dlclose without LibExit, then return from main.
// --again  after a first round that ends with LibExit and dlclose, load the library LIB (and
//          keep it), then load the module and run the whole round once more. A library loaded
//          in between takes the address the module had, as in an ERP that loads other modules.
//
// After DBSync it prints "rows left: N", the "*BDE*" rows its own session still sees; after
// dlclose, "stale types: N", the types Qt's registry describes with memory no loaded library
// holds any more (a later lookup of such a type reads that memory).
#include "HostSession.h"
#include "db/Query.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QMetaType>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <exception>
#include <memory>
#include <string>

namespace {

struct Options {
    std::string erp;
    std::string module;
    std::string qt = "widgets";
    std::string handle = "host";
    std::string end = "libexit";
    std::string again;
    std::string codeRows;
};

[[noreturn]] void usage(const char* problem)
{
    std::fprintf(stderr, "module_host_probe: %s\n", problem);
    std::exit(2);
}

Options parse(int argc, char** argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        if (i + 1 >= argc)
            usage("every option takes a value");
        const std::string value = argv[++i];
        if (name == "--erp")
            options.erp = value;
        else if (name == "--module")
            options.module = value;
        else if (name == "--qt")
            options.qt = value;
        else if (name == "--handle")
            options.handle = value;
        else if (name == "--end")
            options.end = value;
        else if (name == "--again")
            options.again = value;
        else if (name == "--code-rows")
            options.codeRows = value;
        else
            usage("unknown option");
    }
    if (options.erp.empty() || options.module.empty())
        usage("--erp and --module are required");
    if (!options.again.empty() && options.end != "libexit")
        usage("--again needs --end libexit");
    return options;
}

std::unique_ptr<QCoreApplication> makeQtApplication(const std::string& kind, int& argc, char** argv)
{
    if (kind == "none")
        return nullptr;
    if (kind == "core")
        return std::make_unique<QCoreApplication>(argc, argv);
    if (kind == "gui")
        return std::make_unique<QGuiApplication>(argc, argv);
    if (kind == "widgets")
        return std::make_unique<QApplication>(argc, argv);
    usage("--qt is none, core, gui or widgets");
}

struct NeverRegisteredBefore {
    int unused = 0;
};

int staleTypes()
{
    // Nothing in this process takes types out of the registry, so its ids run without gaps
    // up to the one a type registered now receives.
    const int end = QMetaType::fromType<NeverRegisteredBefore>().id();
    int stale = 0;
    for (int id = QMetaType::User + 1; id < end; ++id) {
        Dl_info library{};
        if (dladdr(QMetaType(id).iface(), &library) == 0)
            ++stale;
    }
    return stale;
}

int sessionRowsLeft()
{
    talix::db::Query query;
    query.setDatabaseName(QStringLiteral("Host_Base"));
    query.setSql({QStringLiteral("select count(*) n from talix.talix_session where name like '*BDE*%'")});
    query.open();
    return query.fieldByName(QStringLiteral("N")).asInteger();
}

// One round: load, DBSync, end as told. Returns the probe's exit code.
int runModule(const Options& options, talix::host::HostSession& session)
{
    void* library = dlopen(options.module.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        std::fprintf(stderr, "module_host_probe: %s\n", dlerror());
        return 4;
    }
    std::printf("loaded\n");
    std::fflush(stdout);
    auto* dbSync = reinterpret_cast<void (*)(std::uintptr_t, std::uintptr_t, std::uintptr_t)>(dlsym(library, "DBSync"));
    auto* libExit = reinterpret_cast<void (*)()>(dlsym(library, "LibExit"));
    if (!dbSync || !libExit)
        usage("the library lacks DBSync or LibExit");

    std::uintptr_t handle = session.handle();
    if (options.handle == "zero")
        handle = 0;
    else if (options.handle == "garbage")
        handle = 0xDEADBEEF;
    dbSync(0, handle, 0);
    if (options.handle == "stale")
        dbSync(0, 0xDEADBEEF, 0);
    std::printf("rows left: %d\n", sessionRowsLeft());
    std::fflush(stdout);

    if (options.end == "exit")
        std::exit(0);
    if (options.end == "dlclose") {
        dlclose(library);
        std::printf("unloaded\nstale types: %d\n", staleTypes());
        std::fflush(stdout);
        return 0;
    }
    libExit();
    dlclose(library);
    std::printf("released and unloaded\nstale types: %d\n", staleTypes());
    std::fflush(stdout);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const Options options = parse(argc, argv);
    std::unique_ptr<QCoreApplication> app = makeQtApplication(options.qt, argc, argv);

    talix::host::HostSession session;
    try {
        session.logOn(QString::fromStdString(options.erp));
        QStringList rows{QStringLiteral("LANGUAGE=2"), QStringLiteral("DEFAULT COMPANY=1")};
        if (!options.codeRows.empty()) {
            const QString library = QString::fromStdString(options.codeRows);
            rows << QStringLiteral("DRIVER NAME=ODBC") << QStringLiteral("ODBC CONNECTION STRING=DRIVER=") + library
                 << QStringLiteral("SERVER EXTENSION=") + library
                 << QStringLiteral("SERVER EXTENSION ENTRY POINT=talix_code_witness_init");
        }
        session.writeSessionRows(rows);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "module_host_probe: %s\n", e.what());
        return 3;
    }

    const int status = runModule(options, session);
    if (status != 0 || options.again.empty())
        return status;
    if (!dlopen(options.again.c_str(), RTLD_NOW | RTLD_LOCAL)) {
        std::fprintf(stderr, "module_host_probe: %s\n", dlerror());
        return 4;
    }
    try {
        session.writeSessionRows({QStringLiteral("LANGUAGE=2"), QStringLiteral("DEFAULT COMPANY=1")});
    } catch (const std::exception& e) {
        std::fprintf(stderr, "module_host_probe: %s\n", e.what());
        return 3;
    }
    return runModule(options, session);
}
