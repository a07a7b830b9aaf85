#pragma once
// What render loops use of shadow maps: the per-camera cache of rendered
// maps (keyed by light instance ID), the service that starts, renders and
// collects shadow maps, the shadow keywords and the shadow fade values.
//
// The service is installed by whoever renders shadow maps; while none is
// installed, render loops draw without realtime shadows.
//
// Threading: main thread. Ownership: cached records hold temporary render
// textures that Clear hands back; jobs belong to the service until released.
#include <functional>
#include <map>

#include "Runtime/Foundation/Geometry/AABB.h"
#include "Runtime/Foundation/Memory/STLAllocator.h"
#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/Foundation/Math/Vector4.h"

class Light;
struct CullResults;
class RenderTexture;
struct CulledLight;
struct ShaderKeywordSet;

// A rendered shadow map: its texture, the world-to-shadow matrix of each
// cascade slot and the cascade split data.
struct alignas(16) CachedShadowMap
{
    RenderTexture* texture = nullptr; // first: the record is keyed by it for release
    Matrix4x4f worldToShadow[4];
    float splitDistances[5] = {};
    Vector4f splitSpheres[4];   // centre, radius squared
    int cascadeCount = 1;
};

// The camera's rendered shadow maps of one render, keyed by light instance
// ID (an ordered tree on the "Shadow" memory label). The cache is the one
// owner of the textures stored in it: Clear hands them back to the
// temporary render-texture pool, and an Insert that is refused (the light
// already has a record) hands back the refused record's texture at once,
// unless it is the very texture already stored.
class ShadowMapCache
{
public:
    // A new empty cache (the camera makes one at construction).
    static ShadowMapCache* Create();
    // Frees the nodes and the cache; the textures are not released here.
    static void Destroy(ShadowMapCache* cache);
    // The light's record, or null; a null light looks up instance ID 0.
    static const CachedShadowMap* Find(const ShadowMapCache& cache, const Light* light);
    // Stores a copy under the light's instance ID; when the light is present
    // the first record stays. False when refused.
    static bool Insert(ShadowMapCache& cache, const CachedShadowMap& record, const Light* light);
    // Gives every stored texture back to the pool (ascending light IDs) and
    // empties the cache.
    static void Clear(ShadowMapCache& cache);
    bool IsEmpty() const { return m_Records.empty(); }

private:
    using Records = std::map<int, CachedShadowMap, std::less<int>,
                             stl_allocator<std::pair<const int, CachedShadowMap>, kMemShadow>>;
    Records m_Records;
};

// A started shadow-map job (the header its job fills; owned by the service).
struct ShadowMapJobHeader;

class ShadowMapService
{
public:
    virtual ~ShadowMapService() = default;
    // Starts preparing the light's map (from the camera cull's caster
    // culling) for what is drawn within `visibleBounds`; null when there is
    // nothing to draw.
    virtual ShadowMapJobHeader* BeginShadowMap(CullResults& cullResults, const CulledLight& light,
                                               const MinMaxAABB& visibleBounds) = 0;
    // Waits for the job and renders the map into `out`; false when no texture could be made.
    virtual bool RenderShadowMap(ShadowMapJobHeader& job, CachedShadowMap& out) = 0;
    // Resolves a directional light's map into a screen-space mask; null when it cannot.
    virtual RenderTexture* CollectScreenSpaceShadows(const CulledLight& light, const CachedShadowMap& map) = 0;
    // The cascade vectors and matrices of a directional light's map.
    virtual void SetCascadeShaderState(const CachedShadowMap& map) = 0;
    virtual void ReleaseJob(ShadowMapJobHeader* job) = 0;
    virtual bool SupportsScreenSpaceShadows() const = 0;
};

ShadowMapService* GetShadowMapService();
void SetShadowMapService(ShadowMapService* service);

// SHADOWS_OFF on, the other shadow keywords off.
void SetShadowsOffKeywords(ShaderKeywordSet& keywords);
// The keywords of one shadowed light: SHADOWS_SCREEN for a screen-space
// mask, SHADOWS_CUBE for a point light's map, else SHADOWS_DEPTH, with
// SHADOWS_NATIVE where the device samples the map natively (for a mask,
// only when the service cannot collect masks); soft shadows when the
// light's type asks and `allowSoft`; split spheres for a shadowed
// directional light while the quality level's shadow projection is stable
// fit (1).
void SetShadowKeywords(ShaderKeywordSet& keywords, int lightType, int shadowType, bool screenSpace, bool allowSoft);

// Whether any of a world box lies closer than the shadow distance along the
// camera's view direction (objects wholly beyond it neither cast nor receive).
bool IsWithinShadowDistance(const AABB& bounds, const Vector3f& eye, const Vector3f& viewDirection,
                            float shadowDistance);

// The shadow fade centre and type (centre, 1) with a stable-fit sphere,
// else (camera position, 0); `radius` is the sphere's or the shadow distance.
struct ShadowFadeInputs
{
    Vector3f cameraPosition, viewDirection;
    float fieldOfView = 60.0f;
    bool orthographic = false;
    float shadowDistance = 0.0f;
    bool stableFit = true; // the quality level's shadow projection is 1
};
Vector4f GetShadowFadeCenterAndType(const ShadowFadeInputs& inputs, float& radius);

// The shadow sphere of a stable fit: it starts t x the shadow distance
// ahead of the camera and has radius (1 - t) x the shadow distance. False,
// with centre and radius untouched, for a close fit.
bool ComputeShadowSphere(const ShadowFadeInputs& inputs, Vector3f& center, float& radius);
// The sphere factor t (0.4 for an orthographic camera, else 0.4 x the raw
// value c = 1 - fieldOfView / 180, clamped to 0..0.4) and c itself.
struct ShadowSphereFactor
{
    float t = 0.0f, c = 0.0f;
};
ShadowSphereFactor GetShadowSphereFactor(bool orthographic, float fieldOfView);

// The shadow fade vector (1 - strength, farClip / shadowDistance,
// 1 / fadeRange, -fadeStart / fadeRange): shadows fade out over the last
// fifth of the shadow distance before `radius`. Without a radius
// (<= 0) nothing fades: (1 - strength, +inf, 0, 1). The render loops store
// it into _LightShadowData (the light's strength) and kyvex_LightmapFade
// (strength 1).
Vector4f ComputeShadowFadeParams(float farClip, float strength, float shadowDistance, float radius);
