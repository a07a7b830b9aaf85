#pragma once
// The host shell's OpenGL ES services as the device sees them: creating the
// master context and making it current, releasing it, presenting a frame and
// naming the current context. The host fills the table when it chooses the
// rendering API (the player over its EAGL-style contexts; tests the same
// way); without a host every service does nothing and reports success, so
// the device runs on whatever context is current.
//
// Threading: filled on the main thread before the device is created; called
// on the device's thread.

struct GLESHostHooks
{
  // Creates the master context for API 2 or 3 (a screen-sized drawable) and
  // makes it current.
  bool (*initialize)(int api) = nullptr;
  bool (*acquireContext)() = nullptr;   // master context current on this thread
  void (*releaseContext)() = nullptr;   // no context current on this thread
  // Shows the frame (the figures went to the host's present path before).
  void (*present)() = nullptr;
  void* (*currentContext)() = nullptr;  // the native context current on this thread
};

void SetGLESHostHooks(const GLESHostHooks& hooks);

bool GLESHostInitialize(int api);
bool GLESHostAcquireContext();
void GLESHostReleaseContext();
void GLESHostPresent();
void* GetCurrentGLESContext();
