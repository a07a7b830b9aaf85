// Exact heights from height meshes and terrains under an agent.
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Foundation/Memory/MemoryLabels.h"
#include "Runtime/Navigation/Runtime/HeightMeshQuery.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Player/ModuleInterfaces.h"

namespace
{
using Triangle = std::array<Vector3f, 3>;

// A height mesh of the given triangles; with a tree, one root spanning a
// leaf per triangle.
HeightMeshData HeightMesh(const std::vector<Triangle>& triangles, bool tree)
{
    HeightMeshData mesh;
    MinMaxAABB bounds;
    for (const Triangle& triangle : triangles)
    {
        HeightMeshBVNode leaf;
        // Taken before this triangle's indices are added, so it is the number of the triangle
        // itself.
        leaf.i = int32_t(mesh.indices.size() / 3);
        leaf.n = 1;
        for (const Vector3f& v : triangle)
        {
            mesh.indices.push_back(int32_t(mesh.vertices.size()));
            mesh.vertices.push_back(v);
            bounds.Encapsulate(v);
            // Vertices are not shared, so a count of 1 modulo 3 marks a triangle's first vertex.
            // It starts the leaf's box and the next two widen it.
            leaf.min = mesh.vertices.size() % 3 == 1 ? v : Min(leaf.min, v);
            leaf.max = mesh.vertices.size() % 3 == 1 ? v : Max(leaf.max, v);
        }
        if (tree)
            mesh.nodes.push_back(leaf);
    }
    if (tree)
    {
        HeightMeshBVNode root;
        root.min = bounds.m_Min;
        root.max = bounds.m_Max;
        // A negative value is the escape offset, how many nodes to move on when the box is missed.
        // With two leaves it is -3, which passes the root and both leaves and ends the walk.
        root.i = -int32_t(mesh.nodes.size() + 1);
        // Putting the root in front shifts the leaves but breaks nothing, since their values refer
        // to triangles and not to nodes.
        mesh.nodes.insert(mesh.nodes.begin(), root);
    }
    mesh.bounds = bounds.ToAABB();
    return mesh;
}

// A flat square at height y over [x0, x1] x [z0, z1], as two triangles.
std::vector<Triangle> Square(float x0, float z0, float x1, float z1, float y)
{
    return {Triangle{Vector3f(x0, y, z0), Vector3f(x0, y, z1), Vector3f(x1, y, z1)},
            Triangle{Vector3f(x0, y, z0), Vector3f(x1, y, z1), Vector3f(x1, y, z0)}};
}

class FakeTerrainData : public Object
{
public:
    // The instance ID is what lets a PPtr in the heightmap data find this object.
    FakeTerrainData() : Object(kMemBaseObject) { Object::AssignNewInstanceID(this); }
    ~FakeTerrainData() override { Object::ReleaseBeforeDelete(this); }
};

// Answers with a fixed height over [origin, origin + 10] for its one data
// object, and records what it was asked.
struct FakeTerrains : ITerrainManager
{
    bool SampleHeight(Object* terrainData, const Vector3f& origin, const Vector3f& point, float& out) override
    {
        // Recorded before the checks, so that refused queries are listed as well.
        asked.push_back(point);
        if (terrainData != data || point.x < origin.x || point.x > origin.x + 10 || point.z < origin.z ||
            point.z > origin.z + 10)
            return false;
        // Heights count from the terrain's origin.
        out = origin.y + height;
        return true;
    }
    Object* data = nullptr;
    float height = 0.0f;
    std::vector<Vector3f> asked;
};

class HeightMeshQueryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // walkableClimb 1, cellSize 0.25.
        query.initialize(1.05f, 0.25f);
        terrains.data = &terrainData;
        SetITerrainManager(&terrains);
    }
    // The manager is a member of the fixture, so the global pointer has to be cleared before it is
    // destroyed.
    void TearDown() override { SetITerrainManager(nullptr); }

    // The height snapHeight gives at (x, y, z), or NAN when none.
    float Snap(float x, float y, float z) const
    {
        // snapHeight writes the height into pos[1]. NAN stands for no surface, as it cannot be
        // confused with a real height.
        float pos[] = {x, y, z};
        return query.snapHeight(pos) ? pos[1] : NAN;
    }
    void AddMeshes(int surface, std::vector<HeightMeshData> added)
    {
        // Kept in the fixture so that the arrays outlive this call while the query is in use.
        meshes = std::move(added);
        // The return value is the number of meshes left out as invalid. Adding a surface under a
        // number already in use replaces it, which the loops in the tests below rely on.
        EXPECT_EQ(query.addSurface(surface, meshes.data(), meshes.size(), nullptr, 0), 0);
    }

    HeightMeshQuery query;
    FakeTerrainData terrainData;
    FakeTerrains terrains;
    std::vector<HeightMeshData> meshes;
};

