#include "U_Datamodule_Library.h"

#include "db/Database.h"
#include "db/DatabaseError.h"
#include "db/Query.h"
#include "deployment/DeploymentRoute.h"
#include "deployment/SettingsFile.h"
#include "i18n/LanguageDispatcher.h"
#include "i18n/Localizer.h"
#include "text/NumberFormat.h"
#include "ui/Application.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace {

constexpr auto kAlias = "Data_Base";

// The role password goes into the statement text; only what a role password can hold may
// reach the server, so the setting can never change what the statement does.
void checkRolePassword(const QString& password)
{
    static const QRegularExpression allowed(QStringLiteral("^[A-Za-z0-9_$#]+$"));
    if (!allowed.match(password).hasMatch())
        throw talix::db::DatabaseError(QStringLiteral(
            "The role password of the deployment settings is missing or holds characters a role password cannot have"));
}

// The deployment the module connects to by itself: the programs' rule, without a folder of
// its own (a host names its folder through TALIX_SETTINGS).
talix::deployment::DeploymentSettings moduleDeployment()
{
    using namespace talix::deployment;
    const Deployment deployment = locateDeployment(hostedRequest());
    if (!deployment.exists)
        throw DeploymentError(QStringLiteral("no deployment is named (TALIX_SETTINGS, %1, a deployment.ini beside "
                                             "the program) and there is no demo database in %2")
                                  .arg(systemSettingsFile(), deployment.folder));
    return deployment.settings;
}

// For the lists made before anything connects: a deployment that cannot be read gives no
// values here, and its error when the component tries to connect.
talix::deployment::DeploymentSettings moduleDeploymentOrNone()
{
    try {
        return moduleDeployment();
    } catch (const talix::deployment::DeploymentError&) {
        return {};
    }
}

} // namespace

TDataModule_Library::TDataModule_Library(QObject* owner)
    : QObject(owner)
{
    setObjectName(QStringLiteral("DataModule_Library"));

    Database1 = new talix::db::Database(this);
    Database1->setObjectName(QStringLiteral("Database1"));
    Database1->setDatabaseName(QLatin1String(kAlias));
    Database1->setParams(configuredParams());
    Database1->beforeConnect = [](talix::db::Database& db) { takeLoadingParams(db); };
    Database1->afterConnect = [this](talix::db::Database& db) { Database1AfterConnect(&db); };

    siLangDispatcher_Main = new talix::i18n::LanguageDispatcher(this);
    siLangDispatcher_Main->setObjectName(QStringLiteral("siLangDispatcher_Main"));
    siLangDispatcher_Main->setLanguages(
        {QStringLiteral("Portuguese"), QStringLiteral("Spanish"), QStringLiteral("English")});
    siLangDispatcher_Main->setActiveLanguage(1);

    cxLocalizer = new talix::i18n::Localizer(this);
    cxLocalizer->setObjectName(QStringLiteral("cxLocalizer"));

    // A failing creation step is shown and the data module exists all the same.
    try {
        DataModuleCreate(this);
    } catch (const std::exception& e) {
        talix::ui::Application::instance().handleException(this, e);
    }
}

TDataModule_Library::~TDataModule_Library() = default;

