#pragma once
// The host's side of the OpenGL ES device: the device's host hooks (take
// the main context chosen with the rendering API, finish the main display's
// set-up, make its context the engine's and let the cameras take the
// screen's aspect; acquire and release that context; present through the
// application controller; name the current context), the host's display
// hooks, and the device's part of the frame loop and of start-up (the GPU
// version check).
//
// Without a main display (engine tests) the main context is the engine's.
// Threading: main thread, during start-up; the hooks on the device's thread.

// Installs the hooks above; the engine modules' installation calls it.
void InstallGraphicsHost();
// Creates the device for the API the host selected; false when none was made.
bool CreateGraphicsDeviceForHostAPI();
