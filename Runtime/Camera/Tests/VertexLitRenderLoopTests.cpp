// The vertex-lit loop's pass choice, lightmapped decision and entry orders.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Runtime/Camera/RenderLoops/VertexLitRenderLoop.h"
#include "Runtime/Lighting/LightmapSettings.h"

namespace
{
TEST(VertexLitRenderLoop, PassUsability)
{
    struct Case
    {
        uint32_t mask, required;
        int type;
        bool lightmapped, rgbm, usable;
    };
    const Case cases[] = {
        {0, 0, 0, false, false, true},  // ALWAYS
        {0, 0, 0, true, true, true},
        {0, 1, 0, false, false, false}, // needs soft vegetation
        {1, 1, 0, false, false, true},
        {0, 0, 1, false, false, true},  // VERTEX: unlightmapped only
        {0, 0, 1, false, true, true},
        {0, 0, 1, true, false, false},
        {0, 0, 2, true, false, true},   // VERTEXLM: lightmapped without RGBM
        {0, 0, 2, true, true, false},
        {0, 0, 2, false, false, false},
        {0, 0, 3, true, true, true},    // VERTEXLMRGBM: lightmapped with RGBM
        {0, 0, 3, true, false, false},
        {0, 0, 3, false, true, false},
        {0, 0, 4, false, false, false}, // FORWARDBASE and above never
        {0, 0, 10, false, false, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsVertexLitPassUsable(c.mask, c.required, c.type, c.lightmapped, c.rgbm), c.usable)
            << "type " << c.type << " lightmapped " << c.lightmapped << " rgbm " << c.rgbm << " mask " << c.mask;
}

TEST(VertexLitRenderLoop, AnIndexPastTheLightmapListDecidesByTheDefaultEntry)
{
    LightmapSettings settings;
    settings.lightmaps = {LightmapTextures{7, 0}, LightmapTextures{0, 0}};
    EXPECT_TRUE(IsVertexLitLightmapped(settings, 0));
    EXPECT_FALSE(IsVertexLitLightmapped(settings, 1)); // an entry without texture
    EXPECT_FALSE(IsVertexLitLightmapped(settings, 2));
    EXPECT_FALSE(IsVertexLitLightmapped(settings, 0xFFFF));
    settings.fallback.lightmap = 9;
    EXPECT_TRUE(IsVertexLitLightmapped(settings, 2));
    EXPECT_TRUE(IsVertexLitLightmapped(settings, 0xFFFE));
    EXPECT_FALSE(IsVertexLitLightmapped(settings, 1));
}

struct OrderFixture
{
    RenderObjectDataList objects;
    dynamic_array<VertexLitPassEntry> entries;

    void Add(int16_t queue, float distance, uint32_t lightmaps, int32_t staticBatch, uint16_t materialIndex = 0)
    {
        RenderObjectData object;
        object.queue = queue;
        object.distance = distance;
        object.lightmapIndices = lightmaps;
        object.staticBatchIndex = staticBatch;
        object.materialIndex = materialIndex;
        entries.push_back(VertexLitPassEntry{nullptr, uint32_t(objects.size()), kVertexLitFirstPassBit});
        objects.push_back(object);
    }
    // Object index x 10, + 1 for a later pass.
    template<class Order>
    std::vector<uint32_t> Sorted(Order less)
    {
        std::sort(entries.begin(), entries.end(), less);
        std::vector<uint32_t> indices;
        for (const VertexLitPassEntry& e : entries)
            indices.push_back(e.objectIndex * 10 + (e.IsFirstPass() ? 0 : 1));
        return indices;
    }
};

TEST(VertexLitRenderLoop, OpaqueOrderComparesTheStaticLightmapIndexThenStaticBatchesAscendingThenFrontToBack)
{
    OrderFixture f;
    f.Add(2000, -9.0f, 0x0000FFFF, 0); // 0
    f.Add(2000, -1.0f, 0x0000FFFF, 0); // 1: nearer than 0
    f.Add(1000, -50.0f, 0xFFFFFFFF, 0); // 2: earlier queue
    f.Add(2000, -4.0f, 0xFFFF0003, 0); // 3: static index 3 sorts first; the dynamic half is not compared
    f.Add(2000, -30.0f, 0x0000FFFF, 5); // 4: static batch 5 after batch 0
    f.Add(2000, -20.0f, 0x0000FFFF, 2); // 5: static batch 2 before 5
    f.entries.push_back(VertexLitPassEntry{nullptr, 1, kVertexLitMultiPassBit | 1u}); // a later pass of 1
    EXPECT_EQ(f.Sorted(VertexLitOpaqueOrder{&f.objects, false}), (std::vector<uint32_t>{20, 30, 10, 0, 50, 40, 11}));
}

TEST(VertexLitRenderLoop, TransparentOrderIsBackToFrontThenMaterialSlotThenPasses)
{
    OrderFixture f;
    f.Add(3000, -9.0f, 0xFFFF, 0);     // 0
    f.Add(3000, -1.0f, 0xFFFF, 0);     // 1: nearest, last
    f.Add(2600, -1.0f, 0xFFFF, 0);     // 2: earlier queue first
    f.Add(3000, -9.0f, 0xFFFF, 0, 1);  // 3: same distance as 0, material slot 1 after slot 0
    f.Add(3000, -9.0f, 0x0002, 7);     // 4: same distance and slot as 0, static index 2 before 0xFFFF
    f.entries.push_back(VertexLitPassEntry{nullptr, 0, 1u}); // a later pass of 0 after every first pass at its key
    EXPECT_EQ(f.Sorted(VertexLitTransparentOrder{&f.objects, false}),
              (std::vector<uint32_t>{20, 40, 0, 1, 30, 10}));
}
} // namespace
