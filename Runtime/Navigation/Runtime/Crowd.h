#pragma once
// dtAgentCrowd: moves the navigation agents over the mesh and keeps the
// obstacles known to them. This holds the crowd's state and the operations
// between updates: agent records and their parameters, obstacle records,
// move targets and the single-slot path request queue that turns targets
// into polygon paths, and the two serial update steps that use it (move
// requests and topology optimisation).
//
// Agents and obstacles are addressed by handles, indices into growable
// record arrays reused through free lists; -1 means not in the crowd. A
// handle stays valid until it is removed; record pointers only until the
// next registration.
//
// Threading: every operation here runs on the main thread between updates.
#include <cstdint>
#include <set>

#include "Runtime/Foundation/Math/Vector3.h"
#include "Runtime/Navigation/Runtime/HeightMeshQuery.h"
#include "Runtime/Navigation/Runtime/NearbyWalls.h"
#include "Runtime/Navigation/Runtime/PathCorridor.h"
#include "Runtime/Navigation/Runtime/PathRequestQueue.h"
#include "Runtime/Navigation/Runtime/ProximityGrid.h"
#include "Runtime/Navigation/Runtime/VelocitySampler.h"

enum : uint8_t
{
    kCrowdUpdateAvoid = 1,       // avoid and collect neighbours
    kCrowdUpdateTraverse = 2,    // traverse off-mesh links automatically
    kCrowdUpdateBrake = 4,       // brake automatically at the goal
    kCrowdUpdateReplan = 8,      // replan automatically
};

enum : uint8_t
{
    kCrowdRequestNone = 0,
    kCrowdRequestRequested = 1,
    kCrowdRequestSubmitted = 2,
};

enum : uint8_t
{
    kCrowdMoveIdle = 0,
    kCrowdMoveWalking = 1,
    kCrowdMoveOnLink = 2,
    kCrowdMoveWaitingAtLink = 3,
};

enum : uint8_t
{
    kCrowdFlagActive = 1,
    kCrowdFlagVelocitySet = 2,
    kCrowdFlagRequestPending = 4,
    kCrowdFlagStopped = 8,
    kCrowdFlagHasTarget = 0x10,
    kCrowdFlagReplan = 0x20,
    kCrowdFlagsKeptOnReuse = 0xC0,
};

enum
{
    kCrowdMaxNeighbours = 8,
    kCrowdMaxCorners = 4,
    kCrowdAvoidanceSets = 5,
    kCrowdJobQueries = 16,
    kCrowdJobQueryNodes = 500,
    kCrowdQueryNodes = 512,
    kCrowdPathGrowth = 32,
};

struct dtCrowdMemberParams
{
    float radius = 0.5f;
    float height = 2.0f;
    float maxAcceleration = 8.0f;
    float maxSpeed = 3.5f;
    float stoppingDistance = 0.0f;
    uint32_t walkableMask = 0xFFFFFFFFu;  // the include mask of the agent's filter
    uint8_t priority = 49;  // smaller: less important
    uint8_t updateFlags = 0;  // kCrowdUpdate*
    uint8_t avoidanceType = 0;  // 0..4
    uint8_t reserved = 0;
};

struct dtCrowdNeighbour
{
    int32_t index;  // into the frame's active lists: agents first, then obstacles
    float timeToContact;
};

struct dtCrowdMember
{
    dtAgentCorridor corridor;
    dtNearbyWalls walls;
    dtCrowdMemberParams params;
    dtCrowdNeighbour neighbours[kCrowdMaxNeighbours] = {};
    int32_t neighbourCount = 0;  // while the record is free: the next free handle
    dtPolygonRef cornerRefs[kCrowdMaxCorners] = {};
    float cornerVerts[kCrowdMaxCorners * 3] = {};
    uint8_t cornerFlags[kCrowdMaxCorners] = {};
    int32_t cornerCount = 0;
    float npos[3] = {};
    float disp[3] = {};
    float dvel[3] = {};
    float vel[3] = {};
    float nvel[3] = {};
    float actualVelocity[3] = {};
    float remainingDistance = -1.0f;
    float topologyTime = 0.0f;
    float desiredSpeed = 0.0f;
    float targetPos[3] = {};
    float targetSnapped[3] = {};
    dtPolygonRef targetRef = 0;
    uint8_t requestState = kCrowdRequestNone;
    uint8_t moveState = kCrowdMoveIdle;
    uint8_t flags = 0;
    // Position and velocity as the neighbour pass left them: what other
    // agents read during steering and avoidance, while each job changes its
    // own agents' npos and vel. Keeps the update independent of the number
    // of workers.
    float sharedPos[3] = {};
    float sharedVel[3] = {};

