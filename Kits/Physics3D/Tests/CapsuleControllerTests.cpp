/*
 * Moves capsule controllers through small worlds of static boxes and checks where they end up,
 * which collision flags come back and which touches are reported. The fixture makes a manager for
 * each test, and Make wires the shared hit counter into each controller, so counts add up over
 * moves until they are cleared. Many expected positions rest on two sums: 0.3 + 0.08 = 0.38 from a
 * wall, and 1.08 above a floor.
 */
#include <cmath>
#include <map>

#include "Kits/Physics3D/CapsuleController.h"
#include "Kits/Physics3D/ControllerManager.h"
#include "Kits/Physics3D/Tests/KitFixture.h"

namespace physics3d::testing
{
namespace capsule_controller_tests
{
// Counts the touches a move reports, by shape and by controller.
struct HitCounter : UserControllerHitReport
{
    void onShapeHit(const ControllerShapeHit& hit) override
    {
        ++shapes[hit.shape];
        last = hit;
    }
    void onControllerHit(const ControllersHit& hit) override { ++controllers[hit.other]; }
    void onObstacleHit(const ControllerHit&) override {}
    // Leaves last as it was, so last tells something new only after another shape hit.
    void clear()
    {
        shapes.clear();
        controllers.clear();
    }
    std::map<const Shape*, int> shapes;
    std::map<const CapsuleController*, int> controllers;
    ControllerShapeHit last;
};

// A null field drops nothing, since no shape has a null address.
struct DropShape : QueryFilterCallback
{
    int32_t preFilter(const FilterData&, const Shape& shape, const RigidActor&) override
    {
        return &shape == dropBefore ? kQueryHitNone : kQueryHitBlock;
    }
    int32_t postFilter(const FilterData&, const RaycastHit& hit) override
    {
        return hit.shape == dropAfter ? kQueryHitNone : kQueryHitBlock;
    }
    const Shape* dropBefore = nullptr;
    const Shape* dropAfter = nullptr;
};

struct Answer : ControllerFilterCallback
{
    bool filter(const CapsuleController&, const CapsuleController&) override { return collide; }
    bool collide = true;
};

// A unit quaternion takes half the angle: 30 degrees gives z = sin 15 = 0.259 and w = cos 15 =
// 0.966.
Quat AboutZ(float radians)
{
    return {0.0f, 0.0f, std::sin(radians * 0.5f), std::cos(radians * 0.5f)};
}

// Capsule of radius 0.3 and total height 2, skin 0.08: its centre rests 1.08 above a floor.
constexpr float kRestHeight = 1.08f;
} // namespace capsule_controller_tests
using namespace capsule_controller_tests;

class CapsuleControllerTest : public KitTest
{
protected:
    void SetUp() override
    {
        KitTest::SetUp();
        // Built on the physics and scene that KitTest::SetUp provides, hence made after it and
        // released before KitTest::TearDown.
        manager = CreateControllerManager(*physics, *scene);
    }
    void TearDown() override
    {
        manager->release();
        KitTest::TearDown();
    }

    CapsuleController* Make(Vec3 centre)
    {
        CapsuleControllerDesc desc;
        desc.position = {centre.x, centre.y, centre.z};
        // The limit is given as a cosine, about 0.707. The ramps tested below have normals with y
        // = 0.866 (30 degrees) and 0.643 (50 degrees), one on either side of it.
        desc.slopeLimit = std::cos(45.0f / 360.0f * 2.0f * 3.1415927f);
        desc.contactOffset = 0.08f;
        desc.stepOffset = 0.3f;
        desc.reportCallback = &hits;
        desc.material = material;
        desc.radius = 0.3f;
        // The straight part only: 1.4 plus two radii of 0.3 makes the total height of 2.
        desc.height = 1.4f;
        return manager->createController(desc);
    }
    Shape* ShapeOf(RigidActor* actor)
    {
        Shape* shape = nullptr;
        actor->getShapes(&shape, 1);
        return shape;
    }
    RigidStatic* StaticBox(Vec3 centre, Vec3 half, Quat q = Quat())
    {
        Pose pose{q, centre};
        return Add(physics->createRigidStatic(pose), Geometry::Box(half), 0, kShapeSimulation | kShapeSceneQuery);
    }
    // The top face lies at y = -0.5 + 0.5 = 0, the level from which kRestHeight counts.
    RigidStatic* Floor() { return StaticBox({0, -0.5f, 0}, {50, 0.5f, 50}); }
    // Moves count times by step; answers the flags of the last move.
    uint32_t Walk(CapsuleController& controller, Vec3 step, int count, const ControllerFilters& filters = ControllerFilters())
    {
        uint32_t flags = 0;
        for (int i = 0; i < count; ++i)
            flags = controller.move(step, 0.001f, 0.02f, filters);
        return flags;
    }