QStringList TDataModule_Library::configuredParams()
{
    const talix::deployment::DeploymentSettings settings = moduleDeploymentOrNone();
    QStringList params{
        settings.onServer() ? QStringLiteral("DRIVER NAME=ODBC") : QStringLiteral("SERVER NAME=") + settings.serverName,
        QStringLiteral("NET PROTOCOL=TNS"),
        QStringLiteral("OPEN MODE=READ/WRITE"),
        QStringLiteral("SCHEMA CACHE SIZE=8"),
        QStringLiteral("LANGDRIVER=BLLT1PT0"),
        QStringLiteral("SQLQRYMODE=SERVER"),
        QStringLiteral("SQLPASSTHRU MODE=SHARED AUTOCOMMIT"),
        QStringLiteral("SCHEMA CACHE TIME=-1"),
        QStringLiteral("MAX ROWS=-1"),
        QStringLiteral("BATCH COUNT=200"),
        QStringLiteral("ENABLE SCHEMA CACHE=FALSE"),
        QStringLiteral("SCHEMA CACHE DIR="),
        QStringLiteral("ENABLE BCD=FALSE"),
        QStringLiteral("ENABLE INTEGERS=FALSE"),
        QStringLiteral("LIST SYNONYMS=NONE"),
        QStringLiteral("ROWSET SIZE=20"),
        QStringLiteral("BLOBS TO CACHE=6144"),
        QStringLiteral("BLOB SIZE=8192"),
        QStringLiteral("USER NAME=") + settings.userName,
        QStringLiteral("PASSWORD=") + settings.password,
        QStringLiteral("DEFAULT COMPANY=1"),
    };
    // A server deployment names its server by an ODBC connection string instead of a folder.
    if (settings.onServer())
        params.insert(1, QStringLiteral("ODBC CONNECTION STRING=") + settings.odbcConnectionString);
    // The server's routines come with the ERP's settings; the engine knows no server of its own.
    const QStringList extension = serverExtensionParams();
    for (qsizetype i = 0; i < extension.size(); ++i)
        params.insert(1 + i, extension[i]);
    return params;
}

QStringList TDataModule_Library::serverExtensionParams()
{
    return moduleDeploymentOrNone().serverExtensionParams();
}

void TDataModule_Library::takeLoadingParams(talix::db::Database& database)
{
    // Whatever the list holds by now (the host's session rows after DBSync), the driver, the
    // ODBC driver library and the server extension are the deployment's: a row of the session
    // table must never make this process load code.
    talix::deployment::DeploymentSettings settings;
    try {
        settings = moduleDeployment();
    } catch (const talix::deployment::DeploymentError& e) {
        throw talix::db::DatabaseError(QStringLiteral("Connecting database '%1'").arg(database.databaseName()),
                                       e.text());
    }
    QStringList params = database.params();
    params.erase(
        std::remove_if(params.begin(), params.end(),
                       [](const QString& line) { return talix::deployment::isLoadingParam(line.section(u'=', 0, 0)); }),
        params.end());
    database.setParams(settings.loadingParams() + params);
}

void TDataModule_Library::DataModuleCreate(QObject*)
{
    const QString path = QDir(talix::deployment::programDir()).filePath(QStringLiteral("traducaodevexpress.ini"));
    if (!QFileInfo::exists(path))
        return;
    cxLocalizer->loadFromFile(path);
    cxLocalizer->setLanguageIndex(1);
    cxLocalizer->setActive(true);
}

void TDataModule_Library::Database1AfterConnect(QObject* sender)
{
    auto* database = qobject_cast<talix::db::Database*>(sender);
    const QString alias = database ? database->databaseName() : QLatin1String(kAlias);

    talix::db::Query query;
    query.setDatabaseName(alias);

    const QString rolePassword = moduleDeploymentOrNone().rolePassword;
    checkRolePassword(rolePassword);
    query.setSql({QStringLiteral("SET ROLE TALIX_USER IDENTIFIED BY ") + rolePassword});
    query.execSql();

    query.setSql({QStringLiteral("BEGIN TALIX.SET_NLS_PARAMETERS; END;")});
    query.execSql();

    const QString configured = database ? database->paramValue(QStringLiteral("DEFAULT COMPANY")) : QString();
    const double empresa = talix::text::strToFloat(configured).value_or(1.0);
    query.setSql({QStringLiteral("BEGIN TALIX.PKG_TALIX.SET_EMPRESA(:empresa); END;")});
    query.paramByName(QStringLiteral("empresa")).setAsFloat(empresa);
    query.execSql();
}

void TDataModule_Library::SetEmpresa(double codigo_empresa)
{
    talix::db::Query query;
    query.setDatabaseName(QLatin1String(kAlias));
    query.setSql({QStringLiteral("BEGIN TALIX.PKG_TALIX.SET_EMPRESA(:empresa); END;")});
    query.paramByName(QStringLiteral("empresa")).setAsFloat(codigo_empresa);
    query.execSql();
}
