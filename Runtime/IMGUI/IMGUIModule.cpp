/*
 * Brackets one managed OnGUI call with the clip state and the control ID pass, then reports
 * whether the script used the event. The module, control state, GUI state and dispatcher live in
 * one heap block that start-up creates and publishes through global pointers, two player-loop
 * hooks and a service callback. Clean-up withdraws all of those before it frees the block, so none
 * of them is left pointing into freed memory.
 */
#include "Runtime/IMGUI/IMGUIModule.h"

#include <memory>

#include "Runtime/IMGUI/GUIEventDispatcher.h"
#include "Runtime/IMGUI/GUIEventManager.h"
#include "Runtime/IMGUI/GUIScriptingServices.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Player/ModuleInterfaces.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/PlayerLoopServices.h"
#include "Runtime/Player/Startup/ModuleLifecycle.h"

namespace
{
class IMGUIModule : public IIMGUI
{
public:
    bool DoBehaviourGUI(ControlIDList& idList, int useGUILayout, int skinMode, ScriptingMethodPtr onGUIMethod,
                        int methodFlag, int instanceID) override;
    void AddGUIBehaviour(ListNode<Behaviour>& node) override { GetGUIEventDispatcherPtr()->AddBehaviour(node); }
};

// Members are built in declaration order and destroyed in reverse: the state takes the controls
// and the dispatcher takes the state, so each must follow the one it is given.
struct IMGUIModuleObjects
{
    IMGUIModule module;
    GUIControlState controls;  // one per process: IDs are never reused
    GUIState state{controls};
    GUIEventDispatcher dispatcher{state};
};

std::unique_ptr<IMGUIModuleObjects> gModule;

bool IMGUIModule::DoBehaviourGUI(ControlIDList& idList, int useGUILayout, int skinMode, ScriptingMethodPtr onGUIMethod,
                                 int methodFlag, int instanceID)
{
    // An instance ID that no longer resolves ends here, before any GUI state is touched, and the
    // event counts as unused.
    if (FindLoadedObject(instanceID) == nullptr)
        return false;
    const GUIScriptingServices& services = GetGUIScriptingServices();
    GUIState& state = GetGUIState();
    state.clipState.Begin(*state.currentEvent);
    state.BeginOnGUI(idList);
    if (services.beginGUI)
        services.beginGUI(skinMode, instanceID, useGUILayout);
    ScriptingExceptionPtr exception =
        services.invokeOnGUI ? services.invokeOnGUI(instanceID, onGUIMethod, methodFlag) : nullptr;
    if (exception != nullptr)
    {
        const bool handled = services.endGUIFromException && services.endGUIFromException(exception);
        // The script may have thrown between a push and its pop, so the stack is dropped whole
        // instead of going through End, which reports unbalanced stacks.
        state.clipState.Reset();
        state.EndOnGUI();
        if (!handled)
        {
            if (services.logException)
                services.logException(exception, instanceID);
            return false;
        }
    }
    else
    {
        if (services.endGUI)
            services.endGUI(useGUILayout);
        state.EndOnGUI();
        state.clipState.End(*state.currentEvent);
    }
    // Also reached after a handled exception, so a script that used the event before it threw
    // still reports it as used.
    return state.currentEvent->type == InputEvent::kUsed;
}

void ProcessQueuedGUIEvents()
{
    GetGUIEventDispatcherPtr()->ProcessQueuedEvents();
}

void RepaintGUI()
{
    GetGUIEventDispatcherPtr()->Repaint();
}
}

void InitializeIMGUIModule()
{
    gModule = std::make_unique<IMGUIModuleObjects>();
    SetIIMGUI(&gModule->module);
    SetGUIStatePtr(&gModule->state);
    SetGUIEventDispatcherPtr(&gModule->dispatcher);
    GetPlayerLoopHooks().slots[kHookGUIProcessEvents] = ProcessQueuedGUIEvents;
    GetPlayerLoopHooks().slots[kHookGUIRepaint] = RepaintGUI;
    GetPlayerLoopServices().clearGUIEventQueue = [] { GetGUIEventManager().Clear(); };
}

void CleanupIMGUIModule()
{
    GetPlayerLoopServices().clearGUIEventQueue = nullptr;
    GetPlayerLoopHooks().slots[kHookGUIProcessEvents] = nullptr;
    GetPlayerLoopHooks().slots[kHookGUIRepaint] = nullptr;
    SetGUIEventDispatcherPtr(nullptr);
    SetGUIStatePtr(nullptr);
    SetIIMGUI(nullptr);
    gModule.reset();
}

void RegisterIMGUIModuleCallbacks()
{
    DeclareEngineModule(GetModuleLifecycleCallbacks(), kModuleIMGUI, InitializeIMGUIModule, CleanupIMGUIModule);
}
