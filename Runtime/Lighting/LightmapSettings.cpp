/*
 * Keeps the lightmaps of all loaded levels in one list and renumbers the renderers and terrains
 * that index into it as levels come and go. Scene callbacks drive this: an additive load shifts
 * the new level's indices by what is already held, appends its lightmaps and realtime GI mapping
 * and then destroys its settings object, while an unload takes the level's block out and moves
 * higher indices down. The scene ranges record which stretch of the list belongs to which scene
 * and must stay in step with it. The texture table and decode values are derived from the list and
 * rebuilt after it changes. Light probes are not merged; the probes of the level loaded last
 * replace the current ones.
 */
#include "Runtime/Lighting/LightmapSettings.h"

#include "Runtime/Lighting/BaseRenderer.h"
#include "Runtime/Lighting/LightProbes.h"

#include <algorithm>
#include <cstdio>

#include "Runtime/Foundation/Color/ColorSpace.h"
#include "Runtime/Foundation/Init/GlobalCallbacks.h"
#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/Objects/ClassRegistration.h"
#include "Runtime/Objects/Managers/ManagerContext.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Objects/ObjectAwakeQueue.h"
#include "Runtime/Objects/ObjectTransfer.h"
#include "Runtime/Player/GameObjects/DestroyObject.h"
#include "Runtime/Player/ModuleInterfaces.h"
#include "Runtime/Serialize/Transfer/SafeReadTransfer.h"
#include "Runtime/Shaders/Textures/BuiltinTextures.h"
#include "Runtime/Shaders/Textures/HDRDecodeValues.h"
#include "Runtime/Shaders/Textures/Texture2D.h"

namespace
{
constexpr int kRendererClassID = 25; // the base class of every renderer component
// Indices from here up are markers rather than positions in the lightmap list, so offsets must
// leave them alone.
constexpr uint32_t kFirstNoLightmapIndex = 0xFFFE;

TextureID TextureIDOrBlack(const PPtr<Texture2D>& texture)
{
    // An unresolved texture becomes the built-in black one, so each table entry has an id to bind.
    return LightmapSettings::GetLightmapTextureID(texture.Resolve());
}

BaseRenderer* LoadedRenderer(int instanceID)
{
    Object* object = FindLoadedObject(instanceID);
    // The ids passed in cover all kinds of objects of a level. Whatever is not loaded or not a
    // renderer comes back as null, and callers skip it.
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
    // The sum is formed in 64 bits so that it can be checked before narrowing: 65000 + 1000 =
    // 66000 gives kNoLightmap, where 16 bits would have wrapped to 464.
    const int64_t moved = int64_t(index) + offset;
    return moved >= 0 && moved < kFirstNoLightmapIndex ? uint16_t(moved) : kNoLightmap;
}
} // namespace

template<class TransferFunction>
void GISettings::Transfer(TransferFunction& transfer)
{
    // The order of the transfers is the stored layout, so fields cannot be swapped freely. Data of
    // version 1 is converted at the end.
    transfer.SetVersion(2);
    transfer.Transfer(m_BounceScale, "m_BounceScale");
    transfer.Transfer(m_IndirectOutputScale, "m_IndirectOutputScale");
    transfer.Transfer(m_AlbedoBoost, "m_AlbedoBoost");
    transfer.Transfer(m_TemporalCoherenceThreshold, "m_TemporalCoherenceThreshold");
    transfer.Transfer(m_EnvironmentLightingMode, "m_EnvironmentLightingMode");
    transfer.Transfer(m_EnableBakedLightmaps, "m_EnableBakedLightmaps");
    transfer.Transfer(m_EnableRealtimeLightmaps, "m_EnableRealtimeLightmaps");
    // Pads after the two bools so that whatever follows starts aligned.
    transfer.Align();
    if (transfer.IsVersionSmallerOrEqual(1))
    {
        // Version 1 stored a bool in place of the mode: true becomes 0 and false becomes 1. True
        // also stands if the field is absent from the data.
        bool dynamicEnvironment = true;
        transfer.Transfer(dynamicEnvironment, "m_DynamicEnv");
        m_EnvironmentLightingMode = dynamicEnvironment ? 0 : 1;
    }
}

