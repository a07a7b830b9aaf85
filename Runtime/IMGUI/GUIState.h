#pragma once
// GUIState: the one process-wide record every GUI binding acts on while an
// OnGUI call runs: the current event, keyboard focus, the GUI colours, the
// enabled and changed flags, the drawing depth, the clip stack and GUI
// matrix, the window list and the control-ID list of the call in progress.
// The dispatcher fills the persistent part (keyboard focus, focus display,
// the window list) before every dispatch and stores it back afterwards;
// colours, enabled, changed and depth are reset by every OnGUI call.
//
// The state owns its current event until the managed event class points it
// at an event of its own (SetNativeEvent), and the window list while it holds
// it; it never owns the control-ID list or the GUIControlState, which live as
// long as the module.
// Threading: main thread only; re-entered by window functions (onGUIDepth
// counts the nesting).
#include <cstdint>
#include <memory>
#include <vector>

#include "Runtime/Foundation/Color/Color.h"
#include "Runtime/IMGUI/GUIClip.h"
#include "Runtime/IMGUI/GUIControlIDs.h"
#include "Runtime/Player/Input/InputEvent.h"

struct GUIWindowList;

class GUIState
{
public:
    explicit GUIState(GUIControlState& controls);
    ~GUIState();
    GUIState(const GUIState&) = delete;
    GUIState& operator=(const GUIState&) = delete;

    // Installs the list of the OnGUI call that begins and resets the per-call fields.
    void BeginOnGUI(ControlIDList& idList);
    void EndOnGUI();
    // Lets the managed event class pick up the master event, then copies
    // `event` into the current event.
    void MakeEventCurrent(const InputEvent& event);
    // Points the current event at `event` (owned by the caller), dropping an
    // event the state owned.
    void SetNativeEvent(InputEvent* event);
    // Moves keyboard focus as Tab (forward) or Shift+Tab does over `lists`.
    void CycleKeyboardControl(const std::vector<ControlIDList*>& lists, bool forward);

    int keyboardControl = 0;  // control with keyboard focus; 0 = none
    std::unique_ptr<GUIWindowList> windows;  // made by the first window declared; null before
    ColorRGBAf color = ColorRGBAf(1, 1, 1, 1);            // tints everything drawn
    ColorRGBAf backgroundColor = ColorRGBAf(1, 1, 1, 1);  // style backgrounds (times color)
    ColorRGBAf contentColor = ColorRGBAf(1, 1, 1, 1);     // text and images (times color)
    int enabled = 1;            // 0/1: controls react to input only when 1
    int changed = 0;            // 0/1: set by a control whose value changed
    int depth = 0;              // drawing order of the behaviour whose OnGUI ran last
    int showKeyboardFocus = 1;  // 0/1
    ControlIDList* currentIDList = nullptr;  // the OnGUI call's list; null outside OnGUI
    GUIClipState clipState{*this};
    int mouseUsed = 0;  // 0/1: the GUI used the mouse during the current event
    GUIControlState* controlState;
    InputEvent* currentEvent;
    bool ownsCurrentEvent = true;
    int onGUIDepth = 0;  // OnGUI or window calls in progress
    float pixelsPerPoint = 1.0f;
};

// The module's state; GetGUIStatePtr is null outside the module's lifetime.
GUIState& GetGUIState();
GUIState* GetGUIStatePtr();
void SetGUIStatePtr(GUIState* state);
