/*
 * Checks how box and circle colliders turn their fields, Transform and hierarchy into Box2D
 * fixtures, and which body those fixtures end up on. Most tests build game objects with the
 * Physics2DTest helpers, change one thing and then inspect the fixtures the collider reports. A
 * field written directly shows in the fixtures only after Recreate, so tests that do this call it
 * themselves. To tell a rebuild from an update in place, a test first marks the fixture and later
 * looks for the mark.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "Runtime/Objects/Tests/Tags/SafeReadTestSupport.h"
#include "Runtime/Physics2D/BoxCollider2D.h"
#include "Runtime/Physics2D/CircleCollider2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/Physics2DWorld.h"
#include "Runtime/Physics2D/PhysicsMaterial2D.h"
#include "Runtime/Physics2D/PolygonShapeValidation.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Physics2D/Tests/Physics2DTestSupport.h"
#include "Runtime/Physics2D/World/CircleShape.h"
#include "Runtime/Physics2D/World/PolygonShape.h"
#include "Runtime/Physics2D/World/World.h"
#include "Runtime/Player/GameObjects/DestroyObject.h"

namespace
{
using Collider2DTest = Physics2DTest;
constexpr float kNotANumber = std::numeric_limits<float>::quiet_NaN();

// The cast is unchecked, so the collider must hold polygon shapes; at(0) throws if it has no
// fixture. The result belongs to the fixture, so fetch it again after anything that rebuilds the
// collider.
const b2PolygonShape& PolygonOf(const Collider2D& collider)
{
    return *static_cast<const b2PolygonShape*>(collider.GetFixtures().at(0)->GetShape());
}

// Same terms as PolygonOf, but the collider must be a circle.
const b2CircleShape& CircleOf(const Collider2D& collider)
{
    return *static_cast<const b2CircleShape*>(collider.GetFixtures().at(0)->GetShape());
}

// Marks the collider's fixture so that a rebuild (which makes a fresh
// fixture with the default filter) shows.
void MarkFixture(Collider2D& collider)
{
    b2Filter filter;
    // Differs from Box2D's default category, 0x0001, which a fresh fixture starts with.
    filter.categoryBits = 0x8000;
    collider.GetFixtures().at(0)->SetFilterData(filter);
}

// Needs a fixture to look at, and a MarkFixture call beforehand; without the mark it reports a
// rebuild that never happened. It also relies on nothing but a rebuild rewriting the category
// bits.
bool WasRebuilt(const Collider2D& collider)
{
    return collider.GetFixtures().at(0)->GetFilterData().categoryBits != 0x8000;
}

// A collider stored by version 1, whose offset was named "m_Center".
struct StoredVersion1Collider
{
    Vector2f center = Vector2f(3.0f, 4.0f);
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // Stamps the data as version 1, so that the reader treats m_Center as the old name of the
        // offset.
        transfer.SetVersion(1);
        transfer.Transfer(center, "m_Center");
    }
};

TEST(PolygonShapeValidationTest, AcceptsOnlyPointsThePolygonCanBeMadeFrom)
{
    struct Case
    {
        const char* name;
        std::vector<b2Vec2> points;
        bool valid;
    };
    // Either winding is accepted. Nine points exceed Box2D's limit of eight per polygon, and
    // points about 0.01 apart count as one, which leaves two in the welded case. The huge square
    // has finite corners, but its side of 6e38 overflows a float.
    const Case cases[] = {
        {"unit square", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, true},
        {"clockwise square", {{0, 0}, {0, 1}, {1, 1}, {1, 0}}, true},
        {"two points", {{0, 0}, {1, 0}}, false},
        {"nine points", {{0, 0}, {1, 0}, {2, 0}, {3, 1}, {3, 2}, {2, 3}, {1, 3}, {0, 2}, {-1, 1}}, false},
        {"welded to two", {{0, 0}, {0.01f, 0}, {1, 0}, {1.01f, 0.01f}}, false},
        {"collinear", {{0, 0}, {1, 0}, {2, 0}, {3, 0}}, false},
        {"collapsed by a zero scale", {{0, -0.5f}, {0, -0.5f}, {0, 0.5f}, {0, 0.5f}}, false},
        {"infinite", {{INFINITY, 0}, {1, 0}, {1, 1}, {0, 1}}, false},
        {"not a number", {{kNotANumber, 0}, {1, 0}, {1, 1}, {0, 1}}, false},
        {"huge", {{-3e38f, -3e38f}, {3e38f, -3e38f}, {3e38f, 3e38f}, {-3e38f, 3e38f}}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.valid, IsValidPolygonShape(c.points.data(), int(c.points.size()))) << c.name;
}

TEST_F(Collider2DTest, ConsistencyRepairsSizesRadiiAndOffsets)
{
    struct SizeCase
    {
        Vector2f stored, repaired;
    };
    // A non-finite component resets the whole size to (1, 1), so the 2 stored beside INFINITY is
    // lost too. A finite component that is too small is raised on its own: -3 becomes 0.0001, not
    // 3, and its neighbour stays.
    for (const SizeCase& c : {SizeCase{{kNotANumber, 1.0f}, {1.0f, 1.0f}}, SizeCase{{0.0f, 5.0f}, {0.0001f, 5.0f}},
                              SizeCase{{INFINITY, 2.0f}, {1.0f, 1.0f}}, SizeCase{{-3.0f, 2.0f}, {0.0001f, 2.0f}}})
    {
        BoxCollider2D& box = New<BoxCollider2D>();
        box.m_Size = c.stored;
        // One bad component clears the offset as a whole, so the valid 2 becomes 0 as well.
        box.m_Offset = Vector2f(kNotANumber, 2.0f);
        box.CheckConsistency();
        EXPECT_EQ(c.repaired.x, box.m_Size.x);
        EXPECT_EQ(c.repaired.y, box.m_Size.y);
        EXPECT_EQ(0.0f, box.m_Offset.x);
        EXPECT_EQ(0.0f, box.m_Offset.y);
    }
    // Covers the lower bound, the upper bound and a value in range that must pass unchanged.
    for (auto [stored, repaired] : {std::pair{0.0f, 0.0001f}, std::pair{2e6f, 1e6f}, std::pair{3.0f, 3.0f}})
    {
        CircleCollider2D& circle = New<CircleCollider2D>();
        circle.m_Radius = stored;
        circle.CheckConsistency();
        EXPECT_EQ(repaired, circle.m_Radius);
    }
}

TEST_F(Collider2DTest, Version1CenterLoadsAsOffset)
{
    // The second value shows that loading also repairs: the NaN in x must bring both offset
    // components to 0.
    for (Vector2f center : {Vector2f(3.0f, 4.0f), Vector2f(kNotANumber, 4.0f)})
    {
        StoredVersion1Collider stored;
        stored.center = center;
        BoxCollider2D& box = New<BoxCollider2D>();
        SafeReadStored(stored, box);
        CircleCollider2D& circle = New<CircleCollider2D>();
        SafeReadStored(stored, circle);
        const float expectedX = std::isnan(center.x) ? 0.0f : 3.0f;
        // Tests x on purpose, because a NaN there clears y too.
        const float expectedY = std::isnan(center.x) ? 0.0f : 4.0f;
        for (Collider2D* collider : {static_cast<Collider2D*>(&box), static_cast<Collider2D*>(&circle)})
        {
            EXPECT_EQ(expectedX, collider->m_Offset.x);
            EXPECT_EQ(expectedY, collider->m_Offset.y);
        }
    }
}

TEST_F(Collider2DTest, BoxTakesTheScaleAndRotationIntoBodySpace)
{
    Kyvex::GameObject& gameObject = NewGameObject();
    TransformOf(gameObject).SetLocalScale(Vector3f(2.0f, 3.0f, 1.0f));
    BoxCollider2D& box = Add<BoxCollider2D>(gameObject);
    ASSERT_EQ(1u, box.GetFixtures().size());
    // With no rigidbody on the object or above it, the fixture goes on the world's shared ground
    // body.
    EXPECT_EQ(Physics2DWorld::Get()->GetGroundBody(), box.GetAttachedBody());
    EXPECT_EQ(nullptr, box.GetAttachedRigidbody());
    const b2PolygonShape& rectangle = PolygonOf(box);
    ASSERT_EQ(4, rectangle.m_count);
    b2AABB bounds;
    rectangle.ComputeAABB(&bounds, b2Transform(b2Vec2(0, 0), b2Rot(0)), 0);
    // Box2D grows a polygon's bounds by its skin radius on every side, so twice the radius is
    // taken off. What remains is the unit box times the scale, 2 by 3.
    EXPECT_NEAR(2.0f, bounds.upperBound.x - bounds.lowerBound.x - 2.0f * rectangle.m_radius, 1e-5f);
    EXPECT_NEAR(3.0f, bounds.upperBound.y - bounds.lowerBound.y - 2.0f * rectangle.m_radius, 1e-5f);

    // Rotated 45 degrees about z (no rigidbody: the ground body's space is
    // the world): a diamond with corners on the axes.
    TransformOf(gameObject).SetLocalScale(Vector3f(1.0f, 1.0f, 1.0f));
    TransformOf(gameObject).SetLocalRotation(AboutZ(45.0f));
    // Fetched again because the rotation rebuilt the fixture, and the earlier shape went with it.
    const b2PolygonShape& diamond = PolygonOf(box);
    ASSERT_EQ(4, diamond.m_count);
    for (int i = 0; i < 4; ++i)
    {
        const b2Vec2& v = diamond.m_vertices[i];
        // Half the diagonal of a unit square is 0.7071. This sum alone would hold anywhere along
        // the diamond's edges; the next check pins each vertex to an axis.
        EXPECT_NEAR(0.70710678f, std::fabs(v.x) + std::fabs(v.y), 1e-5f);
        EXPECT_TRUE(std::fabs(v.x) < 1e-5f || std::fabs(v.y) < 1e-5f) << v.x << ", " << v.y;
    }
}

TEST_F(Collider2DTest, BoxWithZeroScaleHasNoFixture)
{
    Kyvex::GameObject& gameObject = NewGameObject();
    // A zero x scale flattens the box to a line, from which no polygon can be made.
    TransformOf(gameObject).SetLocalScale(Vector3f(0.0f, 1.0f, 1.0f));
    BoxCollider2D& box = Add<BoxCollider2D>(gameObject);
    EXPECT_TRUE(box.GetFixtures().empty());
    EXPECT_EQ(Collider2D::kNoShape, box.GetShapeStatus());
    EXPECT_EQ(nullptr, box.GetAttachedBody());
    // Scaling back up builds it (the status clears with the rebuild).
    TransformOf(gameObject).SetLocalScale(Vector3f(1.0f, 1.0f, 1.0f));
    box.Recreate(false, nullptr);
    EXPECT_EQ(1u, box.GetFixtures().size());
    EXPECT_EQ(Collider2D::kShapesMade, box.GetShapeStatus());
}

TEST_F(Collider2DTest, CircleRadiusScalesByTheLargerAbsoluteAxis)
{
    struct Case
    {
        Vector3f scale;
        float radius;
    };
    // The default radius of 0.5 is multiplied by the larger of |x| and |y|: 4 gives 2, and -3
    // gives 1.5. A scale of zero ends at the minimum radius, 0.0001, so unlike the box the circle
    // keeps its fixture.
    for (const Case& c : {Case{{1.0f, 4.0f, 1.0f}, 2.0f}, Case{{-3.0f, 1.0f, 1.0f}, 1.5f},
                          Case{{0.0f, 0.0f, 1.0f}, 0.0001f}})
    {
        Kyvex::GameObject& gameObject = NewGameObject();
        TransformOf(gameObject).SetLocalScale(c.scale);
        TransformOf(gameObject).SetLocalPosition(Vector3f(5.0f, 6.0f, 0.0f));
        CircleCollider2D& added = Add<CircleCollider2D>(gameObject);
        added.m_Offset = Vector2f(1.0f, 0.0f);
        added.Recreate(false, nullptr);
        ASSERT_EQ(1u, added.GetFixtures().size());
        EXPECT_FLOAT_EQ(c.radius, CircleOf(added).m_radius);
        // The offset follows the signed x scale even where the radius uses another axis or the
        // absolute value: for -3 the centre is at 5 - 3 = 2.
        EXPECT_FLOAT_EQ(5.0f + c.scale.x, CircleOf(added).m_p.x);
        EXPECT_FLOAT_EQ(6.0f, CircleOf(added).m_p.y);
    }
}

TEST_F(Collider2DTest, MaterialValuesFallBackToTheDefaultMaterialThenTheConstants)
{
    Kyvex::GameObject& gameObject = NewGameObject();
    CircleCollider2D& circle = Add<CircleCollider2D>(gameObject);
    const b2Fixture* fixture = circle.GetFixtures().at(0);
    // With neither an own nor a default material the built-in constants apply.
    EXPECT_FLOAT_EQ(0.4f, fixture->GetFriction());
    EXPECT_EQ(0.0f, fixture->GetRestitution());
    EXPECT_EQ(1.0f, fixture->GetDensity());
    EXPECT_FALSE(fixture->IsSensor());
    // The user data is the way back from a fixture to its collider.
    EXPECT_EQ(&circle, fixture->GetUserData());

    PhysicsMaterial2D& fallback = New<PhysicsMaterial2D>();
    fallback.friction = 0.7f;
    fallback.bounciness = 0.25f;
    settings->m_DefaultMaterial = &fallback;
    circle.Recreate(false, nullptr);
    // Looks the fixture up again, since Recreate replaced the one that the pointer above refers
    // to.
    EXPECT_FLOAT_EQ(0.7f, circle.GetFixtures().at(0)->GetFriction());
    EXPECT_FLOAT_EQ(0.25f, circle.GetFixtures().at(0)->GetRestitution());

    PhysicsMaterial2D& own = New<PhysicsMaterial2D>();
    // Lower friction and higher bounciness than the default material, so neither a minimum nor a
    // maximum of the two could pass for the collider's own values.
    own.friction = 0.1f;
    own.bounciness = 0.9f;
    circle.m_Material = &own;
    circle.m_IsTrigger = true;
    circle.Recreate(false, nullptr);
    EXPECT_FLOAT_EQ(0.1f, circle.GetFixtures().at(0)->GetFriction());
    EXPECT_FLOAT_EQ(0.9f, circle.GetFixtures().at(0)->GetRestitution());
    EXPECT_TRUE(circle.GetFixtures().at(0)->IsSensor());
}

TEST_F(Collider2DTest, EnablingAndActivationBuildAndRemoveFixtures)
{
    Kyvex::GameObject& gameObject = NewGameObject();
    BoxCollider2D& box = Add<BoxCollider2D>(gameObject);
    b2Body& ground = *Physics2DWorld::Get()->GetGroundBody();
    // Makes sure the ground body holds the fixture first; otherwise the null list checked below
    // would prove nothing.
    ASSERT_NE(nullptr, ground.GetFixtureList());
    box.SetEnabled(false);
    EXPECT_TRUE(box.GetFixtures().empty());
    EXPECT_EQ(nullptr, ground.GetFixtureList());
    box.SetEnabled(true);
    EXPECT_EQ(1u, box.GetFixtures().size());
    gameObject.SetActive(false);
    EXPECT_TRUE(box.GetFixtures().empty());
    EXPECT_FALSE(box.OverlapPoint(Vector2f(0.0f, 0.0f)));
    gameObject.SetActive(true);
    EXPECT_EQ(1u, box.GetFixtures().size());
    // The default box reaches 0.5 from its centre, so 0.4 lies inside and 0.6 outside.
    EXPECT_TRUE(box.OverlapPoint(Vector2f(0.4f, -0.4f)));
    EXPECT_FALSE(box.OverlapPoint(Vector2f(0.6f, 0.0f)));
}

TEST_F(Collider2DTest, GroundColliderRebuildsWhenMoved)
{
    Kyvex::GameObject& gameObject = NewGameObject();
    BoxCollider2D& box = Add<BoxCollider2D>(gameObject);
    MarkFixture(box);
    // While the manager writes Transforms itself the colliders ignore it.
    manager->SetColliderTransformMessages(false);
    TransformOf(gameObject).SetPosition(Vector3f(1.0f, 0.0f, 0.0f));
    // Must be on again before the next move, or the collider would ignore that one too.
    manager->SetColliderTransformMessages(true);
    EXPECT_FALSE(WasRebuilt(box));
    TransformOf(gameObject).SetPosition(Vector3f(3.0f, 0.0f, 0.0f));
    EXPECT_TRUE(WasRebuilt(box));
    // The box now covers x from 2.5 to 3.5.
    EXPECT_TRUE(box.OverlapPoint(Vector2f(3.4f, 0.0f)));
    // Element 12 is the x translation of the column-major matrix.
    EXPECT_EQ(3.0f, box.GetRelativeTransform()[12]);
}

TEST_F(Collider2DTest, ColliderOnTheRigidbodyRebuildsOnlyWhenScaled)
{
    Kyvex::GameObject& gameObject = NewGameObject();
    Rigidbody2D& rigidbody = Add<Rigidbody2D>(gameObject);
    BoxCollider2D& box = Add<BoxCollider2D>(gameObject);
    EXPECT_EQ(rigidbody.GetBody(), box.GetAttachedBody());
    EXPECT_EQ(&rigidbody, box.GetAttachedRigidbody());
    MarkFixture(box);
    // The shape is stored in the body's space, so moving or turning the object carries it along
    // unchanged. A new scale alters the shape itself and needs a new fixture.
    TransformOf(gameObject).SetPositionAndRotation(Vector3f(4.0f, 1.0f, 0.0f), AboutZ(30.0f));
    EXPECT_FALSE(WasRebuilt(box));
    TransformOf(gameObject).SetLocalScale(Vector3f(2.0f, 2.0f, 1.0f));
    EXPECT_TRUE(WasRebuilt(box));
    EXPECT_EQ(rigidbody.GetBody(), box.GetAttachedBody());
}

// The circle starts on the ground body and has to change bodies when its object gets a new parent.
// Its world position is kept: the offset from the parent is (0, 2), and undoing the parent's 90
// degree turn makes that (2, 0).
TEST_F(Collider2DTest, ReparentingUnderARigidbodyMovesTheFixtures)
{
    Kyvex::GameObject& parent = NewGameObject("Parent");
    TransformOf(parent).SetPositionAndRotation(Vector3f(10.0f, 0.0f, 0.0f), AboutZ(90.0f));
    Rigidbody2D& rigidbody = Add<Rigidbody2D>(parent);
    Kyvex::GameObject& child = NewGameObject("Child");
    TransformOf(child).SetPosition(Vector3f(10.0f, 2.0f, 0.0f));
    CircleCollider2D& circle = Add<CircleCollider2D>(child);
    EXPECT_EQ(Physics2DWorld::Get()->GetGroundBody(), circle.GetAttachedBody());
    SetParent(child, parent);
    EXPECT_EQ(rigidbody.GetBody(), circle.GetAttachedBody());
    // Two units up the world is two units along -x of the parent's frame,
    // which is turned a quarter.
    EXPECT_NEAR(2.0f, CircleOf(circle).m_p.x, 1e-5f);
    EXPECT_NEAR(0.0f, CircleOf(circle).m_p.y, 1e-5f);
}

TEST_F(Collider2DTest, InactiveRigidbodyIsSkipped)
{
    Kyvex::GameObject& parent = NewGameObject("Parent");
    Rigidbody2D& rigidbody = Add<Rigidbody2D>(parent);
    Kyvex::GameObject& child = NewGameObject("Child");
    SetParent(child, parent);
    Kyvex::GameObject& grandchild = NewGameObject("Grandchild");
    SetParent(grandchild, child);
    Add<Rigidbody2D>(child);
    // Puts the nearer rigidbody out of use, so the search from the grandchild has to climb on to
    // the parent's.
    child.SetActive(false);
    EXPECT_EQ(&rigidbody, Collider2D::FindAttachedRigidbody(grandchild, nullptr));
    // The second argument is a rigidbody to pass over. With the parent's ruled out as well, none
    // is left.
    EXPECT_EQ(nullptr, Collider2D::FindAttachedRigidbody(grandchild, &rigidbody));
}

TEST_F(Collider2DTest, LayerChangeRefiltersWithoutRebuild)
{
    Kyvex::GameObject& gameObject = NewGameObject();
    BoxCollider2D& box = Add<BoxCollider2D>(gameObject);
    MarkFixture(box);
    const b2Fixture* fixture = box.GetFixtures().at(0);
    gameObject.SetLayer(5);
    EXPECT_FALSE(WasRebuilt(box));
    // The pointer alone could match by chance if a new fixture got the old address, so the mark is
    // checked too.
    EXPECT_EQ(fixture, box.GetFixtures().at(0));
}

TEST_F(Collider2DTest, DestroyingTheRigidbodyMovesItsCollidersDown)
{
    Kyvex::GameObject& parent = NewGameObject("Parent");
    Rigidbody2D& outer = Add<Rigidbody2D>(parent);
    Kyvex::GameObject& child = NewGameObject("Child");
    SetParent(child, parent);
    Rigidbody2D& inner = Add<Rigidbody2D>(child);
    BoxCollider2D& box = Add<BoxCollider2D>(child);
    Kyvex::GameObject& lone = NewGameObject("Lone");
    Rigidbody2D& loneBody = Add<Rigidbody2D>(lone);
    CircleCollider2D& circle = Add<CircleCollider2D>(lone);
    ASSERT_EQ(inner.GetBody(), box.GetAttachedBody());
    ASSERT_EQ(loneBody.GetBody(), circle.GetAttachedBody());

    // The reference is dead after this call. The box must move to the next rigidbody up the
    // hierarchy, not straight to the ground.
    DestroyObjectWithChecks(&inner);
    EXPECT_EQ(outer.GetBody(), box.GetAttachedBody());
    EXPECT_EQ(1u, box.GetFixtures().size());
    DestroyObjectWithChecks(&loneBody);
    EXPECT_EQ(Physics2DWorld::Get()->GetGroundBody(), circle.GetAttachedBody());
    EXPECT_EQ(1u, circle.GetFixtures().size());
    // Four bodies existed before: the ground and three rigidbodies. The ground and the outer one
    // remain.
    EXPECT_EQ(2, World().GetBodyCount());
}

TEST_F(Collider2DTest, AddingARigidbodyMovesTheCollidersOntoIt)
{
    Kyvex::GameObject& gameObject = NewGameObject();
    BoxCollider2D& box = Add<BoxCollider2D>(gameObject);
    CircleCollider2D& circle = Add<CircleCollider2D>(gameObject);
    // A disabled collider has no fixtures, and gaining a rigidbody must not give it any.
    circle.SetEnabled(false);
    Rigidbody2D& rigidbody = Add<Rigidbody2D>(gameObject);
    EXPECT_EQ(rigidbody.GetBody(), box.GetAttachedBody());
    EXPECT_TRUE(circle.GetFixtures().empty());
    // Deactivating the game object takes the fixtures off; nothing is left
    // on the ground body.
    gameObject.SetActive(false);
    EXPECT_TRUE(box.GetFixtures().empty());
    EXPECT_EQ(nullptr, Physics2DWorld::Get()->GetGroundBody()->GetFixtureList());
    // Only the ground body is left, so the deactivated rigidbody has given up its own.
    EXPECT_EQ(1, World().GetBodyCount());
}

TEST_F(Collider2DTest, FittingWithoutARendererChangesNothing)
{
    Kyvex::GameObject& gameObject = NewGameObject();
    BoxCollider2D& box = Add<BoxCollider2D>(gameObject);
    // Values other than the defaults, so that a reset to defaults would show.
    box.m_Size = Vector2f(3.0f, 4.0f);
    box.m_Offset = Vector2f(1.0f, 2.0f);
    box.ResetUsingContext();
    EXPECT_EQ(3.0f, box.m_Size.x);
    EXPECT_EQ(2.0f, box.m_Offset.y);
    CircleCollider2D& circle = Add<CircleCollider2D>(gameObject);
    circle.m_Radius = 7.0f;
    circle.ResetUsingContext();
    EXPECT_EQ(7.0f, circle.m_Radius);
}

TEST_F(Collider2DTest, AttachedCollidersComeInInstanceIDOrder)
{
    Kyvex::GameObject& root = NewGameObject("Root");
    Rigidbody2D& rigidbody = Add<Rigidbody2D>(root);
    std::vector<Collider2D*> made;
    for (int i = 0; i < 4; ++i)
    {
        Kyvex::GameObject& child = NewGameObject("Child");
        SetParent(child, root);
        made.push_back(&Add<BoxCollider2D>(child));
    }
    // Rebuilding out of order shuffles the fixture list (and the heap).
    for (int i : {2, 0, 3, 1})
        made[i]->Recreate(false, nullptr);
    // Sorts the expected list by the same key instead of assuming that IDs rise in creation order.
    std::sort(made.begin(), made.end(),
              [](const Collider2D* a, const Collider2D* b) { return a->GetInstanceID() < b->GetInstanceID(); });
    // The null entry shows that results are appended: the list grows to five, while the returned
    // count covers just the four added.
    std::vector<Collider2D*> attached{nullptr};
    EXPECT_EQ(4, rigidbody.GetAttachedColliders(attached));
    ASSERT_EQ(5u, attached.size());
    for (size_t i = 0; i < made.size(); ++i)
        EXPECT_EQ(made[i], attached[i + 1]);
}
} // namespace
