// talix-erp: builds, fills and queries the reference ERP database.
//
//   talix-erp create DIR                          an empty database (schemas, users, role)
//   talix-erp create --odbc CONNECTION DIR        the same on a database server (PostgreSQL); the
//                                                 server's superuser from TALIX_ADMIN_USER_NAME
//                                                 and TALIX_ADMIN_PASSWORD; DIR gets deployment.ini
//   talix-erp demo DIR [--lines N --invoices M]   the demo data (creates the database when DIR has none;
//                                                 on a server, as create --odbc, as its superuser)
//   talix-erp sql [DIR]                           Oracle statements from standard input, "/" lines between
//                                                 them; without DIR the deployment TALIX_SETTINGS names,
//                                                 else deployment.ini beside the program, else the demo one
#include "DemoData.h"
#include "ErpDatabase.h"
#include "ErpError.h"
#include "ErpServer.h"
#include "SqlConsole.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QTextStream>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

int usage(QCommandLineParser& parser, const QString& problem)
{
    QTextStream err(stderr);
    err << "talix-erp: " << problem << "\n\n" << parser.helpText();
    return 2;
}

bool hasDatabase(const QString& dir)
{
    return QFileInfo::exists(talix::erp::deploymentFile(dir)) || QFileInfo::exists(dir + QStringLiteral("/talix.db"));
}

const QString kNoAdmin = QStringLiteral("a database server needs TALIX_ADMIN_USER_NAME and TALIX_ADMIN_PASSWORD");

// The server's superuser: its password comes from the environment, since a command line is
// visible to every user of the machine.
talix::erp::ServerAdmin serverAdmin(const QString& odbcConnectionString)
{
    return {odbcConnectionString, qEnvironmentVariable("TALIX_ADMIN_USER_NAME"),
            qEnvironmentVariable("TALIX_ADMIN_PASSWORD")};
}

int positiveOption(QCommandLineParser& parser, const QString& name, int fallback, bool& ok)
{
    if (!parser.isSet(name))
        return fallback;
    const int value = parser.value(name).toInt(&ok);
    ok = ok && value >= 0;
    return value;
}

} // namespace

