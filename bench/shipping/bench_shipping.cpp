// bench_shipping: the real Shipping Details report on one invoice of the reference ERP
// database, for each line count in one run:
//   query     the report query alone, through the engine, every row stepped (the floor)
//   pdf       shipping-details to PDF as its own process: wall and CPU time, pages, peak memory,
//             and where its time goes (the program's own phase logging)
//   peer      the ReportLab peer of shared/peers on the same line count (--peer)
//   screen    from the "&Visualiza" click to the first page painted in the preview
//   connect   talix-host's log-on (connect, role, NLS, company) and DBSync, in a process of its own
// then the ratios the targets are stated in. With --server, the query, the PDF and the log-on
// again on the ERP built on the PostgreSQL server that TALIX_TEST_ODBC, TALIX_TEST_PG_USER and
// TALIX_TEST_PG_PASSWORD name (eval "$(scripts/pg-server start)"), in a database of its own. Each time is the best of
// --runs runs (wall and CPU each on their own): the machine is shared, and CPU time (user + system) is what a busy
// machine disturbs least. The load average is printed with every line. Prints figures, asserts nothing.
//
//   bench_shipping [--peer] [--server] [--runs R] [N ...]   (default 3 runs; 100 10000 100000)

#include "DemoData.h"
#include "Deployment.h"
#include "ErpDatabase.h"
#include "ErpServer.h"
#include "HostSession.h"
#include "ModuleObjects.h"
#include "ServerSession.h"
#include "ShippingDetailsResource.h"
#include "ShippingDetailsSteps.h"
#include "U_Preview.h"
#include "U_RShippingDetails.h"

#include "db/Database.h"
#include "db/Query.h"
#include "ui/DialogService.h"
#include "ui/Edit.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <unistd.h>

namespace {

const QString kInvoice = QStringLiteral("BENCH-000001");

double seconds(const QElapsedTimer& t)
{
    return t.nsecsElapsed() / 1e9;
}

// CPU time of this process so far, user and system, in seconds.
// The process's resident memory now, from /proc, in MiB.
double residentMiB()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0) : -1;
}

double processCpu()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// The machine's load average over the last minute, as uptime prints it.
QString load()
{
    double avg[1] = {-1};
    return getloadavg(avg, 1) == 1 ? QString::number(avg[0], 'f', 1) : QStringLiteral("?");
}

// Wall and CPU seconds of one thing, each the best of the runs taken (-1: failed).
struct Time {
    double wall = -1;
    double cpu = -1;
    void keepBest(const Time& t)
    {
        if (t.wall < 0)
            return;
        wall = wall < 0 ? t.wall : std::min(wall, t.wall);
        cpu = cpu < 0 ? t.cpu : std::min(cpu, t.cpu);
    }
    bool valid() const { return wall > 0 && cpu > 0; }
};

struct Measured {
    Time time;
    double rssMiB = -1;
    QString out;
};

// A program under /usr/bin/time -v: its wall and CPU time and peak resident memory.
Measured timed(const QString& program, const QStringList& args)
{
    QProcess process;
    process.start(QStringLiteral("/usr/bin/time"), QStringList{QStringLiteral("-v"), program} + args);
    QElapsedTimer t;
    t.start();
    process.waitForFinished(1800000);
    Measured m;
    const double wall = seconds(t);
    m.out = QString::fromUtf8(process.readAllStandardOutput());
    const QString stats = QString::fromUtf8(process.readAllStandardError());
    const auto stat = [&stats](const char* name) {
        const auto found =
            QRegularExpression(QStringLiteral("%1: ([0-9.]+)").arg(QRegularExpression::escape(QLatin1String(name))))
                .match(stats);
        return found.hasMatch() ? found.captured(1).toDouble() : -1.0;
    };
    const double rss = stat("Maximum resident set size (kbytes)");
    if (process.exitCode() != 0 || rss < 0) {
        std::printf("    %s failed: %s\n", qPrintable(QFileInfo(program).fileName()), qPrintable(stats.right(400)));
        return m;
    }
    m.time = {wall, stat("User time (seconds)") + stat("System time (seconds)")};
    m.rssMiB = rss / 1024;
    return m;
}

