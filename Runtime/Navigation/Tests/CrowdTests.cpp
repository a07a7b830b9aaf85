// Crowd agents and their path requests on the U-shaped corridor.
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Navigation/Runtime/Crowd.h"
#include "Runtime/Navigation/Tests/UCorridorFixture.h"

namespace
{
// Checks how a crowd takes in agents and turns their move targets into polygon paths, using one
// small mesh of seven polygons. The fixture attaches a crowd to that mesh, and the tests drive it
// by hand: register an agent, set a target, call updateMoveRequests, then read back the request
// state and the corridor. Searches share a single slot and a per-update iteration budget, so
// several tests count iterations to know which call finishes a path. The queue behind those
// searches is also tested alone, and obstacle records are covered last.
class CrowdTest : public UCorridor
{
protected:
    void SetUp() override
    {
        // The base runs first so that whatever it prepares is in place before the crowd is
        // attached to the mesh.
        UCorridor::SetUp();
        ASSERT_TRUE(crowd.initialize(4));
        ASSERT_TRUE(crowd.attachMesh(&mesh, nullptr, 4096, 0.5f));
    }
    int Add(const float* pos)
    {
        // A rejected registration sets the handle to -1, and the non-fatal check lets that value
        // reach the caller.
        int handle = -1;
        EXPECT_TRUE(crowd.registerAgent(handle, pos, params));
        return handle;
    }
    std::vector<dtPolygonRef> PathOf(int handle)
    {
        // The path is copied out so that it can be compared whole and does not change with later
        // updates.
        const dtAgentCorridor& corridor = crowd.agentAt(handle)->corridor;
        return std::vector<dtPolygonRef>(corridor.path(), corridor.path() + corridor.pathCount());
    }
    dtAgentCrowd crowd;
    dtCrowdMemberParams params;
};

TEST_F(CrowdTest, AgentsFarFromTheMeshAreRejected)
{
    // Starts at 7 so that the -1 below proves the failed call wrote the handle.
    int handle = 7;
    const float far[3] = {1, 5, 1};
    EXPECT_FALSE(crowd.registerAgent(handle, far, params));
    EXPECT_EQ(handle, -1);
    const float near[3] = {1, 0.3f, 1};
    ASSERT_TRUE(crowd.registerAgent(handle, near, params));
    const dtCrowdMember* agent = crowd.agentAt(handle);
    EXPECT_TRUE(agent->active());
    EXPECT_FLOAT_EQ(agent->npos[1], 0.0f) << "placed on the mesh";
    EXPECT_EQ(agent->corridor.firstPolygon(), P(0));
    EXPECT_EQ(agent->moveState, kCrowdMoveIdle);
    // Warping an idle agent moves its corridor along the surface.
    const float warped[3] = {3, 0, 1};
    // The agent has no target, so its corridor is a single polygon before and after the move.
    crowd.warpAgent(handle, warped);
    EXPECT_FLOAT_EQ(agent->npos[0], 3.0f);
    EXPECT_EQ(agent->corridor.firstPolygon(), P(3));
    EXPECT_EQ(agent->corridor.pathCount(), 1);
    crowd.unregisterAgent(handle);
    EXPECT_EQ(handle, -1);
    // Records are reused, and the arrays grow past their first capacity.
    std::vector<int> handles;
    for (int i = 0; i < 6; ++i)
        handles.push_back(Add(near));
    // Record 0 was freed above and is handed out again first. The fifth agent no longer fits the
    // initial four records, which brings the capacity to 8.
    EXPECT_EQ(handles[0], 0);
    EXPECT_EQ(crowd.agentCapacity(), 8);
    // Looked up again by handle, because a pointer taken before the growth may no longer point at
    // the record.
    EXPECT_TRUE(crowd.agentAt(handles[0])->active()) << "records moved with the growth";
}

TEST_F(CrowdTest, ARequestIsSearchedAndBecomesThePath)
{
    const int handle = Add(start);
    ASSERT_TRUE(crowd.setMoveTarget(handle, goal));
    // Setting a target just queues the request. The agent counts as walking at once, before any
    // search has run.
    EXPECT_EQ(crowd.agentAt(handle)->requestState, kCrowdRequestRequested);
    EXPECT_EQ(crowd.agentAt(handle)->moveState, kCrowdMoveWalking);
    crowd.updateMoveRequests();
    EXPECT_EQ(crowd.agentAt(handle)->requestState, kCrowdRequestNone);
    EXPECT_EQ(crowd.requestCount(), 0);
    EXPECT_EQ(PathOf(handle), Path({2, 1, 0, 3, 4, 5, 6}));
    EXPECT_FALSE(crowd.agentAt(handle)->corridor.isStale());

    // A new target in the same last polygon keeps the path.
    const float nearby[3] = {5.5f, 0, 4.5f};
    ASSERT_TRUE(crowd.setMoveTarget(handle, nearby));
    // No request is queued: the corridor's end point moves and its polygons stay.
    EXPECT_EQ(crowd.requestCount(), 0);
    EXPECT_FLOAT_EQ(crowd.agentAt(handle)->corridor.target()[0], 5.5f);
    // Topology optimisation: the walking agent's timer passes 0.5 s on the
    // second call, which resets it.
    crowd.optimizeTopology(0.3f);
    EXPECT_FLOAT_EQ(crowd.agentAt(handle)->topologyTime, 0.3f);
    crowd.optimizeTopology(0.3f);
    EXPECT_FLOAT_EQ(crowd.agentAt(handle)->topologyTime, 0.0f);
    EXPECT_EQ(PathOf(handle), Path({2, 1, 0, 3, 4, 5, 6}));

    const float nowhere[3] = {50, 0, 50};
    EXPECT_FALSE(crowd.setMoveTarget(handle, nowhere));
    // A target that finds no polygon also clears the earlier one, so the agent does not keep
    // heading for the old goal.
    EXPECT_EQ(crowd.agentAt(handle)->targetRef, 0u);
}

TEST_F(CrowdTest, OneSearchAtATimeWithinTheIterationBudget)
{
    // Each search takes seven iterations, one per polygon of its path. Three updates give 9: the
    // first search uses 3 + 3 + 1, and the 2 left over go to the second.
    crowd.setPathIterationsPerUpdate(3);
    const int first = Add(start), second = Add(goal);
    ASSERT_TRUE(crowd.setMoveTarget(first, goal));
    ASSERT_TRUE(crowd.setMoveTarget(second, start));
    crowd.updateMoveRequests();
    EXPECT_EQ(crowd.agentAt(first)->requestState, kCrowdRequestSubmitted);
    EXPECT_EQ(crowd.agentAt(second)->requestState, kCrowdRequestRequested) << "waits for the slot";
    EXPECT_EQ(crowd.requestCount(), 2);
    crowd.updateMoveRequests();
    EXPECT_EQ(crowd.agentAt(first)->requestState, kCrowdRequestSubmitted) << "seven polygons, three a frame";
    crowd.updateMoveRequests();
    EXPECT_EQ(crowd.agentAt(first)->requestState, kCrowdRequestNone);
    EXPECT_EQ(PathOf(first), Path({2, 1, 0, 3, 4, 5, 6}));
    EXPECT_EQ(crowd.agentAt(second)->requestState, kCrowdRequestSubmitted) << "the rest of the budget";
    // The second search has 7 - 2 = 5 iterations to go, which two updates cover; the third is
    // spare.
    for (int i = 0; i < 3; ++i)
        crowd.updateMoveRequests();
    EXPECT_EQ(PathOf(second), Path({6, 5, 4, 3, 0, 1, 2}));
}

TEST_F(CrowdTest, ChangingTheWalkableMaskMidSearchMakesThePathStale)
{
    // With three iterations per update the seven-polygon search is still running when the mask
    // changes.
    crowd.setPathIterationsPerUpdate(3);
    const int handle = Add(start);
    ASSERT_TRUE(crowd.setMoveTarget(handle, goal));
    crowd.updateMoveRequests();
    ASSERT_EQ(crowd.agentAt(handle)->requestState, kCrowdRequestSubmitted);
    dtCrowdMemberParams changed = params;
    changed.walkableMask = 0x3;
    crowd.setAgentParams(handle, changed);
    EXPECT_EQ(crowd.filterOf(handle).includeFlags, 0x3u);
    for (int i = 0; i < 3; ++i)
        crowd.updateMoveRequests();
    // The search is not thrown away: its path is still installed, but marked stale because it was
    // begun under the former mask.
    EXPECT_EQ(PathOf(handle), Path({2, 1, 0, 3, 4, 5, 6}));
    EXPECT_TRUE(crowd.agentAt(handle)->corridor.isStale());
}

TEST(PathRequestQueue, AnUnfetchedResultSurvivesTwoAdvances)
{
    UCorridorMesh u;
    dtPathRequestQueue queue;
    ASSERT_TRUE(queue.initialize(&u.mesh, 64));
    dtQueryFilter filter;
    const float a[3] = {1, 0, 5}, b[3] = {5, 0, 5};
    // Ids are non-zero, so 0 can report a refused submission.
    const int id = queue.submit(u.P(2), u.P(6), a, b, filter);
    ASSERT_NE(id, 0);
    EXPECT_EQ(queue.submit(u.P(2), u.P(6), a, b, filter), 0) << "one slot";
    int used = 0;
    queue.advance(100, &used);
    EXPECT_EQ(used, 7);
    EXPECT_EQ(queue.status(id), NAV_SUCCESS);
    EXPECT_EQ(queue.pathSize(id), 7);
    queue.advance(100, &used);
    queue.advance(100, &used);
    EXPECT_EQ(queue.status(id), NAV_SUCCESS) << "two advances later";
    queue.advance(100, &used);
    EXPECT_EQ(queue.status(id), NAV_FAILURE) << "dropped by the third";

    // The dropped result has freed the slot. The id moves on by one, so the old id cannot be
    // mistaken for the new request.
    const int next = queue.submit(u.P(2), u.P(6), a, b, filter);
    EXPECT_EQ(next, id + 1);
    queue.advance(100, &used);
    dtPolygonRef path[8];
    int count = 0;
    float end[3];
    uint32_t stamp = 0;
    EXPECT_EQ(queue.result(next, path, count, end, stamp, 8), NAV_SUCCESS);
    EXPECT_EQ(count, 7);
    // The result carries the mesh's change stamp, which still matches because nothing has altered
    // the mesh since.
    EXPECT_EQ(stamp, uint32_t(u.mesh.changeStamp()));
    EXPECT_FLOAT_EQ(end[0], 5.0f);
    EXPECT_EQ(queue.result(next, path, count, end, stamp, 8), NAV_FAILURE) << "fetched once";
}

TEST_F(CrowdTest, ObstaclesKeepTheirShapeAndWorldExtents)
{
    int handle = -1;
    ASSERT_TRUE(crowd.registerObstacle(handle));
    crowd.setObstacleBox(handle, Vector3f(1, 2, 3), Vector3f(0, 0, 1), Vector3f(0, 1, 0), Vector3f(-1, 0, 0));
    crowd.setObstacleMotion(handle, Vector3f(3, 0, 1), Vector3f(1, 0, 0));
    const dtCrowdObstacle* obstacle = crowd.obstacleAt(handle);
    ASSERT_NE(obstacle, nullptr);
    EXPECT_EQ(obstacle->shape, kCrowdObstacleBox);
    // The box's first axis points along z and its third along -x, so half extents (1, 2, 3) become
    // (3, 2, 1) in world space. Setting the motion afterwards leaves them alone.
    EXPECT_EQ(obstacle->worldHalfExtents, Vector3f(3, 2, 1));
    crowd.unregisterObstacle(handle);
    EXPECT_EQ(handle, -1);
    int again = -1;
    ASSERT_TRUE(crowd.registerObstacle(again));
    EXPECT_EQ(crowd.obstacleAt(again)->shape, kCrowdObstacleCapsule) << "a reused record starts as a capsule";
}
}  // namespace
