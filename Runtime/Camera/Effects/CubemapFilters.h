#pragma once
// Cubemap filtering for reflection probes: blending two cube textures into a
// cube render texture, face by face and level by level, with the built-in
// "Hidden/CubeBlend" shader drawn as full-face quads whose texture
// coordinates are the directions through the face's corners.
//
// Threading: main thread. The filter materials are created on first use
// (hidden, owned by the object model) and forgotten at engine clean-up.
class RenderTexture;
class Texture;
namespace Kyvex
{
class Material;
}

// Blends `a` and `b` into every face and level of `destination` by `t`
// (clamped to 0..1); false without the blend shader.
bool BlendCubemap(Texture* a, Texture* b, RenderTexture& destination, float t);

// Draws one face quad of level `mip` of `target` at depth `depth` with the
// pass currently applied (`material`'s pass 0 is applied first).
void DrawCubeFace(Kyvex::Material& material, RenderTexture& target, int mip, int face, float depth);

// Engine clean-up.
void ForgetCubemapFilterMaterials();
