#pragma once
// GUIEventDispatcher: hands GUI events to every behaviour with an OnGUI
// method. Once per frame after the fixed-step loop it dispatches each event
// queued for the GUI (mouse moves excepted) and erases the ones a control
// used; once per frame while rendering it dispatches one repaint made from
// the newest queued event. Each dispatch calls the behaviours without
// automatic layout at once, runs a layout pass over the others, orders them
// by the depth their layout call left, stops at the first behaviour that
// uses the event, moves keyboard focus on Tab and records whether the GUI
// used the mouse.
//
// The dispatcher keeps behaviours by their GUI list node (the node lives in
// the behaviour and unlinks itself when the behaviour leaves the managers);
// everything it remembers across a call into script code is an instance ID,
// resolved again before each call, so a behaviour destroyed by another's
// OnGUI is skipped. Queued events are erased by their tag, so script code
// that pops the queue during the dispatch cannot shift the erasure. Between
// dispatches the dispatcher keeps the GUI windows; after every dispatch their
// script references are released.
//
// Threading: main thread only. Re-entered by window functions.
#include <vector>

#include <memory>

#include "Runtime/IMGUI/GUIWindows.h"
#include "Runtime/Objects/BehaviourManager.h"
#include "Runtime/Player/Input/InputEvent.h"

class GUIState;
struct ControlIDList;

// Where the GUI windows take their turn in a dispatch (the window list's
// steps; a null entry skips the turn). `begin` runs inside a clip-stack begin
// and end of its own; `end` closes the step (laying out, routing or drawing
// the windows for the current event type).
struct GUIWindowSteps
{
    void (*begin)(GUIState& state) = nullptr;
    void (*end)(GUIState& state) = nullptr;
    // The control-ID list of the focused window; null when no window has focus.
    ControlIDList* (*focusedWindowIDList)(GUIState& state) = nullptr;
};

class GUIEventDispatcher
{
public:
    explicit GUIEventDispatcher(GUIState& state) : windowSteps(GetGUIWindowSteps()), m_State(state) {}
    GUIEventDispatcher(const GUIEventDispatcher&) = delete;
    GUIEventDispatcher& operator=(const GUIEventDispatcher&) = delete;

    // Links a behaviour's GUI node at the end of the behaviour list.
    void AddBehaviour(BehaviourListNode& node) { m_Behaviours.push_back(node); }

    // The frame's queued input events (player-loop hook 458).
    void ProcessQueuedEvents();
    // One repaint (player-loop hook 457).
    void Repaint();
    // Dispatches one event; on return its type is the current event's type
    // at the end (12 when used).
    void DispatchEvent(InputEvent& event, bool isInput);

    bool UsedMouseLastEvent() const { return m_UsedMouseLastEvent; }
    // Real time (seconds) of the last dispatched mouse down, mouse up or key down.
    double GetLastInputTime() const { return m_LastInputTime; }
    const InputEvent& GetLastEvent() const { return m_LastEvent; }
    // The windows kept between dispatches (the GUI state holds them during one); null before the first.
    const GUIWindowList* GetWindows() const { return m_PersistentWindows.get(); }

    GUIWindowSteps windowSteps;

private:
    struct OnGUINode
    {
        int depth;       // what the layout call left in the GUI state
        int instanceID;  // the behaviour; resolved before every call
    };

    static int TabDirection(const InputEvent& event);
    bool CallBehaviour(int instanceID, int useGUILayout);
    void RunNonLayoutBehaviours(std::vector<int>& layoutBehaviours, bool& used);
    void RunLayoutPass(const std::vector<int>& layoutBehaviours, int64_t noted, bool used);
    void RunWindowBegin();
    void RunWindowEnd();
    void DispatchInput(int64_t noted, bool& used);
    void DispatchRepaint();
    void MoveKeyboardFocus(int direction);
    void StorePersistentState();

    GUIState& m_State;
    List<Behaviour> m_Behaviours;      // in the order they were added
    bool m_UsedMouseLastEvent = false;
    std::vector<OnGUINode> m_OnGUIList;  // rebuilt by every layout pass; storage kept
    std::vector<int> m_LayoutBehaviourStorage;  // the layout pass's instance IDs; storage kept
    double m_LastInputTime = 0.0;
    InputEvent m_LastEvent;  // the newest queued event of the frame; repaints are made from it
    int m_PersistentKeyboardControl = 0;
    int m_PersistentShowKeyboardFocus = 1;
    std::unique_ptr<GUIWindowList> m_PersistentWindows;
};

GUIEventDispatcher* GetGUIEventDispatcherPtr();
void SetGUIEventDispatcherPtr(GUIEventDispatcher* dispatcher);
// The dispatcher's last input time (seconds of real time); the text cursor
// blinks from it. 0 outside the module's lifetime.
double GetLastInputTime();
