/*
 * Holds renderers, systems, system atlases and terrain chunks in flat arrays that refer to each
 * other by index, and answers lookups by instance ID or system hash. Scene blocks record which run
 * of systems came from which scene. AppendSceneMapping adds another mapping at the end and shifts
 * its indices; RemoveSceneBlock cuts one run out and lowers the indices behind it. When they
 * change the renderers, both rebuild the sorted lookup that FindRenderer searches. Returned
 * pointers lead into the arrays and must not be kept across an append or a removal.
 */
#include "Runtime/Lighting/EnlightenSceneMapping.h"

#include <algorithm>

#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/Lighting/BaseRenderer.h"

namespace
{
template <class T>
void EraseRange(std::vector<T>& items, size_t first, size_t end)
{
    items.erase(items.begin() + static_cast<std::ptrdiff_t>(first), items.begin() + static_cast<std::ptrdiff_t>(end));
}
}

void EnlightenSceneMapping::RebuildRendererLookup()
{
    m_RendererLookup.clear();
    for (size_t i = 0; i < m_Renderers.size(); ++i)
        m_RendererLookup.emplace_back(m_Renderers[i].renderer.GetInstanceID(), static_cast<int>(i));
    // The stable sort keeps equal IDs in array order and the erase below keeps the first of them,
    // so the lowest renderer index wins. IDs 7, 3, 7 at positions 0, 1, 2 become (3, 1), (7, 0).
    std::stable_sort(m_RendererLookup.begin(), m_RendererLookup.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    m_RendererLookup.erase(std::unique(m_RendererLookup.begin(), m_RendererLookup.end(),
                                       [](const auto& a, const auto& b) { return a.first == b.first; }),
                           m_RendererLookup.end());
}

const EnlightenRendererInformation* EnlightenSceneMapping::FindRenderer(int instanceID) const
{
    const auto found = std::lower_bound(m_RendererLookup.begin(), m_RendererLookup.end(), instanceID,
                                        [](const auto& entry, int id) { return entry.first < id; });
    if (found == m_RendererLookup.end() || found->first != instanceID)
        return nullptr;
    return &m_Renderers[static_cast<size_t>(found->second)];
}

bool EnlightenSceneMapping::HasValidRange(const EnlightenSystemInformation& system) const
{
    // Added in 64 bits so that a large index cannot wrap around: 0xFFFFFFFF + 1 stays above the
    // renderer count instead of becoming 0.
    return static_cast<uint64_t>(system.rendererIndex) + system.rendererSize <= m_Renderers.size();
}

const EnlightenRendererInformation* EnlightenSceneMapping::GetSystemRenderer(int systemIndex) const
{
    if (!IsValidSystem(systemIndex))
        return nullptr;
    const uint32_t index = m_Systems[static_cast<size_t>(systemIndex)].rendererIndex;
    // This is the first renderer of the system's run, which stands for the system in the terrain
    // lookups.
    return index < m_Renderers.size() ? &m_Renderers[index] : nullptr;
}

uint32_t EnlightenSceneMapping::GetSystemRendererSize(int systemIndex) const
{
    return IsValidSystem(systemIndex) ? m_Systems[static_cast<size_t>(systemIndex)].rendererSize : 0;
}

Hash128 EnlightenSceneMapping::GetInputSystemHashForRenderer(int instanceID) const
{
    const EnlightenRendererInformation* renderer = FindRenderer(instanceID);
    if (renderer == nullptr || !IsValidSystem(renderer->systemId))
        return Hash128();
    return m_Systems[static_cast<size_t>(renderer->systemId)].inputSystemHash;
}

Hash128 EnlightenSceneMapping::GetInstanceHash(int instanceID) const
{
    int firstSystem = 0, chunksX = 0, chunksY = 0;
    // Terrain is tried first and answers with the renderer of its first chunk's system.
    // FindTerrainChunks succeeds only when that renderer exists, so the result needs no null
    // check.
    if (FindTerrainChunks(instanceID, firstSystem, chunksX, chunksY))
        return GetSystemRenderer(firstSystem)->instanceHash;
    const EnlightenRendererInformation* renderer = FindRenderer(instanceID);
    return renderer != nullptr ? renderer->instanceHash : Hash128();
}

void EnlightenSceneMapping::CollectRadiositySystemHashes(std::vector<Hash128>& out) const
{
    out.clear();
    for (const EnlightenSystemInformation& system : m_Systems)
        out.push_back(system.radiositySystemHash);
}

int EnlightenSceneMapping::FirstSystemRendererID(int systemIndex) const
{
    const EnlightenRendererInformation* renderer = GetSystemRenderer(systemIndex);
    return renderer != nullptr ? renderer->renderer.GetInstanceID() : 0;
}

bool EnlightenSceneMapping::FindTerrainChunks(int instanceID, int& firstSystem, int& chunksX, int& chunksY) const
{
    for (const EnlightenTerrainChunksInformation& chunks : m_TerrainChunks)
    {
        // The null test is separate because FirstSystemRendererID answers 0 for a missing
        // renderer, which an instanceID of 0 would match.
        if (GetSystemRenderer(chunks.firstSystemId) == nullptr || FirstSystemRendererID(chunks.firstSystemId) != instanceID)
            continue;
        firstSystem = chunks.firstSystemId;
        chunksX = chunks.numChunksInX;
        chunksY = chunks.numChunksInY;
        return true;
    }
    return false;
}

bool EnlightenSceneMapping::GetTerrainChunkLightmapST(int instanceID, const Hash128& systemHash, Vector4f& st) const
{
    int firstSystem = 0, chunksX = 0, chunksY = 0;
    if (!FindTerrainChunks(instanceID, firstSystem, chunksX, chunksY))
        return false;
    for (int j = 0; j < chunksX * chunksY; ++j)
    {
        if (!IsValidSystem(firstSystem + j))
            return false;
        if (m_Systems[static_cast<size_t>(firstSystem + j)].inputSystemHash != systemHash)
            continue;
        const float x = static_cast<float>(chunksX), y = static_cast<float>(chunksY);
        // Chunks are numbered along X first. With 4 by 2 chunks, j = 5 is column 1 of row 1: scale
        // (0.25, 0.5), offset (0.25, 0.5). The divisors cannot be zero here, since the loop would
        // not have run.
        st = Vector4f(1.0f / x, 1.0f / y, static_cast<float>(j % chunksX) / x, static_cast<float>(j / chunksX) / y);
        return true;
    }
    return false;
}

bool EnlightenSceneMapping::FindTerrainChunksBySystemHash(const Hash128& systemHash, int& chunksX, int& chunksY) const
{
    for (const EnlightenTerrainChunksInformation& chunks : m_TerrainChunks)
    {
        // Only the system of the first chunk is compared; the hash of a later chunk's system does
        // not find the terrain.
        if (!IsValidSystem(chunks.firstSystemId) ||
            m_Systems[static_cast<size_t>(chunks.firstSystemId)].inputSystemHash != systemHash)
            continue;
        chunksX = chunks.numChunksInX;
        chunksY = chunks.numChunksInY;
        return true;
    }
    return false;
}

int EnlightenSceneMapping::FindSystemByInputHash(const Hash128& hash, const EnlightenSystemInformation** system) const
{
    for (size_t i = 0; i < m_Systems.size(); ++i)
        if (m_Systems[i].inputSystemHash == hash)
        {
            // `*system` is written on success and on failure alike, so the caller need not preset
            // it. Among systems with equal hashes the first one is returned.
            if (system != nullptr)
                *system = &m_Systems[i];
            return static_cast<int>(i);
        }
    if (system != nullptr)
        *system = nullptr;
    return -1;
}

const EnlightenSystemAtlasInformation* EnlightenSceneMapping::GetSystemAtlas(const EnlightenSystemInformation* system) const
{
    if (system == nullptr || system->atlasIndex < 0 || static_cast<size_t>(system->atlasIndex) >= m_SystemAtlases.size())
        return nullptr;
    return &m_SystemAtlases[static_cast<size_t>(system->atlasIndex)];
}

const EnlightenSystemAtlasInformation* EnlightenSceneMapping::GetSystemAtlasByInputHash(const Hash128& hash) const
{
    const EnlightenSystemInformation* system = nullptr;
    FindSystemByInputHash(hash, &system);
    // An unknown hash leaves `system` null, which GetSystemAtlas turns into a null result.
    return GetSystemAtlas(system);
}

int EnlightenSceneMapping::FindSceneBlock(int sceneID) const
{
    for (size_t i = 0; i < m_SceneBlocks.size(); ++i)
        if (m_SceneBlocks[i].sceneID == sceneID)
            return static_cast<int>(i);
    return -1;
}

void EnlightenSceneMapping::ResetSceneBlocks(int sceneID)
{
    m_SceneBlocks.clear();
    if (!m_Systems.empty())
        AddSceneBlock(sceneID, 0, static_cast<int>(m_Systems.size()));
}

void EnlightenSceneMapping::AddSceneBlock(int sceneID, int firstSystem, int systemCount)
{
    // Blocks must be added in the order of their systems, because RemoveSceneBlock lowers
    // firstSystem for the blocks listed behind the removed one.
    m_SceneBlocks.push_back({Hash128(), sceneID, firstSystem, systemCount});
}

void EnlightenSceneMapping::AppendSceneMapping(int sceneID, const EnlightenSceneMapping& other)
{
    // The shifts are taken before anything is appended, while the sizes still count the old
    // entries alone. With 3 systems and 10 renderers present, an added renderer of system 0 gets
    // systemId 3, and an added system with rendererIndex 2 gets 12.
    const int32_t systemShift = static_cast<int32_t>(m_Systems.size());
    const uint32_t rendererShift = static_cast<uint32_t>(m_Renderers.size());
    const int32_t atlasShift = static_cast<int32_t>(m_SystemAtlases.size());
    AddSceneBlock(sceneID, systemShift, static_cast<int>(other.m_Systems.size()));
    for (EnlightenRendererInformation renderer : other.m_Renderers)
    {
        renderer.systemId += systemShift;
        m_Renderers.push_back(renderer);
    }
    for (EnlightenSystemInformation system : other.m_Systems)
    {
        system.rendererIndex += rendererShift;
        system.atlasIndex += atlasShift;
        m_Systems.push_back(system);
    }
    for (EnlightenSystemAtlasInformation atlas : other.m_SystemAtlases)
    {
        atlas.firstSystemId += systemShift;
        m_SystemAtlases.push_back(atlas);
    }
    for (EnlightenTerrainChunksInformation chunks : other.m_TerrainChunks)
    {
        chunks.firstSystemId += systemShift;
        m_TerrainChunks.push_back(chunks);
    }
    RebuildRendererLookup();
}

// Returns the old index of the first atlas behind the removed ones and the shift for the atlases
// from there on, or {-1, 0} when none moves, errors included. If the block's atlases are 1 and 2
// and a later block has atlas 3, the result is {3, -2}: atlas 3 is now atlas 1.
std::pair<int, int> EnlightenSceneMapping::RemoveSceneBlock(int blockIndex)
{
    if (blockIndex < 0 || static_cast<size_t>(blockIndex) >= m_SceneBlocks.size())
    {
        ErrorString("Realtime GI scene block to remove does not exist");
        return {-1, 0};
    }
    // Copied because the entry is erased below while systemCount is still needed for the later
    // shifts.
    const SceneBlock block = m_SceneBlocks[static_cast<size_t>(blockIndex)];
    const bool wasLast = static_cast<size_t>(blockIndex) + 1 == m_SceneBlocks.size();
    if (block.systemCount == 0)
    {
        m_SceneBlocks.erase(m_SceneBlocks.begin() + blockIndex);
        return {-1, 0};
    }
    const int firstSystem = block.firstSystem, endSystem = block.firstSystem + block.systemCount;
    if (firstSystem < 0 || block.systemCount < 0 || !IsValidSystem(endSystem - 1))
    {
        ErrorString("Realtime GI scene block refers to systems outside the scene mapping");
        return {-1, 0};
    }
    const EnlightenSystemInformation& first = m_Systems[static_cast<size_t>(firstSystem)];
    const EnlightenSystemInformation& last = m_Systems[static_cast<size_t>(endSystem - 1)];
    // The ranges come from the first and last system alone, so a block's renderers and atlases
    // must lie together in the order of its systems.
    const uint32_t rendererBegin = first.rendererIndex, rendererEnd = last.rendererIndex + last.rendererSize;
    const int atlasBegin = first.atlasIndex, atlasEnd = last.atlasIndex + 1;
    // The checks come before the first erase, so a refused removal leaves the arrays as they were.
    // HasValidRange also rules out a rendererEnd that wrapped around.
    if (!HasValidRange(last) || rendererBegin > rendererEnd || atlasBegin < 0 || atlasBegin >= atlasEnd ||
        static_cast<size_t>(atlasEnd) > m_SystemAtlases.size())
    {
        ErrorString("Realtime GI scene block refers to renderers or atlases outside the scene mapping");
        return {-1, 0};
    }
    // `first` and `last` refer into m_Systems and are not used from here on, since the erase below
    // invalidates them.
    const int removedRenderers = static_cast<int>(rendererEnd - rendererBegin);
    const int removedAtlases = atlasEnd - atlasBegin;

    EraseRange(m_Renderers, rendererBegin, rendererEnd);
    // After the erase, the renderers from rendererBegin on are those that followed the removed
    // run.
    for (size_t i = rendererBegin; i < m_Renderers.size(); ++i)
        m_Renderers[i].systemId -= block.systemCount;
    EraseRange(m_Systems, static_cast<size_t>(firstSystem), static_cast<size_t>(endSystem));
    for (size_t i = static_cast<size_t>(firstSystem); i < m_Systems.size(); ++i)
    {
        m_Systems[i].rendererIndex -= static_cast<uint32_t>(removedRenderers);
        m_Systems[i].atlasIndex -= removedAtlases;
    }
    m_SceneBlocks.erase(m_SceneBlocks.begin() + blockIndex);
    for (size_t i = static_cast<size_t>(blockIndex); i < m_SceneBlocks.size(); ++i)
        m_SceneBlocks[i].firstSystem -= block.systemCount;
    EraseRange(m_SystemAtlases, static_cast<size_t>(atlasBegin), static_cast<size_t>(atlasEnd));
    for (size_t i = static_cast<size_t>(atlasBegin); i < m_SystemAtlases.size(); ++i)
        m_SystemAtlases[i].firstSystemId -= block.systemCount;
    std::vector<EnlightenTerrainChunksInformation> keptChunks;
    // Chunks of removed systems are dropped, those behind move down and those before stay.
    // Removing systems 2..4 turns a firstSystemId of 6 into 3.
    for (EnlightenTerrainChunksInformation chunks : m_TerrainChunks)
    {
        if (chunks.firstSystemId >= firstSystem && chunks.firstSystemId < endSystem)
            continue;
        if (chunks.firstSystemId >= endSystem)
            chunks.firstSystemId -= block.systemCount;
        keptChunks.push_back(chunks);
    }
    m_TerrainChunks.swap(keptChunks);
    RebuildRendererLookup();
    if (wasLast)
        return {-1, 0};
    return {atlasEnd, -removedAtlases};
}

Vector4f GetRendererLightmapST(const BaseRenderer* renderer, const EnlightenRendererInformation& record)
{
    const Vector4f& s = record.dynamicLightmapSTInSystem;
    Vector4f own;
    if (renderer == nullptr || !renderer->GetOwnDynamicLightmapST(own))
        return s;
    // Undoes the renderer's own placement and then applies the one in the system, so the own
    // scales must not be zero. For x with s = 0.5 scale, 0.25 offset and own = 0.25 scale, 0.5
    // offset, the result is scale 2, offset 0.25 - 0.5 * 0.5 / 0.25 = -0.75. A coordinate of 0.4
    // is placed at 0.6 by the renderer, and 2 * 0.6 - 0.75 = 0.45 equals 0.5 * 0.4 + 0.25.
    return Vector4f(s.x / own.x, s.y / own.y, s.z - s.x * own.z / own.x, s.w - s.y * own.w / own.y);
}