// The best of `runs` runs of a program: times each at their best, the largest peak memory.
Measured timedBest(int runs, const QString& program, const QStringList& args)
{
    Measured best;
    for (int i = 0; i < runs; ++i) {
        Measured m = timed(program, args);
        if (!m.time.valid())
            return m;
        best.time.keepBest(m.time);
        best.rssMiB = std::max(best.rssMiB, m.rssMiB);
        best.out = m.out;
    }
    return best;
}

// Where the time of one shipping-details run goes, as the program itself says with its
// phase logging on: each step's milliseconds, and what lies outside main() (the dynamic
// loader and static set-up before it, tear-down after it) as the rest of the wall time.
// The run with the best wall time of `runs`.
void printPhases(int lines, const QString& erpFolder, const QString& pdf, int runs)
{
    QString best;
    double bestWall = -1;
    for (int i = 0; i < runs; ++i) {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("talix.batch.phases.info=true"));
        process.setProcessEnvironment(environment);
        QElapsedTimer t;
        t.start();
        process.start(QStringLiteral(TALIX_SHIPPING_DETAILS),
                      {QStringLiteral("--db"), erpFolder, QStringLiteral("--company"), QStringLiteral("1"),
                       QStringLiteral("--invoice"), kInvoice, QStringLiteral("--pdf"), pdf});
        process.waitForFinished(1800000);
        const double wall = seconds(t) * 1000;
        if (process.exitCode() != 0) {
            std::printf("%8d phases: failed\n", lines);
            return;
        }
        QString said;
        double previous = 0;
        const QRegularExpression phase(QStringLiteral("phase (\\S+) ([0-9.]+)"));
        for (auto it = phase.globalMatch(QString::fromUtf8(process.readAllStandardError())); it.hasNext();) {
            const auto m = it.next();
            const double at = m.captured(2).toDouble();
            said += QStringLiteral(" %1 %2").arg(m.captured(1)).arg(at - previous, 0, 'f', 1);
            previous = at;
        }
        if (bestWall < 0 || wall < bestWall) {
            bestWall = wall;
            best = QStringLiteral("wall %1 ms = outside main %2 +%3")
                       .arg(wall, 0, 'f', 1)
                       .arg(wall - previous, 0, 'f', 1)
                       .arg(said);
        }
    }
    std::printf("%8d pdf phases (ms): %s  [load %s]\n", lines, qPrintable(best), qPrintable(load()));
}

QString ratio(double a, double b)
{
    return a > 0 && b > 0 ? QString::number(a / b, 'f', 2) + u'x' : QStringLiteral("-");
}

// The report query on its own, as the window runs it, every row stepped and nothing read.
Time queryFloor(const QString& erpFolder)
{
    const auto settings = talix::erp::readDeploymentSettings(talix::erp::deploymentFile(erpFolder));
    talix::db::Database database;
    database.setDatabaseName(QStringLiteral("Bench_Base"));
    database.setParams(settings.connectionParams());
    // The server grants the ERP's tables through the application role, as a host enables it.
    database.afterConnect = [&settings](talix::db::Database& d) {
        talix::db::Query role;
        role.setDatabaseName(d.databaseName());
        role.setSql({QStringLiteral("SET ROLE TALIX_USER IDENTIFIED BY \"%1\"").arg(settings.rolePassword)});
        role.execSql();
    };
    database.open();
    talix::db::Query lookup;
    lookup.setDatabaseName(QStringLiteral("Bench_Base"));
    lookup.setSql({QStringLiteral("select id_invoice from talix_ven.invoice where numero_invoice = :n")});
    lookup.paramByName(QStringLiteral("n")).setAsString(kInvoice);
    lookup.open();
    const double id = lookup.field(0).asFloat();

    talix::db::Query rows;
    rows.setDatabaseName(QStringLiteral("Bench_Base"));
    rows.setUniDirectional(true);
    rows.setSql(ShippingDetailsResource().reportSql());
    rows.paramByName(QStringLiteral("codigo_empresa")).setAsFloat(1);
    rows.paramByName(QStringLiteral("id_invoice")).setAsFloat(id);
    QElapsedTimer t;
    t.start();
    const double cpu = processCpu();
    rows.open();
    while (!rows.eof())
        rows.next();
    return {seconds(t), processCpu() - cpu};
}

