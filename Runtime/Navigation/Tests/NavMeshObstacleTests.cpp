// NavMeshObstacle: movement tracking (the carve version and the moving
// state), the clamps, the fits to the renderer bounds, the old stored
// layouts, the velocity message and the warning for an agent beside it.
#include <cmath>

#include "Runtime/Navigation/NavMeshAgent.h"
#include "Runtime/Navigation/NavMeshObstacle.h"
#include "Runtime/Navigation/Tests/NavigationTestSupport.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/Tests/Managers/TransferTestSupport.h"
#include "Runtime/Player/GameObjects/GameObjectUtility.h"

namespace
{
// Drives a NavMeshObstacle by hand, without a game loop: a test builds an object, changes fields
// or the transform and then calls the method under test. The movement tests depend on the order of
// calls, since the first UpdateMovement stores a snapshot and later ones compare the transform
// with it, raising the carve version when a change is accepted. The stored-layout structs serve as
// the source of a read into a live obstacle, which converts their fields to extents and centre.
class NavMeshObstacleTest : public NavComponentTest
{
protected:
    NavMeshObstacle& NewObstacle(const Vector3f& position = Vector3f::zero)
    {
        return Get<NavMeshObstacle>(NewObject(position, "NavMeshObstacle"));
    }
    // The offset is added to the current position, so successive moves accumulate and a test can
    // approach a threshold in small steps.
    static void Move(NavMeshObstacle& obstacle, const Vector3f& by)
    {
        Transform& transform = TransformOf(*obstacle.GetGameObject());
        transform.SetPosition(transform.GetPosition() + by);
    }
};

// The version rises both when the obstacle starts moving, so that its old hole can go, and when it
// has come to rest and carves again. The order of the steps matters, as each one continues from
// the timer and snapshot the last one left.
TEST_F(NavMeshObstacleTest, CarvingOnlyWhenStationaryFollowsTheTimeline)
{
    NavMeshObstacle& obstacle = NewObstacle();
    obstacle.m_Carve = true;  // threshold 0.1, time 0.5, drift limit 0.01
    struct Step
    {
        const char* what;
        float moveX;
        bool moving;
        int version;
    };
    // Each step lasts 0.2 s. The drift of 0.02 exceeds the limit of 0.01 and sets the timer back
    // to zero; the next three steps then give 0.2, 0.4 and 0.6 s, and the last of these passes
    // 0.5.
    const Step steps[] = {
        {"first update takes the shape", 0.0f, false, 1},
        {"a move of 0.2 starts moving", 0.2f, true, 2},
        {"standing 0.2 s", 0.0f, true, 2},
        {"a drift of 0.02 restarts the timer", 0.02f, true, 2},
        {"standing 0.2 s", 0.0f, true, 2},
        {"a drift of 0.005 does not count: 0.4 s", 0.005f, true, 2},
        {"standing more than 0.5 s: carves again", 0.0f, false, 3},
        {"a move of 0.05 is below the threshold", 0.05f, false, 3},
    };
    for (const Step& step : steps)
    {
        Move(obstacle, Vector3f(step.moveX, 0.0f, 0.0f));
        obstacle.UpdateMovement(0.2f);
        EXPECT_EQ(obstacle.IsMoving(), step.moving) << step.what;
        EXPECT_EQ(obstacle.GetCarveVersion(), step.version) << step.what;
        EXPECT_EQ(obstacle.ShouldCarve(), !step.moving) << step.what;
    }
}

TEST_F(NavMeshObstacleTest, WithoutStationaryCarvingOnlyMovesPastTheThresholdCount)
{
    NavMeshObstacle& obstacle = NewObstacle();
    obstacle.m_Carve = true;
    obstacle.m_CarveOnlyStationary = false;
    obstacle.UpdateMovement(0.1f);
    EXPECT_EQ(obstacle.GetCarveVersion(), 1);
    // The distance is measured from the last accepted snapshot, not from the last update: 0.05
    // stays below 0.1, but the later 0.06 brings the sum to 0.11 and counts.
    Move(obstacle, Vector3f(0.05f, 0.0f, 0.0f));
    obstacle.UpdateMovement(0.1f);
    EXPECT_EQ(obstacle.GetCarveVersion(), 1);
    EXPECT_NE(obstacle.GetChangeFlags(), 0u);  // no new snapshot
    Move(obstacle, Vector3f(0.06f, 0.0f, 0.0f));
    obstacle.UpdateMovement(0.1f);
    EXPECT_EQ(obstacle.GetCarveVersion(), 2);
    // With stationary carving off, an accepted move goes straight to a new version and the moving
    // state is not entered.
    EXPECT_FALSE(obstacle.IsMoving());
}

TEST_F(NavMeshObstacleTest, ARotationCountsByTheAngleTimesTheShapeSize)
{
    NavMeshObstacle& obstacle = NewObstacle();
    obstacle.m_Extents = Vector3f(1.0f, 1.0f, 1.0f);  // box: snapshot size^2 3
    // Takes the snapshot with the unrotated transform; HasMoved compares against it, so this must
    // come before the rotation.
    obstacle.UpdateMovement(0.1f);
    TransformOf(*obstacle.GetGameObject()).SetRotation(AxisAngleToQuaternion(Vector3f::yAxis, 0.05f));
    // 0.05^2 x 3 x |(1, 1, 1)|^2 = 0.0225 > 0.1^2
    EXPECT_TRUE(obstacle.HasMoved(0.1f));
    // The rotation is worth a move of 0.15, the root of 0.0225, and 0.16^2 = 0.0256 is already
    // larger.
    EXPECT_FALSE(obstacle.HasMoved(0.16f));
}

TEST_F(NavMeshObstacleTest, CheckConsistencyCorrectsShapeExtentsAndTimes)
{
    NavMeshObstacle& obstacle = NewObstacle();
    obstacle.m_Shape = 7;
    // One zero, one negative and one valid extent: the first two are raised to the small positive
    // minimum, the third must pass unchanged.
    obstacle.m_Extents = Vector3f(0.0f, -1.0f, 2.0f);
    obstacle.m_MoveThreshold = -1.0f;
    // NaN compares false with everything, so a clamp has to be written to catch it; here it must
    // end as 0.
    obstacle.m_TimeToStationary = std::nanf("");
    obstacle.CheckConsistency();
    EXPECT_EQ(obstacle.m_Shape, kNavMeshCarveShapeCapsule);
    EXPECT_EQ(obstacle.m_Extents.x, 1e-5f);
    EXPECT_EQ(obstacle.m_Extents.y, 1e-5f);
    EXPECT_EQ(obstacle.m_Extents.z, 2.0f);
    EXPECT_EQ(obstacle.m_MoveThreshold, 0.0f);
    EXPECT_EQ(obstacle.m_TimeToStationary, 0.0f);
}

TEST_F(NavMeshObstacleTest, FitsToTheRendererBoundsRoundToThousandths)
{
    Kyvex::GameObject& gameObject = NewObject(Vector3f::zero, "BoundsRenderer");
    // The bounds are set before the obstacle is added, because adding it fits it to the renderer
    // at once.
    Get<BoundsRenderer>(gameObject).SetLocalBounds(
        AABB(Vector3f(0.10004f, 0.5f, 0.0f), Vector3f(0.30004f, 0.9f, 0.2f)));
    AddComponentsByName(gameObject, "NavMeshObstacle", nullptr);
    NavMeshObstacle& obstacle = Get<NavMeshObstacle>(gameObject);
    // The tolerance of 1e-6 is far below the 4e-5 that rounding removes, so an unrounded 0.10004
    // would fail.
    EXPECT_NEAR(obstacle.m_Center.x, 0.1f, 1e-6f);
    EXPECT_NEAR(obstacle.m_Extents.x, 0.3f, 1e-6f);  // a box
    EXPECT_NEAR(obstacle.m_Extents.z, 0.2f, 1e-6f);
    obstacle.m_Shape = kNavMeshCarveShapeCapsule;
    // A changed shape does not refit by itself. For a capsule x and z share one radius, the larger
    // of 0.3 and 0.2, while y stays 0.9.
    obstacle.ResetUsingContext();
    EXPECT_NEAR(obstacle.m_Extents.x, 0.3f, 1e-6f);
    EXPECT_NEAR(obstacle.m_Extents.y, 0.9f, 1e-6f);
    EXPECT_NEAR(obstacle.m_Extents.z, 0.3f, 1e-6f);
    NavLogRecorder log;
    obstacle.m_Shape = 5;
    obstacle.ResetUsingContext();
    EXPECT_EQ(log.Count("Unknown NavMeshObstacle shape"), 1u);
    // An unknown shape leaves the extents of the capsule fit in place; a fit as a box would have
    // put z back to 0.2.
    EXPECT_NEAR(obstacle.m_Extents.z, 0.3f, 1e-6f);
}

// The two older stored layouts.
struct VersionOneObstacle
{
    // The radius is taken over as it is, while the height of 3 is halved to an extent of 1.5 and
    // also lifts the centre to 1.5.
    float m_Radius = 0.4f;
    float m_Height = 3.0f;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(1);
        transfer.Transfer(m_Radius, "m_Radius");
        transfer.Transfer(m_Height, "m_Height");
    }
};
struct VersionTwoObstacle
{
    int m_Shape = 0;
    // How this is read depends on the shape: a capsule keeps x as its radius and halves y alone, a
    // box halves the three sides.
    Vector3f m_Size = Vector3f(1.0f, 2.0f, 1.0f);
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(m_Shape, "m_Shape");
        transfer.Transfer(m_Size, "m_Size");
    }
};

