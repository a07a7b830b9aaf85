// dtAgentCrowd::simulate: one frame of the crowd, its per-agent passes run
// as jobs over slices of the active agents and its shared steps serially
// between them. A pass reads other agents only as earlier passes left
// them, so the result does not depend on the number of workers.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>

#include "Runtime/Foundation/Jobs/JobScheduler.h"
#include "Runtime/Navigation/Runtime/Crowd.h"
#include "Runtime/Navigation/Runtime/NavAlloc.h"
#include "Runtime/Navigation/Runtime/NavGeometry.h"
#include "Runtime/Navigation/Runtime/NavVector.h"
#include "Runtime/Navigation/Runtime/ObstacleShapes.h"

namespace
{
// Neighbours push an agent while they are within this many of its own radii, centre to centre: a
// radius of 0.5 gives 1.25.
const float kSeparationFactor = 2.5f;
const float kSeparationWeight = 0.7f;
// The share of an overlap the members of a pair remove between them in one collision iteration.
// For a pair on its own, with equal priorities and each listing the other, each moves 0.35 of the
// overlap, so 0.3 of it is left after one iteration and about 0.008 after the four.
const float kCollisionWeight = 0.7f;
const int kCollisionIterations = 4;
const float kOffMeshTrigger = 2.25f;
const int kRepairIterations = 128;
// Size of the stack buffer that takes the searched detour in pass A. It limits the detour alone,
// as the kept parts of the path go into an allocation of their own.
const int kRepairPath = 128;

// The direction in which the pair of agents (lower handle, higher handle),
// standing on one spot with nowhere to go, parts: an angle of its own for
// every pair (steps of the golden angle), taken by the higher handle's agent
// (sign 1) and the other way by the lower one's (sign -1). The same in every
// run.
void CoincidentPairDirection(int lower, int higher, float sign, float o[3])
{
    const double kGoldenAngle = 2.399963229728653;  // radians
    // The pair becomes one number, taken in double so that large handles keep enough digits after
    // the multiplication to leave a meaningful angle. Handles 0 and 1 give 2.4 radians, so the
    // higher one goes towards (-0.74, 0.68) in x and z and the lower one the opposite way. The y
    // component is left as the caller set it.
    const double angle = std::fmod(kGoldenAngle * (double(lower) * 131.0 + double(higher)), 6.283185307179586);
    o[0] = sign * float(std::cos(angle));
    o[2] = sign * float(std::sin(angle));
}

// Turns a member function into the plain function and void pointer pair that the scheduler takes.
// The pass is a template argument, so each instantiation knows its pass and the void pointer has
// to carry just the crowd.
template <void (dtAgentCrowd::*Pass)(int)>
void RunPass(void* crowd, uint32_t job)
{
    (static_cast<dtAgentCrowd*>(crowd)->*Pass)(int(job));
}
}  // namespace

// Allows four jobs per thread, counting the main thread with the workers, capped by the 16 slices
// and job queries and by the need for 50 agents per job. With 3 workers, 1000 agents give min(16,
// 16, 20) = 16 jobs; with 1 worker, 120 agents give min(8, 16, 2) = 2.
int dtAgentCrowd::JobCountFor(int workers, int agents)
{
    if (workers <= 0 || agents < 50)
        return 1;
    return std::max(1, std::min({4 * (workers + 1), int(kCrowdJobQueries), agents / 50}));
}

// Runs one pass over all slices and returns when every job of it is done, which is what lets the
// next step read the results. The serial path walks the same slices with the same job numbers, so
// per-job queries and samplers are used in the same way either way.
void dtAgentCrowd::runPass(void (*function)(void*, uint32_t))
{
    if (!IsJobSchedulerCreated() || m_JobCount <= 1)
    {
        for (int job = 0; job < m_JobCount; ++job)
            function(this, uint32_t(job));
        return;
    }
    JobFence fence;
    ScheduleJobForEach(fence, function, this, uint32_t(m_JobCount));
    SyncJobFence(fence);
}

// The share of giving way that falls to a: 0.5 between equals, otherwise 1 for the smaller
// priority number and 0 for the larger. The shares of a pair add up to 1. Priorities 30 and 49
// make the first agent do all the yielding.
float dtAgentCrowd::priorityWeight(const dtCrowdMember& a, const dtCrowdMember& b) const
{
    if (a.params.priority == b.params.priority)
        return 0.5f;
    return a.params.priority < b.params.priority ? 1.0f : 0.0f;
}

// Runs the passes in an order they depend on. Path repair comes first because it can move agents
// and ask for new plans; the grid is built from the positions that leaves; steering needs the
// neighbours, avoidance needs the desired velocity, and the measured velocity comes last, when
// collisions, the mesh and links have all had their say on the position.
void dtAgentCrowd::simulate(float dt)
{
    // Reset before any early return, so that lastJobCount reports 0 for a frame that did no
    // passes.
    m_JobCount = 0;
    m_Dt = dt;
    // One capacity serves the agent arrays and the obstacle array, so growth of either record
    // array makes all four grow to the larger of the two.
    if (m_ActiveCapacity < m_AgentCapacity || m_ActiveCapacity < m_ObstacleCapacity)
    {
        const int capacity = std::max(m_AgentCapacity, m_ObstacleCapacity);
        int* agents = static_cast<int*>(dtAlloc(sizeof(int) * size_t(capacity)));
        int* obstacles = static_cast<int*>(dtAlloc(sizeof(int) * size_t(capacity)));
        NeighbourView* views = static_cast<NeighbourView*>(dtAlloc(sizeof(NeighbourView) * size_t(capacity)));
        uint64_t* order = static_cast<uint64_t*>(dtAlloc(sizeof(uint64_t) * size_t(capacity)));
        // The new arrays replace the old ones only when all four exist. Otherwise the frame is
        // skipped with the old arrays and capacity in place, and the next call tries again.
        // Nothing is copied over, because the contents are written anew each frame.
        if (!agents || !obstacles || !views || !order)
        {
            dtFree(agents);
            dtFree(obstacles);
            dtFree(views);
            dtFree(order);
            return;
        }
        dtFree(m_ActiveAgents);
        dtFree(m_ActiveObstacles);
        dtFree(m_NeighbourViews);
        dtFree(m_NeighbourOrder);
        m_ActiveAgents = agents;
        m_ActiveObstacles = obstacles;
        m_NeighbourViews = views;
        m_NeighbourOrder = order;
        m_ActiveCapacity = capacity;
    }
    m_ActiveAgentCount = 0;
    // The links in use are collected afresh from the traversal records each frame. A link
    // therefore becomes free as soon as no active agent's record names it, with no separate
    // release step.
    m_TraversedLinks.clear();
    for (int i = 0; i < m_AgentCapacity; ++i)
    {
        if (m_Agents[i].active())
        {
            m_ActiveAgents[m_ActiveAgentCount++] = i;
            if (m_Traversals[i].link != 0)
                m_TraversedLinks.insert(m_Traversals[i].link);
        }
    }
    if (m_ActiveAgentCount == 0 || !m_Query)
        return;
    m_ActiveObstacleCount = 0;
    for (int i = 0; i < m_ObstacleCapacity; ++i)
    {
        if (m_Obstacles[i].shape != kCrowdObstacleFree)
            m_ActiveObstacles[m_ActiveObstacleCount++] = i;
    }
    m_JobCount = JobCountFor(GetJobWorkerThreadCount(), m_ActiveAgentCount);
    int begin = 0;
    for (int k = 0; k < m_JobCount; ++k)
    {
        // Dividing what is left by the jobs left spreads the remainder and makes the last slice
        // end exactly at the agent count. With 170 agents in 3 jobs the slices hold 56, 57 and 57.
        const int take = (m_ActiveAgentCount - begin) / (m_JobCount - k);
        m_Slices[k] = Slice{begin, begin + take};
        begin += take;
    }

    runPass(&RunPass<&dtAgentCrowd::passPathValidity>);
    // Pass A only marks agents for replanning, since the request queue is shared and its jobs run
    // side by side. The requests are made here, serially and in order of handle.
    for (int i = 0; i < m_ActiveAgentCount; ++i)
    {
        const int handle = m_ActiveAgents[i];
        if (m_Agents[handle].flags & kCrowdFlagReplan)
        {
            // Only a requested target is planned again: an agent that was never
            // sent anywhere would otherwise walk back to where it was placed.
            if (m_Agents[handle].flags & kCrowdFlagHasTarget)
            {
                // Copied out so that setMoveTarget is not handed a pointer into the record it is
                // working on.
                float target[3];
                dtCopy3(target, m_Agents[handle].targetPos);
                setMoveTarget(handle, target);
            }
            // Cleared whether or not a request was made, so a mark leads to at most one attempt
            // per frame. Pass A marks the agent again next frame if its corridor is still
            // unusable.
            m_Agents[handle].flags &= uint8_t(~kCrowdFlagReplan);
        }
    }
    updateMoveRequests();
    optimizeTopology(dt);
    // Has to follow path repair, which can shift npos, and precede pass B, whose jobs read the
    // grid and the neighbour views written here.
    rebuildProximityGrid();
    runPass(&RunPass<&dtAgentCrowd::passNeighboursAndWalls>);
    runPass(&RunPass<&dtAgentCrowd::passSteering>);
    runPass(&RunPass<&dtAgentCrowd::passAvoidance>);
    // Serial, because it reads the live positions of other agents and moves them several times
    // over; its result is what pass E then holds to the mesh.
    resolveCollisions();
    runPass(&RunPass<&dtAgentCrowd::passMoveOnMesh>);
    triggerOffMeshLinks(dt);
    moveAcrossOffMeshLinks(dt);
    runPass(&RunPass<&dtAgentCrowd::passActualVelocity>);
}

