#pragma once
// Preparing one light's shadow map for a camera render: BeginShadowMap
// decides on the main thread whether the light gets a map, its size and
// format, and its cascades, gathers the light's culled casters with their
// materials, and starts ShadowMapJob, which on a worker picks each
// caster's shadow-caster passes and computes every matrix the map needs
// (one spot view, six cube faces, or up to four cascades fitted to the view).
//
// The job reads only its header: the caster renderers, their world bounds
// and LOD fades, the light's placement and the camera's shadow record are
// copied into it on the main thread, so scripts that change the renderer
// scene before the map is drawn cannot pull the data from under it.
//
// Threading: BeginShadowMap on the main thread; ShadowMapJob once on a
// worker, writing only its header; readers wait on jobFence. Ownership: a
// header is reference counted (the count starts at 1) and deleted by its
// last Release; it points at the camera's culling results, which outlive it.
#include <cstdint>

#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Geometry/AABB.h"
#include "Runtime/Foundation/Jobs/JobTypes.h"
#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/Foundation/Math/Quaternion.h"
#include "Runtime/Foundation/Math/Vector4.h"
#include "Runtime/GfxDevice/GfxThreadSharedObject.h"
#include "Runtime/Lighting/ShadowCulling.h"
#include "Runtime/Lighting/ShadowMapSetup.h"

class BaseRenderer;
class Light;
class RenderTexture;
class Shader;
struct CullResults;
struct CulledLight;
namespace Kyvex
{
class Material;
}

// One culled caster: its renderer, where it was found, and its material
// slots' (material, shader) pairs in the header's materialPairs.
struct ShadowCasterSource
{
    BaseRenderer* renderer = nullptr;
    int32_t nodeListIndex = 0; // 0-4
    int32_t nodeIndex = 0;
    int32_t materialCount = 0;
    uint32_t pairOffset = 0;   // index of its first pair
    AABB bounds;               // the node's world bounds, copied when gathered
    float lodFade = 0.0f;      // the node's LOD fade, copied when gathered
};

struct ShadowMaterialPair
{
    Kyvex::Material* material = nullptr;
    Shader* shader = nullptr; // null for a null material
    uint32_t subsetIndex = 0; // the renderer's submesh for the slot, copied when gathered
};

// A caster with at least one shadow-caster pass.
struct ShadowCasterEntry
{
    AABB bounds;
    float lodFade = 0.0f;
    int32_t sourceIndex = 0;
    int32_t cascadeMask = 1;   // bit c: drawn into cascade (or view) c
    uint64_t firstPass = 0, endPass = 0;
};

struct ShadowCasterPass
{
    uint32_t subsetIndex = 0;    // the renderer's submesh for the material slot
    uint32_t subShaderIndex = 0;
    Shader* shader = nullptr;    // the camera's replacement shader when it has one
    Kyvex::Material* material = nullptr;
};

// What BeginShadowMap reads of the device and the quality level.
struct ShadowMapSettings
{
    int qualityShadows = 2;          // 0 none, 1 hard, 2 hard and soft
    int qualityShadowResolution = 1; // 0-3
    bool stableFit = true;           // shadow projection 1
    int qualityCascades = 1;
    float cascade2Split = 1.0f / 3.0f;
    Vector3f cascade4Split{1.0f / 15.0f, 0.2f, 7.0f / 15.0f};
    float nearPlaneOffset = 2.0f;
    bool screenSpaceShadows = false; // the device can resolve screen-space shadow masks
    ShadowMapSizeInputs device;      // video memory, limits, formats (light-dependent fields filled per light)
};
// The current device's and quality level's values.
ShadowMapSettings GetShadowMapSettings(bool screenSpaceShadows);

struct alignas(16) ShadowMapJobHeader : GfxThreadSharedObject
{
    CullResults* cullResults = nullptr;
    const CulledLight* visibleLight = nullptr;
    CameraShadowCullInfo cullInfo;
    MinMaxAABB visibleBounds;
    int32_t width = 0, height = 0;
    bool isCube = false;
    int32_t resolutionShift = 0;
    int32_t format = kShadowMapFormatShadowMap;
    MinMaxAABB casterBounds; // the casters that touch the camera frustum
    dynamic_array<ShadowCasterEntry, 16> casters{kMemShadow};
    dynamic_array<ShadowCasterPass, 16> passes{kMemShadow};
    int32_t lightType = 0;
    float range = 0.0f;
    int32_t shadowType = 0;
    float bias = 0.0f, normalBias = 0.0f;
    float spotAngle = 30.0f; // full cone, degrees
    Vector3f lightPosition;
    Vector3f lightForward{0.0f, 0.0f, 1.0f};
    Quaternionf lightRotation;
    dynamic_array<ShadowCasterSource, 16> casterSources{kMemShadow};
    dynamic_array<ShadowMaterialPair, 16> materialPairs{kMemShadow};
    Matrix4x4f worldToShadow[4];
    RenderTexture* shadowMap = nullptr; // set by rendering
    JobFence jobFence;
    ShadowCascadeData cascades[4];
    Vector4f splitSpheres[4];
    ShadowCascadeSplits splits;
    int32_t cascadeColumns = 0, cascadeRows = 0;
    int32_t tileWidth = 0, tileHeight = 0;
    int32_t cascadesDone = 0;
    int32_t cascadeCount = 0;
    Matrix4x4f cubeViews[6], cubeProjections[6];
    Vector3f cubeFaceDirections[6];
    Matrix4x4f spotView, spotProjection;
    // Copied from the settings for the job.
    bool stableFit = true;
    bool orthographic = false;
    float cameraNearClip = 0.3f;
    float sphereFactor = 0.0f;
    float nearPlaneOffset = 0.0f;
    Matrix4x4f implicitProjection, cameraToWorld;

protected:
    ~ShadowMapJobHeader() override = default;
};

// The light's map for this camera: null when nothing is drawn
// (`visibleBounds` empty), no caster was culled, the map would be too
// small or no format fits. Otherwise the job is started on jobFence.
// The light must have a caster-culling record in `cullResults`.
ShadowMapJobHeader* BeginShadowMap(CullResults& cullResults, const CulledLight& visibleLight,
                                   const MinMaxAABB& visibleBounds, const ShadowMapSettings& settings);
// The job body: casters and their passes, then the light type's matrices.
void ShadowMapJob(void* header);
