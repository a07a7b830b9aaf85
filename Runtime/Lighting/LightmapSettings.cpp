#include "Runtime/Lighting/LightmapSettings.h"

#include "Runtime/Lighting/BaseRenderer.h"
#include "Runtime/Lighting/LightProbes.h"

#include <algorithm>
#include <cstdio>

#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Player/ModuleInterfaces.h"
#include "Runtime/Shaders/Textures/BuiltinTextures.h"
#include "Runtime/Shaders/Textures/Texture2D.h"

namespace
{
constexpr int kRendererClassID = 25; // the base class of every renderer component
constexpr uint32_t kFirstNoLightmapIndex = 0xFFFE;

TextureID TextureIDOrBlack(const PPtr<Texture2D>& texture)
{
    const Texture2D* resolved = texture.Resolve();
    return resolved != nullptr ? resolved->GetTextureID() : GetBuiltinBlackTextureID();
}

BaseRenderer* LoadedRenderer(int instanceID)
{
    Object* object = FindLoadedObject(instanceID);
    if (object == nullptr || !object->IsDerivedFromClassID(kRendererClassID))
        return nullptr;
    return dynamic_cast<BaseRenderer*>(object);
}

// Index + offset for a real index; "no lightmap" stays, and a sum past the
// last real index becomes "no lightmap" rather than wrapping.
uint16_t OffsetIndex(uint16_t index, int offset)
{
    if (index >= kFirstNoLightmapIndex)
        return index;
    const int64_t moved = int64_t(index) + offset;
    return moved >= 0 && moved < kFirstNoLightmapIndex ? uint16_t(moved) : kNoLightmap;
}
} // namespace

LightmapSettings& GetLightmapSettings()
{
    static LightmapSettings settings;
    return settings;
}

bool LightmapSettings::GetRendererProbeLighting(BaseRenderer& renderer, const Vector3f& position,
                                                SphericalHarmonicsL2& out) const
{
    const LightProbes* probes = lightProbes.Resolve();
    if (probes == nullptr || renderer.GetLightProbeUsage() != 1)
        return false;
    ProbeCellWeights weights;
    probes->InterpolateAt(position, renderer.ProbeCellHint(), indirectOutputScale, weights, out);
    return true;
}

void LightmapSettings::RebuildLightmapTextureTable()
{
    lightmaps.clear();
    lightmaps.reserve(m_Lightmaps.size());
    for (const LightmapData& data : m_Lightmaps)
        lightmaps.push_back({TextureIDOrBlack(data.m_Lightmap), TextureIDOrBlack(data.m_IndirectLightmap)});
}

bool LightmapSettings::AppendLightmaps(int scene, const std::vector<LightmapData>& list)
{
    const int64_t n = int64_t(list.size()), held = int64_t(m_Lightmaps.size());
    if (n <= 0)
        return true;
    if (n + held > kMaxLightmapCount)
    {
        char text[128];
        std::snprintf(text, sizeof(text), "Can't append %i lightmaps, since that would exceed the %i lightmaps limit. ",
                      int(n), kMaxLightmapCount);
        ErrorString(text);
        return false;
    }
    m_Lightmaps.insert(m_Lightmaps.end(), list.begin(), list.end());
    sceneRanges.push_back({scene, int(held), int(n)});
    RebuildLightmapTextureTable();
    return true;
}

LightmapIndexRemap LightmapSettings::RemoveLightmapsOfScene(int scene)
{
    const auto range = std::find_if(sceneRanges.begin(), sceneRanges.end(),
                                    [&](const LightmapSceneRange& r) { return r.scene == scene; });
    if (range == sceneRanges.end())
        return {};
    const LightmapSceneRange removed = *range;
    const bool last = range + 1 == sceneRanges.end();
    const size_t first = std::min(size_t(removed.first), m_Lightmaps.size());
    const size_t end = std::min(first + size_t(removed.count), m_Lightmaps.size());
    m_Lightmaps.erase(m_Lightmaps.begin() + std::ptrdiff_t(first), m_Lightmaps.begin() + std::ptrdiff_t(end));
    for (auto later = sceneRanges.erase(range); later != sceneRanges.end(); ++later)
        later->first -= removed.count;
    RebuildLightmapTextureTable();
    if (last)
        return {};
    return {removed.first + removed.count, -removed.count};
}

void LightmapSettings::OnSceneLoaded(int scene, const LightmapSettings* loaded, const std::vector<int>& loadedObjects,
                                     int mode)
{
    if (mode == kSceneLoadAdditive || mode == kSceneLoadAdditiveAsync)
    {
        if (loaded != nullptr && (!loaded->m_Lightmaps.empty() || !loaded->dynamicLightmaps.empty()))
        {
            if (loaded->lightmapsMode != lightmapsMode)
            {
                char text[160];
                std::snprintf(text, sizeof(text),
                              "The loaded level has a different lightmaps mode than the current one. Current: %d. "
                              "Loaded: %d. Will use: %d.",
                              lightmapsMode, loaded->lightmapsMode, lightmapsMode);
                WarningString(text);
            }
            const int held = int(m_Lightmaps.size()), atlases = int(dynamicLightmaps.size());
            // The limit is known before any index moves: renderers of a
            // level whose lightmaps cannot be taken in lose theirs.
            const bool fits = int64_t(held) + int64_t(loaded->m_Lightmaps.size()) <= kMaxLightmapCount;
            if (held != 0 || atlases != 0 || !fits)
            {
                for (int id : loadedObjects)
                    if (BaseRenderer* renderer = LoadedRenderer(id))
                    {
                        const uint16_t baked = renderer->GetLightmapIndex(kStaticLightmap);
                        renderer->SetLightmapIndex(fits ? OffsetIndex(baked, held) : kNoLightmap, kStaticLightmap);
                        renderer->SetLightmapIndex(OffsetIndex(renderer->GetLightmapIndex(kDynamicLightmap), atlases),
                                                   kDynamicLightmap);
                    }
                if (ITerrainManager* terrains = GetITerrainManager())
                    terrains->OffsetLightmapIndicesOfLoadedTerrains(loadedObjects, fits ? held : 0, atlases);
            }
            AppendLightmaps(scene, loaded->m_Lightmaps);
        }
        if (loaded != nullptr && loaded->lightProbes.Resolve() != nullptr)
            lightProbes = loaded->lightProbes;
    }
    else
    {
        sceneRanges.clear();
        if (!m_Lightmaps.empty())
            sceneRanges.push_back({scene, 0, int(m_Lightmaps.size())});
    }
    if (IEnlighten* gi = GetIEnlighten())
        gi->LoadSceneGI(scene);
}

void LightmapSettings::OnSceneUnloaded(int scene)
{
    const LightmapIndexRemap baked = RemoveLightmapsOfScene(scene);
    if (baked.shift == 0)
        return;
    // Every loaded renderer, also disabled and inactive ones, so none keeps
    // an index past the lightmaps once it shows again.
    std::vector<Object*> renderers;
    Object::FindObjectsOfType(kRendererClassID, renderers, false);
    for (Object* object : renderers)
        if (BaseRenderer* renderer = dynamic_cast<BaseRenderer*>(object))
        {
            const uint16_t index = renderer->GetLightmapIndex(kStaticLightmap);
            if (index >= baked.first && index <= kMaxLightmapCount)
                renderer->SetLightmapIndex(index + baked.shift, kStaticLightmap);
        }
    if (ITerrainManager* terrains = GetITerrainManager())
        terrains->ShiftLightmapIndices(baked.first, baked.shift, 0, 0);
}
