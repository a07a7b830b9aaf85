#include "Runtime/IMGUI/GUIEventManager.h"

#include "Runtime/Player/PlayerLoopServices.h"
#include "Runtime/Player/Startup/ModuleLifecycle.h"

namespace
{
// A type the queue drops besides the ignored type.
const int64_t kDroppedEventType = 16;
}

void GUIEventManager::QueueEvent(const InputEvent& event)
{
    if (event.type == InputEvent::kIgnore || event.type == kDroppedEventType)
        return;
    m_Events.push_back(event);
}

GUIEventManager& GetGUIEventManager()
{
    static GUIEventManager manager;
    return manager;
}

void RegisterIMGUIModule()
{
    DeclareEngineModule(
        GetModuleLifecycleCallbacks(), kModuleIMGUI,
        [] { GetPlayerLoopServices().clearGUIEventQueue = [] { GetGUIEventManager().Clear(); }; },
        [] { GetPlayerLoopServices().clearGUIEventQueue = nullptr; });
}
