#pragma once
// The player settings the host reads while it sets up its views, surfaces and
// sensors, one value per query. Without a player settings manager every
// query answers 0 (false): no surface option, no autorotation by the
// system, the native resolution and no accelerometer. The host's fallback
// font names are served by the system fonts (GetFallbackFontNames).
// Threading: main thread only.

bool GetDisableDepthAndStencilBuffers();
bool GetUseOSAutorotation();
int GetTargetResolution();
// Samples per second; none when 0 or less.
int GetAccelerometerFrequency();
