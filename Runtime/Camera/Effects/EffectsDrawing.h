#pragma once
// What the screen-space effects (flares, halos, GUI textures) share: their
// 24-byte vertex (position, packed colour, one uv: the default layout of
// channel mask 13), drawing a dynamic-buffer chunk of it with a pass's
// channel bindings, the linearisation of a packed gamma colour, and the
// hidden materials they make for built-in shaders.
// Threading: main thread.
#include <cstdint>

#include "Runtime/Foundation/Color/Color.h"

class GfxDevice;
struct DynamicVBOChunk;
struct VertexChannelBindings;
namespace Kyvex
{
class Material;
}

constexpr uint32_t kEffectVertexChannels = 13; // position, colour, uv0
constexpr uint32_t kEffectVertexStride = 24;

struct GlobalShaderState;
// Pass `pass` of the material's active sub-shader; the pass's channel
// bindings, null when nothing was applied.
const VertexChannelBindings* SetEffectPass(Kyvex::Material& material, int pass, GlobalShaderState& state);
// Draws the whole released chunk with the default layout for `bindings`.
void DrawEffectChunk(GfxDevice& device, const DynamicVBOChunk& chunk, const VertexChannelBindings& bindings);
// Red, green and blue from sRGB to linear, rounded back to bytes; alpha kept.
ColorRGBA32 LinearizeColor(ColorRGBA32 color);
// A material (hide flags 61) of the shader the script mapper knows by
// `shaderName`; null when it does not.
Kyvex::Material* CreateEffectMaterial(const char* shaderName);
