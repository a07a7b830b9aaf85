// The crowd's update on test-built meshes: job slices, arrival, separation
// of coincident agents, waiting at a busy off-mesh link and crossing one, many agents
// crossing a 3 x 3-tile mesh, and the same result with and without workers.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/Foundation/Jobs/JobScheduler.h"
#include "Runtime/Navigation/Runtime/Crowd.h"
#include "Runtime/Navigation/Tests/NavMeshTestSupport.h"

namespace
{
// 3 x 3 tiles of 4 m, each split into 2 x 2 squares: a 12 x 12 m floor.
class CrowdUpdate : public NavMeshTest
{
public:
    void SetUp() override
    {
        // The order matters: base set-up, then the nine tiles, then the crowd, which is attached
        // to a finished floor of 2 m squares.
        NavMeshTest::SetUp();
        for (int y = 0; y < 3; ++y)
        {
            for (int x = 0; x < 3; ++x)
                Insert(GridTile(x, y, 2));
        }
        ASSERT_TRUE(crowd.initialize(4));
        ASSERT_TRUE(crowd.attachMesh(&mesh, nullptr, 4096, 0.5f));
        params.radius = 0.3f;
        params.height = 2.0f;
        params.maxSpeed = 2.0f;
        params.maxAcceleration = 8.0f;
        // Agents are registered with the params of that moment, so a test that needs other flags
        // or another priority changes params before calling Add.
        params.updateFlags = kCrowdUpdateAvoid | kCrowdUpdateTraverse | kCrowdUpdateBrake | kCrowdUpdateReplan;
    }
    // Public, like Target, because the free function Lanes calls both.
    int Add(float x, float z)
    {
        const float pos[3] = {x, 0, z};
        int handle = -1;
        EXPECT_TRUE(crowd.registerAgent(handle, pos, params));
        return handle;
    }
    void Target(int handle, float x, float z)
    {
        const float pos[3] = {x, 0, z};
        EXPECT_TRUE(crowd.setMoveTarget(handle, pos));
    }
    // Looks the record up on each call, since adding agents can grow the array and move the
    // records.
    const dtCrowdMember& A(int handle) { return *crowd.agentAt(handle); }
    // A cheap 8 m off-mesh link from (2, 6) to (10, 6), across the middle row.
    void AddLinkAcross()
    {
        // Zeroed first, so both end points lie at height 0, on the floor.
        dtOffMeshLinkParams link = {};
        link.start[0] = 2;
        link.start[2] = 6;
        link.end[0] = 10;
        link.end[2] = 6;
        link.radius = 0.5f;
        // The low cost makes the link cheaper than walking the same 8 m, so paths between its ends
        // go across it.
        link.costOverride = 0.1f;
        link.flags = 1;
        EXPECT_NE(mesh.addOffMeshLink(link), 0u);
    }

