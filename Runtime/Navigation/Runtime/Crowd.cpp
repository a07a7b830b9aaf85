/*
 * Stores the agents and obstacles of a crowd in growing arrays and feeds their path requests to a
 * shared path queue. A handle is an index; agent, traversal and filter arrays share it, and unused
 * records form free lists. Call initialize first, then attachMesh, since registerAgent and
 * setMoveTarget fail without a query. setMoveTarget places requests in m_Requests, and
 * updateMoveRequests later works through them within an iteration budget and splices results into
 * the agents' corridors. Growing moves the arrays, so pointers from agentAt, traversalOf or
 * obstacleAt must not be kept across a registration.
 */
#include "Runtime/Navigation/Runtime/Crowd.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "Runtime/Navigation/Runtime/NavAlloc.h"
#include "Runtime/Navigation/Runtime/NavVector.h"
#include "Runtime/Navigation/Runtime/ObstacleShapes.h"

namespace
{
// Returns raw memory without running constructors; callers must construct or assign each element.
// A count of zero or less gives null, the same as a failed allocation.
template <class T>
T* AllocArray(int count)
{
    return count > 0 ? static_cast<T*>(dtAlloc(sizeof(T) * size_t(count))) : nullptr;
}
}  // namespace

dtAgentCrowd::~dtAgentCrowd() { releaseAll(); }

void dtAgentCrowd::releaseAll()
{
    // The members were built with placement new, so their destructors must run by hand before the
    // block is freed. The loop needs m_AgentCapacity, which is reset further down.
    for (int i = 0; i < m_AgentCapacity; ++i)
        m_Agents[i].~dtCrowdMember();
    dtFree(m_Agents);
    dtFree(m_Traversals);
    dtFree(m_Filters);
    dtFree(m_Requests);
    dtFree(m_Obstacles);
    dtFree(m_PathBuffer);
    dtFree(m_Samplers);
    dtFree(m_ActiveAgents);
    dtFree(m_NeighbourViews);
    m_NeighbourViews = nullptr;
    dtFree(m_NeighbourOrder);
    m_NeighbourOrder = nullptr;
    dtFree(m_ActiveObstacles);
    m_ActiveAgents = m_ActiveObstacles = nullptr;
    m_ActiveCapacity = m_ActiveAgentCount = m_ActiveObstacleCount = 0;
    dtFreeNavMeshQuery(m_Query);
    for (dtNavMeshQuery*& query : m_JobQueries)
    {
        dtFreeNavMeshQuery(query);
        query = nullptr;
    }
    m_Agents = nullptr;
    m_Traversals = nullptr;
    m_Filters = nullptr;
    m_Requests = nullptr;
    m_Obstacles = nullptr;
    m_PathBuffer = nullptr;
    m_Samplers = nullptr;
    m_Query = nullptr;
    m_AgentCapacity = m_ObstacleCapacity = m_RequestCount = m_PathBufferCapacity = 0;
    // Both lists now read as empty: the agent list ends at an index equal to the capacity, here 0,
    // and the obstacle list ends at -1.
    m_FreeAgent = 0;
    m_FreeObstacle = -1;
    m_TraversedLinks.clear();
}

// Also usable to start again, since everything held is released first. That includes the mesh
// queries, so attachMesh must be called afterwards. With maxAgents of zero or less no records are
// made, and registration grows the arrays on demand from one.
bool dtAgentCrowd::initialize(int maxAgents)
{
    releaseAll();
    // The samplers are plain tables: one per job, no construction needed
    // beyond their counts, which beginAgent sets.
    m_Samplers = AllocArray<dtVelocitySampler>(kCrowdJobQueries);
    if (!m_Samplers)
        return false;
    for (int i = 0; i < kCrowdJobQueries; ++i)
        new (&m_Samplers[i]) dtVelocitySampler();
    for (dtVelocitySamplerParams& params : m_AvoidanceParams)
        params = dtVelocitySamplerParams();
    m_DefaultFilter = dtQueryFilter();
    m_PathBuffer = AllocArray<dtPolygonRef>(kCrowdPathGrowth);
    m_PathBufferCapacity = m_PathBuffer ? kCrowdPathGrowth : 0;
    if (!m_PathBuffer)
        return false;
    return maxAgents <= 0 || (growAgents(maxAgents) && growObstacles(maxAgents));
}