// ---- pass A: path validity ----

void dtAgentCrowd::passPathValidity(int job)
{
    // Checks that the start of each corridor still passes the agent's filter and, where it does
    // not, splices a short searched detour into the path. If that cannot be done the corridor is
    // cut back to the agent's own polygon and the agent marked for replanning. Each job searches
    // with its own query, as a search keeps its state there.
    dtNavMeshQuery& query = *m_JobQueries[job];
    for (int s = m_Slices[job].begin; s < m_Slices[job].end; ++s)
    {
        const int handle = m_ActiveAgents[s];
        dtCrowdMember& agent = m_Agents[handle];
        const dtQueryFilter& filter = m_Filters[handle];
        if (agent.moveState == kCrowdMoveOnLink)
            continue;
        dtAgentCorridor& corridor = agent.corridor;
        bool failed = false;
        dtPolygonRef first = corridor.firstPolygon();
        // The polygon under the agent is no longer allowed, so the agent is moved to the nearest
        // point that is. If there is none within the query extents, first becomes 0 and the
        // corridor is invalidated below.
        if (!filter.passes(m_Mesh->polygonFlags(first)))
        {
            float nearest[3];
            first = 0;
            query.findNearestPoly(agent.npos, m_QueryExtents, filter, &first, nearest);
            if (first)
                dtCopy3(agent.npos, nearest);
            else
                failed = true;
        }
        const dtPolygonRef* path = corridor.path();
        const int count = corridor.pathCount();
        // Index of the first blocked polygon among the next eight; a block further ahead is left
        // until the agent gets closer. Entry 0 is checked as the possibly replaced first polygon,
        // which passes by now, so a block found here has an index of at least 1.
        int d = -1;
        for (int i = 0; !failed && i < std::min(count, 8); ++i)
        {
            const dtPolygonRef ref = i == 0 ? first : path[i];
            if (!filter.passes(m_Mesh->polygonFlags(ref)))
            {
                d = i;
                break;
            }
        }
        if (!failed && d < 0 && first == corridor.firstPolygon())
            continue;
        if (!failed && d < 0)
            d = 0;  // only the first polygon changed
        float endPos[3];
        dtCopy3(endPos, corridor.target());
        int k = -1;
        if (!failed)
        {
            // Looks for the polygon at which the detour can rejoin the old path, up to 20 entries
            // past the block. For a block at index 2 in a path of 10, entries 3 to 9 are tried.
            for (int i = d + 1; i < std::min(d + 21, count); ++i)
            {
                if (filter.passes(m_Mesh->polygonFlags(path[i])))
                {
                    k = i;
                    break;
                }
            }
            if (k < 0)
            {
                // Without a usable entry there are two cases. If the path goes on beyond the
                // window, the repair is given up. If the window reached its end, the goal polygon
                // is blocked too, and the detour goes to the nearest allowed point around the
                // target instead.
                if (count > d + 21)
                    failed = true;
                else
                {
                    dtPolygonRef end = 0;
                    query.findNearestPoly(corridor.target(), m_QueryExtents, filter, &end, endPos);
                    failed = end == 0;
                    k = count - 1;
                }
            }
        }
        dtPolygonRef* repaired = nullptr;
        int repairedCount = 0;
        if (!failed)
        {
            dtPolygonRef startRef = first;
            float startPos[3];
            dtCopy3(startPos, agent.npos);
            // With at least one kept polygon between the agent and the block, the search starts
            // from the last good one, at its point nearest the agent. Otherwise it starts from the
            // agent's own polygon and position.
            if (d >= 2)
            {
                startRef = path[d - 1];
                query.nearestPointOnPolygon(startRef, agent.npos, startPos);
            }
            // 0 marks the case where no polygon of the old path can be the goal; the target
            // polygon is then looked up from endPos.
            const dtPolygonRef endRef = k == count - 1 && !filter.passes(m_Mesh->polygonFlags(path[k])) ? 0 : path[k];
            dtPolygonRef target = endRef;
            if (!target)
            {
                float unused[3];
                query.findNearestPoly(endPos, m_QueryExtents, filter, &target, unused);
            }
            dtPolygonRef found[kRepairPath];
            int foundCount = 0;
            // The search is run to its end within this call and with a limit on iterations, so it
            // leaves nothing pending in the job's query. A partial result counts as failure: the
            // old tail can only be attached if the detour really arrives at the polygon where it
            // rejoins.
            NavStatus status = query.beginPathSearch(startRef, target, startPos, endPos, filter);
            if (NavStatusInProgress(status))
                status = query.continuePathSearch(kRepairIterations, nullptr);
            int length = 0;
            status = NavStatusFailed(status) ? status : query.finishPathSearch(length);
            if (NavStatusFailed(status) || (status & NAV_PARTIAL_RESULT) ||
                NavStatusFailed(query.copySearchPath(found, foundCount, kRepairPath)) || foundCount == 0)
                failed = true;
            else
            {
                // Size of the kept start. Room is allocated for prefix, detour and tail, which is
                // one more than needed, since the detour's first polygon is already the last one
                // of the prefix.
                const int prefix = d >= 2 ? d : 1;
                const int tail = std::max(count - (k + 1), 0);
                repaired = static_cast<dtPolygonRef*>(dtAllocTemp(sizeof(dtPolygonRef) * size_t(prefix + foundCount + tail)));
                if (!repaired)
                    failed = true;
                else
                {
                    // For a path A B C X Y D E with X and Y blocked, d is 3 and k is 5. The prefix
                    // is A B C, a detour C P D adds P D without repeating C, and the tail adds E,
                    // giving A B C P D E.
                    repaired[repairedCount++] = first;
                    for (int i = 1; i < d && d >= 2; ++i)
                        repaired[repairedCount++] = path[i];
                    for (int i = 1; i < foundCount; ++i)
                        repaired[repairedCount++] = found[i];
                    for (int i = k + 1; i < count; ++i)
                        repaired[repairedCount++] = path[i];
                }
            }
        }
        if (failed)
        {
            // With a polygon to stand on, the agent keeps a corridor of that one polygon; without
            // one the corridor is marked invalid. In both cases the corners, neighbours, walls,
            // pending request and desired velocity belong to the lost path and are dropped, and
            // the agent stays idle until a new path arrives.
            if (first)
                corridor.resetTo(first, agent.npos);
            else
                corridor.invalidate();
            agent.flags |= kCrowdFlagReplan;
            agent.walls.clearWalls();
            agent.cornerCount = 0;
            agent.neighbourCount = 0;
            agent.flags &= uint8_t(~kCrowdFlagRequestPending);
            agent.targetRef = 0;
            agent.moveState = kCrowdMoveIdle;
            agent.remainingDistance = -1.0f;
            std::fill(agent.dvel, agent.dvel + 3, 0.0f);
        }
        else
        {
            // The repaired path is used at once, but if it is short and now ends on another
            // polygon than before, a fresh plan is requested as well. This must be read before
            // replacePath, as path points into the corridor it replaces.
            if (repairedCount <= 7 && (agent.params.updateFlags & kCrowdUpdateReplan) &&
                repaired[repairedCount - 1] != path[count - 1])
                agent.flags |= kCrowdFlagReplan;
            // The target is copied because corridor.target() points into the corridor being
            // rewritten. The temporary array is released only after replacePath has used it.
            float target[3];
            dtCopy3(target, corridor.target());
            corridor.replacePath(target, query, repaired, repairedCount, corridor.isPartial());
            dtFreeTemp(repaired);
        }
    }
    // A second loop, so that it judges the corridors as the repairs have left them. It skips
    // agents without a requested target or without the automatic replan flag.
    for (int s = m_Slices[job].begin; s < m_Slices[job].end; ++s)
    {
        dtCrowdMember& agent = m_Agents[m_ActiveAgents[s]];
        if (agent.moveState == kCrowdMoveOnLink || !(agent.flags & kCrowdFlagHasTarget) ||
            !(agent.params.updateFlags & kCrowdUpdateReplan))
            continue;
        if (!agent.corridor.isValid())
            agent.flags |= kCrowdFlagReplan;
        else if (agent.corridor.isPartial() && agent.corridor.isStale() && agent.cornerCount > 0 &&
                 (agent.cornerFlags[0] & kNavStraightPathEnd) &&
                 dtDistanceSq2D(agent.cornerVerts, agent.npos) <= agent.params.radius * agent.params.radius)
            agent.flags |= kCrowdFlagReplan;
    }
}