    bool active() const { return (flags & kCrowdFlagActive) != 0; }
};

struct dtLinkTraversal
{
    float startPos[3] = {};
    float linkStart[3] = {};
    float linkEnd[3] = {};
    dtPolygonRef link = 0;
    float elapsed = 0.0f;
    float length = 0.0f;
};

enum : int32_t
{
    kCrowdObstacleFree = 0,
    kCrowdObstacleCapsule = 1,
    kCrowdObstacleBox = 2,
};

struct dtCrowdObstacle
{
    Vector3f position;
    Vector3f velocity;
    Vector3f halfExtents;       // in the obstacle's own axes
    Vector3f worldHalfExtents;  // axis-aligned half size of the rotated shape
    Vector3f axisX, axisY, axisZ;
    int32_t shape = kCrowdObstacleFree;
    int32_t nextFree = -1;
};

class dtAgentCrowd
{
public:
    dtAgentCrowd() = default;
    ~dtAgentCrowd();
    dtAgentCrowd(const dtAgentCrowd&) = delete;
    dtAgentCrowd& operator=(const dtAgentCrowd&) = delete;

    bool initialize(int maxAgents);
    bool attachMesh(const dtNavMesh* mesh, const HeightMeshQuery* heightQuery, int maxSearchNodes,
                    float maxAgentRadius);
    void setAvoidanceParams(int index, const dtVelocitySamplerParams& params);
    const dtVelocitySamplerParams& avoidanceParams(int index) const;
    void setPredictionTime(float seconds) { m_PredictionTime = seconds; }
    void setPathIterationsPerUpdate(int iterations) { m_PathIterations = iterations; }

    // False (handle -1) when no polygon lies within the query extents.
    bool registerAgent(int& outHandle, const float* pos, const dtCrowdMemberParams& params);
    void unregisterAgent(int& handle);
    dtCrowdMember* agentAt(int handle);
    const dtCrowdMember* agentAt(int handle) const;
    void setAgentParams(int handle, const dtCrowdMemberParams& params);
    void setAreaCosts(int handle, const float* costs, int n);
    const dtQueryFilter& filterOf(int handle) const { return m_Filters[handle]; }

    bool setMoveTarget(int handle, const float* pos);
    void warpAgent(int handle, const float* pos);
    dtLinkTraversal* traversalOf(int handle);
    void setTraversalLink(int handle, dtPolygonRef link);
    void endTraversal(int handle, bool snapToEnd);

    bool registerObstacle(int& outHandle);
    void unregisterObstacle(int& handle);
    dtCrowdObstacle* obstacleAt(int handle);
    void setObstacleMotion(int handle, const Vector3f& pos, const Vector3f& vel);
    void setObstacleCapsule(int handle, const Vector3f& halfExtents, const Vector3f& axisX, const Vector3f& axisY,
                            const Vector3f& axisZ);
    void setObstacleBox(int handle, const Vector3f& halfExtents, const Vector3f& axisX, const Vector3f& axisY,
                        const Vector3f& axisZ);

    // The two serial update steps that turn targets into paths.
    void updateMoveRequests();
    void optimizeTopology(float dt);

    // One frame of every active agent: path repair, requests, neighbours
    // and walls, steering, avoidance, integration, collisions, the move on
    // the mesh and off-mesh links. The per-agent passes run as jobs over
    // slices of at least 50 agents (at most 16 jobs) when a job scheduler
    // exists, the shared steps serially between them.
    void simulate(float dt);
    // Jobs of the last update's passes (0 when no agent was active).
    int lastJobCount() const { return m_JobCount; }
    int activeAgentCount() const { return m_ActiveAgentCount; }
    const int* activeAgents() const { return m_ActiveAgents; }
    static int JobCountFor(int workers, int agents);

