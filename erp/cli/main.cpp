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
//   talix-erp user lock|unlock DIR USER           a person can (no longer) log on
//   talix-erp user password DIR USER              a new password, read from standard input
//   talix-erp user add DIR USER "NAME" COMPANIES  a new person (password from standard input;
//                                                 companies as 1,2,5, the first the default)
//   talix-erp user companies DIR USER COMPANIES   the companies a person may see from now on
//   talix-erp user remove DIR USER                removes a person (not the deployment's own)
//   talix-erp role-password DIR                   a new random password for the role TALIX_USER
//   talix-erp drop DIR                            removes the ERP from its server, after the
//                                                 database's name is typed on standard input
//   (on a server, the account commands and drop run as its superuser: TALIX_ADMIN_*)
#include "DemoData.h"
#include "ErpDatabase.h"
#include "ErpError.h"
#include "ErpServer.h"
#include "ErpUsers.h"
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
    // Part of an ERP that an interrupted create left: demo builds it again.
    if (talix::erp::createWasInterrupted(dir))
        return false;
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

// A password from standard input: its first line, without the line end (never an argument,
// which every user of the machine can read).
QString passwordFromInput()
{
    QTextStream in(stdin);
    QString line = in.readLine();
    while (line.endsWith(u'\r'))
        line.chop(1);
    return line;
}

// "1,2,5" -> 1, 2, 5; empty when the text is not such a list.
QList<int> companyList(const QString& text)
{
    QList<int> companies;
    for (const QString& part : text.split(u',')) {
        bool ok = false;
        const int company = part.trimmed().toInt(&ok);
        if (!ok || company <= 0 || companies.contains(company))
            return {};
        companies.append(company);
    }
    return companies;
}

// user lock|unlock|password|add|companies|remove DIR USER ..., role-password DIR, drop DIR
int runAccountCommand(QCommandLineParser& parser, const QStringList& args, QTextStream& out, QTextStream& err)
{
    const bool user = args[0] == u"user";
    if (parser.isSet(QStringLiteral("odbc")) || parser.isSet(QStringLiteral("lines"))
        || parser.isSet(QStringLiteral("invoices")))
        return usage(parser, QStringLiteral("%1 takes no options").arg(args[0]));
    const QString action = user ? args.value(1) : QString();
    const qsizetype wanted = !user ? 2 : action == u"add" ? 6 : action == u"companies" ? 5 : 4;
    if (args.size() != wanted)
        return usage(parser, !user ? QStringLiteral("expected: %1 DIR").arg(args[0])
                                   : QStringLiteral("expected: user lock|unlock|password|remove DIR USER, "
                                                    "user companies DIR USER 1,2 or user add DIR USER \"NAME\" 1,2"));
    const QString dir = user ? args[2] : args[1];
    try {
        if (!QFileInfo::exists(talix::erp::deploymentFile(dir)))
            throw talix::erp::ErpError(
                QStringLiteral("No ERP database in %1 (its deployment.ini is missing)").arg(dir));
        const talix::erp::DeploymentSettings settings = talix::erp::readFolderSettings(dir);
        const talix::erp::ServerAdmin admin = serverAdmin(settings.odbcConnectionString);
        if (args[0] == u"role-password") {
            talix::erp::renewRolePassword(dir, admin);
            out << "The role TALIX_USER has a new password; it is in " << talix::erp::deploymentFile(dir) << "\n";
            return 0;
        }
        if (args[0] == u"drop") {
            const QString database = talix::erp::serverDatabaseName(dir, admin);
            err << "This removes the database " << database << " and its roles from the server, for good. Type "
                << database << " to go on: " << Qt::flush;
            if (passwordFromInput().trimmed() != database) {
                err << "\ntalix-erp: not confirmed; nothing was removed\n";
                return 1;
            }
            talix::erp::dropErpFromServer(dir, admin);
            out << "Removed the database " << database << " and its roles from the server\n";
            return 0;
        }
        const QString& name = args[3];
        if (action == u"lock" || action == u"unlock") {
            talix::erp::setUserLocked(dir, admin, name, action == u"lock");
            out << "User " << name.toUpper() << (action == u"lock" ? " locked" : " unlocked") << "\n";
            return 0;
        }
        if (action == u"password") {
            talix::erp::setUserPassword(dir, admin, name, passwordFromInput());
            out << "User " << name.toUpper() << " has a new password\n";
            return 0;
        }
        if (action == u"remove") {
            talix::erp::removeUser(dir, admin, name);
            out << "User " << name.toUpper() << " removed\n";
            return 0;
        }
        if (action == u"add" || action == u"companies") {
            const QList<int> companies = companyList(args.back());
            if (companies.isEmpty())
                return usage(parser, QStringLiteral("companies are codes such as 1,2,5, not \"%1\"").arg(args.back()));
            if (action == u"add")
                talix::erp::addUser(dir, admin, name, args[4], passwordFromInput(), companies);
            else
                talix::erp::setUserCompanies(dir, admin, name, companies);
            out << "User " << name.toUpper() << (action == u"add" ? " added" : " sees companies ")
                << (action == u"add" ? QString() : args.back()) << "\n";
            return 0;
        }
        return usage(parser, QStringLiteral("unknown user command \"%1\" (add, lock, unlock, password, companies, "
                                            "remove)")
                                 .arg(action));
    } catch (const talix::erp::ErpError& e) {
        err << "talix-erp: " << e.text() << "\n";
        return 1;
    }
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
    QTextStream out(stdout);
    QTextStream err(stderr);
    if (!args.isEmpty() && (args[0] == u"user" || args[0] == u"role-password" || args[0] == u"drop"))
        return runAccountCommand(parser, args, out, err);
    // Only the console may leave the folder to the deployment rule: the other commands
    // build or fill the folder they are given.
    const bool sqlWithoutFolder = args.size() == 1 && args[0] == u"sql";
    if (args.size() != 2 && !sqlWithoutFolder)
        return usage(parser, QStringLiteral("expected a command and a folder"));
    const QString& command = args[0];
    const QString dir = args.value(1);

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