TEST_F(HeightMeshQueryTest, ALedgeSnapsDownOntoTheHeightMeshBelow)
{
    EXPECT_FALSE(query.hasData());
    EXPECT_TRUE(std::isnan(Snap(0.5f, 0, 0.5f)));
    AddMeshes(1, {HeightMesh(Square(0, 0, 1, 1, -0.5f), false)});
    EXPECT_TRUE(query.hasData());
    EXPECT_FLOAT_EQ(Snap(0.5f, 0, 0.5f), -0.5f);
    EXPECT_TRUE(std::isnan(Snap(3, 0, 3))) << "no surface under the point";
    query.removeSurface(1);
    EXPECT_FALSE(query.hasData());
}

TEST_F(HeightMeshQueryTest, TheHighestSurfaceBelowTheOffsetWins)
{
    // The same triangles with and without a tree must give the same heights.
    for (bool tree : {false, true})
    {
        std::vector<Triangle> triangles = Square(0, 0, 1, 1, 0.5f);
        for (float y : {0.9f, 1.1f})
        {
            const std::vector<Triangle> more = Square(0, 0, 1, 1, y);
            triangles.insert(triangles.end(), more.begin(), more.end());
        }
        AddMeshes(1, {HeightMesh(triangles, tree)});
        // Each query reaches from its y plus 1.05 downwards: 0 gives 1.05 and finds 0.9, 0.1 gives
        // 1.15 and finds 1.1, and -0.6 gives 0.45, below the lowest surface at 0.5.
        EXPECT_FLOAT_EQ(Snap(0.5f, 0, 0.5f), 0.9f) << "1.1 lies above 0 + 1.05";
        EXPECT_FLOAT_EQ(Snap(0.5f, 0.1f, 0.5f), 1.1f);
        EXPECT_TRUE(std::isnan(Snap(0.5f, -0.6f, 0.5f))) << "every surface above the reach";
    }
}

TEST_F(HeightMeshQueryTest, TheSampleSquareClipsTriangles)
{
    // The square around (1, 1) is [0.75, 1.25]^2.
    struct Case
    {
        Triangle triangle;
        float expected;
    };
    // The second triangle touches the square at one corner, so its 0.9 vertices must not count.
    // The third rises by 0.2 per metre of x, and the square ends at x = 1.25, which gives 0.25.
    const Case cases[] = {
        // Wholly outside.
        {{Vector3f(2, 0.3f, 2), Vector3f(2, 0.3f, 3), Vector3f(3, 0.3f, 2)}, NAN},
        // One vertex exactly on a corner, the rest outside and higher.
        {{Vector3f(0.75f, 0.3f, 0.75f), Vector3f(0, 0.9f, 0.75f), Vector3f(0.75f, 0.9f, 0)}, 0.3f},
        // A slope: the highest point of the part inside the square.
        {{Vector3f(0, 0, 0), Vector3f(0, 0, 4), Vector3f(4, 0.8f, 0)}, 0.25f},
    };
    for (const Case& c : cases)
    {
        AddMeshes(1, {HeightMesh({c.triangle}, false)});
        const float h = Snap(1, 0, 1);
        // NAN is not equal to itself, so it needs a check of its own.
        if (std::isnan(c.expected))
            EXPECT_TRUE(std::isnan(h));
        else
            EXPECT_NEAR(h, c.expected, 1e-6f);
    }
    HeightMeshQuery small;
    small.initialize(1, 0.0001f);
    // A tiny cell size is raised to a minimum, so the sample square does not shrink to almost
    // nothing.
    EXPECT_FLOAT_EQ(small.sampleHalfSize(), 0.001f);
}

