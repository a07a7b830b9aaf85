#include "Runtime/Mono/ScriptingRuntime.h"

#include <mono/jit/jit.h>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/assembly.h>
#include <mono/metadata/mono-config.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <unistd.h>

#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingLayout.h"
#include "Runtime/Mono/ScriptingMetadata.h"

namespace
{
std::atomic<bool> g_Started{false};
std::thread::id g_MainThread;
MonoDomain* g_RootDomain = nullptr;

// The runtime reads its unhandled-exception policy from the domain's
// configuration file; the engine writes a one-line file for it.
void SetLegacyUnhandledExceptionPolicy(MonoDomain* domain, const std::string& managedFolder)
{
    char path[] = "/tmp/kyvex-runtime-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0)
        return;
    static const char kConfig[] =
        "<configuration><runtime><legacyUnhandledExceptionPolicy enabled=\"true\"/></runtime></configuration>\n";
    const bool written = write(fd, kConfig, sizeof kConfig - 1) == static_cast<ssize_t>(sizeof kConfig - 1);
    close(fd);
    if (written)
        mono_domain_set_config(domain, managedFolder.c_str(), path);
    unlink(path);
}
}

bool ScriptingStartRuntime(const std::string& managedFolder)
{
    if (g_Started.exchange(true))
        return false;
    setenv("MONO_THREADS_SUSPEND", "preemptive", 1);
    mono_set_dirs(managedFolder.c_str(), managedFolder.c_str());
    mono_set_assemblies_path(managedFolder.c_str());
    mono_config_parse(nullptr);
    g_RootDomain = mono_jit_init_version("QORNIX Root Domain", "v4.0.30319");
    g_MainThread = std::this_thread::get_id();
    SetLegacyUnhandledExceptionPolicy(g_RootDomain, managedFolder);
    char* arguments[] = {const_cast<char*>("")};
    mono_runtime_set_main_args(1, arguments);
    return g_RootDomain != nullptr && ScriptingCheckRuntimeLayout();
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
    return true;
}

bool ScriptingCurrentThreadIsMainThread()
{
    return g_Started.load() && std::this_thread::get_id() == g_MainThread;
}

void ScriptingShutdownRuntime()
{
    SetScriptingLogPreprocessHook(nullptr);
    if (g_RootDomain)
        mono_jit_cleanup(g_RootDomain);
    g_RootDomain = nullptr;
}
