#include "Runtime/Mono/ScriptingStartup.h"

#include "Runtime/Mono/ScriptMessageQueue.h"

#include <filesystem>

#include "Runtime/Files/Paths/PathNameUtility.h"
#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/Mono/Bindings/CoreBindingRegistration.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingLogCallback.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "Runtime/Mono/ScriptingThreads.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/Managers/BuildSettings.h"
#include "Runtime/Objects/TextAsset.h"
#include "Runtime/Player/PlayerLoopServices.h"
#include "Runtime/Player/Startup/ModuleLifecycle.h"
#include "Runtime/Player/Startup/PlayerStartupServices.h"

namespace
{
void RegisterScriptingClasses()
{
    RegisterClassCallbacks(TextAsset::kClassID, TextAsset::RegisterClass, nullptr, nullptr, nullptr);
    RegisterClassCallbacks(MonoScript::kClassID, MonoScript::RegisterClass, nullptr, nullptr, nullptr);
    RegisterClassCallbacks(MonoManager::kClassID, MonoManager::RegisterClass, nullptr, nullptr, nullptr);
    RegisterClassCallbacks(MonoBehaviour::kClassID, MonoBehaviour::RegisterClass, MonoBehaviour::InitializeClass,
                           nullptr, MonoBehaviour::CleanupClass);
}

// The frame's mouse step, when the build uses mouse events:
// SendMouseEvents.DoSendMouseEvents(1) (an exception is logged).
void SendMouseEventsToScripts()
{
    const BuildSettings* build = GetBuildSettingsPtr();
    ScriptingMethodPtr method = GetCommonScriptingClasses().doSendMouseEvents;
    if (build == nullptr || !build->usesOnMouseEvents || method == nullptr)
        return;
    ScriptingInvocation invocation(method);
    invocation.arguments.AddInt(1);
    InvokeDiscardingException(invocation);
}

// The UI's will-render event; an exception a handler throws is logged and
// the canvases still rebuild.
void SendWillRenderCanvasesToScripts()
{
    if (ScriptingMethodPtr method = GetCommonScriptingClasses().canvasSendWillRenderCanvases)
    {
        ScriptingInvocationNoArgs invocation(method);
        InvokeDiscardingException(invocation);
    }
}

// The frame's network step: the scripts' static network update, when they define one.
void UpdateScriptNetworkIdentity()
{
    if (ScriptingMethodPtr method = GetCommonScriptingClasses().networkIdentityStaticUpdate)
    {
        ScriptingInvocationNoArgs invocation(method);
        InvokeDiscardingException(invocation);
    }
}
}

bool InitializeScriptingRuntime(const std::string& dataDirectory, const std::string& configDirectory, int argc,
                                char** argv, std::string* whyNot)
{
    // The runtime would end the process with its own message without one.
    // (A plain file test: the engine's file system does not exist yet.)
    std::error_code error;
    const std::string classLibrary = AppendPathComponent(dataDirectory, "mono/4.5/mscorlib.dll");
    if (!std::filesystem::is_regular_file(classLibrary, error))
    {
        // Named through the links: a --data folder is reached through a
        // temporary bundle, whose path would not tell the user which folder it was.
        const std::filesystem::path named = std::filesystem::weakly_canonical(classLibrary, error);
        if (whyNot)
            *whyNot = "the data folder's script runtime root is missing: no " +
                      (error ? classLibrary : named.string()) + " (the data builder makes the Managed folder)";
        return false;
    }
    if (!ScriptingStartRuntime(dataDirectory, configDirectory, argc, argv))
    {
        if (whyNot)
            *whyNot = "the script runtime did not start over " + dataDirectory;
        return false;
    }
    RegisterAllInternalCalls();
    InstallScriptAssetServices();
    InstallScriptingLogCallback();
    return true;
}

void ScriptingCleanup()
{
    RemoveScriptingLogCallback();
    ScriptingShutdownRuntime();  // the log hook first, then the runtime
}

void RegisterScriptingModule()
{
    GetModuleLifecycleCallbacks().registerClasses.Register(RegisterScriptingClasses);
    PlayerStartupServices& startup = GetPlayerStartupServices();
    startup.shutdownScripting = ScriptingCleanup;
    startup.collectGarbage = [] {
        if (ScriptingIsRuntimeRunning())
            ScriptingGCCollect(ScriptingGCMaxGeneration());
    };
    PlayerLoopServices& loop = GetPlayerLoopServices();
    loop.sendMouseEvents = SendMouseEventsToScripts;
    loop.sendWillRenderCanvases = SendWillRenderCanvasesToScripts;
    loop.updateNetworkIdentity = UpdateScriptNetworkIdentity;
    GetScriptMessageQueue();  // made here, before any plug-in thread can queue
    loop.deliverQueuedScriptMessages = [] { DeliverQueuedScriptMessages(GetScriptMessageQueue()); };
    InstallCameraScriptEvents();
}
