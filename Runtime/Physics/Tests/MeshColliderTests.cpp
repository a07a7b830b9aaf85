// Mesh colliders over the running kit: shared and baked kit meshes under
// the Transform's scale, the refused concave configurations, the source
// triangles raycasts report, and the mesh gathering, welding and streams
// the cooking goes through.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "Kits/Physics3D/CollisionMesh.h"
#include "Kits/Physics3D/RigidActor.h"
#include "Kits/Physics3D/Shape.h"
#include "Runtime/Foundation/Math/Quaternion.h"
#include "Runtime/Foundation/Testing/ConsoleCapture.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Objects/Testing/ObjectLogCapture.h"
#include "Runtime/Objects/Tests/Tags/SafeReadTestSupport.h"
#include "Runtime/Physics/CollisionMeshData.h"
#include "Runtime/Physics/MemoryStream.h"
#include "Runtime/Physics/MeshCollider.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "Runtime/Physics/KitConversions.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Physics/Tests/PhysicsTestSupport.h"
#include "Runtime/Serialize/Cache/MemoryCacher.h"
#include "Runtime/Serialize/Transfer/StreamReadTransfer.h"
#include "Runtime/Serialize/Transfer/StreamWriteTransfer.h"

namespace
{
// With the physics module, through which meshes bake their shared kit meshes.
class MeshColliderTest : public PhysicsSceneTest
{
protected:
    void SetUp() override
    {
        PhysicsSceneTest::SetUp();
        CreatePhysicsModule();
    }
    // Same order as in SetUp, not the reverse: the base fixture is torn down while the module is
    // still there, since meshes bake their kit meshes through it.
    void TearDown() override
    {
        PhysicsSceneTest::TearDown();
        DestroyPhysicsModule();
    }