    dtAgentCrowd crowd;
    dtCrowdMemberParams params;
};

// The arguments are the worker count and the agent count. 49 agents do not fill one slice of 50,
// and 100 make two. 1000 agents would make 20, but the count stops at 8 with one worker and at 16
// with seven, and without workers there is a single slice.
TEST(CrowdJobs, SlicesOfAtLeastFiftyAgents)
{
    EXPECT_EQ(dtAgentCrowd::JobCountFor(0, 1000), 1);
    EXPECT_EQ(dtAgentCrowd::JobCountFor(7, 49), 1);
    EXPECT_EQ(dtAgentCrowd::JobCountFor(4, 100), 2);
    EXPECT_EQ(dtAgentCrowd::JobCountFor(1, 1000), 8);
    EXPECT_EQ(dtAgentCrowd::JobCountFor(7, 1000), 16);
}

TEST_F(CrowdUpdate, AnEmptyCrowdDoesNothing)
{
    crowd.simulate(0.1f);
    // Zero rather than one: with no agents not even a single slice is run.
    EXPECT_EQ(crowd.lastJobCount(), 0);
    EXPECT_EQ(crowd.activeAgentCount(), 0);
}

TEST_F(CrowdUpdate, BrakingStopsExactlyOnTheTarget)
{
    const int agent = Add(1, 1);
    Target(agent, 7, 9);
    bool arrived = false;
    // The target is 10 m away (6 across, 8 along), about 5 s at 2 m/s plus speeding up and
    // braking. 200 steps allow 20 s.
    for (int step = 0; step < 200 && !arrived; ++step)
    {
        crowd.simulate(0.1f);
        const dtCrowdMember& a = A(agent);
        // Compared with exactly zero, as braking has to end in a full stop and not in a slow
        // creep. The flag and the step test keep an agent that has not set off yet from counting
        // as arrived.
        arrived = a.vel[0] == 0.0f && a.vel[2] == 0.0f && (a.flags & kCrowdFlagVelocitySet) && step > 0;
        if (arrived)
        {
            // Compared with the corridor's own target, which must be hit exactly. The checks after
            // the loop allow 1e-4 against the requested point.
            EXPECT_FLOAT_EQ(a.npos[0], a.corridor.target()[0]);
            EXPECT_FLOAT_EQ(a.npos[2], a.corridor.target()[2]);
        }
    }
    ASSERT_TRUE(arrived);
    EXPECT_NEAR(A(agent).npos[0], 7.0f, 1e-4f);
    EXPECT_NEAR(A(agent).npos[2], 9.0f, 1e-4f);
    EXPECT_EQ(crowd.lastJobCount(), 1);
}

TEST_F(CrowdUpdate, CoincidentAgentsArePushedApartAcrossTheirHeading)
{
    const int a = Add(6, 2), b = Add(6, 2);
    Target(a, 6, 11);
    Target(b, 6, 11);
    crowd.simulate(0.1f);
    crowd.simulate(0.1f);
    const float ax = A(a).npos[0] - 6.0f, bx = A(b).npos[0] - 6.0f;
    // The product is negative just when one agent went left and the other right. If either had
    // stayed on the line it would be zero and the check would fail.
    EXPECT_LT(ax * bx, 0.0f) << "to opposite sides";
    EXPECT_NEAR(ax, -bx, 1e-4f);
    // Both head along z, so an equal z means the push was purely sideways and neither was held
    // back.
    EXPECT_NEAR(A(a).npos[2], A(b).npos[2], 1e-4f) << "both still abreast";
}

TEST_F(CrowdUpdate, CoincidentAgentsWithoutATargetAreStillPushedApart)
{
    // Without a target there is no heading to push across, so the directions have to come from
    // somewhere else, and for three agents they must differ.
    const int a = Add(6, 6), b = Add(6, 6), c = Add(6, 6);
    for (int step = 0; step < 30; ++step)
        crowd.simulate(0.1f);
    const int agents[] = {a, b, c};
    for (int i = 0; i < 3; ++i)
    {
        for (int j = i + 1; j < 3; ++j)
        {
            const float gap = std::hypot(A(agents[i]).npos[0] - A(agents[j]).npos[0],
                                         A(agents[i]).npos[2] - A(agents[j]).npos[2]);
            // Just under the 0.6 m at which two agents touch, which leaves room for a slight
            // overlap.
            EXPECT_GT(gap, 0.5f) << i << " and " << j << " (radii 0.3 each)";
        }
    }
}

// A dozen agents placed on one spot, with nowhere to go, spread into a
// cluster about it: apart from each other, and as wide across z as across x
// rather than in single file.
TEST_F(CrowdUpdate, APileOfIdleAgentsSpreadsIntoACluster)
{
    std::vector<int> pile;
    for (int i = 0; i < 12; ++i)
        pile.push_back(Add(6, 6));
    for (int step = 0; step < 100; ++step)
        crowd.simulate(0.1f);
    // The extents start inverted, so the first agent sets them all.
    float minX = 1e9f, maxX = -1e9f, minZ = 1e9f, maxZ = -1e9f, farthest = 0.0f, closest = 1e9f;
    for (size_t i = 0; i < pile.size(); ++i)
    {
        const float* p = A(pile[i]).npos;
        minX = std::min(minX, p[0]);
        maxX = std::max(maxX, p[0]);
        minZ = std::min(minZ, p[2]);
        maxZ = std::max(maxZ, p[2]);
        farthest = std::max(farthest, std::hypot(p[0] - 6.0f, p[2] - 6.0f));
        for (size_t j = i + 1; j < pile.size(); ++j)
            closest = std::min(closest, std::hypot(p[0] - A(pile[j]).npos[0], p[2] - A(pile[j]).npos[2]));
    }
    EXPECT_GT(closest, 0.5f) << "radii 0.3 each";
    EXPECT_GT(maxZ - minZ, 1.0f) << "spread across z as well as x";
    EXPECT_GT(maxX - minX, 1.0f);
    // Twelve agents in single file, 0.6 m apart and centred on the spot, would reach 11 x 0.6 / 2
    // = 3.3 m and fail here.
    EXPECT_LT(farthest, 2.5f) << "a cluster, not a file of 12 x 0.6 m";
}

TEST_F(CrowdUpdate, ASecondAgentWaitsWhileTheLinkIsInUse)
{
    AddLinkAcross();
    // The first agent starts 1 m from the link's entrance and the second about 2 m, so the second
    // gets there while the first is still crossing.
    const int first = Add(1, 6), second = Add(0.5f, 4.6f);
    Target(first, 11, 6);
    Target(second, 11, 6);
    bool waited = false;
    for (int step = 0; step < 60; ++step)
    {
        crowd.simulate(0.1f);
        const uint8_t s1 = A(first).moveState, s2 = A(second).moveState;
        // Either agent may be the one that gets the link. The flag latches, since the overlap
        // lasts just some of the steps.
        waited |= (s1 == kCrowdMoveOnLink && s2 == kCrowdMoveWaitingAtLink) ||
                  (s2 == kCrowdMoveOnLink && s1 == kCrowdMoveWaitingAtLink);
    }
    EXPECT_TRUE(waited);
    for (int step = 0; step < 100; ++step)
        crowd.simulate(0.1f);
    EXPECT_GT(A(first).npos[0], 9.0f);
    EXPECT_GT(A(second).npos[0], 9.0f) << "crossed once the link was free";
}

// A single agent sent across the link.
class CrowdLinkTraversal : public CrowdUpdate
{
public:
    // The link is added before the target is set, so that the search for the path can use it.
    int AcrossTheLink()
    {
        AddLinkAcross();
        const int agent = Add(1, 6);
        Target(agent, 11, 6);
        return agent;
    }
};

TEST_F(CrowdLinkTraversal, WithoutAutomaticTraversalTheAgentStaysWhereItEntered)
{
    // Cleared before AcrossTheLink registers the agent. The cast brings the inverted value, an int
    // after promotion, back to eight bits.
    params.updateFlags &= uint8_t(~kCrowdUpdateTraverse);
    const int agent = AcrossTheLink();
    int step = 0;
    while (step++ < 60 && A(agent).moveState != kCrowdMoveOnLink)
        crowd.simulate(0.1f);
    // Tells reaching the link apart from running out of the 60 steps.
    ASSERT_EQ(A(agent).moveState, kCrowdMoveOnLink);
    // Copied by value, because npos belongs to the live record and would follow any movement.
    const std::array<float, 3> entered = {A(agent).npos[0], A(agent).npos[1], A(agent).npos[2]};
    for (int i = 0; i < 20; ++i)
        crowd.simulate(0.1f);
    EXPECT_EQ(A(agent).moveState, kCrowdMoveOnLink);
    // Exact equality: the position must not drift at all during the 2 s, in which an automatic
    // crossing at 4 m/s would cover the whole 8 m.
    EXPECT_EQ(A(agent).npos[0], entered[0]);
    EXPECT_EQ(A(agent).npos[1], entered[1]);
    EXPECT_EQ(A(agent).npos[2], entered[2]);
}

TEST_F(CrowdLinkTraversal, LeavingTheLinkGoesOnAtFullSpeedAlongIt)
{
    const int agent = AcrossTheLink();
    // Steps of 0.28 m along the link overshoot its 8 m: the agent lands past the end.
    bool wasOnLink = false;
    for (int step = 0; step < 120; ++step)
    {
        crowd.simulate(0.07f);
        const dtCrowdMember& a = A(agent);
        // True on the first step after the link, the moment at which the agent has just been given
        // its new velocity.
        if (wasOnLink && a.moveState != kCrowdMoveOnLink)
        {
            // Makes sure the overshoot really happened; 29 steps of 0.28 m make 8.12 m. Without it
            // the velocity check would not cover the case it is meant for.
            ASSERT_GT(a.npos[0], 10.0f);
            EXPECT_NEAR(a.vel[0], params.maxSpeed, 1e-4f) << "a direction, not the overshoot";
            EXPECT_EQ(a.vel[1], 0.0f);
            EXPECT_NEAR(a.vel[2], 0.0f, 1e-4f);
            return;
        }
        wasOnLink = a.moveState == kCrowdMoveOnLink;
    }
    // Without this the test would pass unchecked if the agent stayed on the link or did not get
    // onto it.
    FAIL() << "never left the link";
}

// Agents in lanes on the left half, each sent to the same place on the right.
std::vector<int> Lanes(CrowdUpdate& test, int count, std::vector<std::array<float, 2>>& targets)
{
    std::vector<int> handles;
    for (int i = 0; i < count; ++i)
    {
        // Five columns 1 m apart, from x = 0.6 to 4.6; the targets lie 6 m further on, from 6.6 to
        // 10.6.
        const float x = 0.6f + float(i % 5) * 1.0f;
        // The rows spread evenly over z from 0.6 to 11.4: 50 agents make 10 rows, 10.8 / 9 = 1.2 m
        // apart. With one row the divisor falls back to 1 to avoid dividing by zero.
        const float z = 0.6f + float(i / 5) * (10.8f / float((count + 4) / 5 - 1 > 0 ? (count + 4) / 5 - 1 : 1));
        handles.push_back(test.Add(x, z));
        targets.push_back({x + 6.0f, z});
        test.Target(handles.back(), x + 6.0f, z);
    }
    return handles;
}

TEST_F(CrowdUpdate, FiftyAgentsCrossTheMeshAndArrive)
{
    std::vector<std::array<float, 2>> targets;
    const std::vector<int> handles = Lanes(*this, 50, targets);
    for (int step = 0; step < 300; ++step)
    {
        crowd.simulate(0.1f);
        for (int h : handles)
        {
            // Checked after every step, so an agent that leaves the 12 m floor for a moment and
            // comes back is caught too.
            ASSERT_GE(A(h).npos[0], 0.0f);
            ASSERT_LE(A(h).npos[0], 12.0f);
            ASSERT_GE(A(h).npos[2], 0.0f);
            ASSERT_LE(A(h).npos[2], 12.0f);
        }
    }
    for (size_t i = 0; i < handles.size(); ++i)
    {
        const dtCrowdMember& a = A(handles[i]);
        // Half a metre of slack, since neighbours may keep an agent from standing exactly on its
        // spot.
        EXPECT_NEAR(a.npos[0], targets[i][0], 0.5f) << "agent " << i;
        EXPECT_NEAR(a.npos[2], targets[i][1], 0.5f) << "agent " << i;
    }
}

TEST_F(CrowdUpdate, WorkersDoNotChangeTheResult)
{
    auto run = [&](int workers) {
        // Each run gets a crowd of its own on the same mesh and adds the agents in the same order,
        // so the workers are the one difference.
        dtAgentCrowd local;
        EXPECT_TRUE(local.initialize(4));
        EXPECT_TRUE(local.attachMesh(&mesh, nullptr, 4096, 0.5f));
        if (workers > 0)
            CreateJobScheduler(workers);
        std::vector<int> handles;
        for (int i = 0; i < 100; ++i)
        {
            const float pos[3] = {0.6f + float(i % 10) * 0.55f, 0, 0.6f + float(i / 10) * 1.15f};
            int handle = -1;
            EXPECT_TRUE(local.registerAgent(handle, pos, params));
            // Row and column swap roles in the target: agent 0 goes to (11.4, 11.4), agent 10 to
            // (10.25, 11.4). The paths cross, so agents influence one another, also between
            // slices.
            const float target[3] = {11.4f - float(i / 10) * 1.15f, 0, 11.4f - float(i % 10) * 1.15f};
            local.setMoveTarget(handle, target);
            handles.push_back(handle);
        }
        for (int step = 0; step < 200; ++step)
            local.simulate(0.1f);
        const int jobs = local.lastJobCount();
        // Removed before returning, so that no later run or test finds a scheduler it did not
        // create.
        if (workers > 0)
            DestroyJobScheduler();
        std::vector<float> state;
        for (int h : handles)
        {
            const dtCrowdMember& a = *local.agentAt(h);
            state.insert(state.end(), {a.npos[0], a.npos[1], a.npos[2], a.vel[0], a.vel[1], a.vel[2]});
        }
        return std::make_pair(jobs, state);
    };
    const auto serial = run(0);
    const auto parallel = run(7);
    EXPECT_EQ(serial.first, 1);
    EXPECT_EQ(parallel.first, 2) << "100 agents in two slices of 50";
    // Fatal, because memcmp below reads the serial size from both buffers.
    ASSERT_EQ(serial.second.size(), parallel.second.size());
    // Compares bytes, which is stricter than float equality: even 0.0 against -0.0 would count as
    // a difference.
    EXPECT_EQ(std::memcmp(serial.second.data(), parallel.second.data(), serial.second.size() * sizeof(float)), 0)
        << "bit-identical";
}
}  // namespace

