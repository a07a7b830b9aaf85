/*
 * Collects which objects receive shadows from which lights, obtains a shadow map for each light
 * and sets the shader values for sampling it. Receivers are added first, since their merged bounds
 * are what PrepareShadowMaps hands to the service; RenderShadowMaps then completes the jobs, and
 * ReleaseShadowJobs ends the call, at the latest from the destructor. A record carries its light
 * through these steps, going from bounds to a cached map or a job and then to a texture.
 */
#include "Runtime/Camera/ForwardShadowMaps.h"

#include <limits>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Lighting/BuiltinLightingValues.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/LightCulling.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/GlobalShaderState.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/Textures/RenderTexture.h"
#include "Runtime/Shaders/Textures/TempRenderTexturePool.h"

namespace
{
void Grow(MinMaxAABB& box, const AABB& bounds)
{
    box.Encapsulate(bounds.GetMin());
    box.Encapsulate(bounds.GetMax());
}

bool IsEmpty(const MinMaxAABB& box)
{
    const float inf = std::numeric_limits<float>::infinity();
    // A box that has taken in nothing has its minimum at +infinity and its maximum at -infinity.
    // Grow changes the axes together, so x alone tells.
    return box.m_Min.x == inf || box.m_Max.x == -inf;
}

} // namespace

const ShadowedLight* ForwardShadowMaps::Find(const CulledLight* light) const
{
    // An unused main record also has a null light, so without this test a null argument would
    // match it.
    if (light == nullptr)
        return nullptr;
    if (m_Main.light == light)
        return &m_Main;
    for (const ShadowedLight& record : m_Others)
        if (record.light == light)
            return &record;
    return nullptr;
}

void ForwardShadowMaps::AddMainLightReceiver(const AABB& worldBounds, const CulledLight& light)
{
    if (m_Main.light == nullptr)
        m_Main.light = &light;
    if (m_Main.light == &light)
        Grow(m_Main.receiverBounds, worldBounds);
    else
        AddShadowReceiver(worldBounds, light);
}

void ForwardShadowMaps::AddShadowReceiver(const AABB& worldBounds, const CulledLight& light)
{
    for (ShadowedLight& record : m_Others)
        if (record.light == &light)
        {
            Grow(record.receiverBounds, worldBounds);
            return;
        }
    if (light.lightType != kLightDirectional)
    {
        // The camera looks along -z, so -viewZ is the light's depth, and subtracting the range
        // gives the nearest depth it can reach. With a shadow distance of 50, a light at depth 70
        // is dropped with range 10 (60) and kept with range 25 (45).
        const float viewZ = m_Context.worldToCamera.MultiplyPoint3(light.position).z;
        if (m_Context.shadowDistance < -viewZ - light.range)
            return;
    }
    ShadowedLight record;
    record.light = &light;
    Grow(record.receiverBounds, worldBounds);
    m_Others.push_back(record);
}

void ForwardShadowMaps::PrepareShadowMaps()
{
    const auto prepare = [&](ShadowedLight& record) {
        if (m_Context.cache != nullptr)
            record.cached = ShadowMapCache::Find(*m_Context.cache, record.light->light);
        if (record.cached != nullptr)
        {
            record.texture = record.cached->texture;
            record.worldToShadow = record.cached->worldToShadow[0];
            return;
        }
        if (IsEmpty(record.receiverBounds) || m_Context.service == nullptr || m_Context.cullResults == nullptr)
            return;
        // The padding gives flat receivers some thickness: a ground plane with y from 0 to 0 is
        // passed on as -0.01 to 0.01.
        const Vector3f margin(0.01f, 0.01f, 0.01f);
        const MinMaxAABB bounds(record.receiverBounds.m_Min - margin, record.receiverBounds.m_Max + margin);
        record.job = m_Context.service->BeginShadowMap(*m_Context.cullResults, *record.light, bounds);
    };
    if (m_Main.light != nullptr)
    {
        prepare(m_Main);
        // Dropping the record keeps GetMainShadowedLight from reporting a light that has no map
        // coming. Listed lights in the same state stay in m_Others with a null texture, and
        // RenderShadowMaps passes over them.
        if (!m_Main.HasMapOrJob())
            m_Main = ShadowedLight();
    }
    for (ShadowedLight& record : m_Others)
        prepare(record);
}

bool ForwardShadowMaps::RenderShadowMaps()
{
    if (m_Main.HasMapOrJob())
        RenderLightShadowMap(m_Main);
    for (ShadowedLight& record : m_Others)
        if (record.HasMapOrJob())
            RenderLightShadowMap(record);
    return HasAnyShadowedLight();
}

