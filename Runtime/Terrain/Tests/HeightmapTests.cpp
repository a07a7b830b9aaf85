// Heightmap queries, patch data, neighbours and the physics heightfield.
#include <cmath>
#include <random>

#include "Runtime/Terrain/Tests/TerrainTestSupport.h"
#include "Runtime/Terrain/TerrainPatchRenderer.h"

namespace
{
// A heightmap of the given samples (index x * height + z) without patch data.
void SetSamples(Heightmap& heightmap, int width, int height, std::vector<SInt16> samples, Vector3f scale)
{
    // The caller must pass width * height samples, as nothing here checks it.
    heightmap.Heights() = std::move(samples);
    heightmap.SetResolution(width, height, 0);
    heightmap.SetScale(scale);
}

// Installs a recording physics module for the life of a scope. Tests declare it before their
// terrain data, so the data is destroyed first, while the module can still take its releases.
struct ScopedPhysics
{
    RecordingPhysics physics;
    ScopedPhysics() { SetIPhysics(&physics); }
    ~ScopedPhysics() { SetIPhysics(nullptr); }
};

// Plays an exhausted memory by refusing every request.
void* FailingAllocator(size_t) { return nullptr; }
} // namespace

TEST(Heightmap, QueriesClampAndInterpolateOnTheQuadsTriangles)
{
    TerrainDataPtr big = NewTerrainData();
    std::vector<SInt16> samples(513 * 513, 0);
    samples[0 * 513 + 512] = 1234;
    // With a height scale of 32766 a raw sample reads back as the same number of units, so 1234 is
    // expected unchanged.
    SetSamples(big->GetHeightmap(), 513, 513, samples, Vector3f(1, 32766, 1));
    // x is held to 0 and z to 512, which is the one sample that was set.
    EXPECT_EQ(big->GetHeightmap().GetHeight(-5, 10000), 1234.0f);

    TerrainDataPtr small = NewTerrainData();
    SetSamples(small->GetHeightmap(), 3, 3, {0, 1, 2, 3, 40, 5, 6, 7, 8}, Vector3f(1, 32766, 1));
    // 0.5 * 2 quads = 1 lands on sample (1, 1), index 1 * 3 + 1 = 4. The far corner must return
    // the last sample without reading beyond it.
    EXPECT_FLOAT_EQ(small->GetHeightmap().GetInterpolatedHeight(0.5f, 0.5f), 40.0f);
    EXPECT_FLOAT_EQ(small->GetHeightmap().GetInterpolatedHeight(1.0f, 1.0f), 8.0f);
    EXPECT_EQ(small->GetHeightmap().GetSize(), Vector3f(2, 32766, 2));

    // One quad: h00 = 0, h10 = 1, h01 = 0, h11 = 0 (sample (x, z) at x * 2 + z).
    TerrainDataPtr quad = NewTerrainData();
    SetSamples(quad->GetHeightmap(), 2, 2, {0, 0, 1, 0}, Vector3f(1, 32766, 1));
    // dz < dx picks the triangle through h10: 0 + 0.5 * (1 - 0) + 0.25 * (0 - 1) = 0.25. Bilinear
    // blending would give 0.375, so this point tells the two rules apart.
    EXPECT_FLOAT_EQ(quad->GetHeightmap().GetInterpolatedHeight(0.5f, 0.25f), 0.25f);
    // This point lies in the other triangle, whose three corners are all 0.
    EXPECT_FLOAT_EQ(quad->GetHeightmap().GetInterpolatedHeight(0.25f, 0.5f), 0.0f);
    // Points that are not numbers or far outside never index outside the samples.
    for (float u : {NAN, INFINITY, -1e30f})
        EXPECT_FALSE(std::isinf(quad->GetHeightmap().GetInterpolatedHeight(u, 0.5f)));
}

