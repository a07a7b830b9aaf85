#include <algorithm>
#include <cmath>
#include <functional>

#include "BulletCollision/CollisionShapes/btCollisionShape.h"
#include "BulletDynamics/Dynamics/btRigidBody.h"
#include "Kits/Physics3D/Tests/KitFixture.h"

namespace physics3d::testing
{
namespace
{
using RigidActorTest = KitTest;

TEST_F(RigidActorTest, OffsetMassFrameKeepsTheActorPose)
{
    RigidDynamic* body = Box(At(1, 2, 3));
    body->setActorFlag(kActorDisableGravity, true);
    Pose massFrame = At(0, 0.5f, 0);
    body->setCMassLocalPose(massFrame);
    Pose pose = body->getGlobalPose();
    EXPECT_NEAR(2.0f, pose.p.y, 1e-6f);
    body->setAngularVelocity({0, 0, 1});
    Step(1);
    // The actor origin turns about the mass centre at (1, 2.5, 3).
    pose = body->getGlobalPose();
    const float angle = 0.02f;
    EXPECT_NEAR(1.0f + 0.5f * std::sin(angle), pose.p.x, 1e-4f);
    EXPECT_NEAR(2.5f - 0.5f * std::cos(angle), pose.p.y, 1e-4f);
}

TEST_F(RigidActorTest, ZeroInertiaOnAnAxisLocksRotationAboutIt)
{
    RigidDynamic* body = Box(At(0, 0, 0));
    body->setActorFlag(kActorDisableGravity, true);
    body->setMassSpaceInertiaTensor({1, 0, 1});
    body->addTorque({0, 10, 0}, kImpulse);
    body->addTorque({10, 0, 0}, kImpulse);
    Step(5);
    EXPECT_FLOAT_EQ(0.0f, body->getAngularVelocity().y);
    EXPECT_GT(body->getAngularVelocity().x, 1.0f);
}

TEST_F(RigidActorTest, FreeFallIsSemiImplicitEuler)
{
    RigidDynamic* body = Box(At(0, 100, 0));
    float velocity = 0.0f, height = 100.0f;
    for (int i = 0; i < 50; ++i)
    {
        Step(1);
        velocity += -9.81f * 0.02f;
        height += velocity * 0.02f;
        ASSERT_NEAR(height, body->getGlobalPose().p.y, 1e-4f) << i;
    }
}

// Each mode's change of velocity over one step of 0.02 s, for a push of 10
// N (or its like) on a body of 2 kg: accelerations are kept until the step
// and applied in it, the others at once or through Bullet's forces.
TEST_F(RigidActorTest, ForceModesChangeTheVelocityByTheirRule)
{
    const struct
    {
        int32_t mode;
        float speed;
    } cases[] = {{kForce, 10.0f / 2.0f * 0.02f}, {kImpulse, 10.0f / 2.0f}, {kVelocityChange, 10.0f}, {kAcceleration, 10.0f * 0.02f}};
    for (const auto& c : cases)
    {
        RigidDynamic* body = Box(At(0, 0, 0));
        body->setActorFlag(kActorDisableGravity, true);
        body->setMass(2.0f);
        body->addForce({10, 0, 0}, c.mode);
        Step(1);
        EXPECT_NEAR(c.speed, body->getLinearVelocity().x, 1e-5f) << c.mode;
        scene->removeActor(*body);
    }
}

TEST_F(RigidActorTest, StackOfFiveBoxesStaysAtRest)
{
    Ground();
    std::vector<RigidDynamic*> stack;
    for (int i = 0; i < 5; ++i)
        stack.push_back(Box(At(0, 0.5f + i, 0)));
    Step(300);
    for (int i = 0; i < 5; ++i)
    {
        Pose pose = stack[i]->getGlobalPose();
        EXPECT_NEAR(0.5f + i, pose.p.y, 0.02f) << i;
        EXPECT_NEAR(0.0f, pose.p.x, 0.02f) << i;
    }
}

TEST_F(RigidActorTest, KinematicTargetPushesWhatItMeets)
{
    RigidDynamic* pusher = Box(At(-1.5f, 0, 0));
    pusher->setRigidBodyFlag(kRigidBodyKinematic, true);
    RigidDynamic* pushed = Box(At(0, 0, 0));
    pushed->setActorFlag(kActorDisableGravity, true);
    for (int i = 1; i <= 25; ++i)
    {
        pusher->setKinematicTarget(At(-1.5f + 0.04f * i, 0, 0));
        Step(1);
    }
    EXPECT_NEAR(-0.5f, pusher->getGlobalPose().p.x, 1e-4f);
    EXPECT_GT(pushed->getGlobalPose().p.x, 0.05f);
}

TEST_F(RigidActorTest, LargeDragSlowsWithoutStoppingInOneStep)
{
    RigidDynamic* body = Box(At(0, 0, 0));
    body->setActorFlag(kActorDisableGravity, true);
    body->setLinearDamping(5.0f);
    body->setLinearVelocity({10, 0, 0});
    Step(1);
    const float speed = body->getLinearVelocity().x;
    EXPECT_GT(speed, 5.0f);
    EXPECT_LT(speed, 10.0f);
}

// The step keeps each moving body's damping and whether it is pushed
// beside the body: they follow every setter, also for a body out of the
// scene, and stay with their body when another leaves and the bodies'
// places change.
TEST_F(RigidActorTest, DampingAndPushesStayWithTheirBodyWhenOthersLeave)
{
    RigidDynamic* leaving = Box(At(-4, 0, 0));
    RigidDynamic* damped = Box(At(0, 0, 0));
    RigidDynamic* turning = Box(At(4, 0, 0));
    RigidDynamic* pushed = Box(At(8, 0, 0));
    for (RigidDynamic* body : {damped, turning, pushed})
        body->setActorFlag(kActorDisableGravity, true);
    damped->setLinearDamping(2.0f);
    damped->setLinearVelocity({10, 0, 0});
    scene->removeActor(*leaving);
    scene->removeActor(*pushed);
    turning->setAngularDamping(3.0f);
    turning->setAngularVelocity({0, 1, 0});
    pushed->addForce({10, 0, 0}, kAcceleration);
    pushed->addTorque({0, 5, 0}, kAcceleration);
    scene->addActor(*pushed);
    Step(1);
    EXPECT_NEAR(10.0f * (1.0f - 2.0f * 0.02f), damped->getLinearVelocity().x, 1e-5f);
    EXPECT_NEAR(1.0f - 3.0f * 0.02f, turning->getAngularVelocity().y, 1e-5f);
    EXPECT_NEAR(10.0f * 0.02f, pushed->getLinearVelocity().x, 1e-5f);
    EXPECT_NEAR(5.0f * 0.02f * (1.0f - 0.05f * 0.02f), pushed->getAngularVelocity().y, 1e-6f);
    Step(1);
    EXPECT_NEAR(10.0f * 0.02f, pushed->getLinearVelocity().x, 1e-5f);  // pushed once
    damped->setLinearDamping(0.0f);
    Step(1);
    EXPECT_NEAR(10.0f * 0.96f * 0.96f, damped->getLinearVelocity().x, 1e-4f);
}

// Read through the actor's Bullet object, the pose and the sleep are the
// actor's own, whether its mass frame is its own frame or not.
TEST_F(RigidActorTest, TheBulletObjectAnswersForItsActor)
{
    Ground();
    RigidDynamic* box = Box(At(0, 0.5f, 0));
    auto sameAsActor = [box] {
        const Pose byObject = RigidDynamic::poseOfObject(box->bulletObject());
        const Pose own = box->getGlobalPose();
        return byObject.p.x == own.p.x && byObject.p.y == own.p.y && byObject.p.z == own.p.z &&
               byObject.q.x == own.q.x && byObject.q.y == own.q.y && byObject.q.z == own.q.z &&
               byObject.q.w == own.q.w && RigidDynamic::objectSleeps(box->bulletObject()) == box->isSleeping();
    };
    Pose offset = At(0.1f, 0.2f, 0);
    offset.q = {0, 0.6f, 0, 0.8f};
    for (const Pose& massFrame : {Pose(), offset, Pose()})
    {
        box->setCMassLocalPose(massFrame);
        box->setAngularVelocity({0, 1, 0});
        Step(5);
        EXPECT_FALSE(box->isSleeping());
        EXPECT_TRUE(sameAsActor());
        Step(300);
        EXPECT_TRUE(box->isSleeping());
        EXPECT_TRUE(sameAsActor());
    }
}

// What the pair filter reads of an actor (the first shape of each Bullet
// object, its filter kind) follows every change of its shapes and flags.
TEST_F(RigidActorTest, TheFilterReadsTheActorsShapesAndKindAsTheyAreNow)
{
    RigidDynamic* body = Box(At(0, 2, 0));
    Shape* first = nullptr;
    body->getShapes(&first, 1);
    Shape* second = physics->createShape(Geometry::Sphere(0.4f), *material, kShapeSimulation);
    Shape* trigger = physics->createShape(Geometry::Sphere(0.3f), *material, kShapeTrigger);
    struct Case
    {
        std::function<void()> change;
        Shape* solid0;
        Shape* solid1;    // null: the object holds one shape
        Shape* trigger0;  // null: no trigger object
        uint32_t kind;
    } const cases[] = {
        {[] {}, first, nullptr, nullptr, kFilterObjectDynamic},
        {[&] { body->attachShape(*trigger); }, first, nullptr, trigger, kFilterObjectDynamic},
        {[&] { body->attachShape(*second); }, first, second, trigger, kFilterObjectDynamic},
        {[&] { body->setRigidBodyFlag(kRigidBodyKinematic, true); }, first, second, trigger,
         kFilterObjectDynamic | kFilterObjectKinematic},
        {[&] { body->detachShape(*first); }, second, nullptr, trigger, kFilterObjectDynamic | kFilterObjectKinematic},
        {[&] { body->setRigidBodyFlag(kRigidBodyKinematic, false); }, second, nullptr, trigger, kFilterObjectDynamic},
    };
    for (const Case& c : cases)
    {
        c.change();
        const size_t index = size_t(&c - cases);
        EXPECT_EQ(c.solid0, body->shapeOfChild(body->bulletObject(), 0)) << index;
        if (c.solid1)
        {
            EXPECT_EQ(c.solid1, body->shapeOfChild(body->bulletObject(), 1)) << index;
        }
        if (c.trigger0)
        {
            EXPECT_EQ(c.trigger0, body->shapeOfChild(*body->bulletTriggerObject(), 0)) << index;
        }
        EXPECT_EQ(c.kind, body->filterObjectKind()) << index;
    }
    EXPECT_EQ(uint32_t(kFilterObjectStatic), Ground()->filterObjectKind());
}

TEST_F(RigidActorTest, SleepEnergyBecomesBulletSpeed)
{
    RigidDynamic* body = Box(At(0, 0, 0));
    body->setSleepThreshold(0.5f);
    auto& bullet = static_cast<btRigidBody&>(body->bulletObject());
    EXPECT_FLOAT_EQ(1.0f, bullet.getLinearSleepingThreshold());
    EXPECT_FLOAT_EQ(0.5f, body->getSleepThreshold());
}

TEST_F(RigidActorTest, NonFiniteValuesAreRefusedAndChangeNothing)
{
    RigidDynamic* body = Box(At(0, 3, 0));
    const float nan = std::nanf("");
    const float inf = INFINITY;
    body->setLinearVelocity({nan, 0, 0});
    body->addForce({0, inf, 0});
    body->addForce({0, 1, 0}, 7);
    body->setMass(-1.0f);
    body->setGlobalPose(At(nan, 0, 0));
    body->setLinearDamping(nan);
    scene->setGravity({0, nan, 0});
    EXPECT_FALSE(scene->simulate(nan));
    EXPECT_FALSE(scene->simulate(0.0f));
    EXPECT_EQ(9u, errors.codes.size());
    for (int32_t code : errors.codes)
        EXPECT_EQ(kErrorInvalidParameter, code);
    EXPECT_EQ(3.0f, body->getGlobalPose().p.y);
    EXPECT_EQ(1.0f, body->getMass());
    EXPECT_EQ(-9.81f, scene->getGravity().y);
    Step(1);
    EXPECT_TRUE(std::isfinite(body->getGlobalPose().p.y));
}
} // namespace
} // namespace physics3d::testing

