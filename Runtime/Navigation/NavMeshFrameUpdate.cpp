// The runtime manager's two per-frame steps: before the behaviours' Update
// (carve results, links, crowd, write-back) and after them (obstacles and
// carving).
#include <algorithm>
#include <unordered_set>
#include <utility>

#include "Runtime/Foundation/Jobs/JobScheduler.h"
#include "Runtime/Navigation/Carving/NavMeshCarving.h"
#include "Runtime/Navigation/NavMeshAgent.h"
#include "Runtime/Navigation/NavMeshObstacle.h"
#include "Runtime/Navigation/NavMeshRuntimeManager.h"
#include "Runtime/Navigation/OffMeshLink.h"
#include "Runtime/Navigation/Runtime/Crowd.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Managers/ManagerContext.h"
#include "Runtime/Objects/Managers/TimeManager.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Player/Transform/Transform.h"

namespace navigation_frame
{
// Without a time manager the step is 0, which UpdateCrowd takes as a frame with nothing to
// simulate.
float FrameDeltaTime()
{
    const TimeManager* time = GetTimeManagerPtr();
    return time ? time->GetDeltaTime() : 0.0f;
}

Transform* AgentTransform(const NavMeshAgent& agent)
{
    Kyvex::GameObject* gameObject = agent.GetGameObject();
    return gameObject ? static_cast<Transform*>(gameObject->QueryTransform()) : nullptr;
}

// Starts at the parent because the transform itself is in the set too and would otherwise match.
// The walk goes up to the root, so an agent several levels higher also counts.
bool HasAgentAncestor(const Transform& transform, const std::unordered_set<const Transform*>& agentTransforms)
{
    for (const Transform* parent = transform.GetParent(); parent; parent = parent->GetParent())
        if (agentTransforms.count(parent))
            return true;
    return false;
}
}  // namespace navigation_frame

using namespace navigation_frame;

void NavMeshRuntimeManager::Update()
{
    if (!m_Query)
        return;
    // Comes first because carve results can change the mesh that the links and the crowd use
    // below.
    CompletePendingCarving();
    // Agents in the middle of a component's link, by that link's instance ID.
    std::vector<std::pair<size_t, uint32_t>> onLinks;
    for (size_t i = 0; i < m_Agents.size(); ++i)
    {
        // Resolved before UpdateOffMeshLinks, which may reconnect a link under another polygon
        // reference. The instance ID outlives that change, the old reference may not.
        const dtPolygonRef link = m_Agents[i]->GetCurrentOffMeshLink();
        uint32_t userId = 0;
        if (link && NavStatusSucceeded(m_Mesh->offMeshLinkUserId(link, userId)) && userId != 0)
            onLinks.emplace_back(i, userId);
    }
    UpdateOffMeshLinks();
    for (const auto& [agentIndex, userId] : onLinks)
    {
        // The object is looked up afresh, as it may be gone after the link updates. The class
        // check is what makes the cast below valid, and the index check covers an agent list that
        // has become shorter.
        Object* object = InstanceIDToObject(int(userId));
        if (!object || object->GetClassID() != OffMeshLink::kClassID || agentIndex >= m_Agents.size())
            continue;
        if (const dtPolygonRef connection = static_cast<OffMeshLink*>(object)->GetConnection())
            m_Agents[agentIndex]->SetCurrentOffMeshLink(connection);
    }
    UpdateCrowd();
}

void NavMeshRuntimeManager::UpdateOffMeshLinks()
{
    // A link's update may not change the list, but work on a copy anyway.
    const std::vector<OffMeshLink*> links = m_Links;
    const bool playing = IsInPlayMode();
    for (OffMeshLink* link : links)
    {
        if (playing)
            link->Update();
        else
            link->UpdateConnection();
    }
}

// Dividing the rest by the jobs still open makes the blocks add up to agentCount and differ by one
// at most: 11 agents in 3 jobs give 11/3 = 3, then 8/2 = 4, then 4/1 = 4. No agents give one job
// with an empty block.
int NavMeshRuntimeManager::SplitAgentJobs(int agentCount, std::array<int, kMaxAgentJobs>& blockSizes)
{
    const int jobs = std::min(agentCount / kAgentsPerJob + 1, int(kMaxAgentJobs));
    int remaining = agentCount;
    for (int k = 0; k < jobs; ++k)
    {
        blockSizes[k] = remaining / (jobs - k);
        remaining -= blockSizes[k];
    }
    return jobs;
}

