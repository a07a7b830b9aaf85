#pragma once
// EnlightenSceneMapping: ties renderers and terrains to the realtime global
// illumination systems and their atlases, and answers the GI runtime's
// lookups over those tables. The lightmap settings own and store it; its
// runtime side also keeps one block per loaded scene (the systems that scene
// brought) so an additively loaded scene can be appended and later removed,
// and a renderer lookup sorted by instance ID.
//
// Stored indices (a renderer's system, a system's renderer range and atlas,
// an atlas's or terrain's first system) are checked before they are
// followed: an index outside the arrays answers "not found".
// Threading: main thread. Ownership: plain value arrays; renderer pointers
// are not owned.
#include <cstdint>
#include <utility>
#include <vector>

#include "Runtime/Foundation/Hash/Hash128.h"
#include "Runtime/Foundation/Math/Vector4.h"
#include "Runtime/Objects/PPtr.h"

class BaseRenderer;
class Renderer;

// The stored records below keep their fields in this order (the lightmap
// settings store the mapping as "EnlightenSceneMapping").
struct EnlightenRendererInformation
{
    PPtr<Renderer> renderer;
    Vector4f dynamicLightmapSTInSystem; // scale x, scale y, offset x, offset y
    int32_t systemId = -1;              // index into the systems
    Hash128 instanceHash;

    static const char* GetTypeString() { return "EnlightenRendererInformation"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // Stored as a renderer's object reference.
        PPtr<Object> stored;
        stored.SetInstanceID(renderer.GetInstanceID());
        transfer.Transfer(stored, "renderer");
        renderer.SetInstanceID(stored.GetInstanceID());
        transfer.Transfer(dynamicLightmapSTInSystem, "dynamicLightmapSTInSystem", kVectorMetaFlag);
        transfer.Transfer(systemId, "systemId");
        transfer.Transfer(instanceHash, "instanceHash");
    }
    static constexpr uint32_t kVectorMetaFlag = 0x200000;
};

struct EnlightenSystemInformation
{
    uint32_t rendererIndex = 0; // first renderer of the system
    uint32_t rendererSize = 0;  // renderers from rendererIndex
    int32_t atlasIndex = 0;
    int32_t atlasOffsetX = 0;
    int32_t atlasOffsetY = 0;
    Hash128 inputSystemHash;
    Hash128 radiositySystemHash;

    static const char* GetTypeString() { return "EnlightenSystemInformation"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(rendererIndex, "rendererIndex");
        transfer.Transfer(rendererSize, "rendererSize");
        transfer.Transfer(atlasIndex, "atlasIndex");
        transfer.Transfer(atlasOffsetX, "atlasOffsetX");
        transfer.Transfer(atlasOffsetY, "atlasOffsetY");
        transfer.Transfer(inputSystemHash, "inputSystemHash");
        transfer.Transfer(radiositySystemHash, "radiositySystemHash");
    }
};

struct EnlightenSystemAtlasInformation
{
    int32_t atlasSize = 0;
    Hash128 atlasHash;
    int32_t firstSystemId = 0;

    static const char* GetTypeString() { return "EnlightenSystemAtlasInformation"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(atlasSize, "atlasSize");
        transfer.Transfer(atlasHash, "atlasHash");
        transfer.Transfer(firstSystemId, "firstSystemId");
    }
};

struct EnlightenTerrainChunksInformation
{
    int32_t firstSystemId = 0;
    int32_t numChunksInX = 0;
    int32_t numChunksInY = 0;

    static const char* GetTypeString() { return "EnlightenTerrainChunksInformation"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(firstSystemId, "firstSystemId");
        transfer.Transfer(numChunksInX, "numChunksInX");
        transfer.Transfer(numChunksInY, "numChunksInY");
    }
};

class EnlightenSceneMapping
{
public:
    // The systems one loaded scene brought: [firstSystem, firstSystem + systemCount).
    struct SceneBlock
    {
        Hash128 hash;
        int32_t sceneID = 0;
        int32_t firstSystem = 0;
        int32_t systemCount = 0;
    };