// Allocates all four arrays before touching the old ones, so running out of memory leaves the
// crowd as it was. Agents are moved rather than copied, then the emptied originals are destroyed
// before their block is freed.
bool dtAgentCrowd::growAgents(int capacity)
{
    dtCrowdMember* agents = AllocArray<dtCrowdMember>(capacity);
    dtLinkTraversal* traversals = AllocArray<dtLinkTraversal>(capacity);
    dtQueryFilter* filters = AllocArray<dtQueryFilter>(capacity);
    int* requests = AllocArray<int>(capacity);
    if (!agents || !traversals || !filters || !requests)
    {
        dtFree(agents);
        dtFree(traversals);
        dtFree(filters);
        dtFree(requests);
        return false;
    }
    for (int i = 0; i < m_AgentCapacity; ++i)
    {
        new (&agents[i]) dtCrowdMember(std::move(m_Agents[i]));
        m_Agents[i].~dtCrowdMember();
        traversals[i] = m_Traversals[i];
        filters[i] = m_Filters[i];
    }
    std::copy(m_Requests, m_Requests + m_RequestCount, requests);
    // The new records go in front of the free list; its end is the
    // capacity.
    const int freeHead = m_FreeAgent < m_AgentCapacity ? m_FreeAgent : capacity;
    for (int i = m_AgentCapacity; i < capacity; ++i)
    {
        new (&agents[i]) dtCrowdMember();
        // While a record is free, neighbourCount holds the index of the next free one. Growing a
        // full crowd from 4 to 8 gives 4, 5, 6, 7 and then 8, the new capacity, which marks the
        // end.
        agents[i].neighbourCount = i + 1 < capacity ? i + 1 : freeHead;
        traversals[i] = dtLinkTraversal();
        filters[i] = m_DefaultFilter;
    }
    m_FreeAgent = m_AgentCapacity;
    dtFree(m_Agents);
    dtFree(m_Traversals);
    dtFree(m_Filters);
    dtFree(m_Requests);
    m_Agents = agents;
    m_Traversals = traversals;
    m_Filters = filters;
    m_Requests = requests;
    m_AgentCapacity = capacity;
    // Eight grid entries per agent and obstacle, capped at 65535. With 4 of each that is 64; the
    // cap takes effect from 8192 records together. Growing either array sizes the grid anew.
    return m_Grid.initialize(std::min((m_AgentCapacity + m_ObstacleCapacity) * 8, 0xFFFF));
}

bool dtAgentCrowd::growObstacles(int capacity)
{
    dtCrowdObstacle* obstacles = AllocArray<dtCrowdObstacle>(capacity);
    if (!obstacles)
        return false;
    std::copy(m_Obstacles, m_Obstacles + m_ObstacleCapacity, obstacles);
    // Running downwards leaves the lowest new index at the head: growing from 4 to 8 pushes 7, 6,
    // 5, 4, so 4 is handed out first.
    for (int i = capacity - 1; i >= m_ObstacleCapacity; --i)
    {
        obstacles[i] = dtCrowdObstacle();
        obstacles[i].nextFree = m_FreeObstacle;
        m_FreeObstacle = i;
    }
    dtFree(m_Obstacles);
    m_Obstacles = obstacles;
    m_ObstacleCapacity = capacity;
    return m_Grid.initialize(std::min((m_AgentCapacity + m_ObstacleCapacity) * 8, 0xFFFF));
}

// Binds the path queue, the main query and one query per job to the mesh. The mesh and height
// query are kept as plain pointers and not freed here, so they must outlive their use by the
// crowd. A false return can leave only some of the queries created.
bool dtAgentCrowd::attachMesh(const dtNavMesh* mesh, const HeightMeshQuery* heightQuery, int maxSearchNodes,
                              float maxAgentRadius)
{
    m_Mesh = mesh;
    m_HeightQuery = heightQuery;
    if (!m_PathQueue.initialize(mesh, maxSearchNodes, kCrowdPathGrowth))
        return false;
    dtFreeNavMeshQuery(m_Query);
    m_Query = dtAllocNavMeshQuery(mesh, std::min(maxSearchNodes, int(kCrowdQueryNodes)));
    if (!m_Query)
        return false;
    for (dtNavMeshQuery*& query : m_JobQueries)
    {
        dtFreeNavMeshQuery(query);
        query = dtAllocNavMeshQuery(mesh, kCrowdJobQueryNodes);
        if (!query)
            return false;
    }
    // Half sizes of the box searched for the nearest polygon. For a largest radius of 0.5 they are
    // 1, 0.75 and 1, so a position farther from the mesh than that finds nothing.
    m_QueryExtents[0] = 2.0f * maxAgentRadius;
    m_QueryExtents[1] = 1.5f * maxAgentRadius;
    m_QueryExtents[2] = 2.0f * maxAgentRadius;
    return true;
}

