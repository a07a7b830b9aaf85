/*
 * Drives CharacterController in a small physics scene and compares its transform, fall speed,
 * collision flags and kit controller with worked values. Most motion enters through the RootMotion
 * helper, which sends the Animator's message to the game object and reads back whether it was
 * handled; a few tests call Move directly. Hits come back by another way: the controller asks the
 * scripting service for an object, MakeHit stores the record in gMadeHits, and a recorder
 * component receives the message. A hit test therefore needs a recorder on the moving object, and
 * clears gMadeHits when earlier hits must not count.
 */
#include <cmath>
#include <string>
#include <vector>

#include "Kits/Physics3D/CapsuleController.h"
#include "Runtime/Objects/AnimatorMoveData.h"
#include "Runtime/Objects/Managers/ManagerContext.h"
#include "Runtime/Objects/Managers/TimeManager.h"
#include "Runtime/Objects/Testing/ObjectLogCapture.h"
#include "Runtime/Objects/Tests/Tags/SafeReadTestSupport.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/PhysicMaterial.h"
#include "Runtime/Physics/CharacterController.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "Runtime/Physics/Tests/PhysicsTestSupport.h"

namespace
{
namespace character_controller_tests
{
// Radius 0.3, height 2 and skin 0.08: the centre rests 1.08 above the ground.
constexpr float kRestHeight = 1.08f;

// Stands in for the scripting layer: keeps each hit it is asked to make an
// object of, and answers its address.
std::vector<ControllerColliderHitRecord> gMadeHits;
ScriptingObjectPtr MakeHit(CharacterController&, const ControllerColliderHitRecord& hit)
{
    gMadeHits.push_back(hit);
    return reinterpret_cast<ScriptingObjectPtr>(&gMadeHits.back());
}

float Radians(float degrees)
{
    return degrees / 360.0f * 2.0f * 3.1415927f;
}
} // namespace character_controller_tests
using namespace character_controller_tests;

class CharacterControllerTest : public PhysicsSceneTest
{
protected:
    void SetUp() override
    {
        PhysicsSceneTest::SetUp();
        gMadeHits.clear();
        // The address of an element serves as the script object, so the vector must not reallocate
        // while such an address is in use. Reserving keeps addresses stable for the first 64 hits
        // of a test.
        gMadeHits.reserve(64);
        GetPhysicsScriptingServices().createScriptControllerColliderHit = &MakeHit;
        time = &New<TimeManager>();
        time->ResetToDefaults();
        time->ResetTime(true);
        GetManagerContext().SetManager(kTimeManagerSlot, time);
    }
    void TearDown() override
    {
        // The manager slot and the scripting hook are global and outlive the fixture. Both are
        // emptied before the base class takes the scene down, so that no later test finds this
        // one's time manager or hit factory.
        GetManagerContext().SetManager(kTimeManagerSlot, nullptr);
        GetPhysicsScriptingServices().createScriptControllerColliderHit = nullptr;
        PhysicsSceneTest::TearDown();
    }

