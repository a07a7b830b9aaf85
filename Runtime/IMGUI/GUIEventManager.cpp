#include "Runtime/IMGUI/GUIEventManager.h"

#include "Runtime/Player/PlayerLoopServices.h"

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

void RegisterGUIEventQueueServices()
{
    GetPlayerLoopServices().clearGUIEventQueue = [] { GetGUIEventManager().Clear(); };
}
