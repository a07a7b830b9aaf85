// Where the shape module starts particles, what it keeps of a mesh, and how
// the mesh's messages reach it.
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "Runtime/Foundation/Jobs/JobScheduler.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Particles/ParticleSystemManager.h"
#include "Runtime/Particles/Tests/ParticleTestSupport.h"
#include "Runtime/Player/GameObjects/DestroyObject.h"

namespace
{
constexpr size_t kSamples = 2000;
constexpr float kTolerance = 1e-4f;

// Particles as the initial module leaves them: at the origin, unit speed
// along +z, opaque white.
void StartParticles(ParticleBuffer& buffer, size_t count)
{
    buffer.SetSize(count);
    for (size_t i = 0; i < count; ++i)
    {
        buffer.position[i] = Vector3f::zero;
        buffer.velocity[i] = Vector3f::zAxis;
        buffer.color[i] = ColorRGBA32(255, 255, 255, 255);
    }
}

// `count` particles started on `shape` (identity emission, scale 1 unless given).
void Emit(ShapeModule& shape, ParticleBuffer& buffer, size_t count, const Vector3f& scale = Vector3f::one)
{
    ParticleSystemSettings settings;
    settings.randomSeed = 77;
    ParticleSystemRuntimeState state;
    state.emitterScale = scale;
    // Reseeding before each start makes every Emit repeatable: modules set up alike place their
    // particles alike, whatever was emitted before.
    shape.ResetSeed(settings);
    StartParticles(buffer, count);
    shape.Start(settings, state, buffer, Matrix4x4f(), 0);
}

// Adds meshes to the particle fixture and deletes them in TearDown before the base class destroys
// the systems, so a system still using a mesh is alive when that mesh goes. A mesh the test has
// already destroyed is no longer found by its id and is skipped.
class ShapeModuleTest : public ParticleTest
{
protected:
    void TearDown() override
    {
        for (int id : meshes)
            if (Object* mesh = FindLoadedObject(id))
                DeleteSingleObject(mesh);
        ParticleTest::TearDown();
    }

