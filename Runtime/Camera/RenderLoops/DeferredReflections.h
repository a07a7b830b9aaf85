#pragma once
// The deferred reflections pass of the deferred shading path: the default
// reflection drawn over the whole viewport into a reflections buffer, then
// every reflection probe's box, grown by its blend distance and drawn like
// a light volume (stencil marking when the box lies between the clip
// planes, front faces when it encloses the camera, a screen quad when it
// crosses both planes), least important and then smallest last; finally
// the buffer is composed into the lighting target.
//
// Threading: main thread. Ownership: the reflections buffer is a temporary
// of the render loop (slot 14); the reflections material is kept between
// frames until DestroyDeferredReflectionsMaterial.
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class ReflectionProbe;
class RenderLoop;
class RenderTexture;
struct DeferredLightingContext;

// Draw order of the probes: importance ascending, then the larger box
// (length of its half size) first.
struct ReflectionProbeDrawOrder
{
    bool operator()(const ReflectionProbe* a, const ReflectionProbe* b) const;
};

// Draws the reflections of the loop's camera into "Deferred Reflections"
// (with the camera target's depth and stencil) between the camera's events
// 21 and 22; returns it, or none (with an error) when the graphics
// settings name no reflections shader or the buffer cannot be made.
RenderTexture* RenderDeferredReflections(RenderLoop& loop, bool hdr, RenderSurfaceHandle cameraDepth);
// Adds the reflections buffer to the lighting target when the reflections
// shader has a second pass.
void ComposeDeferredReflections(RenderLoop& loop, bool hdr, RenderTexture* reflections,
                                const DeferredLightingContext& lighting);
void DestroyDeferredReflectionsMaterial();
