/*
 * Materials are checked first as plain values (combining, refused settings, the limit on live
 * objects) and then through their effect in a stepped scene. The scene tests change a material,
 * let a ball bounce or a box slide for 0.2 s, and compare the remaining speed with the one the
 * combined value predicts. Their case tables run in order on the same materials, so most rows
 * build on the changes made by the rows before them.
 */
#include <functional>

#include "BulletCollision/CollisionDispatch/btCollisionObject.h"
#include "Kits/Physics3D/Tests/KitFixture.h"

namespace physics3d::testing
{
namespace
{
using MaterialTest = KitTest;

TEST(MaterialCombine, ModesByTheLargerModeNumber)
{
    // The values are 0.2 and 0.8 throughout. Min beats average and gives 0.2, multiply beats min
    // and gives 0.16, max beats average and gives 0.8; the winning mode may stand on either side.
    struct Case
    {
        int32_t modeA, modeB;
        float expected;
    } const cases[] = {
        {kCombineAverage, kCombineAverage, 0.5f}, {kCombineMin, kCombineAverage, 0.2f},
        {kCombineMultiply, kCombineMin, 0.16f},   {kCombineAverage, kCombineMax, 0.8f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(c.expected, Material::Combine(0.2f, c.modeA, 0.8f, c.modeB)) << c.modeA << c.modeB;
}

TEST_F(MaterialTest, SettersRefuseOutOfRangeValues)
{
    material->setRestitution(1.5f);
    material->setStaticFriction(-1.0f);
    material->setFrictionCombineMode(4);
    material->setRestitutionCombineMode(kCombineMax);
    // Refused calls leave the values from SetUp in place. Only the three bad calls are recorded;
    // the valid mode in between adds no error.
    EXPECT_EQ(0.0f, material->getRestitution());
    EXPECT_EQ(0.5f, material->getStaticFriction());
    EXPECT_EQ(kCombineAverage, material->getFrictionCombineMode());
    EXPECT_EQ(kCombineMax, material->getRestitutionCombineMode());
    EXPECT_EQ(3u, errors.codes.size());
}

TEST_F(MaterialTest, AtMost65535MaterialsLive)
{
    std::vector<Material*> made;
    // Creation returns null at the limit, which ends the loop. The fixture's own material takes
    // one place, so the loop makes kMaxMaterials - 1.
    while (Material* m = physics->createMaterial(1, 1, 0))
        made.push_back(m);
    EXPECT_EQ(Physics::kMaxMaterials, physics->getNbMaterials());
    // Exactly one error is expected: the single refused creation that ended the loop.
    EXPECT_EQ(std::vector<int32_t>{kErrorOutOfMemory}, errors.codes);
    Material* first;
    ASSERT_EQ(1u, physics->getMaterials(&first, 1));
    EXPECT_EQ(material, first);
    for (Material* m : made)
        m->release();
    EXPECT_EQ(1u, physics->getNbMaterials());
}
} // namespace
} // namespace physics3d::testing

namespace physics3d::testing
{
namespace
{
using MaterialContactTest = KitTest;

TEST_F(MaterialContactTest, ContactsCombineTheTwoMaterialsRestitution)
{
    // Kept well below the 4 m/s impact, so that the contact counts as a bounce and restitution
    // applies.
    scene->setBounceThresholdVelocity(0.5f);
    Material* ground = physics->createMaterial(0.5f, 0.5f, 0.5f);
    Material* ball = physics->createMaterial(0.5f, 0.5f, 1.0f);
    struct Case
    {
        // Set on the ball only. With 0.5 on the ground and 1.0 on the ball, the expected rebounds
        // are 3, 2, 2 and 4 m/s.
        int32_t mode;
        float restitution;
    } const cases[] = {{kCombineAverage, 0.75f}, {kCombineMin, 0.5f}, {kCombineMultiply, 0.5f}, {kCombineMax, 1.0f}};
    RigidStatic* floor = Ground();
    Shape* floorShape;
    floor->getShapes(&floorShape, 1);
    floorShape->setMaterial(*ground);
    for (const Case& c : cases)
    {
        ball->setRestitutionCombineMode(c.mode);
        // The ball starts 0.1 m above the ground and moves 0.08 m a step, so it meets the ground
        // in the second step and has time left to rebound.
        RigidDynamic* body = Add(physics->createRigidDynamic(At(0, 0.6f, 0)), Geometry::Sphere(0.5f));
        Shape* ballShape;
        body->getShapes(&ballShape, 1);
        ballShape->setMaterial(*ball);
        // Without gravity the speed changes only through the contact, so the rebound can be read
        // at any later step.
        body->setActorFlag(kActorDisableGravity, true);
        body->setLinearVelocity({0, -4, 0});
        Step(10);
        EXPECT_NEAR(4.0f * c.restitution, body->getLinearVelocity().y, 0.25f) << c.mode;
        // Clears the spot for the next ball, which starts at the same place.
        scene->removeActor(*body);
    }
    ball->release();
    ground->release();
}

// Objects made only of the first material, when its combine with itself is
// an exact product, leave the combine to Bullet; any other material, or a
// value with no exact factor, has the kit's callback combine every point.
// The slide is the same either way.
TEST_F(MaterialContactTest, ObjectsOfTheFirstMaterialLeaveAnExactCombineToBullet)
{
    Material* other = physics->createMaterial(0.4f, 0.4f, 0.0f);
    RigidStatic* floor = Ground();
    RigidDynamic* box = Box(At(0, 0.5f, 0));
    Shape* boxShape = nullptr;
    box->getShapes(&boxShape, 1);
    auto flagged = [](const RigidActor& actor) {
        return (actor.bulletObject().getCollisionFlags() & btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK) != 0;
    };
    // Rows are cumulative. The third returns to the first material while its friction is still
    // 0.6; the last keeps 0.8 but multiplies, so 0.8 x 0.8 = 0.64 is an exact product again and
    // both flags clear.
    struct Case
    {
        std::function<void()> change;
        bool boxFlagged, floorFlagged;
        float friction;  // expected of the slide
    } const cases[] = {
        {[&] { material->setDynamicFriction(0.6f); }, false, false, 0.6f},  // 0.6 = sqrt(0.6)^2 exactly
        {[&] { boxShape->setMaterial(*other); }, true, false, 0.5f},
        {[&] { boxShape->setMaterial(*material); }, false, false, 0.6f},
        {[&] { material->setDynamicFriction(0.8f); }, true, true, 0.8f},  // sqrt(0.8)^2 is not 0.8
        {[&] { material->setFrictionCombineMode(kCombineMultiply); }, false, false, 0.64f},
    };
    for (const Case& c : cases)
    {
        c.change();
        const size_t index = size_t(&c - cases);
        // Every row starts from the same resting pose, and the five steps let the change take
        // effect before the flags are read and the slide begins.
        box->setGlobalPose(At(0, 0.5f, 0));
        box->setLinearVelocity({0, 0, 0});
        box->setAngularVelocity({0, 0, 0});
        Step(5);
        EXPECT_EQ(c.boxFlagged, flagged(*box)) << index;
        EXPECT_EQ(c.floorFlagged, flagged(*floor)) << index;
        box->setLinearVelocity({4, 0, 0});
        Step(10);
        // Ten steps of 0.02 s make 0.2 s of sliding; friction 0.6 takes off 0.6 x 9.81 x 0.2 =
        // 1.18, leaving 2.82 m/s.
        EXPECT_NEAR(4.0f - c.friction * 9.81f * 0.2f, box->getLinearVelocity().x, 0.1f) << index;
    }
    boxShape->setMaterial(*material);
    other->release();
}

// Both shapes of one material: every change of its values or modes after it
// was made reaches the next contacts, a multiply combining the value with
// itself and the other modes keeping it.
TEST_F(MaterialContactTest, OneMaterialOnBothShapesFollowsEveryChange)
{
    scene->setBounceThresholdVelocity(0.5f);
    Ground();
    // Each row changes one setting and keeps the rest: restitution 0.8 multiplies to 0.64, then
    // 0.5 to 0.25, and max brings it back to 0.5. Friction 0.3 becomes 0.09 once it multiplies,
    // while the restitution stays as it was.
    struct Case
    {
        // A plain function pointer is enough, as these lambdas capture nothing and get the
        // material as an argument.
        void (*change)(Material&);
        float restitution;  // expected of the bounce
        float friction;     // expected of the slide
    } const cases[] = {
        {[](Material& m) { m.setRestitution(0.8f); }, 0.8f, 0.5f},
        {[](Material& m) { m.setRestitutionCombineMode(kCombineMultiply); }, 0.64f, 0.5f},
        {[](Material& m) { m.setRestitution(0.5f); }, 0.25f, 0.5f},
        {[](Material& m) { m.setDynamicFriction(0.3f); }, 0.25f, 0.3f},
        {[](Material& m) { m.setFrictionCombineMode(kCombineMultiply); }, 0.25f, 0.09f},
        {[](Material& m) { m.setRestitutionCombineMode(kCombineMax); }, 0.5f, 0.09f},
    };
    for (const Case& c : cases)
    {
        c.change(*material);
        const size_t index = size_t(&c - cases);
        RigidDynamic* ball = Add(physics->createRigidDynamic(At(0, 0.6f, 0)), Geometry::Sphere(0.5f));
        ball->setActorFlag(kActorDisableGravity, true);
        ball->setLinearVelocity({0, -4, 0});
        Step(10);
        EXPECT_NEAR(4.0f * c.restitution, ball->getLinearVelocity().y, 0.25f) << index;
        // The ball has to leave before the box is made, because both use the same spot above the
        // origin and would collide.
        scene->removeActor(*ball);
        // A box sliding on the ground for 0.2 s loses mu g t of its speed.
        RigidDynamic* box = Box(At(0, 0.5f, 0));
        box->setLinearVelocity({4, 0, 0});
        Step(10);
        EXPECT_NEAR(4.0f - c.friction * 9.81f * 0.2f, box->getLinearVelocity().x, 0.1f) << index;
        scene->removeActor(*box);
    }
}
} // namespace
} // namespace physics3d::testing