    Mesh& NewMesh(const std::vector<Vector3f>& positions, const std::vector<UInt32>& indices,
                  int topology = kPrimitiveTriangles)
    {
        auto* mesh = static_cast<Mesh*>(Object::CreateByClassID(Mesh::kClassID, 0, kMemDefault));
        // Recorded straight after creation, so the mesh is cleaned up even if a later check ends
        // the test early.
        meshes.push_back(mesh->GetInstanceID());
        mesh->SetVertices(positions.data(), UInt32(positions.size()));
        mesh->SetSubMeshCount(1);
        mesh->SetIndices(indices.data(), UInt32(indices.size()), 0, topology, 0);
        return *mesh;
    }
    // A quad of two triangles in the z = 0 plane, normals +z.
    Mesh& NewQuad()
    {
        // The triangles 0 1 2 and 0 2 3 share the diagonal from vertex 0 to vertex 2 and both run
        // counter-clockwise seen from +z.
        Mesh& mesh = NewMesh({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {0, 1, 2, 0, 2, 3});
        const std::vector<Vector3f> normals(4, Vector3f::zAxis);
        mesh.SetNormals(normals.data(), 4);
        return mesh;
    }
    // Binds a shape that belongs to no system by setting the cached pointer and building the
    // caches directly. The path through `m_Mesh` and the system's wake-up is left to the tests
    // that use NewSystem.
    static void Bind(ShapeModule& shape, Mesh& mesh)
    {
        shape.type = kShapeMesh;
        shape.cachedMesh = &mesh;
        shape.BuildMeshCache();
    }
    // Overwrites index `at` of sub-mesh 0 in the stored bytes (no checks).
    static void CorruptIndex(Mesh& mesh, size_t at, UInt16 value)
    {
        SharedMeshData& data = mesh.GetWritableSharedData();
        // Indices are stored as 16 bits, so index 4 starts 8 bytes after the sub-mesh's first
        // byte.
        std::memcpy(data.m_IndexBuffer.data() + data.m_SubMeshes[0].firstByte + at * 2, &value, 2);
    }

    std::vector<int> meshes;
};

// The z component over the length is the cosine of the angle: (0, 1, 1) gives 0.7071, or 45
// degrees. The clamp is needed because rounding can push the quotient just past 1, where acos
// returns NaN. The direction must not be zero.
float DegreesFromZ(const Vector3f& direction)
{
    return std::acos(std::clamp(direction.z / Magnitude(direction), -1.0f, 1.0f)) * 57.29578f;
}

TEST_F(ShapeModuleTest, StartPositionsAndDirectionsStayWithinTheirShape)
{
    // `configure` and `holds` are plain function pointers, so the lambdas in the table can't
    // capture anything; whatever a check needs has to be written into it as a number.
    struct Case
    {
        const char* name;
        void (*configure)(ShapeModule&);
        Vector3f scale;
        bool (*holds)(const Vector3f& position, const Vector3f& velocity);
    };
    const Case cases[] = {
        {"cone defaults", [](ShapeModule&) {}, Vector3f::one,
         [](const Vector3f& p, const Vector3f& v) {
             // Particles start on a disc of radius 1 in the z = 0 plane and leave within 25
             // degrees of +z. The angle has its own, larger slack because it is measured in
             // degrees.
             return p.z == 0.0f && p.x * p.x + p.y * p.y <= 1.0f + kTolerance && DegreesFromZ(v) <= 25.0f + 1e-3f;
         }},
        {"circle arc 90",
         [](ShapeModule& s) {
             s.type = kShapeCircle;
             s.arc = 90.0f;
         },
         Vector3f::one, [](const Vector3f& p, const Vector3f&) { return p.x >= -kTolerance && p.y >= -kTolerance; }},
        {"box with boxZ 0",
         [](ShapeModule& s) {
             // With no depth the box is a flat sheet, and the velocity must still be the +z that
             // StartParticles gave it.
             s.type = kShapeBox;
             s.boxZ = 0.0f;
         },
         Vector3f::one, [](const Vector3f& p, const Vector3f& v) { return p.z == 0.0f && v == Vector3f::zAxis; }},
        {"sphere scaled by 2",
         [](ShapeModule& s) { s.type = kShapeSphere; }, Vector3f(2, 2, 2),
         [](const Vector3f& p, const Vector3f&) { return Magnitude(p) <= 2.0f + kTolerance; }},
        {"edge",
         [](ShapeModule& s) { s.type = kShapeSingleSidedEdge; }, Vector3f::one,
         [](const Vector3f& p, const Vector3f& v) { return p.y == 0.0f && std::fabs(p.x) <= 1.0f && v == Vector3f::yAxis; }},
    };
    for (const Case& c : cases)
    {
        ShapeModule shape;
        c.configure(shape);
        ParticleBuffer buffer;
        Emit(shape, buffer, kSamples, c.scale);
        // Misplaced particles are counted and reported once per case, so a broken shape doesn't
        // print up to 2000 failures.
        size_t failures = 0;
        float farthest = 0.0f;
        for (size_t i = 0; i < kSamples; ++i)
        {
            failures += c.holds(buffer.position[i], buffer.velocity[i]) ? 0 : 1;
            farthest = std::max(farthest, Magnitude(buffer.position[i]));
            EXPECT_NEAR(Magnitude(buffer.velocity[i]), 1.0f, kTolerance) << c.name << ": the speed is kept";
        }
        EXPECT_EQ(failures, 0u) << c.name;
        // Particles all left at the origin would pass every position check, so at least one must
        // get well away from it. The limit is half the scale: 0.5 for scale 1 and 1.0 for (2, 2,
        // 2).
        EXPECT_GT(farthest, 0.5f * Magnitude(c.scale) / std::sqrt(3.0f)) << c.name << ": the shape is used";
    }
}

TEST_F(ShapeModuleTest, TheCircleIsUniformInRadiusSoPositionsClusterInside)
{
    ShapeModule shape;
    shape.type = kShapeCircle;
    ParticleBuffer buffer;
    Emit(shape, buffer, kSamples);
    size_t inner = 0;
    // With the radius uniform from 0 to 1, half the particles lie within 0.5. For 2000 samples the
    // standard deviation of that share is about 0.011, so the tolerance of 0.05 leaves more than
    // four of them.
    for (size_t i = 0; i < kSamples; ++i)
        inner += Magnitude(buffer.position[i]) < 0.5f ? 1 : 0;
    // Uniform in area would put a quarter inside half the radius.
    EXPECT_NEAR(double(inner) / kSamples, 0.5, 0.05);
}

TEST_F(ShapeModuleTest, TwoModulesWithOneSeedPlaceParticlesAlike)
{
    ShapeModule first, second;
    first.type = second.type = kShapeHemisphere;
    ParticleBuffer a, b;
    Emit(first, a, 64);
    Emit(second, b, 64);
    // Compared exactly, without a tolerance: the same seed has to give the same random sequence
    // and not just similar positions.
    for (size_t i = 0; i < 64; ++i)
        ASSERT_EQ(a.position[i], b.position[i]) << i;
}

TEST_F(ShapeModuleTest, MeshVertexColoursPassThroughExactly)
{
    Mesh& mesh = NewQuad();
    // Fully transparent black and uneven channel values are included so that any scaling, rounding
    // or special handling of zero would show.
    const ColorRGBA32 colors[4] = {{255, 0, 0, 255}, {0, 0, 0, 0}, {12, 34, 56, 78}, {200, 201, 202, 203}};
    mesh.SetColors32(colors, 4);
    ShapeModule shape;
    // In this mode particles sit exactly on vertices, which is why positions can be compared with
    // == below.
    shape.placementMode = 0;
    Bind(shape, mesh);
    ParticleBuffer buffer;
    Emit(shape, buffer, 200);
    std::vector<bool> seen(4, false);
    for (size_t i = 0; i < 200; ++i)
    {
        const Vector3f& p = buffer.position[i];
        // Anything that matches none of the first three corners counts as vertex 3, so a particle
        // off the vertices shows up only if its colour differs from that vertex's.
        const int vertex = p == Vector3f(0, 0, 0) ? 0 : p == Vector3f(1, 0, 0) ? 1 : p == Vector3f(1, 1, 0) ? 2 : 3;
        EXPECT_EQ(buffer.color[i], colors[vertex]) << "vertex " << vertex;
        EXPECT_EQ(buffer.velocity[i], Vector3f::zAxis) << "along the normal";
        seen[size_t(vertex)] = true;
    }
    // Each corner has to be used at least once; 200 particles on four vertices make a missed
    // corner practically impossible if the choice is even.
    EXPECT_EQ(seen, std::vector<bool>(4, true));
}

TEST_F(ShapeModuleTest, TrianglePlacementStaysOnTheMeshAndWithoutNormalsStopsTheParticle)
{
    // A right triangle with legs of 2 has an area of 2 * 2 / 2 = 2, and its long side is the line
    // x + y = 2 that the position check uses. It gets no normals, so there is no direction to
    // start along and the velocity ends up zero.
    Mesh& mesh = NewMesh({{0, 0, 0}, {2, 0, 0}, {0, 2, 0}}, {0, 1, 2});
    ShapeModule shape;
    shape.placementMode = 2;
    Bind(shape, mesh);
    EXPECT_FLOAT_EQ(shape.totalArea, 2.0f);
    ParticleBuffer buffer;
    Emit(shape, buffer, 500);
    for (size_t i = 0; i < 500; ++i)
    {
        const Vector3f& p = buffer.position[i];
        EXPECT_TRUE(p.x >= 0 && p.y >= 0 && p.x + p.y <= 2.0f + kTolerance && p.z == 0.0f) << i;
        EXPECT_EQ(buffer.velocity[i], Vector3f::zero);
    }
}

TEST_F(ShapeModuleTest, AStripDropsItsDegenerateTrianglesAndKeepsItsWinding)
{
    // Triangles (0 1 2), (2 1 3) odd, (2 3 3) and (3 3 4) degenerate, (3 4 5) even.
    Mesh& mesh = NewMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {0, 2, 0}, {1, 3, 0}}, {0, 1, 2, 3, 3, 4, 5},
                         kPrimitiveTriangleStrip);
    ShapeModule shape;
    Bind(shape, mesh);
    std::vector<std::vector<UInt16>> triangles;
    for (const ShapeTriangle& t : shape.triangleCache)
        triangles.push_back({t.indices[0], t.indices[1], t.indices[2]});
    // Sorted only to make the comparison independent of the cache's order. The indices within a
    // triangle stay as they are, so a flipped winding such as 1 2 3 in place of 2 1 3 would fail.
    std::sort(triangles.begin(), triangles.end());
    EXPECT_EQ(triangles, (std::vector<std::vector<UInt16>>{{0, 1, 2}, {2, 1, 3}, {3, 4, 5}}));
    EXPECT_EQ(shape.vertexCache.size(), 6u);
}