void LightmapSettings::RegisterClass()
{
    RegisterClassAfterBase<LightmapSettings, LevelGameManager>("LightmapSettings", false);
}

// Every read copies the stored arrays into the settings' own vectors, so
// nothing refers into the read buffer once the read is over.
template<class TransferFunction>
void LightmapSettings::Transfer(TransferFunction& transfer)
{
    LevelGameManager::Transfer(transfer);
    transfer.SetVersion(5);
    transfer.Transfer(m_EnlightenSceneMapping, "m_EnlightenSceneMapping");
    transfer.Transfer(lightProbes, "m_LightProbes");
    transfer.Transfer(m_Lightmaps, "m_Lightmaps");
    transfer.Transfer(lightmapsMode, "m_LightmapsMode");
    transfer.Align();
    transfer.Transfer(m_GISettings, "m_GISettings");
    transfer.Transfer(m_RuntimeCPUUsage, "m_RuntimeCPUUsage");
    // These version steps run after the reads, so they override what was read. They also add up:
    // version 1 data gets both the combined directional mode and the baked-only switches, version
    // 3 data only the former.
    if (transfer.IsVersionSmallerOrEqual(3))
        lightmapsMode = kLightmapsModeCombinedDirectional;
    if (transfer.IsVersionSmallerOrEqual(1))
    {
        m_GISettings.m_EnableBakedLightmaps = true;
        m_GISettings.m_EnableRealtimeLightmaps = false;
    }
}

KYVEX_IMPLEMENT_OBJECT_TRANSFERS(LightmapSettings)

void LightmapSettings::ResetToDefaults()
{
    // Resets only the mode, the CPU usage and the GI settings; the lightmap list and the probes
    // stay as they are.
    lightmapsMode = kLightmapsModeCombinedDirectional;
    m_RuntimeCPUUsage = 25;
    m_GISettings = GISettings();
}

void LightmapSettings::AwakeAfterLoad(int mode)
{
    LevelGameManager::AwakeAfterLoad(mode);
    // The texture ids are not part of the stored data, so they are derived once the lightmap
    // references have been read.
    RebuildLightmapTextureTable();
}

LightmapSettings& GetLightmapSettings()
{
    Object* manager = GetManagerContext().GetManager(kLightmapSettingsSlot);
    if (manager != nullptr && manager->IsDerivedFromClassID(LightmapSettings::kClassID))
        return *static_cast<LightmapSettings*>(manager);
    // Without a manager of this class in the slot, callers share one process-wide fallback, and
    // changes made to it persist. As the manager may appear later, two calls can return different
    // objects.
    static LightmapSettings settings;
    return settings;
}

Vector4f GetRealtimeLightmapDecodeValues()
{
    // The second component is 1 / 2.2 in gamma colour space and 1 otherwise. The value depends on
    // the active colour space, so it is computed at each call.
    return Vector4f(5.0f, GetActiveColorSpace() == kGammaColorSpace ? 0.45454547f : 1.0f, 0, 0);
}

Vector4f LightmapSettings::GetLightmapDecodeValues() const
{
    // The first lightmap speaks for the whole list, so all lightmaps need the same encoding. An
    // empty list or an unresolved first texture falls back to the values for (0, 0).
    const Texture2D* first = m_Lightmaps.empty() ? nullptr : m_Lightmaps.front().m_Lightmap.Resolve();
    const HDRDecodeValues values =
        first == nullptr ? GetHDRDecodeValues(0, 0)
                         : GetHDRDecodeValues(first->GetUsageMode(),
                                              GetActiveColorSpace() == kLinearColorSpace ? first->GetStoredColorSpace() : 0);
    return Vector4f(values[0], values[1], values[2], values[3]);
}

