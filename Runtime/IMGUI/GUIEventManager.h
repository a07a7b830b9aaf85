#pragma once
// GUIEventManager: the queue of input events the immediate-mode GUI consumes
// in order. Events of type 11 (ignore) and 16 are dropped when queued. The
// frame loop empties the queue at the end of every frame.
// Threading: main thread only.

#include <vector>

#include "Runtime/Player/Input/InputEvent.h"

class GUIEventManager
{
public:
    void QueueEvent(const InputEvent& event);
    const std::vector<InputEvent>& GetQueuedEvents() const { return m_Events; }
    void Clear() { m_Events.clear(); }

private:
    std::vector<InputEvent> m_Events;
};

GUIEventManager& GetGUIEventManager();
// Declares the immediate-mode GUI module: its initialise callback enters the
// queue's clearing into the frame loop's table, its clean-up takes it out.
void RegisterIMGUIModule();
