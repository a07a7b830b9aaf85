#pragma once
// GUIEventManager: the first-in first-out queue of input events the
// immediate-mode GUI consumes. The host's mouse emulation fills it during the
// frame's input update; the GUI dispatch works through it after the
// fixed-step loop and erases the events a control used; script code (the UI
// system's input module) pops the rest; the frame loop empties it at the end
// of every frame. Events of type 11 (ignore) and 16 are dropped when queued.
//
// Every queued event carries a tag, unique for the process, so that a reader
// that walks the queue while script code may pop from it can still name the
// events it means to erase.
// Threading: main thread only.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Runtime/Player/Input/InputEvent.h"

class GUIEventManager
{
public:
    typedef uint64_t EventTag;

    void QueueEvent(const InputEvent& event);
    // Copies the oldest event into `out` and removes it; false (and `out`
    // untouched) when the queue is empty.
    bool PopEvent(InputEvent& out);
    size_t GetEventCount() const { return m_Events.size(); }
    // The event at `index`, 0 = oldest; the caller keeps index below the count.
    const InputEvent& GetEventAt(size_t index) const { return m_Events[index].event; }
    EventTag GetTagAt(size_t index) const { return m_Events[index].tag; }
    // Removes the event at `index`, keeping the order of the others.
    void EraseEventAt(size_t index);
    // Removes the event with that tag, if it is still queued.
    void EraseEventWithTag(EventTag tag);
    void Clear() { m_Events.clear(); }

private:
    struct QueuedEvent
    {
        InputEvent event;
        EventTag tag;
    };
    std::vector<QueuedEvent> m_Events;  // oldest first; a handful per frame
    EventTag m_NextTag = 1;
};

GUIEventManager& GetGUIEventManager();