// ---- the proximity grid and pass B ----

void dtAgentCrowd::rebuildProximityGrid()
{
    // Grid ids are 16 bits wide and shared: agents take the ids from 0, obstacles follow. Agents
    // have precedence, and what lies beyond 65535 items in total is not entered. If agents fill
    // the whole range no obstacle is entered, so the split at m_ActiveAgentCount in the later
    // passes still holds.
    const int agents = std::min(m_ActiveAgentCount, 0xFFFF);
    const int obstacles = std::min(m_ActiveObstacleCount, 0xFFFF - agents);
    const float T = m_PredictionTime;
    if (agents + obstacles == 0)
    {
        m_Grid.clear(1.0f, 1.0f);
        return;
    }
    // The cell size is the mean extent of the boxes inserted below, at least 1 on each axis. With
    // a prediction time of 2, an agent of radius 0.5 moving at 3.5 along x adds 1 + 7 = 8 and one
    // at rest adds 1, so the two give cells 4.5 wide.
    float sx = 0.0f, sz = 0.0f;
    for (int i = 0; i < agents; ++i)
    {
        const dtCrowdMember& a = m_Agents[m_ActiveAgents[i]];
        sx += 2.0f * a.params.radius + T * std::fabs(a.vel[0]);
        sz += 2.0f * a.params.radius + T * std::fabs(a.vel[2]);
    }
    for (int j = 0; j < obstacles; ++j)
    {
        const dtCrowdObstacle& o = m_Obstacles[m_ActiveObstacles[j]];
        sx += 2.0f * o.worldHalfExtents.x + T * std::fabs(o.velocity.x);
        sz += 2.0f * o.worldHalfExtents.z + T * std::fabs(o.velocity.z);
    }
    const float n = float(agents + obstacles);
    m_Grid.clear(std::max(sx / n, 1.0f), std::max(sz / n, 1.0f));
    for (int i = 0; i < agents; ++i)
    {
        const dtCrowdMember& a = m_Agents[m_ActiveAgents[i]];
        // Each item is entered with the box it sweeps from now to the prediction time at its
        // current velocity, so a query finds those that are about to come near as well. At x = 10
        // with velocity 3, radius 0.5 and a prediction time of 2, the box runs from 9.5 to 16.5.
        const float ex = a.npos[0] + T * a.vel[0], ez = a.npos[2] + T * a.vel[2];
        const float r = a.params.radius;
        NeighbourView& view = m_NeighbourViews[i];
        dtCopy3(view.pos, a.npos);
        view.top = a.npos[1] + a.params.height;
        view.radius = r;
        view.speed = dtLength3(a.vel);
        view.priority = a.params.priority;
        m_Grid.insertItem(uint16_t(i), std::min(a.npos[0], ex) - r, std::min(a.npos[2], ez) - r,
                          std::max(a.npos[0], ex) + r, std::max(a.npos[2], ez) + r);
    }
    for (int j = 0; j < obstacles; ++j)
    {
        const dtCrowdObstacle& o = m_Obstacles[m_ActiveObstacles[j]];
        const float ex = o.position.x + T * o.velocity.x, ez = o.position.z + T * o.velocity.z;
        m_Grid.insertItem(uint16_t(agents + j), std::min(o.position.x, ex) - o.worldHalfExtents.x,
                          std::min(o.position.z, ez) - o.worldHalfExtents.z,
                          std::max(o.position.x, ex) + o.worldHalfExtents.x,
                          std::max(o.position.z, ez) + o.worldHalfExtents.z);
    }
    // Comes after the last insertion; from here on the jobs of pass B only query the grid.
    m_Grid.compact();
}