    ControllerManager* manager = nullptr;
    HitCounter hits;
};

// The step's front face is at x = 3 - 2 = 1 and its top at stepHeight. Sixty moves ask for 3 m
// along x, so a climber ends past x = 2, while a stopped one stands at 1 - 0.38 = 0.62. A step
// exactly as high as the 0.3 offset still has to be climbed.
TEST_F(CapsuleControllerTest, ClimbsStepsUpToTheStepOffset)
{
    struct Case
    {
        float stepHeight;
        bool climbs;
    } const cases[] = {{0.2f, true}, {0.3f, true}, {0.35f, false}};
    for (const Case& c : cases)
    {
        Floor();
        StaticBox({3, c.stepHeight * 0.5f, 0}, {2, c.stepHeight * 0.5f, 2});
        CapsuleController* controller = Make({0, kRestHeight, 0});
        Walk(*controller, {0.05f, -0.1f, 0}, 60);
        const ExtendedVec3 at = controller->getPosition();
        if (c.climbs)
        {
            EXPECT_NEAR(kRestHeight + c.stepHeight, at.y, 0.01) << c.stepHeight;
            EXPECT_GT(at.x, 2.0) << c.stepHeight;
        }
        else
        {
            EXPECT_NEAR(kRestHeight, at.y, 0.01) << c.stepHeight;
            EXPECT_NEAR(1.0 - 0.38, at.x, 0.01) << c.stepHeight;
        }
        // Each case builds its own world, so this one must go first; a pointer left in actors
        // would be released again in the next round.
        controller->release();
        for (RigidActor* actor : actors)
            actor->release();
        actors.clear();
    }
}

TEST_F(CapsuleControllerTest, RefusesSlopesSteeperThanTheLimit)
{
    struct Case
    {
        float degrees;
        bool climbs;
    } const cases[] = {{30.0f, true}, {50.0f, false}};
    for (const Case& c : cases)
    {
        Floor();
        // A ramp rising from x = 1 along +x.
        const float a = c.degrees / 180.0f * 3.1415927f;
        const Vec3 normal{-std::sin(a), std::cos(a), 0};
        // The centre goes 3 m up the slope from (1, 0), then 0.1 back along the normal, so that
        // the top face itself starts at (1, 0). For 30 degrees that is (1 + 2.598 + 0.05, 1.5 -
        // 0.087) = (3.648, 1.413).
        StaticBox({1 + 3 * std::cos(a) - normal.x * 0.1f, 3 * std::sin(a) - normal.y * 0.1f, 0}, {3, 0.1f, 2}, AboutZ(a));
        CapsuleController* controller = Make({0, kRestHeight, 0});
        Walk(*controller, {0.05f, -0.1f, 0}, 60);
        const ExtendedVec3 at = controller->getPosition();
        if (c.climbs)
        {
            EXPECT_GT(at.y, kRestHeight + 0.8) << c.degrees;
        }
        else
        {
            EXPECT_NEAR(kRestHeight, at.y, 0.05) << c.degrees;
            EXPECT_LT(at.x, 1.0) << c.degrees;
        }
        controller->release();
        for (RigidActor* actor : actors)
            actor->release();
        actors.clear();
    }
}

TEST_F(CapsuleControllerTest, SlidesAlongAWallReportingEachTouchedShapeOnce)
{
    Shape* floor = ShapeOf(Floor());
    Shape* wall = ShapeOf(StaticBox({0, 2, 1.5f}, {10, 2, 0.1f}));
    CapsuleController* controller = Make({0, kRestHeight, 0});
    // The wall's near face is at z = 1.5 - 0.1 = 1.4. Twenty moves bring the capsule to x = 1.0
    // and, asking for 2 m along z, up against the wall. Clearing the hits afterwards makes the
    // counts belong to the last move alone.
    Walk(*controller, {0.05f, -0.1f, 0.1f}, 20);
    hits.clear();
    const uint32_t flags = controller->move({0.1f, -0.1f, 0.1f}, 0.001f, 0.02f, ControllerFilters());
    EXPECT_EQ(kControllerCollisionSides | kControllerCollisionDown, flags);
    EXPECT_EQ(flags, controller->getCollisionFlags());
    EXPECT_EQ((std::map<const Shape*, int>{{floor, 1}, {wall, 1}}), hits.shapes);
    const ExtendedVec3 at = controller->getPosition();
    EXPECT_NEAR(1.4 - 0.38, at.z, 0.01);   // kept a skin away from the wall
    EXPECT_NEAR(1.1, at.x, 0.02);          // slid on along it
    EXPECT_NEAR(kRestHeight, at.y, 0.01);
}

TEST_F(CapsuleControllerTest, ReportsWhatItTouchedAboveAndBelow)
{
    Shape* floor = ShapeOf(Floor());
    StaticBox({0, 2.5f, 0}, {2, 0.1f, 2});
    CapsuleController* controller = Make({0, kRestHeight, 0});
    // The ceiling's underside is at 2.5 - 0.1 = 2.4, so the capsule rises only about 0.24 of the 1
    // m asked for.
    EXPECT_EQ(uint32_t(kControllerCollisionUp), controller->move({0, 1, 0}, 0.001f, 0, ControllerFilters()));
    EXPECT_NEAR(2.4 - 1.08, controller->getPosition().y, 0.01);
    hits.clear();
    EXPECT_EQ(uint32_t(kControllerCollisionDown), controller->move({0, -2, 0}, 0.001f, 0, ControllerFilters()));
    EXPECT_EQ(floor, hits.last.shape);
    EXPECT_NEAR(1.0f, hits.last.worldNormal.y, 1e-3f);
    EXPECT_NEAR(-1.0f, hits.last.dir.y, 1e-5f);
    // The reported length is the 2 m asked for, not the 0.24 m or so travelled.
    EXPECT_NEAR(2.0f, hits.last.length, 1e-5f);
    EXPECT_NEAR(0.0, hits.last.worldPos.y, 0.01);
}

TEST_F(CapsuleControllerTest, QueryFiltersAndFlagsChooseTheShapesItMeets)
{
    Floor();
    Shape* wall = ShapeOf(StaticBox({1.5f, 1, 0}, {0.1f, 1, 2}));
    DropShape drop;
    // The wall spans x = 1.4 to 1.6 and the move asks for 3 m, so x < 1.5 tells stopped from
    // passed. The same callback is installed in every case: the third sets dropBefore but leaves
    // out kQueryPrefilter, and the wall must still block.
    struct Case
    {
        const char* name;
        uint16_t flags;
        bool before, after;
        bool blocked;
    } const cases[] = {
        {"plain", kQueryStatic | kQueryDynamic | kQueryPrefilter, false, false, true},
        {"dropped before the sweep", kQueryStatic | kQueryDynamic | kQueryPrefilter, true, false, false},
        {"pre-filter not asked for", kQueryStatic | kQueryDynamic, true, false, true},
        {"dropped after the sweep", kQueryStatic | kQueryDynamic | kQueryPostfilter, false, true, false},
        {"no static shapes", kQueryDynamic, false, false, false},
    };
    for (const Case& c : cases)
    {
        drop.dropBefore = c.before ? wall : nullptr;
        drop.dropAfter = c.after ? wall : nullptr;
        ControllerFilters filters;
        filters.filterCallback = &drop;
        filters.filterFlags = c.flags;
        CapsuleController* controller = Make({0, kRestHeight + 0.01f, 0});
        controller->move({3, 0, 0}, 0.001f, 0, filters);
        EXPECT_EQ(c.blocked, controller->getPosition().x < 1.5) << c.name;
        controller->release();
    }
}

TEST_F(CapsuleControllerTest, TheControllerFilterDecidesWhetherControllersMeet)
{
    Answer answer;
    for (bool collide : {true, false})
    {
        answer.collide = collide;
        ControllerFilters filters;
        filters.cctFilterCallback = &answer;
        // No floor is added, so the other controller is what the mover can meet; 4 m takes it well
        // past x = 2 when the two ignore each other.
        CapsuleController* mover = Make({0, 5, 0});
        CapsuleController* standing = Make({2, 5, 0});
        hits.clear();
        mover->move({4, 0, 0}, 0.001f, 0, filters);
        EXPECT_EQ(collide, mover->getPosition().x < 2) << collide;
        EXPECT_EQ(collide ? 1u : 0u, hits.controllers.size()) << collide;
        if (collide)
        {
            // Read after the size check, because operator[] would add a missing key.
            EXPECT_EQ(1, hits.controllers[standing]);
        }
        mover->release();
        standing->release();
    }
}

TEST_F(CapsuleControllerTest, PushesItselfOutOfAnOverlapBeforeMoving)
{
    Floor();
    StaticBox({1, 1, 0}, {0.5f, 1, 2});
    CapsuleController* controller = Make({0.4f, kRestHeight, 0});  // 0.1 into the box
    // The move is only downwards, so a change in x comes from the push out of the box. The box
    // face is at x = 1 - 0.5 = 0.5, which a radius of 0.3 clears at x = 0.2; the skin is not
    // demanded on top.
    controller->move({0, -0.01f, 0}, 0.001f, 0, ControllerFilters());
    EXPECT_LE(controller->getPosition().x, 0.2 + 1e-3);
    EXPECT_NEAR(kRestHeight, controller->getPosition().y, 0.01);
}

TEST_F(CapsuleControllerTest, ShortOrInvalidMovesDoNothing)
{
    CapsuleController* controller = Make({0, 5, 0});
    // Half the minimum distance of 0.001: no movement and no flags, yet the elapsed time is still
    // recorded.
    EXPECT_EQ(0u, controller->move({0.0005f, 0, 0}, 0.001f, 0.25f, ControllerFilters()));
    EXPECT_EQ(0.25f, controller->getLastElapsedTime());
    EXPECT_EQ(0.0, controller->getPosition().x);
    EXPECT_EQ(0u, controller->move({NAN, 0, 0}, 0.001f, 0, ControllerFilters()));
    EXPECT_EQ(0.0, controller->getPosition().x);
    EXPECT_FALSE(errors.codes.empty());
}

TEST_F(CapsuleControllerTest, TheActorsShapeFollowsTheCapsule)
{
    CapsuleController* controller = Make({1, 5, 2});
    ASSERT_EQ(1u, manager->getNbControllers());
    EXPECT_EQ(controller, manager->controllerOf(*controller->getActor()));
    Shape* shape = ShapeOf(controller->getActor());
    // The actor's shape is the controller's capsule scaled by 0.8, here a radius of 0.24.
    EXPECT_NEAR(0.3f * 0.8f, shape->getGeometry().radius, 1e-6f);
    EXPECT_TRUE(controller->setRadius(0.5f));
    EXPECT_TRUE(controller->setHeight(2.0f));
    EXPECT_FALSE(controller->setHeight(0.0f));
    EXPECT_NEAR(0.5f * 0.8f, shape->getGeometry().radius, 1e-6f);
    // Half of the straight height 2.0, scaled by 0.8; the refused height of zero must not have
    // changed it.
    EXPECT_NEAR(1.0f * 0.8f, shape->getGeometry().halfHeight, 1e-6f);
    ASSERT_TRUE(controller->setPosition({3, 4, 5}));
    EXPECT_NEAR(3.0f, controller->getActor()->getGlobalPose().p.x, 1e-6f);
    // Rays find the capsule upright.
    RaycastBuffer found;
    // No step is run after setPosition, so the query must already see the new pose. Upright, the
    // top is at 4 + 0.8 + 0.4 = 5.2; a capsule lying on its side would be met at 4.4.
    EXPECT_TRUE(scene->raycast({3, 10, 5}, {0, -1, 0}, 20, found));
    EXPECT_EQ(shape, found.block.shape);
    EXPECT_NEAR(4.0f + 0.8f + 0.4f, found.block.position.y, 1e-3f);
    CapsuleControllerDesc invalid;
    invalid.material = material;
    // A description with nothing but a material is refused, and the count must stay at one.
    EXPECT_EQ(nullptr, manager->createController(invalid));
    EXPECT_EQ(1u, manager->getNbControllers());
}
} // namespace physics3d::testing
