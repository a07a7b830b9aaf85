// NavMeshAgent: the clamps, the crowd parameters, entering the crowd (and
// the two refusals), following transform changes, the heading turn of the
// write-back and the fit to the renderer bounds.
#include <cmath>

#include "Runtime/Foundation/Math/Rotations.h"
#include "Runtime/Navigation/NavMeshAgent.h"
#include "Runtime/Navigation/NavMeshAreas.h"
#include "Runtime/Navigation/Runtime/Crowd.h"
#include "Runtime/Navigation/Tests/NavigationTestSupport.h"
#include "Runtime/Objects/Managers/ManagerContext.h"
#include "Runtime/Player/GameObjects/GameObjectUtility.h"

namespace
{
class NavMeshAgentTest : public NavComponentTest
{
protected:
    // The agent tries to enter the crowd while the component is being added, so a test that needs
    // it there loads the mesh first.
    NavMeshAgent& NewAgent(const Vector3f& position)
    {
        return Get<NavMeshAgent>(NewObject(position, "NavMeshAgent"));
    }
    // The agent must be in the crowd, since neither the crowd nor its handle is checked here; the
    // tests assert InCrowd() before calling. The reference is writable, which lets the heading
    // tests set a velocity directly.
    dtCrowdMember& Member(const NavMeshAgent& agent) { return *manager().GetCrowd()->agentAt(agent.GetCrowdHandle()); }
};

TEST_F(NavMeshAgentTest, CheckConsistencyClampsWhatFilesMayHold)
{
    struct Case
    {
        int priority;
        int avoidance;
        float radius;
        int expectedPriority;
        // The crowd counts priorities the other way round, as 99 minus the clamped value: 150 is
        // clamped to 99 and becomes 0, -3 is clamped to 0 and becomes 99, and 50 becomes 49.
        uint8_t crowdPriority;
        // Types are held within 0 to 4, so 7 becomes 4 and -2 becomes 0.
        int expectedAvoidance;
        // Zero and negative radii are raised to a tiny positive value, so the radius never reaches
        // the crowd as zero.
        float expectedRadius;
    };
    const Case cases[] = {
        {150, 4, 0.5f, 99, 0, 4, 0.5f},
        {-3, 2, 0.0f, 0, 99, 2, 1e-5f},
        {50, 7, -1.0f, 50, 49, 4, 1e-5f},
        {50, -2, 0.3f, 50, 49, 0, 0.3f},
    };
    // One agent serves all rows, as each row sets all three fields again. No mesh is loaded, so
    // the parameters are built for an agent outside the crowd.
    NavMeshAgent& agent = NewAgent(Vector3f::zero);
    for (const Case& c : cases)
    {
        agent.m_AvoidancePriority = c.priority;
        agent.m_ObstacleAvoidanceType = c.avoidance;
        agent.m_Radius = c.radius;
        agent.CheckConsistency();
        EXPECT_EQ(agent.m_AvoidancePriority, c.expectedPriority);
        EXPECT_EQ(agent.m_ObstacleAvoidanceType, c.expectedAvoidance);
        EXPECT_FLOAT_EQ(agent.m_Radius, c.expectedRadius);
        const dtCrowdMemberParams params = agent.BuildCrowdParameters();
        EXPECT_EQ(params.priority, c.crowdPriority) << c.priority;
        EXPECT_EQ(params.avoidanceType, c.expectedAvoidance);
        // The avoidance flag follows the clamped type and is off for type 0, which is why -2 turns
        // avoidance off as well.
        EXPECT_EQ((params.updateFlags & kCrowdUpdateAvoid) != 0, c.expectedAvoidance != 0);
    }
    // Every ordered comparison with NaN is false, so a plain "less than zero" clamp would let it
    // through. The speed has to come out as 0 all the same.
    agent.m_Speed = std::nanf("");
    agent.m_AngularSpeed = -5.0f;
    agent.CheckConsistency();
    EXPECT_EQ(agent.m_Speed, 0.0f);
    EXPECT_EQ(agent.m_AngularSpeed, 0.0f);
}

TEST_F(NavMeshAgentTest, TheCrowdGetsTheSizeTimesTheWorldScale)
{
    NavMeshAgent& agent = NewAgent(Vector3f::zero);
    TransformOf(*agent.GetGameObject()).SetLocalScale(Vector3f(2.0f, 1.0f, 3.0f));
    agent.m_Radius = 0.5f;
    agent.m_Height = 2.0f;
    const dtCrowdMemberParams params = agent.BuildCrowdParameters();
    // The radius takes the factor 3, the larger of the two horizontal scales, giving 0.5 * 3 =
    // 1.5. The height takes the y scale of 1 and stays 2.
    EXPECT_FLOAT_EQ(params.radius, 1.5f);
    EXPECT_FLOAT_EQ(params.height, 2.0f);
}

TEST_F(NavMeshAgentTest, WithoutAMeshTheAgentStaysRegisteredAndEntersAfterTheNextLoad)
{
    // Has to exist before the agent, because the error is logged while the component is being
    // added.
    NavLogRecorder log;
    NavMeshAgent& agent = NewAgent(Vector3f(2.0f, 0.0f, 2.0f));
    EXPECT_EQ(log.Count("Failed to create agent because there is no valid NavMesh"), 1u);
    EXPECT_EQ(manager().GetAgents().size(), 1u);
    EXPECT_FALSE(agent.InCrowd());
    ASSERT_EQ(LoadFlatMesh(), 1);
    EXPECT_TRUE(agent.InCrowd());
    EXPECT_FLOAT_EQ(Member(agent).npos[0], 2.0f);
    EXPECT_FLOAT_EQ(Member(agent).npos[2], 2.0f);
    // Takes the number LoadFlatMesh() returned. Unloading ends the crowd membership but not the
    // registration with the manager, which is what lets a later load pick the agent up.
    manager().UnloadData(1);
    EXPECT_FALSE(agent.InCrowd());
    EXPECT_EQ(manager().GetAgents().size(), 1u);
}

TEST_F(NavMeshAgentTest, EnteringTheCrowdCopiesTheProjectAreaCosts)
{
    // The table goes into its manager slot before the agent is created, since the costs are copied
    // when the agent enters the crowd.
    auto* table = static_cast<NavMeshAreas*>(Object::CreateByClassID(NavMeshAreas::kClassID, 0, kMemBaseObject));
    table->ResetToDefaults();
    GetManagerContext().SetManager(kNavMeshAreasSlot, table);
    ASSERT_EQ(LoadFlatMesh(), 1);
    const NavMeshAgent& agent = NewAgent(Vector3f(2.0f, 0.0f, 2.0f));
    ASSERT_TRUE(agent.InCrowd());
    const dtQueryFilter& filter = manager().GetCrowd()->filterOf(agent.GetCrowdHandle());
    EXPECT_EQ(filter.areaCost[2], 2.0f);
    EXPECT_EQ(filter.areaCost[31], 1.0f);
    // The slot is emptied before the table is deleted, so the context is not left with a pointer
    // to a freed object.
    GetManagerContext().SetManager(kNavMeshAreasSlot, nullptr);
    DeleteSingleObject(table);
}

TEST_F(NavMeshAgentTest, AnAgentFarFromTheMeshIsRefusedWithItsInstanceId)
{
    ASSERT_EQ(LoadFlatMesh(), 1);
    NavLogRecorder log;
    NavMeshAgent& agent = NewAgent(Vector3f(100.0f, 0.0f, 100.0f));
    EXPECT_EQ(log.Count("Failed to create agent because it is not close enough to the NavMesh"), 1u);
    EXPECT_FALSE(agent.InCrowd());
    // Disabling has to unregister an agent that never entered the crowd as well; index -1 means
    // that the manager no longer lists it.
    agent.SetEnabled(false);
    EXPECT_TRUE(manager().GetAgents().empty());
    EXPECT_EQ(agent.ManagerIndex(), -1);
}

TEST_F(NavMeshAgentTest, MovingTheTransformTeleportsTheCrowdAgentAndScalingResizesIt)
{
    ASSERT_EQ(LoadFlatMesh(), 1);
    NavMeshAgent& agent = NewAgent(Vector3f(1.0f, 0.0f, 1.0f));
    ASSERT_TRUE(agent.InCrowd());
    Transform& transform = TransformOf(*agent.GetGameObject());
    // No crowd update runs between the setter and the checks, so the teleport has to happen as
    // part of the transform change.
    transform.SetPosition(Vector3f(3.0f, 0.0f, 2.5f));
    EXPECT_FLOAT_EQ(Member(agent).npos[0], 3.0f);
    EXPECT_FLOAT_EQ(Member(agent).npos[2], 2.5f);
    // The sizes sent to the crowd are rebuilt from the default radius 0.5 and height 2, each times
    // 2.
    transform.SetLocalScale(Vector3f(2.0f, 2.0f, 2.0f));
    EXPECT_FLOAT_EQ(Member(agent).params.radius, 1.0f);
    EXPECT_FLOAT_EQ(Member(agent).params.height, 4.0f);
}

TEST_F(NavMeshAgentTest, ANewBaseOffsetLiftsThePivotAboveTheCrowdAgent)
{
    ASSERT_EQ(LoadFlatMesh(), 1);
    NavMeshAgent& agent = NewAgent(Vector3f(1.0f, 0.0f, 1.0f));
    ASSERT_TRUE(agent.InCrowd());
    Transform& transform = TransformOf(*agent.GetGameObject());
    transform.SetLocalScale(Vector3f(1.0f, 2.0f, 1.0f));
    // The setter moves the transform, and a moved transform normally teleports the crowd agent, as
    // the test above shows. This move must not be fed back that way, or the agent would leave its
    // place.
    agent.SetBaseOffset(0.75f);
    // The feet point (local (0, -0.75, 0), 1.5 m below the pivot at this
    // scale) stays where the crowd agent stands, which does not move.
    EXPECT_NEAR(transform.GetPosition().y, Member(agent).npos[1] + 1.5f, 1e-5f);
    EXPECT_NEAR(transform.GetPosition().x, 1.0f, 1e-5f);
    EXPECT_NEAR(Member(agent).npos[0], 1.0f, 1e-5f);
    EXPECT_NEAR(Member(agent).npos[2], 1.0f, 1e-5f);
}

TEST_F(NavMeshAgentTest, TheHeadingTurnsAtTheAngularSpeedAndNeverPastTheTarget)
{
    ASSERT_EQ(LoadFlatMesh(), 1);
    NavMeshAgent& agent = NewAgent(Vector3f(2.0f, 0.0f, 2.0f));
    ASSERT_TRUE(agent.InCrowd());
    Transform& transform = TransformOf(*agent.GetGameObject());
    // The velocity is written straight into the member and the crowd is not stepped, so the turn
    // comes from UpdateTransform alone. Heading from +z to +x is a yaw of pi / 2.
    Member(agent).vel[0] = 1.0f;  // facing +z, moving along +x
    const float dt = 0.1f;
    // The most one frame may turn: 2.0944 * 0.1, about 0.209 rad.
    const float maxStep = 2.0944f * dt;
    float previous = 0.0f;
    // The rate is the angular speed while the turn is far, then slows with it.
    for (int frame = 0; frame < 80; ++frame)
    {
        EXPECT_EQ(agent.UpdateTransform(transform, dt), unsigned(kAgentUpdatePosition | kAgentUpdateRotation));
        const float yaw = agent.GetYawCache();
        EXPECT_LE(yaw - previous, maxStep + 1e-5f);
        // Checked in every frame, because an overshoot that swung back later would not show in the
        // final yaw.
        EXPECT_LE(yaw, 1.5707964f + 1e-6f);
        if (frame == 0)
        {
            EXPECT_NEAR(yaw, maxStep, 1e-5f);
        }
        previous = yaw;
    }
    // At full rate the quarter turn would take about 1.571 / 0.209 = 7.5 frames. The remaining
    // frames of the 80 give the slowing approach time to settle within the tolerance.
    EXPECT_NEAR(previous, 1.5707964f, 1e-5f);
    EXPECT_NEAR(QuaternionToEuler(transform.GetRotation()).y, 1.5707964f, 1e-4f);
}

TEST_F(NavMeshAgentTest, ASquaredSpeedOfExactlyTheThresholdKeepsTheHeading)
{
    ASSERT_EQ(LoadFlatMesh(), 1);
    NavMeshAgent& agent = NewAgent(Vector3f(2.0f, 0.0f, 2.0f));
    ASSERT_TRUE(agent.InCrowd());
    // A velocity whose squared horizontal length is the threshold exactly, in float.
    const float vx = 0.01f;
    // The square root is rounded, so squaring it again may miss the threshold by a few units in
    // the last place. The two loops step vz up and then down one float at a time, and their limit
    // of 64 steps keeps them from running on if no float fits.
    float vz = std::sqrt(NavMeshAgent::kTurnSpeedThreshold - vx * vx);
    for (int i = 0; i < 64 && vx * vx + vz * vz < NavMeshAgent::kTurnSpeedThreshold; ++i)
        vz = std::nextafter(vz, 1.0f);
    for (int i = 0; i < 64 && vx * vx + vz * vz > NavMeshAgent::kTurnSpeedThreshold; ++i)
        vz = std::nextafter(vz, 0.0f);
    ASSERT_EQ(vx * vx + vz * vz, NavMeshAgent::kTurnSpeedThreshold);
    Member(agent).vel[0] = vx;
    Member(agent).vel[2] = vz;
    agent.UpdateTransform(TransformOf(*agent.GetGameObject()), 0.1f);
    EXPECT_EQ(agent.GetYawCache(), 0.0f);
    // The next larger float lifts the squared speed over the threshold, and the heading starts to
    // turn. Together with the check above this pins the comparison to strictly greater.
    Member(agent).vel[2] = std::nextafter(vz, 1.0f);
    agent.UpdateTransform(TransformOf(*agent.GetGameObject()), 0.1f);
    EXPECT_GT(agent.GetYawCache(), 0.0f);
}

TEST_F(NavMeshAgentTest, AddedFromCodeItFitsTheRendererBounds)
{
    Kyvex::GameObject& gameObject = NewObject(Vector3f::zero, "BoundsRenderer");
    Get<BoundsRenderer>(gameObject).SetLocalBounds(AABB(Vector3f(0.0f, 1.0f, 0.0f), Vector3f(0.4f, 1.0f, 0.3f)));
    // The bounds are set before this call because the fit happens when the component is added. The
    // radius of 0.4 is the larger of the horizontal values 0.4 and 0.3.
    AddComponentsByName(gameObject, "NavMeshAgent", nullptr);
    const NavMeshAgent& agent = Get<NavMeshAgent>(gameObject);
    EXPECT_FLOAT_EQ(agent.m_Radius, 0.4f);
    EXPECT_FLOAT_EQ(agent.m_Height, 4.0f);
    EXPECT_FLOAT_EQ(agent.m_BaseOffset, 2.0f);
    // An object without a renderer has nothing to fit, so the agent keeps its default size.
    const NavMeshAgent& bare = NewAgent(Vector3f::zero);
    EXPECT_FLOAT_EQ(bare.m_Radius, 0.5f);
    EXPECT_FLOAT_EQ(bare.m_Height, 2.0f);
    EXPECT_FLOAT_EQ(bare.m_BaseOffset, 0.0f);
}
}  // namespace