// Fills the agent's neighbour list with up to eight agents and obstacles, ordered by the soonest
// time at which they could touch it. Entries are indices into this frame's active lists, valid
// until those are rebuilt.
void dtAgentCrowd::collectNeighbours(int activeIndex)
{
    dtCrowdMember& a = m_Agents[m_ActiveAgents[activeIndex]];
    a.neighbourCount = 0;
    const float T = m_PredictionTime;
    // The farthest the agent could get within the prediction time, plus its radius: 0.5 + 3.5 * 2
    // = 7.5 by default. At most 64 ids come back, so in a dense crowd the eight are chosen among
    // those.
    const float range = a.params.radius + a.params.maxSpeed * T;
    uint16_t ids[64];
    const int found = m_Grid.itemsInBox(a.npos[0] - range, a.npos[2] - range, a.npos[0] + range, a.npos[2] + range,
                                        ids, 64);
    float direction[2] = {0.0f, 0.0f};
    // The heading is taken from the desired velocity of the previous frame, since steering runs
    // after this pass. At 0.01 or less there is no heading, and candidates on every side count.
    const float speed = dtLength3(a.dvel);
    const bool directed = speed > 0.01f;
    if (directed)
    {
        direction[0] = a.dvel[0] / speed;
        direction[1] = a.dvel[2] / speed;
    }
    // First the time to contact of every candidate, then the eight
    // soonest: apart, the square roots and divisions of the first loop
    // overlap instead of waiting on the sorting. The first loop works out
    // every test for every id and combines them without branching: which
    // ids pass follows the data, and a branch per test would be guessed
    // wrong often.
    const float ax = a.npos[0], ay = a.npos[1], az = a.npos[2];
    const float ar = a.params.radius, aTop = ay + a.params.height, aSpeed = a.params.maxSpeed;
    const uint8_t aPriority = a.params.priority;
    // The ids that pass and their times, in query order.
    int passed[64];
    float contacts[64];
    int kept = 0;
    for (int n = 0; n < found; ++n)
    {
        const int id = ids[n];
        float px, pz, bottom, top, radius, otherSpeed;
        bool eligible = true;
        if (id < m_ActiveAgentCount)
        {
            const NeighbourView& b = m_NeighbourViews[id];
            // Only agents with an equal or larger priority number are listed, so an agent ignores
            // those that have to yield to it. This is also why the weight of 0 from priorityWeight
            // does not come up for listed neighbours.
            eligible = (id != activeIndex) & (b.priority >= aPriority);
            px = b.pos[0];
            pz = b.pos[2];
            bottom = b.pos[1];
            top = b.top;
            radius = b.radius;
            otherSpeed = b.speed;
        }
        else
        {
            const dtCrowdObstacle& o = m_Obstacles[m_ActiveObstacles[id - m_ActiveAgentCount]];
            px = o.position.x;
            pz = o.position.z;
            bottom = o.position.y - o.worldHalfExtents.y;
            top = o.position.y + o.worldHalfExtents.y;
            // An obstacle counts here as the circle around its axis-aligned footprint. Half sizes
            // of 3 and 4 give a radius of 5.
            radius = std::sqrt(o.worldHalfExtents.x * o.worldHalfExtents.x + o.worldHalfExtents.z * o.worldHalfExtents.z);
            otherSpeed = Magnitude(o.velocity);
        }
        const bool overlaps = !(top < ay) & !(aTop < bottom);
        const float dx = px - ax, dz = pz - az;
        // Drops candidates that lie behind the agent by more than both radii together; one that
        // still reaches alongside it is kept.
        const bool ahead = !directed | !(direction[0] * dx + direction[1] * dz < -(ar + radius));
        // The gap divided by the highest speed at which it could close: this agent's maximum plus
        // the other's current speed. Centres 7 apart with radii of 0.5 leave a gap of 6, and
        // speeds of 3.5 and 2.5 give 1 second. Overlapping pairs come out negative and sort first.
        // If both speeds are 0 and the pair exactly touches, the result is not a number, and the
        // negated comparison below keeps the candidate.
        const float contact = (std::sqrt(dx * dx + dz * dz) - radius - ar) / (aSpeed + otherSpeed);
        // Written for every candidate, with kept moving on only if all tests passed; a rejected
        // entry is overwritten by the next one. kept does not exceed n, so the write stays inside
        // the 64 entries.
        passed[kept] = id;
        contacts[kept] = contact;
        kept += (eligible & overlaps & ahead & !(contact > T)) ? 1 : 0;
    }
    for (int n = 0; n < kept; ++n)
    {
        const int id = passed[n];
        const float contact = contacts[n];
        // Keep the eight soonest, ascending.
        int at = a.neighbourCount;
        while (at > 0 && a.neighbours[at - 1].timeToContact > contact)
            --at;
        if (at >= kCrowdMaxNeighbours)
            continue;
        // With a full list the last entry falls out as the others move up; otherwise the move
        // opens a new slot at the end. Equal times keep the order in which the query returned
        // them.
        const int last = std::min(a.neighbourCount, kCrowdMaxNeighbours - 1);
        for (int m = last; m > at; --m)
            a.neighbours[m] = a.neighbours[m - 1];
        a.neighbours[at] = dtCrowdNeighbour{id, contact};
        a.neighbourCount = std::min(a.neighbourCount + 1, int(kCrowdMaxNeighbours));
    }
}

void dtAgentCrowd::passNeighboursAndWalls(int job)
{
    dtNavMeshQuery& query = *m_JobQueries[job];
    // Each agent's results depend only on the grid and the state earlier
    // passes left, not on the order the slice takes its agents in.
    const Slice slice = m_Slices[job];
    // The part of the shared array that belongs to this job; slices do not overlap, so the jobs
    // fill and sort it without locking.
    uint64_t* const order = m_NeighbourOrder + slice.begin;
    for (int s = slice.begin; s < slice.end; ++s)
    {
        const float* pos = m_Agents[m_ActiveAgents[s]].npos;
        int x, y;
        m_Grid.cellAt(pos[0], pos[2], x, y);
        // The offset makes negative cell coordinates positive, so they sort before the others:
        // column -1 becomes 0x7FFF and column 0 becomes 0x8000. The active index stays intact in
        // the lower half whatever the cell is, so odd coordinates could affect the order but not
        // which agents are handled.
        const uint64_t cell = (uint64_t(uint32_t(y + 0x8000)) << 16) | uint32_t(x + 0x8000);
        order[s - slice.begin] = (cell << 32) | uint32_t(s);
    }
    std::sort(order, order + (slice.end - slice.begin));
    for (int k = 0; k < slice.end - slice.begin; ++k)
    {
        const int s = int(order[k] & 0xFFFFFFFFu);
        const int handle = m_ActiveAgents[s];
        dtCrowdMember& agent = m_Agents[handle];
        // Done before any skip, because passes C and D read these copies of whatever agent is
        // someone's neighbour, also one on a link or without avoidance. Steering can still move an
        // arriving agent to its goal and stop it, and avoidance moves them all.
        dtCopy3(agent.sharedPos, agent.npos);
        dtCopy3(agent.sharedVel, agent.vel);
        if (agent.moveState == kCrowdMoveOnLink || !(agent.params.updateFlags & kCrowdUpdateAvoid))
        {
            agent.neighbourCount = 0;
            continue;
        }
        collectNeighbours(s);
        // Walls are dropped when the agent is in its last polygon, or when the next corner is the
        // goal or a link. The corners are those found at the end of the previous frame.
        if (agent.corridor.pathCount() <= 1 ||
            (agent.cornerCount > 0 && (agent.cornerFlags[0] & (kNavStraightPathEnd | kNavStraightPathOffMeshLink))))
        {
            agent.walls.clearWalls();
            continue;
        }
        const float range = agent.params.radius + m_PredictionTime * dtLength3(agent.vel);
        // Wall segments are collected again only when the agent has moved a quarter of the range
        // from where they were last gathered. At radius 0.5, speed 3.5 and a prediction time of 2,
        // the range is 7.5 and the distance 1.875.
        if (dtDistance2D(agent.walls.center(), agent.npos) >= range * 0.25f)
            agent.walls.refresh(agent.corridor.firstPolygon(), agent.npos, query, m_Filters[handle], range);
    }
}