namespace
{
TEST_F(CrowdUpdate, NeighboursSortBySoonestContactAndSkipLessImportantAgents)
{
    // From a, slow is about 2.1 m away and fast 4 m. Sorting by distance would put slow first.
    const int a = Add(1, 6), slow = Add(3, 6.5f), fast = Add(5, 6);
    params.priority = 10;  // a smaller byte: less important than a
    const int minor = Add(1.5f, 5);
    // Written straight into the record. At 8 m/s the 3.4 m between the two rims closes in about
    // 0.4 s.
    crowd.agentAt(fast)->vel[0] = -8.0f;  // rushing at a
    crowd.simulate(0.1f);
    const dtCrowdMember& agent = A(a);
    // The minor agent is nearest of all, at about 1.1 m, and yet is not listed.
    ASSERT_EQ(agent.neighbourCount, 2);
    EXPECT_EQ(agent.neighbours[0].index, fast) << "farther, but reached sooner";
    EXPECT_EQ(agent.neighbours[1].index, slow);
    EXPECT_LT(agent.neighbours[0].timeToContact, agent.neighbours[1].timeToContact);
    bool listsA = false;
    for (int n = 0; n < A(minor).neighbourCount; ++n)
        listsA |= A(minor).neighbours[n].index == a;
    EXPECT_TRUE(listsA) << "the less important agent still sees the others";
}

TEST_F(CrowdUpdate, APathThroughAClosedPolygonIsRepaired)
{
    const int agent = Add(1, 1);
    Target(agent, 11, 1);
    crowd.simulate(0.1f);
    // The reference stays good across the steps below, because no agent is added that could move
    // the records.
    const dtAgentCorridor& corridor = A(agent).corridor;
    // The straight way crosses six 2 m squares. At least four are needed so that the third is
    // neither the agent's own polygon nor the target's.
    ASSERT_GT(corridor.pathCount(), 3);
    // Close the third polygon of the path: its flags no longer pass.
    const dtPolygonRef closed = corridor.path()[2];
    const dtMeshTile* tile = mesh.tileByRef(closed);
    ASSERT_NE(tile, nullptr);
    // Changes the mesh directly, without telling the crowd, which has to notice by itself during
    // the next step.
    tile->polygons[NavRefIndex(closed)].flags = 0;
    crowd.simulate(0.1f);
    ASSERT_TRUE(corridor.isValid());
    EXPECT_LE(corridor.pathCount(), 128);
    for (int i = 0; i < corridor.pathCount(); ++i)
        EXPECT_NE(corridor.path()[i], closed) << i;
    EXPECT_EQ(corridor.lastPolygon(), PolygonAt(11, 0, 1)) << "still toward the target";
    // 10 s for a way of 10 m plus the detour round the closed square.
    for (int step = 0; step < 100; ++step)
        crowd.simulate(0.1f);
    EXPECT_NEAR(A(agent).npos[0], 11.0f, 0.3f);
    EXPECT_NEAR(A(agent).npos[2], 1.0f, 0.3f);
}

// An agent that was never given a target keeps none when the polygon under it
// closes: it is moved onto the open floor and stays idle, so an agent moved
// from outside afterwards stands where it was put instead of walking back.
TEST_F(CrowdUpdate, AnAgentWithoutATargetStaysIdleWhenItsPolygonCloses)
{
    // 0.2 m from the edge at x = 2, so the nearest open floor is the next square in x.
    const int agent = Add(1.8f, 1);
    crowd.simulate(0.1f);
    const dtPolygonRef under = A(agent).corridor.firstPolygon();
    const dtMeshTile* tile = mesh.tileByRef(under);
    ASSERT_NE(tile, nullptr);
    tile->polygons[NavRefIndex(under)].flags = 0;
    crowd.simulate(0.1f);
    EXPECT_GE(A(agent).npos[0], 2.0f) << "moved off the closed polygon";
    EXPECT_EQ(A(agent).moveState, kCrowdMoveIdle);
    // Being moved must not leave a target behind; the agent would walk back to it after the warp.
    EXPECT_FALSE(A(agent).flags & kCrowdFlagHasTarget);
    const float elsewhere[3] = {7, 0, 7};
    crowd.warpAgent(agent, elsewhere);
    for (int step = 0; step < 30; ++step)
        crowd.simulate(0.1f);
    EXPECT_NEAR(A(agent).npos[0], 7.0f, 1e-4f);
    EXPECT_NEAR(A(agent).npos[2], 7.0f, 1e-4f);
}
}  // namespace