// The inside-the-map path picks the triangle without a jump; it must give
// the triangle rule's value bit for bit on both sides of every diagonal.
TEST(Heightmap, InterpolatedHeightsInsideTheMapAreTheTriangleRuleExactly)
{
    const int n = 33;
    std::vector<SInt16> samples(size_t(n * n));
    // The values jump from sample to sample, so a wrong triangle shows, and stay below 30000 to
    // fit SInt16.
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = SInt16((i * 7919) % 30000);
    TerrainDataPtr data = NewTerrainData();
    SetSamples(data->GetHeightmap(), n, n, samples, Vector3f(1, 60, 1));
    const Heightmap& heightmap = data->GetHeightmap();
    std::mt19937 random(7);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (int i = 0; i < 2000; ++i)
    {
        const float u = unit(random), v = unit(random);
        const float fx = u * float(n - 1), fz = v * float(n - 1);
        const int x = int(fx), z = int(fz);
        const float dx = fx - float(x), dz = fz - float(z);
        const float h00 = heightmap.GetHeight(x, z), h11 = heightmap.GetHeight(x + 1, z + 1);
        // A point on the diagonal, dz == dx, takes the second branch. The terms are added in a
        // fixed order because the comparison is exact and float sums depend on the order.
        const float expected = dz < dx ? h00 + dx * (heightmap.GetHeight(x + 1, z) - h00) +
                                             dz * (h11 - heightmap.GetHeight(x + 1, z))
                                       : h00 + dz * (heightmap.GetHeight(x, z + 1) - h00) +
                                             dx * (h11 - heightmap.GetHeight(x, z + 1));
        ASSERT_EQ(heightmap.GetInterpolatedHeight(u, v), expected) << u << ", " << v;
    }
}

TEST(Heightmap, PatchIndicesBoundsAndNormalsOfAFlatMap)
{
    HeightmapRecipe recipe;
    // 64 quads make 4 x 4 patches of 16, then 2 x 2, then 1. Indices run level by level: 0 to 15,
    // 16 to 19, and 20.
    recipe.size = 65; // 2 levels
    recipe.height = 0.5f;
    TerrainDataPtr data = NewTerrainData(recipe);
    const Heightmap& heightmap = data->GetHeightmap();
    ASSERT_EQ(heightmap.GetLevels(), 2);
    EXPECT_EQ(heightmap.GetPatchIndex(3, 3, 0), 15);
    EXPECT_EQ(heightmap.GetPatchIndex(0, 0, 1), 16);
    EXPECT_EQ(heightmap.GetPatchIndex(1, 1, 1), 19);
    EXPECT_EQ(heightmap.GetPatchIndex(0, 0, 2), 20);
    for (int level = 0; level <= 2; ++level)
    {
        const AABB box = heightmap.GetPatchBounds(0, 0, level);
        // A flat patch still gets a box with a little thickness, not one of zero height.
        EXPECT_FLOAT_EQ(box.m_Extent.y, 0.0001f);
        EXPECT_FLOAT_EQ(box.m_Center.y, 50.0f);
        // Half of 16 quads is 8, and the patch width doubles with each level: 8, 16, 32.
        EXPECT_FLOAT_EQ(box.m_Extent.x, 8.0f * float(1 << level));
        EXPECT_EQ(heightmap.GetPrecomputedError(0, 0, level), 0.0f);
    }
    EXPECT_EQ(heightmap.GetInterpolatedNormal(0.3f, 0.7f), Vector3f(0, 1, 0));
}

TEST(Heightmap, HeightsAcrossANeighbourReadItsSharedEdge)
{
    HeightmapRecipe ramp;
    ramp.shape = HeightmapShape::kRamp;
    TerrainDataPtr left = NewTerrainData(ramp);
    HeightmapRecipe flat;
    flat.height = 0.25f;
    TerrainDataPtr right = NewTerrainData(flat);
    TerrainPatchRenderer leftRenderer(left->GetInstanceID(), Vector3f(-32, 0, 0));
    TerrainPatchRenderer rightRenderer(right->GetInstanceID(), Vector3f(0, 0, 0));
    // The links belong to the renderer and not to the map, so the height query has to be given the
    // renderer.
    rightRenderer.SetNeighbors(nullptr, nullptr, nullptr, &leftRenderer);
    const Heightmap& map = right->GetHeightmap();
    // Both maps hold the shared edge: the left map's column 32 is this map's column 0. One step to
    // the left is therefore column 31.
    EXPECT_EQ(map.GetHeightAcrossNeighbours(-1, 5, &rightRenderer), left->GetHeightmap().GetHeight(31, 5));
    // Without a renderer there are no links, and -1 is clamped to this map's column 0.
    EXPECT_EQ(map.GetHeightAcrossNeighbours(-1, 5, nullptr), map.GetHeight(0, 5));
    // Without links and at the corner, the sample is clamped on this map.
    EXPECT_EQ(map.GetHeightAcrossNeighbours(-1, -1, &rightRenderer), left->GetHeightmap().GetHeight(31, 0));
}

