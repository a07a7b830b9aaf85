#include "Runtime/Lighting/ShadowMaps.h"

#include <algorithm>

#include "Runtime/Lighting/Light.h"
#include "Runtime/Shaders/ShaderKeywords.h"

namespace
{
ShadowMapService* gShadowMapService = nullptr;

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

const CachedShadowMap* ShadowMapCache::Find(int lightInstanceID) const
{
    const auto found = m_Records.find(lightInstanceID);
    return found != m_Records.end() ? &found->second : nullptr;
}

void ShadowMapCache::Insert(const CachedShadowMap& record, int lightInstanceID)
{
    m_Records.emplace(lightInstanceID, record);
}

void ShadowMapCache::Clear(const std::function<void(RenderTexture*)>& release)
{
    for (const auto& [id, record] : m_Records)
        if (record.texture != nullptr && release)
            release(record.texture);
    m_Records.clear();
}

ShadowMapService* GetShadowMapService() { return gShadowMapService; }
void SetShadowMapService(ShadowMapService* service) { gShadowMapService = service; }

void SetShadowsOffKeywords(ShaderKeywordSet& keywords)
{
    for (int keyword = kKeywordShadowsOff; keyword <= kKeywordShadowsSingleCascade; ++keyword)
        keywords.Disable(keyword);
    keywords.Enable(kKeywordShadowsOff);
}

void SetShadowKeywords(ShaderKeywordSet& keywords, int lightType, int shadowType, bool screenSpace, bool allowSoft,
                       bool splitSpheres)
{
    for (int keyword : {kKeywordShadowsOff, kKeywordShadowsSoft, kKeywordShadowsNative, kKeywordShadowsDepth,
                        kKeywordShadowsScreen, kKeywordShadowsCube, kKeywordShadowsSplitSpheres})
        keywords.Disable(keyword);
    if (shadowType == 2 && allowSoft)
        keywords.Enable(kKeywordShadowsSoft);
    if (lightType == kLightDirectional && shadowType != 0 && splitSpheres)
        keywords.Enable(kKeywordShadowsSplitSpheres);
    if (screenSpace)
        keywords.Enable(kKeywordShadowsScreen);
    else if (lightType == kLightPoint)
        keywords.Enable(kKeywordShadowsCube);
    else
        keywords.Enable(kKeywordShadowsDepth);
}

bool IsWithinShadowDistance(const AABB& bounds, const Vector3f& eye, const Vector3f& viewDirection,
                            float shadowDistance)
{
    const float centerDepth = Dot(bounds.m_Center - eye, viewDirection);
    const float reach = Dot(Abs(viewDirection), bounds.m_Extent);
    return centerDepth - reach <= shadowDistance;
}

Vector4f GetShadowFadeCenterAndType(const ShadowFadeInputs& inputs, float& radius)
{
    if (!inputs.stableFit)
    {
        radius = inputs.shadowDistance;
        return Vector4f(inputs.cameraPosition.x, inputs.cameraPosition.y, inputs.cameraPosition.z, 0.0f);
    }
    float t = 0.4f;
    if (!inputs.orthographic)
    {
        const float c = 1.0f - inputs.fieldOfView / 180.0f;
        t = c < 0.0f ? 0.0f : 0.4f * std::min(c, 1.0f);
    }
    const Vector3f center = inputs.cameraPosition + inputs.viewDirection * (t * inputs.shadowDistance);
    radius = (1.0f - t) * inputs.shadowDistance;
    return Vector4f(center.x, center.y, center.z, 1.0f);
}
