#pragma once
// The opaque pass of a camera frame by rendering path: vertex lit and
// forward draw the opaque list themselves; deferred shading and the light
// pre-pass draw what their shaders support and hand the rest back to the
// forward loop as leftovers (deferred shading draws them with fog off).
//
// Threading: main thread (inside DoRenderLoop).
#include "Runtime/Camera/RenderLoops/DeferredShadingLoop.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"

enum RenderPath : int
{
    kRenderPathVertexLit = 0,
    kRenderPathForward = 1,
    kRenderPathLightPrePass = 2,
    kRenderPathDeferred = 3,
};

// Draws the opaque list by path; a deferred path reports its leftovers and
// depth textures in `outputs`.
void RenderOpaqueObjects(RenderLoop& loop, int renderingPath, DeferredOutputs& outputs);
// Adds `list` to the depth textures of a deferred path (see
// CameraDepthTextures.h) with the cull results' replacement shader.
void AddLeftoversToDepthTextures(RenderLoop& loop, const DeferredOutputs& outputs, const RenderObjectDataList& list,
                                 bool leftoverCall);
