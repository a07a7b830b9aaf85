// Trigger, collision and joint-break messages after the step: who hears
// them, in which order, the trigger pair sets, a survivor of a removed
// actor, and destruction during the messages.
#include <gtest/gtest.h>

#include "Kits/Physics3D/SimulationEvents.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Physics/SphereCollider.h"
#include "Runtime/Physics/Tests/PhysicsTestSupport.h"
#include "Runtime/Player/GameObjects/DestroyObject.h"

namespace
{
class PhysicsEventTest : public PhysicsSceneTest
{
protected:
    // A static trigger box 2 x 2 x 2 at the origin.
    Kyvex::GameObject& Zone()
    {
        Kyvex::GameObject& zone = NewGameObject("Zone");
        Add<BoxCollider>(zone).SetSize(Vector3f(2, 2, 2));
        zone.QueryComponent<BoxCollider>()->SetIsTrigger(true);
        return zone;
    }
    // A kinematic unit cube at x.
    Rigidbody& Cube(float x)
    {
        Kyvex::GameObject& cube = NewGameObject("Cube");
        TransformOf(cube).SetPosition(Vector3f(x, 0, 0));
        Rigidbody& body = Add<Rigidbody>(cube);
        Add<BoxCollider>(cube);
        body.SetIsKinematic(true);
        return body;
    }
    // Moves the cube by dx each step for `steps` steps.
    void Slide(Rigidbody& cube, float dx, int steps)
    {
        Transform& transform = TransformOf(*cube.GetGameObject());
        for (int i = 0; i < steps; ++i)
        {
            transform.SetPosition(transform.GetPosition() + Vector3f(dx, 0, 0));
            Step();
        }
    }
    Kyvex::GameObject& Ground()
    {
        Kyvex::GameObject& ground = NewGameObject("Ground");
        TransformOf(ground).SetPosition(Vector3f(0, -0.5f, 0));
        Add<BoxCollider>(ground).SetSize(Vector3f(20, 1, 20));
        return ground;
    }
    Rigidbody& Ball(const char* name, const Vector3f& position)
    {
        Kyvex::GameObject& ball = NewGameObject(name);
        TransformOf(ball).SetPosition(position);
        Rigidbody& body = Add<Rigidbody>(ball);
        Add<SphereCollider>(ball);
        return body;
    }
};

TEST_F(PhysicsEventTest, AKinematicCubeCrossingATriggerEntersStaysEachStepAndExits)
{
    MessageRecorder& zone = RecorderOn(Zone(), Kyvex::kHasTriggerStay);
    Rigidbody& cube = Cube(-3.0f);
    MessageRecorder& mover = RecorderOn(*cube.GetGameObject());
    Slide(cube, 0.1f, 60);
    const std::vector<std::string> runs = Runs(zone.lines);
    ASSERT_EQ(3u, runs.size());
    EXPECT_EQ("OnTriggerEnter Cube", runs[0]);
    EXPECT_EQ("OnTriggerStay Cube x30", runs[1]);
    EXPECT_EQ("OnTriggerExit Cube", runs[2]);
    // The body's game object hears the same, with the trigger as argument.
    EXPECT_EQ((std::vector<std::string>{"OnTriggerEnter Zone", "OnTriggerStay Zone x30", "OnTriggerExit Zone"}),
              Runs(mover.lines));
    EXPECT_TRUE(GetPhysicsManager().GetTriggerStayPairs().empty());
}

TEST_F(PhysicsEventTest, AStayHandlerAddedDuringTheOverlapCountsFromTheNextStep)
{
    Kyvex::GameObject& zoneObject = Zone();
    MessageRecorder& zone = RecorderOn(zoneObject);
    Rigidbody& cube = Cube(-2.0f);
    Slide(cube, 0.1f, 10);
    ASSERT_EQ(std::vector<std::string>{"OnTriggerEnter Cube"}, zone.lines);
    EXPECT_EQ(1u, GetPhysicsManager().GetTriggerQuietPairs().size());
    EXPECT_TRUE(GetPhysicsManager().GetTriggerStayPairs().empty());
    RecorderOn(zoneObject, Kyvex::kHasTriggerStay);
    EXPECT_EQ(1u, GetPhysicsManager().GetTriggerStayPairs().size());
    Slide(cube, 0.1f, 3);
    EXPECT_EQ((std::vector<std::string>{"OnTriggerEnter Cube", "OnTriggerStay Cube x3"}), Runs(zone.lines));
    Slide(cube, 0.1f, 40);
    EXPECT_EQ("OnTriggerExit Cube", zone.lines.back());
    EXPECT_TRUE(GetPhysicsManager().GetTriggerQuietPairs().empty());
}

TEST_F(PhysicsEventTest, TheSurvivorOfARemovedActorHearsTheTouchLostWithNoOtherCollider)
{
    Kyvex::GameObject& ground = Ground();
    Rigidbody& ball = Ball("Ball", Vector3f(0, 0.5f, 0));
    MessageRecorder& ballLog = RecorderOn(*ball.GetGameObject(), Kyvex::kHasCollisionEnterExit);
    Step(5);
    ASSERT_EQ(std::vector<std::string>{"OnCollisionEnter Ground"}, ballLog.lines);
    DestroyGameObjectHierarchy(ground);
    Step();
    ASSERT_EQ(2u, ballLog.lines.size());
    EXPECT_EQ("OnCollisionExit none", ballLog.lines[1]);
    const CollisionRecord& lost = ballLog.collisions.back();
    EXPECT_EQ(physics3d::kPairNotifyTouchLost, lost.events);
    EXPECT_EQ(nullptr, lost.side == 0 ? lost.collider1 : lost.collider0);
    EXPECT_TRUE(lost.points.empty());

    // The same when the body goes: the ground's game object hears it.
    Kyvex::GameObject& floor = Ground();
    MessageRecorder& floorLog = RecorderOn(floor, Kyvex::kHasCollisionEnterExit);
    Step(3);
    ASSERT_EQ(std::vector<std::string>{"OnCollisionEnter Ball"}, floorLog.lines);
    DestroyGameObjectHierarchy(*ball.GetGameObject());
    Step();
    EXPECT_EQ((std::vector<std::string>{"OnCollisionEnter Ball", "OnCollisionExit none"}), floorLog.lines);
}

TEST_F(PhysicsEventTest, AStaticTriggerOnStaticGroundHearsNothingOfItButABodyTouchingBoth)
{
    // The zone reaches 1 m into the ground; a kinematic cube sits in both.
    MessageRecorder& zone = RecorderOn(Zone());
    MessageRecorder& ground = RecorderOn(Ground(), Kyvex::kHasCollisionEnterExit);
    Cube(0.5f);
    Step(3);
    EXPECT_EQ(std::vector<std::string>{"OnTriggerEnter Cube"}, zone.lines);
    EXPECT_TRUE(ground.lines.empty());
}

// The velocity at which each side meets the other, as seen from the side that
// receives the message: other minus own, so the ball sees the ground come up.
Vector3f RelativeVelocityHeardBy(const CollisionRecord& record)
{
    return record.side == 0 ? -record.relativeVelocity : record.relativeVelocity;
}

TEST_F(PhysicsEventTest, ACollisionCarriesTheSpeedOfImpactNotTheSpeedAfterIt)
{
    // Dropped with its bottom 5 m above what it lands on, the ball meets it
    // at about sqrt(2 g h) = 9.9 m/s, and stops there: on static ground, on
    // a kinematic platform the impact does not move, and on a ball resting
    // on the ground, which the ground holds up.
    enum Below { kStaticGround, kKinematicPlatform, kRestingBall };
    for (const Below below : {kStaticGround, kKinematicPlatform, kRestingBall})
    {
        SCOPED_TRACE(below);
        Kyvex::GameObject& ground = Ground();
        if (below == kKinematicPlatform)
            Add<Rigidbody>(ground).SetIsKinematic(true);
        Kyvex::GameObject* resting = below == kRestingBall ? Ball("Resting", Vector3f(0, 0.5f, 0)).GetGameObject() : nullptr;
        Rigidbody& ball = Ball("Ball", Vector3f(0, resting ? 6.5f : 5.5f, 0));
        MessageRecorder& ballLog = RecorderOn(*ball.GetGameObject(), Kyvex::kHasCollisionStay);
        Step(70);
        ASSERT_FALSE(ballLog.collisions.empty());
        const CollisionRecord& hit = ballLog.collisions.front();
        EXPECT_EQ(physics3d::kPairNotifyTouchFound, hit.events & physics3d::kPairNotifyTouchFound);
        const Vector3f impact = RelativeVelocityHeardBy(hit);
        EXPECT_NEAR(9.9f, impact.y, 0.5f);
        EXPECT_NEAR(0.0f, impact.x, 1e-3f);
        // At rest, it meets what holds it at no speed.
        EXPECT_NEAR(0.0f, RelativeVelocityHeardBy(ballLog.collisions.back()).y, 0.05f);
        DestroyGameObjectHierarchy(ground);
        DestroyGameObjectHierarchy(*ball.GetGameObject());
        if (resting)
            DestroyGameObjectHierarchy(*resting);
    }
}

TEST_F(PhysicsEventTest, ACompoundChildsCollisionsGoToItsBodysGameObject)
{
    Ground();
    Kyvex::GameObject& rig = NewGameObject("Rig");
    TransformOf(rig).SetPosition(Vector3f(0, 2, 0));
    Add<Rigidbody>(rig);
    Kyvex::GameObject& foot = NewGameObject("Foot");
    SetParent(foot, rig);
    Add<SphereCollider>(foot);
    MessageRecorder& rigLog = RecorderOn(rig, Kyvex::kHasCollisionEnterExit);
    MessageRecorder& footLog = RecorderOn(foot, Kyvex::kHasCollisionEnterExit);
    Step(60);
    EXPECT_EQ(std::vector<std::string>{"OnCollisionEnter Ground"}, rigLog.lines);
    EXPECT_TRUE(footLog.lines.empty());
}

TEST_F(PhysicsEventTest, ATriggerOnABodysChildTellsTheChildAndTheBody)
{
    Kyvex::GameObject& zone = Zone();
    MessageRecorder& zoneLog = RecorderOn(zone);
    Rigidbody& cube = Cube(-3.0f);
    Kyvex::GameObject& sensor = NewGameObject("Sensor");
    SetParent(sensor, *cube.GetGameObject());
    TransformOf(sensor).SetPosition(Vector3f(-3.0f, 5.0f, 0));
    Add<SphereCollider>(sensor).SetIsTrigger(true);
    MessageRecorder& sensorLog = RecorderOn(sensor);
    MessageRecorder& cubeLog = RecorderOn(*cube.GetGameObject());
    // Up to the zone on the cube's level, then the sensor passes above it.
    Slide(cube, 0.1f, 60);
    // The solid cube and the zone: the cube's game object and the zone.
    EXPECT_EQ((std::vector<std::string>{"OnTriggerEnter Cube", "OnTriggerExit Cube"}), zoneLog.lines);
    EXPECT_EQ((std::vector<std::string>{"OnTriggerEnter Zone", "OnTriggerExit Zone"}), cubeLog.lines);
    EXPECT_TRUE(sensorLog.lines.empty());
    // Lowered into the zone, the sensor is a trigger of its own: it hears of
    // the zone, and so does its body's game object.
    cubeLog.lines.clear();
    zoneLog.lines.clear();
    TransformOf(sensor).SetLocalPosition(Vector3f::zero);
    Slide(cube, -0.1f, 60);
    EXPECT_EQ((std::vector<std::string>{"OnTriggerEnter Zone", "OnTriggerExit Zone"}), sensorLog.lines);
    EXPECT_EQ(4u, cubeLog.lines.size());
}

TEST_F(PhysicsEventTest, ImmediateDestructionIsRefusedWhileTheMessagesRun)
{
    Ground();
    Rigidbody& ball = Ball("Ball", Vector3f(0, 0.5f, 0));
    MessageRecorder& ballLog = RecorderOn(*ball.GetGameObject(), Kyvex::kHasCollisionEnterExit);
    bool forbiddenInside = false;
    ballLog.onMessage = [&](MessageRecorder&) { forbiddenInside = IsDestroyImmediateForbidden(); };
    Step(2);
    ASSERT_FALSE(ballLog.lines.empty());
    EXPECT_TRUE(forbiddenInside);
    EXPECT_FALSE(IsDestroyImmediateForbidden());
}

TEST_F(PhysicsEventTest, ABrokenJointIsToldItsForceAndDestroyed)
{
    Kyvex::GameObject& active = NewGameObject("Hinge");
    TestJoint& joint = Add<TestJoint>(active);
    joint.force = Vector3f(3, 4, 0);
    MessageRecorder& log = RecorderOn(active);
    Kyvex::GameObject& hidden = NewGameObject("Hidden");
    TestJoint& inactive = Add<TestJoint>(hidden);
    hidden.Deactivate(Kyvex::kNormalDeactivate);
    MessageRecorder& hiddenLog = RecorderOn(hidden);
    const int jointID = joint.GetInstanceID(), inactiveID = inactive.GetInstanceID();
    physics3d::ConstraintInfo broken[] = {{nullptr, &joint}, {nullptr, &inactive}, {nullptr, nullptr}};
    GetPhysicsManager().onConstraintBreak(broken, 3);
    EXPECT_EQ((std::vector<int>{jointID, inactiveID}), GetPhysicsManager().GetBrokenJoints());
    GetPhysicsManager().SendCollisionCallbacks();
    EXPECT_EQ(std::vector<std::string>{"OnJointBreak 5.000000"}, log.lines);
    EXPECT_TRUE(hiddenLog.lines.empty());
    EXPECT_EQ(nullptr, FindLoadedObject(jointID));
    EXPECT_EQ(nullptr, FindLoadedObject(inactiveID));
    EXPECT_TRUE(GetPhysicsManager().GetBrokenJoints().empty());
}
} // namespace

TEST_F(PhysicsEventTest, AColliderDestroyedAfterItsEnterLeavesNoPairAndSendsNoExit)
{
    MessageRecorder& zone = RecorderOn(Zone(), Kyvex::kHasTriggerStay);
    Rigidbody& cube = Cube(-1.4f);
    Slide(cube, 0.1f, 1);
    const std::vector<std::string> entered{"OnTriggerEnter Cube", "OnTriggerStay Cube"};
    ASSERT_EQ(entered, zone.lines);
    ASSERT_EQ(1u, GetPhysicsManager().GetTriggerStayPairs().size());
    DestroyObjectWithChecks(cube.GetGameObject()->QueryComponent<BoxCollider>());
    Step(3);
    EXPECT_EQ(entered, zone.lines);
    EXPECT_TRUE(GetPhysicsManager().GetTriggerStayPairs().empty());
    EXPECT_TRUE(GetPhysicsManager().GetTriggerQuietPairs().empty());
}