void dtAgentCrowd::setAvoidanceParams(int index, const dtVelocitySamplerParams& params)
{
    if (index >= 0 && index < kCrowdAvoidanceSets)
        m_AvoidanceParams[index] = params;
}

const dtVelocitySamplerParams& dtAgentCrowd::avoidanceParams(int index) const
{
    // Unlike the setter, which ignores a bad index, reading clamps it: -1 gives the first set and
    // too large an index the last.
    return m_AvoidanceParams[std::clamp(index, 0, kCrowdAvoidanceSets - 1)];
}

dtCrowdMember* dtAgentCrowd::agentAt(int handle)
{
    // Checks the range only. A free record is returned as well, so callers that need a live agent
    // must also test active().
    return handle >= 0 && handle < m_AgentCapacity ? &m_Agents[handle] : nullptr;
}

const dtCrowdMember* dtAgentCrowd::agentAt(int handle) const
{
    return handle >= 0 && handle < m_AgentCapacity ? &m_Agents[handle] : nullptr;
}

// Places an agent on the nearest polygon its walkable mask allows. It fails, with outHandle at -1,
// if there is no query, no polygon in reach or no memory.
bool dtAgentCrowd::registerAgent(int& outHandle, const float* pos, const dtCrowdMemberParams& params)
{
    outHandle = -1;
    if (!m_Query)
        return false;
    dtQueryFilter filter = m_DefaultFilter;
    filter.includeFlags = params.walkableMask;
    dtPolygonRef ref = 0;
    float nearest[3];
    m_Query->findNearestPoly(pos, m_QueryExtents, filter, &ref, nearest);
    if (!ref)
        return false;
    if (m_HeightQuery)
        m_HeightQuery->snapHeight(nearest);
    if (m_FreeAgent >= m_AgentCapacity && !growAgents(m_AgentCapacity == 0 ? 1 : m_AgentCapacity * 2))
        return false;
    const int handle = m_FreeAgent;
    dtCrowdMember& agent = m_Agents[handle];
    // The path is allocated before the record leaves the free list, so a failure here loses no
    // record.
    if (!agent.corridor.allocatePath(m_Mesh, kCrowdPathGrowth))
        return false;
    m_Filters[handle] = filter;
    // Unlinks the record. This must come before neighbourCount is reset to 0 below, because until
    // then it holds the next free index.
    m_FreeAgent = agent.neighbourCount;
    outHandle = handle;

    agent.corridor.resetTo(ref, nearest);
    agent.walls.clearWalls();
    agent.params = params;
    agent.neighbourCount = 0;
    agent.cornerCount = 0;
    for (float* v : {agent.disp, agent.dvel, agent.vel, agent.nvel, agent.actualVelocity})
        std::fill(v, v + 3, 0.0f);
    agent.topologyTime = 0.0f;
    agent.desiredSpeed = 0.0f;
    dtCopy3(agent.npos, nearest);
    dtCopy3(agent.targetPos, nearest);
    agent.remainingDistance = -1.0f;
    agent.moveState = kCrowdMoveIdle;
    agent.requestState = kCrowdRequestNone;
    agent.targetRef = 0;
    // A reused record keeps only the flags in kCrowdFlagsKeptOnReuse; the rest of the former
    // agent's flags are dropped.
    agent.flags = uint8_t((agent.flags & kCrowdFlagsKeptOnReuse) | kCrowdFlagActive);
    m_Traversals[handle] = dtLinkTraversal();
    return true;
}