// ---- pass C: corners and steering ----

void dtAgentCrowd::cornersAndRemaining(dtCrowdMember& agent, dtNavMeshQuery& query)
{
    agent.corridor.cornersAhead(agent.cornerVerts, agent.cornerFlags, agent.cornerRefs, agent.cornerCount,
                                kCrowdMaxCorners, query);
    // The remaining distance can be summed only if the goal is among the corners found, at most
    // four. Otherwise it is set to infinity, which makes the comparison with the stopping distance
    // fail.
    if (agent.cornerCount > 0 && (agent.cornerFlags[agent.cornerCount - 1] & kNavStraightPathEnd))
    {
        float length = 0.0f;
        const float* from = agent.npos;
        for (int i = 0; i < agent.cornerCount; ++i)
        {
            // Each leg is measured in three dimensions, from the agent to the first corner and on
            // from corner to corner. From the origin by (3, 0, 0) to (3, 0, 4) gives 3 + 4 = 7.
            length += std::sqrt(dtDistanceSq2D(from, &agent.cornerVerts[i * 3]) +
                                (agent.cornerVerts[i * 3 + 1] - from[1]) * (agent.cornerVerts[i * 3 + 1] - from[1]));
            from = &agent.cornerVerts[i * 3];
        }
        agent.remainingDistance = length;
    }
    else if (agent.cornerCount == 0 && agent.corridor.pathCount() == 1)
    {
        const float* t = agent.corridor.target();
        const float d[3] = {t[0] - agent.npos[0], t[1] - agent.npos[1], t[2] - agent.npos[2]};
        agent.remainingDistance = dtLength3(d);
    }
    else
        agent.remainingDistance = std::numeric_limits<float>::infinity();
}

// Shortens the corridor where a straight line allows it, then sets the desired speed and velocity
// from the next corner, braking and separation. It writes only the agents of its own slice and
// reads others through sharedPos, so jobs do not see each other's changes.
void dtAgentCrowd::passSteering(int job)
{
    dtNavMeshQuery& query = *m_JobQueries[job];
    const float dt = m_Dt;
    for (int s = m_Slices[job].begin; s < m_Slices[job].end; ++s)
    {
        const int handle = m_ActiveAgents[s];
        dtCrowdMember& agent = m_Agents[handle];
        const dtQueryFilter& filter = m_Filters[handle];
        dtAgentCorridor& corridor = agent.corridor;
        if (agent.moveState == kCrowdMoveWalking)
        {
            cornersAndRemaining(agent, query);
            const float* position = corridor.position();
            // With a single corner ahead, the straight path is built once more to see whether the
            // corridor really leads to its target. A partial result marks the corridor invalid,
            // and pass A of the next frame turns that into a replan if the agent has the automatic
            // flag.
            if (agent.cornerCount == 1)
            {
                float straight[3];
                uint8_t flags[kCrowdMaxCorners];
                int n = 0;
                const NavStatus status = query.buildStraightPath(position, corridor.target(), corridor.path(),
                                                                 corridor.pathCount(), straight, flags, nullptr, n, 1);
                if (status & NAV_PARTIAL_RESULT)
                    corridor.setValid(false);
                else if (dtDistanceSq2D(agent.cornerVerts, position) >= 0.0001f)
                    corridor.shortcutByRay(agent.cornerVerts, query, filter);
            }
            else if (agent.cornerCount >= 2 && dtDistanceSq2D(&agent.cornerVerts[3], position) >= 0.0001f)
            {
                dtRaycastHit hit;
                query.castRay(corridor.firstPolygon(), position, &agent.cornerVerts[3], filter, hit, nullptr, nullptr, 0);
                const float c1 = hit.pathCost;
                if (c1 >= 1.0f)
                {
                    query.castRay(corridor.firstPolygon(), position, agent.cornerVerts, filter, hit, nullptr, nullptr, 0);
                    const float c0 = hit.pathCost;
                    // Stays 0 if the first corner has no polygon or starts a link; the direct way
                    // must then be cheaper than the first leg alone. With c1 = 6, c0 = 3 and c01 =
                    // 4 the corner is skipped, as 6 < 7. The same hit record serves all three
                    // rays, so each cost is taken out before the next cast.
                    float c01 = 0.0f;
                    if (agent.cornerRefs[0] && !NavRefIsOffMeshLink(agent.cornerRefs[0]))
                    {
                        query.castRay(agent.cornerRefs[0], agent.cornerVerts, &agent.cornerVerts[3], filter, hit,
                                      nullptr, nullptr, 0);
                        c01 = hit.pathCost;
                    }
                    if (c1 < c0 + c01)
                        corridor.shortcutByRay(&agent.cornerVerts[3], query, filter);
                }
            }
        }
        // Holds for one frame only. The braking code below sets it again where the velocity must
        // bypass avoidance in pass D.
        agent.flags &= uint8_t(~kCrowdFlagVelocitySet);
        if (agent.moveState != kCrowdMoveWalking)
        {
            agent.desiredSpeed = 0.0f;
            std::fill(agent.dvel, agent.dvel + 3, 0.0f);
            continue;
        }
        float direction[3] = {0.0f, 0.0f, 0.0f};
        // Heads for the next corner, or straight for the target if there is none. Without either,
        // or exactly on the spot, the direction stays zero.
        const float* aim = agent.cornerCount > 0 ? agent.cornerVerts : (corridor.pathCount() > 0 ? corridor.target() : nullptr);
        if (aim)
        {
            const float dx = aim[0] - agent.npos[0], dz = aim[2] - agent.npos[2];
            const float length = std::sqrt(dx * dx + dz * dz);
            if (length > 0.0f)
            {
                direction[0] = dx / length;
                direction[2] = dz / length;
            }
        }
        agent.desiredSpeed = (agent.flags & kCrowdFlagStopped) ? 0.0f : agent.params.maxSpeed;
        // An unknown distance is infinite and does not stop the agent. An agent without corners in
        // a corridor of one polygon is not stopped by this either.
        if (agent.remainingDistance < agent.params.stoppingDistance &&
            (agent.cornerCount > 0 || corridor.pathCount() > 1))
            agent.desiredSpeed = 0.0f;

        if (agent.params.updateFlags & kCrowdUpdateBrake)
        {
            // Braking begins within two radii of the goal. If the goal is not among the corners, h
            // equals range and neither branch below applies.
            const float range = 2.0f * agent.params.radius;
            const bool goalAmongCorners = agent.cornerCount == 0 ||
                                          (agent.cornerFlags[agent.cornerCount - 1] & kNavStraightPathEnd);
            const float* goal = agent.cornerCount > 0 ? &agent.cornerVerts[(agent.cornerCount - 1) * 3] : corridor.target();
            const float goalDistance = dtDistance2D(goal, agent.npos);
            const float h = goalAmongCorners ? std::min(goalDistance, range) : range;
            const float speed = dtLength3(agent.vel);
            const float step = dt * speed;
            // Arrived means this step would reach the goal. The second test covers a step longer
            // than the braking range: with a range of 1, a step of 1.5 and the goal 1.2 away, h is
            // capped at 1 and the first test fails, though the step passes the goal.
            const bool arrived = (range > h && h < step + 0.0001f) || (range < step && goalAmongCorners && goalDistance < step);
            if (arrived)
            {
                // The agent is put on the target and halted. With a desired speed of 0 the limit
                // after the separation below also scales any push back to zero, and pass D
                // integrates a velocity of 0, so neither moves it off.
                agent.desiredSpeed = 0.0f;
                corridor.collapseToTarget();
                dtCopy3(agent.npos, corridor.position());
                std::fill(agent.vel, agent.vel + 3, 0.0f);
                agent.walls.clearWalls();
                agent.flags |= kCrowdFlagVelocitySet;
            }
            else if (range > h && h * agent.params.maxSpeed < range * speed)
            {
                agent.desiredSpeed = speed - dt * speed * speed / (2.0f * h);
                agent.walls.clearWalls();
                agent.flags |= kCrowdFlagVelocitySet;
            }
        }
        for (int i = 0; i < 3; ++i)
            agent.dvel[i] = direction[i] * agent.desiredSpeed;

        // Separation from neighbouring agents.
        float sum[2] = {0.0f, 0.0f};
        float count = 0.0f;
        const float separation = kSeparationFactor * agent.params.radius;
        for (int n = 0; n < agent.neighbourCount; ++n)
        {
            if (agent.neighbours[n].index >= m_ActiveAgentCount)
                continue;
            const dtCrowdMember& b = m_Agents[m_ActiveAgents[agent.neighbours[n].index]];
            const float ox = agent.npos[0] - b.sharedPos[0], oz = agent.npos[2] - b.sharedPos[2];
            const float distSq = ox * ox + oz * oz;
            // Centres that nearly coincide give no direction and would divide by almost 0;
            // resolveCollisions parts those.
            if (distSq < 0.00001f || distSq > separation * separation)
                continue;
            const float dist = std::sqrt(distSq);
            const float k = dist / separation;
            // The push fades from full strength at no distance to 0 at the separation distance.
            // The factor 2 cancels the 0.5 of equal priorities: at radius 0.5 and distance 0.625,
            // k is 0.5 and the push 0.75 * 0.7 = 0.525. It doubles against a neighbour of higher
            // priority number. Dividing by dist makes the offset a unit vector.
            const float scale = (1.0f - k * k) * kSeparationWeight * 2.0f * priorityWeight(agent, b) / dist;
            sum[0] += ox * scale;
            sum[1] += oz * scale;
            count += 1.0f;
        }
        if (count > 0.0001f)
        {
            agent.dvel[0] += sum[0] / count;
            agent.dvel[2] += sum[1] / count;
            const float lengthSq = agent.dvel[0] * agent.dvel[0] + agent.dvel[2] * agent.dvel[2];
            const float desiredSq = agent.desiredSpeed * agent.desiredSpeed;
            if (lengthSq > desiredSq)
            {
                // The square of the speed ratio, as the crowd has always done.
                const float scale = desiredSq / lengthSq;
                // The result is slower than the desired speed, not equal to it: a length of 4
                // against a desired 3.5 ends at 12.25 / 4 = 3.06.
                agent.dvel[0] *= scale;
                agent.dvel[2] *= scale;
            }
        }
    }
}