    BoxCollider& Box(const char* name, const Vector3f& centre, const Vector3f& size, Kyvex::GameObject* parent = nullptr)
    {
        Kyvex::GameObject& gameObject = NewGameObject(name);
        if (parent)
            SetParent(gameObject, *parent);
        // The position is set after the parent, so `centre` is a world position for a child box
        // too.
        TransformOf(gameObject).SetPosition(centre);
        BoxCollider& box = Add<BoxCollider>(gameObject);
        box.SetSize(size);
        return box;
    }
    // The box is 1 high and centred at -0.5, which puts its top face at y = 0, the level that
    // kRestHeight counts from.
    BoxCollider& Ground() { return Box("Ground", Vector3f(0, -0.5f, 0), Vector3f(40, 1, 40)); }
    CharacterController& Controller(const Vector3f& position, const char* name = "Walker")
    {
        Kyvex::GameObject& gameObject = NewGameObject(name);
        TransformOf(gameObject).SetPosition(position);
        // Added without a renderer it fits a capsule of radius 0.5.
        CharacterController& controller = Add<CharacterController>(gameObject);
        EXPECT_EQ(0.5f, controller.GetRadius());
        EXPECT_EQ(2.0f, controller.GetHeight());
        // The narrower radius gives the capsule that the expected values are built on: a cylinder
        // of 2 - 2 * 0.3 = 1.4 between the caps, and 0.3 + 0.08 = 0.38 from the axis to an
        // obstacle it rests against.
        controller.SetRadius(0.3f);
        return controller;
    }
    // Root motion of one frame, as the Animator sends it (`rotation` null:
    // the current one; `handled`: already taken by an earlier receiver);
    // answers whether it was handled.
    bool RootMotion(CharacterController& controller, const Vector3f& delta, float gravityWeight = 1.0f,
                    const Quaternionf* rotation = nullptr, bool handled = false)
    {
        AnimatorMoveData record;
        record.deltaPosition = delta;
        record.rotation = rotation ? *rotation : TransformOf(*controller.GetGameObject()).GetRotation();
        record.gravityWeight = gravityWeight;
        record.handled = handled;
        MessageData data;
        data.type = kMessageParameterAnimatorMove;
        data.data.record = &record;
        // The message carries only a pointer to the record on this stack frame. The receivers run
        // before SendMessage returns and write `handled` into that same record, which is how the
        // answer gets back.
        controller.GetGameObject()->SendMessage(kOnAnimatorMoveBuiltin, data);
        return record.handled;
    }
    Vector3f PositionOf(CharacterController& controller) { return TransformOf(*controller.GetGameObject()).GetPosition(); }

