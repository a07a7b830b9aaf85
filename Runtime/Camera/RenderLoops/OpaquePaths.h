#pragma once
// The opaque pass of a camera frame by rendering path: vertex lit and
// forward draw the opaque list themselves; deferred shading and the light
// pre-pass draw what their shaders support and hand the rest back to the
// forward loop as leftovers (deferred shading draws them with fog off).
//
// Threading: main thread (inside DoRenderLoop).
#include "Runtime/Camera/RenderLoops/RenderLoop.h"

enum RenderPath : int
{
    kRenderPathVertexLit = 0,
    kRenderPathForward = 1,
    kRenderPathLightPrePass = 2,
    kRenderPathDeferred = 3,
};

void RenderOpaqueObjects(RenderLoop& loop, int renderingPath);
