/*
 * Collects module callbacks and runs them at start-up and shutdown. Declarations wait in a table
 * indexed by module until the first runner call turns them into list entries, so the table's
 * order, not the order of declaration, decides who runs first. Later declarations skip the table
 * walk and are appended at once.
 */
#include "Runtime/Player/Startup/ModuleLifecycle.h"

#include "Runtime/Foundation/Init/InitRegistry.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"

namespace
{
// Reads the count again after each call, so a callback that registers a
// further one gets it run in the same pass.
void RunInRegistrationOrder(const CallbackArray& list)
{
    for (uint32_t i = 0; i < list.GetCount(); ++i)
        list[i]();
}

void AfterModuleInitialize() {}

void RegisterModule(ModuleLifecycleCallbacks& callbacks, const EngineModuleCallbacks& module)
{
    if (module.initialize != nullptr)
        callbacks.initialize.Register(module.initialize);
    // Added for each module, even one without an initialise callback.
    callbacks.afterInitialize.Register(AfterModuleInitialize);
    if (module.cleanup != nullptr)
        callbacks.cleanup.Register(module.cleanup);
}

// Declaring a module with two null callbacks leaves it undeclared, so a later declaration can
// still fill the entry.
bool IsDeclared(const EngineModuleCallbacks& module) { return module.initialize != nullptr || module.cleanup != nullptr; }
}

void DeclareEngineModule(ModuleLifecycleCallbacks& callbacks, EngineModule module, void (*initialize)(),
                         void (*cleanup)())
{
    EngineModuleCallbacks& declared = callbacks.modules[module];
    if (IsDeclared(declared))
        return;
    declared = {initialize, cleanup};
    // Before registration, storing the entry is enough, as RegisterModulesOnce picks it up.
    if (callbacks.registered)
        RegisterModule(callbacks, declared);
}

ModuleLifecycleCallbacks& GetModuleLifecycleCallbacks()
{
    // Made on first use under the manager label (16-byte aligned); kept until
    // the process ends.
    static ModuleLifecycleCallbacks* callbacks = KYVEX_NEW(ModuleLifecycleCallbacks, kMemManager)();
    return *callbacks;
}

void RegisterModulesOnce(ModuleLifecycleCallbacks& callbacks)
{
    if (callbacks.registered)
        return;
    for (const EngineModuleCallbacks& module : callbacks.modules)
        if (IsDeclared(module))
            RegisterModule(callbacks, module);
    RunInitializers();
    // The count is read anew each time, so a set-up callback may append another one to this list.
    for (uint32_t i = 0; i < callbacks.setupOnce.GetCount(); ++i)
        callbacks.setupOnce[i](callbacks);
    callbacks.registered = true;
}

void CallModuleInitializeCallbacks(ModuleLifecycleCallbacks& callbacks)
{
    RegisterModulesOnce(callbacks);
    RunInRegistrationOrder(callbacks.initialize);
}

void CallModuleCleanupCallbacks(ModuleLifecycleCallbacks& callbacks)
{
    // If this is the first runner call, the modules' clean-up callbacks get registered here and
    // then run without their initialise callbacks having run.
    RegisterModulesOnce(callbacks);
    RunInRegistrationOrder(callbacks.cleanup);
}
