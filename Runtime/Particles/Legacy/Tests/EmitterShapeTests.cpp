#include <cmath>

#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Particles/Legacy/Tests/LegacyParticleTestSupport.h"
#include "Runtime/Player/GameObjects/DestroyObject.h"
#include "Runtime/Player/GameObjects/GameObjectUtility.h"
#include "Runtime/Renderers/MeshRenderer.h"

namespace
{
class EmitterShapeTest : public LegacyParticleTest
{
protected:
    void TearDown() override
    {
        for (Mesh* mesh : m_Meshes)
            DeleteSingleObject(mesh);
        LegacyParticleTest::TearDown();
    }
    // A mesh of the given positions (and no normals) whose sub-mesh 0 has
    // the given indices and topology.
    Mesh& NewMesh(const std::vector<Vector3f>& positions, const std::vector<uint16_t>& indices, int topology)
    {
        auto& mesh = *static_cast<Mesh*>(Object::CreateByClassID(Mesh::kClassID, 0, kMemBaseObject));
        mesh.ResetToDefaults();
        mesh.AwakeAfterLoad(kDidLoadFromCode);
        EXPECT_TRUE(mesh.SetVertices(positions.data(), uint32_t(positions.size())));
        EXPECT_TRUE(mesh.SetIndices(indices.data(), uint32_t(indices.size()), 0, topology, Mesh::kIndices16Bit));
        m_Meshes.push_back(&mesh);
        return mesh;
    }
    MeshParticleEmitter& NewMeshEmitter(Mesh* mesh, float rate, const char* second = nullptr)
    {
        auto& emitter = Get<MeshParticleEmitter>(NewGameObject("MeshParticleEmitter", second));
        emitter.SetMesh(mesh != nullptr ? mesh->GetInstanceID() : 0);
        emitter.minEmission = emitter.maxEmission = rate;
        return emitter;
    }
    // The particles set up (an empty record has no life).
    static size_t LiveCount(const std::vector<LegacyParticle>& particles)
    {
        size_t live = 0;
        for (const LegacyParticle& p : particles)
            live += p.energy > 0.0f ? 1 : 0;
        return live;
    }

private:
    std::vector<Mesh*> m_Meshes;
};

float EllipsoidRadius(const Vector3f& p, const Vector3f& axes)
{
    return std::sqrt(p.x * p.x / (axes.x * axes.x) + p.y * p.y / (axes.y * axes.y) + p.z * p.z / (axes.z * axes.z));
}

TEST_F(EmitterShapeTest, TheInnerRangeShapesTheEllipsoidShell)
{
    const Vector3f axes(1, 2, 3);
    for (float range : {1.0f, 0.0f})
    {
        EllipsoidParticleEmitter& emitter = NewPointEmitter(5000, 3);
        emitter.m_Ellipsoid = axes;
        emitter.m_MinEmitterRange = range;
        UpdateLegacyParticles(0.02f);
        ASSERT_EQ(emitter.GetParticles().size(), 100u);
        int inner = 0;
        for (const LegacyParticle& p : emitter.GetParticles())
        {
            const float radius = EllipsoidRadius(p.position, axes);
            EXPECT_LE(radius, 1.0001f);
            if (range == 1.0f)
            {
                EXPECT_NEAR(radius, 1.0f, 1e-4f);
            }
            inner += radius < 0.5f ? 1 : 0;
        }
        if (range == 0.0f)
        {
            EXPECT_GT(inner, 3) << "an eighth of the volume lies inside half the radius";
        }
        emitter.GetGameObject()->SetActive(false);
    }
}

TEST_F(EmitterShapeTest, AZeroEllipsoidHasNoTangentDirections)
{
    EllipsoidParticleEmitter& emitter = NewPointEmitter(100, 3);
    emitter.tangentVelocity = Vector3f(1, 2, 3);
    UpdateLegacyParticles(0.02f);
    ASSERT_FALSE(emitter.GetParticles().empty());
    for (const LegacyParticle& p : emitter.GetParticles())
    {
        EXPECT_EQ(p.velocity, Vector3f(0, 0, 0));
        EXPECT_EQ(p.position, Vector3f(0, 0, 0));
    }
}

TEST_F(EmitterShapeTest, ASystematicEmitterWalksTheVerticesAcrossFrames)
{
    Mesh& mesh = NewMesh({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}, {0, 1, 2, 1, 2, 3}, kPrimitiveTriangles);
    MeshParticleEmitter& emitter = NewMeshEmitter(&mesh, 300);
    emitter.m_Systematic = true;
    emitter.m_InterpolateTriangles = true; // systematic takes precedence
    UpdateLegacyParticles(0.02f);
    emitter.minEmission = emitter.maxEmission = 50;
    UpdateLegacyParticles(0.02f);
    std::vector<float> vertices;
    for (const LegacyParticle& p : emitter.GetParticles())
        vertices.push_back(p.position.x);
    EXPECT_EQ(vertices, (std::vector<float>{0, 1, 2, 3, 0, 1, 2}));
}

TEST_F(EmitterShapeTest, AStripPicksOnlyItsProperTriangles)
{
    // Triangles ending at 2 and 3 repeat index 1; only (1, 2, 3) is proper.
    Mesh& mesh = NewMesh({{-10, 0, 0}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 1, 2, 3}, kPrimitiveTriangleStrip);
    MeshParticleEmitter& emitter = NewMeshEmitter(&mesh, 5000);
    emitter.m_InterpolateTriangles = true;
    UpdateLegacyParticles(0.02f);
    ASSERT_EQ(LiveCount(emitter.GetParticles()), 100u);
    for (const LegacyParticle& p : emitter.GetParticles())
    {
        EXPECT_GE(p.position.x, -1e-6f);
        EXPECT_GE(p.position.y, -1e-6f);
        EXPECT_LE(p.position.x + p.position.y, 1.0f + 1e-5f);
    }
}

// A list picks among all its triangles, a degenerate one among them: its
// particles start on the edge it collapses to.
TEST_F(EmitterShapeTest, AListPicksAmongAllItsTrianglesDegenerateOnesToo)
{
    Mesh& mesh = NewMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {5, 0, 0}, {6, 0, 0}}, {0, 1, 2, 3, 3, 4},
                         kPrimitiveTriangles);
    MeshParticleEmitter& emitter = NewMeshEmitter(&mesh, 5000);
    emitter.m_InterpolateTriangles = true;
    UpdateLegacyParticles(0.02f);
    ASSERT_EQ(LiveCount(emitter.GetParticles()), 100u);
    int onTheEdge = 0;
    for (const LegacyParticle& p : emitter.GetParticles())
    {
        if (p.position.x < 4.0f)
            continue;
        ++onTheEdge;
        EXPECT_LE(p.position.x, 6.0f + 1e-5f);
        EXPECT_NEAR(p.position.y, 0.0f, 1e-6f);
    }
    EXPECT_GT(onTheEdge, 20) << "about half of the particles pick the second triangle";
    EXPECT_LT(onTheEdge, 80);
}

