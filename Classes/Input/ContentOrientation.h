#pragma once
// The orientation the engine view shows its content in (1 portrait,
// 2 portrait upside down, 3 landscape left, 4 landscape right; 0 not yet
// known), and the turn of a planar sensor vector into it so that scripts see
// axes that match the screen. The view sets it on the main thread; the
// accelerometer handler reads it on its queue's thread, so it is atomic.

int GetContentOrientation();
void SetContentOrientation(int orientation);

// Turns (x, y) into the content orientation read once now; z never changes.
void RemapToContentOrientation(float& x, float& y);
