#pragma once
// The host shell's graphics: the OpenGL ES host services over an EAGL-style
// context whose pbuffer has the screen's pixel size (framebuffer 0 is the
// back buffer), the creation of the graphics device for the chosen rendering
// API, and the device's part of the frame loop and of start-up (the GPU
// version check).
//
// Threading: main thread, during start-up.

// Installs the host services and the device's loop and start-up hooks.
void InstallGraphicsHost();
// Creates the device for `renderingAPI` (2 OpenGL ES 2, 3 OpenGL ES 3, 4 Metal)
// and describes the back buffer to it; false when no device was created.
bool StartGraphicsDevice(int renderingAPI);