TEST_F(EmitterShapeTest, ScaleEntersMeshOffsetsButNotEllipsoidOnes)
{
    Mesh& mesh = NewMesh({{1, 0, 0}, {1, 0, 0}, {1, 0, 0}}, {0, 1, 2}, kPrimitiveTriangles);
    MeshParticleEmitter& meshEmitter = NewMeshEmitter(&mesh, 100);
    TransformOf(*meshEmitter.GetGameObject()).SetLocalScale(Vector3f(2, 2, 2));
    EllipsoidParticleEmitter& ellipsoid = NewPointEmitter(100, 3);
    ellipsoid.m_Ellipsoid = Vector3f(1, 1, 1);
    ellipsoid.m_MinEmitterRange = 1;
    TransformOf(*ellipsoid.GetGameObject()).SetLocalScale(Vector3f(2, 2, 2));
    UpdateLegacyParticles(0.02f);
    ASSERT_FALSE(meshEmitter.GetParticles().empty());
    for (const LegacyParticle& p : meshEmitter.GetParticles())
        EXPECT_NEAR(p.position.x, 2.0f, 1e-5f);
    ASSERT_FALSE(ellipsoid.GetParticles().empty());
    for (const LegacyParticle& p : ellipsoid.GetParticles())
        EXPECT_NEAR(Magnitude(p.position), 1.0f, 1e-4f);
}