void dtAgentCrowd::setAgentParams(int handle, const dtCrowdMemberParams& params)
{
    dtCrowdMember* agent = agentAt(handle);
    if (!agent)
        return;
    agent->params = params;
    dtQueryFilter& filter = m_Filters[handle];
    if (params.walkableMask == filter.includeFlags)
        return;
    filter.includeFlags = params.walkableMask;
    // A changed mask can make the present path invalid. An agent with no corners and a complete
    // path of one polygon has nothing to recompute, so its corridor is left alone.
    if (agent->cornerCount > 0 || agent->corridor.pathCount() > 1 || agent->corridor.isPartial())
        agent->corridor.markStale(true);
    // The running search was started with the old mask, so it is marked stale too, but only if the
    // queue is still working on this agent's request.
    if (agent->requestState == kCrowdRequestSubmitted && m_PathQueue.currentId() == m_CurrentRequest &&
        NavStatusInProgress(m_PathQueue.status(m_CurrentRequest)))
        m_PathQueue.markStale();
}

// Copies at most kNavAreaCount costs; costs must hold that many or n, whichever is less. Areas
// beyond n keep their cost.
void dtAgentCrowd::setAreaCosts(int handle, const float* costs, int n)
{
    if (!agentAt(handle))
        return;
    std::copy(costs, costs + std::clamp(n, 0, int(kNavAreaCount)), m_Filters[handle].areaCost);
}

void dtAgentCrowd::unregisterAgent(int& handle)
{
    dtCrowdMember* agent = agentAt(handle);
    // Releasing a record twice would link it into the free list twice and hand it to two agents,
    // so an inactive one only has its handle reset.
    if (!agent || !agent->active())
    {
        handle = -1;
        return;
    }
    // Done first so that the link the agent was crossing leaves m_TraversedLinks; otherwise it
    // would stay listed with nobody on it.
    endTraversal(handle, false);
    agent->flags &= uint8_t(~kCrowdFlagActive);
    agent->corridor.freePath();
    if (agent->requestState != kCrowdRequestNone)
    {
        // The queue is cleared only if the search in it belongs to this agent; a merely waiting
        // request must not cancel another agent's search.
        if (agent->requestState == kCrowdRequestSubmitted)
        {
            m_PathQueue.clear();
            m_CurrentRequest = 0;
        }
        for (int i = 0; i < m_RequestCount; ++i)
        {
            if (m_Requests[i] == handle)
            {
                dropRequestAt(i);
                break;
            }
        }
        agent->requestState = kCrowdRequestNone;
    }
    agent->neighbourCount = m_FreeAgent;
    m_FreeAgent = handle;
    handle = -1;
}

// Closes the gap by shifting the later entries down, so requests keep their order of arrival. The
// caller must pass an index below m_RequestCount.
void dtAgentCrowd::dropRequestAt(int index)
{
    std::copy(m_Requests + index + 1, m_Requests + m_RequestCount, m_Requests + index);
    --m_RequestCount;
}

// Ends a request whose search has finished, failed or could not start. It clears the queue without
// asking whose search is in it, so it is not suited to cancelling a waiting request.
void dtAgentCrowd::removeRequest(int handle)
{
    m_Agents[handle].flags &= uint8_t(~kCrowdFlagRequestPending);
    m_PathQueue.clear();
    m_CurrentRequest = 0;
    for (int i = 0; i < m_RequestCount; ++i)
    {
        if (m_Requests[i] == handle)
        {
            dropRequestAt(i);
            return;
        }
    }
}

