#pragma once
// The shadow side of one forward render-loop call: which shadow-casting
// lights fall on which objects (gathered while the loop emits its passes),
// the shadow map of each such light (from the camera's shadow-map cache or
// rendered through the shadow-map service before the object loop), the
// screen-space mask of directional lights, and the receiver values a pass
// reads to sample a light's shadows.
//
// The first shadow-casting main light met during emission is held apart as
// the main shadowed light; the others are kept in a list.
//
// Threading: main thread. Ownership: records live for one loop call; jobs
// are handed back to the service by ReleaseShadowJobs; textures belong to
// the cache (or, for stereo masks, are temporaries released after drawing).
#include <functional>
#include <vector>

#include "Runtime/Foundation/Geometry/AABB.h"
#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/Lighting/ShadowMaps.h"

class GfxDevice;
class RenderTexture;
struct CulledLight;
struct ShaderKeywordSet;

struct ShadowedLight
{
    const CulledLight* light = nullptr;
    RenderTexture* texture = nullptr;        // shadow map or screen-space mask
    Matrix4x4f worldToShadow;
    MinMaxAABB receiverBounds;               // empty until a receiver is added
    const CachedShadowMap* cached = nullptr; // found in the camera's cache
    ShadowMapJobHeader* job = nullptr;
    bool temporaryTexture = false;           // released after drawing

    bool HasMapOrJob() const { return cached != nullptr || job != nullptr; }
};

// What the shadow steps read of the camera and the frame.
struct ForwardShadowContext
{
    GfxDevice* device = nullptr;
    ShaderKeywordSet* keywords = nullptr;
    ShadowMapService* service = nullptr;
    ShadowMapCache* cache = nullptr;
    CullResults* cullResults = nullptr; // the camera's cull (its caster culling)
    Matrix4x4f worldToCamera;
    float farClip = 1000.0f;
    float shadowDistance = 0.0f;  // the quality level's
    float fadeDistances[2] = {};  // first and second shadow fade distances
    bool stereo = false;
    bool allowSoftShadows = true;
    // Makes the camera's target current again for drawing (flags as the
    // camera's render set-up takes them); may be empty.
    std::function<void(int flags)> setupRender;
};

class ForwardShadowMaps
{
public:
    explicit ForwardShadowMaps(const ForwardShadowContext& context) : m_Context(context) {}
    ForwardShadowMaps(const ForwardShadowMaps&) = delete;
    ForwardShadowMaps& operator=(const ForwardShadowMaps&) = delete;
    ~ForwardShadowMaps() { ReleaseShadowJobs(); }

    // A receiving object whose main light casts shadows: the first such
    // light becomes the main shadowed light and gathers its receivers; any
    // other goes through AddShadowReceiver.
    void AddMainLightReceiver(const AABB& worldBounds, const CulledLight& light);
    // A receiving object lit by a shadowed light that is not the main
    // shadowed light; lights other than directional ones beyond the shadow
    // distance get no record.
    void AddShadowReceiver(const AABB& worldBounds, const CulledLight& light);
    // Looks each light up in the cache or starts its job; a main shadowed
    // light with neither stops being one.
    void PrepareShadowMaps();
    // Renders (or takes from the cache) every record's map; true when there was any record.
    bool RenderShadowMaps();
    void RenderLightShadowMap(ShadowedLight& record);
    // The receiver built-ins of a record.
    void SetupShadowReceiverParams(const ShadowedLight& record) const;
    // Hands every started job back to the service and every temporary
    // (stereo) mask back to the temporary pool; the end of the loop call.
    void ReleaseShadowJobs();

    const ShadowedLight* GetMainShadowedLight() const { return m_Main.light != nullptr ? &m_Main : nullptr; }
    const std::vector<ShadowedLight>& GetOtherShadowedLights() const { return m_Others; }
    // The record of `light` (main or listed), or null.
    const ShadowedLight* Find(const CulledLight* light) const;
    bool HasAnyShadowedLight() const { return m_Main.light != nullptr || !m_Others.empty(); }

private:
    RenderTexture* CollectScreenSpaceShadows(const ShadowedLight& record, const CachedShadowMap& map);

    ForwardShadowContext m_Context;
    ShadowedLight m_Main;
    std::vector<ShadowedLight> m_Others;
};