TEST_F(EmitterShapeTest, WithoutAMeshParticlesStartAtTheEmitter)
{
    MeshParticleEmitter& emitter = NewMeshEmitter(nullptr, 100);
    TransformOf(*emitter.GetGameObject()).SetPosition(Vector3f(5, 0, 0));
    emitter.m_MinNormalVelocity = emitter.m_MaxNormalVelocity = 3;
    UpdateLegacyParticles(0.02f);
    ASSERT_EQ(LiveCount(emitter.GetParticles()), 2u);
    for (const LegacyParticle& p : emitter.GetParticles())
    {
        EXPECT_EQ(p.position, Vector3f(5, 0, 0));
        EXPECT_EQ(p.velocity, Vector3f(0, 0, 0)) << "no normal, no normal speed";
    }
}

TEST_F(EmitterShapeTest, AMeshFilterGivesItsNewMeshToTheEmitter)
{
    Mesh& mesh = NewMesh({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {0, 1, 2}, kPrimitiveTriangles);
    Kyvex::GameObject& gameObject = NewGameObject("MeshFilter", "MeshParticleEmitter");
    Get<MeshFilter>(gameObject).SetSharedMesh(mesh.GetInstanceID());
    EXPECT_EQ(Get<MeshParticleEmitter>(gameObject).GetMesh(), mesh.GetInstanceID());
}

// An emitter added after the filter got its mesh, or loaded without one,
// takes the filter's mesh: from the added-component message and from the
// filter's awake.
TEST_F(EmitterShapeTest, AnEmitterBesideAMeshFilterTakesItsMeshWhenAddedOrWoken)
{
    Mesh& mesh = NewMesh({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {0, 1, 2}, kPrimitiveTriangles);
    Kyvex::GameObject& gameObject = NewGameObject("MeshFilter");
    auto& filter = Get<MeshFilter>(gameObject);
    filter.SetSharedMesh(mesh.GetInstanceID());
    std::string error;
    auto* emitter = static_cast<MeshParticleEmitter*>(
        AddComponent(gameObject, MeshParticleEmitter::kClassID, nullptr, 0, &error));
    ASSERT_NE(emitter, nullptr) << error;
    EXPECT_EQ(emitter->GetMesh(), mesh.GetInstanceID()) << "added after the filter";

    emitter->SetMesh(0);
    filter.AwakeAfterLoad(kDidLoadFromCode);
    EXPECT_EQ(emitter->GetMesh(), mesh.GetInstanceID()) << "the filter's awake";
}

// Meshes from files may be malformed; none of these may read past the data
// or search without end.
// Surface emission needs triangles: a quad or line sub-mesh sets up no new
// particle, and the animator removes the empty records in the same frame.
TEST_F(EmitterShapeTest, QuadAndLineSubMeshesGiveNoSurfaceParticles)
{
    for (int topology : {int(kPrimitiveQuads), int(kPrimitiveLines)})
    {
        Mesh& mesh = NewMesh({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {0, 1, 2, 3}, topology);
        MeshParticleEmitter& emitter = NewMeshEmitter(&mesh, 500, "ParticleAnimator");
        emitter.m_InterpolateTriangles = true;
        UpdateLegacyParticles(0.02f);
        EXPECT_TRUE(emitter.GetParticles().empty()) << "topology " << topology;
        emitter.GetGameObject()->SetActive(false);
    }
}

// Without normals in the mesh there is no direction to push along.
TEST_F(EmitterShapeTest, NormalVelocityNeedsTheMeshsNormals)
{
    for (bool interpolate : {false, true})
    {
        Mesh& mesh = NewMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2}, kPrimitiveTriangles);
        MeshParticleEmitter& emitter = NewMeshEmitter(&mesh, 100);
        emitter.m_InterpolateTriangles = interpolate;
        emitter.m_MinNormalVelocity = emitter.m_MaxNormalVelocity = 5.0f;
        UpdateLegacyParticles(0.02f);
        ASSERT_GT(LiveCount(emitter.GetParticles()), 0u) << interpolate;
        for (const LegacyParticle& p : emitter.GetParticles())
            EXPECT_EQ(p.velocity, Vector3f(0, 0, 0)) << interpolate;
        emitter.GetGameObject()->SetActive(false);
    }
}

TEST_F(EmitterShapeTest, CorruptMeshesSetUpOnlyWhatTheyCan)
{
    struct Row
    {
        const char* what;
        std::vector<uint16_t> indices;
        int topology;
        uint32_t verticesLeft; // the vertex count after the indices were set
        size_t expectedLive;
    };
    const Row rows[] = {
        {"a list triangle past the vertices is dropped", {0, 1, 2, 0, 1, 9}, kPrimitiveTriangles, 3, 100},
        {"a list whose every triangle is past the vertices", {0, 1, 9}, kPrimitiveTriangles, 3, 0},
        {"a strip of two indices", {0, 1}, kPrimitiveTriangleStrip, 10, 0},
        {"an all-degenerate strip", {0, 0, 1, 1, 2, 2}, kPrimitiveTriangleStrip, 10, 0},
        {"a strip whose proper triangle is past the vertices", {0, 1, 9, 9}, kPrimitiveTriangleStrip, 3, 0},
    };
    for (const Row& row : rows)
    {
        std::vector<Vector3f> positions(10);
        for (size_t i = 0; i < positions.size(); ++i)
            positions[i] = Vector3f(float(i), 0, 0);
        Mesh& mesh = NewMesh(positions, row.indices, row.topology);
        // As a file can hold it: indices that outlive the vertices.
        mesh.ResizeVertices(row.verticesLeft, mesh.GetAvailableChannels());
        ASSERT_EQ(mesh.GetVertexCount(), row.verticesLeft) << row.what;
        MeshParticleEmitter& emitter = NewMeshEmitter(&mesh, 5000);
        emitter.m_InterpolateTriangles = true;
        UpdateLegacyParticles(0.02f);
        EXPECT_EQ(LiveCount(emitter.GetParticles()), row.expectedLive) << row.what;
        for (const LegacyParticle& p : emitter.GetParticles())
        {
            if (p.energy > 0.0f)
            {
                EXPECT_LE(p.position.x, 2.0f) << row.what;
            }
        }
        emitter.GetGameObject()->SetActive(false);
    }
}

TEST_F(EmitterShapeTest, AMeshWithoutPositionsEmitsNothing)
{
    Mesh& mesh = NewMesh({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {0, 1, 2}, kPrimitiveTriangles);
    const Vector3f normals[3] = {{0, 1, 0}, {0, 1, 0}, {0, 1, 0}};
    ASSERT_TRUE(mesh.SetNormals(normals, 3));
    mesh.RemoveVertexChannel(kShaderChannelVertex);
    MeshParticleEmitter& emitter = NewMeshEmitter(&mesh, 100, "ParticleAnimator");
    UpdateLegacyParticles(0.02f);
    EXPECT_TRUE(emitter.GetParticles().empty()) << "records left empty are removed by the animator";
}
} // namespace
