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
#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/Foundation/Math/Vector4.h"

class RenderTexture;
struct CulledLight;
struct ShaderKeywordSet;

// A rendered shadow map: its texture, the world-to-shadow matrix of each
// cascade slot and the cascade split data.
struct CachedShadowMap
{
    RenderTexture* texture = nullptr;
    Matrix4x4f worldToShadow[4];
    float splitDistances[5] = {};
    Vector4f splitSpheres[4];   // centre, radius squared
    int cascadeCount = 1;
};

class ShadowMapCache
{
public:
    // The light's record, or null (instance ID 0 finds nothing).
    const CachedShadowMap* Find(int lightInstanceID) const;
    // Keeps the first record stored for a light.
    void Insert(const CachedShadowMap& record, int lightInstanceID);
    // Hands every stored texture to `release` (ascending light IDs) and empties the cache.
    void Clear(const std::function<void(RenderTexture*)>& release);
    bool IsEmpty() const { return m_Records.empty(); }

private:
    std::map<int, CachedShadowMap> m_Records;
};

// A started shadow-map job (owned by the service).
struct ShadowMapJob;

class ShadowMapService
{
public:
    virtual ~ShadowMapService() = default;
    // Starts preparing the light's map for receivers within `receiverBounds`;
    // null when there is nothing to draw.
    virtual ShadowMapJob* BeginShadowMap(const CulledLight& light, const MinMaxAABB& receiverBounds) = 0;
    // Waits for the job and renders the map into `out`; false when no texture could be made.
    virtual bool RenderShadowMap(ShadowMapJob& job, CachedShadowMap& out) = 0;
    // Resolves a directional light's map into a screen-space mask; null when it cannot.
    virtual RenderTexture* CollectScreenSpaceShadows(const CulledLight& light, const CachedShadowMap& map) = 0;
    // The cascade vectors and matrices of a directional light's map.
    virtual void SetCascadeShaderState(const CachedShadowMap& map) = 0;
    virtual void ReleaseJob(ShadowMapJob* job) = 0;
    virtual bool SupportsScreenSpaceShadows() const = 0;
    virtual bool UsesCascades() const = 0;
};

ShadowMapService* GetShadowMapService();
void SetShadowMapService(ShadowMapService* service);

// SHADOWS_OFF on, the other shadow keywords off.
void SetShadowsOffKeywords(ShaderKeywordSet& keywords);
// The keywords of one shadowed light: SHADOWS_SCREEN for a screen-space
// mask, SHADOWS_CUBE for a point light's map, else SHADOWS_DEPTH; soft
// shadows when the light's type asks and `allowSoft`.
void SetShadowKeywords(ShaderKeywordSet& keywords, int lightType, int shadowType, bool screenSpace, bool allowSoft,
                       bool splitSpheres);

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