// ---- pass D: avoidance and integration ----

void dtAgentCrowd::passAvoidance(int job)
{
    // Picks a velocity clear of neighbours and walls, then advances position and velocity. The
    // sampler gathers the surroundings of one agent at a time, so beginAgent has to come before
    // the circles, obstacles and walls, and chooseVelocity after them; each job has its own.
    dtVelocitySampler& sampler = m_Samplers[job];
    const float dt = m_Dt;
    for (int s = m_Slices[job].begin; s < m_Slices[job].end; ++s)
    {
        dtCrowdMember& agent = m_Agents[m_ActiveAgents[s]];
        // Until pass F this field holds the position the movement starts from. It is stored before
        // the skip because agents on links are moved later in the frame and measured in the same
        // way.
        dtCopy3(agent.actualVelocity, agent.npos);
        if (agent.moveState == kCrowdMoveOnLink)
            continue;
        if (agent.params.updateFlags & kCrowdUpdateAvoid)
        {
            sampler.beginAgent(agent.npos, agent.params.radius, agent.params.height);
            for (int n = 0; n < agent.neighbourCount; ++n)
            {
                const int index = agent.neighbours[n].index;
                if (index < m_ActiveAgentCount)
                {
                    const dtCrowdMember& b = m_Agents[m_ActiveAgents[index]];
                    // A neighbour whose own list lacks this agent will not avoid it, so this agent
                    // then takes the whole evasion with a weight of 1. Otherwise the pair shares
                    // it by priority. Lists hold active indices, hence the comparison with s; they
                    // do not change during this pass.
                    bool listsUs = false;
                    for (int m = 0; m < b.neighbourCount && !listsUs; ++m)
                        listsUs = b.neighbours[m].index == s;
                    sampler.addMovingCircle(b.sharedPos, b.sharedVel, b.params.radius,
                                            listsUs ? priorityWeight(agent, b) : 1.0f);
                }
                else
                {
                    const dtCrowdObstacle& o = m_Obstacles[m_ActiveObstacles[index - m_ActiveAgentCount]];
                    const float center[3] = {o.position.x, o.position.y, o.position.z};
                    const float velocity[3] = {o.velocity.x, o.velocity.y, o.velocity.z};
                    if (o.shape == kCrowdObstacleBox)
                        sampler.addBoxObstacle(center, o.halfExtents, o.axisX, o.axisY, o.axisZ, velocity);
                    else
                        sampler.addCapsuleObstacle(center, o.halfExtents, o.axisY, velocity);
                }
            }
            for (int w = 0; w < agent.walls.count(); ++w)
                sampler.addWall(agent.walls.segment(w).p, agent.walls.segment(w).q);
            sampler.chooseVelocity(agent.vel, agent.dvel, avoidanceParams(agent.params.avoidanceType),
                                   agent.desiredSpeed, m_PredictionTime, agent.nvel);
        }
        else
            dtCopy3(agent.nvel, agent.dvel);

        // The position advances with the velocity of the previous frame, before that is updated,
        // so what was chosen above shows in the movement from the next frame on.
        for (int i = 0; i < 3; ++i)
            agent.npos[i] += dt * agent.vel[i];
        const float maxDelta = dt * agent.params.maxAcceleration;
        // A velocity set by braking replaces the sampler's choice. Speeding up still obeys the
        // acceleration limit, but slowing down takes effect at once, or the agent could run past
        // its goal.
        if (agent.flags & kCrowdFlagVelocitySet)
        {
            if (dtLength3(agent.dvel) > dtLength3(agent.vel))
            {
                const float d[3] = {agent.dvel[0] - agent.vel[0], agent.dvel[1] - agent.vel[1], agent.dvel[2] - agent.vel[2]};
                const float length = dtLength3(d);
                const float t = length > maxDelta ? maxDelta / length : 1.0f;
                for (int i = 0; i < 3; ++i)
                    agent.vel[i] += d[i] * t;
            }
            else
                dtCopy3(agent.vel, agent.dvel);
            // Brings the desired and chosen velocities in line with the one actually taken. The
            // next neighbour pass reads its heading from dvel.
            dtCopy3(agent.dvel, agent.vel);
            dtCopy3(agent.nvel, agent.vel);
        }
        else
        {
            const float d[3] = {agent.nvel[0] - agent.vel[0], agent.nvel[1] - agent.vel[1], agent.nvel[2] - agent.vel[2]};
            const float length = dtLength3(d);
            // Limits the change of velocity, not its size: an acceleration of 8 at dt = 0.02
            // allows 0.16 per frame. The division is reached only with a length above maxDelta.
            const float t = length > maxDelta ? maxDelta / length : 1.0f;
            for (int i = 0; i < 3; ++i)
                agent.vel[i] += d[i] * t;
        }
    }
}

