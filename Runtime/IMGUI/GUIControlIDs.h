#pragma once
// Control IDs, hot and keyboard control, and event filtering. Immediate-mode
// controls have no objects: a control is known by the integer ID it asks for
// each time its code runs. A ControlIDList (one per behaviour, one per
// window) remembers the hints asked for in order of first appearance, so that
// the same controls asked for in the same order get the same IDs in every
// event pass and every frame; during key-down passes it also records which
// controls can take keyboard focus, so that Tab can move focus.
//
// IDs come from one process-wide counter (GUIControlState) and are never
// reused. A list owns its entries; whoever made the list owns the list.
// Threading: main thread only.
#include <cstddef>
#include <cstdint>
#include <vector>

class GUIState;
class InputEvent;

struct GUIControlState
{
    int nextControlID = 1;  // every new ID takes it and increments it
    int hotControl = 0;     // the control that captured the mouse; 0 = none
    int hoverAllowed = 1;   // 0 while a window not under the mouse draws
};

struct ControlIDEntry
{
    int hint;
    int id;
    bool focusable;
};

struct ControlIDList
{
    // Keyboard-control bookkeeping of one pass.
    enum TabState { kBeforeKeyboardControl = 1, kAtKeyboardControl = 2, kAfterKeyboardControl = 3 };

    int tabState = kBeforeKeyboardControl;
    int firstFocusable = -1;     // first keyboard-focusable control of this pass
    int lastFocusable = -1;      // last keyboard-focusable control of this pass
    int previousFocusable = -1;  // last focusable control before the keyboard control
    int nextFocusable = -1;      // first focusable control after the keyboard control
    bool hasKeyboardControl = false;  // the keyboard control was met in this pass
    std::vector<ControlIDEntry> entries;  // kept between passes
    size_t cursor = 0;                    // index after the entry matched last

    // Resets the per-pass fields; the entries stay.
    void BeginPass();
};

// The control ID for a hint. Outside any OnGUI call the counter's next value;
// in a used event -1 (nothing recorded). focusType 1 and values above 2 are
// keyboard-focusable.
int GetControlID(GUIState& state, int hint, int focusType);

// The event's type as the GUI's controls see it: mouse presses outside the
// current clip rectangle read as 11 (ignore); with the GUI disabled every
// type but repaint, layout and used does.
int64_t GetEventType(const GUIState& state, const InputEvent& event);
// GetEventType, except that while a control is hot, mouse and key events go
// only to controls under the mouse, to the hot control (and, for keys, to the
// keyboard control).
int64_t GetTypeForControl(const GUIState& state, const InputEvent& event, int id);

// The control Tab (forward) or Shift+Tab moves keyboard focus to over the
// lists of one key-down pass, in order; 0 when no list has a focusable control.
int NextKeyboardControl(const std::vector<ControlIDList*>& lists, bool forward);
