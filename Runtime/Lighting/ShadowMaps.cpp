/*
 * Holds what surrounds the rendering of shadow maps: a cache of finished maps by light, the
 * pointer to the shadow map service, the shader keywords that select how a map is sampled, and the
 * sphere and fade values that end shadows at the shadow distance. The cache owns the textures of
 * its records and hands them back to the temporary texture pool. The fade functions build on one
 * another: the field of view gives the sphere factor, the factor gives the sphere, and the
 * sphere's radius goes into the fade parameters.
 */
#include "Runtime/Lighting/ShadowMaps.h"

#include <algorithm>
#include <limits>

#include "Runtime/GfxDevice/GpuCaps.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Objects/Quality/QualitySettings.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/Textures/TempRenderTexturePool.h"

namespace
{
ShadowMapService* gShadowMapService = nullptr;

// The values must stay consecutive, from the off keyword to the single-cascade one:
// SetShadowsOffKeywords walks the whole range.
enum
{
    kKeywordShadowsOff = 5,
    kKeywordShadowsDepth = 6,
    kKeywordShadowsScreen = 7,
    kKeywordShadowsCube = 8,
    kKeywordShadowsSoft = 9,
    kKeywordShadowsSplitSpheres = 10,
    kKeywordShadowsNative = 11,
    kKeywordShadowsSingleCascade = 12,
};
} // namespace

namespace
{
void ReleaseCachedShadowTexture(RenderTexture* texture)
{
    if (texture == nullptr)
        return;
    if (TempRenderTexturePool* pool = GetRenderTexturePool())
        pool->ReleaseTempBuffer(texture);
}

// A null light has key 0, so null lights share one record.
int ShadowCacheKey(const Light* light) { return light != nullptr ? light->GetInstanceID() : 0; }
} // namespace

ShadowMapCache* ShadowMapCache::Create() { return KYVEX_NEW(ShadowMapCache, kMemShadow)(); }

// Takes the same memory label as Create, so a cache made there has to end here and not with a
// plain delete.
void ShadowMapCache::Destroy(ShadowMapCache* cache) { KYVEX_DELETE(cache, kMemShadow); }

const CachedShadowMap* ShadowMapCache::Find(const ShadowMapCache& cache, const Light* light)
{
    const auto found = cache.m_Records.find(ShadowCacheKey(light));
    // The pointer leads into the map itself and must not be kept past Clear.
    return found != cache.m_Records.end() ? &found->second : nullptr;
}

bool ShadowMapCache::Insert(ShadowMapCache& cache, const CachedShadowMap& record, const Light* light)
{
    // The first record for a light wins; emplace leaves a stored one unchanged. The cache takes
    // over the texture either way, so after false the caller must not go on using the texture it
    // passed.
    const auto [slot, inserted] = cache.m_Records.emplace(ShadowCacheKey(light), record);
    // The refused copy's texture has no other owner: back to the pool, so it
    // is neither leaked nor released twice when the stored one is the same.
    if (!inserted && record.texture != slot->second.texture)
        ReleaseCachedShadowTexture(record.texture);
    return inserted;
}

void ShadowMapCache::Clear(ShadowMapCache& cache)
{
    // Records hold bare pointers, so the textures go back to the pool before the map forgets them.
    for (const auto& [id, record] : cache.m_Records)
        ReleaseCachedShadowTexture(record.texture);
    cache.m_Records.clear();
}

ShadowMapService* GetShadowMapService() { return gShadowMapService; }
void SetShadowMapService(ShadowMapService* service) { gShadowMapService = service; }

void SetShadowsOffKeywords(ShaderKeywordSet& keywords)
{
    for (int keyword = kKeywordShadowsOff; keyword <= kKeywordShadowsSingleCascade; ++keyword)
        keywords.Disable(keyword);
    keywords.Enable(kKeywordShadowsOff);
}

namespace
{
// Stable-fit cascades (the quality level's shadow projection 1) are chosen
// per receiver by the split spheres; without a quality level, the default
// projection, stable fit, holds.
bool UsesSplitSpheres()
{
    const QualitySettings* quality = GetQualitySettingsPtr();
    if (quality == nullptr || quality->GetCurrentIndex() < 0 || quality->GetCurrentIndex() >= quality->GetLevelCount())
        return true;
    return quality->GetCurrent().shadowProjection == 1;
}
} // namespace