TEST_F(ShapeModuleTest, CorruptMeshDataGivesNoOutOfRangeVertex)
{
    ShapeModule pastTheEnd;
    Mesh& corrupt = NewQuad();
    // The quad's indices are 0 1 2 0 2 3, so position 4 is the middle corner of the second
    // triangle. The index is overwritten before Bind, because the cache is built from the stored
    // bytes at that point.
    CorruptIndex(corrupt, 4, 4000);
    Bind(pastTheEnd, corrupt);
    ASSERT_EQ(pastTheEnd.triangleCache.size(), 1u) << "the triangle naming vertex 4000 is dropped";
    EXPECT_EQ(pastTheEnd.triangleCache[0].indices[2], 2);

    ShapeModule noPositions;
    auto* bare = static_cast<Mesh*>(Object::CreateByClassID(Mesh::kClassID, 0, kMemDefault));
    meshes.push_back(bare->GetInstanceID());
    // The vertices carry only a colour channel, so the indices are valid but there are no
    // positions to read; both caches must stay empty.
    bare->ResizeVertices(3, 1u << kShaderChannelColor);
    bare->SetSubMeshCount(1);
    const UInt32 triangle[3] = {0, 1, 2};
    bare->SetIndices(triangle, 3, 0, kPrimitiveTriangles, 0);
    Bind(noPositions, *bare);
    EXPECT_TRUE(noPositions.vertexCache.empty());
    EXPECT_TRUE(noPositions.triangleCache.empty());
    ParticleBuffer buffer;
    Emit(noPositions, buffer, 8);
    // Zero is the position StartParticles wrote, so Start has left the particles where they were.
    EXPECT_EQ(buffer.position[0], Vector3f::zero) << "nothing placed";
}