    // Each inner vector becomes one submesh, all with the same topology. The submesh count has to
    // be set before the indices, so that slot s exists when it is filled.
    Mesh& NewMesh(const std::vector<Vector3f>& positions, const std::vector<std::vector<UInt32>>& subMeshes,
                  int topology = kPrimitiveTriangles)
    {
        Mesh& mesh = New<Mesh>();
        EXPECT_TRUE(mesh.SetVertices(positions.data(), UInt32(positions.size())));
        mesh.SetSubMeshCount(UInt32(subMeshes.size()));
        for (size_t s = 0; s < subMeshes.size(); ++s)
            EXPECT_TRUE(mesh.SetIndices(subMeshes[s].data(), UInt32(subMeshes[s].size()), UInt32(s), topology, 0));
        return mesh;
    }
    // A box of 8 corners and 12 triangles, centred, 1 m a side.
    Mesh& NewBox()
    {
        std::vector<Vector3f> corners;
        // The bits of i choose the signs of x, y and z, so corner 5 (binary 101) is (0.5, -0.5,
        // 0.5).
        for (int i = 0; i < 8; ++i)
            corners.emplace_back(i & 1 ? 0.5f : -0.5f, i & 2 ? 0.5f : -0.5f, i & 4 ? 0.5f : -0.5f);
        // Two triangles for each face: the first six indices are the side at z = -0.5, followed by
        // z = 0.5, the two y sides and the two x sides.
        return NewMesh(corners, {{0, 1, 3, 0, 3, 2, 4, 6, 7, 4, 7, 5, 0, 4, 5, 0, 5, 1,
                                  2, 3, 7, 2, 7, 6, 0, 2, 6, 0, 6, 4, 1, 5, 7, 1, 7, 3}});
    }
    MeshCollider& AddMeshCollider(Kyvex::GameObject& gameObject, Mesh& mesh, bool convex = false)
    {
        MeshCollider& collider = Add<MeshCollider>(gameObject);
        // Convex is chosen before the mesh is given, so a convex collider does not first go
        // through a concave set-up. That matters on an object with a moving body, which refuses
        // concave meshes.
        collider.SetConvex(convex);
        collider.SetSharedMesh(mesh.GetInstanceID());
        return collider;
    }
    // The shape is dereferenced unchecked, so the collider must have one: enabled, with a mesh,
    // and not refused for being concave.
    static const physics3d::Geometry& GeometryOf(const MeshCollider& collider) { return collider.GetShape()->getGeometry(); }
};

// Turns an index list into one line, so a failed comparison shows both lists in full. An empty
// list gives an empty string.
std::string Joined(const std::vector<uint32_t>& values)
{
    std::string text;
    for (uint32_t value : values)
        text += (text.empty() ? "" : " ") + std::to_string(value);
    return text;
}

TEST_F(MeshColliderTest, StripsExpandWithoutTheirDegenerateTriangles)
{
    std::vector<Vector3f> positions;
    // The points lie on a parabola, so no two coincide and no three are in line. Only repeated
    // indices can make a triangle degenerate here.
    for (int i = 0; i < 5; ++i)
        positions.emplace_back(float(i), float(i * i), 0.0f);
    Mesh& mesh = NewMesh(positions, {{0, 1, 2, 2, 3, 4}}, kPrimitiveTriangleStrip);
    CollisionMeshData data;
    ASSERT_TRUE(ExtractFromMesh(mesh, data));
    // The strip's windows are 0 1 2, 1 2 2, 2 2 3 and 2 3 4. The middle two repeat an index and
    // are dropped, but they still count for the alternating winding: the last window is at odd
    // position 3, so its first two indices swap to 3 2 4.
    EXPECT_EQ("0 1 2 3 2 4", Joined(data.indices));
}

TEST_F(MeshColliderTest, UnusableSubMeshesFailWithTheirMessages)
{
    const std::vector<Vector3f> positions{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    struct Case
    {
        int topology;
        std::vector<std::vector<UInt32>> subMeshes;
        // The first two cases differ in their hint, as only quads mention the import setting. In
        // the third, submesh 0 is usable and submesh 1 is empty, which shows that one bad submesh
        // fails the whole mesh.
        std::string expected;
    } const cases[] = {
        {kPrimitiveQuads, {{0, 1, 2, 3}},
         "Failed to extract collision data: Submesh 0 uses unsupported primitive type \"Quads\". Please use either "
         "\"TriangleStrip\" or \"Triangles\". Please make sure you have unchecked \"Keep Quads\" on your model's Import "
         "Settings. , Mesh asset path \"\" Mesh name \"\""},
        {kPrimitiveLines, {{0, 1}},
         "Failed to extract collision data: Submesh 0 uses unsupported primitive type \"Lines\". Please use either "
         "\"TriangleStrip\" or \"Triangles\". , Mesh asset path \"\" Mesh name \"\""},
        {kPrimitiveTriangles, {{0, 1, 2}, {}}, "Failed getting triangles. Submesh 1 has no indices. , Mesh asset path \"\" Mesh name \"\""},
    };
    for (const Case& c : cases)
    {
        // The mesh is built before the capture starts, so the single message counted below comes
        // from the extraction.
        Mesh& mesh = NewMesh(positions, c.subMeshes, c.topology);
        LogCapture log;
        CollisionMeshData data;
        EXPECT_FALSE(ExtractFromMesh(mesh, data));
        ASSERT_EQ(1u, log.messages.size());
        EXPECT_EQ(c.expected, log.messages[0]);
        EXPECT_EQ(mesh.GetInstanceID(), log.instanceIDs[0]);
    }
    // Without vertices it fails without a word.
    LogCapture log;
    CollisionMeshData data;
    EXPECT_FALSE(ExtractFromMesh(New<Mesh>(), data));
    EXPECT_TRUE(log.messages.empty());
}

TEST_F(MeshColliderTest, WeldingMergesEqualPositionsAndRewritesIndices)
{
    // -0.0 lands in 0.0's bucket (the hash drops the sign bit) and compares
    // equal, so they merge too.
    std::vector<Vector3f> vertices{{0, 1, 2}, {3, 4, 5}, {-0.0f, 1, 2}, {3, 4, 5}, {6, 7, 8}};
    // Traced: vertices 0 and 2 merge into new vertex 0, 1 and 3 into 1, and 4 becomes 2, in order
    // of first appearance. Both triangles then read 0 1 2 and both stay, as welding removes
    // vertices but no triangles.
    std::vector<uint32_t> indices{0, 1, 4, 2, 3, 4};
    std::vector<uint32_t> remap;
    WeldVertices(vertices, indices, remap);
    EXPECT_EQ(3u, vertices.size());
    EXPECT_EQ("0 1 0 1 2", Joined(remap));
    EXPECT_EQ("0 1 2 0 1 2", Joined(indices));
}

TEST_F(MeshColliderTest, WeldingPast65536VerticesKeepsTriangles)
{
    // 70,000 distinct positions, each given twice: 32-bit remaps keep every index.
    std::vector<Vector3f> vertices;
    std::vector<uint32_t> indices;
    for (uint32_t i = 0; i < 70000; ++i)
        vertices.emplace_back(float(i), 0.0f, 1.0f);
    // Vertex i + 70000 repeats vertex i, so each merge reaches back across the 16-bit range. An
    // index cut to 16 bits would turn 65536 into 0.
    for (uint32_t i = 0; i < 70000; ++i)
        vertices.emplace_back(float(i), 0.0f, 1.0f);
    for (uint32_t i = 0; i + 2 < 140000; i += 3)
        indices.insert(indices.end(), {i, i + 1, i + 2});
    std::vector<uint32_t> remap;
    WeldVertices(vertices, indices, remap);
    ASSERT_EQ(70000u, vertices.size());
    // Before welding, entry k of the index list was k itself, so whatever it points to now must
    // still have x = k % 70000; entry 70005, for example, must find x = 5. Floats hold whole
    // numbers of this size exactly. The assert stops at the first mismatch instead of printing
    // thousands.
    for (size_t k = 0; k < indices.size(); ++k)
        ASSERT_EQ(float(k % 70000), vertices[indices[k]].x) << k;
}

TEST_F(MeshColliderTest, MemoryStreamGrowsAndReadsOnlyWhatWasWritten)
{
    // Null data and size 0 make a stream that owns its memory and grows, unlike the view over
    // existing bytes further down.
    MemoryStream stream(nullptr, 0);
    std::vector<uint8_t> bytes(5000, 7);
    EXPECT_EQ(5000u, stream.write(bytes.data(), 5000));
    // The room grows to twice what was needed, 2 * 5000. The next 10 bytes therefore fit and the
    // capacity stays as it is.
    EXPECT_EQ(10000u, stream.GetCapacity());
    EXPECT_EQ(10u, stream.write(bytes.data(), 10));
    EXPECT_EQ(10000u, stream.GetCapacity());
    // Reads stop at the written length, never in the unwritten room.
    std::vector<uint8_t> into(8000, 0);
    // The 8000 bytes asked for would fit in the capacity of 10000, but only 5000 + 10 were
    // written. The read returns the shorter count and moves on, so the next one gets 0.
    EXPECT_EQ(5010u, stream.read(into.data(), 8000));
    EXPECT_EQ(0u, stream.read(into.data(), 1));
    // A view reads its size and takes no writes.
    const uint8_t wrapped[3] = {1, 2, 3};
    MemoryStream view(wrapped, 3);
    EXPECT_EQ(0u, view.write(bytes.data(), 1));
    EXPECT_EQ(3u, view.read(into.data(), 10));
    EXPECT_EQ(3u, view.getLength());
}

TEST_F(MeshColliderTest, ScaleChoosesTheSharedOrABakedKitMesh)
{
    Mesh& mesh = NewBox();
    struct Case
    {
        const char* name;
        Vector3f scale;
        bool rotatedUnderParent;
        bool shared;
        Vector3f meshScale;
    } const cases[] = {
        {"stretched", {1, 2, 3}, false, true, {1, 2, 3}},
        {"mirrored", {-1, 1, 1}, false, false, {1, 1, 1}},
        {"skewed", {1, 1, 1}, true, false, {1, 1, 1}},
    };
    for (const Case& c : cases)
    {
        Kyvex::GameObject& gameObject = NewGameObject(c.name);
        if (c.rotatedUnderParent)
        {
            Kyvex::GameObject& parent = NewGameObject("parent");
            // Turning the child inside an unevenly scaled parent shears it, and no scale along the
            // mesh's own axes can express that. The child's own scale stays 1, so the skew comes
            // from the hierarchy alone.
            TransformOf(parent).SetLocalScale(Vector3f(1, 3, 1));
            SetParent(gameObject, parent);
            TransformOf(gameObject).SetLocalRotation(AxisAngleToQuaternion(Vector3f(0, 0, 1), 0.7f));
        }
        else
            TransformOf(gameObject).SetLocalScale(c.scale);
        MeshCollider& collider = AddMeshCollider(gameObject, mesh);
        ASSERT_NE(nullptr, collider.GetShape()) << c.name;
        const physics3d::Geometry& geometry = GeometryOf(collider);
        EXPECT_EQ(c.shared, collider.UsesSharedKitMesh()) << c.name;
        EXPECT_EQ(c.shared, geometry.triangleMesh == mesh.GetTriangleCollisionMesh()) << c.name;
        EXPECT_EQ(c.meshScale, FromKit(geometry.meshScale)) << c.name;
    }
}

TEST_F(MeshColliderTest, MirroredBakingFlipsTheTriangles)
{
    Mesh& mesh = NewBox();
    Kyvex::GameObject& gameObject = NewGameObject();
    TransformOf(gameObject).SetLocalScale(Vector3f(-1, 1, 1));
    const physics3d::TriangleMesh& baked = *GeometryOf(AddMeshCollider(gameObject, mesh)).triangleMesh;
    const auto& shared = *static_cast<physics3d::TriangleMesh*>(FromKitHandle(mesh.GetTriangleCollisionMesh()));
    // Same corners welded in the same order, x negated; every triangle reversed.
    ASSERT_EQ(shared.getNbTriangles(), baked.getNbTriangles());
    for (uint32_t t = 0; t < shared.getNbTriangles(); ++t)
    {
        // Negating x reverses the winding of each triangle. Swapping its second and third index
        // turns it back, so the faces still point outwards.
        EXPECT_EQ(shared.getTriangles()[3 * t + 1], baked.getTriangles()[3 * t + 2]);
        EXPECT_EQ(shared.getTriangles()[3 * t + 2], baked.getTriangles()[3 * t + 1]);
    }
    // Corner 0 of the box has x = -0.5, so the mirrored mesh starts with 0.5.
    EXPECT_EQ(-shared.getVertices()[0], baked.getVertices()[0]);
}

TEST_F(MeshColliderTest, AFailedRebakeKeepsTheMeshAndOwnMeshesGoWhenReplaced)
{
    Mesh& mesh = NewBox();
    Kyvex::GameObject& gameObject = NewGameObject();
    TransformOf(gameObject).SetLocalScale(Vector3f(-1, 1, 1));
    MeshCollider& collider = AddMeshCollider(gameObject, mesh);
    physics3d::TriangleMesh* baked = GeometryOf(collider).triangleMesh;
    baked->acquireReference();  // watched: the test's reference keeps it readable
    {
        LogCapture log;
        // A zero axis flattens the box, so the re-bake fails. The collider warns once and keeps
        // the mesh it had, so it does not lose its shape.
        TransformOf(gameObject).SetLocalScale(Vector3f(-1, 0, 1));
        ASSERT_EQ(1u, log.messages.size());
        EXPECT_EQ("Setting scale failed, ignoring request. Please check all scaling axes are non-zero.", log.messages[0]);
        EXPECT_EQ(kObjectLogScriptWarning, log.modes[0]);
        EXPECT_EQ(baked, GeometryOf(collider).triangleMesh);
    }
    // A re-bake with a new mirrored scale drops the collider's own mesh.
    TransformOf(gameObject).SetLocalScale(Vector3f(-2, 1, 1));
    EXPECT_NE(baked, GeometryOf(collider).triangleMesh);
    // The one reference left is the test's own, so both the shape and the collider have let go of
    // the old mesh. It must be read before the release on the next line.
    EXPECT_EQ(1u, baked->getReferenceCount());
    baked->release();
    // Going to an unmirrored scale takes the shared mesh, which the collider never releases.
    TransformOf(gameObject).SetLocalScale(Vector3f(2, 1, 1));
    auto* shared = static_cast<physics3d::TriangleMesh*>(FromKitHandle(mesh.GetTriangleCollisionMesh()));
    EXPECT_EQ(shared, GeometryOf(collider).triangleMesh);
    const uint32_t references = shared->getReferenceCount();
    // Going from 2 to 3 keeps the shared mesh and must leave its reference count balanced.
    // Disabling the collider then takes away exactly one reference.
    TransformOf(gameObject).SetLocalScale(Vector3f(3, 1, 1));
    collider.SetEnabled(false);
    EXPECT_EQ(references - 1, shared->getReferenceCount());  // the shape's reference went, the mesh's stays
}

TEST_F(MeshColliderTest, ConcaveCollidersNeedAKinematicBody)
{
    Mesh& mesh = NewBox();
    Kyvex::GameObject& gameObject = NewGameObject("Concave");
    Rigidbody& body = Add<Rigidbody>(gameObject);
    body.SetIsKinematic(true);
    MeshCollider& collider = AddMeshCollider(gameObject, mesh);
    ASSERT_NE(nullptr, collider.GetShape());
    EXPECT_EQ(&body, collider.GetAttachedRigidbody());
    // The shape goes as soon as the body starts to move freely, but the message comes with the
    // next step. It is logged once, as the second step adds nothing.
    body.SetIsKinematic(false);
    EXPECT_EQ(nullptr, collider.GetShape());
    LogCapture log;
    Step();
    ASSERT_EQ(1u, log.messages.size());
    EXPECT_EQ("Non-convex MeshCollider with non-kinematic Rigidbody is no longer supported in Kyvex 5.\nIf you want to "
              "use a non-convex mesh either make the Rigidbody kinematic or remove the Rigidbody component. Scene "
              "hierarchy path \"Concave\", Mesh asset path \"\" Mesh name \"\"",
              log.messages[0]);
    EXPECT_EQ(collider.GetInstanceID(), log.instanceIDs[0]);
    Step();
    EXPECT_EQ(1u, log.messages.size());
    // Convex, it joins the moving body.
    collider.SetConvex(true);
    ASSERT_NE(nullptr, collider.GetShape());
    EXPECT_EQ(physics3d::kGeometryConvexMesh, GeometryOf(collider).type);
}

TEST_F(MeshColliderTest, ConcaveTriggersAreRefused)
{
    Mesh& mesh = NewBox();
    Kyvex::GameObject& gameObject = NewGameObject();
    MeshCollider& collider = AddMeshCollider(gameObject, mesh);
    LogCapture log;
    collider.SetIsTrigger(true);
    EXPECT_FALSE(collider.GetIsTrigger());
    collider.SetConvex(true);
    collider.SetIsTrigger(true);
    EXPECT_TRUE(collider.GetIsTrigger());
    // Refused as well, because the collider is now a trigger. The rule is thus kept from both
    // sides: a concave collider cannot become a trigger and a trigger cannot become concave, with
    // the same message each time.
    collider.SetConvex(false);
    EXPECT_TRUE(collider.GetConvex());
    EXPECT_EQ((std::vector<std::string>{"Triggers on concave MeshColliders are not supported",
                                        "Triggers on concave MeshColliders are not supported"}),
              log.messages);
}

TEST_F(MeshColliderTest, SettingTheSharedMesh)
{
    Mesh& mesh = NewBox();
    Kyvex::GameObject& gameObject = NewGameObject();
    MeshCollider& collider = AddMeshCollider(gameObject, mesh);
    physics3d::Shape* shape = collider.GetShape();
    ASSERT_NE(nullptr, shape);
    // Setting the mesh it already has keeps the very same shape, with no rebuild.
    collider.SetSharedMesh(mesh.GetInstanceID());
    EXPECT_EQ(shape, collider.GetShape());
    collider.SetEnabled(false);
    // The same box again but another object, so the change is recognised by the mesh's ID and not
    // by its content. While disabled the collider only stores the ID; enabling it builds the shape
    // from the new mesh.
    Mesh& other = NewBox();
    collider.SetSharedMesh(other.GetInstanceID());
    EXPECT_EQ(other.GetInstanceID(), collider.GetSharedMeshID());
    EXPECT_EQ(nullptr, collider.GetShape());
    collider.SetEnabled(true);
    ASSERT_NE(nullptr, collider.GetShape());
    EXPECT_EQ(other.GetTriangleCollisionMesh(), static_cast<void*>(GeometryOf(collider).triangleMesh));
}

TEST_F(MeshColliderTest, RaycastsReportTheSourceTriangle)
{
    // Triangle 0 collapses when its two equal corners weld; the square's
    // triangles 1 and 2 stay, cooked as 0 and 1.
    const std::vector<Vector3f> positions{{0, 0, 0}, {0, 0, 0}, {1, 0, 0}, {0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}};
    // The diagonal x = z splits the square: source triangle 1 covers the side where x is larger,
    // triangle 2 the side where z is larger.
    Mesh& mesh = NewMesh(positions, {{0, 1, 2, 3, 5, 4, 3, 6, 5}});
    Kyvex::GameObject& gameObject = NewGameObject();
    MeshCollider& collider = AddMeshCollider(gameObject, mesh);
    ASSERT_NE(nullptr, collider.GetShape());
    EXPECT_EQ(2u, GeometryOf(collider).triangleMesh->getNbTriangles());
    RaycastHit hit;
    // At x = 0.9, z = 0.1 the ray falls on the side with the larger x. The cooked mesh numbers
    // that triangle 0, so a result of 1 shows that the hit was mapped back to the source mesh.
    ASSERT_TRUE(GetPhysicsManager().RaycastClosest(Vector3f(0.9f, 5, 0.1f), Vector3f(0, -1, 0), 10, -1, 0, hit));
    EXPECT_EQ(1, hit.faceID);
    ASSERT_TRUE(GetPhysicsManager().RaycastClosest(Vector3f(0.1f, 5, 0.9f), Vector3f(0, -1, 0), 10, -1, 0, hit));
    EXPECT_EQ(2, hit.faceID);
    EXPECT_EQ(&collider, hit.collider);
}

TEST_F(MeshColliderTest, DeletingTheMeshTakesTheShape)
{
    Mesh& mesh = NewBox();
    Kyvex::GameObject& gameObject = NewGameObject();
    MeshCollider& collider = AddMeshCollider(gameObject, mesh);
    ASSERT_NE(nullptr, collider.GetShape());
    // Only the mesh is deleted. The collider lives on and must drop its shape at once, since the
    // geometry points to a kit mesh that belonged to the deleted mesh.
    DeleteSingleObject(&mesh);
    EXPECT_EQ(nullptr, collider.GetShape());
}

TEST_F(MeshColliderTest, TheColliderHearsItsMeshBeforeEarlierUsers)
{
    Mesh& mesh = NewBox();
    ListNode<Object> earlierUser(&mesh);
    // Registered before the collider exists, so a collider added at the end of the list would come
    // after this node. Finding it directly in front shows that it goes in at the head.
    mesh.AddObjectUser(earlierUser);
    Kyvex::GameObject& gameObject = NewGameObject();
    MeshCollider& collider = AddMeshCollider(gameObject, mesh);
    ASSERT_NE(nullptr, collider.GetShape());
    ASSERT_NE(nullptr, earlierUser.GetPrev());
    EXPECT_EQ(&collider, earlierUser.GetPrev()->GetData());
}
} // namespace

namespace
{
TEST_F(MeshColliderTest, CookedBytesRoundTripThroughTheModule)
{
    Mesh& mesh = NewBox();
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(GetIPhysics()->CookMesh(mesh, false, 3, bytes));
    // Header, 8 welded corners, 12 triangles with their source triangles.
    EXPECT_EQ(20u + 8 * 12 + 12 * 16, bytes.size());
    void* triangles = GetIPhysics()->CreateKitMeshFromCookedData(false, bytes.data(), bytes.size());
    ASSERT_NE(nullptr, triangles);
    EXPECT_EQ(12u, KitMeshFromHandle<physics3d::TriangleMesh>(triangles)->getNbTriangles());
    // Each handle goes back through the release function for its own kind, as the handle itself is
    // an untyped pointer.
    GetIPhysics()->ReleaseTriangleMesh(triangles);
    ASSERT_TRUE(GetIPhysics()->CookMesh(mesh, true, 0, bytes));
    void* convex = GetIPhysics()->CreateKitMeshFromCookedData(true, bytes.data(), bytes.size());
    ASSERT_NE(nullptr, convex);
    EXPECT_EQ(8u, KitMeshFromHandle<physics3d::ConvexMesh>(convex)->getNbVertices());
    GetIPhysics()->ReleaseConvexMesh(convex);
    // A mesh that cannot be cooked leaves no bytes.
    EXPECT_FALSE(GetIPhysics()->CookMesh(New<Mesh>(), false, 0, bytes));
    EXPECT_TRUE(bytes.empty());
}

// Cooked bytes stored with meshes in files and bundles are checked before
// the kit allocates anything for them; each refusal is logged.
TEST_F(MeshColliderTest, CorruptedCookedBytesFromFilesAreRefused)
{
    std::vector<uint8_t> good;
    ASSERT_TRUE(GetIPhysics()->CookMesh(NewBox(), false, 0, good));
    struct Case
    {
        const char* name;
        // Offsets follow the stored layout: a header of 20 bytes, 96 bytes of corners, 144 bytes
        // of indices, then the source triangles from byte 260. The index 9 is out of range for 8
        // corners, and a count of 13 triangles asks for more bytes than the 308 there are.
        size_t at;        // byte to change; past the end: cut there instead
        uint32_t word;    // written at `at`
    } const cases[] = {
        {"truncated header", 10, 0}, {"truncated body", 100, 0}, {"magic", 0, 0x12345678u},
        {"version", 4, 2},          {"vertex count", 12, 0x10000000u}, {"triangle count", 16, 13},
        {"index", 20 + 96, 9},      {"source triangle", 20 + 96 + 144, uint32_t(-7)},
    };
    for (const Case& c : cases)
    {
        std::vector<uint8_t> bytes = good;
        // A word of 0 marks the truncation cases, so no case in this table can write a zero into
        // the bytes.
        if (c.word == 0)
            bytes.resize(c.at);
        else
            std::memcpy(bytes.data() + c.at, &c.word, 4);
        LogCapture log;
        ConsoleCapture console;
        EXPECT_EQ(nullptr, GetIPhysics()->CreateKitMeshFromCookedData(false, bytes.data(), bytes.size())) << c.name;
        // Only the start of the message is looked for, so the wording of the individual reasons
        // can change without touching this test.
        EXPECT_NE(std::string::npos, console.Text().find("cooked mesh:")) << c.name;
    }
}
} // namespace

namespace
{
// Meshes for colliders are stored with their cooked collision meshes and
// loaded from them without cooking again.
TEST_F(MeshColliderTest, StoredMeshesCarryTheirCookedCollisionMeshes)
{
    Mesh& source = NewBox();
    source.SetMeshUsageFlags(6);
    std::vector<UInt8> bytes;
    {
        MemoryCacheWriter writer(bytes);
        StreamWriteTransfer transfer(0);
        transfer.SetupWrite(writer);
        source.TransferStreamWrite(transfer);
        transfer.CompleteWriting();
    }
    std::vector<UInt8> plain;
    // The same mesh is written a second time without the usage flags. This gives the baseline
    // size, so the difference is what the cooked meshes add.
    source.SetMeshUsageFlags(0);
    {
        MemoryCacheWriter writer(plain);
        StreamWriteTransfer transfer(0);
        transfer.SetupWrite(writer);
        source.TransferStreamWrite(transfer);
        transfer.CompleteWriting();
    }
    // Header, 8 corners and 12 triangles with their sources; the hull's header and corners.
    EXPECT_GE(bytes.size(), plain.size() + (20 + 96 + 192) + (20 + 96));
    Mesh& loaded = New<Mesh>();
    MemoryCacheReader reader(bytes);
    StreamReadTransfer transfer(0);
    transfer.GetReader().InitRead(reader, 0, bytes.size());
    loaded.TransferStreamRead(transfer);
    transfer.GetReader().EndRead();
    // Checked directly after reading, before any collider has used the mesh, so the kit meshes
    // were made by the load itself.
    ASSERT_NE(nullptr, loaded.GetCollisionCache().triangleMesh);
    ASSERT_NE(nullptr, loaded.GetCollisionCache().convexMesh);
    EXPECT_EQ(12u, KitMeshFromHandle<physics3d::TriangleMesh>(loaded.GetCollisionCache().triangleMesh)->getNbTriangles());
    EXPECT_EQ(8u, KitMeshFromHandle<physics3d::ConvexMesh>(loaded.GetCollisionCache().convexMesh)->getNbVertices());
}
TEST_F(MeshColliderTest, StoredFormIsTheConvexByteThenTheMesh)
{
    MeshCollider& stored = New<MeshCollider>();
    // Convex has to come first, since a concave collider refuses to be a trigger. Both are set to
    // true so that the readers below must take them from the bytes.
    stored.SetConvex(true);
    stored.SetIsTrigger(true);
    TypeTree tree;
    stored.BuildTypeTree(tree, 0);
    const std::vector<std::string> top = TopLevelFields(tree);
    // The order of these fields is the order of the stored bytes, so moving or inserting one
    // changes the format.
    EXPECT_EQ((std::vector<std::string>{"Base MeshCollider", "m_GameObject PPtr<GameObject>", "m_Material PPtr<PhysicMaterial>",
                                        "m_IsTrigger bool", "m_Enabled bool", "m_Convex bool", "m_Mesh PPtr<Mesh>"}),
              top);
    EXPECT_EQ(2, tree.Root().GetNode().m_Version);
    // The collider's own settings carry no meta flags of their own (the
    // convex byte only the alignment that follows it).
    EXPECT_EQ(0u, FindRunningField(stored, "m_Convex").metaFlags & ~UInt32(kAlignBytesFlag));
    EXPECT_EQ(0u, FindRunningField(stored, "m_Mesh").metaFlags);

    const std::vector<UInt8> bytes = WriteStream(stored);
    MeshCollider& native = New<MeshCollider>();
    ReadStream(bytes, native);
    MeshCollider& safe = New<MeshCollider>();
    SafeReadObject(tree, bytes, safe);
    // One collider was read straight from the stream, the other through the type tree. Both must
    // write back the identical bytes, which also covers the fields not checked by name.
    for (MeshCollider* read : {&native, &safe})
    {
        EXPECT_TRUE(read->GetConvex());
        EXPECT_TRUE(read->GetIsTrigger());
        EXPECT_EQ(bytes, WriteStream(*read));
    }
}

// A body of mass 1 on a convex mesh collider takes its centre of mass and
// inertia from the hull's volume: a unit cube about its centre (1/6 about
// each axis), a square pyramid (base 1 x 1 at y 0, apex 1 up) a quarter of
// its height up with (b^2/20 + 3h^2/80, (a^2 + b^2)/20, a^2/20 + 3h^2/80)
// over its base sides a (x) and b (z), also stretched to a = 2 by its
// Transform. (Every hull counted as the box around its points: the
// pyramid's centre of mass sat halfway up, twice as high as it is, and a
// wedge's in the middle of its bounds.)
TEST_F(MeshColliderTest, AConvexBodyTakesItsCentreOfMassAndInertiaFromItsHull)
{
    struct Case
    {
        const char* name;
        bool pyramid;
        float stretch;  // the Transform's x scale
        Vector3f centre;
        Vector3f inertia;
    };
    const float cube = 1.0f / 6.0f;
    // With h = 1 and b = 1, x is 1/20 + 3/80 = 0.0875. Stretching a from 1 to 2 raises y from 2/20
    // = 0.1 to 5/20 = 0.25 and z from 0.0875 to 4/20 + 3/80 = 0.2375, while x does not depend on
    // a.
    const Case cases[] = {{"cube", false, 1.0f, Vector3f(0, 0, 0), Vector3f(cube, cube, cube)},
                          {"pyramid", true, 1.0f, Vector3f(0, 0.25f, 0), Vector3f(0.0875f, 0.1f, 0.0875f)},
                          {"stretched pyramid", true, 2.0f, Vector3f(0, 0.25f, 0), Vector3f(0.0875f, 0.25f, 0.2375f)}};
    Mesh& box = NewBox();
    // The first four points are the base at y = 0 and point 4 is the apex. Two triangles close the
    // base and four form the sides.
    Mesh& pyramid = NewMesh({Vector3f(-0.5f, 0, -0.5f), Vector3f(0.5f, 0, -0.5f), Vector3f(0.5f, 0, 0.5f), Vector3f(-0.5f, 0, 0.5f),
                             Vector3f(0, 1, 0)},
                            {{0, 1, 2, 0, 2, 3, 0, 4, 1, 1, 4, 2, 2, 4, 3, 3, 4, 0}});
    for (const Case& c : cases)
    {
        Kyvex::GameObject& gameObject = NewGameObject(c.name);
        TransformOf(gameObject).SetLocalScale(Vector3f(c.stretch, 1, 1));
        AddMeshCollider(gameObject, c.pyramid ? pyramid : box, true);
        // The body is added after the scaled collider, so the hull is already there to take the
        // mass properties from, and they can be read without a step.
        Rigidbody& body = Add<Rigidbody>(gameObject);
        const Vector3f centre = body.GetCenterOfMass();
        const Vector3f inertia = body.GetInertiaTensor();
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_NEAR(c.centre[i], centre[i], 1e-4f) << c.name << " centre " << i;
            // The three values can be compared axis by axis because these hulls are symmetric
            // about the axes through their centre, so the principal axes of inertia are x, y and
            // z.
            EXPECT_NEAR(c.inertia[i], inertia[i], 1e-4f) << c.name << " inertia " << i;
        }
    }
}
} // namespace
