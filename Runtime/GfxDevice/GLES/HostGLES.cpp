/*
 * Forwards each host service to the matching pointer of one process-wide hook table; with a
 * pointer unset, the service does nothing and reports true, or null for the current context.
 */
#include "Runtime/GfxDevice/GLES/HostGLES.h"

namespace {
GLESHostHooks g_Hooks;
}

void SetGLESHostHooks(const GLESHostHooks& hooks) { g_Hooks = hooks; }

bool GLESHostInitialize(int api) { return g_Hooks.initialize ? g_Hooks.initialize(api) : true; }
bool GLESHostAcquireContext() { return g_Hooks.acquireContext ? g_Hooks.acquireContext() : true; }

void GLESHostReleaseContext()
{
  if (g_Hooks.releaseContext)
    g_Hooks.releaseContext();
}

void GLESHostPresent()
{
  if (g_Hooks.present)
    g_Hooks.present();
}

void* GetCurrentGLESContext() { return g_Hooks.currentContext ? g_Hooks.currentContext() : nullptr; }
