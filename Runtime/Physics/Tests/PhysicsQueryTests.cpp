// Scene raycasts through the physics manager and the raycast module:
// triggers, layer masks, rays from inside, refused rays, all hits past the
// touch buffer, batch segment casts and the game object a hit stands for.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Kits/Physics3D/Shape.h"
#include "Runtime/Foundation/Geometry/Plane.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Physics/SphereCollider.h"
#include "Runtime/Physics/Tests/PhysicsTestSupport.h"
#include "Runtime/Player/ModuleInterfaces.h"

namespace
{
constexpr float kInfinity = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

class PhysicsQueryTest : public PhysicsSceneTest
{
protected:
    // A unit box at x on a layer, a trigger when asked.
    BoxCollider& BoxAt(const char* name, float x, unsigned layer = 0, bool trigger = false)
    {
        // The box reaches 0.5 to either side of x, so a ray from the origin along x meets a box at
        // 6 at distance 5.5.
        Kyvex::GameObject& gameObject = NewGameObject(name);
        gameObject.SetLayer(layer);
        TransformOf(gameObject).SetPosition(Vector3f(x, 0, 0));
        BoxCollider& box = Add<BoxCollider>(gameObject);
        box.SetIsTrigger(trigger);
        return box;
    }
    static std::string NameOf(const RaycastHit& hit)
    {
        // Reads the collider's own game object, which differs from the body's object when the
        // collider sits on a child.
        return hit.collider ? hit.collider->GetGameObject()->GetName() : "none";
    }
};

TEST_F(PhysicsQueryTest, ClosestHitsByTriggerRuleLayerMaskAndRay)
{
    // The three boxes stand in one line, so the name of the closest hit tells which of them the
    // filters let through.
    BoxAt("Trigger", 3, 0, true);
    BoxAt("Box", 6);
    BoxAt("Layered", 9, 8);
    struct Case
    {
        const char* what;
        Vector3f origin, direction;
        // The trigger's near face is at 2.5, so a reach of 2 falls short. Infinity and 3.4e38 are
        // both valid reaches, while NaN, zero and negative values find nothing.
        float distance;
        // One bit for each layer: -1 has every bit set and accepts all layers, 0 accepts none.
        int mask;
        // 0 follows the manager's queriesHitTriggers, 1 skips triggers and 2 hits them whatever
        // the setting says. The first two rows set the manager to the opposite, to show that the
        // explicit choice wins.
        int triggers;
        bool settingsHitTriggers;
        const char* expected;
    } const cases[] = {
        {"triggers collide", {0, 0, 0}, {1, 0, 0}, kInfinity, -1, 2, false, "Trigger"},
        {"triggers ignored", {0, 0, 0}, {1, 0, 0}, kInfinity, -1, 1, true, "Box"},
        {"settings hit triggers", {0, 0, 0}, {1, 0, 0}, kInfinity, -1, 0, true, "Trigger"},
        {"settings skip triggers", {0, 0, 0}, {1, 0, 0}, kInfinity, -1, 0, false, "Box"},
        {"mask of layer 8 only", {0, 0, 0}, {1, 0, 0}, kInfinity, 1 << 8, 2, true, "Layered"},
        {"empty mask", {0, 0, 0}, {1, 0, 0}, kInfinity, 0, 2, true, "none"},
        {"from inside the box", {6, 0, 0}, {1, 0, 0}, kInfinity, -1, 1, true, "Layered"},
        {"not far enough", {0, 0, 0}, {1, 0, 0}, 2.0f, -1, 2, true, "none"},
        {"largest finite reach", {0, 0, 0}, {1, 0, 0}, 3.4e38f, -1, 1, true, "Box"},
        {"unnormalised direction", {0, 0, 0}, {4, 0, 0}, kInfinity, -1, 1, true, "Box"},
        {"zero direction", {0, 0, 0}, {0, 0, 0}, kInfinity, -1, 2, true, "none"},
        {"NaN direction", {0, 0, 0}, {kNaN, 0, 0}, kInfinity, -1, 2, true, "none"},
        {"NaN origin", {kNaN, 0, 0}, {1, 0, 0}, kInfinity, -1, 2, true, "none"},
        {"infinite origin", {-kInfinity, 0, 0}, {1, 0, 0}, kInfinity, -1, 2, true, "none"},
        {"NaN distance", {0, 0, 0}, {1, 0, 0}, kNaN, -1, 2, true, "none"},
        {"zero distance", {0, 0, 0}, {1, 0, 0}, 0.0f, -1, 2, true, "none"},
        {"negative distance", {0, 0, 0}, {1, 0, 0}, -5.0f, -1, 2, true, "none"},
    };
    // Starts as the opposite of the first row's value, so the first pass installs a manager with a
    // known setting. After that a new one is installed only when the value changes, here at the
    // second, fourth and fifth rows.
    bool settingsHitTriggers = true;
    for (const Case& c : cases)
    {
        if (c.settingsHitTriggers != settingsHitTriggers)
        {
            StoredPhysicsManager stored;
            stored.queriesHitTriggers = settingsHitTriggers = c.settingsHitTriggers;
            InstallManager(stored);
        }
        RaycastHit hit;
        // A marker that shows whether a miss writes to the record.
        hit.faceID = 77;
        const bool found =
            GetPhysicsManager().RaycastClosest(c.origin, c.direction, c.distance, c.mask, c.triggers, hit);
        EXPECT_EQ(std::string(c.expected) != "none", found) << c.what;
        EXPECT_EQ(c.expected, found ? NameOf(hit) : std::string("none")) << c.what;
        if (!found)
        {
            EXPECT_EQ(77, hit.faceID) << c.what << ": a miss leaves the record as it was";
        }
    }
}

TEST_F(PhysicsQueryTest, ABoxHitHasNoFaceAndTheKitsSurfacePosition)
{
    BoxAt("Box", 6);
    RaycastHit hit;
    // The ray runs 0.25 above the box's centre line, so the point's y shows that the contact on
    // the surface is returned and not the box's centre.
    ASSERT_TRUE(GetPhysicsManager().RaycastClosest(Vector3f(0, 0.25f, 0), Vector3f(1, 0, 0), 100.0f, -1, 0, hit));
    EXPECT_EQ(-1, hit.faceID);
    EXPECT_FLOAT_EQ(5.5f, hit.distance);
    EXPECT_FLOAT_EQ(5.5f, hit.point.x);
    EXPECT_FLOAT_EQ(0.25f, hit.point.y);
    EXPECT_EQ(Vector3f(-1, 0, 0), hit.normal);
    EXPECT_EQ(Vector2f(0, 0), hit.uv);
}

TEST_F(PhysicsQueryTest, TheLayerBitIsTheLayerWordAnd31)
{
    BoxCollider& box = BoxAt("Box", 6);
    physics3d::FilterData data = box.GetShape()->getQueryFilterData();
    // The low byte of word0 holds the layer; the other bits are kept. Layer 33 gives 33 & 31 = 1,
    // so the shape must answer to mask bit 1.
    data.word0 = (data.word0 & ~0xFFu) | 33;
    box.GetShape()->setQueryFilterData(data);
    RaycastHit hit;
    EXPECT_TRUE(GetPhysicsManager().RaycastClosest(Vector3f::zero, Vector3f(1, 0, 0), kInfinity, 1 << 1, 0, hit));
    // The complement accepts every layer except 1, so a miss here shows that no other bit lets the
    // shape through.
    EXPECT_FALSE(GetPhysicsManager().RaycastClosest(Vector3f::zero, Vector3f(1, 0, 0), kInfinity, ~(1 << 1), 0, hit));
}

TEST_F(PhysicsQueryTest, AllHitsPastTheTouchBufferComeBackEveryOne)
{
    // The boxes stand at 2, 4, up to 300 with gaps of one metre between them, which puts their
    // near faces at 1.5, 3.5, up to 299.5.
    for (int i = 0; i < 150; ++i)
        BoxAt("Box", 2.0f + 2.0f * i);
    BoxAt("Trigger", 1, 0, true);
    const std::vector<RaycastHit>& hits = GetPhysicsManager().RaycastAll(Vector3f::zero, Vector3f(1, 0, 0), kInfinity, -1, 1);
    EXPECT_EQ(150u, hits.size());
    std::vector<float> distances;
    for (const RaycastHit& hit : hits)
        distances.push_back(hit.distance);
    // Sorted first, so the test does not depend on the order in which the hits come back.
    std::sort(distances.begin(), distances.end());
    EXPECT_FLOAT_EQ(1.5f, distances.front());
    EXPECT_FLOAT_EQ(299.5f, distances.back());
    // Counting triggers adds the one at 1 to the 150 boxes.
    EXPECT_EQ(151u, GetPhysicsManager().RaycastAll(Vector3f::zero, Vector3f(1, 0, 0), kInfinity, -1, 2).size());
    EXPECT_TRUE(GetPhysicsManager().RaycastAll(Vector3f::zero, Vector3f(0, 0, 0), kInfinity, -1, 2).empty());
    // Through the raycast module: appended to what the caller holds.
    dynamic_array<RaycastHit> collected;
    collected.push_back(RaycastHit());
    // Within 10 metres lie the faces at 1.5, 3.5, 5.5, 7.5 and 9.5, and the trigger is skipped.
    // Five hits join the one already held, making six.
    GetIRaycast()->RaycastAll(Ray(Vector3f::zero, Vector3f(1, 0, 0)), ~0u, 1, collected, 10.0f);
    EXPECT_EQ(6u, collected.size());
}

TEST_F(PhysicsQueryTest, TheHitsGameObjectIsItsBodysWhenItHasOne)
{
    BoxAt("Static", 3);
    Kyvex::GameObject& rig = NewGameObject("Rig");
    TransformOf(rig).SetPosition(Vector3f(0, 5, 0));
    Rigidbody& body = Add<Rigidbody>(rig);
    body.SetUseGravity(false);
    Kyvex::GameObject& part = NewGameObject("Part");
    // Part has a collider but no Rigidbody of its own; as a child of Rig its shape belongs to
    // Rig's body. The parent is set before the position, which is then given in world space.
    SetParent(part, rig);
    TransformOf(part).SetPosition(Vector3f(3, 5, 0));
    Add<SphereCollider>(part);
    IRaycast& raycast = *GetIRaycast();
    RaycastHit hit;
    ASSERT_TRUE(raycast.Raycast(Ray(Vector3f(0, 5, 0), Vector3f(1, 0, 0)), ~0u, 0, hit, 10.0f));
    EXPECT_EQ("Part", NameOf(hit));
    // The collider names Part, yet the hit stands for Rig, the owner of the body. The static box
    // below has no body and stands for itself.
    EXPECT_EQ(&rig, raycast.GetHitObjectGameObject(hit));
    ASSERT_TRUE(raycast.Raycast(Ray(Vector3f(0, 0, 0), Vector3f(1, 0, 0)), ~0u, 0, hit, 10.0f));
    EXPECT_EQ(std::string("Static"), raycast.GetHitObjectGameObject(hit)->GetName());
    // An empty hit has no collider and must give null.
    EXPECT_EQ(nullptr, raycast.GetHitObjectGameObject(RaycastHit()));
}

TEST_F(PhysicsQueryTest, BatchSegmentsHitTheNearestSolidShape)
{
    BoxCollider& box = BoxAt("Box", 6);
    BoxAt("Trigger", 3, 0, true);
    BoxAt("Hidden", 9, 8);
    Kyvex::GameObject& rig = NewGameObject("Rig");
    TransformOf(rig).SetPosition(Vector3f(0, 4, 0));
    Rigidbody& body = Add<Rigidbody>(rig);
    body.SetUseGravity(false);
    SphereCollider& sphere = Add<SphereCollider>(rig);
    dynamic_array<RaySegment> segments;
    // The leading numbers 10 to 14 are not what a hit reports: its index is the segment's place in
    // the array, so the first two segments come back as 0 and 1.
    segments.push_back({10, Vector3f(0, 0, 0), Vector3f(12, 0, 0)});        // trigger passed, box hit
    segments.push_back({11, Vector3f(0, 4, -3), Vector3f(0, 4, 3)});        // the body's sphere
    segments.push_back({12, Vector3f(6, 3, 0), Vector3f(6, 3, 0.5f)});      // meets nothing
    segments.push_back({13, Vector3f(5.5f, 0, 0), Vector3f(5.5f, 0, 1e-7f)});  // too short
    segments.push_back({14, Vector3f(8, 0, 0), Vector3f(12, 0, 0)});        // only the hidden layer
    dynamic_array<RaySegmentHit> hits;
    hits.push_back(RaySegmentHit());  // hits are appended
    // The return value counts only the new hits, 2, while the array holds 3 with the entry put in
    // beforehand. The checks therefore start at hits[1].
    EXPECT_EQ(2u, GetIRaycast()->BatchIntersect(segments, hits, ~(1u << 8), false, 2));
    ASSERT_EQ(3u, hits.size());
    EXPECT_EQ(0, hits[1].index);
    EXPECT_FLOAT_EQ(5.5f, hits[1].point.x);
    EXPECT_EQ(Vector3f(-1, 0, 0), hits[1].normal);
    EXPECT_EQ(box.GetInstanceID(), hits[1].colliderInstanceID);
    // Without a body this field repeats the collider's ID; for the sphere below it holds the ID of
    // the Rigidbody.
    EXPECT_EQ(box.GetInstanceID(), hits[1].rigidbodyOrColliderInstanceID);
    EXPECT_EQ(1, hits[2].index);
    EXPECT_NEAR(-0.5f, hits[2].point.z, 1e-5f);
    EXPECT_EQ(sphere.GetInstanceID(), hits[2].colliderInstanceID);
    EXPECT_EQ(body.GetInstanceID(), hits[2].rigidbodyOrColliderInstanceID);
    // Static shapes only: the body's sphere is left out.
    hits.clear();
    EXPECT_EQ(1u, GetIRaycast()->BatchIntersect(segments, hits, ~(1u << 8), true, 2));
    EXPECT_EQ(0, hits[0].index);
}

TEST_F(PhysicsQueryTest, EveryCandidateOfALargeBatchIsTested)
{
    dynamic_array<RaySegment> segments;
    for (int i = 0; i < 300; ++i)
    {
        // Lays the boxes out 20 to a row, two metres apart, using integer division for the row.
        // For i = 45, x is 2 * 5 = 10 and z is 2 * 2 = 4. The one-metre gaps mean that each
        // vertical segment can meet only its own box.
        const float x = 2.0f * float(i % 20), z = 2.0f * float(i / 20);
        Kyvex::GameObject& gameObject = NewGameObject("Box");
        TransformOf(gameObject).SetPosition(Vector3f(x, 0, z));
        Add<BoxCollider>(gameObject);
        segments.push_back({unsigned(i), Vector3f(x, 3, z), Vector3f(x, -3, z)});
    }
    dynamic_array<RaySegmentHit> hits;
    // One hit for each segment: a smaller count would mean that part of the batch was dropped.
    EXPECT_EQ(300u, GetIRaycast()->BatchIntersect(segments, hits, ~0u, true, 0));
    for (const RaySegmentHit& hit : hits)
        EXPECT_FLOAT_EQ(0.5f, hit.point.y) << hit.index;
}
} // namespace