bool dtAgentCrowd::setMoveTarget(int handle, const float* pos)
{
    dtCrowdMember* agent = agentAt(handle);
    if (!agent || !agent->active() || !m_Query)
        return false;
    // Stored before the search, so the wanted position and the target flag remain even when no
    // polygon is found and the call returns false.
    dtCopy3(agent->targetPos, pos);
    agent->flags |= kCrowdFlagHasTarget;
    dtPolygonRef ref = 0;
    float nearest[3];
    m_Query->findNearestPoly(pos, m_QueryExtents, m_Filters[handle], &ref, nearest);
    if (!ref)
    {
        agent->targetRef = 0;
        return false;
    }
    bool request = true;
    if (agent->requestState == kCrowdRequestSubmitted)
    {
        // A target that moves within the same polygon lets the running search go on. Another
        // polygon cancels it, and the agent joins the end of the queue with a new request.
        if (ref == agent->targetRef)
            request = false;
        else
        {
            m_PathQueue.clear();
            m_CurrentRequest = 0;
            // Relies on the agent being searched for standing at the front of m_Requests.
            if (m_RequestCount > 0)
                dropRequestAt(0);
        }
    }
    else if (agent->requestState == kCrowdRequestRequested)
    {
        // Already waiting, so no second entry is added. updateMoveRequests looks up targetPos
        // again when it submits, which picks up the newest position.
        agent->targetRef = ref;
        request = false;
    }
    else if (agent->corridor.retarget(ref, nearest))
        request = false;
    if (request && m_RequestCount < m_AgentCapacity)
    {
        m_Requests[m_RequestCount++] = handle;
        agent->targetRef = ref;
        agent->requestState = kCrowdRequestRequested;
        agent->flags |= kCrowdFlagRequestPending;
        dtCopy3(agent->targetSnapped, nearest);
    }
    // An agent crossing a link keeps that state; endTraversal sets it walking later.
    if (agent->moveState != kCrowdMoveOnLink)
        agent->moveState = kCrowdMoveWalking;
    return true;
}

void dtAgentCrowd::warpAgent(int handle, const float* pos)
{
    dtCrowdMember* agent = agentAt(handle);
    if (!agent || !agent->active())
        return;
    dtCopy3(agent->npos, pos);
    agent->remainingDistance = -1.0f;
    // Only an idle agent has its corridor moved along. For a moving one just npos changes here.
    if (agent->moveState != kCrowdMoveIdle || !m_Query)
        return;
    agent->corridor.advancePosition(pos, *m_Query, m_Filters[handle]);
    float at[3];
    dtCopy3(at, agent->corridor.position());
    // Cuts the path down to the polygon reached, so position and target coincide. npos then takes
    // the corridor's position, which may differ from the requested pos.
    agent->corridor.resetTo(agent->corridor.firstPolygon(), at);
    dtCopy3(agent->npos, agent->corridor.position());
    agent->cornerCount = 0;
}

dtLinkTraversal* dtAgentCrowd::traversalOf(int handle)
{
    return agentAt(handle) ? &m_Traversals[handle] : nullptr;
}

void dtAgentCrowd::setTraversalLink(int handle, dtPolygonRef link)
{
    if (dtLinkTraversal* traversal = traversalOf(handle))
        traversal->link = link;
}

void dtAgentCrowd::endTraversal(int handle, bool snapToEnd)
{
    dtLinkTraversal* traversal = traversalOf(handle);
    if (!traversal || traversal->link == 0)
        return;
    dtCrowdMember& agent = m_Agents[handle];
    // The link is the key of the set, so it has to be erased before it is zeroed. Zero means no
    // traversal, which makes a second call harmless.
    m_TraversedLinks.erase(traversal->link);
    traversal->link = 0;
    agent.moveState = kCrowdMoveWalking;
    agent.remainingDistance = -1.0f;
    if (snapToEnd)
        dtCopy3(agent.npos, traversal->linkEnd);
}

bool dtAgentCrowd::registerObstacle(int& outHandle)
{
    outHandle = -1;
    if (m_FreeObstacle < 0 && !growObstacles(m_ObstacleCapacity == 0 ? 1 : m_ObstacleCapacity * 2))
        return false;
    const int handle = m_FreeObstacle;
    // The next index is read before the record is overwritten with defaults. The capsule shape
    // then marks it as in use, because obstacleAt treats kCrowdObstacleFree as no obstacle.
    m_FreeObstacle = m_Obstacles[handle].nextFree;
    m_Obstacles[handle] = dtCrowdObstacle();
    m_Obstacles[handle].shape = kCrowdObstacleCapsule;
    outHandle = handle;
    return true;
}

dtCrowdObstacle* dtAgentCrowd::obstacleAt(int handle)
{
    return handle >= 0 && handle < m_ObstacleCapacity && m_Obstacles[handle].shape != kCrowdObstacleFree
               ? &m_Obstacles[handle]
               : nullptr;
}

