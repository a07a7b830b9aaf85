#pragma once
// The OpenGL ES display surface operations: the layer-backed system
// framebuffer, the off-screen target and multisample framebuffers, the depth
// (and stencil) renderbuffer, the engine surfaces that wrap them, and each
// frame's resolve, screenshot hook, blit onto the system buffers, discard of
// attachments that need not reach memory, and present. Which of them run
// when is decided by the display connection (DisplayManager.h).
//
// Threading: main thread only. Every operation makes the surface's context
// current for its GL work and restores the previous context afterwards.
// GL errors never stop an operation: each call is checked and reported.
#include "Classes/Kyvex/DisplaySurface.h"

// Capability flags, detected once when graphics come up.
struct GLESSurfaceCaps
{
    bool discard = false;
    bool packedDepthStencil = false;
};
const GLESSurfaceCaps& GetGLESSurfaceCaps();

// Detects the flags: all set on OpenGL ES 3; from the extensions on OpenGL ES 2.
void InitRenderingGLES();
std::shared_ptr<hostos::EaglContext> CreateGLESContext(const hostos::EaglContext* parent, int api);
bool SetCurrentGLESContext(hostos::EaglContext* context);
hostos::EaglContext* CurrentGLESContext();

// Switches to a context for a scope (only when it differs from the current
// one) and back at its end; the GL layer's cached state follows each switch.
class GLESContextScope
{
public:
    explicit GLESContextScope(hostos::EaglContext* context);
    explicit GLESContextScope(const KyvexDisplaySurfaceBase* surface);
    ~GLESContextScope();
    GLESContextScope(const GLESContextScope&) = delete;
    GLESContextScope& operator=(const GLESContextScope&) = delete;

private:
    hostos::EaglContext* m_Previous = nullptr;
    bool m_Switched = false;
};

// One glGetError; a code prints "OpenGLES error 0x%04X in %s:%i\n".
void CheckGLESError(const char* file, int line);

void CreateSystemBuffersGLES(KyvexDisplaySurfaceGLES* surface);
void DestroySystemBuffersGLES(KyvexDisplaySurfaceGLES* surface);
void CreateRenderBuffersGLES(KyvexDisplaySurfaceGLES* surface);
void DestroyRenderBuffersGLES(KyvexDisplaySurfaceGLES* surface);
void CreateDepthBufferGLES(KyvexDisplaySurfaceGLES* surface);
void DestroyDepthBufferGLES(KyvexDisplaySurfaceGLES* surface);
void CreateEngineSurfacesGLES(KyvexDisplaySurfaceGLES* surface);
void DestroyEngineSurfacesGLES(KyvexDisplaySurfaceGLES* surface);
void PreparePresentGLES(KyvexDisplaySurfaceGLES* surface);
void PresentGLES(KyvexDisplaySurfaceGLES* surface);
inline void StartFrameRenderingGLES(KyvexDisplaySurfaceGLES*) {}
inline void EndFrameRenderingGLES(KyvexDisplaySurfaceGLES*) {}