// ---- collisions ----

void dtAgentCrowd::resolveCollisions()
{
    // Each iteration first works out every displacement from the same positions and only then
    // applies them. Applying them in the first loop would make the result depend on the order of
    // the agents.
    for (int iteration = 0; iteration < kCollisionIterations; ++iteration)
    {
        for (int s = 0; s < m_ActiveAgentCount; ++s)
        {
            const int handle = m_ActiveAgents[s];
            dtCrowdMember& agent = m_Agents[handle];
            std::fill(agent.disp, agent.disp + 3, 0.0f);
            // An agent on a link is not pushed, but it stays in the lists of others and still
            // pushes them.
            if (agent.moveState == kCrowdMoveOnLink)
                continue;
            float count = 0.0f;
            for (int n = 0; n < agent.neighbourCount; ++n)
            {
                const int index = agent.neighbours[n].index;
                if (index < m_ActiveAgentCount)
                {
                    const int other = m_ActiveAgents[index];
                    const dtCrowdMember& b = m_Agents[other];
                    float o[3] = {agent.npos[0] - b.npos[0], 0.0f, agent.npos[2] - b.npos[2]};
                    const float dist = dtLength2D(o);
                    const float combined = agent.params.radius + b.params.radius;
                    if (dist > combined)
                        continue;
                    float strength;
                    if (dist < 0.0001f)
                    {
                        // Coincident: apart across the desired velocity, each
                        // to its own side.
                        if (other < handle)
                        {
                            // A quarter turn of the desired velocity, to opposite sides for the
                            // two agents, so that a pair with the same heading comes apart instead
                            // of moving together.
                            o[0] = -agent.dvel[2];
                            o[2] = agent.dvel[0];
                        }
                        else
                        {
                            o[0] = agent.dvel[2];
                            o[2] = -agent.dvel[0];
                        }
                        // An agent that wants to go nowhere has no heading to
                        // part across, or the two would stand inside each
                        // other for good: they part along a direction of
                        // their own pair instead, so that a crowd placed on
                        // one spot spreads into a cluster rather than a file.
                        if (o[0] == 0.0f && o[2] == 0.0f)
                            CoincidentPairDirection(std::min(handle, other), std::max(handle, other),
                                                    other < handle ? 1.0f : -1.0f, o);
                        // Just enough to part the centres: a desired speed of 3.5 moves the agent
                        // by 0.035 and a unit direction by 0.01. The following iteration then has
                        // a direction to push along at normal strength.
                        strength = 0.01f;
                    }
                    else
                        strength = (combined - dist) * priorityWeight(agent, b) * kCollisionWeight / dist;
                    agent.disp[0] += o[0] * strength;
                    agent.disp[2] += o[2] * strength;
                    count += 1.0f;
                }
                else
                {
                    const dtCrowdObstacle& ob = m_Obstacles[m_ActiveObstacles[index - m_ActiveAgentCount]];
                    float depth = 0.0f;
                    const Vector3f point(agent.npos[0], agent.npos[1], agent.npos[2]);
                    const float lo = agent.npos[1], hi = agent.npos[1] + agent.params.height;
                    if (ob.shape == kCrowdObstacleBox)
                    {
                        Vector3f corners[8];
                        // The bits of k pick the sign along each axis, so k = 5 is the corner at
                        // +x, -y, +z in the obstacle's own axes.
                        for (int k = 0; k < 8; ++k)
                            corners[k] = ob.position + ((k & 1) ? 1.0f : -1.0f) * ob.halfExtents.x * ob.axisX +
                                         ((k & 2) ? 1.0f : -1.0f) * ob.halfExtents.y * ob.axisY +
                                         ((k & 4) ? 1.0f : -1.0f) * ob.halfExtents.z * ob.axisZ;
                        BoxSlicePenetration(corners, 8, point, agent.params.radius, lo, hi, depth);
                    }
                    else
                        CapsuleSlicePenetration(ob.position, ob.halfExtents, ob.axisY, point, agent.params.radius, lo,
                                                hi, depth);
                    // Depth stays 0 if the shape does not reach the agent's body between lo and
                    // hi.
                    if (depth == 0.0f)
                        continue;
                    float dx = agent.npos[0] - ob.position.x, dz = agent.npos[2] - ob.position.z;
                    const float length = std::sqrt(dx * dx + dz * dz);
                    // The push goes horizontally away from the obstacle's centre. Right on the
                    // centre there is no such direction, and x is used. Obstacles do not give way,
                    // so the agent takes the whole push without a priority share.
                    if (length < 0.0001f)
                    {
                        dx = 1.0f;
                        dz = 0.0f;
                    }
                    else
                    {
                        dx /= length;
                        dz /= length;
                    }
                    agent.disp[0] += depth * kCollisionWeight * dx;
                    agent.disp[2] += depth * kCollisionWeight * dz;
                    count += 1.0f;
                }
            }
            if (count > 0.0001f)
            {
                // The mean of the pushes rather than their sum, so an agent touched on many sides
                // is not thrown further than a single contact would move it.
                agent.disp[0] /= count;
                agent.disp[2] /= count;
            }
        }
        for (int s = 0; s < m_ActiveAgentCount; ++s)
        {
            dtCrowdMember& agent = m_Agents[m_ActiveAgents[s]];
            if (agent.moveState == kCrowdMoveOnLink)
                continue;
            for (int i = 0; i < 3; ++i)
                agent.npos[i] += agent.disp[i];
        }
    }
}

// ---- pass E: move on the mesh ----

void dtAgentCrowd::passMoveOnMesh(int job)
{
    // Takes the position reached by integration and collisions back onto the mesh. The corridor
    // moves towards it as far as the mesh and filter allow, and where it ends becomes the agent's
    // position.
    dtNavMeshQuery& query = *m_JobQueries[job];
    for (int s = m_Slices[job].begin; s < m_Slices[job].end; ++s)
    {
        const int handle = m_ActiveAgents[s];
        dtCrowdMember& agent = m_Agents[handle];
        if (agent.moveState == kCrowdMoveOnLink)
        {
            agent.remainingDistance = std::numeric_limits<float>::infinity();
            continue;
        }
        agent.corridor.advancePosition(agent.npos, query, m_Filters[handle]);
        dtCopy3(agent.npos, agent.corridor.position());
        // An idle agent that was pushed keeps only the polygon it now stands on, with its position
        // as the target. It therefore has no path back to where it stood. The position is copied
        // because resetTo would otherwise get a pointer into the corridor it resets.
        if (agent.moveState == kCrowdMoveIdle)
        {
            float at[3];
            dtCopy3(at, agent.corridor.position());
            agent.corridor.resetTo(agent.corridor.firstPolygon(), at);
        }
        // Corners are found again from the new position: the link trigger uses them next, and
        // passes A and B read them in the following frame.
        cornersAndRemaining(agent, query);
        // Last, so that the height from the detail data affects only npos; the corridor keeps its
        // own position and the distance above was measured without it.
        if (m_HeightQuery && m_HeightQuery->hasData())
            m_HeightQuery->snapHeight(agent.npos);
    }
}

