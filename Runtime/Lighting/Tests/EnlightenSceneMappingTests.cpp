// The GI scene mapping's lookups, and the append and removal of one scene's
// block with the references shifted and restored.
#include <gtest/gtest.h>

#include "Runtime/Foundation/Testing/ConsoleCapture.h"
#include "Runtime/Lighting/BaseRenderer.h"
#include "Runtime/Lighting/EnlightenSceneMapping.h"

namespace
{
// Fills just the first 64-bit word, so two hashes made here are equal exactly when their values
// are.
Hash128 HashOf(uint64_t value)
{
    Hash128 hash;
    hash.u64[0] = value;
    return hash;
}

// No object stands behind the instance ID; the lookups under test work on the number alone. The
// scale and offset (1, 1, 0, 0) change nothing, so a test that cares about placement sets its own.
EnlightenRendererInformation RendererRecord(int instanceID, int system, uint64_t instanceHash = 0)
{
    EnlightenRendererInformation record;
    record.renderer.SetInstanceID(instanceID);
    record.systemId = system;
    record.instanceHash = HashOf(instanceHash);
    record.dynamicLightmapSTInSystem = Vector4f(1, 1, 0, 0);
    return record;
}

// The radiosity hash is the input hash plus 1000, which keeps a lookup by the wrong one of the two
// from passing unnoticed: input 37 goes with radiosity 1037.
EnlightenSystemInformation SystemRecord(uint32_t rendererIndex, uint32_t rendererSize, int atlas, uint64_t inputHash)
{
    EnlightenSystemInformation system;
    system.rendererIndex = rendererIndex;
    system.rendererSize = rendererSize;
    system.atlasIndex = atlas;
    system.inputSystemHash = HashOf(inputHash);
    system.radiositySystemHash = HashOf(inputHash + 1000);
    return system;
}

EnlightenSystemAtlasInformation AtlasRecord(int firstSystem)
{
    EnlightenSystemAtlasInformation atlas;
    atlas.atlasSize = 256;
    atlas.firstSystemId = firstSystem;
    return atlas;
}

// `systems` systems of one renderer each (instance IDs from firstID), one
// atlas per system, a terrain on the first system.
EnlightenSceneMapping MakeMapping(int systems, int firstID, uint64_t firstHash)
{
    EnlightenSceneMapping mapping;
    for (int s = 0; s < systems; ++s)
    {
        // Renderer s, system s and atlas s all refer to each other by the same number, so each
        // stored reference equals its own position and a wrong shift shows up directly.
        // MakeMapping(2, 200, 20) gives renderers 200 and 201 with hashes 20 and 21.
        mapping.GetRenderers().push_back(RendererRecord(firstID + s, s, firstHash + s));
        mapping.GetSystems().push_back(SystemRecord(static_cast<uint32_t>(s), 1, s, firstHash + s));
        mapping.GetSystemAtlases().push_back(AtlasRecord(s));
    }
    mapping.GetTerrainChunks().push_back({0, 1, 1});
    // The records were pushed straight into the array, so the lookup by instance ID must be
    // rebuilt before anything is searched for.
    mapping.RebuildRendererLookup();
    // Leaves one block, at index 0, that spans the systems pushed so far. The tests count on this:
    // an appended or added block therefore gets index 1.
    mapping.ResetSceneBlocks(1);
    return mapping;
}

// A renderer that places its GI coordinates itself.
class PlacedRenderer : public BaseRenderer
{
public:
    explicit PlacedRenderer(const Vector4f& st) : BaseRenderer(kRendererMesh), m_Own(st) {}
    void Render(GfxDevice&, int, const VertexChannelBindings&) override {}
    int GetLayer() const override { return 0; }
    int GetMaterialCount() const override { return 0; }
    int GetMaterial(int) const override { return 0; }
    void UpdateTransformInfo() override {}
    // Returning true makes GetRendererLightmapST divide this placement out of the record instead
    // of handing the record's value back unchanged.
    bool GetOwnDynamicLightmapST(Vector4f& st) const override
    {
        st = m_Own;
        return true;
    }

private:
    Vector4f m_Own;
};

// Holds just the indices by which the arrays refer to each other, not hashes or instance IDs. Two
// equal snapshots mean equal array lengths and equal references, which is what an append followed
// by a removal has to restore.
struct Snapshot
{
    std::vector<int> rendererSystems, systemRenderers, systemAtlases, atlasFirstSystems, chunkFirstSystems;
    bool operator==(const Snapshot&) const = default;
};

Snapshot Take(EnlightenSceneMapping& m)
{
    Snapshot s;
    for (const auto& r : m.GetRenderers())
        s.rendererSystems.push_back(r.systemId);
    for (const auto& system : m.GetSystems())
    {
        // The renderer index is unsigned in the record; the cast lets it be compared with plain
        // int lists.
        s.systemRenderers.push_back(static_cast<int>(system.rendererIndex));
        s.systemAtlases.push_back(system.atlasIndex);
    }
    for (const auto& a : m.GetSystemAtlases())
        s.atlasFirstSystems.push_back(a.firstSystemId);
    for (const auto& c : m.GetTerrainChunks())
        s.chunkFirstSystems.push_back(c.firstSystemId);
    return s;
}
}

