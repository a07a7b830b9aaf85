/*
 * Checks how box, sphere and capsule colliders turn their sizes, centre and the scale of their
 * Transform into the physics kit's geometry, poses and bounds, and how they are read and written
 * as stored data. Most tests build game objects in a live scene, change a collider or its
 * Transform and then look at the kit shape behind GetShape. Where a value has to arrive as loaded
 * data, a small struct with a Transfer method plays the stored form and SafeReadStored feeds it to
 * the collider. The last test sends each collider kind through plain, swapped and safe reading and
 * compares the bytes.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Kits/Physics3D/RigidActor.h"
#include "Kits/Physics3D/Shape.h"
#include "Runtime/Objects/Testing/ObjectLogCapture.h"
#include "Runtime/Objects/Tests/Tags/SafeReadTestSupport.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/CapsuleCollider.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Physics/SphereCollider.h"
#include "Runtime/Physics/Tests/PhysicsTestSupport.h"
#include "Runtime/Player/Transform/Transform.h"

namespace
{
using PrimitiveColliderTest = PhysicsSceneTest;

// This is 2 to the power of -23, the gap between 1.0f and the next float. The flat box case
// expects it as the half extent of an axis whose scale is zero, in place of a zero.
constexpr float kTwoToMinus23 = 1.1920929e-7f;

// The stored form of a capsule, with any direction.
struct StoredCapsule
{
    float radius = 0.5f;
    float height = 1.0f;
    // 0 is X, 1 is Y and 2 is Z. The field is a plain integer, so a case can also store a value
    // outside that range.
    SInt32 direction = 1;
    Vector3f center;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The same version that the round trip test expects of the capsule's type tree, so the
        // fields are read as current data.
        transfer.SetVersion(1);
        transfer.Transfer(radius, "m_Radius");
        transfer.Transfer(height, "m_Height");
        transfer.Transfer(direction, "m_Direction");
        transfer.Transfer(center, "m_Center");
    }
};

// Each case sets the sizes on an inactive object and then activates it, so the shape under test
// comes from the final values. Signs of the scale drop out: a unit box at scale -3 has the half
// extent 0.5 x 3 = 1.5.
TEST_F(PrimitiveColliderTest, KitGeometryFromSizesAndWorldScale)
{
    struct Case
    {
        const char* name;
        int classID;
        Vector3f scale;
        // A sphere takes the largest scale axis: 0.5 at scale (1, 4, 2) gives 2. A capsule takes
        // the larger of the two axes across its direction, so the z capsule at scale (3, 1, 1)
        // gets 0.5 x 3 = 1.5. A result of zero or less becomes 1e-5.
        float radius;     // sphere and capsule field
        // The full height with both caps. The kit wants half the length between the cap centres:
        // height 2 at scale 2 is 4, half of it is 2, and less the radius 0.5 that leaves 1.5. When
        // nothing is left, as with height 1 and radius 0.5, 0.5e-5 stands in. The subtraction uses
        // the radius with its sign, so the negative radius case gives 1 + 0.5 = 1.5.
        float height;     // capsule field
        // With direction 5 or -1 the length follows X: at scale (4, 1, 2) the radius is 0.5 x 2 =
        // 1 and the half height 1 x 4 / 2 - 1 = 1.
        int direction;    // capsule field (a stored value)
        physics3d::Geometry geometry;
    } const cases[] = {
        {"mirrored box", BoxCollider::kClassID, {2, -3, 0.5f}, 0, 0, 0, physics3d::Geometry::Box({1, 1.5f, 0.25f})},
        {"flat box", BoxCollider::kClassID, {0, 1, 1}, 0, 0, 0, physics3d::Geometry::Box({kTwoToMinus23, 0.5f, 0.5f})},
        {"sphere", SphereCollider::kClassID, {1, 4, 2}, 0.5f, 0, 0, physics3d::Geometry::Sphere(2.0f)},
        {"flat sphere", SphereCollider::kClassID, {0, 0, 0}, 0.5f, 0, 0, physics3d::Geometry::Sphere(1e-5f)},
        {"capsule whose caps meet", CapsuleCollider::kClassID, {1, 1, 1}, 0.5f, 1, 1,
         physics3d::Geometry::Capsule(0.5f, 0.5e-5f)},
        {"tall capsule", CapsuleCollider::kClassID, {1, 2, 1}, 0.5f, 2, 1, physics3d::Geometry::Capsule(0.5f, 1.5f)},
        {"z capsule", CapsuleCollider::kClassID, {3, 1, 1}, 0.5f, 4, 2, physics3d::Geometry::Capsule(1.5f, 0.5f)},
        {"flat capsule", CapsuleCollider::kClassID, {0, 0, 0}, 0.5f, 1, 1, physics3d::Geometry::Capsule(1e-5f, 0.5e-5f)},
        {"negative radius", CapsuleCollider::kClassID, {1, 1, 1}, -0.5f, 2, 1, physics3d::Geometry::Capsule(1e-5f, 1.5f)},
        // A stored direction outside 0-2 is the X axis.
        {"direction 5", CapsuleCollider::kClassID, {4, 1, 2}, 0.5f, 1, 5, physics3d::Geometry::Capsule(1.0f, 1.0f)},
        {"direction -1", CapsuleCollider::kClassID, {4, 1, 2}, 0.5f, 1, -1, physics3d::Geometry::Capsule(1.0f, 1.0f)},
    };
    for (const Case& c : cases)
    {
        Kyvex::GameObject& gameObject = NewGameObject(c.name);
        gameObject.SetActive(false);
        TransformOf(gameObject).SetLocalScale(c.scale);
        auto& collider = *static_cast<Collider*>(AddComponentUnchecked(gameObject, c.classID, nullptr, nullptr));
        // Opened after the component is added, so only messages from setting the sizes and from
        // the activation are counted. It ends with the loop body and each case starts with an
        // empty log.
        LogCapture log;
        if (c.classID == SphereCollider::kClassID)
            static_cast<SphereCollider&>(collider).SetRadius(c.radius);
        if (c.classID == CapsuleCollider::kClassID)
        {
            // The capsule's values go in as stored data, which is how a direction such as 5 or -1
            // gets into the component.
            StoredCapsule stored;
            stored.radius = c.radius;
            stored.height = c.height;
            stored.direction = c.direction;
            SafeReadStored(stored, collider);
        }
        gameObject.SetActive(true);
        ASSERT_NE(nullptr, collider.GetShape()) << c.name;
        const physics3d::Geometry& geometry = collider.GetShape()->getGeometry();
        // The type and each dimension are compared for each case, so a field that a kind of shape
        // does not use must also match what the kit's own factory leaves in it.
        EXPECT_EQ(c.geometry.type, geometry.type) << c.name;
        EXPECT_FLOAT_EQ(c.geometry.halfExtents.x, geometry.halfExtents.x) << c.name;
        EXPECT_FLOAT_EQ(c.geometry.halfExtents.y, geometry.halfExtents.y) << c.name;
        EXPECT_FLOAT_EQ(c.geometry.halfExtents.z, geometry.halfExtents.z) << c.name;
        EXPECT_FLOAT_EQ(c.geometry.radius, geometry.radius) << c.name;
        EXPECT_FLOAT_EQ(c.geometry.halfHeight, geometry.halfHeight) << c.name;
        // A direction out of range is reported exactly once over the read and the activation
        // together; the other cases must log nothing.
        const bool outOfRange = c.classID == CapsuleCollider::kClassID && (c.direction < 0 || c.direction > 2);
        EXPECT_EQ(outOfRange ? 1u : 0u, log.messages.size()) << c.name;
    }
}

// The kit's capsule lies along X, so an upright one needs an extra turn in its pose. There is no
// body here, so that turn shows in the global pose of the shape's own actor.
TEST_F(PrimitiveColliderTest, CapsuleTurnsOntoItsAxisAndItsBoundsFollowTheRotation)
{
    Kyvex::GameObject& gameObject = NewGameObject();
    CapsuleCollider& capsule = Add<CapsuleCollider>(gameObject);
    capsule.SetHeight(3.0f);
    // Upright: the kit's X axis turned onto Y.
    const physics3d::Quat q = capsule.GetShape()->getActor()->getGlobalPose().q;
    // The sine of half of -90 degrees, for a quarter turn about Z.
    EXPECT_NEAR(-0.70710677f, q.z, 1e-6f);
    AABB bounds = capsule.GetBounds();
    // The radius stays at 0.5 and the height of 3 gives 1.5 along Y.
    EXPECT_NEAR(0.5f, bounds.m_Extent.x, 1e-5f);
    EXPECT_NEAR(1.5f, bounds.m_Extent.y, 1e-5f);
    // A quarter turn about Z lays the capsule along world X, so the two extents change places.
    TransformOf(gameObject).SetRotationSafe(AxisAngleToQuaternion(Vector3f::zAxis, 1.5707964f));
    bounds = capsule.GetBounds();
    EXPECT_NEAR(1.5f, bounds.m_Extent.x, 1e-5f);
    EXPECT_NEAR(0.5f, bounds.m_Extent.y, 1e-5f);
    // The shape's kit bounds agree.
    const AABB kit = static_cast<Collider&>(capsule).Collider::GetBounds();
    // The qualified call bypasses virtual dispatch, so these are the base class's bounds and not
    // those of the capsule's own GetBounds.
    EXPECT_NEAR(1.5f, kit.m_Extent.x, 1e-5f);
    EXPECT_NEAR(0.5f, kit.m_Extent.y, 1e-5f);
    // The Transform's rotation alone would send the X axis to Y and give 1 here. The 0 shows that
    // the matrix also holds the turn onto the capsule's axis.
    EXPECT_NEAR(0.0f, capsule.CalculateWorldMatrix().GetAxis(0).y, 1e-5f);
}

TEST_F(PrimitiveColliderTest, BoundsOfBoxAndSphere)
{
    Kyvex::GameObject& gameObject = NewGameObject();
    TransformOf(gameObject).SetPosition(Vector3f(1, 0, 0));
    TransformOf(gameObject).SetLocalScale(Vector3f(2, 2, 2));
    SphereCollider& sphere = Add<SphereCollider>(gameObject);
    sphere.SetCenter(Vector3f(0, 1, 0));
    // The centre is scaled before the position is added: (1, 0, 0) + 2 x (0, 1, 0). The radius 0.5
    // doubles to 1.
    EXPECT_EQ(Vector3f(1, 2, 0), sphere.GetBounds().m_Center);
    EXPECT_EQ(Vector3f(1, 1, 1), sphere.GetBounds().m_Extent);
    EXPECT_EQ(Vector3f(1, 2, 0), sphere.GetWorldCenter());
    Kyvex::GameObject& other = NewGameObject();
    BoxCollider& box = Add<BoxCollider>(other);
    box.SetSize(Vector3f(2, 4, 6));
    box.SetCenter(Vector3f(0, 0, 1));
    const AABB bounds = box.GetBounds();
    // Half of the size (2, 4, 6) is (1, 2, 3), so on Z the box reaches from -2 to 4 around its
    // centre at 1.
    EXPECT_NEAR(1.0f, bounds.m_Center.z, 1e-5f);
    EXPECT_NEAR(1.0f, bounds.m_Extent.x, 1e-5f);
    EXPECT_NEAR(3.0f, bounds.m_Extent.z, 1e-5f);
}

TEST_F(PrimitiveColliderTest, CentreMovesAStaticActorOrACompoundChildsShape)
{
    Kyvex::GameObject& loose = NewGameObject("Static");
    BoxCollider& fixed = Add<BoxCollider>(loose);
    fixed.SetCenter(Vector3f(0, 2, 0));
    // Without a body the centre goes into the pose of the static actor itself.
    EXPECT_EQ(2.0f, fixed.GetShape()->getActor()->getGlobalPose().p.y);

    Kyvex::GameObject& bodyObject = NewGameObject("Body");
    Rigidbody& body = Add<Rigidbody>(bodyObject);
    Kyvex::GameObject& child = NewGameObject("Child");
    // Under a parent with a body the box becomes a shape of that body's actor, so its offset is
    // held in the shape's local pose instead.
    SetParent(child, bodyObject);
    TransformOf(child).SetLocalPosition(Vector3f(1, 0, 0));
    BoxCollider& box = Add<BoxCollider>(child);
    EXPECT_NEAR(1.0f, box.GetShape()->getLocalPose().p.x, 1e-6f);
    // The box is the body's only shape, so the centre of mass lies at the centre of the box and
    // moves with it.
    EXPECT_NEAR(1.0f, body.GetCenterOfMass().x, 1e-5f);
    box.SetCenter(Vector3f(0, 0, 3));
    EXPECT_NEAR(3.0f, box.GetShape()->getLocalPose().p.z, 1e-6f);
    EXPECT_NEAR(3.0f, body.GetCenterOfMass().z, 1e-5f);
    // Scaling the child rebuilds its geometry and the body's mass.
    TransformOf(child).SetLocalScale(Vector3f(2, 2, 2));
    // The half extent becomes 0.5 x 2 = 1 and the centre offset 3 x 2 = 6, which takes the centre
    // of mass along.
    EXPECT_NEAR(1.0f, box.GetShape()->getGeometry().halfExtents.x, 1e-6f);
    EXPECT_NEAR(6.0f, body.GetCenterOfMass().z, 1e-5f);
}

TEST_F(PrimitiveColliderTest, ResetFitsTheRenderersBounds)
{
    Kyvex::GameObject& gameObject = NewGameObject();
    // The renderer has to be there before the colliders, as they take their sizes from its bounds
    // when they are added.
    BoundsRenderer& renderer = Add<BoundsRenderer>(gameObject);
    renderer.SetLocalBounds(AABB(Vector3f(0, 1, 0), Vector3f(1, 2, 3)));
    BoxCollider& box = Add<BoxCollider>(gameObject);
    // Bounds hold half sizes, so the extent (1, 2, 3) becomes the size (2, 4, 6).
    EXPECT_EQ(Vector3f(2, 4, 6), box.GetSize());
    EXPECT_EQ(Vector3f(0, 1, 0), box.GetCenter());
    EXPECT_NEAR(3.0f, box.GetShape()->getGeometry().halfExtents.z, 1e-6f);
    SphereCollider& sphere = Add<SphereCollider>(gameObject);
    // The sphere uses the largest of the three extents.
    EXPECT_EQ(3.0f, sphere.GetRadius());
    CapsuleCollider& capsule = Add<CapsuleCollider>(gameObject);
    // An upright capsule takes the larger of the X and Z extents, 1 and 3, as its radius and twice
    // the Y extent, 2 x 2 = 4, as its height.
    EXPECT_EQ(3.0f, capsule.GetRadius());
    EXPECT_EQ(4.0f, capsule.GetHeight());
    EXPECT_EQ(1, capsule.GetDirection());
    EXPECT_EQ(Vector3f(0, 1, 0), capsule.GetCenter());

    Kyvex::GameObject& bare = NewGameObject("Bare");
    // With no renderer to fit, the colliders keep their unit defaults.
    BoxCollider& plain = Add<BoxCollider>(bare);
    EXPECT_EQ(Vector3f::one, plain.GetSize());
    EXPECT_EQ(0.5f, Add<SphereCollider>(bare).GetRadius());
    EXPECT_EQ(1.0f, Add<CapsuleCollider>(bare).GetHeight());
}

// The stored form of an older box: its half size under "m_Extents".
struct StoredOldBox
{
    bool enabled = true;
    Vector3f extents{0.5f, 1.0f, 2.0f};
    Vector3f center{0, 1, 0};

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The current box is at version 2, as the round trip test checks. Version 1 marks data
        // whose half sizes must be doubled on reading.
        transfer.SetVersion(1);
        transfer.Transfer(enabled, "m_Enabled");
        // Pads the one-byte flag so that the floats after it start on a four-byte boundary.
        transfer.Align();
        transfer.Transfer(extents, "m_Extents");
        transfer.Transfer(center, "m_Center");
    }
};

TEST_F(PrimitiveColliderTest, OlderBoxDataDoublesItsExtents)
{
    StoredOldBox stored;
    BoxCollider& box = New<BoxCollider>();
    SafeReadStored(stored, box);
    EXPECT_EQ(Vector3f(1, 2, 4), box.GetSize());
    EXPECT_EQ(Vector3f(0, 1, 0), box.GetCenter());
}

// One collider is filled in and written, then three fresh ones read it back in different ways.
TEST_F(PrimitiveColliderTest, StoredFormsRoundTripInEveryTransferKind)
{
    struct Case
    {
        int classID;
        // The expected name and type of each top level field, in stream order. A change in this
        // order changes the layout of stored data.
        std::vector<std::string> tree;
    } const cases[] = {
        {BoxCollider::kClassID,
         {"Base BoxCollider", "m_GameObject PPtr<GameObject>", "m_Material PPtr<PhysicMaterial>", "m_IsTrigger bool",
          "m_Enabled bool", "m_Size Vector3f", "m_Center Vector3f"}},
        {SphereCollider::kClassID,
         {"Base SphereCollider", "m_GameObject PPtr<GameObject>", "m_Material PPtr<PhysicMaterial>", "m_IsTrigger bool",
          "m_Enabled bool", "m_Radius float", "m_Center Vector3f"}},
        {CapsuleCollider::kClassID,
         {"Base CapsuleCollider", "m_GameObject PPtr<GameObject>", "m_Material PPtr<PhysicMaterial>", "m_IsTrigger bool",
          "m_Enabled bool", "m_Radius float", "m_Height float", "m_Direction int", "m_Center Vector3f"}},
    };
    for (const Case& c : cases)
    {
        auto make = [this, &c]() -> Collider& {
            Object* object = Object::CreateByClassID(c.classID, 0, kMemBaseObject);
            // Objects made by class ID are entered in the fixture's list here, which is why the
            // lambda captures this.
            objects.push_back(object->GetInstanceID());
            return *static_cast<Collider*>(object);
        };
        Collider& stored = make();
        stored.SetIsTrigger(true);
        stored.SetEnabled(false);
        static_cast<PrimitiveCollider&>(stored).SetCenter(Vector3f(1, 2, 3));
        if (c.classID == BoxCollider::kClassID)
            static_cast<BoxCollider&>(stored).SetSize(Vector3f(4, 5, 6));
        if (c.classID == SphereCollider::kClassID)
            static_cast<SphereCollider&>(stored).SetRadius(7);
        if (c.classID == CapsuleCollider::kClassID)
        {
            static_cast<CapsuleCollider&>(stored).SetRadius(7);
            static_cast<CapsuleCollider&>(stored).SetHeight(8);
        }
        TypeTree tree;
        stored.BuildTypeTree(tree, 0);
        const std::vector<std::string> top = TopLevelFields(tree);
        EXPECT_EQ(c.tree, top) << c.classID;
        // The mask compares the low twelve bits alone; m_Center and m_Size below are compared with
        // their whole flag values.
        EXPECT_EQ(2048u, FindRunningField(stored, "m_Material").metaFlags & 0xFFF) << c.classID;
        EXPECT_EQ(257u, FindRunningField(stored, "m_Enabled").metaFlags & 0xFFF) << c.classID;
        EXPECT_EQ(0x200000u, FindRunningField(stored, "m_Center").metaFlags) << c.classID;
        if (c.classID == BoxCollider::kClassID)
        {
            EXPECT_EQ(0x200800u, FindRunningField(stored, "m_Size").metaFlags);
        }
        EXPECT_EQ(c.classID == CapsuleCollider::kClassID ? 1 : 2, tree.Root().GetNode().m_Version) << c.classID;

        const std::vector<UInt8> bytes = WriteStream(stored);
        Collider& native = make();
        ReadStream(bytes, native);
        Collider& swapped = make();
        // The same template flag has to be given to the writer and to the reader, or the two would
        // disagree about the bytes.
        ReadStream<true>(WriteStream<Collider, true>(stored), swapped);
        Collider& safe = make();
        // The safe read is guided by the tree built above, which describes the layout of the
        // bytes.
        SafeReadObject(tree, bytes, safe);
        for (Collider* read : {&native, &swapped, &safe})
        {
            EXPECT_TRUE(read->GetIsTrigger()) << c.classID;
            EXPECT_FALSE(read->GetEnabled()) << c.classID;
            EXPECT_EQ(Vector3f(1, 2, 3), static_cast<PrimitiveCollider*>(read)->GetCenter()) << c.classID;
            // Writing each copy again also covers what is not compared one by one, such as the
            // sizes and the capsule's direction.
            EXPECT_EQ(bytes, WriteStream(*read)) << c.classID;
        }
    }
}
} // namespace
