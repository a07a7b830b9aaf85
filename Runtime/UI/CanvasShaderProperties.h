#pragma once
// The shader properties a canvas sets for each sub-batch (the UI shaders
// read them): the texture, what is added to its samples (white for
// alpha-only textures), whether to clip and the clip rectangle (xMin, yMin,
// xMax, yMax in root canvas space).
//
// Threading: the names are interned on the first call, which must come
// from the main thread (a batch build's start makes it); later calls may
// come from any thread.
#include <cstdint>

namespace UI
{
struct CanvasShaderProperties
{
    int32_t mainTex;           // "_MainTex"
    int32_t textureSampleAdd;  // "_TextureSampleAdd"
    int32_t useClipRect;       // "_UseClipRect"
    int32_t clipRect;          // "_ClipRect"
};
const CanvasShaderProperties& GetCanvasShaderProperties();
}
