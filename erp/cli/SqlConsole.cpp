#include "SqlConsole.h"

#include "ClientText.h"
#include "Deployment.h"
#include "ErpDatabase.h"
#include "ErpError.h"

#include "db/Database.h"
#include "db/DatabaseError.h"
#include "db/Query.h"
#include "deployment/DeploymentRoute.h"
#include "deployment/SettingsFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QTextStream>

namespace talix::erp {

namespace {

// Statements that return rows; everything else (DML, blocks, SET ROLE) is executed.
bool returnsRows(const QString& statement)
{
    static const QRegularExpression leading(QStringLiteral(R"(^(?:\s+|--[^\n]*\n?|/\*.*?\*/|\()*(\w+))"),
                                            QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = leading.match(statement);
    if (!m.hasMatch())
        return false;
    const QString word = m.captured(1).toUpper();
    return word == u"SELECT" || word == u"WITH";
}

// Field values as a console shows them: one line each, so the output stays one row a line.
QString cellText(db::Field& field, const ClientFormats& formats)
{
    if (field.isNull())
        return {};
    if (field.dataType() == db::FieldType::Blob)
        return QStringLiteral("<BLOB %1 bytes>").arg(field.asBytes().size());
    QString text = clientText(field.value(), formats);
    text.replace(u'\t', u' ')
        .replace(QStringLiteral("\r\n"), QStringLiteral("\\n"))
        .replace(u'\n', QStringLiteral("\\n"));
    return text;
}

// The deployment's secrets never reach the terminal, whatever an error quotes.
QString redacted(QString text, const DeploymentSettings& settings)
{
    for (const QString& secret : {settings.password, settings.rolePassword, settings.limitedPassword})
        if (!secret.isEmpty())
            text.replace(secret, QStringLiteral("****"));
    return text;
}

void setUpSession(db::Database& database, const DeploymentSettings& settings)
{
    db::Query q;
    q.setDatabaseName(database.databaseName());
    if (!settings.rolePassword.isEmpty()) {
        q.setSql({erp::enableRoleStatement(settings.rolePassword)});
        q.execSql();
    }
    q.setSql({QStringLiteral("BEGIN TALIX.SET_NLS_PARAMETERS; END;")});
    q.execSql();
    q.setSql({QStringLiteral("BEGIN TALIX.PKG_TALIX.SET_EMPRESA(:empresa); END;")});
    bool ok = false;
    const double company = settings.defaultCompany.toDouble(&ok);
    q.paramByName(QStringLiteral("empresa")).setAsFloat(ok ? company : 1.0);
    q.execSql();
}

} // namespace

QStringList splitSqlScript(const QString& script)
{
    QStringList statements;
    QStringList current;
    const auto flush = [&] {
        const QString text = current.join(u'\n');
        if (!text.trimmed().isEmpty())
            statements << text.trimmed();
        current.clear();
    };
    for (const QString& line : script.split(u'\n')) {
        QString clean = line;
        if (clean.endsWith(u'\r'))
            clean.chop(1);
        if (clean.trimmed() == u"/")
            flush();
        else
            current << clean;
    }
    flush();
    return statements;
}

int runSqlConsole(const QString& erpFolder, FILE* input, QTextStream& out, QTextStream& err)
{
    deployment::Request request;
    request.folder = erpFolder;
    request.folderOption = QStringLiteral("talix-erp sql");
    request.programDir = QCoreApplication::applicationDirPath();
    request.demoFolder = deployment::demoErpFolder();
    request.read = erpReadOptions();
    DeploymentSettings settings;
    try {
        const deployment::Deployment chosen = deployment::locateDeployment(request);
        if (!chosen.exists) {
            err << "talix-erp: No ERP database in \"" << chosen.folder << "\" (its deployment.ini is missing)\n";
            return 1;
        }
        settings = chosen.settings;
    } catch (const deployment::DeploymentError& e) {
        err << "talix-erp: " << e.text() << "\n";
        return 1;
    }

    QFile in;
    if (!in.open(input, QIODevice::ReadOnly)) {
        err << "talix-erp: cannot read standard input\n";
        return 1;
    }
    const QStringList statements = splitSqlScript(QString::fromUtf8(in.readAll()));

    db::Database database;
    database.setDatabaseName(QStringLiteral("talix_erp_console"));
    database.setParams(settings.connectionParams());
    database.afterConnect = [&settings](db::Database& d) { setUpSession(d, settings); };

    int number = 0;
    try {
        database.open();
        const ClientFormats formats = sessionFormats(database);
        for (const QString& statement : statements) {
            ++number;
            db::Query q;
            q.setDatabaseName(database.databaseName());
            q.setSql(statement.split(u'\n'));
            if (!returnsRows(statement)) {
                q.execSql();
                continue;
            }
            q.setUniDirectional(true);
            q.open();
            out << q.fieldNames().join(u'\t') << "\n";
            for (q.first(); !q.eof(); q.next()) {
                QStringList cells;
                for (int i = 0; i < q.fieldCount(); ++i)
                    cells << cellText(q.field(i), formats);
                out << cells.join(u'\t') << "\n";
            }
            out.flush();
        }
    } catch (const db::DatabaseError& e) {
        out.flush();
        const QString where = number > 0 ? QStringLiteral("statement %1: ").arg(number) : QString();
        err << "talix-erp: " << where << redacted(e.text(), settings) << "\n";
        return 1;
    }
    return 0;
}

} // namespace talix::erp
