#include "Runtime/Mono/ScriptingRuntime.h"

#include "Runtime/Mono/MonoBehaviour.h"

#include <mono/jit/jit.h>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/assembly.h>
#include <mono/metadata/mono-config.h>
#include <mono/metadata/mono-debug.h>
#include <mono/metadata/threads.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>

#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingLayout.h"
#include "Runtime/Mono/ScriptingMetadata.h"
#include "Runtime/Mono/ScriptingFontEvents.h"
#include "Runtime/Mono/ScriptingRectTransformEvents.h"
#include "Runtime/Mono/ScriptingNetworkCalls.h"
#include "Runtime/Mono/ScriptingHostEvents.h"
#include "Runtime/Mono/ScriptingPreloadThread.h"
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

// The domain's configuration file, in the managed folder (none is shipped).
const char kDomainConfigFile[] = "app.config";

// How long shutdown waits for the managed finalisers (ms), as long as the
// runtime's own clean-up waits.
constexpr uint32_t kFinaliserWaitMs = 2000;

// The steps of the runtime's own clean-up (mono_jit_cleanup) that managed
// code can observe, in its order: wait for the foreground threads, raise
// AppDomain.ProcessExit and stop the background threads, then run every
// finaliser of the domain (buffered file streams flush there).
//
// The rest of that clean-up is not run. Its collector flavour (Boehm) never
// takes the runtime's own finaliser thread off the list of threads it waits
// to see joined, so it always sits out its full two-second time limit; after
// that it only stops the runtime's threads and frees its memory, which the
// end of the process does.
void RunManagedShutdown(MonoDomain* domain)
{
    mono_thread_manage();
    mono_domain_finalize(domain, kFinaliserWaitMs);
}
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
    // Symbols: an assembly's symbol file beside it (the builder writes
    // "<assembly>.dll.mdb") is read as the assembly loads, so an exception's
    // stack names each script frame's source file and line.
    mono_debug_init(MONO_DEBUG_FORMAT_MONO);
    g_RootDomain = mono_jit_init_version("QORNIX Root Domain", "v4.0.30319");
    // The class library's configuration system (web requests read their
    // settings through it) needs the domain's configuration file named; it
    // need not exist, the machine configuration of the root is read anyway.
    if (g_RootDomain)
        mono_domain_set_config(g_RootDomain, managedFolder.c_str(), (managedFolder + "/" + kDomainConfigFile).c_str());
    char* noArguments[] = {const_cast<char*>("")};
    if (argv == nullptr)
        mono_runtime_set_main_args(1, noArguments);
    else
        mono_runtime_set_main_args(argc, argv);
    InstallScriptingObjectServices();
    InstallUnusedAssetsScriptingHooks();
    InstallPreloadScriptingHooks();
    InstallHostEventScriptingHooks();
    InstallFontScriptingHooks();
    InstallRectTransformScriptingHooks();
    InstallNetworkScriptingHooks();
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
    RemovePreloadScriptingHooks();
    RemoveFontScriptingHooks();
    RemoveRectTransformScriptingHooks();
    RemoveNetworkScriptingHooks();
    if (g_RootDomain)
        RunManagedShutdown(g_RootDomain);
    g_RootDomain = nullptr;
}
