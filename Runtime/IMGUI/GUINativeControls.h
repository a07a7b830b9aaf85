#pragma once
// The two controls implemented natively: the button and the label. They run
// once per event of a GUI pass, like every immediate-mode control, and act by
// the type the event has for them: a press inside makes the button hot, the
// hot button's release clicks it when the mouse is still inside, space on
// the keyboard control clicks it too; only a repaint draws.
//
// Drawing belongs to the styles: the caller passes the drawing of the
// control's style and content, called on repaint only (with the button's
// control ID, so that the style can show its hover, active and focus states).
// Threading: main thread only, inside an OnGUI call.
#include <functional>

class GUIState;
struct Rectf;

// Control-ID hint of every native button (focus type 0: Tab skips it).
constexpr int kNativeButtonHint = 0x77471352;

// True when the button was clicked in this event.
bool DoButton(GUIState& state, const Rectf& rect, const std::function<void(int controlID)>& draw);
void DoLabel(GUIState& state, const std::function<void()>& draw);