void LightmapSettings::SetRealtimeLightmapTextures(const DynamicLightmapTextures* records, int count)
{
    // Copies the records, so the caller's array may go away afterwards. A count of zero or less
    // empties the list.
    dynamicLightmaps.assign(records, records + std::max(count, 0));
    dynamicDecodeValues = GetRealtimeLightmapDecodeValues();
}

TextureID LightmapSettings::GetLightmapTextureID(const Texture2D* texture)
{
    return texture != nullptr ? texture->GetTextureID() : GetBuiltinBlackTextureID();
}

LightProbes* LightmapSettings::GetLightProbes() const
{
    return lightProbes.Resolve();
}

bool LightmapSettings::HasLightProbePositions() const
{
    const LightProbes* probes = GetLightProbes();
    return probes != nullptr && probes->ProbeCount() > 0;
}

bool LightmapSettings::HasLightProbeTetrahedra() const
{
    const LightProbes* probes = GetLightProbes();
    // Probes can have positions and still no tetrahedra, which is why this is a separate question
    // from HasLightProbePositions.
    return probes != nullptr && !probes->GetData().tetrahedralization.tetrahedra.empty();
}

bool LightmapSettings::InterpolateLightProbes(const Vector3f& position, int& cell, SphericalHarmonicsL2& out) const
{
    const LightProbes* probes = GetLightProbes();
    // Without probes, cell and out are left untouched, so the caller has to look at the result
    // before using them.
    if (probes == nullptr)
        return false;
    ProbeCellWeights weights;
    probes->InterpolateAt(position, cell, m_GISettings.m_IndirectOutputScale, weights, out);
    return true;
}

bool LightmapSettings::GetLightProbeCoefficients(int probe, SphericalHarmonicsL2& out) const
{
    const LightProbes* probes = GetLightProbes();
    // The index is checked against the probe count here, and out is written only when the result
    // is true.
    if (probes == nullptr || probe < 0 || probe >= probes->ProbeCount())
        return false;
    probes->ReadProbeSHForRenderer(probe, m_GISettings.m_IndirectOutputScale, out);
    return true;
}

void LightmapSettings::RebuildLightmapTextureTable()
{
    // Entry i of the table belongs to entry i of m_Lightmaps, so this has to run after every
    // change to that list. The static decode values hang on the first lightmap and are renewed
    // along with it.
    lightmaps.clear();
    lightmaps.reserve(m_Lightmaps.size());
    for (const LightmapData& data : m_Lightmaps)
        lightmaps.push_back({TextureIDOrBlack(data.m_Lightmap), TextureIDOrBlack(data.m_IndirectLightmap)});
    staticDecodeValues = GetLightmapDecodeValues();
    dynamicDecodeValues = GetRealtimeLightmapDecodeValues();
}

bool LightmapSettings::AppendLightmaps(int scene, const std::vector<LightmapData>& list)
{
    // All or nothing: either the whole list is appended or nothing changes. An empty list counts
    // as success but records no range, so a later removal of that scene finds nothing to do.
    const int64_t n = int64_t(list.size()), held = int64_t(m_Lightmaps.size());
    if (n <= 0)
        return true;
    // Reaching the limit exactly is still allowed. The 64-bit counts keep the sum from
    // overflowing.
    if (n + held > kMaxLightmapCount)
    {
        char text[128];
        std::snprintf(text, sizeof(text), "Can't append %i lightmaps, since that would exceed the %i lightmaps limit. ",
                      int(n), kMaxLightmapCount);
        ErrorString(text);
        return false;
    }
    m_Lightmaps.insert(m_Lightmaps.end(), list.begin(), list.end());
    // The old size is the position of the scene's first lightmap. Ranges are therefore added in
    // list order, which RemoveLightmapsOfScene relies on when it shifts the later ones.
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
    // Copied, and its place noted, before the erase below invalidates the iterator.
    const LightmapSceneRange removed = *range;
    const bool last = range + 1 == sceneRanges.end();
    // Both ends are clamped to the list's size, so the erase stays in bounds even if the list is
    // shorter than the range says.
    const size_t first = std::min(size_t(removed.first), m_Lightmaps.size());
    const size_t end = std::min(first + size_t(removed.count), m_Lightmaps.size());
    m_Lightmaps.erase(m_Lightmaps.begin() + std::ptrdiff_t(first), m_Lightmaps.begin() + std::ptrdiff_t(end));
    // Later ranges slide down by the size of the gap. With ranges 0-2, 3-4 and 5-8, removing the
    // middle one moves the last range's start from 5 to 3.
    for (auto later = sceneRanges.erase(range); later != sceneRanges.end(); ++later)
        later->first -= removed.count;
    RebuildLightmapTextureTable();
    // Nothing lies behind the last range, so no index has to move.
    if (last)
        return {};
    // Tells the caller which indices to change: in the example above {5, -2}, which turns index 5
    // into 3 and leaves 2 alone.
    return {removed.first + removed.count, -removed.count};
}