void NavMeshRuntimeManager::UpdateAgentTransformsJob(void* jobs, uint32_t index)
{
    const AgentTransformJob& job = static_cast<const AgentTransformJob*>(jobs)[index];
    // An agent without a transform gets flags 0 and so sends no notification later. Each job
    // writes only its own slice of the flags, so no lock is needed.
    for (int i = 0; i < job.count; ++i)
        job.changeFlags[i] = job.transforms[i] ? job.agents[i]->UpdateTransform(*job.transforms[i], job.deltaTime) : 0;
}

void NavMeshRuntimeManager::UpdateCrowd()
{
    // Cleared before the early return, so a skipped frame reports no jobs instead of the last
    // frame's count.
    m_LastAgentJobCount = 0;
    const float dt = FrameDeltaTime();
    if (dt == 0.0f || m_Agents.empty() || !m_Crowd)
        return;
    m_Crowd->simulate(dt);
    WriteBackAgents(dt);
}

void NavMeshRuntimeManager::WriteBackAgents(float dt)
{
    const size_t n = m_Agents.size();
    std::vector<Transform*> transforms(n);
    std::unordered_set<const Transform*> agentTransforms;
    // The set must be complete before the ancestor test below, since a parent agent can come later
    // in m_Agents than its child.
    for (size_t i = 0; i < n; ++i)
        if ((transforms[i] = AgentTransform(*m_Agents[i])))
            agentTransforms.insert(transforms[i]);

    // Agents under another agent's transform read a parent that a job may be
    // writing: they are written after the jobs, on this thread, parents first.
    std::vector<size_t> order, nested;
    for (size_t i = 0; i < n; ++i)
        (transforms[i] && HasAgentAncestor(*transforms[i], agentTransforms) ? nested : order).push_back(i);
    const size_t parallelCount = order.size();
    // Sorting by depth puts each ancestor before its descendants: depths 3, 1, 2 are written as 1,
    // 2, 3. Agents of equal depth keep their order.
    std::stable_sort(nested.begin(), nested.end(), [&](size_t a, size_t b) {
        return transforms[a]->GetHierarchyDepth() < transforms[b]->GetHierarchyDepth();
    });
    order.insert(order.end(), nested.begin(), nested.end());

    std::vector<NavMeshAgent*> orderedAgents(n);
    std::vector<Transform*> orderedTransforms(n);
    std::vector<uint32_t> orderedFlags(n, 0);
    // The arrays are packed in running order so that a job needs just a start pointer and a count:
    // the parallel agents come first, the nested ones behind them.
    for (size_t k = 0; k < n; ++k)
    {
        orderedAgents[k] = m_Agents[order[k]];
        orderedTransforms[k] = transforms[order[k]];
    }

    std::array<int, kMaxAgentJobs> blockSizes{};
    const int jobCount = SplitAgentJobs(int(parallelCount), blockSizes);
    std::array<AgentTransformJob, kMaxAgentJobs> jobs;
    size_t start = 0;
    for (int k = 0; k < jobCount; ++k)
    {
        jobs[k] = AgentTransformJob{&orderedAgents[start], &orderedTransforms[start], &orderedFlags[start],
                                    blockSizes[k], dt};
        start += size_t(blockSizes[k]);
    }
    if (IsJobSchedulerCreated())
    {
        JobFence fence;
        ScheduleJobForEach(fence, UpdateAgentTransformsJob, jobs.data(), uint32_t(jobCount));
        // The wait must happen here: the jobs use arrays local to this function, and the nested
        // agents below need their parents' final poses.
        SyncJobFence(fence);
    }
    else
    {
        for (int k = 0; k < jobCount; ++k)
            UpdateAgentTransformsJob(jobs.data(), uint32_t(k));
    }
    m_LastAgentJobCount = jobCount;
    if (parallelCount < n)
    {
        AgentTransformJob serial{&orderedAgents[parallelCount], &orderedTransforms[parallelCount],
                                 &orderedFlags[parallelCount], int(n - parallelCount), dt};
        UpdateAgentTransformsJob(&serial, 0);
    }

    // Back to m_Agents order, to match transforms: with order 0, 2, 1 the second ordered flag
    // belongs to agent 2.
    std::vector<uint32_t> flags(n, 0);
    for (size_t k = 0; k < n; ++k)
        flags[order[k]] = orderedFlags[k];
    // Sent after all writes, on this thread, so receivers do not run while a job is still moving
    // transforms.
    SendAgentNotifications(transforms, flags);
}