// ---- off-mesh links ----

void dtAgentCrowd::triggerOffMeshLinks(float dt)
{
    // Puts agents close to an off-mesh link onto it, one agent per link. Serial, since
    // m_TraversedLinks and m_Query are shared; when several arrive in one frame, the lowest handle
    // goes first.
    for (int s = 0; s < m_ActiveAgentCount; ++s)
    {
        const int handle = m_ActiveAgents[s];
        dtCrowdMember& agent = m_Agents[handle];
        if (agent.moveState == kCrowdMoveOnLink)
            continue;
        const int last = agent.cornerCount - 1;
        bool close = false;
        if (last >= 0 && (agent.cornerFlags[last] & kNavStraightPathOffMeshLink))
        {
            const float* corner = &agent.cornerVerts[last * 3];
            const float distSq = dtDistanceSq2D(corner, agent.npos);
            const float reach = kOffMeshTrigger * agent.params.radius;
            const float speedSq = agent.vel[0] * agent.vel[0] + agent.vel[1] * agent.vel[1] + agent.vel[2] * agent.vel[2];
            // Close enough is 2.25 radii, or as far as the agent travels in one frame. At dt = 0.1
            // and speed 20 the latter is 2, which catches a fast agent that would step over a
            // reach of 1.125.
            close = distSq < reach * reach || distSq < dt * dt * speedSq;
        }
        if (!close)
        {
            if (agent.moveState == kCrowdMoveWaitingAtLink)
                agent.moveState = kCrowdMoveWalking;
            continue;
        }
        // Set before the link is known to be free. If it is taken, the agent stays in this state,
        // for which pass C gives no desired velocity, and asks again next frame. Once it is no
        // longer close, the branch above sets it walking.
        agent.moveState = kCrowdMoveWaitingAtLink;
        const dtPolygonRef link = agent.cornerRefs[last];
        if (m_TraversedLinks.count(link))
            continue;
        dtLinkTraversal& traversal = m_Traversals[handle];
        if (agent.corridor.enterOffMeshLink(link, traversal.linkStart, traversal.linkEnd, *m_Query))
        {
            // Entered at once, so that agents later in this loop find the link taken; the
            // collection at the start of the frame knows only earlier traversals.
            m_TraversedLinks.insert(link);
            dtCopy3(traversal.startPos, agent.npos);
            traversal.link = link;
            traversal.elapsed = 0.0f;
            traversal.length = dtDistance2D(traversal.linkStart, traversal.linkEnd);
            agent.moveState = kCrowdMoveOnLink;
            // Corners and neighbours belong to the way before the link. Clearing them keeps later
            // steps from acting on them while the agent crosses.
            agent.cornerCount = 0;
            agent.neighbourCount = 0;
        }
        else
            agent.corridor.setValid(false);
    }
}

// Moves agents with the automatic traversal flag along their link in two stretches: from where
// they stood to the link's start, then along the link to its end. Position is set directly by
// interpolation. A stopped agent makes no progress and stays where it is.
void dtAgentCrowd::moveAcrossOffMeshLinks(float dt)
{
    for (int s = 0; s < m_ActiveAgentCount; ++s)
    {
        const int handle = m_ActiveAgents[s];
        dtCrowdMember& agent = m_Agents[handle];
        dtLinkTraversal& traversal = m_Traversals[handle];
        if ((agent.flags & kCrowdFlagStopped) || traversal.link == 0 || !(agent.params.updateFlags & kCrowdUpdateTraverse))
            continue;
        // A distance rather than a time, despite its name: it grows at twice the maximum speed, by
        // 0.14 per frame at 3.5 and dt = 0.02.
        traversal.elapsed += 2.0f * agent.params.maxSpeed * dt;
        const float length = traversal.length;
        // The first stretch takes up this much of the progress, at most 15 percent of the link's
        // length. For a length of 4 and a radius of 0.5 it is min(1.125, 0.6) = 0.6, leaving 3.4
        // for the link itself. A link of length 0 goes straight to the last branch.
        const float approach = std::min(kOffMeshTrigger * agent.params.radius, 0.15f * length);
        float direction[3] = {0.0f, 0.0f, 0.0f};
        float end[3];
        const float* from = nullptr;
        const float* to = nullptr;
        if (traversal.elapsed < approach)
        {
            dtLerp3(agent.npos, traversal.startPos, traversal.linkStart, approach > 0.0f ? traversal.elapsed / approach : 1.0f);
            from = traversal.startPos;
            to = traversal.linkStart;
        }
        else if (traversal.elapsed < length)
        {
            dtLerp3(agent.npos, traversal.linkStart, traversal.linkEnd,
                  length > approach ? (traversal.elapsed - approach) / (length - approach) : 1.0f);
            from = traversal.linkStart;
            to = traversal.linkEnd;
        }
        else
        {
            // Progress beyond the length is carried over the end instead of lost. With 4.14 of 4
            // and an approach of 0.6, t is 3.54 / 3.4 = 1.04, slightly past the end of the link;
            // advancePosition then brings that point onto the mesh.
            const float t = length > approach ? (traversal.elapsed - approach) / (length - approach) : 1.0f;
            dtCopy3(end, traversal.linkEnd);
            // Both ends are copied before endTraversal, which closes the record they are kept in.
            float start[3];
            dtCopy3(start, traversal.linkStart);
            endTraversal(handle, false);
            dtLerp3(agent.npos, start, end, t);
            agent.corridor.advancePosition(agent.npos, *m_Query, m_Filters[handle]);
            dtCopy3(agent.npos, agent.corridor.position());
            // On from where the link put it down (no direction when exactly at the end).
            from = end;
            to = agent.npos;
        }
        if (from)
        {
            const float dx = to[0] - from[0], dz = to[2] - from[2];
            const float l = std::sqrt(dx * dx + dz * dz);
            if (l > 0.0f)
            {
                direction[0] = dx / l;
                direction[2] = dz / l;
            }
        }
        // Passes over agents on links do not integrate this velocity. It describes the motion to
        // others, and it carries the agent on at full speed when it is off the link and pass D
        // advances it again.
        agent.vel[0] = agent.nvel[0] = direction[0] * agent.params.maxSpeed;
        agent.vel[1] = agent.nvel[1] = 0.0f;
        agent.vel[2] = agent.nvel[2] = direction[2] * agent.params.maxSpeed;
    }
}

// ---- pass F ----

void dtAgentCrowd::passActualVelocity(int job)
{
    // Divides the distance covered since the start of pass D by the time, so the result includes
    // collisions, the mesh and links and can differ from vel: 0.05 in 0.02 seconds gives 2.5. A
    // frame of no duration gives 0 instead of a division by 0.
    const float inv = m_Dt > 0.0f ? 1.0f / m_Dt : 0.0f;
    for (int s = m_Slices[job].begin; s < m_Slices[job].end; ++s)
    {
        dtCrowdMember& agent = m_Agents[m_ActiveAgents[s]];
        for (int i = 0; i < 3; ++i)
            agent.actualVelocity[i] = (agent.npos[i] - agent.actualVelocity[i]) * inv;
    }
}
