/*
 * Keeps the events in a vector with the oldest in front, so a removal shifts the indices behind it
 * while a tag stays with its event.
 */
#include "Runtime/IMGUI/GUIEventManager.h"

#include <algorithm>

namespace
{
// A type the queue drops besides the ignored type.
const int64_t kDroppedEventType = 16;
}

void GUIEventManager::QueueEvent(const InputEvent& event)
{
    if (event.type == InputEvent::kIgnore || event.type == kDroppedEventType)
        return;
    // Tags start at 1 and rise in queue order, which lets a reader begin from 0 and resume at the
    // next higher tag.
    m_Events.push_back(QueuedEvent{event, m_NextTag++});
}

bool GUIEventManager::PopEvent(InputEvent& out)
{
    if (m_Events.empty())
        return false;
    out = m_Events.front().event;
    m_Events.erase(m_Events.begin());
    return true;
}

void GUIEventManager::EraseEventAt(size_t index)
{
    m_Events.erase(m_Events.begin() + ptrdiff_t(index));
}

void GUIEventManager::EraseEventWithTag(EventTag tag)
{
    auto found = std::find_if(m_Events.begin(), m_Events.end(), [tag](const QueuedEvent& e) { return e.tag == tag; });
    if (found != m_Events.end())
        m_Events.erase(found);
}

GUIEventManager& GetGUIEventManager()
{
    static GUIEventManager manager;
    return manager;
}
