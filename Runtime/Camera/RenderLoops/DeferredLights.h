#pragma once
// How the deferred paths light the screen one light at a time: each light
// is drawn as a screen rectangle or as a volume mesh (sphere, pyramid) with
// a light material that reads the buffers written before (G-buffer or
// normals buffer, depth). The stencil buffer decides which pixels a light
// touches; while the deferred paths run they own it:
//   bit 7  geometry present (background pixels are 0 and never lit)
//   bit 6  not lightmapped
//   bit 5  beyond the shadow distance
//   bit 4  volume marking (set by a light's marking draw, cleared as lit)
//   bits 3-0  the first four layers some light excludes (LayerStencilMap)
// Also here: the layer-to-stencil mapping, the list of lights to draw with
// their shadow-map jobs, the light-volume meshes and the screen quad whose
// texture coordinates carry the view rays.
//
// Threading: main thread. Ownership: the light-volume meshes are built-in
// resources (never freed here); shadow jobs belong to the shadow service
// until ReleaseActiveLights.
#include <cstdint>
#include <vector>

#include "Runtime/Foundation/Geometry/AABB.h"
#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/Foundation/Math/Rect.h"
#include "Runtime/Foundation/Math/Vector4.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class Camera;
class GfxDevice;
class Mesh;
class RenderLoop;
class RenderTexture;
class Texture;
struct CachedShadowMap;
struct CulledLight;
struct CulledLightSet;
struct CullResults;
struct GlobalShaderState;
struct ShadowMapJobHeader;
struct VertexChannelBindings;
namespace Kyvex
{
class Material;
}

// Stencil bits of the deferred paths.
constexpr uint32_t kStencilGeometry = 128;
constexpr uint32_t kStencilNotLightmapped = 64;
constexpr uint32_t kStencilBeyondShadowDistance = 32;
constexpr uint32_t kStencilVolumeMark = 16;
constexpr uint8_t kGeometryStencilWriteMask = 239; // all but the marking bit

// Compare functions, stencil operations and cull modes of the device's state descriptions.
enum DeferredStateValues : uint8_t
{
    kCompareEqual = 3,
    kCompareLessEqual = 4,
    kCompareGreater = 5,
    kCompareNotEqual = 6,
    kCompareAlways = 8,
    kStencilKeep = 0,
    kStencilZero = 1,
    kStencilReplace = 2,
    kStencilInvert = 5,
    kCullOff = 0,
    kCullFront = 1,
    kCullBack = 2,
};

// The first four layers of a mask get the stencil bits 3, 2, 1, 0 in order.
struct LayerStencilMap
{
    uint32_t mask = 0;
    int8_t bits[32];  // stencil bit of each layer, -1 for none
    int count = 0;
};
LayerStencilMap BuildLayerStencilMap(uint32_t excludedLayers);
// The complement of the AND of the culling masks of the light manager's
// lights (lights with mask 0 are skipped).
uint32_t GetLayersExcludedByLights();
// The stencil value of a layer (0 when not mapped).
uint32_t GetLayerStencilBits(const LayerStencilMap& map, int layer);
// The OR of the stencil bits of the layers a light's culling mask excludes.
uint32_t GetLightStencilExclusionBits(uint32_t lightCullingMask, const LayerStencilMap& map);

// One light to draw, with its shadow map job or cached map.
struct ActiveLight
{
    const CulledLight* light = nullptr;
    ShadowMapJobHeader* job = nullptr;
    const CachedShadowMap* cached = nullptr;
};
struct ActiveLights
{
    std::vector<ActiveLight> lights; // drawn in order, then the main light
    ActiveLight main;
};
// The cull results' on-screen lights (the main light kept apart); shadow
// jobs start for shadowed lights not cached yet when `qualityShadows` is not 0.
void PrepareActiveLights(CullResults& cullResults, const MinMaxAABB& receiverBounds, int qualityShadows,
                         Camera& camera, ActiveLights& out);
void ReleaseActiveLights(ActiveLights& lights);

