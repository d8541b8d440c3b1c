#pragma once

#include <cstdint>

class TDataModule_Library;

// The module-wide references to the shared objects created when the library loads.
// Each is cleared before its object is destroyed at LibExit.
extern TDataModule_Library* DataModule_Library;

// Where the module is in its life with the host.
enum class ModuleState { Unloaded, Loaded, Synchronised, Released };
ModuleState moduleState();

// The start block: creates the shared objects in their fixed order and sets the module's
// date format. Throws when an object cannot be created (what was created stays).
void loadModule();
// The host's handle and session rows become the connection and parameters of Database1.
// Steps already done when a step fails stay done; the failure propagates.
void synchronise(std::uintptr_t hostHandle);
// Clears each reference, then destroys its object, in creation order; then finalises.
void releaseModule();