TEST_F(NavMeshObstacleTest, OlderLayoutsReadIntoExtentsAndCentre)
{
    NavMeshObstacle& obstacle = NewObstacle();
    VersionTwoObstacle capsule;
    SafeReadStored(capsule, "NavMeshObstacle", obstacle);
    // The size (1, 2, 1) turns into radius 1 and half height 1, with the centre raised by that
    // half height.
    EXPECT_EQ(obstacle.m_Extents, Vector3f(1.0f, 1.0f, 1.0f));
    EXPECT_EQ(obstacle.m_Center.y, 1.0f);
    EXPECT_FALSE(obstacle.m_CarveOnlyStationary);

    VersionTwoObstacle box;
    box.m_Shape = 1;
    box.m_Size = Vector3f(2.0f, 4.0f, 6.0f);
    SafeReadStored(box, "NavMeshObstacle", obstacle);
    EXPECT_EQ(obstacle.m_Extents, Vector3f(1.0f, 2.0f, 3.0f));

    VersionOneObstacle old;
    SafeReadStored(old, "NavMeshObstacle", obstacle);
    // The oldest layout stores no shape, so the conversion has to set the capsule itself; the
    // obstacle was last read as a box.
    EXPECT_EQ(obstacle.m_Shape, kNavMeshCarveShapeCapsule);
    EXPECT_FLOAT_EQ(obstacle.m_Extents.x, 0.4f);
    EXPECT_FLOAT_EQ(obstacle.m_Extents.y, 1.5f);
    EXPECT_FLOAT_EQ(obstacle.m_Center.y, 1.5f);
}

