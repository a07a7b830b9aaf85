#pragma once
// The two controls implemented natively: the button and the label. They run
// once per event of a GUI pass, like every immediate-mode control, and act by
// the type the event has for them: a press inside makes the button hot, the
// hot button's release clicks it when the mouse is still inside, space on
// the keyboard control clicks it too; only a repaint draws.
//
// Both draw their style with their content: the button in the states its
// control ID gives it (hover, pressed, focused), the label in none.
// Threading: main thread only, inside an OnGUI call.
class GUIState;
struct GUIContent;
struct GUIStyle;
struct Rectf;

// Control-ID hint of every native button (focus type 0: Tab skips it).
constexpr int kNativeButtonHint = 0x77471352;

// True when the button was clicked in this event.
bool DoButton(GUIState& state, const Rectf& rect, const GUIContent& content, const GUIStyle& style);
void DoLabel(GUIState& state, const Rectf& rect, const GUIContent& content, const GUIStyle& style);