// In a process of its own: the module in this process as a host loads it, the window
// opened, the invoice typed, "&Visualiza" clicked; prints the wall and CPU seconds from
// the click to the first paint of the preview's page area, the page count, and the
// resident memory (MiB) before the click and once the preview and the window are closed.
int firstPageOnScreen(const QString& erpFolder)
{
    talix::host::HostSession host;
    host.logOn(erpFolder);
    loadModule();
    synchronise(host.handle());
    ExibirRShippingDetails(false);
    TF_RShippingDetails* form = F_RShippingDetails;
    if (!QTest::qWaitForWindowExposed(form))
        return 1;
    auto* edit = form->findChild<talix::ui::Edit*>(QStringLiteral("edInvoice"));
    edit->setText(kInvoice);

    QElapsedTimer clock;
    double cpuAtClick = 0;
    double painted = -1;
    double paintedCpu = -1;
    int pages = 0;
    // As soon as the preview holds its first page, the page area is painted (grab() paints
    // it as the screen would) and the time taken; then the preview closes.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* viewer =
            F_Preview ? F_Preview->findChild<talix::report::ReportViewer*>(QStringLiteral("ppViewer1")) : nullptr;
        if (!viewer || viewer->pageCount() == 0 || painted >= 0)
            return;
        viewer->grab();
        painted = seconds(clock);
        paintedCpu = processCpu() - cpuAtClick;
        pages = viewer->pageCount();
        F_Preview->close();
    });
    poll.start(0);
    const double residentBefore = residentMiB();
    clock.start();
    cpuAtClick = processCpu();
    QTest::mouseClick(form->findChild<QWidget*>(QStringLiteral("B_Visualiza")), Qt::LeftButton);
    poll.stop();
    QPointer<TF_RShippingDetails> window = form;
    form->close();
    QCoreApplication::sendPostedEvents();
    const double residentAfter = window ? -1 : residentMiB();
    std::printf("%.3f %.3f %d %.1f %.1f\n", painted, paintedCpu, pages, residentBefore, residentAfter);
    releaseModule();
    return painted >= 0 ? 0 : 1;
}

// In a process of its own: talix-host's log-on to the ERP of a folder's settings, then the
// module's DBSync on that connection; prints the wall seconds of each.
int connectAndSynchronise(const QString& erpFolder)
{
    QElapsedTimer clock;
    clock.start();
    talix::host::HostSession host;
    host.logOn(erpFolder);
    const double connected = seconds(clock);
    loadModule();
    clock.restart();
    synchronise(host.handle());
    const double synchronised = seconds(clock);
    releaseModule();
    std::printf("%.4f %.4f\n", connected, synchronised);
    return 0;
}

struct Options {
    bool peer = false;
    bool server = false;
    int runs = 3;
};

// The best of `runs` log-ons and DBSyncs, each in a fresh process.
void printConnect(int lines, const char* backend, const QString& erpFolder, int runs, const QString& self)
{
    double connect = -1, dbsync = -1;
    for (int i = 0; i < runs; ++i) {
        QProcess child;
        child.start(self, {QStringLiteral("--connect"), erpFolder});
        child.waitForFinished(600000);
        const QStringList said = QString::fromUtf8(child.readAllStandardOutput()).simplified().split(u' ');
        if (child.exitCode() != 0 || said.size() != 2) {
            std::printf("%8d %s connect: failed: %s\n", lines, backend,
                        qPrintable(QString::fromUtf8(child.readAllStandardError()).simplified()));
            return;
        }
        connect = connect < 0 ? said[0].toDouble() : std::min(connect, said[0].toDouble());
        dbsync = dbsync < 0 ? said[1].toDouble() : std::min(dbsync, said[1].toDouble());
    }
    std::printf("%8d %s connect: log-on %.1f ms, DBSync %.1f ms  [load %s]\n", lines, backend, connect * 1000,
                dbsync * 1000, qPrintable(load()));
}