TEST(Heightmap, ThePhysicsHeightfieldPacksSamplesAndTheDescription)
{
    ScopedPhysics scoped;
    TerrainDataPtr data = NewTerrainData();
    SetSamples(data->GetHeightmap(), 2, 3, {-1, 0, 1, 2, 3, 32766}, Vector3f(1, 1, 1));
    data->GetHeightmap().RebuildPhysics();
    RecordingPhysics& physics = scoped.physics;
    ASSERT_EQ(physics.created, 1);
    EXPECT_EQ(physics.last.rows, 2u);
    EXPECT_EQ(physics.last.columns, 3u);
    EXPECT_EQ(physics.last.thickness, -1.0f);
    EXPECT_EQ(physics.last.convexEdgeThreshold, 4.0f);
    EXPECT_EQ(physics.last.sampleStride, 4u);
    EXPECT_EQ(physics.last.flags, 0u);
    // The low 16 bits hold the signed sample: -1 is stored as FFFF and 32766 as 7FFE.
    EXPECT_EQ(physics.samples[0], 0x0080FFFFu);
    EXPECT_EQ(physics.samples[5], 0x00807FFEu);
    EXPECT_NE(data->GetHeightmap().GetPhysicsHeightfield(), nullptr);
    data->GetHeightmap().RebuildPhysics();
    // A rebuild replaces the heightfield, so the old one has to be released.
    EXPECT_EQ(physics.released, 1);

    LogRecorder log;
    Heightmap::SetSampleBufferAllocator(FailingAllocator);
    data->GetHeightmap().RebuildPhysics();
    // The allocator is shared by all heightmaps, so it is put back at once; null ends the
    // override.
    Heightmap::SetSampleBufferAllocator(nullptr);
    // 6 samples of 4 bytes are 24 bytes.
    ASSERT_EQ(log.Count("Insufficient memory for allocating terrain physics data of 24 bytes"), 1u);
    EXPECT_EQ(log.entries[0].instanceID, data->GetInstanceID());
    EXPECT_EQ(physics.created, 2);
    // The old heightfield is released even though no new one could be made, so physics never keeps
    // outdated heights. Destroying the data afterwards then has nothing left to release.
    EXPECT_EQ(physics.released, 2);
    data.reset();
    EXPECT_EQ(physics.released, 2);
}

// A map of fewer than 2 samples a side holds no quad: the physics module is
// not asked for it, and the heightfield of the map before is released.
TEST(Heightmap, AMapBelowTwoSamplesASideBuildsNoHeightfield)
{
    const struct
    {
        int width, height;
        std::vector<SInt16> samples;
    } cases[] = {{0, 0, {}}, {1, 3, {1, 2, 3}}, {3, 1, {1, 2, 3}}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        // A new recorder for each case starts its counts at zero.
        ScopedPhysics scoped;
        TerrainDataPtr data = NewTerrainData();
        // A valid map comes first so that there is a heightfield to release.
        SetSamples(data->GetHeightmap(), 2, 2, {1, 2, 3, 4}, Vector3f(1, 1, 1));
        data->GetHeightmap().RebuildPhysics();
        ASSERT_EQ(scoped.physics.created, 1);
        SetSamples(data->GetHeightmap(), c.width, c.height, c.samples, Vector3f(1, 1, 1));
        LogRecorder log;
        data->GetHeightmap().RebuildPhysics();
        EXPECT_EQ(scoped.physics.created, 1);
        EXPECT_EQ(scoped.physics.released, 1);
        EXPECT_EQ(data->GetHeightmap().GetPhysicsHeightfield(), nullptr);
        EXPECT_EQ(scoped.physics.created, 1);
        EXPECT_TRUE(log.entries.empty());
    }
}

TEST(Heightmap, WithoutAPhysicsModuleNoHeightfieldIsBuilt)
{
    // Relies on no module being installed, which holds because ScopedPhysics sets it back to null.
    TerrainDataPtr data = NewTerrainData();
    SetSamples(data->GetHeightmap(), 2, 2, {1, 2, 3, 4}, Vector3f(1, 1, 1));
    EXPECT_EQ(data->GetHeightmap().GetPhysicsHeightfield(), nullptr);
}