void LightmapSettings::OnSceneLoaded(int scene, const LightmapSettings* loaded, const std::vector<int>& loadedObjects,
                                     int mode)
{
    if (mode == kSceneLoadAdditive || mode == kSceneLoadAdditiveAsync)
    {
        const bool hasSystems = loaded != nullptr && !loaded->m_EnlightenSceneMapping.GetSystems().empty();
        if (loaded != nullptr && (!loaded->m_Lightmaps.empty() || hasSystems))
        {
            // A different mode only causes a warning; the current mode stays in force for the
            // added level too.
            if (loaded->lightmapsMode != lightmapsMode)
            {
                char text[160];
                std::snprintf(text, sizeof(text),
                              "The loaded level has a different lightmaps mode than the current one. Current: %d. "
                              "Loaded: %d. Will use: %d.",
                              lightmapsMode, loaded->lightmapsMode, lightmapsMode);
                WarningString(text);
            }
            // Both counts must be read before anything is appended, as they are the offsets for
            // the new level's indices.
            const int held = int(m_Lightmaps.size());
            const int atlases = int(m_EnlightenSceneMapping.GetSystemAtlases().size());
            // The limit is known before any index moves: renderers of a
            // level whose lightmaps cannot be taken in lose theirs.
            const bool fits = int64_t(held) + int64_t(loaded->m_Lightmaps.size()) <= kMaxLightmapCount;
            // If nothing is held yet and the lightmaps fit, the level's own indices are already
            // right and the pass is skipped. With 3 lightmaps held, a renderer's baked index 1
            // becomes 4; its realtime index moves by the number of atlases instead.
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
            // Beyond the limit this logs the error and leaves the list as it was. The realtime
            // mapping is appended regardless.
            AppendLightmaps(scene, loaded->m_Lightmaps);
            if (hasSystems)
                m_EnlightenSceneMapping.AppendSceneMapping(scene, loaded->m_EnlightenSceneMapping);
        }
        // A level without resolvable probes leaves the current ones in place.
        if (loaded != nullptr && loaded->lightProbes.Resolve() != nullptr)
            lightProbes = loaded->lightProbes;
    }
    else
    {
        // In a non-additive load these settings already hold the scene's lightmaps, so the
        // bookkeeping restarts with one range from 0 over the whole list.
        m_EnlightenSceneMapping.ResetSceneBlocks(scene);
        sceneRanges.clear();
        if (!m_Lightmaps.empty())
            sceneRanges.push_back({scene, 0, int(m_Lightmaps.size())});
    }
    // Runs for both kinds of load, and only once the scene mapping above is complete.
    if (IEnlighten* gi = GetIEnlighten())
        gi->LoadSceneGI(scene);
}

