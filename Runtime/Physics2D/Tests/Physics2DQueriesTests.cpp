/*
 * Runs the manager's 2D queries and its contact filtering against real colliders. The query tests
 * put colliders in the world through the fixture, set a switch on the shared settings object where
 * one matters, and compare the returned list with the expected colliders. The order of that list
 * is part of what they check: along the ray for ray queries, by depth for point queries. The last
 * test asks no query; it steps the manager and counts the touching contacts in the world's own
 * list.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Runtime/Foundation/Geometry/Plane.h"
#include "Runtime/Physics2D/BoxCollider2D.h"
#include "Runtime/Physics2D/CircleCollider2D.h"
#include "Runtime/Physics2D/EdgeCollider2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Physics2D/Tests/Physics2DTestSupport.h"
#include "Runtime/Physics2D/World/Contact.h"
#include "Runtime/Physics2D/World/World.h"
#include "Runtime/Player/GameObjects/DestroyObject.h"

namespace
{
using Physics2DQueriesTest = Physics2DTest;

// A unit box collider at (x, y, z) on the ground body.
BoxCollider2D& PlaceBox(Kyvex::GameObject& gameObject, const Vector3f& position)
{
    // The position is set before the collider is added, so the collider starts at its final place
    // and no later move has to reach it.
    static_cast<Transform*>(gameObject.QueryTransform())->SetPosition(position);
    return *static_cast<BoxCollider2D*>(AddComponentUnchecked(gameObject, BoxCollider2D::kClassID, nullptr, nullptr));
}

TEST_F(Physics2DQueriesTest, RaysStartingInsideFollowTheStartSetting)
{
    Kyvex::GameObject& inside = NewGameObject("Inside");
    BoxCollider2D& box = PlaceBox(inside, Vector3f(0, 0, 0));
    for (bool startInColliders : {true, false})
    {
        // The setting is changed on the live object between queries, so the same box gives one hit
        // in the first pass and none in the second.
        SCOPED_TRACE(startInColliders);
        settings->m_QueriesStartInColliders = startInColliders;
        std::vector<RaycastHit2D> hits;
        // The world's own ray cast does not report a shape it starts in.
        manager->RaycastAll(Vector2f(0, 0), Vector2f(1, 0), 10, -1, -INFINITY, INFINITY, hits);
        ASSERT_EQ(startInColliders ? 1u : 0u, hits.size());
        if (startInColliders)
        {
            // A hit on the shape the ray starts in has no entry point, so it reports fraction 0
            // and a normal against the ray: direction (1, 0) gives normal x -1.
            EXPECT_EQ(&box, hits[0].collider);
            EXPECT_EQ(0.0f, hits[0].fraction);
            EXPECT_EQ(-1.0f, hits[0].normal.x);
        }
        // A ray with no direction still finds the collider around its start, under the same
        // setting.
        manager->RaycastAll(Vector2f(0, 0), Vector2f(0, 0), 10, -1, -INFINITY, INFINITY, hits);
        EXPECT_EQ(startInColliders ? 1u : 0u, hits.size());
    }
}

TEST_F(Physics2DQueriesTest, RaysReportEachColliderOnceAndInfiniteOnesMeasureUnits)
{
    // A zig-zag edge crossed three times by the ray along y = 0, a trigger box
    // beyond it, both on the ground body.
    Kyvex::GameObject& zigzag = NewGameObject("Zigzag");
    // With the edge moved to x 3, its first segment, from (0, -1) to (0.5, 1), meets y = 0 at x
    // 3.25. The later crossings at 3.75 and 4.25 must not add hits.
    static_cast<Transform*>(zigzag.QueryTransform())->SetPosition(Vector3f(3, 0, 0));
    EdgeCollider2D& edge = Add<EdgeCollider2D>(zigzag);
    const Vector2f points[] = {{0, -1}, {0.5f, 1}, {1, -1}, {1.5f, 1}};
    ASSERT_TRUE(edge.SetPoints(points, 4));
    Kyvex::GameObject& trigger = NewGameObject("Trigger");
    BoxCollider2D& sensor = PlaceBox(trigger, Vector3f(8, 0, 0));
    sensor.m_IsTrigger = true;
    // The trigger flag was written straight to the field, so the collider is recreated to carry it
    // into the world's shape.
    sensor.Recreate(false, nullptr);
    struct Case
    {
        const char* name;
        float distance;
        bool hitTriggers;
        std::vector<const Collider2D*> expected;
        // Fraction of the nearest hit, which is the edge at 3.25 units: 0.325 for a length of 10,
        // but 3.25 for an infinite ray, where dividing by the length would give 0.
        float firstFraction;
    } const cases[] = {
        {"a finite ray: fractions of its length", 10, true, {&edge, &sensor}, 3.25f / 10},
        {"an infinite ray: fractions in units along it", INFINITY, true, {&edge, &sensor}, 3.25f},
        {"triggers left out of queries", 10, false, {&edge}, 3.25f / 10},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        settings->m_QueriesHitTriggers = c.hitTriggers;
        std::vector<RaycastHit2D> hits;
        // The direction (2, 0) is deliberately not of unit length. The hit must still lie at 3.25
        // units, so the direction's length must not scale the distance.
        manager->RaycastAll(Vector2f(0, 0), Vector2f(2, 0), c.distance, -1, -INFINITY, INFINITY, hits);
        ASSERT_EQ(c.expected.size(), hits.size());
        for (size_t i = 0; i < hits.size(); ++i)
            EXPECT_EQ(c.expected[i], hits[i].collider) << i;
        EXPECT_NEAR(c.firstFraction, hits[0].fraction, 1e-4f);
        EXPECT_NEAR(3.25f, hits[0].distance, 1e-4f);
        std::vector<Collider2D*> found;
        // The point is the centre of the trigger box, so the trigger setting has to govern point
        // queries as well as rays.
        EXPECT_EQ(c.hitTriggers ? 1 : 0, manager->OverlapPointAll(Vector2f(8, 0), -1, -INFINITY, INFINITY, found));
    }
}

TEST_F(Physics2DQueriesTest, PointQueriesSortByDepthAndHonourMasksAndRanges)
{
    Kyvex::GameObject& back = NewGameObject("Back");
    // The deeper box is created first, so an order that merely followed creation would put it
    // first and fail the check below.
    BoxCollider2D& far = PlaceBox(back, Vector3f(0, 0, 4));
    Kyvex::GameObject& front = NewGameObject("Front");
    BoxCollider2D& near = PlaceBox(front, Vector3f(0, 0, -2));
    Kyvex::GameObject& layered = NewGameObject("Layered");
    layered.SetLayer(5);
    PlaceBox(layered, Vector3f(0, 0, 0));
    std::vector<Collider2D*> found;
    // Mask 1 admits layer 0 alone, which leaves out the box on layer 5. The other two come back by
    // rising depth, -2 before 4.
    EXPECT_EQ(2, manager->OverlapPointAll(Vector2f(0.1f, 0.1f), 1, -INFINITY, INFINITY, found));
    ASSERT_EQ(2u, found.size());
    EXPECT_EQ(&near, found[0]);
    EXPECT_EQ(&far, found[1]);
    EXPECT_EQ(3, manager->OverlapPointAll(Vector2f(0.1f, 0.1f), -1, -INFINITY, INFINITY, found));
    // The range from -1 to 5 keeps the boxes at depths 0 and 4 and drops the one at -2.
    EXPECT_EQ(2, manager->OverlapPointAll(Vector2f(0.1f, 0.1f), -1, 5, -1, found));  // used as (-1, 5)
    std::vector<RaycastHit2D> hits;
    manager->RaycastAll(Vector2f(-5, 0.1f), Vector2f(1, 0), 10, -1, 5, -1, hits);  // rays too
    ASSERT_EQ(2u, hits.size());
    for (const RaycastHit2D& hit : hits)
        EXPECT_NE(&near, hit.collider);
    EXPECT_EQ(0, manager->OverlapPointAll(Vector2f(3, 3), -1, -INFINITY, INFINITY, found));
}

TEST_F(Physics2DQueriesTest, TheThreeDimensionalRayMeetsCollidersAtTheirDepths)
{
    // A box at depth 0 around (0, 0) and one at depth 5 around (2, 0).
    Kyvex::GameObject& first = NewGameObject("First");
    BoxCollider2D& atZero = PlaceBox(first, Vector3f(0, 0, 0));
    Kyvex::GameObject& second = NewGameObject("Second");
    BoxCollider2D& atFive = PlaceBox(second, Vector3f(2, 0, 5));
    // The boxes span x -0.5 to 0.5 at depth 0 and 1.5 to 2.5 at depth 5. The first slanting ray is
    // at x 0.4 when z is 0 and at 2.4 when z is 5, so it meets both. The straight ray stays at x
    // 0.2 and meets only the first. The parallel ray lies in the plane z = 0 and still has no
    // hits.
    struct Case
    {
        const char* name;
        Ray ray;
        std::vector<const Collider2D*> expected;
    } const cases[] = {
        {"straight along +z through both x ranges", Ray(Vector3f(0.2f, 0, -10), Vector3f(0, 0, 1)), {&atZero}},
        {"slanting from (0, 0) at z 0 to (2, 0) at z 5", Ray(Vector3f(0, 0, -1), Vector3f(0.4f, 0, 1)), {&atZero, &atFive}},
        {"the other way round, nearest along the ray first", Ray(Vector3f(2.4f, 0, 6), Vector3f(-0.4f, 0, -1)),
         {&atFive, &atZero}},
        {"parallel to the plane", Ray(Vector3f(-5, 0, 0), Vector3f(1, 0, 0)), {}},
        {"on the depth of a collider whose shape misses the ray", Ray(Vector3f(0, 3, -10), Vector3f(0, 0, 1)), {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<RaycastHit2D> hits;
        manager->GetRayIntersectionAll(c.ray, -1, INFINITY, hits);
        ASSERT_EQ(c.expected.size(), hits.size());
        for (size_t i = 0; i < hits.size(); ++i)
            EXPECT_EQ(c.expected[i], hits[i].collider) << i;
    }
    // Picking returns the game object rather than the collider. The box lies 10 units along the
    // ray, within the limit of 100; a ray without hits gives null.
    EXPECT_EQ(&first, manager->PickGameObject(Ray(Vector3f(0.2f, 0, -10), Vector3f(0, 0, 1)), 100, 0xFFFFFFFFu));
    EXPECT_EQ(nullptr, manager->PickGameObject(Ray(Vector3f(-5, 0, 0), Vector3f(1, 0, 0)), 100, 0xFFFFFFFFu));
}

TEST_F(Physics2DQueriesTest, TheFilterKeepsApartWhatMayNotTouch)
{
    // The flags describe the pair: kinematic belongs to the mover, sensor and disabled to the
    // wall, and ignoreLayers to both layers. A kinematic body meets a static collider only when
    // that collider is a sensor.
    struct Case
    {
        const char* name;
        bool kinematic, sensor, ignoreLayers, disabled;
        bool touches;
    } const cases[] = {
        {"dynamic on static", false, false, false, false, true},
        {"kinematic on static", true, false, false, false, false},
        {"kinematic in a static sensor", true, true, false, false, true},
        {"layers that ignore each other", false, false, true, false, false},
        {"a disabled collider", false, false, false, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Kyvex::GameObject& wall = NewGameObject("Wall");
        BoxCollider2D& still = PlaceBox(wall, Vector3f(0, 0, 0));
        still.m_IsTrigger = c.sensor;
        still.Recreate(false, nullptr);
        Kyvex::GameObject& mover = NewGameObject("Mover");
        mover.SetLayer(9);
        // The unit boxes overlap from the start, offset by 0.2, so a missing contact can only come
        // from the filter or the disabled collider, not from distance.
        static_cast<Transform*>(mover.QueryTransform())->SetPosition(Vector3f(0.2f, 0, 0));
        Rigidbody2D& body = Add<Rigidbody2D>(mover);
        body.SetIsKinematic(c.kinematic);
        // Without gravity the dynamic mover is not pulled away from the wall during the steps.
        body.SetGravityScale(0.0f);
        Add<BoxCollider2D>(mover);
        // Row 9 loses bit 0 and row 0 loses bit 9, because the matrix is not mirrored by itself.
        // Writing ~0u in the other cases also undoes what an earlier case left behind.
        settings->m_LayerCollisionMatrix[9] = c.ignoreLayers ? ~1u : ~0u;
        settings->m_LayerCollisionMatrix[0] = c.ignoreLayers ? ~(1u << 9) : ~0u;
        if (c.disabled)
            still.SetEnabled(false);
        manager->FixedUpdate();
        manager->FixedUpdate();
        // The world's list also holds pairs whose bounds merely overlap, so the contacts are asked
        // whether they touch instead of being counted.
        int touching = 0;
        for (b2Contact* contact = World().GetContactList(); contact; contact = contact->GetNext())
            touching += contact->IsTouching();
        EXPECT_EQ(c.touches ? 1 : 0, touching);
        // Both objects go at the end of the pass, or the next case's pair would also meet them.
        // The fixture's teardown copes with ids that no longer resolve.
        DestroyGameObjectHierarchy(mover);
        DestroyGameObjectHierarchy(wall);
    }
}
} // namespace
