#pragma once
// The callback arrays that modules fill when they register, so the engine's
// start-up and shutdown reach modules it is not linked against. A module's
// initialise callback installs its interfaces and its player-loop hooks; its
// clean-up callback takes them down again.
//
// Threading: filled before InitializeEngine and invoked during start-up and
// shutdown, all on the main thread.

#include "Runtime/Foundation/Init/CallbackArray.h"

struct ModuleLifecycleCallbacks
{
    CallbackArray registerClasses;  // part of RegisterAllClasses, before the registry is built
    CallbackArray initialize;       // InitializeEngine, after the manager context knows its classes
    CallbackArray cleanup;          // CleanupEngine, after the class clean-ups
};

ModuleLifecycleCallbacks& GetModuleLifecycleCallbacks();
