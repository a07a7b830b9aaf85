/*
 * Runs geometry queries on a bare geometry and pose, with no actor or shape involved, then checks
 * how rejected input is reported. The bounds and raycast tests loop over tables of hand-worked
 * cases, all placed at (10, 20, 30). Reported error codes gather in errors.codes, so a count at
 * the end of a test covers every call made before it.
 */
#include <cmath>

#include "Kits/Physics3D/GeometryQuery.h"
#include "Kits/Physics3D/Tests/KitFixture.h"

namespace physics3d::testing
{
namespace
{
using GeometryQueryTest = KitTest;
using ShapeOffsetTest = KitTest;

// A unit quaternion holds the sine and cosine of half the angle, hence 360 rather than 180: 90
// degrees gives half = 0.785 and z = w = 0.707.
Quat AboutZ(float degrees)
{
    const float half = degrees * 3.14159265f / 360.0f;
    return {0.0f, 0.0f, std::sin(half), std::cos(half)};
}

TEST_F(GeometryQueryTest, WorldBoundsOfEachGeometryAtAPose)
{
    struct Case
    {
        Geometry geometry;
        Quat rotation;
        // Scales the extents about the centre: the sphere of radius 0.5 with 2.0 must reach 1 on
        // each axis.
        float inflation;
        // Half sizes, measured from the pose's position; a quarter turn about z swaps x and y.
        Vec3 extents;
    } const cases[] = {
        {Geometry::Box({1, 2, 3}), Quat(), 1.0f, {1, 2, 3}},
        {Geometry::Box({1, 2, 3}), AboutZ(90), 1.0f, {2, 1, 3}},
        {Geometry::Sphere(0.5f), AboutZ(30), 2.0f, {1, 1, 1}},
        // A capsule lies along X; turned about Z it stands along Y.
        {Geometry::Capsule(0.5f, 2.0f), Quat(), 1.0f, {2.5f, 0.5f, 0.5f}},
        {Geometry::Capsule(0.5f, 2.0f), AboutZ(90), 1.0f, {0.5f, 2.5f, 0.5f}},
    };
    for (const Case& c : cases)
    {
        Pose pose;
        pose.q = c.rotation;
        pose.p = {10, 20, 30};
        Vec3 min, max;
        GetGeometryWorldBounds(c.geometry, pose, c.inflation, min, max);
        EXPECT_NEAR(10.0f - c.extents.x, min.x, 1e-5f) << c.geometry.type;
        EXPECT_NEAR(20.0f + c.extents.y, max.y, 1e-5f) << c.geometry.type;
        EXPECT_NEAR(30.0f + c.extents.z, max.z, 1e-5f) << c.geometry.type;
    }
    EXPECT_TRUE(errors.codes.empty());
}

TEST_F(GeometryQueryTest, RaycastOfOneGeometryAtAPose)
{
    struct Case
    {
        Geometry geometry;
        Quat rotation;
        Vec3 origin;
        bool hits;
        // Measured from the origin to the surface: from y = 30 to a box top at 20 + 2 is 8, and 9
        // once the turned box is only 1 high.
        float distance;
        Vec3 normal;
    } const cases[] = {
        {Geometry::Box({1, 2, 3}), Quat(), {10, 30, 30}, true, 8.0f, {0, 1, 0}},
        {Geometry::Box({1, 2, 3}), AboutZ(90), {10, 30, 30}, true, 9.0f, {0, 1, 0}},
        {Geometry::Sphere(0.5f), Quat(), {10, 30, 30}, true, 9.5f, {0, 1, 0}},
        // Standing along Y, the capsule's top is 2.5 above its centre.
        {Geometry::Capsule(0.5f, 2.0f), AboutZ(90), {10, 30, 30}, true, 7.5f, {0, 1, 0}},
        {Geometry::Capsule(0.5f, 2.0f), Quat(), {11, 30, 30}, true, 9.5f, {0, 1, 0}},
        {Geometry::Box({1, 2, 3}), Quat(), {12, 30, 30}, false, 0.0f, {}},
        // Out of reach (20 m) and from inside.
        {Geometry::Box({1, 2, 3}), Quat(), {10, 50, 30}, false, 0.0f, {}},
        {Geometry::Box({1, 2, 3}), Quat(), {10, 20, 30}, true, 0.0f, {0, 1, 0}},
        {Geometry::Capsule(0.5f, 2.0f), Quat(), {11.9f, 20.2f, 30}, true, 0.0f, {0, 1, 0}},
    };
    for (const Case& c : cases)
    {
        Pose pose;
        pose.q = c.rotation;
        pose.p = {10, 20, 30};
        RaycastHit hit;
        // The ray points straight down, so an origin at y = 50 is 28 above the box top, beyond the
        // reach of 20.
        const bool hits = RaycastGeometry(c.geometry, pose, c.origin, {0, -1, 0}, 20.0f, hit);
        // Stops the test on a mismatch, because the checks below read a hit that must exist.
        ASSERT_EQ(c.hits, hits) << c.geometry.type << " from " << c.origin.x << "," << c.origin.y;
        if (!hits)
            continue;
        EXPECT_NEAR(c.distance, hit.distance, 1e-3f) << c.geometry.type;
        EXPECT_NEAR(c.origin.y - c.distance, hit.position.y, 1e-3f) << c.geometry.type;
        EXPECT_NEAR(c.normal.y, hit.normal.y, 1e-3f) << c.geometry.type;
        EXPECT_EQ(nullptr, hit.shape);
    }
    RaycastHit hit;
    // Both rays point at the box, 4 below their origin; the first is refused for its direction of
    // length 2, the second for its zero reach.
    EXPECT_FALSE(RaycastGeometry(Geometry::Box({1, 1, 1}), At(0, 0, 0), {0, 5, 0}, {0, -2, 0}, 20.0f, hit));
    EXPECT_FALSE(RaycastGeometry(Geometry::Box({1, 1, 1}), At(0, 0, 0), {0, 5, 0}, {0, -1, 0}, 0.0f, hit));
    // One report per refused call, which also shows that the plain misses above reported nothing.
    EXPECT_EQ(2u, errors.codes.size());
}

TEST_F(GeometryQueryTest, InvalidGeometryGivesAnEmptyBoxAndIsReported)
{
    Vec3 min, max;
    GetGeometryWorldBounds(Geometry::Sphere(-1.0f), At(1, 2, 3), 1.0f, min, max);
    // The box collapses onto the pose's position, so min and max are both exactly 2 in y.
    EXPECT_EQ(2.0f, min.y);
    EXPECT_EQ(2.0f, max.y);
    EXPECT_EQ(std::vector<int32_t>{kErrorInvalidParameter}, errors.codes);
}

TEST_F(GeometryQueryTest, ErrorLevelChoosesWhatReachesTheCallback)
{
    // Lets invalid operations through and holds back the invalid parameter that the negative
    // radius raises.
    foundation->setErrorLevel(kErrorInvalidOperation);
    Vec3 min, max;
    GetGeometryWorldBounds(Geometry::Sphere(-1.0f), At(0, 0, 0), 1.0f, min, max);
    EXPECT_TRUE(errors.codes.empty());
    RigidStatic* outside = physics->createRigidStatic(At(0, 0, 0));
    // The actor was never added to the scene, which makes its removal an invalid operation.
    scene->removeActor(*outside);
    outside->release();
    EXPECT_EQ(std::vector<int32_t>{kErrorInvalidOperation}, errors.codes);
}

TEST_F(ShapeOffsetTest, ContactOffsetMayBeZeroButNotBelowTheRestOffset)
{
    Shape* shape = physics->createShape(Geometry::Sphere(1.0f), *material, kShapeSimulation);
    shape->setRestOffset(0.0f);
    // Equal to the rest offset is still accepted.
    shape->setContactOffset(0.0f);
    EXPECT_EQ(0.0f, shape->getContactOffset());
    // Refused because 0.01 would exceed the contact offset of 0; the old value stays, so the next
    // call is judged against a rest offset of 0.
    shape->setRestOffset(0.01f);
    shape->setContactOffset(-0.01f);
    EXPECT_EQ(0.0f, shape->getRestOffset());
    EXPECT_EQ(2u, errors.codes.size());
    shape->release();
}
} // namespace
} // namespace physics3d::testing