// The best of `runs` first pages on screen, each in a fresh process.
Time firstPage(int lines, const char* label, const QString& erpFolder, int runs, const QString& self)
{
    Time first;
    double residentBefore = -1, residentAfter = -1;
    for (int i = 0; i < runs; ++i) {
        QProcess screen;
        screen.start(self, {QStringLiteral("--first-page"), erpFolder});
        screen.waitForFinished(1800000);
        const QStringList said = QString::fromUtf8(screen.readAllStandardOutput()).simplified().split(u' ');
        if (screen.exitCode() != 0 || said.size() != 5) {
            std::printf("%8d %s: failed\n", lines, label);
            break;
        }
        first.keepBest({said[0].toDouble(), said[1].toDouble()});
        // The worst run: memory a closed window keeps is what the clerk's host keeps.
        if (said[4].toDouble() - said[3].toDouble() > residentAfter - residentBefore || residentAfter < 0) {
            residentBefore = said[3].toDouble();
            residentAfter = said[4].toDouble();
        }
    }
    std::printf("%8d %s: first page painted after the click: wall %.3f s, CPU %.3f s  [load %s]\n", lines, label,
                first.wall, first.cpu, qPrintable(load()));
    std::printf("%8d %s: resident before the click %.1f MiB, with preview and window closed %.1f MiB (%+.1f MiB; "
                "target within 10 MB at 100,000 lines)\n",
                lines, label, residentBefore, residentAfter, residentAfter - residentBefore);
    return first;
}

// The same invoice on the PostgreSQL server: the query, the PDF, the first page on screen and
// the log-on, with what `create` writes (cursor fetching, the roles' session settings).
void runOnServer(int lines, const Options& options, const QString& self, const QString& work, const Time& sqliteFloor,
                 const Measured& sqliteBatch, const Time& sqliteFirst)
{
    const talix::erp::ServerAdmin admin{qEnvironmentVariable("TALIX_TEST_ODBC"),
                                        qEnvironmentVariable("TALIX_TEST_PG_USER"),
                                        qEnvironmentVariable("TALIX_TEST_PG_PASSWORD")};
    if (admin.odbcConnectionString.isEmpty() || admin.userName.isEmpty()) {
        std::printf("%8d pgsql: skipped: no PostgreSQL (TALIX_TEST_ODBC, TALIX_TEST_PG_USER)\n", lines);
        return;
    }
    const QString database = QStringLiteral("talix_bench_%1_%2").arg(QCoreApplication::applicationPid()).arg(lines);
    talix::erp::ServerAdmin onDatabase = admin;
    onDatabase.odbcConnectionString.replace(
        QRegularExpression(QStringLiteral("DATABASE=[^;]*"), QRegularExpression::CaseInsensitiveOption),
        QStringLiteral("DATABASE=") + database);
    talix::erp::dropErpServer(admin, database);
    talix::erp::ServerSession(admin.odbcConnectionString, admin.userName, admin.password)
        .exec(QStringLiteral("CREATE DATABASE ") + database);
    const struct Drop {
        const talix::erp::ServerAdmin& admin;
        const QString& database;
        ~Drop() { talix::erp::dropErpServer(admin, database); }
    } drop{admin, database};
    const QString erp = work + QStringLiteral("/server");
    talix::erp::createErpServer(erp, onDatabase);
    QElapsedTimer built;
    built.start();
    talix::erp::fillDemoThrough({QStringLiteral("DRIVER NAME=ODBC"),
                                 QStringLiteral("ODBC CONNECTION STRING=") + onDatabase.odbcConnectionString,
                                 QStringLiteral("USER NAME=") + admin.userName,
                                 QStringLiteral("PASSWORD=") + admin.password},
                                talix::erp::DemoOptions{1, lines});
    // The statistics autovacuum gathers soon after such a load: without them the planner takes
    // the invoice's lines for a few dozen rows.
    talix::erp::ServerSession(onDatabase.odbcConnectionString, admin.userName, admin.password)
        .exec(QStringLiteral("ANALYZE"));
    std::printf("%8d pgsql demo data written and analysed in %.1f s\n", lines, seconds(built));

    printConnect(lines, "pgsql", erp, options.runs, self);
    Time floor;
    try {
        for (int i = 0; i < options.runs; ++i)
            floor.keepBest(queryFloor(erp));
        std::printf("%8d pgsql query: wall %.3f s, CPU %.3f s = %s the SQLite query by wall  [load %s]\n", lines,
                    floor.wall, floor.cpu, qPrintable(ratio(floor.wall, sqliteFloor.wall)), qPrintable(load()));
    } catch (const std::exception& e) {
        // The server's words; the statement the error goes on to quote is the report's own.
        const QString error = QString::fromUtf8(e.what()).section(QStringLiteral("SQL:"), 0, 0).simplified();
        std::printf("%8d pgsql query: failed: %s\n", lines, qPrintable(error));
    }
    const QString pdf = work + QStringLiteral("/server.pdf");
    const Measured batch = timedBest(options.runs, QStringLiteral(TALIX_SHIPPING_DETAILS),
                                     {QStringLiteral("--db"), erp, QStringLiteral("--company"), QStringLiteral("1"),
                                      QStringLiteral("--invoice"), kInvoice, QStringLiteral("--pdf"), pdf});
    const auto pages = QRegularExpression(QStringLiteral("\\((\\d+) p")).match(batch.out);
    if (!pages.hasMatch()) {
        std::printf("%8d pgsql pdf: failed (shipping-details said why above)\n", lines);
        return;
    }
    std::printf(
        "%8d pgsql pdf: wall %.3f s, CPU %.3f s, %s pages, peak %.1f MiB = %s the SQLite PDF by wall  [load %s]\n",
        lines, batch.time.wall, batch.time.cpu, qPrintable(pages.captured(1)), batch.rssMiB,
        qPrintable(ratio(batch.time.wall, sqliteBatch.time.wall)), qPrintable(load()));
    const Time first = firstPage(lines, "pgsql screen", erp, options.runs, self);
    std::printf("%8d   pgsql / sqlite        query %-7s pdf %-7s first page %-7s (targets 2x, 1.5x, 2x; peak %.1f MB, "
                "target under 100 MB)\n",
                lines, qPrintable(ratio(floor.wall, sqliteFloor.wall)),
                qPrintable(ratio(batch.time.wall, sqliteBatch.time.wall)),
                qPrintable(ratio(first.wall, sqliteFirst.wall)), batch.rssMiB * 1.048576);
}