// Instance ID 7 is stored at indices 0 and 2 with 3 between them, so the lookup has to order equal
// IDs by index and return the first.
TEST(EnlightenSceneMapping, EqualInstanceIDsFindTheLowerIndex)
{
    EnlightenSceneMapping mapping;
    mapping.GetSystems().push_back(SystemRecord(0, 2, 0, 5));
    mapping.GetRenderers().push_back(RendererRecord(7, 0, 1));
    mapping.GetRenderers().push_back(RendererRecord(3, 0, 2));
    mapping.GetRenderers().push_back(RendererRecord(7, 0, 3));
    mapping.RebuildRendererLookup();
    ASSERT_NE(mapping.FindRenderer(7), nullptr);
    EXPECT_EQ(mapping.FindRenderer(7), &mapping.GetRenderers()[0]);
    EXPECT_EQ(mapping.FindRenderer(3), &mapping.GetRenderers()[1]);
    EXPECT_EQ(mapping.FindRenderer(4), nullptr);
    // Goes from instance ID 3 to record 1, from there to system 0, and returns that system's input
    // hash. An ID that is not found yields a default hash rather than an error.
    EXPECT_EQ(mapping.GetInputSystemHashForRenderer(3), HashOf(5));
    EXPECT_EQ(mapping.GetInputSystemHashForRenderer(4), Hash128());
}