void NavMeshRuntimeManager::SendAgentNotifications(const std::vector<Transform*>& transforms,
                                                   const std::vector<uint32_t>& flags)
{
    // Agents do not react to their own move (it would teleport them back).
    MessageHandler& handler = GetMessageHandler();
    // Switched off for the whole agent class, so an agent nested under another is not told of its
    // parent's move either. It must be switched on again after the loop, or agents would miss
    // later moves made by others.
    handler.SetMessageEnabled(NavMeshAgent::kClassID, kOnTransformChanged.messageID, false);
    for (size_t i = 0; i < transforms.size(); ++i)
        if (flags[i] && transforms[i])
            transforms[i]->SendTransformChanged(flags[i]);
    handler.SetMessageEnabled(NavMeshAgent::kClassID, kOnTransformChanged.messageID, true);
}

void NavMeshRuntimeManager::UpdateObstacles()
{
    const float dt = FrameDeltaTime();
    for (NavMeshObstacleEntry& entry : m_Obstacles)
    {
        NavMeshObstacle& obstacle = *entry.obstacle;
        // Must precede ShouldCarve, which depends on the moving flag set here.
        obstacle.UpdateMovement(dt);
        const bool carves = obstacle.ShouldCarve();
        // A handle of -1 means the carver does not have the obstacle, so calls go out only when
        // the handle and the wish to carve disagree.
        if (m_Carving && carves && entry.carveHandle == -1)
            m_Carving->AddObstacle(obstacle, entry.carveHandle);
        else if (m_Carving && !carves && entry.carveHandle != -1)
            m_Carving->RemoveObstacle(entry.carveHandle);
        if (m_Crowd)
            UpdateObstacleInCrowd(entry);
    }
}

// An obstacle is either carved or avoided, not both: one that carves leaves the crowd, and one
// that starts moving comes back in.
void NavMeshRuntimeManager::UpdateObstacleInCrowd(NavMeshObstacleEntry& entry)
{
    const NavMeshObstacle& obstacle = *entry.obstacle;
    if (obstacle.ShouldCarve())
    {
        if (entry.crowdHandle != -1)
            m_Crowd->unregisterObstacle(entry.crowdHandle);
        return;
    }
    if (entry.crowdHandle == -1 && !m_Crowd->registerObstacle(entry.crowdHandle))
    {
        // Back to -1 after a failed registration, so the next frame tries again.
        entry.crowdHandle = -1;
        return;
    }
    const Vector3f extents = obstacle.GetScaledExtents();
    Vector3f center, xAxis, yAxis, zAxis;
    obstacle.GetWorldFrame(center, xAxis, yAxis, zAxis);
    m_Crowd->setObstacleMotion(entry.crowdHandle, center, obstacle.GetVelocity());
    if (obstacle.m_Shape == kNavMeshCarveShapeBox)
        m_Crowd->setObstacleBox(entry.crowdHandle, extents, xAxis, yAxis, zAxis);
    else
        m_Crowd->setObstacleCapsule(entry.crowdHandle, extents, xAxis, yAxis, zAxis);
}

void NavMeshRuntimeManager::UpdateCarving()
{
    if (!m_Carving)
        return;
    m_Carving->PrepareCarving();
    m_Carving->ScheduleCarving();
    // Outside play mode the results go in at once; in play mode they are left for
    // CompletePendingCarving in a later Update.
    if (!IsInPlayMode())
        m_Carving->ApplyCarveResults();
}