void runSize(int lines, const Options& options, const QString& self)
{
    QTemporaryDir work;
    const QString erp = work.filePath(QStringLiteral("erp"));
    talix::erp::createErpDatabase(erp);
    talix::erp::fillDemo(erp, talix::erp::DemoOptions{1, lines});

    Time floor;
    for (int i = 0; i < options.runs; ++i)
        floor.keepBest(queryFloor(erp));
    std::printf("%8d query: wall %.3f s, CPU %.3f s  [load %s]\n", lines, floor.wall, floor.cpu, qPrintable(load()));

    const QString pdf = work.filePath(QStringLiteral("shipping.pdf"));
    const Measured batch = timedBest(options.runs, QStringLiteral(TALIX_SHIPPING_DETAILS),
                                     {QStringLiteral("--db"), erp, QStringLiteral("--company"), QStringLiteral("1"),
                                      QStringLiteral("--invoice"), kInvoice, QStringLiteral("--pdf"), pdf});
    const auto pages = QRegularExpression(QStringLiteral("\\((\\d+) p")).match(batch.out);
    std::printf("%8d pdf: wall %.3f s, CPU %.3f s, %s pages, peak %.1f MiB  [load %s]\n", lines, batch.time.wall,
                batch.time.cpu, qPrintable(pages.captured(1)), batch.rssMiB, qPrintable(load()));
    printPhases(lines, erp, pdf, options.runs);
    printConnect(lines, "sqlite", erp, options.runs, self);
    const Time first = firstPage(lines, "screen", erp, options.runs, self);
    if (options.server)
        runOnServer(lines, options, self, work.path(), floor, batch, first);

    Measured peer;
    if (options.peer) {
        const QString peers = QStringLiteral(TALIX_PEERS_DIR);
        const QString data = work.filePath(QStringLiteral("peer.sqlite"));
        QProcess make;
        make.start(QStringLiteral("/usr/bin/python3"),
                   {peers + QStringLiteral("/make_data.py"), QString::number(lines), data});
        make.waitForFinished(1800000);
        peer = timedBest(
            options.runs, QStringLiteral("/usr/bin/python3"),
            {peers + QStringLiteral("/reportlab_shipping.py"), data, work.filePath(QStringLiteral("peer.pdf"))});
        const auto said = QRegularExpression(QStringLiteral("(\\d+) pages in ([0-9.]+) s")).match(peer.out);
        std::printf("%8d peer: %s pages, in-process %s s, wall %.3f s, CPU %.3f s, peak %.1f MiB  [load %s]\n", lines,
                    qPrintable(said.captured(1)), qPrintable(said.captured(2)), peer.time.wall, peer.time.cpu,
                    peer.rssMiB, qPrintable(load()));
    }

    // The ratios the targets are stated in, by wall time and by CPU time.
    std::printf(
        "%8d   pdf / query          wall %-7s CPU %-7s (target at most 1.6x at 10,000 lines, 1.3x at 100,000)\n", lines,
        qPrintable(ratio(batch.time.wall, floor.wall)), qPrintable(ratio(batch.time.cpu, floor.cpu)));
    std::printf("%8d   first page / query   wall %-7s CPU %-7s (target at most 1.1x at 100,000 lines)\n", lines,
                qPrintable(ratio(first.wall, floor.wall)), qPrintable(ratio(first.cpu, floor.cpu)));
    if (options.peer) {
        std::printf("%8d   peer / pdf           wall %-7s CPU %-7s (target at least 4x)\n", lines,
                    qPrintable(ratio(peer.time.wall, batch.time.wall)),
                    qPrintable(ratio(peer.time.cpu, batch.time.cpu)));
        // How far the query alone bounds the ratio: the peer against the PDF without its query.
        std::printf(
            "%8d   peer / (pdf - query) wall %-7s CPU %-7s (the query's share of the pdf: wall %.0f%%, CPU %.0f%%)\n",
            lines, qPrintable(ratio(peer.time.wall, batch.time.wall - floor.wall)),
            qPrintable(ratio(peer.time.cpu, batch.time.cpu - floor.cpu)), 100 * floor.wall / batch.time.wall,
            100 * floor.cpu / batch.time.cpu);
    }
    std::printf("%8d   peak memory          %.1f MB  (target under 100 MB at 100,000 lines, 300 MB at 1,000,000)\n",
                lines, batch.rssMiB * 1.048576);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Each figure as soon as it is known: a long run stopped half-way keeps what it measured.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QStringList args = app.arguments().mid(1);
    try {
        if (args.size() == 2 && args[0] == QLatin1String("--first-page"))
            return firstPageOnScreen(args[1]);
        if (args.size() == 2 && args[0] == QLatin1String("--connect"))
            return connectAndSynchronise(args[1]);
        Options options;
        options.peer = args.removeAll(QStringLiteral("--peer")) > 0;
        options.server = args.removeAll(QStringLiteral("--server")) > 0;
        const auto usage = [] {
            std::fprintf(stderr, "usage: bench_shipping [--peer] [--server] [--runs R] [N ...]\n");
            return 2;
        };
        if (const auto at = args.indexOf(QStringLiteral("--runs")); at >= 0) {
            bool ok = false;
            options.runs = args.value(at + 1).toInt(&ok);
            if (!ok || options.runs < 1)
                return usage();
            args.remove(at, 2);
        }
        QList<int> sizes;
        for (const QString& a : std::as_const(args)) {
            bool ok = false;
            sizes << a.toInt(&ok);
            if (!ok || sizes.back() < 1)
                return usage();
        }
        if (sizes.isEmpty())
            sizes = {100, 10000, 100000};
        for (int lines : std::as_const(sizes))
            runSize(lines, options, QCoreApplication::applicationFilePath());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_shipping: %s\n", e.what());
        return 1;
    }
    return 0;
}