TEST(EnlightenSceneMapping, AppendShiftsTheAppendedReferencesAndRemoveRestores)
{
    EnlightenSceneMapping mapping = MakeMapping(3, 100, 10);
    const Snapshot before = Take(mapping);
    EnlightenSceneMapping other = MakeMapping(2, 200, 20);

    // The first mapping has three of each record, so each appended reference grows by 3: the other
    // mapping's renderer 1, in system 1, becomes renderer 4 in system 4, and its terrain chunk
    // starts at system 3 instead of 0.
    mapping.AppendSceneMapping(2, other);
    const Snapshot appended = Take(mapping);
    EXPECT_EQ(appended.rendererSystems, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(appended.systemRenderers, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(appended.systemAtlases, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(appended.atlasFirstSystems, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(appended.chunkFirstSystems, (std::vector<int>{0, 3}));
    ASSERT_EQ(mapping.FindSceneBlock(2), 1);
    EXPECT_EQ(mapping.GetSceneBlocks()[1].firstSystem, 3);
    EXPECT_EQ(mapping.GetSceneBlocks()[1].systemCount, 2);
    // Needs both the rebuilt lookup and the shifted system index: 201 is now record 4, whose
    // system 4 carries hash 21.
    EXPECT_EQ(mapping.GetInputSystemHashForRenderer(201), HashOf(21));
    EXPECT_EQ(mapping.GetInstanceHash(200), HashOf(20)); // the appended terrain

    // The pair holds the first system that moves and the shift applied to it. The removed block
    // was the last one, so nothing moves and the result is (-1, 0).
    EXPECT_EQ(mapping.RemoveSceneBlock(1), std::make_pair(-1, 0));
    EXPECT_EQ(Take(mapping), before);
    EXPECT_EQ(mapping.FindSceneBlock(2), -1);
    EXPECT_EQ(mapping.FindRenderer(200), nullptr);
}

TEST(EnlightenSceneMapping, RemovingAnEarlierBlockShiftsTheLaterOne)
{
    EnlightenSceneMapping mapping = MakeMapping(3, 100, 10);
    mapping.AppendSceneMapping(2, MakeMapping(2, 200, 20));
    // Systems 3 and 4 lie behind the removed block of three, so they move by -3 and end up as 0
    // and 1. Their renderers, atlases and terrain chunk have to follow by the same distance.
    EXPECT_EQ(mapping.RemoveSceneBlock(0), std::make_pair(3, -3));
    const Snapshot after = Take(mapping);
    EXPECT_EQ(after.rendererSystems, (std::vector<int>{0, 1}));
    EXPECT_EQ(after.systemRenderers, (std::vector<int>{0, 1}));
    EXPECT_EQ(after.systemAtlases, (std::vector<int>{0, 1}));
    EXPECT_EQ(after.atlasFirstSystems, (std::vector<int>{0, 1}));
    EXPECT_EQ(after.chunkFirstSystems, (std::vector<int>{0}));
    EXPECT_EQ(mapping.GetSceneBlocks()[0].firstSystem, 0);
    // The lookup has to follow the removal too: 201 has gone from record 4 to record 1.
    EXPECT_EQ(mapping.GetInputSystemHashForRenderer(201), HashOf(21));
}

TEST(EnlightenSceneMapping, AnEmptyBlockIsRemovedAlone)
{
    EnlightenSceneMapping mapping = MakeMapping(3, 100, 10);
    // Both blocks start at 3, one past the last system, and hold no systems. Sharing a start must
    // not make the removal of one take the other.
    mapping.AddSceneBlock(5, 3, 0);
    mapping.AddSceneBlock(6, 3, 0);
    const Snapshot before = Take(mapping);
    EXPECT_EQ(mapping.RemoveSceneBlock(1), std::make_pair(-1, 0));
    EXPECT_EQ(Take(mapping), before);
    EXPECT_EQ(mapping.GetSceneBlocks().size(), 2u);
    // Block 6 stood at index 2 and moves up to 1, while the systems stay where they are.
    EXPECT_EQ(mapping.FindSceneBlock(6), 1);
}

TEST(EnlightenSceneMapping, StoredIndicesOutsideTheArraysAreRefused)
{
    EnlightenSceneMapping mapping = MakeMapping(3, 100, 10);
    mapping.AddSceneBlock(5, 2, 4); // systems 2..5 of 3
    // These indices point past arrays of three renderers, three atlases and three systems. Each
    // lookup has to check its stored index before using it.
    mapping.GetSystems()[1].rendererIndex = 50;
    mapping.GetSystems()[1].atlasIndex = 9;
    mapping.GetTerrainChunks()[0].firstSystemId = 40;
    const Snapshot before = Take(mapping);
    ConsoleCapture capture;
    EXPECT_EQ(mapping.RemoveSceneBlock(1), std::make_pair(-1, 0));
    // There are two blocks, so index 7 names none and gets the same answer as a refused removal.
    EXPECT_EQ(mapping.RemoveSceneBlock(7), std::make_pair(-1, 0));
    EXPECT_NE(capture.Text().find("outside the scene mapping"), std::string::npos) << capture.Text();
    EXPECT_EQ(Take(mapping), before);
    EXPECT_EQ(mapping.GetSystemRenderer(1), nullptr);
    // Index 3 is one past the last system, the nearest value that must be turned down.
    EXPECT_EQ(mapping.GetSystemRenderer(3), nullptr);
    EXPECT_EQ(mapping.GetSystemRendererSize(-1), 0u);
    EXPECT_EQ(mapping.GetSystemAtlas(&mapping.GetSystems()[1]), nullptr);
    // Hash 12 belongs to system 2, which was left intact, so a bad neighbour does not spoil the
    // lookup.
    EXPECT_EQ(mapping.GetSystemAtlasByInputHash(HashOf(12)), &mapping.GetSystemAtlases()[2]);
    int first = 0, x = 0, y = 0;
    // Renderer 100 is in system 0, but the sole chunk now claims to start at system 40.
    EXPECT_FALSE(mapping.FindTerrainChunks(100, first, x, y));
    EXPECT_FALSE(mapping.FindTerrainChunksBySystemHash(HashOf(10), x, y));
}

TEST(EnlightenSceneMapping, TerrainChunkScaleOffsetComesFromItsGridPlace)
{
    EnlightenSceneMapping mapping;
    for (int s = 0; s < 8; ++s)
        mapping.GetSystems().push_back(SystemRecord(0, 1, 0, 30 + s));
    mapping.GetRenderers().push_back(RendererRecord(77, 0, 9));
    mapping.GetTerrainChunks().push_back({0, 4, 2});
    mapping.RebuildRendererLookup();
    Vector4f st;
    // Hash 35 is system 5, the sixth cell of a grid 4 wide and 2 high: x = 5 % 4 = 1 and y = 5 / 4
    // = 1. The scale is (1/4, 1/2) and the offset is the cell times the scale, (0.25, 0.5).
    ASSERT_TRUE(mapping.GetTerrainChunkLightmapST(77, HashOf(35), st));
    EXPECT_EQ(st, Vector4f(0.25f, 0.5f, 0.25f, 0.5f));
    EXPECT_FALSE(mapping.GetTerrainChunkLightmapST(77, HashOf(99), st));
    int x = 0, y = 0;
    ASSERT_TRUE(mapping.FindTerrainChunksBySystemHash(HashOf(30), x, y));
    // Packs both grid sizes into one number: 4 * 10 + 2.
    EXPECT_EQ(x * 10 + y, 42);
    EXPECT_EQ(mapping.GetInstanceHash(77), HashOf(9));
    std::vector<Hash128> hashes;
    mapping.CollectRadiositySystemHashes(hashes);
    ASSERT_EQ(hashes.size(), 8u);
    EXPECT_EQ(hashes[7], HashOf(1037));
}

TEST(EnlightenSceneMapping, ARendererWithItsOwnPlacementRescalesTheRecord)
{
    EnlightenRendererInformation record = RendererRecord(1, 0);
    record.dynamicLightmapSTInSystem = Vector4f(0.5f, 0.25f, 0.1f, 0.2f);
    EXPECT_EQ(GetRendererLightmapST(nullptr, record), record.dynamicLightmapSTInSystem);
    const PlacedRenderer placed(Vector4f(2.0f, 0.5f, 0.25f, 0.5f));
    // (sx / Ax, sy / Ay, ox - sx * Bx / Ax, oy - sy * By / Ay)
    EXPECT_EQ(GetRendererLightmapST(&placed, record), Vector4f(0.25f, 0.5f, 0.1f - 0.0625f, 0.2f - 0.25f));
}
