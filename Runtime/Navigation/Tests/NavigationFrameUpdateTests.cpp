// The runtime manager's two frame steps: the write-back split and its
// notifications, a paused frame, a frame without data, agents nested under
// agents, agents kept on a re-created link, and obstacles switching between
// carving and avoidance.
#include <array>

#include "Runtime/Navigation/NavMeshAgent.h"
#include "Runtime/Navigation/NavMeshObstacle.h"
#include "Runtime/Navigation/OffMeshLink.h"
#include "Runtime/Navigation/Runtime/Crowd.h"
#include "Runtime/Navigation/Tests/NavigationTestSupport.h"

namespace
{
// Adds access to the crowd's own agents, so that a test can compare the simulated position with
// the one written to the Transform.
class NavigationFrameUpdateTest : public NavComponentTest
{
protected:
    NavMeshAgent& NewAgent(const Vector3f& position, const char* second = nullptr)
    {
        return Get<NavMeshAgent>(NewObject(position, "NavMeshAgent", second));
    }
    // Reads the simulated position straight from the crowd, not from the Transform, so it shows
    // where an agent is even when nothing has been written back. The agent must hold a valid crowd
    // handle.
    Vector3f CrowdPosition(const NavMeshAgent& agent)
    {
        const float* p = manager().GetCrowd()->agentAt(agent.GetCrowdHandle())->npos;
        return Vector3f(p[0], p[1], p[2]);
    }
    // Passes the address of x as an array of three floats, which relies on y and z following it in
    // memory. A failed assertion here returns from this helper only, and the calling test goes on.
    void MoveTo(const NavMeshAgent& agent, const Vector3f& target)
    {
        ASSERT_TRUE(manager().GetCrowd()->setMoveTarget(agent.GetCrowdHandle(), &target.x));
    }
};

TEST_F(NavigationFrameUpdateTest, WriteBackJobsAreOnePerStartedTenAgentsAtMostSixteen)
{
    struct Case
    {
        int agents;
        std::vector<int> blocks;
    };
    // 200 agents are capped at 16 jobs: 200 / 16 is 12 with 8 left over, and the last eight blocks
    // take one more each, 8 * 12 + 8 * 13 = 200.
    std::vector<int> twoHundred(8, 12);
    twoHundred.insert(twoHundred.end(), 8, 13);
    // Below the cap the job count is agents / 10 + 1 in whole numbers: 9 gives one job, 10 gives
    // two and 21 gives three. No agents still give one job with an empty block.
    const Case cases[] = {{10, {5, 5}}, {9, {9}}, {200, twoHundred}, {0, {0}}, {21, {7, 7, 7}}};
    for (const Case& c : cases)
    {
        std::array<int, NavMeshRuntimeManager::kMaxAgentJobs> blocks{};
        // Only the first `jobs` entries of the array are compared, since the rest belong to no
        // job.
        const int jobs = NavMeshRuntimeManager::SplitAgentJobs(c.agents, blocks);
        EXPECT_EQ(std::vector<int>(blocks.begin(), blocks.begin() + jobs), c.blocks) << c.agents;
    }
}

TEST_F(NavigationFrameUpdateTest, AFrameWritesEveryAgentBackAndNotifiesOncePerMovedAgent)
{
    ASSERT_EQ(LoadFlatMesh(3, 3), 1);
    std::vector<NavMeshAgent*> agents;
    for (int i = 0; i < 10; ++i)
        agents.push_back(&NewAgent(Vector3f(1.0f + float(i), 0.0f, 1.0f), "NavTransformListener"));
    Kyvex::GameObject& child = NewObject(Vector3f::zero, "NavTransformListener");
    TransformOf(child).SetParent(&TransformOf(*agents[0]->GetGameObject()));
    // Empties the list after the reparenting, so that a message sent by SetParent can't be counted
    // as one of the frame's.
    Get<NavTransformListener>(child).masks.clear();
    MoveTo(*agents[0], Vector3f(1.0f, 0.0f, 8.0f));
    Frame(0.1);
    EXPECT_EQ(manager().LastAgentJobCount(), 2);
    for (NavMeshAgent* agent : agents)
    {
        // Only agent 0 has a target, yet the nine standing agents are expected to be written and
        // notified once as well.
        EXPECT_EQ(Get<NavTransformListener>(*agent->GetGameObject()).masks, std::vector<int>{3});
        EXPECT_EQ(TransformOf(*agent->GetGameObject()).GetPosition(), CrowdPosition(*agent));
    }
    // The child is no agent. Its single message comes from its parent's Transform being written.
    EXPECT_EQ(Get<NavTransformListener>(child).masks.size(), 1u);
    // Further frames give the agent time to leave its start at z = 1, so the last comparison
    // covers a position that has really changed.
    for (int frame = 0; frame < 3; ++frame)
        Frame(0.1);
    EXPECT_GT(CrowdPosition(*agents[0]).z, 1.0f);
    EXPECT_EQ(TransformOf(*agents[0]->GetGameObject()).GetPosition(), CrowdPosition(*agents[0]));
}

TEST_F(NavigationFrameUpdateTest, APausedFrameUpdatesLinksButNeitherSimulatesNorWritesBack)
{
    ASSERT_EQ(LoadFlatMesh(2, 1), 1);
    NavMeshAgent& agent = NewAgent(Vector3f(1.0f, 0.0f, 1.0f), "NavTransformListener");
    MoveTo(agent, Vector3f(6.0f, 0.0f, 1.0f));
    OffMeshLink& link = Get<OffMeshLink>(NewObject(Vector3f::zero, "OffMeshLink"));
    link.m_Start = &TransformOf(*agent.GetGameObject());
    link.m_End = &TransformOf(NewObject(Vector3f(6.0f, 0.0f, 3.0f)));
    link.SetEnabled(false);
    link.SetEnabled(true);  // connects at the next update
    // A delta of 0 still runs both hooks. The link gets its connection, but no write-back job
    // starts and the agent stays put although it has a target.
    Frame(0.0);
    EXPECT_NE(link.GetConnection(), 0u);
    EXPECT_EQ(manager().LastAgentJobCount(), 0);
    EXPECT_EQ(CrowdPosition(agent), Vector3f(1.0f, 0.0f, 1.0f));
    EXPECT_TRUE(Get<NavTransformListener>(*agent.GetGameObject()).masks.empty());
}

TEST_F(NavigationFrameUpdateTest, WithoutDataTheStepBeforeUpdateIdlesAndObstaclesStillTrack)
{
    OffMeshLink& link = Get<OffMeshLink>(NewObject(Vector3f::zero, "OffMeshLink"));
    link.SetEnabled(false);
    link.SetEnabled(true);
    NavMeshObstacle& obstacle = Get<NavMeshObstacle>(NewObject(Vector3f::zero, "NavMeshObstacle"));
    Frame(0.1);
    // With no mesh loaded the link can't connect, so its pending update must be kept for later and
    // not dropped.
    EXPECT_TRUE(link.NeedsUpdate());
    // The version rises to 1 in the first frame and to 2 after the move, which shows that obstacle
    // changes are tracked without any mesh.
    EXPECT_EQ(obstacle.GetCarveVersion(), 1);
    TransformOf(*obstacle.GetGameObject()).SetPosition(Vector3f(1.0f, 0.0f, 0.0f));
    Frame(0.1);
    EXPECT_EQ(obstacle.GetCarveVersion(), 2);
    EXPECT_EQ(manager().GetCarving(), nullptr);
}

TEST_F(NavigationFrameUpdateTest, AgentsNestedUnderAgentsAreWrittenAfterTheirParents)
{
    ASSERT_EQ(LoadFlatMesh(3, 3), 1);
    // Two levels: a walking root agent carrying a child agent carrying a
    // grandchild, registered ten apart so that in list order they would fall
    // into three different write-back blocks.
    std::vector<NavMeshAgent*> all;
    // Fills a row of ten unrelated agents, from x = 1 to x = 9.1. With them the list holds 23
    // agents: the root at 0, the child at 11 and the grandchild at 22.
    auto others = [&](float z) {
        for (int i = 0; i < 10; ++i)
            all.push_back(&NewAgent(Vector3f(1.0f + 0.9f * float(i), 0.0f, z)));
    };
    NavMeshAgent& root = NewAgent(Vector3f(2.0f, 0.0f, 2.0f));
    others(10.0f);
    NavMeshAgent& child = NewAgent(Vector3f(4.0f, 0.0f, 2.0f));
    others(11.0f);
    NavMeshAgent& grandchild = NewAgent(Vector3f(6.0f, 0.0f, 2.0f));
    TransformOf(*grandchild.GetGameObject()).SetParent(&TransformOf(*child.GetGameObject()));
    TransformOf(*child.GetGameObject()).SetParent(&TransformOf(*root.GetGameObject()));
    all.insert(all.end(), {&root, &child, &grandchild});
    MoveTo(root, Vector3f(2.0f, 0.0f, 9.0f));
    MoveTo(child, Vector3f(9.0f, 0.0f, 2.0f));
    for (int frame = 0; frame < 5; ++frame)
    {
        Frame(0.1);
        EXPECT_EQ(manager().LastAgentJobCount(), 3);  // 21 agents in jobs, 2 written after them
        // A child written before its parent would be carried off when the parent's Transform
        // moves, and its world position would no longer match the crowd. The small tolerance
        // allows for rounding, as a nested position passes through the parents' transforms.
        for (NavMeshAgent* agent : all)
        {
            const Vector3f written = TransformOf(*agent->GetGameObject()).GetPosition();
            const Vector3f crowd = CrowdPosition(*agent);
            EXPECT_NEAR(written.x, crowd.x, 1e-4f);
            EXPECT_NEAR(written.z, crowd.z, 1e-4f);
        }
    }
    // Confirms that the root really walked from z = 2. With a root at rest, a wrong write order
    // could go unnoticed.
    EXPECT_GT(CrowdPosition(root).z, 2.5f);
}

TEST_F(NavigationFrameUpdateTest, AnAgentOnALinkThatIsRecreatedContinuesOnTheNewReference)
{
    ASSERT_EQ(LoadFlatMesh(2, 1), 1);
    NavMeshAgent& agent = NewAgent(Vector3f(1.0f, 0.0f, 2.0f));
    OffMeshLink& link = Get<OffMeshLink>(NewObject(Vector3f::zero, "OffMeshLink"));
    Transform& end = TransformOf(NewObject(Vector3f(6.0f, 0.0f, 2.0f)));
    link.m_Start = &TransformOf(NewObject(Vector3f(1.0f, 0.0f, 2.0f)));
    link.m_End = &end;
    link.m_AutoUpdatePositions = true;
    // Connects at once instead of waiting for a frame, so that the first reference is known before
    // the agent is put on it.
    link.UpdateConnection();
    const dtPolygonRef first = link.GetConnection();
    ASSERT_NE(first, 0u);
    agent.SetCurrentOffMeshLink(first);
    end.SetPosition(Vector3f(6.6f, 0.0f, 2.0f));
    // A paused frame is enough, because links are updated even with a delta of 0. The end has
    // moved by 0.6, and with automatic updates on, the link is connected anew.
    Frame(0.0);
    // The new reference has to differ from the first, or the next check would pass for an agent
    // that was never moved over.
    ASSERT_NE(link.GetConnection(), first);
    EXPECT_EQ(agent.GetCurrentOffMeshLink(), link.GetConnection());
}

TEST_F(NavigationFrameUpdateTest, ACarverThatStartsMovingLeavesCarvingForTheCrowdInTheSameFrame)
{
    ASSERT_EQ(LoadFlatMesh(1, 1), 1);
    NavMeshObstacle& obstacle = Get<NavMeshObstacle>(NewObject(Vector3f(2.0f, 0.0f, 2.0f), "NavMeshObstacle"));
    obstacle.m_Carve = true;
    Frame(0.1);
    // This pointer is read again after the second frame, so no obstacle may be added or removed in
    // between.
    const NavMeshObstacleEntry* entry = &manager().GetObstacles()[0];
    // A handle of -1 means absent. The resting obstacle is held by carving alone, and after the
    // move by the crowd alone, with the exchange complete within one frame.
    EXPECT_NE(entry->carveHandle, -1);
    EXPECT_EQ(entry->crowdHandle, -1);
    TransformOf(*obstacle.GetGameObject()).SetPosition(Vector3f(2.5f, 0.0f, 2.0f));
    Frame(0.1);
    EXPECT_EQ(entry->carveHandle, -1);
    ASSERT_NE(entry->crowdHandle, -1);
    const dtCrowdObstacle* crowdObstacle = manager().GetCrowd()->obstacleAt(entry->crowdHandle);
    ASSERT_NE(crowdObstacle, nullptr);
    EXPECT_EQ(crowdObstacle->shape, int(kCrowdObstacleBox));
}
}  // namespace
