#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "Kits/Physics3D/CollisionMesh.h"
#include "Kits/Physics3D/GeometryQuery.h"
#include "Kits/Physics3D/Tests/KitFixture.h"

namespace physics3d::testing
{
namespace
{
using CollisionMeshTest = KitTest;

// A unit square in the y = 0 plane as two triangles, the second one
// standing for source triangle 7.
struct Square
{
    std::vector<Vec3> points{{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}};
    std::vector<uint32_t> triangles{0, 2, 1, 0, 3, 2};
    std::vector<int32_t> sources{-1, 7};
    CookingMeshDesc Desc() const
    {
        CookingMeshDesc desc;
        desc.points = points.data();
        desc.pointCount = uint32_t(points.size());
        desc.triangles = triangles.data();
        desc.triangleCount = 2;
        desc.sourceTriangles = sources.data();
        return desc;
    }
};

Bytes CookedSquare()
{
    Bytes bytes;
    EXPECT_TRUE(CookTriangleMesh(CookingParams(), Square().Desc(), bytes));
    return bytes;
}

bool RayDown(const Geometry& geometry, float x, float z, RaycastHit& hit)
{
    return RaycastGeometry(geometry, Pose(), {x, 50.0f, z}, {0, -1, 0}, 100.0f, hit);
}

TEST_F(CollisionMeshTest, CookedTriangleMeshRoundTripsWithItsSourceTriangles)
{
    Bytes bytes = CookedSquare();
    EXPECT_EQ(20u + 4 * 12 + 2 * 16, bytes.data.size());
    TriangleMesh* mesh = ReadTriangleMesh(bytes);
    ASSERT_NE(nullptr, mesh);
    EXPECT_EQ(4u, mesh->getNbVertices());
    EXPECT_EQ(2u, mesh->getNbTriangles());
    EXPECT_EQ(-1, mesh->getSourceTriangle(0));
    EXPECT_EQ(7, mesh->getSourceTriangle(1));
    EXPECT_EQ(-1, mesh->getSourceTriangle(2));
    // Scaled by (2, 1, 3): the square covers x in [0, 2], z in [0, 3].
    RaycastHit hit;
    const Geometry geometry = Geometry::Triangles(mesh, {2, 1, 3});
    ASSERT_TRUE(RayDown(geometry, 1.9f, 0.2f, hit));
    EXPECT_NEAR(50.0f, hit.distance, 1e-4f);
    EXPECT_NEAR(1.0f, hit.normal.y, 1e-5f);
    EXPECT_EQ(0u, hit.faceIndex);
    ASSERT_TRUE(RayDown(geometry, 0.2f, 2.9f, hit));
    EXPECT_EQ(1u, hit.faceIndex);
    EXPECT_FALSE(RayDown(geometry, 2.1f, 1.0f, hit));
    Vec3 min, max;
    GetGeometryWorldBounds(geometry, At(10, 0, 0), 1.0f, min, max);
    EXPECT_FLOAT_EQ(10.0f, min.x);
    EXPECT_FLOAT_EQ(12.0f, max.x);
    EXPECT_FLOAT_EQ(3.0f, max.z);
    mesh->release();
}

TEST_F(CollisionMeshTest, FlippedCookingReversesTheWinding)
{
    Square square;
    CookingMeshDesc desc = square.Desc();
    desc.flags = kCookFlipNormals;
    Bytes bytes;
    ASSERT_TRUE(CookTriangleMesh(CookingParams(), desc, bytes));
    TriangleMesh* mesh = ReadTriangleMesh(bytes);
    ASSERT_NE(nullptr, mesh);
    EXPECT_EQ((std::vector<uint32_t>{0, 1, 2, 0, 2, 3}),
              std::vector<uint32_t>(mesh->getTriangles(), mesh->getTriangles() + 6));
    mesh->release();
}

// Each corruption is refused with a report, before anything is allocated
// for its counts (the sanitizer build runs these too).
TEST_F(CollisionMeshTest, TruncatedAndCorruptedCookedBytesAreRefused)
{
    const std::vector<uint8_t> good = CookedSquare().data;
    auto setWord = [](std::vector<uint8_t>& bytes, size_t at, uint32_t value) { std::memcpy(&bytes[at], &value, 4); };
    struct Case
    {
        const char* name;
        void (*corrupt)(std::vector<uint8_t>&, decltype(setWord)&);
    } const cases[] = {
        {"empty", [](std::vector<uint8_t>& b, decltype(setWord)&) { b.clear(); }},
        {"header cut", [](std::vector<uint8_t>& b, decltype(setWord)&) { b.resize(12); }},
        {"body cut", [](std::vector<uint8_t>& b, decltype(setWord)&) { b.resize(b.size() - 1); }},
        {"extra byte", [](std::vector<uint8_t>& b, decltype(setWord)&) { b.push_back(0); }},
        {"magic", [](std::vector<uint8_t>& b, decltype(setWord)&) { b[0] ^= 0xFF; }},
        {"version", [](std::vector<uint8_t>& b, decltype(setWord)&) { b[4] = 9; }},
        {"convex kind", [](std::vector<uint8_t>& b, decltype(setWord)&) { b[6] = 2; }},
        {"huge vertex count", [](std::vector<uint8_t>& b, decltype(setWord)& w) { w(b, 12, 0xFFFFFFF0u); }},
        {"huge triangle count", [](std::vector<uint8_t>& b, decltype(setWord)& w) { w(b, 16, 0x7FFFFFFFu); }},
        {"zero triangles", [](std::vector<uint8_t>& b, decltype(setWord)& w) { w(b, 16, 0); }},
        {"index past vertices", [](std::vector<uint8_t>& b, decltype(setWord)& w) { w(b, 20 + 48, 4); }},
        {"vertex not finite", [](std::vector<uint8_t>& b, decltype(setWord)& w) { w(b, 20, 0x7FC00000u); }},
        {"source below -1", [](std::vector<uint8_t>& b, decltype(setWord)& w) { w(b, 20 + 48 + 24, uint32_t(-5)); }},
    };
    for (const Case& c : cases)
    {
        Bytes bytes;
        bytes.data = good;
        c.corrupt(bytes.data, setWord);
        const size_t reports = errors.codes.size();
        EXPECT_EQ(nullptr, ReadTriangleMesh(bytes)) << c.name;
        EXPECT_EQ(reports + 1, errors.codes.size()) << c.name;
    }
    Bytes convex;
    convex.data = good;
    EXPECT_EQ(nullptr, ReadConvexMesh(convex));
}

std::vector<Vec3> SpherePoints(int count, float radius)
{
    std::vector<Vec3> points;
    const float golden = 2.39996323f;
    for (int i = 0; i < count; ++i)
    {
        const float y = 1.0f - 2.0f * (float(i) + 0.5f) / float(count);
        const float r = std::sqrt(1.0f - y * y);
        points.push_back({radius * r * std::cos(golden * float(i)), radius * y, radius * r * std::sin(golden * float(i))});
    }
    return points;
}

TEST_F(CollisionMeshTest, ConvexHullKeepsAtMostTheVertexLimit)
{
    const std::vector<Vec3> points = SpherePoints(1000, 1.0f);
    CookingMeshDesc desc;
    desc.points = points.data();
    desc.pointCount = uint32_t(points.size());
    Bytes bytes;
    ASSERT_TRUE(CookConvexMesh(CookingParams(), desc, bytes));
    ConvexMesh* mesh = ReadConvexMesh(bytes);
    ASSERT_NE(nullptr, mesh);
    EXPECT_LE(mesh->getNbVertices(), kMaxConvexVertices);
    EXPECT_GE(mesh->getNbVertices(), 4u);
    const Geometry geometry = Geometry::Convex(mesh, {1, 2, 1});
    RaycastHit hit;
    ASSERT_TRUE(RayDown(geometry, 0.0f, 0.0f, hit));
    EXPECT_NEAR(48.0f, hit.distance, 0.05f);
    EXPECT_NEAR(1.0f, hit.normal.y, 0.05f);
    // A ray from inside hits at once.
    ASSERT_TRUE(RaycastGeometry(geometry, Pose(), {0, 1.5f, 0}, {1, 0, 0}, 10.0f, hit));
    EXPECT_EQ(0.0f, hit.distance);
    mesh->release();
}

TEST_F(CollisionMeshTest, FlatPointsMakeNoConvexHull)
{
    Square square;
    Bytes bytes;
    EXPECT_FALSE(CookConvexMesh(CookingParams(), square.Desc(), bytes));
}

TEST_F(CollisionMeshTest, MeshesStayWhileAShapeUsesThem)
{
    Bytes bytes = CookedSquare();
    TriangleMesh* mesh = ReadTriangleMesh(bytes);
    ASSERT_NE(nullptr, mesh);
    RigidStatic* actor = Add(physics->createRigidStatic(Pose()), Geometry::Triangles(mesh, {1, 1, 1}), 0,
                             kShapeSimulation | kShapeSceneQuery);
    EXPECT_EQ(2u, mesh->getReferenceCount());
    mesh->release();  // the creator's reference; the shape keeps the mesh
    RaycastBuffer buffer;
    EXPECT_TRUE(scene->raycast({0.5f, 5, 0.5f}, {0, -1, 0}, 10.0f, buffer));
    EXPECT_EQ(actor, buffer.block.actor);
}

// Samples given row by row (row = x, column = z), as a ramp h = 100 x
// (row + column) with stride 4 and material byte 0x80.
std::vector<uint32_t> RampSamples(uint32_t rows, uint32_t columns)
{
    std::vector<uint32_t> samples;
    for (uint32_t row = 0; row < rows; ++row)
        for (uint32_t column = 0; column < columns; ++column)
            samples.push_back(uint32_t(uint16_t(int16_t(100 * row + 7 * column * column))) | 0x80u << 16);
    return samples;
}

TEST_F(CollisionMeshTest, HeightFieldHitsTheQuadTriangleOnBothSidesOfTheDiagonal)
{
    const std::vector<uint32_t> samples = RampSamples(5, 4);
    HeightFieldDesc desc;
    desc.nbRows = 5;
    desc.nbColumns = 4;
    desc.samples = samples.data();
    HeightField* field = CreateHeightField(desc);
    ASSERT_NE(nullptr, field);
    EXPECT_EQ(7 * 4, field->getHeight(0, 2));
    EXPECT_EQ(0, field->getMinHeight());
    EXPECT_EQ(100 * 4 + 7 * 9, field->getMaxHeight());
    const float heightScale = 0.01f, rowScale = 2.0f, columnScale = 3.0f;
    const Geometry geometry = Geometry::Heights(field, heightScale, rowScale, columnScale);
    auto height = [&](uint32_t row, uint32_t column) { return float(field->getHeight(row, column)) * heightScale; };
    // Cell (1, 1): below the diagonal (dz < dx) the corner (2, 1) counts, above it (1, 2).
    struct Case
    {
        float dx, dz;
    } const cases[] = {{0.75f, 0.25f}, {0.25f, 0.75f}, {0.5f, 0.1f}, {0.1f, 0.9f}};
    for (const Case& c : cases)
    {
        const bool lower = c.dz < c.dx;
        const float h00 = height(1, 1), h11 = height(2, 2), corner = lower ? height(2, 1) : height(1, 2);
        const float along = lower ? c.dx : c.dz, across = lower ? c.dz : c.dx;
        const float expected = h00 + along * (corner - h00) + across * (h11 - corner);
        RaycastHit hit;
        ASSERT_TRUE(RayDown(geometry, (1.0f + c.dx) * rowScale, (1.0f + c.dz) * columnScale, hit));
        EXPECT_NEAR(expected, hit.position.y, 1e-3f) << c.dx << ", " << c.dz;
        EXPECT_GT(hit.normal.y, 0.0f);
    }
    Vec3 min, max;
    GetGeometryWorldBounds(geometry, At(1, 0, 0), 1.0f, min, max);
    EXPECT_FLOAT_EQ(1.0f, min.x);
    EXPECT_FLOAT_EQ(1.0f + 4 * rowScale, max.x);
    EXPECT_FLOAT_EQ(3 * columnScale, max.z);
    EXPECT_NEAR(4.63f, max.y, 1e-4f);
    field->release();
}

// A ray of any reach over a height field, the longest (a script's default
// infinite distance) included, answers as soon as a short one: only where
// it crosses the field can it hit. Flat ground at 2 m over [0, 8] x [0, 8].
TEST_F(CollisionMeshTest, AHeightFieldAnswersRaysOfAnyReach)
{
    HeightField* field = FlatHeightField();
    ASSERT_NE(nullptr, field);
    const Geometry geometry = Geometry::Heights(field, 0.002f, 1.0f, 1.0f);
    constexpr float kLongest = std::numeric_limits<float>::max();
    struct Case
    {
        Vec3 origin, direction;
        float distance;
        bool hits;
        float expected;  // the hit's distance
    } const cases[] = {
        {{4, 5, 4}, {0.6f, -0.8f, 0}, kLongest, true, 3.75f},
        {{4, 5, 4}, {0.6f, -0.8f, 0}, 1e12f, true, 3.75f},
        // Nearly level: the ray runs a long way before it comes down.
        {{4, 2.001f, 4}, {0.99999994f, -0.0003f, 0}, kLongest, true, 3.3333f},
        {{4, 5, 4}, {0.6f, 0.8f, 0}, kLongest, false, 0},
        {{4, 5, 4}, {0, -0.8f, 0.6f}, 3.0f, false, 0},
        // From far outside the field, towards it and past it.
        {{-1000, 3, 4}, {1, 0, 0}, kLongest, false, 0},
        {{-996, 3, 4}, {0.99999950f, -0.001f, 0}, kLongest, true, 1000.0005f},
    };
    for (const Case& c : cases)
    {
        RaycastHit hit;
        EXPECT_EQ(c.hits, RaycastGeometry(geometry, Pose(), c.origin, c.direction, c.distance, hit))
            << c.origin.x << ", " << c.direction.y;
        if (c.hits)
        {
            EXPECT_NEAR(c.expected, hit.distance, 2e-3f * c.expected) << c.origin.x << ", " << c.direction.y;
            EXPECT_NEAR(2.0f, hit.position.y, 1e-3f);
        }
    }
    field->release();
}

TEST_F(CollisionMeshTest, InvalidHeightFieldDescriptionsAreRefused)
{
    const std::vector<uint32_t> samples = RampSamples(2, 2);
    HeightFieldDesc valid;
    valid.nbRows = valid.nbColumns = 2;
    valid.samples = samples.data();
    HeightFieldDesc oneRow = valid, noSamples = valid, narrow = valid;
    oneRow.nbRows = 1;
    noSamples.samples = nullptr;
    narrow.sampleStride = 1;
    for (const HeightFieldDesc& desc : {oneRow, noSamples, narrow})
        EXPECT_EQ(nullptr, CreateHeightField(desc));
    HeightField* field = CreateHeightField(valid);
    ASSERT_NE(nullptr, field);
    EXPECT_FALSE(Shape::IsValid(Geometry::Heights(field, 0.0f, 1.0f, 1.0f)));
    field->release();
}

TEST_F(CollisionMeshTest, SphereRestsOnAHeightFieldShape)
{
    HeightField* field = FlatHeightField();
    ASSERT_NE(nullptr, field);
    // Flat at 1000 x 0.002 = 2 m over [0, 8] x [0, 8].
    Add(physics->createRigidStatic(Pose()), Geometry::Heights(field, 0.002f, 1.0f, 1.0f));
    field->release();
    RigidDynamic* ball = Add(physics->createRigidDynamic(At(4, 4, 4)), Geometry::Sphere(0.5f));
    ball->setMass(1.0f);
    Step(150);
    EXPECT_NEAR(2.5f, ball->getGlobalPose().p.y, 0.02f);
}

// A box let go a hair above flat ground, within the two shapes' contact
// distance (0.02 m each at the kit's defaults), or exactly on it: the
// ground meets it from the first step, so it lands on the surface without
// sinking in and stays there, a unit box as a box of 5 or 10 cm. Grounds
// in a Bullet compound (a height field, a box at a local pose) met it only
// once their bounds overlapped, so it fell into them for a step; a mesh's
// triangles were picked by the box's bounds alone, so a box a hair above
// picked none; and a small box's points were dropped beyond 2% of its
// size (under a millimetre for a 5 cm box), so it fell up to 8.5 mm into
// the ground.
TEST_F(CollisionMeshTest, ABoxLetGoAHairAboveTheGroundLandsOnItWithoutSinkingIn)
{
    struct Case
    {
        const char* ground;
        float gap;          // metres between the box and the ground at the start
        float half = 0.5f;  // metres, half the box's side
    };
    const Case cases[] = {{"height field", 0.0f}, {"height field", 0.005f}, {"mesh", 0.005f},
                          {"box at a local pose", 0.0f}, {"height field", 0.015f, 0.025f},
                          {"mesh", 0.015f, 0.025f}, {"box at a local pose", 0.015f, 0.025f},
                          {"box at a local pose", 0.005f, 0.05f}};
    for (const Case& c : cases)
    {
        const std::string ground = c.ground;
        // Every ground's surface is at y = 2 over x and z in [0, 8].
        if (ground == "height field")
        {
            HeightField* field = FlatHeightField();
            ASSERT_NE(nullptr, field);
            Add(physics->createRigidStatic(Pose()), Geometry::Heights(field, 0.002f, 1.0f, 1.0f));
            field->release();
        }
        else if (ground == "mesh")
        {
            Bytes bytes = CookedSquare();
            TriangleMesh* mesh = ReadTriangleMesh(bytes);
            ASSERT_NE(nullptr, mesh);
            Add(physics->createRigidStatic(At(0, 2, 0)), Geometry::Triangles(mesh, {8, 1, 8}));
            mesh->release();
        }
        else
        {
            Shape* shape = physics->createShape(Geometry::Box({4, 1, 4}), *material, kShapeSimulation);
            shape->setLocalPose(At(4, 1, 4));
            RigidStatic* actor = physics->createRigidStatic(Pose());
            actor->attachShape(*shape);
            scene->addActor(*actor);
            actors.push_back(actor);
        }
        const float resting = 2.0f + c.half;
        RigidDynamic* box = Box(At(4, resting + c.gap, 4), c.half);
        float lowest = resting + c.gap;
        for (int step = 0; step < 50; ++step)
        {
            Step(1);
            lowest = std::min(lowest, box->getGlobalPose().p.y);
        }
        EXPECT_GT(lowest, resting - 0.0005f) << c.ground << ", " << c.gap << " m above, box " << 2 * c.half << " m";
        EXPECT_NEAR(resting, box->getGlobalPose().p.y, 0.0005f) << c.ground << ", " << c.gap << " m above, box " << 2 * c.half << " m";
        for (RigidActor* actor : actors)
            actor->release();
        actors.clear();
    }
}

// The triangles Bullet makes of a height field combine the field shape's
// material with the other shape's, as every kit shape does.
TEST_F(CollisionMeshTest, AHeightFieldsTrianglesTakeItsShapesMaterial)
{
    HeightField* field = FlatHeightField();
    ASSERT_NE(nullptr, field);
    RigidStatic* ground = Add(physics->createRigidStatic(Pose()), Geometry::Heights(field, 0.002f, 1.0f, 1.0f));
    field->release();
    Shape* groundShape = nullptr;
    ground->getShapes(&groundShape, 1);
    Material* fieldMaterial = physics->createMaterial(0.0f, 0.0f, 0.0f);
    groundShape->setMaterial(*fieldMaterial);
    // The box's material has a friction of 0.5, averaged with the field's:
    // 0.25 or 0.75, so a 0.2 s slide loses about 1 m/s more on the second.
    float speeds[2] = {};
    for (const float fieldFriction : {0.0f, 1.0f})
    {
        fieldMaterial->setDynamicFriction(fieldFriction);
        RigidDynamic* box = Box(At(2, 2.5f, 4));
        Step(5);
        box->setLinearVelocity({4, 0, 0});
        Step(10);
        speeds[fieldFriction > 0.0f] = box->getLinearVelocity().x;
        scene->removeActor(*box);
    }
    EXPECT_GT(speeds[0], 3.0f);
    EXPECT_GT(speeds[0] - speeds[1], 0.6f);
    fieldMaterial->release();
}
// A body of two spheres, boxes or capsules (radius 0.25, half a metre
// either side of its centre) put at rest on the ground, or let go 3 mm
// above it, at the engine's contact offset: over 2 s it never sinks into
// the ground, ends resting on it and sleeps, on a ground box, on a static
// actor of two boxes, on a mesh and on a height field. (Bullet dropped a
// child's points once its bounds parted from the ground's by a hair: two
// spheres on a ground box fell 1 to 4 mm for a step at intervals and never
// slept, and a child let go above the ground met it only once they
// overlapped, sinking 1 to 4 mm into it.)
TEST_F(CollisionMeshTest, ACompoundBodyRestsOnTheGroundWithoutSinkingAndSleeps)
{
    struct Case
    {
        const char* ground;
        const char* children;
        float lift;  // metres above resting when let go
    };
    std::vector<Case> cases;
    for (const char* ground : {"a ground box", "two ground boxes", "a mesh", "a height field"})
        for (const char* children : {"spheres", "boxes", "capsules"})
            for (const float lift : {0.0f, 0.003f})
                cases.push_back({ground, children, lift});
    for (const Case& c : cases)
    {
        // Every ground's surface is at y = 0 over x and z in [-8, 8] at least.
        const std::string ground = c.ground, children = c.children;
        if (ground == "a ground box")
            Add(physics->createRigidStatic(At(0, -0.5f, 0)), Geometry::Box({20, 0.5f, 20}));
        else if (ground == "two ground boxes")
        {
            RigidStatic* actor = physics->createRigidStatic(Pose());
            for (const float x : {-10.0f, 10.0f})
            {
                Shape* shape = physics->createShape(Geometry::Box({10, 0.5f, 20}), *material, kShapeSimulation);
                shape->setLocalPose(At(x, -0.5f, 0));
                actor->attachShape(*shape);
            }
            scene->addActor(*actor);
            actors.push_back(actor);
        }
        else if (ground == "a mesh")
        {
            Bytes bytes = CookedSquare();
            TriangleMesh* mesh = ReadTriangleMesh(bytes);
            ASSERT_NE(nullptr, mesh);
            Add(physics->createRigidStatic(At(-8, 0, -8)), Geometry::Triangles(mesh, {16, 1, 16}));
            mesh->release();
        }
        else
        {
            HeightField* field = FlatHeightField();
            ASSERT_NE(nullptr, field);
            Add(physics->createRigidStatic(At(-8, -2, -8)), Geometry::Heights(field, 0.002f, 2.0f, 2.0f));
            field->release();
        }
        const float resting = 0.25f;
        RigidDynamic* body = physics->createRigidDynamic(At(3.3f, resting + c.lift, 2.31f));
        for (const float x : {-0.5f, 0.5f})
        {
            const Geometry geometry = children == "spheres" ? Geometry::Sphere(0.25f)
                                      : children == "boxes" ? Geometry::Box({0.25f, 0.25f, 0.25f})
                                                            : Geometry::Capsule(0.25f, 0.2f);
            Shape* shape = physics->createShape(geometry, *material, kShapeSimulation);
            shape->setLocalPose(At(x, 0, 0));
            shape->setContactOffset(0.01f);
            body->attachShape(*shape);
        }
        ASSERT_TRUE(body->setMassAndUpdateInertia(1.0f));
        scene->addActor(*body);
        actors.push_back(body);
        float lowest = resting + c.lift;
        for (int step = 0; step < 100; ++step)
        {
            Step(1);
            lowest = std::min(lowest, body->getGlobalPose().p.y);
        }
        const std::string name = children + " on " + ground + ", " + std::to_string(c.lift) + " m above";
        EXPECT_GT(lowest, resting - 0.0005f) << name;
        EXPECT_NEAR(resting, body->getGlobalPose().p.y, 0.0005f) << name;
        EXPECT_TRUE(body->isSleeping()) << name;
        for (RigidActor* actor : actors)
            actor->release();
        actors.clear();
    }
}

} // namespace
} // namespace physics3d::testing
