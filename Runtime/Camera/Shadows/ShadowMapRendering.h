#pragma once
// Drawing a prepared shadow map and the shader state receivers read:
// RenderShadowMap draws a header's casters into a temporary render texture
// named "Shadowmap" (six cube faces for a point light, one tile per cascade
// for a directional light, one view for a spot light); DrawShadowCasters
// sorts one view's caster draws so that equal material state and meshes
// follow each other and batch, front to back within a state;
// SetCascadeShaderState loads the cascade vectors and matrices.
//
// The light's command buffers run at its light events: before the shadow
// map's casters (once, after the first clear), after the map, and on both
// sides of collecting a directional map into a screen-space mask. Every
// view's caster draws add to the device's shadow-caster count.
//
// Device state changed while drawing (wireframe, back-face mode, user depth
// bias, forced cull mode, view and world matrices) is restored or reset
// before the calls return; the render target and built-in vectors stay as
// left.
//
// Threading: main thread; RenderShadowMap waits on the header's job fence
// first. Ownership: the returned texture belongs to the caller, who gives
// it to the camera's shadow-map cache or back to the pool.
#include <cstdint>

#include "Runtime/Camera/Shadows/ShadowMapJob.h"

class Camera;
class GfxDevice;
class Light;
class RenderTexture;
class Shader;
struct GlobalShaderState;
struct ShaderKeywordSet;

// The sort key of one caster draw, from the most significant bit: the
// two-sided flag, the low 31 bits of the material's shadow-caster state
// hash, the low 16 bits of the mesh identifier, two zero bits and 14 bits
// of depth (0..1, clamped).
uint64_t ShadowCasterSortKey(bool twoSided, uint32_t stateHash, uint32_t meshID, float depth);

// Draws the casters whose cascade mask has bit `cascadeIndex` with their
// shadow-caster passes, sorted by key and batched.
void DrawShadowCasters(int cascadeIndex, const CameraShadowCullInfo& cullInfo, GlobalShaderState& passContext,
                       const ShadowMapJobHeader& header);

// The map of a prepared header, or null when no texture could be made
// (nothing is drawn then).
RenderTexture* RenderShadowMap(ShadowMapJobHeader& header, GlobalShaderState& passContext);

// A directional light's map resolved into a screen-sized texture named
// "Screenspace ShadowMap" by the hidden shader
// "Hidden/Internal-PrePassCollectShadows" (soft shadows take its
// "PCF_5x5" sub-shader where soft shadows are available and the device is
// able). Gives the map back to the pool unless the camera renders in
// stereo (the second eye needs it). Null without the shader or a texture.
RenderTexture* CollectScreenSpaceShadows(Camera& camera, const Light& light, RenderTexture* shadowMap, int shadowType,
                                         GlobalShaderState& passContext);

// The collect shader's sub-shader: the one whose "ShadowmapFilter" tag is
// "PCF_5x5" for soft shadows (type 2) when they are available and the
// device's shader level is above 29, else 0.
int ChooseCollectSubShader(const Shader& shader, int shadowType);

// _World2Shadow1..3, the split distances, spheres and squared radii, the
// cascade scales, and SHADOWS_SINGLE_CASCADE below two cascades.
void SetCascadeShaderState(GfxDevice& device, const Matrix4x4f (&worldToShadow)[4], int cascadeCount,
                           const float (&splitDistances)[5], const Vector4f (&splitSpheres)[4],
                           ShaderKeywordSet& keywords);

// False on an OpenGL ES 2.0 device; otherwise the quality level allows soft
// shadows and its shadow distance is above 0.
bool SoftShadowsAvailable();