    // Steps of the update, public for the job functions.
    struct Slice
    {
        int begin;
        int end;
    };
    void passPathValidity(int job);
    void passNeighboursAndWalls(int job);
    void passSteering(int job);
    void passAvoidance(int job);
    void passMoveOnMesh(int job);
    void passActualVelocity(int job);

    int agentCapacity() const { return m_AgentCapacity; }
    int obstacleCapacity() const { return m_ObstacleCapacity; }
    int requestCount() const { return m_RequestCount; }
    const int* requests() const { return m_Requests; }
    dtPathRequestQueue& pathQueue() { return m_PathQueue; }
    dtNavMeshQuery* query() { return m_Query; }
    dtNavMeshQuery* jobQuery(int index) { return m_JobQueries[index]; }
    const float* queryExtents() const { return m_QueryExtents; }
    const HeightMeshQuery* heightQuery() const { return m_HeightQuery; }

private:
    void rebuildProximityGrid();
    void collectNeighbours(int activeIndex);
    void resolveCollisions();
    void triggerOffMeshLinks(float dt);
    void moveAcrossOffMeshLinks(float dt);
    void cornersAndRemaining(dtCrowdMember& agent, dtNavMeshQuery& query);
    float priorityWeight(const dtCrowdMember& a, const dtCrowdMember& b) const;
    void runPass(void (*function)(void*, uint32_t));

    bool growAgents(int capacity);
    bool growObstacles(int capacity);
    void removeRequest(int handle);
    void dropRequestAt(int index);
    void releaseAll();

    int m_AgentCapacity = 0;
    int m_FreeAgent = 0;
    dtQueryFilter m_DefaultFilter;
    dtCrowdMember* m_Agents = nullptr;
    dtLinkTraversal* m_Traversals = nullptr;
    dtQueryFilter* m_Filters = nullptr;
    dtPathRequestQueue m_PathQueue;
    dtVelocitySamplerParams m_AvoidanceParams[kCrowdAvoidanceSets];
    dtVelocitySampler* m_Samplers = nullptr;  // one per job
    dtSpatialHashGrid m_Grid;
    dtPolygonRef* m_PathBuffer = nullptr;
    int m_PathBufferCapacity = 0;
    std::set<dtPolygonRef> m_TraversedLinks;
    int m_ObstacleCapacity = 0;
    int m_FreeObstacle = -1;
    dtCrowdObstacle* m_Obstacles = nullptr;
    float m_QueryExtents[3] = {};
    float m_PredictionTime = 2.0f;
    int m_PathIterations = 100;
    int m_CurrentRequest = 0;
    int* m_Requests = nullptr;
    int m_RequestCount = 0;
    dtNavMeshQuery* m_Query = nullptr;
    const HeightMeshQuery* m_HeightQuery = nullptr;
    const dtNavMesh* m_Mesh = nullptr;
    dtNavMeshQuery* m_JobQueries[kCrowdJobQueries] = {};

    int* m_ActiveAgents = nullptr;
    // What the neighbour collection reads of each active agent, copied when
    // the proximity grid is rebuilt: a small record per agent in active
    // order instead of a visit to each full record the grid hands out.
    struct NeighbourView
    {
        float pos[3];
        float top;
        float radius;
        float speed;
        uint8_t priority;
    };
    NeighbourView* m_NeighbourViews = nullptr;
    // Pass B's order within each slice, by the grid cell of each agent:
    // the cell (row, then column) in the upper 32 bits, the active index in
    // the lower. Agents next to each other then query the same grid items
    // and neighbours one after the other, while these are still in the
    // cache. Each job sorts the entries of its own slice.
    uint64_t* m_NeighbourOrder = nullptr;
    int m_ActiveAgentCount = 0;
    int* m_ActiveObstacles = nullptr;
    int m_ActiveObstacleCount = 0;
    int m_ActiveCapacity = 0;
    Slice m_Slices[kCrowdJobQueries] = {};
    int m_JobCount = 0;
    float m_Dt = 0.0f;
};