    TimeManager* time = nullptr;
};

// Slope problems are reported, and a negative slope clamped, only in the rows where another
// setting stops the creation: -10 alone creates a controller and stays -10, but with a skin of 0
// it becomes 0 and two messages appear. The step offset may equal the whole height, 1.4 + 0.3 * 2
// = 2.0, so 2.0 passes and 2.5 is refused.
TEST_F(CharacterControllerTest, SettingsThatTheKitWouldRefuseAreExplained)
{
    struct Case
    {
        const char* name;
        float slope, step, skin;
        bool created;
        std::vector<std::string> messages;
        float slopeAfter;
    } const cases[] = {
        {"defaults", 45, 0.3f, 0.08f, true, {}, 45},
        {"slope above 90, otherwise valid", 100, 0.3f, 0.08f, true, {}, 100},
        {"negative slope, otherwise valid", -10, 0.3f, 0.08f, true, {}, -10},
        {"negative slope with a bad skin", -10, 0.3f, 0, false,
         {"Slope Limit should be positive or zero, clamping to zero.", "Skin Width must be positive."}, 0},
        {"slope above 90 with a bad skin", 100, 0.3f, 0, false,
         {"Slope Limit must be smaller than 90 degrees.", "Skin Width must be positive."}, 100},
        {"step offset of the whole height", 45, 2.0f, 0.08f, true, {}, 45},
        {"step offset above the height", 45, 2.5f, 0.08f, false, {"Step Offset must be less or equal to 1.4 + 0.3 * 2"}, 45},
        {"negative step offset", 45, -1, 0.08f, false, {"Step Offset must be positive."}, 45},
        {"zero step offset with a bad skin", 45, 0, -1, false,
         {"Skin Width must be positive.", "Step Offset must be positive."}, 45},
    };
    for (const Case& c : cases)
    {
        CharacterController& controller = Controller(Vector3f(0, 5, 0));
        controller.SetSlopeLimit(c.slope);
        controller.SetStepOffset(c.step);
        controller.SetSkinWidth(c.skin);
        // The capture starts after the setters, so the messages compared below come from this one
        // explicit Create.
        LogCapture log;
        controller.Create(nullptr);
        EXPECT_EQ(c.created, controller.GetKitController() != nullptr) << c.name;
        EXPECT_EQ(c.messages, log.messages) << c.name;
        EXPECT_EQ(c.slopeAfter, controller.GetSlopeLimit()) << c.name;
        if (c.created)
        {
            // The kit keeps the slope limit as a cosine with a floor of zero. 45 degrees gives
            // about 0.707, -10 gives about 0.985, and 100 would give about -0.174 and is therefore
            // stored as 0.
            const float cosine = std::cos(Radians(c.slope));
            EXPECT_NEAR(cosine < 0 ? 0.0f : cosine, controller.GetKitController()->getSlopeLimit(), 1e-6f) << c.name;
            EXPECT_EQ(controller.GetShape(), static_cast<const Collider*>(&controller)->GetShape()) << c.name;
        }
        // The clamp is a warning, the rest are errors, all about this component.
        for (size_t i = 0; i < log.messages.size(); ++i)
        {
            // Searching backwards from position 0 can match only at the very start, so this is a
            // prefix test.
            EXPECT_EQ(log.messages[i].rfind("Slope Limit should", 0) == 0 ? 0x200 : 0x1, log.modes[i]) << log.messages[i];
            EXPECT_EQ(controller.GetInstanceID(), log.instanceIDs[i]) << log.messages[i];
        }
    }
}

TEST_F(CharacterControllerTest, ItIsNeverATrigger)
{
    CharacterController& controller = Controller(Vector3f(0, 5, 0));
    LogCapture log;
    controller.SetIsTrigger(true);
    EXPECT_FALSE(controller.GetIsTrigger());
    EXPECT_EQ(std::vector<std::string>{"A Character Controller cannot be a trigger."}, log.messages);
    EXPECT_EQ(controller.GetInstanceID(), log.instanceIDs[0]);
}

// The height scales by y and the radius by the larger of x and z, then the two caps are taken off.
// For the scale (2, 1, 3) the radius is 0.3 * 3 = 0.9 and the cylinder 2 * 1 - 2 * 0.9 = 0.2. For
// (1, 0.2, 1) the height of 0.4 is less than the caps' 0.6, so the cylinder stops at a tiny
// positive length instead of going negative.
TEST_F(CharacterControllerTest, TheCapsuleFollowsTheLossyScale)
{
    struct Case
    {
        Vector3f scale;
        float radius, cylinder;
    } const cases[] = {
        {Vector3f(1, 1, 1), 0.3f, 1.4f},
        {Vector3f(2, 1, 3), 0.9f, 0.2f},         // radius by the larger of x and z
        {Vector3f(-1, -2, 1), 0.3f, 3.4f},       // negative scale acts as positive
        {Vector3f(1, 0.2f, 1), 0.3f, 0.00001f},  // shorter than its two caps
    };
    for (const Case& c : cases)
    {
        CharacterController& controller = Controller(Vector3f(0, 5, 0));
        // The scale changes when the controller already exists and nothing calls Create here, so
        // the kit values below also show that a scale change reaches the kit controller by itself.
        TransformOf(*controller.GetGameObject()).SetLocalScale(c.scale);
        float radius = 0, cylinder = 0;
        controller.GetScaledRadiusAndHeight(radius, cylinder);
        EXPECT_NEAR(c.radius, radius, 1e-6f) << c.scale.x;
        EXPECT_NEAR(c.cylinder, cylinder, 1e-6f) << c.scale.x;
        ASSERT_NE(nullptr, controller.GetKitController());
        EXPECT_NEAR(c.radius, controller.GetKitController()->getRadius(), 1e-6f) << c.scale.x;
        EXPECT_NEAR(c.cylinder, controller.GetKitController()->getHeight(), 1e-6f) << c.scale.x;
        const AABB bounds = controller.GetBounds();
        // Half the capsule's full height is one cap and half the cylinder: 0.9 + 0.1 = 1.0 in the
        // second row.
        EXPECT_NEAR(c.radius + c.cylinder * 0.5f, bounds.m_Extent.y, 1e-5f) << c.scale.x;
    }
}

TEST_F(CharacterControllerTest, ResetFitsTheRenderersBoundsAboveTheOrigin)
{
    Kyvex::GameObject& gameObject = NewGameObject();
    // The renderer has to be there before the controller is added, because the fitting happens as
    // the component is added.
    Add<BoundsRenderer>(gameObject).SetLocalBounds(AABB(Vector3f(0.1f, 1, -0.2f), Vector3f(0.3f, 1, 0.6f)));
    CharacterController& controller = Add<CharacterController>(gameObject);
    EXPECT_NEAR(0.4f, controller.GetRadius(), 1e-6f);  // max(0.1 + 0.3, -0.2 + 0.6)
    // Twice the top of the bounds, 2 * (1 + 1), and not their own height of 2. The cylinder below
    // is what the caps leave of it: 4 - 2 * 0.4 = 3.2.
    EXPECT_NEAR(4.0f, controller.GetHeight(), 1e-6f);
    ASSERT_NE(nullptr, controller.GetKitController());
    EXPECT_NEAR(0.4f, controller.GetKitController()->getRadius(), 1e-6f);
    EXPECT_NEAR(3.2f, controller.GetKitController()->getHeight(), 1e-6f);
}

TEST_F(CharacterControllerTest, RootMotionClimbsAStepUpToTheStepOffset)
{
    struct Case
    {
        float step;
        bool climbs;
    } const cases[] = {{0.3f, true}, {0.35f, false}};
    Ground();
    float z = 0;
    for (const Case& c : cases)
    {
        // The box is 4 long around x = 3, so its front face stands at x = 1 and its top at the
        // step's height.
        Box("Step", Vector3f(3, c.step * 0.5f, z), Vector3f(4, c.step, 2));
        CharacterController& controller = Controller(Vector3f(0, kRestHeight, z));
        // Sixty frames of 0.05 ask for 3 units in all. A controller that climbs ends well past x =
        // 1.5, on top of the box; one that is blocked stops with its axis near 1 - 0.38 = 0.62,
        // still at ground height.
        for (int frame = 0; frame < 60; ++frame)
            EXPECT_TRUE(RootMotion(controller, Vector3f(0.05f, 0, 0)));
        const Vector3f at = PositionOf(controller);
        EXPECT_NEAR(c.climbs ? kRestHeight + c.step : kRestHeight, at.y, 0.01f) << c.step;
        EXPECT_EQ(c.climbs, at.x > 1.5f) << c.step;
        // Earlier boxes and controllers stay in the scene, so the next case is set up 10 units
        // away along z.
        z += 10;
    }
}

TEST_F(CharacterControllerTest, SecondMoveInAStepPassesNoElapsedTime)
{
    CharacterController& controller = Controller(Vector3f(0, 5, 0));
    Step();
    controller.Move(Vector3f(0.1f, 0, 0));
    EXPECT_EQ(0.0f, controller.GetKitController()->getLastElapsedTime());  // the first move
    Step();
    controller.Move(Vector3f(0.1f, 0, 0));
    EXPECT_NEAR(0.02f, controller.GetKitController()->getLastElapsedTime(), 1e-6f);
    controller.Move(Vector3f(0.1f, 0, 0));
    EXPECT_EQ(0.0f, controller.GetKitController()->getLastElapsedTime());
    EXPECT_NEAR(0.3f, PositionOf(controller).x, 1e-5f);
}

TEST_F(CharacterControllerTest, TouchingBelowStopsAFallButNotARise)
{
    Ground();
    const float dt = time->GetDeltaTime();
    // With a zero frame time the expected speeds would all be zero and the comparisons below would
    // prove nothing.
    ASSERT_GT(dt, 0.0f);
    CharacterController& controller = Controller(Vector3f(0, kRestHeight + 0.5f, 0));
    EXPECT_TRUE(RootMotion(controller, Vector3f::zero));
    EXPECT_NEAR(-9.81f * dt, controller.GetFallSpeed(), 1e-5f);
    // The fall from 0.5 above the rest height takes several frames. The bound of 100 ends the loop
    // even if the ground is never touched, and the checks after it then fail.
    for (int frame = 0; frame < 100 && !(controller.GetCollisionFlags() & CharacterController::kCollidedBelow); ++frame)
        RootMotion(controller, Vector3f::zero);
    EXPECT_EQ(0.0f, controller.GetFallSpeed());
    EXPECT_NEAR(kRestHeight, PositionOf(controller).y, 0.01f);
    // Gravity upwards: the speed grows while the animation presses it down.
    GetPhysicsManager().SetGravity(Vector3f(0, 9.81f, 0));
    // With a gravity weight of 0 the animation alone moves the capsule, so its -0.1 presses it
    // onto the ground while the reversed gravity builds an upward speed. Contact below clears only
    // a downward speed, so this one survives the touch.
    RootMotion(controller, Vector3f(0, -0.1f, 0), 0.0f);
    EXPECT_EQ(unsigned(CharacterController::kCollidedBelow), controller.GetCollisionFlags());
    EXPECT_NEAR(9.81f * dt, controller.GetFallSpeed(), 1e-5f);
}

// The vertical move is (1 - w) * 0.1 + w * (-9.81 * dt * dt), with the weight w limited to 1, so a
// weight of 2 gives the same result as 1. At half weight each part counts half: 0.05 from the
// animation and half of the frame's fall. The horizontal 0.2 is never blended.
TEST_F(CharacterControllerTest, TheGravityWeightBlendsTheAnimationsVerticalMotionWithTheFall)
{
    const float dt = time->GetDeltaTime();
    struct Case
    {
        float weight;
        float rise;  // of one frame
    } const cases[] = {{0.0f, 0.1f}, {1.0f, -9.81f * dt * dt}, {0.5f, 0.05f - 0.5f * 9.81f * dt * dt}, {2.0f, -9.81f * dt * dt}};
    float z = 0;
    for (const Case& c : cases)
    {
        // Each case takes a new controller, since the fall speed carries over from frame to frame,
        // and places it 5 units further along z, clear of the earlier ones.
        CharacterController& controller = Controller(Vector3f(0, 10, z += 5));
        EXPECT_TRUE(RootMotion(controller, Vector3f(0.2f, 0.1f, 0), c.weight));
        EXPECT_NEAR(10 + c.rise, PositionOf(controller).y, 1e-5f) << c.weight;
        EXPECT_NEAR(0.2f, PositionOf(controller).x, 1e-5f) << c.weight;
        EXPECT_NEAR(0.2f / dt, controller.GetVelocity().x, 1e-3f) << c.weight;
    }
}

// Another receiver on the object (a rigid body) took the frame's motion
// first: moving again would apply it twice.
TEST_F(CharacterControllerTest, RootMotionAlreadyTakenByAnotherReceiverIsLeftAlone)
{
    CharacterController& controller = Controller(Vector3f(0, 10, 0));
    const Quaternionf before = TransformOf(*controller.GetGameObject()).GetRotation();
    const Quaternionf turned = AxisAngleToQuaternion(Vector3f(0, 1, 0), 0.5f);
    EXPECT_TRUE(RootMotion(controller, Vector3f(0.2f, 0.1f, 0), 1.0f, &turned, true));
    EXPECT_EQ(Vector3f(0, 10, 0), PositionOf(controller));
    // A quaternion and its negative are the same rotation, hence the absolute value. Had the turn
    // of 0.5 radians been applied, the product would be cos(0.25), about 0.969, far outside the
    // tolerance.
    EXPECT_NEAR(1.0f, std::fabs(Dot(before, TransformOf(*controller.GetGameObject()).GetRotation())), 1e-6f);
    EXPECT_EQ(0.0f, controller.GetFallSpeed());
}

TEST_F(CharacterControllerTest, MovingTheTransformElsewhereTeleportsTheControllerAndStopsItsFall)
{
    CharacterController& controller = Controller(Vector3f(0, 10, 0));
    controller.SetCenter(Vector3f(0, 1, 0));
    // The kit controller sits at the Transform's position plus the centre, so it is built again
    // with the new offset of 1 in y. That offset is why a teleport to y = 20 must put it at 21.
    controller.Create(nullptr);
    RootMotion(controller, Vector3f::zero);
    RootMotion(controller, Vector3f::zero);
    // Its own write kept the fall going.
    EXPECT_LT(controller.GetFallSpeed(), -0.1f);
    EXPECT_NEAR(PositionOf(controller).y + 1, controller.GetKitController()->getPosition().y, 1e-5);
    // This write comes from outside the controller and counts as a teleport: the kit controller
    // follows at once, without a move, and the fall starts again from zero.
    TransformOf(*controller.GetGameObject()).SetPosition(Vector3f(3, 20, 0));
    EXPECT_EQ(0.0f, controller.GetFallSpeed());
    EXPECT_NEAR(3.0, controller.GetKitController()->getPosition().x, 1e-6);
    EXPECT_NEAR(21.0, controller.GetKitController()->getPosition().y, 1e-6);
}

TEST_F(CharacterControllerTest, HitsReachTheScriptsWithPointNormalAndDirection)
{
    BoxCollider& ground = Ground();
    CharacterController& controller = Controller(Vector3f(0, kRestHeight + 0.05f, 0));
    // No component handles the message: nothing is made.
    RootMotion(controller, Vector3f::zero);
    EXPECT_TRUE(gMadeHits.empty());
    MessageRecorder& recorder = RecorderOn(*controller.GetGameObject());
    controller.GetGameObject()->UpdateSupportedMessages();
    // A weight of 0 keeps gravity out, so the requested move is exactly 0.2 straight down. The hit
    // reports that requested length and direction, although the capsule starts only 0.05 above its
    // rest height and is stopped much sooner.
    RootMotion(controller, Vector3f(0, -0.2f, 0), 0.0f);
    ASSERT_EQ(1u, gMadeHits.size());
    const ControllerColliderHitRecord& hit = gMadeHits[0];
    EXPECT_EQ(&ground, hit.collider);
    EXPECT_NEAR(0.0f, hit.point.y, 0.01f);
    EXPECT_NEAR(1.0f, hit.normal.y, 1e-3f);
    EXPECT_NEAR(-1.0f, hit.moveDirection.y, 1e-5f);
    EXPECT_NEAR(0.2f, hit.moveLength, 1e-5f);
    EXPECT_EQ(std::vector<std::string>{"OnControllerColliderHit"}, recorder.lines);
    // The message must carry the very address that MakeHit returned.
    EXPECT_EQ(std::vector<void*>{&gMadeHits[0]}, recorder.managedObjects);
}

TEST_F(CharacterControllerTest, CollidersOnItsChildrenAndExcludedLayersAreNotMet)
{
    Ground();
    CharacterController& controller = Controller(Vector3f(0, kRestHeight, 0));
    RecorderOn(*controller.GetGameObject());
    Box("Carried", Vector3f(0.8f, 1, 0), Vector3f(0.4f, 0.4f, 0.4f), controller.GetGameObject());
    BoxCollider& ghost = Box("Ghost", Vector3f(0, 1, 1.5f), Vector3f(2, 2, 0.2f));
    ghost.GetGameObject()->SetLayer(9);
    GetPhysicsManager().GetLayerCollisionMatrix().SetIgnoreCollision(0, 9, true);
    BoxCollider& wall = Box("Wall", Vector3f(0, 1, -1.5f), Vector3f(2, 2, 0.2f));
    // Twenty frames of 0.1 ask for 2 units, enough to pass the far face of the ghost at z = 1.6.
    for (int frame = 0; frame < 20; ++frame)
        RootMotion(controller, Vector3f(0, 0, 0.1f));
    EXPECT_GT(PositionOf(controller).z, 1.6f);  // through the ghost
    // Only the way back is examined for hits. It crosses the ghost a second time before it reaches
    // the wall, so a hit on the ghost would still show up.
    gMadeHits.clear();
    for (int frame = 0; frame < 60; ++frame)
        RootMotion(controller, Vector3f(0, 0, -0.1f));
    // The near face of the wall is at -1.5 + 0.1 = -1.4, and the axis stays the radius plus the
    // skin, 0.38, in front of it.
    EXPECT_NEAR(-1.4f + 0.38f, PositionOf(controller).z, 0.01f);  // stopped by the wall, the child came along
    bool metWall = false;
    for (const ControllerColliderHitRecord& hit : gMadeHits)
    {
        EXPECT_NE(&ghost, hit.collider);
        EXPECT_NE("Carried", hit.collider->GetGameObject()->GetName());
        metWall = metWall || hit.collider == &wall;
    }
    EXPECT_TRUE(metWall);
}

TEST_F(CharacterControllerTest, ControllersMeetUnlessTheirLayersAreExcluded)
{
    Ground();
    // The two rounds use separate pairs of controllers, 10 units apart in z, so the pair left over
    // from the first cannot interfere with the second.
    for (bool excluded : {false, true})
    {
        const float z = excluded ? 10.0f : 0.0f;
        CharacterController& mover = Controller(Vector3f(0, kRestHeight, z), "Mover");
        CharacterController& standing = Controller(Vector3f(2, kRestHeight, z), "Standing");
        RecorderOn(*mover.GetGameObject());
        standing.GetGameObject()->SetLayer(10);
        GetPhysicsManager().GetLayerCollisionMatrix().SetIgnoreCollision(0, 10, excluded);
        gMadeHits.clear();
        for (int frame = 0; frame < 60; ++frame)
            RootMotion(mover, Vector3f(0.05f, 0, 0));
        bool metStanding = false;
        for (const ControllerColliderHitRecord& hit : gMadeHits)
            metStanding = metStanding || hit.collider == &standing;
        EXPECT_EQ(!excluded, metStanding) << excluded;
        if (excluded)
        {
            // Nothing is in the way, so the full 60 * 0.05 = 3 is covered, straight through the
            // one standing at x = 2.
            EXPECT_NEAR(3.0f, PositionOf(mover).x, 1e-4f);
        }
        else
        {
            // The standing controller counts with its radius of 0.3 and the mover with radius and
            // skin, 0.38, so the axes stay 0.68 apart and the mover stops near x = 1.32.
            EXPECT_NEAR(2.0f - 0.3f - 0.38f, PositionOf(mover).x, 0.01f);
        }
    }
}

TEST_F(CharacterControllerTest, WithoutAKitControllerTheMotionIsTakenAndGoesNowhere)
{
    CharacterController& controller = Controller(Vector3f(0, 5, 0));
    // A skin of 0 makes the next Create refuse, which leaves an enabled component without a kit
    // controller. The capture around that call takes up the expected error message.
    controller.SetSkinWidth(0);
    {
        LogCapture log;
        controller.Create(nullptr);
    }
    ASSERT_EQ(nullptr, controller.GetKitController());
    EXPECT_EQ(0u, controller.Move(Vector3f(1, 0, 0)));
    // Handled, so the Animator does not move the object either; the
    // rotation is applied and the fall speed builds up.
    const Quaternionf turned = AxisAngleToQuaternion(Vector3f(0, 1, 0), 0.5f);
    AnimatorMoveData record;
    record.deltaPosition = Vector3f(1, 0, 0);
    record.rotation = turned;
    record.gravityWeight = 1.0f;
    MessageData data;
    data.type = kMessageParameterAnimatorMove;
    data.data.record = &record;
    controller.GetGameObject()->SendMessage(kOnAnimatorMoveBuiltin, data);
    EXPECT_TRUE(record.handled);
    EXPECT_EQ(Vector3f(0, 5, 0), PositionOf(controller));
    EXPECT_NEAR(1.0f, std::fabs(Dot(turned, TransformOf(*controller.GetGameObject()).GetRotation())), 1e-6f);
    EXPECT_LT(controller.GetFallSpeed(), 0.0f);
    // A disabled one as well.
    CharacterController& disabled = Controller(Vector3f(0, 5, 0), "Disabled");
    disabled.SetEnabled(false);
    EXPECT_EQ(nullptr, disabled.GetKitController());
    // Unlike the enabled component above, a disabled one leaves the record unhandled.
    EXPECT_FALSE(RootMotion(disabled, Vector3f(1, 0, 0)));
}

// Hit messages run script code in the middle of a move, and that code may take the kit controller
// away. The move has to notice this once the scripts return: the Transform is not written and the
// collision flags stay 0.
TEST_F(CharacterControllerTest, AScriptDisablingItDuringTheHitsEndsTheMove)
{
    Ground();
    CharacterController& controller = Controller(Vector3f(0, kRestHeight + 0.05f, 0));
    MessageRecorder& recorder = RecorderOn(*controller.GetGameObject());
    recorder.onMessage = [&](MessageRecorder&) { controller.SetEnabled(false); };
    const Vector3f before = PositionOf(controller);
    RootMotion(controller, Vector3f(0, -0.2f, 0), 0.0f);
    EXPECT_EQ(nullptr, controller.GetKitController());
    EXPECT_EQ(before, PositionOf(controller));
    EXPECT_EQ(0u, controller.GetCollisionFlags());
}

// Version 1 data, whose slope limit may be steeper than 45 degrees.
struct StoredControllerV1
{
    float height = 2, radius = 0.3f, slope = 70, step = 0.3f, skin = 0.08f, minMove = 0;
    Vector3f center;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(1);
        bool trigger = false, enabled = true;
        PPtr<PhysicMaterial> material;
        transfer.Transfer(material, "m_Material");
        transfer.Transfer(trigger, "m_IsTrigger");
        transfer.Transfer(enabled, "m_Enabled");
        // The two bools are shorter than the four-byte floats that follow, so the stream is padded
        // here to bring the floats back to their alignment.
        transfer.Align();
        transfer.Transfer(height, "m_Height");
        transfer.Transfer(radius, "m_Radius");
        transfer.Transfer(slope, "m_SlopeLimit");
        transfer.Transfer(step, "m_StepOffset");
        transfer.Transfer(skin, "m_SkinWidth");
        transfer.Transfer(minMove, "m_MinMoveDistance");
        transfer.Transfer(center, "m_Center");
    }
};

TEST_F(CharacterControllerTest, StoredFormAndOlderSlopeLimits)
{
    CharacterController& controller = New<CharacterController>();
    for (const char* path : {"m_Height", "m_Radius", "m_SlopeLimit", "m_StepOffset", "m_SkinWidth"})
        EXPECT_EQ(0x800u, FindRunningField(controller, path).metaFlags & 0x800u) << path;
    EXPECT_EQ(0u, FindRunningField(controller, "m_MinMoveDistance").metaFlags & 0x800u);
    EXPECT_EQ(0x200000u, FindRunningField(controller, "m_Center").metaFlags & 0x200000u);
    EXPECT_TRUE(FindRunningField(controller, "m_Center.z").found);
    StoredControllerV1 stored;
    SafeReadStored(stored, controller);
    // Data of version 1 has its slope limit capped at 45 when read: the stored 70 becomes 45,
    // while the 30 below is under the cap and is kept. Reading into the same controller again also
    // shows that the capped value does not linger.
    EXPECT_EQ(45.0f, controller.GetSlopeLimit());
    stored.slope = 30;
    SafeReadStored(stored, controller);
    EXPECT_EQ(30.0f, controller.GetSlopeLimit());
}
} // namespace