TEST_F(HeightMeshQueryTest, TheTreeSkipsSubtreesOutsideTheSquare)
{
    // Root, a subtree of two leaves far away, then a leaf under the point.
    HeightMeshData mesh = HeightMesh(Square(10, 10, 11, 11, 0.2f), false);
    const HeightMeshData near = HeightMesh(Square(0, 0, 1, 1, 0.4f), false);
    for (const Vector3f& v : near.vertices)
        mesh.vertices.push_back(v);
    // The first square already holds six vertices, so the indices of the second are moved up by
    // six.
    for (int32_t i : near.indices)
        mesh.indices.push_back(i + 6);
    auto node = [](Vector3f lo, Vector3f hi, int32_t i, int32_t n) {
        HeightMeshBVNode result;
        result.min = lo;
        result.max = hi;
        result.i = i;
        result.n = n;
        return result;
    };
    // Node 1 has escape -3: when its box is missed the walk goes from 1 to 4, past both far
    // leaves, straight to the near leaf. That leaf covers triangles 2 and 3. The root's -5 passes
    // all five nodes.
    mesh.nodes = {node(Vector3f(0, 0, 0), Vector3f(11, 1, 11), -5, 0), node(Vector3f(10, 0, 10), Vector3f(11, 1, 11), -3, 0),
                  node(Vector3f(10, 0, 10), Vector3f(11, 1, 11), 0, 1), node(Vector3f(10, 0, 10), Vector3f(11, 1, 11), 1, 1),
                  node(Vector3f(0, 0, 0), Vector3f(1, 1, 1), 2, 2)};
    mesh.bounds = MinMaxAABB(Vector3f(0, 0, 0), Vector3f(11, 1, 11)).ToAABB();
    AddMeshes(1, {mesh});
    EXPECT_FLOAT_EQ(Snap(0.5f, 0, 0.5f), 0.4f);
    // The other way round: the far subtree is entered and the near leaf's box is missed.
    EXPECT_FLOAT_EQ(Snap(10.5f, 0, 10.5f), 0.2f);
}