void dtAgentCrowd::unregisterObstacle(int& handle)
{
    // obstacleAt returns null for a record already free, so releasing a stale handle cannot link
    // it twice. The handle becomes -1 either way.
    if (dtCrowdObstacle* obstacle = obstacleAt(handle))
    {
        obstacle->shape = kCrowdObstacleFree;
        obstacle->nextFree = m_FreeObstacle;
        m_FreeObstacle = handle;
    }
    handle = -1;
}

void dtAgentCrowd::setObstacleMotion(int handle, const Vector3f& pos, const Vector3f& vel)
{
    if (dtCrowdObstacle* obstacle = obstacleAt(handle))
    {
        obstacle->position = pos;
        obstacle->velocity = vel;
    }
}

void dtAgentCrowd::setObstacleCapsule(int handle, const Vector3f& halfExtents, const Vector3f& axisX,
                                      const Vector3f& axisY, const Vector3f& axisZ)
{
    if (dtCrowdObstacle* obstacle = obstacleAt(handle))
    {
        obstacle->shape = kCrowdObstacleCapsule;
        obstacle->halfExtents = halfExtents;
        obstacle->axisX = axisX;
        obstacle->axisY = axisY;
        obstacle->axisZ = axisZ;
        // The world extents are derived here, so changing the axes means calling this again. Only
        // axisY is needed: turning a capsule about its own axis does not change its bounds, while
        // a box needs all three.
        obstacle->worldHalfExtents = CalcCapsuleWorldExtents(halfExtents, axisY);
    }
}

void dtAgentCrowd::setObstacleBox(int handle, const Vector3f& halfExtents, const Vector3f& axisX,
                                  const Vector3f& axisY, const Vector3f& axisZ)
{
    if (dtCrowdObstacle* obstacle = obstacleAt(handle))
    {
        obstacle->shape = kCrowdObstacleBox;
        obstacle->halfExtents = halfExtents;
        obstacle->axisX = axisX;
        obstacle->axisY = axisY;
        obstacle->axisZ = axisZ;
        obstacle->worldHalfExtents = CalcBoxWorldExtents(halfExtents, axisX, axisY, axisZ);
    }
}