namespace physics3d::testing
{
namespace
{
using RigidBodyFlagTest = KitTest;

TEST_F(RigidBodyFlagTest, ContinuousDetectionStopsAFastBodyAtAThinWall)
{
    for (bool ccd : {false, true})
    {
        RigidStatic* wall = Add(physics->createRigidStatic(At(0, 0, 0)), Geometry::Box({0.05f, 2, 2}));
        RigidDynamic* bullet = Add(physics->createRigidDynamic(At(-2, 0, 0)), Geometry::Sphere(0.1f));
        bullet->setActorFlag(kActorDisableGravity, true);
        bullet->setRigidBodyFlag(kRigidBodyEnableCcd, ccd);
        bullet->setLinearVelocity({200, 0, 0});
        Step(3);
        EXPECT_EQ(ccd, bullet->getGlobalPose().p.x < 0.0f) << ccd;
        scene->removeActor(*bullet);
        scene->removeActor(*wall);
    }
}

// A continuous body stopped at a wall keeps the speed it met the wall at, so
// the touch that follows is solved with that speed: a bouncy ball comes back
// as fast as it came (not at the speed that would just have closed the gap
// in the step before), and a dead one stops there.
TEST_F(RigidBodyFlagTest, AContinuousBodyMeetsAThinWallAtItsFullSpeed)
{
    for (float restitution : {1.0f, 0.0f})
    {
        Material* rubber = physics->createMaterial(0.5f, 0.5f, restitution);
        rubber->setRestitutionCombineMode(kCombineMax);
        RigidStatic* wall = Add(physics->createRigidStatic(At(0, 0, 0)), Geometry::Box({0.05f, 2, 2}));
        RigidDynamic* ball = Add(physics->createRigidDynamic(At(-1.7f, 0, 0)), Geometry::Sphere(0.1f));
        Shape* shape = nullptr;
        ball->getShapes(&shape, 1);
        shape->setMaterial(*rubber);
        ball->setActorFlag(kActorDisableGravity, true);
        ball->setRigidBodyFlag(kRigidBodyEnableCcd, true);
        ball->setLinearVelocity({150, 0, 0});
        Step(3);
        EXPECT_LT(ball->getGlobalPose().p.x, 0.0f) << restitution;
        EXPECT_NEAR(-150.0f * restitution, ball->getLinearVelocity().x, 5.0f) << restitution;
        scene->removeActor(*ball);
        scene->removeActor(*wall);
        rubber->release();
    }
}

TEST_F(RigidBodyFlagTest, WorldBoundsCoverEveryShape)
{
    RigidStatic* actor = physics->createRigidStatic(At(1, 0, 0));
    Shape* trigger = physics->createShape(Geometry::Sphere(1), *material, kShapeTrigger);
    trigger->setLocalPose(At(0, 5, 0));
    actor->attachShape(*trigger);
    Add(actor, Geometry::Box({0.5f, 0.5f, 0.5f}));
    Vec3 min, max;
    actor->getWorldBounds(min, max);
    EXPECT_NEAR(0.0f, min.x, 0.1f);
    EXPECT_NEAR(-0.5f, min.y, 0.1f);
    EXPECT_NEAR(6.0f, max.y, 0.1f);
}

// A trigger object exists once the actor has had a trigger shape, and is in
// the world only while it has one: losing the last trigger shape (detached,
// or turned solid) takes it out, so that releasing the actor later leaves
// nothing of it in the world.
TEST_F(RigidBodyFlagTest, TheTriggerObjectLeavesTheWorldWithTheLastTriggerShape)
{
    Ground();
    for (bool detach : {true, false})
    {
        RigidDynamic* body = Box(At(0, 0.5f, 0));
        actors.pop_back();  // released here
        EXPECT_EQ(nullptr, body->bulletTriggerObject()) << detach;
        Shape* trigger = physics->createShape(Geometry::Sphere(2), *material, kShapeTrigger);
        body->attachShape(*trigger);
        ASSERT_NE(nullptr, body->bulletTriggerObject());
        EXPECT_NE(nullptr, body->bulletTriggerObject()->getBroadphaseHandle()) << detach;
        Step(2);
        if (detach)
            body->detachShape(*trigger);
        else
            trigger->setFlags(kShapeSimulation);
        EXPECT_NE(nullptr, body->bulletObject().getBroadphaseHandle()) << detach;
        EXPECT_EQ(nullptr, body->bulletTriggerObject()->getBroadphaseHandle()) << detach;
        Step(2);
        body->release();
        Step(2);
    }
    EXPECT_EQ(1u, scene->getNbActors(kActorTypeStatic | kActorTypeDynamic));
}

// One shape centred in the mass frame is collided directly; a second shape
// or an offset puts a compound around them, and going back to one centred
// shape drops it again. The body rests on the ground throughout.
TEST_F(RigidBodyFlagTest, OneCentredShapeNeedsNoCompound)
{
    Ground();
    RigidDynamic* body = Box(At(0, 0.5f, 0));
    EXPECT_FALSE(body->bulletObject().getCollisionShape()->isCompound());
    Shape* second = physics->createShape(Geometry::Box({0.5f, 0.5f, 0.5f}), *material, kShapeSimulation);
    second->setLocalPose(At(1, 0, 0));
    body->attachShape(*second);
    EXPECT_TRUE(body->bulletObject().getCollisionShape()->isCompound());
    Step(30);
    body->detachShape(*second);
    EXPECT_FALSE(body->bulletObject().getCollisionShape()->isCompound());
    Shape* only = nullptr;
    body->getShapes(&only, 1);
    only->setLocalPose(At(0, 0.5f, 0));
    EXPECT_TRUE(body->bulletObject().getCollisionShape()->isCompound());
    Step(30);
    EXPECT_NEAR(0.0f, body->getGlobalPose().p.y, 0.05f);
}
} // namespace
} // namespace physics3d::testing