TEST_F(ShapeModuleTest, TrianglesWithoutAnAreaSortLast)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Vertex 3 has a NaN coordinate, which makes the area of every triangle using it NaN. Of the
    // 40 triangles, 14 use it, 13 have an area of 0.5 and 13 an area of 8. NaN compares false with
    // everything, so sorting on a bare comparison of areas would break the ordering std::sort
    // requires.
    std::vector<Vector3f> positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {nan, 0, 0}, {0, 4, 0}, {4, 0, 0}};
    std::vector<UInt32> indices;
    // Many triangles through the NaN vertex among real ones of two sizes.
    for (int k = 0; k < 40; ++k)
    {
        const std::vector<UInt32> t = k % 3 == 0 ? std::vector<UInt32>{3, 1, 2}
                                      : k % 3 == 1 ? std::vector<UInt32>{0, 1, 2}
                                                   : std::vector<UInt32>{0, 5, 4};
        indices.insert(indices.end(), t.begin(), t.end());
    }
    Mesh& mesh = NewMesh(positions, indices);
    ShapeModule shape;
    Bind(shape, mesh);
    ASSERT_EQ(shape.triangleCache.size(), 40u);
    bool inNaNs = false;
    // Starting at infinity lets the first area through; from then on, areas may only stay equal or
    // shrink until the NaN ones begin.
    float previous = std::numeric_limits<float>::infinity();
    for (const ShapeTriangle& t : shape.triangleCache)
    {
        if (std::isnan(t.area))
        {
            inNaNs = true;
            continue;
        }
        EXPECT_FALSE(inNaNs) << "a real area after the NaN ones";
        EXPECT_LE(t.area, previous);
        previous = t.area;
    }
    EXPECT_TRUE(inNaNs);
    // A single NaN added to the sum would make the total NaN.
    EXPECT_FALSE(std::isnan(shape.totalArea));
}