// The built-in meshes the volumes are drawn with; a missing one makes
// DrawLightVolume fall back to a screen quad.
struct LightVolumeMeshes
{
    Mesh* icosahedron = nullptr;
    Mesh* icosphere = nullptr;
    Mesh* pyramid = nullptr;
    Mesh* cube = nullptr;
};
// Resolved once from the built-in resources; a missing mesh logs one error.
const LightVolumeMeshes& LoadLightVolumeMeshes();
// Tests replace the resolved meshes (null entries: missing).
void SetLightVolumeMeshesForTests(const LightVolumeMeshes* meshes);

// The state one lighting pass shares between its lights.
struct DeferredLightingContext
{
    Camera* camera = nullptr;
    RenderLoop* loop = nullptr;
    Kyvex::Material* material = nullptr; // the light material
    bool prePass = false;                // light pre-pass: lights go into the light buffer
    bool hdr = false;
    int qualityShadows = 0;
    LayerStencilMap layers;
    Vector4f shadowFade;                 // the camera's fade values for strength 1
    bool leftoversReceiveShadows = false;
    RenderSurfaceHandle lightingColor = nullptr; // the lighting target's colour surface
    RenderTexture* lightingTexture = nullptr;    // its owner (null: the back buffer)
    RenderSurfaceHandle depth = nullptr;         // the camera target's depth surface
    RenderTexture* lightBuffer = nullptr;        // light pre-pass: made by the first light
    Matrix4x4f savedView, savedProjection;       // the camera's matrices
};

// Draws one light into the lighting target (deferred shading) or into the
// light buffer (light pre-pass, which it creates on the first light).
void RenderDeferredLight(DeferredLightingContext& context, const ActiveLight& light);
// Draws every active light, the main light last, after the camera's
// before-lighting command buffers; keeps the camera's matrices in the
// context and restores them on the device afterwards.
void RenderDeferredLights(DeferredLightingContext& context, const ActiveLights& lights);

// The mesh of a point or spot light's volume (none for other lights or
// when the built-in mesh is missing).
Mesh* VolumeMeshOf(const CulledLight& light);
// Draws the light's volume: a screen quad over its rectangle for directional
// and area lights and for `asQuad`; a pyramid for spot lights; a sphere
// (icosphere when the rectangle is taller than a quarter of the viewport,
// else icosahedron) for point lights.
void DrawLightVolume(Camera& camera, const CulledLight& light, bool asQuad, const VertexChannelBindings& channels);
// One quad over (x0..x1, y0..y1) of the viewport at camera depth `depth`,
// its texture coordinates the camera-space points of its corners.
void DrawScreenQuadWithRays(Camera& camera, const VertexChannelBindings& channels, float x0, float x1, float y0, float y1,
                            float depth);
// Applies the default material's first pass with colour writes off, no
// culling, depth test less-or-equal without writes and a stencil that
// inverts bit 4 on depth failure; returns its channel bindings.
const VertexChannelBindings* MarkLightVolumeStencil(GfxDevice& device, GlobalShaderState& global,
                                                    uint32_t exclusionBits, uint32_t referenceBits);
// "_LightTexture0" of `material` = the light's cookie or the render
// settings' spot cookie; returns that texture.
Texture* SetupLightCookie(const CulledLight& light, Kyvex::Material& material);

// Applies pass `pass` of the material's active sub-shader; null when it has none.
const VertexChannelBindings* ApplyActivePass(Kyvex::Material& material, int pass, GlobalShaderState& global);

// Device state shortcuts (interned by the device).
void SetStencil(GfxDevice& device, bool enabled, uint8_t compare, uint8_t passOp, uint8_t failOp, uint8_t depthFailOp,
                uint8_t readMask, uint8_t writeMask, int reference);
void SetDepthAndCull(GfxDevice& device, uint8_t compare, bool write, int cull);
void SetStencilDisabled(GfxDevice& device);
void SetColorWrites(GfxDevice& device, bool on);
