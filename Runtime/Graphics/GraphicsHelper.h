#pragma once
// Small drawing routines shared by the render paths: clearing the current
// render target (drawing the built-in clear shader's quad when only part
// of the target is the viewport and the device's own clear cannot be
// trusted for that), the textured quad of a full-target blit, and binding
// render surfaces with their pending load and store actions. No state.
//
// Threading: main thread (device calls go through GetGfxDevice).
#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class GfxDevice;
struct VertexChannelBindings;
namespace Quillform
{
class PropertySheet;
}

namespace GraphicsHelper
{
// The device's clear when the viewport is the whole target (or the device
// clears partial targets), else DrawClearQuad (depth and stencil unused then).
void Clear(uint32_t clearFlags, const float color[4], float depth, int stencil,
           const Quillform::PropertySheet* globalSheet);
} // namespace GraphicsHelper

// Draws a viewport-filling quad in `color` with pass flags & 7 of the clear
// shader; nothing without the clear shader or when its active sub-shader
// lacks its eight passes.
void DrawClearQuad(uint32_t clearFlags, const float color[4], const Quillform::PropertySheet* globalSheet);
// The clear of a device that must draw it inside a render pass already open
// (the Metal device's quad-clear hook): DrawClearQuad with the global
// properties; depth and stencil come from the clear shader's pass.
void ClearWithQuad(uint32_t clearFlags, const float color[4], float depth, int stencil);
// The quad of a blit: texture v runs 0..v upwards (downwards with `flip`).
void DrawQuadForBlit(GfxDevice& device, const VertexChannelBindings* bindings, bool flip, float u, float v);
// Binds `count` colour surfaces and `depth`, moving each surface's pending
// load and store actions into the set-up.
void SetRenderTargetsFromSurfaces(GfxDevice& device, int count, RenderSurfaceHandle* colors, RenderSurfaceHandle depth,
                                  int mipLevel, int cubeFace, int last);