void LightmapSettings::OnSceneLoaded(int scene, const std::vector<int>& loadedObjects, int mode)
{
    const bool added = mode == kSceneLoadAdditive || mode == kSceneLoadAdditiveAsync;
    LightmapSettings* loaded = nullptr;
    for (int id : loadedObjects)
    {
        // Only an added level is searched for its own settings. Excluding this object matters,
        // because whatever is found here gets destroyed below.
        Object* object = added ? FindLoadedObject(id) : nullptr;
        if (object != nullptr && object != this && object->IsDerivedFromClassID(kClassID))
        {
            loaded = static_cast<LightmapSettings*>(object);
            break;
        }
    }
    OnSceneLoaded(scene, loaded, loadedObjects, mode);
    // An added level's settings live only until they are merged.
    if (loaded != nullptr)
        DestroyObjectWithChecks(loaded);
}

void LightmapSettings::OnSceneUnloaded(int scene)
{
    // First index and shift for realtime lightmaps. The shift of 0 means nothing moves if the
    // scene has no block in the mapping.
    std::pair<int, int> realtime(-1, 0);
    const int block = m_EnlightenSceneMapping.FindSceneBlock(scene);
    if (block >= 0)
    {
        realtime = m_EnlightenSceneMapping.RemoveSceneBlock(block);
        if (IEnlighten* gi = GetIEnlighten())
            gi->LoadGIData("");
    }
    const LightmapIndexRemap baked = RemoveLightmapsOfScene(scene);
    // When neither kind of index moves, the walk over all renderers is spared.
    if (baked.shift == 0 && realtime.second == 0)
        return;
    // Every loaded renderer, also disabled and inactive ones, so none keeps
    // an index past the lightmaps once it shows again.
    auto shifted = [](uint16_t index, int first, int shift) {
        // With first = 5 and shift = -2, index 5 becomes 3 while 4 stays. The upper bound keeps
        // the marker values for "no lightmap" from being shifted.
        return shift != 0 && index >= first && index <= kMaxLightmapCount ? uint16_t(index + shift) : index;
    };
    std::vector<Object*> renderers;
    Object::FindObjectsOfType(kRendererClassID, renderers, false);
    // Baked and realtime indices count through separate lists, so each gets its own first index
    // and shift.
    for (Object* object : renderers)
        if (BaseRenderer* renderer = dynamic_cast<BaseRenderer*>(object))
        {
            renderer->SetLightmapIndex(shifted(renderer->GetLightmapIndex(kStaticLightmap), baked.first, baked.shift),
                                       kStaticLightmap);
            renderer->SetLightmapIndex(
                shifted(renderer->GetLightmapIndex(kDynamicLightmap), realtime.first, realtime.second), kDynamicLightmap);
        }
    if (ITerrainManager* terrains = GetITerrainManager())
        terrains->ShiftLightmapIndices(baked.first, baked.shift, realtime.first, realtime.second);
}

namespace
{
void MergeLoadedScene(int scene, ObjectAwakeQueue* queue, int mode)
{
    std::vector<int> loaded;
    // Gathers the ids from all buckets of the awake queue. Without a queue the list stays empty,
    // yet the settings still hear of the scene.
    for (int bucket = 0; queue != nullptr && bucket < ObjectAwakeQueue::kBucketCount; ++bucket)
        for (const ObjectAwakeQueue::Item& item : queue->GetBucket(bucket))
            loaded.push_back(item.instanceID);
    GetLightmapSettings().OnSceneLoaded(scene, loaded, mode);
}

void TakeOutUnloadedScene(int scene)
{
    GetLightmapSettings().OnSceneUnloaded(scene);
}
} // namespace

void RegisterLightmapSettingsCallbacks()
{
    GlobalCallbacks::Get().afterSceneAwake.Register(MergeLoadedScene);
    GlobalCallbacks::Get().sceneDropped.Register(TakeOutUnloadedScene);
}

void UnregisterLightmapSettingsCallbacks()
{
    // Has to name the same functions that were registered, since they identify the entries to
    // remove.
    GlobalCallbacks::Get().afterSceneAwake.Unregister(MergeLoadedScene);
    GlobalCallbacks::Get().sceneDropped.Unregister(TakeOutUnloadedScene);
}
