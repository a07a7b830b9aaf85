#pragma once
// The grab textures of the camera being rendered, and the hash materials
// keep of a pass's program parameter values. Grab passes (Pass::Apply) take
// their textures from the temporary render-texture pool; the render loop
// gives them back when a camera has finished rendering.
//
// Threading: main thread; the list is not locked.
#include <cstdint>

#include "Runtime/Shaders/ShaderKeywords.h"

struct GlobalShaderState;
class RenderTexture;

namespace Quillform
{
class PropertySheet;
struct Pass;

// The texture grabbed for `textureName` (-1: the default grab texture), or null.
RenderTexture* GetGrabPassTexture(int32_t textureName);
// Returns the default grab texture and every named one to the pool.
void ReleaseGrabPassTextures();
// Drops the textures after the pool's textures went away with the device
// (they are handed back so that the pool does not count them as taken).
void ForgetGrabPassTextures();
// A hash of the pass, the keyword set and the values its chosen variants read.
uint32_t ComputeProgramParameterHash(Pass& pass, const ShaderKeywordSet& keywords, const PropertySheet* sheet,
                                     GlobalShaderState& global);
} // namespace Quillform