namespace physics3d::testing
{
namespace
{
using MassPropertiesTest = KitTest;

TEST_F(MassPropertiesTest, DensityGivesMassCentreAndPrincipalInertia)
{
    RigidDynamic* body = physics->createRigidDynamic(At(0, 0, 0));
    actors.push_back(body);
    for (float x : {-1.0f, 3.0f})
    {
        Shape* cube = physics->createShape(Geometry::Box({0.5f, 0.5f, 0.5f}), *material, kShapeSimulation);
        cube->setLocalPose(At(x, 0, 0));
        body->attachShape(*cube);
    }
    ASSERT_TRUE(body->updateMassAndInertia(2.0f));
    EXPECT_NEAR(4.0f, body->getMass(), 1e-5f);
    const Pose frame = body->getCMassLocalPose();
    EXPECT_NEAR(1.0f, frame.p.x, 1e-5f);
    // Two cubes of mass 2, each 2 m from the centre: 2 x (2/6) about the
    // line through them, 2 x (2/6 + 2 x 2^2) across it.
    Vec3 inertia = body->getMassSpaceInertiaTensor();
    std::vector<float> moments{inertia.x, inertia.y, inertia.z};
    std::sort(moments.begin(), moments.end());
    EXPECT_NEAR(2.0f * 2.0f / 6.0f, moments[0], 1e-4f);
    EXPECT_NEAR(2.0f * (2.0f / 6.0f + 8.0f), moments[1], 1e-3f);
    EXPECT_NEAR(2.0f * (2.0f / 6.0f + 8.0f), moments[2], 1e-3f);
    RigidDynamic* empty = physics->createRigidDynamic(At(0, 0, 0));
    actors.push_back(empty);
    EXPECT_FALSE(empty->updateMassAndInertia(1.0f));
    EXPECT_EQ(std::vector<int32_t>{kErrorInvalidParameter}, errors.codes);
}

TEST_F(MassPropertiesTest, TheMassFrameTurnsToThePrincipalAxes)
{
    RigidDynamic* body = physics->createRigidDynamic(At(0, 0, 0));
    actors.push_back(body);
    for (float d : {-1.0f, 1.0f})
    {
        Shape* ball = physics->createShape(Geometry::Sphere(0.5f), *material, kShapeSimulation);
        ball->setLocalPose(At(d, d, 0));
        body->attachShape(*ball);
    }
    ASSERT_TRUE(body->updateMassAndInertia(1.0f));
    const Vec3 inertia = body->getMassSpaceInertiaTensor();
    const float moments[3] = {inertia.x, inertia.y, inertia.z};
    const int smallest = int(std::min_element(moments, moments + 3) - moments);
    btVector3 axis(0, 0, 0);
    axis[smallest] = 1.0f;
    const Quat q = body->getCMassLocalPose().q;
    const btVector3 inActor = quatRotate(btQuaternion(q.x, q.y, q.z, q.w), axis);
    EXPECT_NEAR(1.0f, std::fabs(inActor.dot(btVector3(1, 1, 0).normalized())), 1e-4f);
}

TEST_F(MassPropertiesTest, GivenMassScalesTheInertiaAndSkipsNonSimulationShapes)
{
    RigidDynamic* body = physics->createRigidDynamic(At(0, 0, 0));
    actors.push_back(body);
    body->attachShape(*physics->createShape(Geometry::Box({0.5f, 0.5f, 0.5f}), *material, kShapeSimulation));
    for (uint8_t flags : {uint8_t(kShapeTrigger), uint8_t(kShapeSceneQuery)})
    {
        Shape* ignored = physics->createShape(Geometry::Sphere(2.0f), *material, flags);
        ignored->setLocalPose(At(10, 0, 0));
        body->attachShape(*ignored);
    }
    ASSERT_TRUE(body->setMassAndUpdateInertia(3.0f));
    EXPECT_NEAR(3.0f, body->getMass(), 1e-5f);
    EXPECT_NEAR(0.0f, body->getCMassLocalPose().p.x, 1e-5f);
    // A unit cube: m (1 + 1) / 12 about every axis.
    EXPECT_NEAR(0.5f, body->getMassSpaceInertiaTensor().x, 1e-5f);
    EXPECT_NEAR(0.5f, body->getMassSpaceInertiaTensor().z, 1e-5f);
    EXPECT_FALSE(body->setMassAndUpdateInertia(0.0f));
    EXPECT_NEAR(3.0f, body->getMass(), 1e-5f);
}

TEST_F(MassPropertiesTest, KinematicTargetIsKeptUntilTheStep)
{
    RigidDynamic* body = Box(At(0, 0, 0));
    body->setRigidBodyFlag(kRigidBodyKinematic, true);
    Pose target;
    EXPECT_FALSE(body->getKinematicTarget(target));
    body->setKinematicTarget(At(0, 1, 0));
    ASSERT_TRUE(body->getKinematicTarget(target));
    EXPECT_EQ(1.0f, target.p.y);
    Step(1);
    EXPECT_FALSE(body->getKinematicTarget(target));
    EXPECT_NEAR(1.0f, body->getGlobalPose().p.y, 1e-5f);
}

TEST_F(MassPropertiesTest, ForceAtAPointAlsoTurns)
{
    RigidDynamic* body = Box(At(0, 0, 0));
    body->setActorFlag(kActorDisableGravity, true);
    body->addLocalForceAtLocalPos({0, 1, 0}, {1, 0, 0}, kImpulse);
    EXPECT_NEAR(1.0f, body->getLinearVelocity().y, 1e-5f);
    EXPECT_GT(body->getAngularVelocity().z, 0.5f);
}
} // namespace
} // namespace physics3d::testing