TEST_F(NavMeshObstacleTest, AsksForVelocityMessagesAndKeepsTheLastVelocity)
{
    NavMeshObstacle& obstacle = NewObstacle();
    EXPECT_EQ(obstacle.GetSupportedMessages(), 32u);
    // The object's mask combines the requests of its components, hence the test of a single bit
    // instead of equality.
    EXPECT_NE(obstacle.GetGameObject()->GetSupportedMessages() & 32u, 0u);  // physics sends to such objects
    Vector3f velocity(1.0f, 0.0f, -2.0f);
    MessageData data;
    data.type = kMessageParameterVelocityChange;
    // The message carries the address of the local variable, so velocity has to outlive the send.
    data.data.record = &velocity;
    obstacle.GetGameObject()->SendMessage(kOnDidVelocityChange, data);
    EXPECT_EQ(obstacle.GetVelocity(), velocity);
}

TEST_F(NavMeshObstacleTest, TheCarveShapeIsTheScaledWorldBox)
{
    NavMeshObstacle& obstacle = NewObstacle(Vector3f(1.0f, 0.0f, 2.0f));
    obstacle.m_Center = Vector3f(0.0f, 1.0f, 0.0f);
    // The negative z scale shows that extents use the absolute scale: 0.5 x (2, 1, |-1|) = (1,
    // 0.5, 0.5). The bounds are the centre minus and plus these.
    TransformOf(*obstacle.GetGameObject()).SetLocalScale(Vector3f(2.0f, 1.0f, -1.0f));
    NavMeshCarveShape shape;
    obstacle.GetCarveShape(shape);
    EXPECT_EQ(shape.shape, kNavMeshCarveShapeBox);
    // Added from code without a renderer: a box of half size 0.5.
    EXPECT_EQ(shape.extents, Vector3f(1.0f, 0.5f, 0.5f));
    EXPECT_EQ(shape.center, Vector3f(1.0f, 1.0f, 2.0f));
    EXPECT_EQ(shape.bounds.m_Min, Vector3f(0.0f, 0.5f, 1.5f));
    EXPECT_EQ(shape.bounds.m_Max, Vector3f(2.0f, 1.5f, 2.5f));
    obstacle.m_Shape = kNavMeshCarveShapeCapsule;  // radius 0.5 x max(2, 1)
    EXPECT_EQ(obstacle.GetScaledExtents(), Vector3f(1.0f, 0.5f, 1.0f));
}

TEST_F(NavMeshObstacleTest, AnAgentAndAnObstacleTogetherAreWarnedAboutButBothRegister)
{
    // The recorder has to exist before the object, since the warning is logged while the
    // components are being added.
    NavLogRecorder log;
    Kyvex::GameObject& gameObject = NewObject(Vector3f::zero, "NavMeshObstacle", "NavMeshAgent");
    EXPECT_EQ(log.Count("NavMeshAgent and NavMeshObstacle components are active at the same time. This can lead to "
                        "errorneous behavior."),
              1u);
    EXPECT_NE(Get<NavMeshObstacle>(gameObject).ManagerIndex(), -1);
    EXPECT_NE(Get<NavMeshAgent>(gameObject).ManagerIndex(), -1);
    // Disabling takes the obstacle out of the manager's list although the component stays on the
    // object.
    Get<NavMeshObstacle>(gameObject).SetEnabled(false);
    EXPECT_TRUE(manager().GetObstacles().empty());
}
}  // namespace
