#include "ModuleObjects.h"

#include "C_PesquisaGlobal.h"
#include "C_PesquisaGlobal2.h"
#include "C_PesquisaGlobal5.h"
#include "C_PesquisaGlobal5Report.h"
#include "U_Datamodule_Library.h"
#include "U_Erro.h"
#include "U_FuncoesServidor.h"
#include "db/Database.h"
#include "db/DatabaseError.h"
#include "db/Engine.h"
#include "deployment/DeploymentSettings.h"
#include "i18n/LanguageDispatcher.h"
#include "text/FormatSettings.h"
#include "ui/Application.h"
#include "ui/Form.h"

#include <algorithm>
#include <stdexcept>
#include <type_traits>

TDataModule_Library* DataModule_Library = nullptr;

namespace {

ModuleState g_state = ModuleState::Unloaded;

// The module's own format settings, as a library with its own run time has them: its
// conversions follow them and the host's stay as the host set them. Made on first use: the
// start block runs from the library's constructor, which a loader may run before this unit's
// globals are initialized (a global here would be reset to blank separators afterwards).
talix::text::FormatSettings& moduleFormats()
{
    static talix::text::FormatSettings formats;
    return formats;
}

// One entry per shared object, in creation order; a new shared window joins with one line.
// In a host without widgets the shared windows stay empty references (the application
// object has said why); the data module and DBSync work all the same.
template<class T>
void createShared(T*& reference)
{
    if constexpr (std::is_base_of_v<talix::ui::Form, T>) {
        if (talix::ui::Application::canCreateWindows())
            reference = talix::ui::Application::instance().createForm<T>();
    } else
        reference = new T(&talix::ui::Application::instance());
}

template<class T>
void freeShared(T*& reference)
{
    // Code running while the object is destroyed must already find the reference empty.
    T* object = reference;
    reference = nullptr;
    delete object;
}

// To the component, handle 0 means "let go of the host's connection"; from a host it means
// none was given, and a component left without one would log on by itself with the
// deployment's credentials at the next query. The engine's own refusal says so.
void attachHostHandle(talix::db::Database& database, std::uintptr_t hostHandle)
{
    if (hostHandle == 0) {
        try {
            talix::db::engine::connection(hostHandle);
        } catch (const talix::db::DatabaseError& e) {
            throw talix::db::DatabaseError(
                QStringLiteral("Attaching a connection handle to database '%1'").arg(database.databaseName()),
                e.backendMessage());
        }
    }
    database.setHandle(hostHandle);
}

QStringList linesOf(const QString& text)
{
    QStringList lines = text.split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast(); // the text ends with CR LF: no entry after the last one
    return lines;
}

} // namespace

ModuleState moduleState()
{
    return g_state;
}

void loadModule()
{
    talix::text::FormatSettings& formats = moduleFormats();
    formats = talix::text::systemFormatSettings();
    formats.shortDateFormat = QStringLiteral("dd/mm/yyyy");
    talix::ui::Application::setFormatSettings(&formats);
    const talix::text::FormatScope inModule(&formats);
    talix::ui::Application::instance();
    createShared(F_PesquisaGlobal);
    createShared(F_PesquisaGlobal2);
    createShared(F_PesquisaGlobal5);
    createShared(F_PesquisaGlobal5Report);
    createShared(F_Erro);
    createShared(DataModule_Library);
    g_state = ModuleState::Loaded;
}

void synchronise(std::uintptr_t hostHandle)
{
    if (!DataModule_Library)
        throw std::runtime_error("The report module's shared objects were not created when it loaded");
    talix::ui::Application& application = talix::ui::Application::instance();
    // From here on every failure, this call's own included, reaches the user through the
    // error dialog. A host without widgets has no dialog: the default display stays.
    if (F_Erro)
        application.setExceptionHook(errorDialogHook());
    talix::db::Database& database = *DataModule_Library->Database1;
    database.closeDataSets();
    database.close();
    attachHostHandle(database, hostHandle);
    const QString sessionParams = U_FuncoesServidor::LerParametrosSessao();
    database.setHandle(0);
    // Rows naming what a connection loads (driver, ODBC driver library, server extension)
    // are dropped: that is the deployment's choice, put in again whenever the component
    // connects by itself (TDataModule_Library::takeLoadingParams).
    QStringList params = linesOf(sessionParams);
    params.erase(
        std::remove_if(params.begin(), params.end(),
                       [](const QString& line) { return talix::deployment::isLoadingParam(line.section(u'=', 0, 0)); }),
        params.end());
    database.setParams(params + TDataModule_Library::serverExtensionParams());
    attachHostHandle(database, hostHandle);
    g_state = ModuleState::Synchronised;

    bool isNumber = false;
    int language = database.paramValue(QStringLiteral("LANGUAGE")).toInt(&isNumber);
    if (!isNumber)
        language = 1;
    DataModule_Library->siLangDispatcher_Main->setActiveLanguage(language);
}

void releaseModule()
{
    freeShared(F_PesquisaGlobal);
    freeShared(F_PesquisaGlobal2);
    freeShared(F_PesquisaGlobal5);
    freeShared(F_PesquisaGlobal5Report);
    freeShared(F_Erro);
    freeShared(DataModule_Library);
    g_state = ModuleState::Released;
    // Nothing whose code lives in this library may outlive it: the application object
    // goes last, with the report windows it still owns.
    talix::ui::Application::shutdown();
    talix::ui::Application::setFormatSettings(nullptr);
}