void SetShadowKeywords(ShaderKeywordSet& keywords, int lightType, int shadowType, bool screenSpace, bool allowSoft)
{
    // Clears what the previous light left behind. The single-cascade keyword is not in the list
    // and keeps its state.
    for (int keyword : {kKeywordShadowsOff, kKeywordShadowsSoft, kKeywordShadowsNative, kKeywordShadowsDepth,
                        kKeywordShadowsScreen, kKeywordShadowsCube, kKeywordShadowsSplitSpheres})
        keywords.Disable(keyword);
    if (shadowType == 2 && allowSoft)
        keywords.Enable(kKeywordShadowsSoft);
    if (lightType == kLightDirectional && shadowType != 0 && UsesSplitSpheres())
        keywords.Enable(kKeywordShadowsSplitSpheres);
    // Maps the device compares in hardware are sampled natively; a
    // screen-space mask only where the device cannot collect it itself.
    const bool native = GetGpuCaps().hasNativeShadowMap;
    const ShadowMapService* service = GetShadowMapService();
    const bool screenSpaceCapable = service != nullptr && service->SupportsScreenSpaceShadows();
    // Screen space is decided before the light type. Otherwise a point light gets the cube keyword
    // without the native one, and a spot light on a device with native maps gets both depth and
    // native.
    if (screenSpace)
    {
        keywords.Enable(kKeywordShadowsScreen);
        if (native && !screenSpaceCapable)
            keywords.Enable(kKeywordShadowsNative);
    }
    else if (lightType == kLightPoint)
        keywords.Enable(kKeywordShadowsCube);
    else
    {
        keywords.Enable(kKeywordShadowsDepth);
        if (native)
            keywords.Enable(kKeywordShadowsNative);
    }
}

bool IsWithinShadowDistance(const AABB& bounds, const Vector3f& eye, const Vector3f& viewDirection,
                            float shadowDistance)
{
    const float centerDepth = Dot(bounds.m_Center - eye, viewDirection);
    // Half the box's size along the view direction. A box centred at depth 110 with a reach of 15
    // starts at 95 and passes for a distance of 100. Boxes behind the eye pass too, as just the
    // nearest depth is tested.
    const float reach = Dot(Abs(viewDirection), bounds.m_Extent);
    return centerDepth - reach <= shadowDistance;
}

ShadowSphereFactor GetShadowSphereFactor(bool orthographic, float fieldOfView)
{
    ShadowSphereFactor factor;
    // 60 degrees gives c = 0.667 and t = 0.267; the wider the view, the closer the sphere's centre
    // is to the eye. The clamps below keep t within 0 to 0.4 for angles outside 0 to 180.
    factor.c = 1.0f - fieldOfView / 180.0f;
    if (orthographic)
        factor.t = 0.4f;
    else
        factor.t = factor.c < 0.0f ? 0.0f : 0.4f * std::min(factor.c, 1.0f);
    return factor;
}

bool ComputeShadowSphere(const ShadowFadeInputs& inputs, Vector3f& center, float& radius)
{
    // Leaves center and radius unwritten, so the caller has to supply its own.
    if (!inputs.stableFit)
        return false;
    const float t = GetShadowSphereFactor(inputs.orthographic, inputs.fieldOfView).t;
    center = inputs.cameraPosition + inputs.viewDirection * (t * inputs.shadowDistance);
    // Centre offset and radius add up to the shadow distance, so the sphere ends exactly there
    // straight ahead. For 90 degrees and a distance of 100, the centre is 20 ahead and the radius
    // 80.
    radius = (1.0f - t) * inputs.shadowDistance;
    return true;
}

Vector4f GetShadowFadeCenterAndType(const ShadowFadeInputs& inputs, float& radius)
{
    Vector3f center;
    if (!ComputeShadowSphere(inputs, center, radius))
    {
        radius = inputs.shadowDistance;
        return Vector4f(inputs.cameraPosition.x, inputs.cameraPosition.y, inputs.cameraPosition.z, 0.0f);
    }
    return Vector4f(center.x, center.y, center.z, 1.0f);
}

Vector4f ComputeShadowFadeParams(float farClip, float strength, float shadowDistance, float radius)
{
    // Avoids dividing by a zero shadow distance. With slope 0 and offset 1 the fade is complete at
    // any distance.
    if (radius <= 0.0f)
        return Vector4f(1.0f - strength, std::numeric_limits<float>::infinity(), 0.0f, 1.0f);
    const float fadeRange = 0.2f * shadowDistance;
    const float fadeStart = radius - fadeRange;
    // The last two values are slope and offset of a line that is 0 at the fade's start and 1 at
    // the radius. Distance 100 and radius 80 give 0.05 and -3: 0 at 60, 1 at 80.
    return Vector4f(1.0f - strength, farClip / shadowDistance, 1.0f / fadeRange, -fadeStart / fadeRange);
}
