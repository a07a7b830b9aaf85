#include "Runtime/Mono/ScriptingStartup.h"

#include "Runtime/Files/Paths/PathNameUtility.h"
#include "Runtime/Files/VFS/FileFunctions.h"
#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/Mono/Bindings/CoreBindingRegistration.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/TextAsset.h"
#include "Runtime/Player/Startup/ModuleLifecycle.h"

namespace
{
void RegisterScriptingClasses()
{
    RegisterClassCallbacks(TextAsset::kClassID, TextAsset::RegisterClass, nullptr, nullptr, nullptr);
    RegisterClassCallbacks(MonoScript::kClassID, MonoScript::RegisterClass, nullptr, nullptr, nullptr);
    RegisterClassCallbacks(MonoManager::kClassID, MonoManager::RegisterClass, nullptr, nullptr, nullptr);
}
}

bool InitializeScriptingRuntime(const std::string& dataDirectory, const std::string& configDirectory, int argc,
                                char** argv)
{
    // The runtime would end the process with its own message without one.
    if (!IsFileCreated(AppendPathComponent(dataDirectory, "mono/4.5/mscorlib.dll")))
        return false;
    if (!ScriptingStartRuntime(dataDirectory, configDirectory, argc, argv))
        return false;
    RegisterAllInternalCalls();
    return true;
}

void ScriptingCleanup()
{
    SetPreprocessLogHook(nullptr);
    ScriptingShutdownRuntime();
}

void RegisterScriptingModule()
{
    GetModuleLifecycleCallbacks().registerClasses.Register(RegisterScriptingClasses);
}