// Serves requests in order of arrival with one iteration budget for the whole call. Entries that
// end are removed, which brings the next one to index i; only an unfinished search moves i on and
// stays for the next call.
void dtAgentCrowd::updateMoveRequests()
{
    if (!m_Query)
        return;
    int budget = m_PathIterations;
    int i = 0;
    while (i < m_RequestCount && budget > 0)
    {
        const int handle = m_Requests[i];
        dtCrowdMember& agent = m_Agents[handle];
        const dtQueryFilter& filter = m_Filters[handle];
        if (!agent.active() || !(agent.flags & kCrowdFlagRequestPending))
        {
            // The agent no longer wants a path. If its search was already in the queue, that is
            // dropped as well, so the next request can start.
            if (agent.requestState == kCrowdRequestSubmitted)
            {
                m_PathQueue.clear();
                m_CurrentRequest = 0;
            }
            agent.requestState = kCrowdRequestNone;
            dropRequestAt(i);
            continue;
        }
        if (agent.requestState == kCrowdRequestRequested)
        {
            dtPolygonRef ref = 0;
            float nearest[3];
            m_Query->findNearestPoly(agent.targetPos, m_QueryExtents, filter, &ref, nearest);
            const dtPolygonRef start = agent.corridor.firstPolygon();
            // An ID of 0 stands for no search, either because an end has no polygon or because the
            // queue refused it; the request then ends without a path.
            const int id = ref && start ? m_PathQueue.submit(start, ref, agent.corridor.position(), nearest, filter) : 0;
            m_CurrentRequest = id;
            if (id == 0)
            {
                agent.requestState = kCrowdRequestNone;
                removeRequest(handle);
                continue;
            }
            agent.targetRef = ref;
            dtCopy3(agent.targetSnapped, nearest);
            agent.requestState = kCrowdRequestSubmitted;
            // Shortens the corridor to the start polygon. The result will begin with that same
            // polygon, which is how the two are joined below.
            agent.corridor.replacePath(nearest, *m_Query, &start, 1, false);
        }
        int used = 0;
        m_PathQueue.advance(budget, &used);
        budget -= used;
        const NavStatus status = m_PathQueue.status(m_CurrentRequest);
        if (NavStatusFailed(status))
        {
            // A failed search invalidates the corridor instead of leaving it at the start polygon
            // as if it were a usable path.
            agent.corridor.invalidate();
            agent.requestState = kCrowdRequestNone;
            removeRequest(handle);
            continue;
        }
        if (!NavStatusSucceeded(status))
        {
            ++i;
            continue;
        }
        // The result, behind the corridor's path up to its last polygon.
        const int resultSize = m_PathQueue.pathSize(m_CurrentRequest);
        // The agent may have moved during the search and gained polygons in front of the start
        // polygon. These are kept, without the last one, which the result repeats.
        const int prefix = agent.corridor.pathCount() - 1;
        // Rounds up to whole growth steps. If the step were 32, a result of 39 with a prefix of 2
        // would need 41 and ask for 64.
        const int wanted = (std::max(resultSize + prefix, 1) + kCrowdPathGrowth - 1) / kCrowdPathGrowth * kCrowdPathGrowth;
        if (wanted > m_PathBufferCapacity)
        {
            // If the buffer cannot grow, the old one stays and its capacity limits how much of the
            // result is fetched.
            if (void* grown = dtRealloc(m_PathBuffer, sizeof(dtPolygonRef) * size_t(wanted)))
            {
                m_PathBuffer = static_cast<dtPolygonRef*>(grown);
                m_PathBufferCapacity = wanted;
            }
        }
        int count = 0;
        float end[3];
        uint32_t stamp = 0;
        const NavStatus fetched = m_PathQueue.result(m_CurrentRequest, m_PathBuffer, count, end, stamp, m_PathBufferCapacity);
        agent.corridor.setStamp(stamp);
        // A result that does not start where the corridor ends cannot be joined and is ignored;
        // the request still ends.
        if (count > 0 && agent.corridor.lastPolygon() == m_PathBuffer[0])
        {
            const int kept = std::min(prefix, m_PathBufferCapacity - count);
            const int total = std::min(count + std::max(kept, 0), m_PathBufferCapacity);
            if (kept > 0)
            {
                // Shifts the result to make room in front; the ranges overlap, hence memmove.
                // Corridor A B C with result C D E keeps 2, moves C D E to index 2 and copies A B
                // in, giving A B C D E.
                std::memmove(m_PathBuffer + kept, m_PathBuffer, sizeof(dtPolygonRef) * size_t(total - kept));
                std::copy(agent.corridor.path(), agent.corridor.path() + kept, m_PathBuffer);
            }
            const bool partial = (fetched & NAV_PARTIAL_RESULT) != 0;
            // If the path stops short of the target polygon, being partial or cut off, the end
            // point is first moved onto the last polygon actually reached. If that fails, the
            // corridor is left unchanged.
            if (m_PathBuffer[total - 1] == agent.targetRef)
                agent.corridor.replacePath(end, *m_Query, m_PathBuffer, total, partial);
            else
            {
                float closest[3];
                if (NavStatusSucceeded(m_Query->nearestPointOnPolygon(m_PathBuffer[total - 1], end, closest)))
                    agent.corridor.replacePath(closest, *m_Query, m_PathBuffer, total, partial);
            }
        }
        agent.requestState = kCrowdRequestNone;
        removeRequest(handle);
    }
}

// Spends at most one shortcut search per call, on the walking agent that has waited longest beyond
// 0.5. With times 0.52, 0.61 and 0.4 the second is chosen and reset to 0, so the first can have
// its turn next. Paths of one or two polygons are passed over and their time stands still.
void dtAgentCrowd::optimizeTopology(float dt)
{
    if (!m_Query)
        return;
    int best = -1;
    float bestTime = 0.5f;
    for (int i = 0; i < m_AgentCapacity; ++i)
    {
        dtCrowdMember& agent = m_Agents[i];
        if (!agent.active() || agent.moveState != kCrowdMoveWalking || agent.corridor.pathCount() <= 2)
            continue;
        agent.topologyTime += dt;
        if (agent.topologyTime > bestTime)
        {
            bestTime = agent.topologyTime;
            best = i;
        }
    }
    if (best >= 0)
    {
        m_Agents[best].corridor.shortcutBySearch(*m_Query, m_Filters[best]);
        m_Agents[best].topologyTime = 0.0f;
    }
}
