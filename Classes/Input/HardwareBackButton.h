#pragma once
// The device's hardware back key, where its profile says it has one: a press
// reaches the input manager as the Escape key (key code 27), down and up
// before the next frame, so that scripts read it with GetKeyDown in that
// frame. A device without the key ignores the press (and says so once).
// Threading: main thread only, between frames.

// True when the device's profile has a back key.
bool HasHardwareBackButton();
void PressHardwareBackButton();
