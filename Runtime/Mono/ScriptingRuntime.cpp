#include "Runtime/Mono/ScriptingRuntime.h"

#include "Runtime/Mono/MonoBehaviour.h"

#include <mono/jit/jit.h>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/assembly.h>
#include <mono/metadata/mono-config.h>

#include <atomic>
#include <cstdlib>

#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingLayout.h"
#include "Runtime/Mono/ScriptingMetadata.h"
#include "Runtime/Mono/ScriptingHostEvents.h"
#include "Runtime/Mono/ScriptingUnusedAssets.h"
#include "Runtime/Mono/ScriptingWrappers.h"

namespace
{
std::atomic<bool> g_Started{false};
MonoDomain* g_RootDomain = nullptr;
std::string g_ManagedFolder;

// Configuration that the runtime reads like its own config file: the legacy
// unhandled-exception policy, under which an exception that ends a worker
// thread is reported without ending the process.
const char kRuntimeConfiguration[] =
    "<configuration><legacyUnhandledExceptionPolicy enabled=\"1\"/></configuration>";
}

bool ScriptingStartRuntime(const std::string& managedFolder, const std::string& configFolder, int argc, char** argv)
{
    if (g_Started.exchange(true))
        return false;
    g_ManagedFolder = managedFolder;
    setenv("MONO_THREADS_SUSPEND", "preemptive", 1);
    mono_set_dirs(managedFolder.c_str(), (configFolder.empty() ? managedFolder : configFolder).c_str());
    mono_set_assemblies_path(managedFolder.c_str());
    mono_config_parse(nullptr);
    mono_config_parse_memory(kRuntimeConfiguration);
    g_RootDomain = mono_jit_init_version("QORNIX Root Domain", "v4.0.30319");
    char* noArguments[] = {const_cast<char*>("")};
    if (argv == nullptr)
        mono_runtime_set_main_args(1, noArguments);
    else
        mono_runtime_set_main_args(argc, argv);
    InstallScriptingObjectServices();
    InstallUnusedAssetsScriptingHooks();
    InstallHostEventScriptingHooks();
    InstallMonoBehaviourServices();
    return g_RootDomain != nullptr && ScriptingCheckRuntimeLayout();
}

const std::string& ScriptingGetManagedFolder()
{
    return g_ManagedFolder;
}

bool ScriptingIsRuntimeRunning()
{
    return g_RootDomain != nullptr;
}

bool ScriptingBindEngineImage(ScriptingImagePtr engineImage)
{
    if (!ScriptingBindEngineObjectLayout(ScriptingClassFromName(engineImage, "KyvexEngine", "Object")))
        return false;
    ScriptingClassPtr utility = ScriptingClassFromName(engineImage, "KyvexEngine", "StackTraceUtility");
    ScriptingStackTraceMethods methods;
    if (utility)
    {
        methods.extractStringFromExceptionInternal = ScriptingFindMethod(utility, "ExtractStringFromExceptionInternal", -1, 0);
        methods.postprocessStacktrace = ScriptingFindMethod(utility, "PostprocessStacktrace", -1, 0);
        methods.setProjectFolder = ScriptingFindMethod(utility, "SetProjectFolder", -1, 0);
    }
    SetScriptingStackTraceMethods(methods);

    ScriptingInvocation registerCatcher(ScriptingClassFromName(engineImage, "KyvexEngine", "UnhandledExceptionHandler"),
                                        "RegisterUECatcher");
    if (registerCatcher.method)
        InvokeDiscardingException(registerCatcher);
    return true;
}

void ScriptingShutdownRuntime()
{
    SetPreprocessLogHook(nullptr);
    RemoveUnusedAssetsScriptingHooks();
    if (g_RootDomain)
        mono_jit_cleanup(g_RootDomain);
    g_RootDomain = nullptr;
}