TEST_F(HeightMeshQueryTest, TerrainAndHeightMeshTheNearerWins)
{
    std::vector<HeightmapData> heightmaps(1);
    heightmaps[0].position = Vector3f(-5, 0, -5);
    heightmaps[0].terrainData = PPtr<Object>::FromInstanceID(terrainData.GetInstanceID());
    struct Case
    {
        float mesh, terrain, expected;
    };
    // The nearer surface is measured downwards from the raised point at 1.05. Of 0.2 and 0.6 the
    // higher one wins, whichever source it comes from, but a terrain at 1.2 lies above the point
    // and is ignored.
    const Case cases[] = {{0.2f, 0.6f, 0.6f}, {0.6f, 0.2f, 0.6f}, {0.2f, 1.2f, 0.2f}, {0.5f, 0.5f, 0.5f}};
    for (const Case& c : cases)
    {
        meshes = {HeightMesh(Square(0, 0, 1, 1, c.mesh), false)};
        terrains.height = c.terrain;
        EXPECT_EQ(query.addSurface(3, meshes.data(), meshes.size(), heightmaps.data(), heightmaps.size()), 0);
        EXPECT_FLOAT_EQ(Snap(0.5f, 0, 0.5f), c.expected) << c.mesh << " " << c.terrain;
    }
    ASSERT_FALSE(terrains.asked.empty());
    EXPECT_FLOAT_EQ(terrains.asked.back().y, 1.05f) << "asked at the raised point";

    meshes.clear();
    terrains.height = 0.7f;
    // A surface may consist of heightmaps alone, with a mesh count of zero.
    ASSERT_EQ(query.addSurface(3, meshes.data(), 0, heightmaps.data(), heightmaps.size()), 0);
    EXPECT_FLOAT_EQ(Snap(2, 0, 2), 0.7f) << "terrain alone";
    EXPECT_TRUE(std::isnan(Snap(20, 0, 2))) << "outside the terrain";
    SetITerrainManager(nullptr);
    EXPECT_TRUE(std::isnan(Snap(2, 0, 2))) << "no terrain module";
    SetITerrainManager(&terrains);
    // Changed in place without adding the surface again: the query sees the new reference, which
    // resolves to no object.
    heightmaps[0].terrainData = PPtr<Object>::FromInstanceID(terrainData.GetInstanceID() + 1000);
    EXPECT_TRUE(std::isnan(Snap(2, 0, 2))) << "terrain data not loaded";
}

TEST_F(HeightMeshQueryTest, InvalidHeightMeshesAreLeftOut)
{
    struct Case
    {
        const char* what;
        void (*breakIt)(HeightMeshData&);
    };
    // Each mesh has six vertices, two triangles and three nodes: the root and one leaf per
    // triangle. Index 6 is therefore one too many, leaf 2 starts at triangle 1 and cannot hold
    // two, and an escape of 4 goes beyond the three nodes.
    const Case cases[] = {
        {"index beyond the vertices", [](HeightMeshData& m) { m.indices[4] = int32_t(m.vertices.size()); }},
        {"negative index", [](HeightMeshData& m) { m.indices[0] = -1; }},
        {"a partial triangle", [](HeightMeshData& m) { m.indices.push_back(0); }},
        {"leaf past the triangles", [](HeightMeshData& m) { m.nodes[2].n = 2; }},
        {"negative triangle count", [](HeightMeshData& m) { m.nodes[1].n = -1; }},
        {"escape past the nodes", [](HeightMeshData& m) { m.nodes[0].i = -4; }},
    };
    for (const Case& c : cases)
    {
        // The broken mesh is the higher one. If it were still used, the height would be 0.3 and
        // not 0.1.
        std::vector<HeightMeshData> broken = {HeightMesh(Square(0, 0, 1, 1, 0.3f), true),
                                              HeightMesh(Square(0, 0, 1, 1, 0.1f), true)};
        c.breakIt(broken[0]);
        EXPECT_FALSE(IsValidHeightMesh(broken[0])) << c.what;
        EXPECT_TRUE(IsValidHeightMesh(broken[1])) << c.what;
        HeightMeshQuery fresh;
        fresh.initialize(1.05f, 0.25f);
        // One mesh is counted as left out, while the other still serves the surface.
        EXPECT_EQ(fresh.addSurface(1, broken.data(), broken.size(), nullptr, 0), 1) << c.what;
        float pos[] = {0.5f, 0, 0.5f};
        ASSERT_TRUE(fresh.snapHeight(pos)) << c.what;
        EXPECT_FLOAT_EQ(pos[1], 0.1f) << c.what;
        // Here the broken mesh is the surface's only content. Once surface 1 is gone, hasData
        // shows that surface 2 was not registered.
        EXPECT_EQ(fresh.addSurface(2, broken.data(), 1, nullptr, 0), 1) << c.what;
        fresh.removeSurface(1);
        EXPECT_FALSE(fresh.hasData()) << "nothing valid registers nothing: " << c.what;
    }
}
}  // namespace
