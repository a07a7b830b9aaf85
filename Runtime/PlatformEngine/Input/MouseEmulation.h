#pragma once
// The mouse of a device without one, made from the published touches once
// per frame: the first three active touches hold mouse buttons 0 to 2 (while
// the input manager's mouseFromTouches is set), the mean of all published
// touches is the mouse position, and the first two touches give the GUI its
// mouse-move, drag, down and up events. A touch that begins in the frame
// step in which the touch holding its button ends (two taps close together)
// releases the button and presses it again, so every tap is a click. The
// state kept between frames lives for the whole process.
// Threading: main thread only, inside the touch frame step.

class InputEvent;

void EmulateMouseFromTouches();
// There is never a mouse on this platform.
bool IsMousePresent();

void SendTouchMouseEvents(const bool down[2]);
void FillMouseEventFromTouches(InputEvent& event);
void SendMouseButtonEvent(int button, bool down);
