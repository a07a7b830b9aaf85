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

// Blurs the mip chain of `source` for rough reflections, ping-ponging with
// `work` (both cube render textures of one size W with mips): level i is
// blurred from level i - 1 with a radius that doubles each level, levels
// outside first..last are skipped, and with `final` set the levels are then
// rebuilt from the blurred chain by roughness. Options bit 0 keeps level
// first - 1 out of the work texture. -1 without a texture or filter shader;
// otherwise 1 when face 5 was finished (the chain is then trilinear), else 0.
int FilterCubemap(RenderTexture* source, RenderTexture* work, int options, int faceMask, int first, int last,
                  bool final);

// Draws one face quad of level `mip` of `target` at depth `depth` with the
// pass currently applied (`material`'s pass 0 is applied first, with
// "_DrawLevel" = `mip`).
void DrawCubeFace(Kyvex::Material& material, RenderTexture& target, int mip, int face, float depth);

// Engine clean-up.
void ForgetCubemapFilterMaterials();
