// The library's entry points. A host loads the library, calls DBSync with its open
// connection, opens report windows and calls LibExit before it unloads the library.
// No C++ exception crosses these functions: a failure goes to the module's exception
// handling (the hook once DBSync installed it, the default display before) and the host
// goes on.

#include "ModuleObjects.h"
#include "ServiceContracts.h"
#include "UDeDadosParaJSON.h"
#include "U_RShippingDetails.h"
#include "ui/Application.h"

#include <QCoreApplication>
#include <cstdint>
#include <cstdio>
#include <exception>

#define TALIX_EXPORT_C extern "C" __attribute__((visibility("default")))

namespace {

// Says what went wrong when even the module's exception handling is not there (the load
// failed before it existed). Nothing here may throw: it runs inside catch blocks.
void reportWithoutHandling(const char* what) noexcept
{
    std::fprintf(stderr, "libRShippingDetails: %s\n", what);
}

void handle(const std::exception& e) noexcept
{
    if (talix::ui::Application::exists())
        talix::ui::Application::instance().handleException(nullptr, e);
    else
        reportWithoutHandling(e.what());
}

// Everything the module does between its entry and its return follows the module's own
// format settings (none before the start block made them).
template<class F>
void guarded(F&& step) noexcept
{
    const talix::text::FormatScope formats(talix::ui::Application::formatSettings());
    try {
        step();
    } catch (const std::exception& e) {
        handle(e);
    } catch (...) {
        handle(std::runtime_error("Unexpected failure inside the report module"));
    }
}

// The process's exit handlers (static destructors) run before the loader's clean-up of the
// libraries, while a dlclose runs this library's clean-up first and its static destructors
// after. So when the witness is gone at unload, the process is ending and everything the
// module's objects would touch on their way out (the engine's registries, Qt's globals) may
// be gone already.
// (The flag is outside the witness: a store into an object in its own destructor is dead to
// the compiler.)
bool g_staticsDestroyed = false;
struct ExitWitness {
    ~ExitWitness() { g_staticsDestroyed = true; }
} g_exitWitness;

// The units' own tables and registrations exist before the start block runs and outlive
// LibExit: they go only when the library itself goes, last in first out.
__attribute__((constructor)) void onLibraryLoad()
{
    guarded([] { ServiceContracts::initialization(); });
    guarded([] { UDeDadosParaJSON::initialization(); });
    guarded([] { loadModule(); });
}

void releaseWithoutLibExit()
{
    const ModuleState state = moduleState();
    if (state == ModuleState::Released || state == ModuleState::Unloaded)
        return;
    std::fputs("libRShippingDetails: unloaded without LibExit; releasing its objects now\n", stderr);
    // Widgets can only be destroyed while a Qt application still exists; when the host has
    // already torn its own down, leaving the objects is the only safe choice.
    if (QCoreApplication::instance())
        guarded([] { releaseModule(); });
}

__attribute__((destructor)) void onLibraryUnload()
{
    if (g_staticsDestroyed) {
        // The system takes the memory back; releasing anything now would use freed state.
        const ModuleState state = moduleState();
        if (state == ModuleState::Loaded || state == ModuleState::Synchronised)
            std::fputs("libRShippingDetails: the process ended without LibExit; the module's objects are "
                       "left to the system\n",
                       stderr);
        return;
    }
    releaseWithoutLibExit();
    UDeDadosParaJSON::finalization();
    ServiceContracts::finalization();
}

} // namespace

TALIX_EXPORT_C void DBSync(std::uintptr_t, std::uintptr_t hostHandle, std::uintptr_t)
{
    // After LibExit nothing of the module may come back to life (it would outlive the unload).
    if (moduleState() == ModuleState::Released) {
        std::fputs("libRShippingDetails: DBSync after LibExit is ignored\n", stderr);
        return;
    }
    guarded([hostHandle] { synchronise(hostHandle); });
}

TALIX_EXPORT_C void Ex_F_RShippingDetails(std::uintptr_t, std::uint8_t modal)
{
    if (moduleState() == ModuleState::Released) {
        std::fputs("libRShippingDetails: Ex_F_RShippingDetails after LibExit is ignored\n", stderr);
        return;
    }
    // Before DBSync the window works on its own: its first query makes Database1 log on with
    // the deployment's settings, and failures go to the default display.
    guarded([modal] { ExibirRShippingDetails(modal != 0); });
}

TALIX_EXPORT_C void LibExit()
{
    if (moduleState() == ModuleState::Released)
        return;
    try {
        releaseModule();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "libRShippingDetails: LibExit failed: %s\n", e.what());
    }
}