void ForwardShadowMaps::RenderLightShadowMap(ShadowedLight& record)
{
    const CulledLight& light = *record.light;
    ShaderKeywordSet& keywords = *m_Context.keywords;
    // These keywords stay on only for a directional light that takes the screen-space branch
    // below; the other path turns them off again.
    SetShadowKeywords(keywords, light.lightType, light.light->GetShadowType(), false, m_Context.allowSoftShadows);
    m_Context.device->SetViewMatrix(m_Context.worldToCamera);

    const bool wasCached = record.cached != nullptr;
    CachedShadowMap map;
    if (wasCached)
        map = *record.cached;
    else if (m_Context.service == nullptr || !m_Context.service->RenderShadowMap(*record.job, map))
        map.texture = nullptr;
    record.texture = map.texture;
    record.worldToShadow = map.worldToShadow[0];
    record.temporaryTexture = false;

    RenderTexture* stored = map.texture;
    const bool screenSpace = m_Context.service != nullptr && m_Context.service->SupportsScreenSpaceShadows();
    if (screenSpace && map.texture != nullptr && light.lightType == kLightDirectional)
    {
        // In mono the cache is given the finished mask, so a cached texture is used as it is. In
        // stereo it is given the raw map, so the mask is collected on every call, cached or not,
        // and marked temporary for ReleaseShadowJobs.
        if (m_Context.stereo || !wasCached)
        {
            record.texture = CollectScreenSpaceShadows(record, map);
            record.temporaryTexture = m_Context.stereo;
            if (!m_Context.stereo)
                stored = record.texture;
        }
    }
    else
        SetShadowsOffKeywords(keywords);

    // Inserting waits until the mask exists, because in mono the entry keeps the mask's texture in
    // place of the map's. A failed render leaves the texture null and is not stored.
    if (!wasCached && map.texture != nullptr && m_Context.cache != nullptr)
    {
        CachedShadowMap entry = map;
        entry.texture = stored;
        ShadowMapCache::Insert(*m_Context.cache, entry, light.light);
    }
}

RenderTexture* ForwardShadowMaps::CollectScreenSpaceShadows(const ShadowedLight& record, const CachedShadowMap& map)
{
    if (m_Context.setupRender)
        m_Context.setupRender(0);
    // The record still points at the shadow map here, as the caller puts the mask in only after
    // this returns, so the texture and texel size set up are those of the map being sampled.
    SetupShadowReceiverParams(record);
    m_Context.service->SetCascadeShaderState(map);
    return m_Context.service->CollectScreenSpaceShadows(*record.light, map);
}

void ForwardShadowMaps::SetupShadowReceiverParams(const ShadowedLight& record) const
{
    static const int world2Shadow = BuiltinMatrixIndexOf("_World2Shadow");
    static const int positionRange = BuiltinVectorIndexOf("_LightPositionRange");
    static const int lightShadowData = BuiltinVectorIndexOf("_LightShadowData");
    static const int lightmapFade = BuiltinVectorIndexOf("kyvex_LightmapFade");
    static const int offsets[4] = {BuiltinVectorIndexOf("_ShadowOffsets0"), BuiltinVectorIndexOf("_ShadowOffsets1"),
                                   BuiltinVectorIndexOf("_ShadowOffsets2"), BuiltinVectorIndexOf("_ShadowOffsets3")};
    static const FastPropertyName shadowMapTexture("_ShadowMapTexture");
    BuiltinShaderParamValues& values = m_Context.device->GetBuiltinParamValues();
    const CulledLight& light = *record.light;
    if (world2Shadow >= 0)
        values.Matrix(world2Shadow) = record.worldToShadow;
    if (Quillform::PropertySheet* globals = GetGlobalShaderState().properties;
        globals != nullptr && record.texture != nullptr)
        globals->SetTexture(shadowMapTexture.index, record.texture);
    if (light.lightType == kLightPoint)
        SetBuiltinVectorValue(values, positionRange, light.position.x, light.position.y, light.position.z,
                              1.0f / light.range);
    const Vector4f fade = ComputeShadowFadeParams(m_Context.farClip, light.light->GetShadows().strength,
                                                  m_Context.fadeDistances[0], m_Context.fadeDistances[1]);
    SetBuiltinVectorValue(values, lightShadowData, fade.x, fade.y, fade.z, fade.w);
    SetBuiltinVectorValue(values, lightmapFade, fade.x, fade.y, fade.z, fade.w);
    const int width = record.texture != nullptr ? record.texture->GetDataWidth() : 1;
    const int height = record.texture != nullptr ? record.texture->GetDataHeight() : 1;
    // Half a texel in texture coordinates: a width of 1024 gives 0.5 / 1024, about 0.00049. The
    // four offsets are the corners around the sample point. Without a texture the size counts as
    // 1, which gives offsets of 0.5.
    const float e = 0.5f / static_cast<float>(width), g = 0.5f / static_cast<float>(height);
    SetBuiltinVectorValue(values, offsets[0], -e, -g, 0.0f, 0.0f);
    SetBuiltinVectorValue(values, offsets[1], e, -g, 0.0f, 0.0f);
    SetBuiltinVectorValue(values, offsets[2], -e, g, 0.0f, 0.0f);
    SetBuiltinVectorValue(values, offsets[3], e, g, 0.0f, 0.0f);
}

void ForwardShadowMaps::ReleaseShadowJobs()
{
    TempRenderTexturePool* pool = GetRenderTexturePool();
    const auto release = [&](ShadowedLight& record) {
        if (record.job != nullptr && m_Context.service != nullptr)
            m_Context.service->ReleaseJob(record.job);
        // Cleared so that a second call, such as the destructor's after an explicit one, does not
        // release the job twice.
        record.job = nullptr;
        // A stereo mask is in no cache: it goes back to the pool here or is lost.
        if (!record.temporaryTexture)
            return;
        if (record.texture != nullptr && pool != nullptr)
            pool->ReleaseTempBuffer(record.texture);
        record.texture = nullptr;
        record.temporaryTexture = false;
    };
    release(m_Main);
    for (ShadowedLight& record : m_Others)
        release(record);
}