    std::vector<EnlightenRendererInformation>& GetRenderers() { return m_Renderers; }
    std::vector<EnlightenSystemInformation>& GetSystems() { return m_Systems; }
    std::vector<EnlightenSystemAtlasInformation>& GetSystemAtlases() { return m_SystemAtlases; }
    std::vector<EnlightenTerrainChunksInformation>& GetTerrainChunks() { return m_TerrainChunks; }
    const std::vector<EnlightenSystemInformation>& GetSystems() const { return m_Systems; }
    const std::vector<EnlightenSystemAtlasInformation>& GetSystemAtlases() const { return m_SystemAtlases; }
    const std::vector<SceneBlock>& GetSceneBlocks() const { return m_SceneBlocks; }

    static const char* GetTypeString() { return "EnlightenSceneMapping"; }
    // The four tables; a read copies them out of the stored data and
    // rebuilds the renderer lookup.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Renderers, "m_Renderers");
        transfer.Transfer(m_Systems, "m_Systems");
        transfer.Transfer(m_SystemAtlases, "m_SystemAtlases");
        transfer.Transfer(m_TerrainChunks, "m_TerrainChunks");
        if (transfer.IsReading())
            RebuildRendererLookup();
    }

    // Run after loading and after every change of the renderers.
    void RebuildRendererLookup();
    // The lowest-index renderer record with this instance ID; null when none.
    const EnlightenRendererInformation* FindRenderer(int instanceID) const;
    const EnlightenRendererInformation* GetSystemRenderer(int systemIndex) const;
    uint32_t GetSystemRendererSize(int systemIndex) const;
    // Zero when the renderer or its system is unknown.
    Hash128 GetInputSystemHashForRenderer(int instanceID) const;
    // A terrain's: the instance hash of its first system's renderer; else the renderer's; else zero.
    Hash128 GetInstanceHash(int instanceID) const;
    void CollectRadiositySystemHashes(std::vector<Hash128>& out) const;
    bool FindTerrainChunks(int instanceID, int& firstSystem, int& chunksX, int& chunksY) const;
    // Scale and offset of the terrain's chunk whose system has this input hash.
    bool GetTerrainChunkLightmapST(int instanceID, const Hash128& systemHash, Vector4f& st) const;
    bool FindTerrainChunksBySystemHash(const Hash128& systemHash, int& chunksX, int& chunksY) const;
    int FindSystemByInputHash(const Hash128& hash, const EnlightenSystemInformation** system = nullptr) const;
    const EnlightenSystemAtlasInformation* GetSystemAtlas(const EnlightenSystemInformation* system) const;
    const EnlightenSystemAtlasInformation* GetSystemAtlasByInputHash(const Hash128& hash) const;

    // -1 when the scene has no block.
    int FindSceneBlock(int sceneID) const;
    // One block holding every system (none when there are no systems).
    void ResetSceneBlocks(int sceneID);
    void AddSceneBlock(int sceneID, int firstSystem, int systemCount);
    // Additive scene load: appends `other`'s tables as a new block.
    void AppendSceneMapping(int sceneID, const EnlightenSceneMapping& other);
    // Scene unload: removes the block's renderers, systems, atlases and
    // terrain chunks and shifts the references after them. Returns (index,
    // before the removal, of the first atlas after the removed ones; minus
    // the number of atlases removed), or
    // (-1, 0) when the block was the last one, held no systems, or its
    // stored indices lie outside the arrays (logged, nothing removed).
    std::pair<int, int> RemoveSceneBlock(int blockIndex);

private:
    bool IsValidSystem(int systemIndex) const { return systemIndex >= 0 && static_cast<size_t>(systemIndex) < m_Systems.size(); }
    bool HasValidRange(const EnlightenSystemInformation& system) const;
    int FirstSystemRendererID(int systemIndex) const;

    std::vector<EnlightenRendererInformation> m_Renderers;
    std::vector<EnlightenSystemInformation> m_Systems;
    std::vector<EnlightenSystemAtlasInformation> m_SystemAtlases;
    std::vector<EnlightenTerrainChunksInformation> m_TerrainChunks;
    std::vector<SceneBlock> m_SceneBlocks;
    std::vector<std::pair<int, int>> m_RendererLookup; // (instance ID, renderer index), by instance ID
};

// The renderer's placement in its GI system: the record's own unless the
// renderer supplies a scale and offset of its own, which the record's is
// then expressed against.
Vector4f GetRendererLightmapST(const BaseRenderer* renderer, const EnlightenRendererInformation& record);