TEST_F(ShapeModuleTest, TheProceduralBoundsCoverTheShapeAndTheTravel)
{
    ShapeModule shape;
    shape.type = kShapeSphere;
    MinMaxAABB box;
    // The sphere reaches 2 after scaling and particles can travel 3 in any direction, so the
    // bounds extend 5 each way.
    shape.CalculateBounds(box, Vector3f(2, 2, 2), 1.0f, 3.0f);
    EXPECT_EQ(box.m_Min, Vector3f(-5, -5, -5));
    EXPECT_EQ(box.m_Max, Vector3f(5, 5, 5));
    shape.type = kShapeBox;
    // Box particles move only along +z, so the travel extends just that side: 0.5 + 3 = 3.5, while
    // the other sides stay at 0.5.
    shape.CalculateBounds(box, Vector3f::one, 1.0f, 3.0f);
    EXPECT_EQ(box.m_Min, Vector3f(-0.5f, -0.5f, -0.5f));
    EXPECT_EQ(box.m_Max, Vector3f(0.5f, 0.5f, 3.5f));
}

// A system on the mesh: its shape rebuilds on edits and lets go on deletion.
TEST_F(ShapeModuleTest, TheMeshMessagesReachTheSystemsShape)
{
    Mesh& mesh = NewQuad();
    ParticleSystem& system = NewSystem([&](ParticleSystem& s) {
        s.GetShapeModule().type = kShapeMesh;
        // Only the mesh reference is set here; waking the system is what fills `cachedMesh` and
        // the triangle cache checked below.
        s.GetShapeModule().m_Mesh = &mesh;
    });
    ShapeModule& shape = system.GetShapeModule();
    ASSERT_EQ(shape.cachedMesh, &mesh);
    EXPECT_EQ(shape.triangleCache.size(), 2u);
    const UInt32 one[3] = {0, 1, 2};
    // The shape isn't touched directly: the edit alone has to bring its cache from two triangles
    // down to one.
    mesh.SetIndices(one, 3, 0, kPrimitiveTriangles, 0);
    EXPECT_EQ(shape.triangleCache.size(), 1u) << "rebuilt on \"OnDidModifyMesh\"";
    DestroyObjectWithChecks(&mesh);
    EXPECT_EQ(shape.cachedMesh, nullptr);
    // The node must be out of its list as well, or the shape would stay linked to a mesh that no
    // longer exists.
    EXPECT_FALSE(shape.meshUserNode.IsInList());
}

// A script edits the emitter mesh in LateUpdate while the frame's update
// jobs may still be emitting from it: the caches are rebuilt only after the
// jobs are done (run under ThreadSanitizer to see the difference).
TEST_F(ShapeModuleTest, AMeshEditWaitsForTheRunningJobs)
{
    Mesh& mesh = NewQuad();
    std::vector<ParticleSystem*> systems;
    for (int k = 0; k < 4; ++k)
        systems.push_back(&NewSystem([&](ParticleSystem& s) {
            // Four systems emit from the same mesh at a high rate, so their jobs have real work in
            // progress when the edit arrives.
            s.GetShapeModule().type = kShapeMesh;
            s.GetShapeModule().placementMode = 2;
            s.GetShapeModule().m_Mesh = &mesh;
            s.GetEmissionModule().rate.SetScalar(20000.0f);
            s.GetInitialModule().maxNumParticles = 100000;
        }));
    ParticleSystemManager& manager = *GetParticleSystemManagerPtr();
    std::vector<Vector3f> positions = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    for (int frame = 0; frame < 6; ++frame)
    {
        manager.BeginUpdateAll();
        for (Vector3f& p : positions)
            p.z += 1.0f;
        // The edit falls between BeginUpdateAll and EndUpdateAll, while jobs may still be running.
        // Moving z by 1 each frame makes every edit a real change but keeps the quad flat and its
        // area the same.
        mesh.SetVertices(positions.data(), 4);
        EXPECT_FALSE(manager.IsUpdateInFlight()) << "the edit waited for the jobs";
        manager.EndUpdateAll();
    }
    // Shows that the systems did emit; without particles, the jobs would have had nothing to read
    // from the mesh and the waiting would prove little.
    for (ParticleSystem* system : systems)
        EXPECT_GT(system->GetParticleCount(), 0u);
}
} // namespace
