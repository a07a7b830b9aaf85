// The fixed step: a dropped ball coming to rest with its collision
// messages, the write-back by depth, sleeping bodies, the restore and the
// interpolation between steps, refused steps, the deferred collider
// messages and the collider classes' transform messages.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "Kits/Physics3D/RigidActor.h"
#include "Kits/Physics3D/Scene.h"
#include "Runtime/Objects/Managers/ManagerContext.h"
#include "Runtime/Objects/Managers/TimeManager.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/Testing/ObjectLogCapture.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/MeshCollider.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Physics/RigidbodyInterpolationRecord.h"
#include "Runtime/Physics/SphereCollider.h"
#include "Runtime/Physics/Tests/PhysicsTestSupport.h"
#include "Runtime/Physics/WheelCollider.h"
#include "Runtime/Player/GameObjects/DestroyObject.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/Transform/Transform.h"

namespace
{
class PhysicsStepTest : public PhysicsSceneTest
{
protected:
    // A static box 20 x 1 x 20 whose top is at y = 0.5.
    Kyvex::GameObject& Ground()
    {
        Kyvex::GameObject& ground = NewGameObject("Ground");
        Add<BoxCollider>(ground).SetSize(Vector3f(20, 1, 20));
        return ground;
    }
    // A body with a sphere of radius 0.5.
    Rigidbody& Ball(const char* name, const Vector3f& position, Kyvex::GameObject* parent = nullptr)
    {
        Kyvex::GameObject& ball = NewGameObject(name);
        if (parent)
            SetParent(ball, *parent);
        TransformOf(ball).SetPosition(position);
        Rigidbody& body = Add<Rigidbody>(ball);
        Add<SphereCollider>(ball);
        return body;
    }
    // A time manager in its slot whose fixed clock the test sets.
    TimeManager& InstallTime()
    {
        TimeManager& time = New<TimeManager>();
        time.ResetToDefaults();
        GetManagerContext().SetManager(kTimeManagerSlot, &time);
        return time;
    }
    void TearDown() override
    {
        GetManagerContext().SetManager(kTimeManagerSlot, nullptr);
        PhysicsSceneTest::TearDown();
    }
};

TEST_F(PhysicsStepTest, DroppedBallRestsOnTheBoxWithOneEnterThenStays)
{
    Kyvex::GameObject& ground = Ground();
    Rigidbody& ball = Ball("Ball", Vector3f(0, 10, 0));
    MessageRecorder& ballLog = RecorderOn(*ball.GetGameObject(), Kyvex::kHasCollisionStay);
    MessageRecorder& groundLog = RecorderOn(ground);
    int enterStep = -1;
    ballLog.onMessage = [&](MessageRecorder& recorder) {
        if (recorder.lines.back() == "OnCollisionEnter Ground")
            enterStep = int(GetPhysicsManager().GetSimulationTime() / 0.02 + 0.5);
    };
    Step(300);
    EXPECT_NEAR(1.0f, TransformOf(*ball.GetGameObject()).GetPosition().y, 0.02f);
    EXPECT_NEAR(68, enterStep, 3);
    const std::vector<std::string> runs = Runs(ballLog.lines);
    ASSERT_EQ(2u, runs.size());
    EXPECT_EQ("OnCollisionEnter Ground", runs[0]);
    EXPECT_EQ(0u, runs[1].find("OnCollisionStay Ground x")) << runs[1];
    // The ground's game object hears of it too, from the other side.
    EXPECT_EQ("OnCollisionEnter Ball", groundLog.lines.front());

    // Both sides of the entering record: normals and relative velocity turn.
    const CollisionRecord& ballSide = ballLog.collisions.front();
    const CollisionRecord& groundSide = groundLog.collisions.front();
    ASSERT_FALSE(ballSide.points.empty());
    EXPECT_EQ(ballSide.points.size(), groundSide.points.size());
    EXPECT_NE(ballSide.side, groundSide.side);
    EXPECT_EQ(&ball, ballSide.side == 0 ? ballSide.rigidbody0 : ballSide.rigidbody1);
    EXPECT_EQ(ballSide.relativeVelocity, groundSide.relativeVelocity);
    EXPECT_GT(Magnitude(ballSide.totalImpulse), 0.0f);
}

TEST_F(PhysicsStepTest, NestedBodiesAreWrittenParentFirst)
{
    Rigidbody& parent = Ball("Parent", Vector3f(0, 20, 0));
    Rigidbody& child = Ball("Child", Vector3f(3, 20, 0), parent.GetGameObject());
    parent.SetUseGravity(false);
    parent.SetVelocity(Vector3f(0, 50, 0));
    child.SetVelocity(Vector3f(10, 0, 0));
    EXPECT_EQ(0, TransformOf(*parent.GetGameObject()).GetHierarchyDepth());
    EXPECT_EQ(1, TransformOf(*child.GetGameObject()).GetHierarchyDepth());
    Step();
    // Written after its parent moved it, the child sits where its actor is.
    const Vector3f childActor = child.GetPosition();
    EXPECT_NEAR(childActor.x, TransformOf(*child.GetGameObject()).GetPosition().x, 1e-5f);
    EXPECT_NEAR(childActor.y, TransformOf(*child.GetGameObject()).GetPosition().y, 1e-5f);
    EXPECT_NEAR(21.0f, TransformOf(*parent.GetGameObject()).GetPosition().y, 1e-4f);
}

TEST_F(PhysicsStepTest, TooDeepHierarchiesShareTheLastDepthList)
{
    LogCapture log;
    Kyvex::GameObject* parent = nullptr;
    for (int depth = 0; depth <= 64; ++depth)
    {
        Kyvex::GameObject& link = NewGameObject("Link");
        if (parent)
            SetParent(link, *parent);
        parent = &link;
    }
    Rigidbody& body = Add<Rigidbody>(*parent);
    ASSERT_FALSE(log.messages.empty());
    for (const std::string& message : log.messages)
        EXPECT_EQ("Too deep hierarchy to perform rigidbody ordering. Nested rigidbodies might look strange", message);
    EXPECT_EQ(&body, GetPhysicsManager().GetRigidbodyDepthList(63).front().body);
}

TEST_F(PhysicsStepTest, ASleepingBodyIsNeverWritten)
{
    Ground();
    Rigidbody& ball = Ball("Ball", Vector3f(0, 1, 0));
    ball.SetInterpolation(1);
    InstallTime();
    Step(200);
    ASSERT_TRUE(ball.IsSleeping());
    Transform& transform = TransformOf(*ball.GetGameObject());
    transform.SetPositionWithoutNotification(Vector3f(5, 5, 5));
    transform.InvalidateCacheRecursive();
    Step();
    GetPhysicsManager().RestoreInterpolatedPoses();
    GetPhysicsManager().InterpolateRigidbodies();
    EXPECT_EQ(Vector3f(5, 5, 5), transform.GetPosition());
}

// A body whose centre of mass is off its origin is written with its own
// pose, not its mass frame's.
TEST_F(PhysicsStepTest, AnOffCentreBodyIsWrittenWithItsOwnPose)
{
    Rigidbody& ball = Ball("Ball", Vector3f(0, 10, 0));
    ball.SetCenterOfMass(Vector3f(0.3f, 0, 0));
    ball.SetAngularVelocity(Vector3f(0, 0, 2));
    Step(5);
    Transform& transform = TransformOf(*ball.GetGameObject());
    EXPECT_EQ(ball.GetPosition(), transform.GetPosition());
    EXPECT_NE(10.0f, transform.GetPosition().y);
}

// A handler told of an earlier body's write-back that wakes a sleeping
// body further along the list has that body written in the same step.
TEST_F(PhysicsStepTest, ABodyWokenByAnEarlierBodysHandlerIsWrittenTheSameStep)
{
    Ground();
    Rigidbody& first = Ball("First", Vector3f(0, 1, 0));
    Rigidbody& later = Ball("Later", Vector3f(3, 1, 0));
    Step(300);
    ASSERT_TRUE(first.IsSleeping());
    ASSERT_TRUE(later.IsSleeping());
    Transform& laterTransform = TransformOf(*later.GetGameObject());
    laterTransform.SetPositionWithoutNotification(Vector3f(5, 5, 5));
    laterTransform.InvalidateCacheRecursive();
    MessageRecorder& recorder = RecorderOn(*first.GetGameObject(), Kyvex::kHasNavMeshObstacle);
    recorder.onMessage = [&](MessageRecorder&) { later.WakeUp(); };
    first.WakeUp();
    Step();
    ASSERT_EQ(1u, recorder.velocities.size());
    EXPECT_FALSE(later.IsSleeping());
    EXPECT_EQ(later.GetPosition(), laterTransform.GetPosition());
    EXPECT_NE(Vector3f(5, 5, 5), laterTransform.GetPosition());
}

TEST_F(PhysicsStepTest, InterpolationBetweenTheLastTwoSteps)
{
    TimeManager& time = InstallTime();
    Rigidbody& ball = Ball("Ball", Vector3f(0, 10, 0));
    ball.SetUseGravity(false);
    ball.SetInterpolation(1);
    ball.SetVelocity(Vector3f(1, 0, 0));
    Transform& transform = TransformOf(*ball.GetGameObject());
    // A new record skips the frame; the step clears it.
    time.SetFixedTime(1.0);
    time.SetFrameTime(1.01);
    GetPhysicsManager().InterpolateRigidbodies();
    EXPECT_EQ(0.0f, transform.GetPosition().x);
    Step();  // the actor moves from x = 0 to 0.02
    struct Case
    {
        double frameTime;
        float x;
    } const cases[] = {{1.0, 0.0f}, {1.01, 0.01f}, {1.05, 0.02f}, {0.99, 0.0f}};
    for (const Case& c : cases)
    {
        time.SetFrameTime(c.frameTime);
        GetPhysicsManager().InterpolateRigidbodies();
        EXPECT_NEAR(c.x, transform.GetPosition().x, 1e-5f) << c.frameTime;
        // The restore puts the simulated pose back.
        GetPhysicsManager().RestoreInterpolatedPoses();
        EXPECT_NEAR(0.02f, transform.GetPosition().x, 1e-5f);
    }
    // Teleported by a script: not smoothed until the next step.
    ball.SetPosition(Vector3f(7, 10, 0));
    TransformOf(*ball.GetGameObject()).SetPosition(Vector3f(7, 10, 0));
    time.SetFrameTime(1.01);
    GetPhysicsManager().InterpolateRigidbodies();
    EXPECT_EQ(7.0f, transform.GetPosition().x);
    Step();
    GetPhysicsManager().InterpolateRigidbodies();
    EXPECT_NEAR(7.01f, transform.GetPosition().x, 1e-4f);
}

TEST_F(PhysicsStepTest, ExtrapolationRunsAheadByVelocityAndSpin)
{
    TimeManager& time = InstallTime();
    Rigidbody& ball = Ball("Ball", Vector3f(0, 10, 0));
    ball.SetUseGravity(false);
    ball.SetInterpolation(2);
    ball.SetVelocity(Vector3f(2, 0, 0));
    ball.SetAngularDrag(0.0f);
    ball.SetAngularVelocity(Vector3f(0, 3.14159265f, 0));
    Step();
    time.SetFixedTime(1.0);
    time.SetFrameTime(1.5);
    GetPhysicsManager().InterpolateRigidbodies();
    Transform& transform = TransformOf(*ball.GetGameObject());
    EXPECT_NEAR(ball.GetPosition().x + 1.0f, transform.GetPosition().x, 1e-4f);
    // Half a second at pi per second: a further quarter turn about Y.
    const Quaternionf turned = Conjugate(ball.GetRotation()) * transform.GetRotation();
    EXPECT_NEAR(std::sqrt(0.5f), std::fabs(turned.y), 1e-3f);
    // A spin of 1e-6 rad/s leaves the rotation as it is.
    ball.SetAngularVelocity(Vector3f(0, 1e-6f, 0));
    GetPhysicsManager().InterpolateRigidbodies();
    const Quaternionf kept = ball.GetRotation();
    EXPECT_NEAR(kept.y, transform.GetRotation().y, 1e-6f);
    EXPECT_NEAR(kept.w, transform.GetRotation().w, 1e-6f);
}

TEST_F(PhysicsStepTest, ARefusedStepReturnsAtOnce)
{
    Rigidbody& ball = Ball("Ball", Vector3f(0, 10, 0));
    for (float dt : {0.0f, -0.02f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()})
    {
        EXPECT_FALSE(SimulatePhysicsScene(dt)) << dt;
        EXPECT_FALSE(GetPhysicsScene()->isSimulating()) << dt;
    }
    EXPECT_EQ(10.0f, ball.GetPosition().y);
    // Nothing was left half done: the next step runs.
    Step();
    EXPECT_LT(ball.GetPosition().y, 10.0f);
    EXPECT_NEAR(0.02, GetPhysicsManager().GetSimulationTime(), 1e-9);
}

TEST_F(PhysicsStepTest, DeferredColliderMessagesArePrintedOncePerEntry)
{
    Kyvex::GameObject& parent = NewGameObject("Rig");
    Kyvex::GameObject& child = NewGameObject("Arm");
    SetParent(child, parent);
    BoxCollider& collider = Add<BoxCollider>(child);
    DeferredColliderMessage first, second, bare;
    first.message = second.message = "Concave collider on a moving body.";
    first.collider = second.collider = &collider;
    bare.message = "No context.";
    for (DeferredColliderMessage* entry : {&first, &second, &bare})
        GetPhysicsManager().LinkDeferredColliderMessage(*entry);
    LogCapture log;
    Step();
    // Each entry is linked at the front: the newest is logged first.
    ASSERT_EQ(3u, log.messages.size());
    EXPECT_EQ("No context.", log.messages[0]);
    EXPECT_EQ("Concave collider on a moving body. Scene hierarchy path \"Rig/Arm\"", log.messages[1]);
    EXPECT_EQ(log.messages[1], log.messages[2]);
    EXPECT_EQ(collider.GetInstanceID(), log.instanceIDs[1]);
    EXPECT_FALSE(first.node.IsInList());
    Step();
    EXPECT_EQ(3u, log.messages.size());
}

TEST_F(PhysicsStepTest, TheColliderClassesMissTransformMessagesWhileTheStepWrites)
{
    const MessageHandler& handler = GetMessageHandler();
    const std::vector<int>& classes = GetPhysicsManager().GetColliderClassIDs();
    EXPECT_EQ((std::vector<int>{MeshCollider::kClassID, BoxCollider::kClassID, SphereCollider::kClassID, 136, 143,
                                WheelCollider::kClassID, 154}),
              classes);
    GetPhysicsManager().SetTransformMessagesEnabled(false);
    for (int classID : classes)
        EXPECT_FALSE(handler.HasMessageCallback(classID, kOnTransformChanged.messageID)) << classID;
    EXPECT_TRUE(handler.HasMessageCallback(Rigidbody::kClassID, kOnTransformChanged.messageID));
    EXPECT_FALSE(GetPhysicsManager().GetTransformMessagesEnabled());
    GetPhysicsManager().SetTransformMessagesEnabled(true);
    for (int classID : classes)
        EXPECT_TRUE(handler.HasMessageCallback(classID, kOnTransformChanged.messageID)) << classID;
    // A body's velocity goes to a game object that listens for it.
    Rigidbody& ball = Ball("Ball", Vector3f(0, 10, 0));
    MessageRecorder& recorder = RecorderOn(*ball.GetGameObject(), Kyvex::kHasNavMeshObstacle);
    Step(2);
    ASSERT_EQ(2u, recorder.velocities.size());
    EXPECT_NEAR(-0.3924f, recorder.velocities[1].y, 1e-4f);
}

// The velocity message follows the game object's supported messages also
// when they change without a change of its components (as a script's
// awake re-reads them).
TEST_F(PhysicsStepTest, TheVelocityMessageFollowsTheSupportedMessages)
{
    Rigidbody& ball = Ball("Ball", Vector3f(0, 10, 0));
    Kyvex::GameObject& gameObject = *ball.GetGameObject();
    MessageRecorder& recorder = RecorderOn(gameObject);
    Step(2);
    EXPECT_TRUE(recorder.velocities.empty());
    recorder.bits = Kyvex::kHasNavMeshObstacle;
    gameObject.UpdateSupportedMessages();
    Step(2);
    ASSERT_EQ(2u, recorder.velocities.size());
    EXPECT_EQ(ball.GetVelocity().y, recorder.velocities[1].y);
    recorder.bits = 0;
    gameObject.UpdateSupportedMessages();
    Step(2);
    EXPECT_EQ(2u, recorder.velocities.size());
}

// A handler of the write-back's messages may destroy bodies further along
// its list: the write-back goes on with the bodies left.
TEST_F(PhysicsStepTest, AHandlerMayDestroyBodiesFurtherAlongTheWriteBack)
{
    std::vector<Rigidbody*> bodies;
    std::vector<MessageRecorder*> recorders;
    for (int i = 0; i < 8; ++i)
    {
        bodies.push_back(&Ball("Ball", Vector3f(2.0f * float(i), 10, 0)));
        recorders.push_back(&RecorderOn(*bodies.back()->GetGameObject(), Kyvex::kHasNavMeshObstacle));
    }
    // The first body told keeps itself and the body after it.
    std::vector<Rigidbody*> kept;
    for (MessageRecorder* recorder : recorders)
        recorder->onMessage = [&](MessageRecorder& told) {
            if (!kept.empty())
                return;
            Rigidbody& body = *static_cast<Rigidbody*>(told.GetGameObject()->QueryComponentExact(Rigidbody::kClassID));
            kept = {&body, GetPhysicsManager().GetRigidbodyDepthList(0).at(body.GetDepthPlace().slot + 1).body};
            for (Rigidbody* other : bodies)
                if (std::find(kept.begin(), kept.end(), other) == kept.end())
                    DestroyObjectWithChecks(other);
        };
    Step(1);
    ASSERT_EQ(2u, kept.size());
    ASSERT_NE(nullptr, kept[1]);
    for (Rigidbody* body : kept)
    {
        EXPECT_LT(body->GetPosition().y, 10.0f);
        EXPECT_EQ(body->GetPosition().y, TransformOf(*body->GetGameObject()).GetPosition().y);
    }
    int told = 0;
    for (MessageRecorder* recorder : recorders)
        told += int(recorder->velocities.size());
    EXPECT_EQ(2, told);
}

// Bodies that leave a depth list, also between two that stay, leave the
// others in the order they joined; each listed body knows its place, so
// the one that leaves next is the one taken out, and the write-back moves
// exactly the listed bodies.
TEST_F(PhysicsStepTest, BodiesLeavingTheDepthListKeepTheOthersInOrder)
{
    std::vector<Rigidbody*> balls;
    for (int i = 0; i < 6; ++i)
        balls.push_back(&Ball("Ball", Vector3f(2.0f * float(i), 10, 0)));
    auto listed = [] {
        std::vector<Rigidbody*> bodies;
        const std::vector<PhysicsManager::DepthEntry>& list = GetPhysicsManager().GetRigidbodyDepthList(0);
        for (size_t slot = 0; slot < list.size(); ++slot)
            if (Rigidbody* body = list[slot].body)
            {
                EXPECT_EQ(slot, body->GetDepthPlace().slot);
                EXPECT_EQ(&body->GetActor()->bulletObject(), list[slot].object);
                bodies.push_back(body);
            }
        return bodies;
    };
    auto heightOf = [](const Rigidbody* body) { return TransformOf(*body->GetGameObject()).GetPosition().y; };
    balls[1]->GetGameObject()->SetActive(false);
    balls[3]->GetGameObject()->SetActive(false);
    Step(1);
    EXPECT_EQ((std::vector<Rigidbody*>{balls[0], balls[2], balls[4], balls[5]}), listed());
    balls[1]->GetGameObject()->SetActive(true);
    balls[4]->GetGameObject()->SetActive(false);
    Step(1);
    EXPECT_EQ((std::vector<Rigidbody*>{balls[0], balls[2], balls[5], balls[1]}), listed());
    // Two steps of falling for the bodies listed throughout, one for the
    // body that came back and for the one that left after the first.
    for (int i : {0, 2, 5})
        EXPECT_LT(heightOf(balls[i]), heightOf(balls[1])) << i;
    EXPECT_LT(heightOf(balls[1]), 10.0f);
    EXPECT_EQ(heightOf(balls[1]), heightOf(balls[4]));
    EXPECT_EQ(10.0f, heightOf(balls[3]));
}

// The write-back tells every transform listener of a moved body's game
// object other than the body and its colliders, also one added after the
// steps before, and the listeners below it, whose transforms move with it.
TEST_F(PhysicsStepTest, TheWriteBackTellsEveryOtherTransformListener)
{
    Rigidbody& ball = Ball("Ball", Vector3f(0, 10, 0));
    Kyvex::GameObject& below = NewGameObject("Below");
    SetParent(below, *ball.GetGameObject());
    TransformListener& belowListener = Add<TransformListener>(below);
    Step(2);
    EXPECT_EQ(2, belowListener.heard);
    EXPECT_EQ(int(kPositionAndRotationChanged | kChangedThroughAncestor), belowListener.lastMask & 0x1FF);
    TransformListener& listener = Add<TransformListener>(*ball.GetGameObject());
    const float before = TransformOf(below).GetPosition().y;
    Step(3);
    EXPECT_EQ(3, listener.heard);
    EXPECT_EQ(int(kPositionAndRotationChanged), listener.lastMask);
    EXPECT_EQ(5, belowListener.heard);
    EXPECT_LT(TransformOf(below).GetPosition().y, before);
    EXPECT_EQ(ball.GetPosition().y, TransformOf(*ball.GetGameObject()).GetPosition().y);
}

TEST_F(PhysicsStepTest, ThePlayerLoopHooksAreThePhysicsStages)
{
    for (PlayerLoopHook hook : {kHookPhysicsRestorePoses, kHookPhysicsFixedUpdate, kHookPhysicsZeroTimeScale,
                                kHookPhysicsInterpolate, kHookClothUpdate})
        ASSERT_NE(nullptr, GetPlayerLoopHooks().slots[hook]) << hook;
    Rigidbody& ball = Ball("Ball", Vector3f(0, 10, 0));
    GetPlayerLoopHooks().slots[kHookPhysicsFixedUpdate]();
    EXPECT_LT(ball.GetPosition().y, 10.0f);
    GetPlayerLoopHooks().slots[kHookPhysicsZeroTimeScale]();
    // The cloth stage keeps a running average of the frame time.
    static double now = 0.0;
    TimeManager::SetHostClock([] { return now; });
    TimeManager& time = InstallTime();
    time.ResetTime(true);
    float expected = 0.0f;
    for (double frame : {0.02, 0.04, 0.03})
    {
        now += frame;
        time.Update();
        GetPlayerLoopHooks().slots[kHookClothUpdate]();
        const float delta = time.GetDeltaTime();
        expected = expected == 0.0f ? delta : 0.99f * expected + 0.01f * delta;
    }
    TimeManager::SetHostClock(nullptr);
    EXPECT_GT(expected, 0.0f);
    EXPECT_FLOAT_EQ(expected, GetPhysicsManager().GetSmoothedDeltaTime());
}
} // namespace