int main(int argc, char* argv[])
{
    // A closed standard stream would be taken by the next file the program opens (a
    // database's, a socket) and written into: hold it with /dev/null, and let the console
    // say that its output is closed.
    bool outputClosed = false;
    for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        if (::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY) != fd)
            return 1;
        outputClosed = outputClosed || fd == STDOUT_FILENO;
    }
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("talix-erp"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Builds, fills and queries the reference ERP database."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("create, demo or sql"));
    parser.addPositionalArgument(QStringLiteral("DIR"), QStringLiteral("the ERP database folder"));
    parser.addOption({QStringLiteral("lines"), QStringLiteral("demo: product lines of each benchmark invoice"),
                      QStringLiteral("N")});
    parser.addOption(
        {QStringLiteral("invoices"), QStringLiteral("demo: number of benchmark invoices"), QStringLiteral("M")});
    parser.addOption({QStringLiteral("odbc"),
                      QStringLiteral("create: build on the database server this ODBC connection string names "
                                     "(without UID/PWD; the superuser comes from TALIX_ADMIN_USER_NAME and "
                                     "TALIX_ADMIN_PASSWORD)"),
                      QStringLiteral("CONNECTION")});
    if (!parser.parse(QCoreApplication::arguments()))
        return usage(parser, parser.errorText());
    if (parser.isSet(QStringLiteral("help"))) {
        std::fputs(qPrintable(parser.helpText()), stdout);
        return 0;
    }

    const QStringList args = parser.positionalArguments();
    // Only the console may leave the folder to the deployment rule: the other commands
    // build or fill the folder they are given.
    const bool sqlWithoutFolder = args.size() == 1 && args[0] == u"sql";
    if (args.size() != 2 && !sqlWithoutFolder)
        return usage(parser, QStringLiteral("expected a command and a folder"));
    const QString& command = args[0];
    const QString dir = args.value(1);
    QTextStream out(stdout);
    QTextStream err(stderr);

    try {
        if (command == u"create") {
            if (parser.isSet(QStringLiteral("lines")) || parser.isSet(QStringLiteral("invoices")))
                return usage(parser, QStringLiteral("--lines and --invoices belong to demo"));
            if (parser.isSet(QStringLiteral("odbc"))) {
                const talix::erp::ServerAdmin admin = serverAdmin(parser.value(QStringLiteral("odbc")));
                if (admin.userName.isEmpty())
                    return usage(parser, kNoAdmin);
                const auto settings = talix::erp::createErpServer(dir, admin);
                out << "Created the ERP on the server for " << settings.userName << " and " << settings.limitedUserName
                    << "; their passwords and the role's are in " << talix::erp::deploymentFile(dir) << "\n";
                return 0;
            }
            const auto settings = talix::erp::createErpDatabase(dir);
            out << "Created an empty ERP database in " << settings.serverName << "\n"
                << "Users " << settings.userName << " and " << settings.limitedUserName
                << "; their passwords and the role's are in " << talix::erp::deploymentFile(settings.serverName)
                << "\n";
            return 0;
        }
        if (parser.isSet(QStringLiteral("odbc")) && command != u"demo")
            return usage(parser, QStringLiteral("--odbc belongs to create and demo"));
        if (command == u"demo") {
            talix::erp::DemoOptions options;
            bool linesOk = true, invoicesOk = true;
            options.linesPerInvoice = positiveOption(parser, QStringLiteral("lines"), options.linesPerInvoice, linesOk);
            options.benchmarkInvoices = positiveOption(parser, QStringLiteral("invoices"),
                                                       parser.isSet(QStringLiteral("lines")) ? 1 : 0, invoicesOk);
            if (!linesOk || !invoicesOk)
                return usage(parser, QStringLiteral("--lines and --invoices take a whole number of 0 or more"));
            const bool onServer = parser.isSet(QStringLiteral("odbc"))
                                  || (hasDatabase(dir) && talix::erp::readFolderSettings(dir).onServer());
            if (onServer) {
                const talix::erp::DeploymentSettings existing =
                    hasDatabase(dir) ? talix::erp::readFolderSettings(dir) : talix::erp::DeploymentSettings();
                const talix::erp::ServerAdmin admin = serverAdmin(
                    existing.onServer() ? existing.odbcConnectionString : parser.value(QStringLiteral("odbc")));
                if (admin.userName.isEmpty())
                    return usage(parser, kNoAdmin);
                if (!existing.onServer())
                    talix::erp::createErpServer(dir, admin);
                talix::erp::fillDemoThrough({QStringLiteral("DRIVER NAME=ODBC"),
                                             QStringLiteral("ODBC CONNECTION STRING=") + admin.odbcConnectionString,
                                             QStringLiteral("USER NAME=") + admin.userName,
                                             QStringLiteral("PASSWORD=") + admin.password},
                                            options);
            } else {
                if (!hasDatabase(dir))
                    talix::erp::createErpDatabase(dir);
                talix::erp::fillDemo(dir, options);
                // Also a folder made before its files were private.
                talix::erp::makeErpFolderPrivate(dir);
            }
            out << "Filled the demo data " << (onServer ? "on the server of " : "in ")
                << QFileInfo(dir).canonicalFilePath();
            if (options.benchmarkInvoices > 0)
                out << " with " << options.benchmarkInvoices << " benchmark invoice(s) of " << options.linesPerInvoice
                    << " lines";
            out << "\n";
            return 0;
        }
        if (command == u"sql") {
            // A closed output ends the run with the system's words instead of a silent signal.
            std::signal(SIGPIPE, SIG_IGN);
            if (outputClosed) {
                err << "talix-erp: cannot write the output: " << QString::fromLocal8Bit(std::strerror(EBADF)) << "\n";
                return 1;
            }
            return talix::erp::runSqlConsole(dir, STDIN_FILENO, STDOUT_FILENO, err);
        }
        return usage(parser, QStringLiteral("unknown command \"%1\"").arg(command));
    } catch (const talix::erp::ErpError& e) {
        err << "talix-erp: " << e.text() << "\n";
        return 1;
    }
}
