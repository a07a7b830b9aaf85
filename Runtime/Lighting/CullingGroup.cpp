/*
 * Tests the bounding spheres of the listed groups against one camera and turns changed state bytes
 * into events. CullForCamera drives a cull: ScheduleCullingGroupJobs copies what the jobs need of
 * each group into a temporary record, PartitionSpheres cuts the spheres into ranges, and
 * CullingGroupJob writes the state bytes. The fence is waited on before events go out, so the main
 * thread reads finished states. An event pass compares state with previousState and then updates
 * previousState, so a change is reported once. Groups must keep their arrays unchanged until the
 * wait ends, because the jobs hold raw pointers into them.
 */
#include "Runtime/Lighting/CullingGroup.h"

#include <algorithm>

#include "Runtime/Foundation/Init/InitRegistry.h"
#include "Runtime/Foundation/Jobs/JobBlockRanges.h"
#include "Runtime/Foundation/Jobs/JobScheduler.h"
#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Lighting/SceneCulling.h"
#include "Runtime/Player/ModuleInterfaces.h"
#include "Runtime/Player/Transform/Transform.h"

std::atomic<int> CullingGroup::s_LiveCount{0};

namespace
{
// Null before initialisation and after clean-up; a group destroyed later than the manager sees the
// null and skips its removal.
CullingGroupManager* gManager = nullptr;

void CreateCullingGroupManager(void*)
{
    gManager = KYVEX_NEW(CullingGroupManager, kMemCulling)();
}

void DestroyCullingGroupManager(void*)
{
    KYVEX_DELETE(gManager, kMemCulling);
    gManager = nullptr;
}

const int gManagerRegistered =
    RegisterInitAndCleanupStatic(0, CreateCullingGroupManager, DestroyCullingGroupManager, 0, nullptr);

enum CullingGroupMode : int32_t
{
    kModeNone = 0,
    kModeVisibility = 1,
    kModeDistance = 2,
    kModeVisibilityAndDistance = 3,
};

// One group as this cull sees it.
struct GroupRecord
{
    const Sphere* spheres = nullptr;
    int32_t mode = kModeNone;
    Vector3f referencePoint;
    const CullingGroupBandThreshold* thresholds = nullptr;
    uint64_t bandCount = 0;
    bool hideBeyondLastBand = false;
    uint8_t* states = nullptr;
};

// A piece of one group's spheres.
struct SphereRange
{
    int32_t start = 0;
    int32_t count = 0;
    int32_t group = 0;
};

struct alignas(16) CullingGroupJobRecord
{
    const SceneCullingParameters* parameters = nullptr;
    const Umbra::OcclusionBuffer* occlusionBuffer = nullptr;
    // A pointer, not a copy: the flag is read when the job runs, after the fence it depends on,
    // rather than at scheduling.
    const uint8_t* occlusionEnabled = nullptr;
    dynamic_array<GroupRecord> groups{kMemTempJobAlloc};
    dynamic_array<SphereRange> ranges{kMemTempJobAlloc};
    // Job j handles the ranges from firstRange[j] up to, but not including, firstRange[j] +
    // rangeCount[j].
    int32_t firstRange[kMaxSceneCullingJobs] = {};
    int32_t rangeCount[kMaxSceneCullingJobs] = {};
    uint32_t jobCount = 0;
};

void CullVisibility(const CullingGroupJobRecord& record, const GroupRecord& group, int32_t first, int32_t end)
{
    IUmbra* umbra = GetIUmbra();
    if (*record.occlusionEnabled != 0 && umbra != nullptr && record.occlusionBuffer != nullptr)
        umbra->TestSpheres(group.spheres, record.occlusionBuffer, first, end, group.states, kCullingGroupVisibleBit,
                           true);
    else
        CullSpheresByPlanes(*record.parameters, group.spheres, first, end, group.states, kCullingGroupVisibleBit, true);
}

// Four spheres a step: the band of each is how many thresholds its
// (distance² - radius²) strictly exceeds; the visible bit is cleared.
void CullDistances(const GroupRecord& group, int32_t first, int32_t end)
{
    for (int32_t i = first; i < end; i += 4)
    {
        const int32_t lanes = std::min<int32_t>(4, end - i);
        // Unused lanes of a short last step stay zero and are counted like the others, but the
        // store loop below stops at `lanes`, so they never reach the state bytes.
        float values[4] = {};
        for (int32_t k = 0; k < lanes; ++k)
        {
            const Sphere& sphere = group.spheres[i + k];
            // With thresholds 10 and 20 stored as 100 and 400, a sphere of radius 5 at distance 15
            // gives 225 - 25 = 200, which exceeds one of them: band 1. This is not the squared
            // distance to the sphere's surface, which would be 100.
            values[k] = SqrMagnitude(sphere.center - group.referencePoint) - sphere.radius * sphere.radius;
        }
        uint8_t bands[4] = {};
        for (uint64_t t = 0; t < group.bandCount; ++t)
            for (int k = 0; k < 4; ++k)
                bands[k] = static_cast<uint8_t>(bands[k] + (values[k] > group.thresholds[t].lanes[k] ? 1 : 0));
        // The count is at most kMaxCullingGroupBands (127), so it fits in bits 0..6 and cannot
        // spill into the visible bit.
        for (int32_t k = 0; k < lanes; ++k)
            group.states[i + k] = bands[k];
    }
}

void CullingGroupJob(void* data, uint32_t job)
{
    const CullingGroupJobRecord& record = *static_cast<CullingGroupJobRecord*>(data);
    for (int32_t r = record.firstRange[job]; r < record.firstRange[job] + record.rangeCount[job]; ++r)
    {
        const SphereRange& range = record.ranges[static_cast<size_t>(r)];
        const GroupRecord& group = record.groups[static_cast<size_t>(range.group)];
        const int32_t first = range.start, end = range.start + range.count;
        // The group targets another camera and has no bands: its visible bits are dropped and its
        // band bits left alone.
        if (group.mode == kModeNone)
            for (int32_t i = first; i < end; ++i)
                group.states[i] &= static_cast<uint8_t>(~kCullingGroupVisibleBit);
        // Distance goes first because it replaces whole bytes; run after the visibility test, it
        // would wipe the visible bits.
        if ((group.mode & kModeDistance) != 0)
            CullDistances(group, first, end);
        if ((group.mode & kModeVisibility) != 0)
            CullVisibility(record, group, first, end);
        // Needs both results above: with 2 thresholds the bands are 0, 1 and 2, and a sphere in
        // band 2 loses its visible bit whatever the visibility test found.
        if (group.hideBeyondLastBand)
            for (int32_t i = first; i < end; ++i)
                if ((group.states[i] & kCullingGroupBandMask) >= group.bandCount)
                    group.states[i] &= static_cast<uint8_t>(~kCullingGroupVisibleBit);
    }
}

void CullingGroupCombine(void* data)
{
    KYVEX_DELETE(static_cast<CullingGroupJobRecord*>(data), kMemTempJobAlloc);
}

// Cuts the groups' spheres into pieces so no job gets more than `share`.
void PartitionSpheres(CullingGroupJobRecord& record, const dynamic_array<CullingGroup*>& groups, int32_t share)
{
    int32_t job = 0, room = share;
    for (size_t g = 0; g < groups.size(); ++g)
        for (int32_t start = 0; start < groups[g]->sphereCount;)
        {
            // The next job is opened when a sphere still needs a place, not when a job fills up,
            // so no empty job is left at the end. Groups of 250 and 100 spheres with a share of
            // 175 give job 0 spheres 0..174 of the first group, and job 1 spheres 175..249 plus
            // the whole second group.
            if (room == 0)
            {
                ++job;
                room = share;
                record.firstRange[job] = static_cast<int32_t>(record.ranges.size());
            }
            const int32_t count = std::min(room, groups[g]->sphereCount - start);
            record.ranges.push_back(SphereRange{start, count, static_cast<int32_t>(g)});
            ++record.rangeCount[job];
            start += count;
            room -= count;
        }
    record.jobCount = static_cast<uint32_t>(job + 1);
}

// Reports the changed spheres whose current visible bit matches visibleOnes. A sphere going from
// 0x81 to 0x02 is left to the pass with false; the other pass skips it without touching its
// previousState.
void SendChangedEvents(CullingGroup& group, bool visibleOnes)
{
    dynamic_array<CullingGroupEvent> events(kMemTempAlloc);
    for (int32_t i = 0; i < group.sphereCount; ++i)
    {
        uint8_t& previous = group.previousState[static_cast<size_t>(i)];
        const uint8_t current = group.state[static_cast<size_t>(i)];
        const bool visible = (current & kCullingGroupVisibleBit) != 0;
        if (current == previous || visible != visibleOnes)
            continue;
        CullingGroupEvent event;
        event.index = i;
        event.previousState = previous;
        event.thisState = current;
        events.push_back(event);
        // Updated before the hook is called, so the change counts as handled even when no hook is
        // installed.
        previous = current;
    }
    // Also called, with a count of 0, when this pass found no changed sphere.
    if (const auto send = GetCullingGroupHooks().sendEvents)
        send(group, events.data(), static_cast<int>(events.size()));
}
} // namespace

CullingGroup::CullingGroup() { s_LiveCount.fetch_add(1, std::memory_order_relaxed); }

CullingGroup::~CullingGroup()
{
    if (managerIndex != -1 && gManager != nullptr)
        gManager->Remove(*this);
    if (const auto freeHandle = GetCullingGroupHooks().freeHandle)
        for (uintptr_t handle : {eventHandler, managedObject, spheresHandle})
            if (handle != 0)
                freeHandle(handle);
    s_LiveCount.fetch_sub(1, std::memory_order_relaxed);
}

int CullingGroup::GetLiveCount() { return s_LiveCount.load(std::memory_order_relaxed); }

void CullingGroup::SetBoundingSpheres(const Sphere* newSpheres, int capacity)
{
    spheres = newSpheres;
    sphereCapacity = newSpheres != nullptr ? std::max(capacity, 0) : 0;
    state.resize_initialized(static_cast<size_t>(sphereCapacity), 0);
    previousState.resize_initialized(static_cast<size_t>(sphereCapacity), 0);
    // A smaller capacity lowers the count in use, but a larger one does not raise it;
    // SetBoundingSphereCount has to do that.
    sphereCount = std::min(sphereCount, sphereCapacity);
}

void CullingGroup::SetBoundingSphereCount(int count)
{
    sphereCount = std::clamp(count, 0, sphereCapacity);
}

bool CullingGroup::SetBoundingDistances(const float* distances, int count)
{
    if (count > kMaxCullingGroupBands)
    {
        ErrorString("Culling group: at most 127 bounding distances are supported");
        return false;
    }
    count = std::max(count, 0);
    bandThresholds.resize_uninitialized(static_cast<size_t>(count));
    // Each distance is squared once here, so the jobs need no square root, and repeated for the
    // four spheres compared per step: 10 becomes 100 in each lane.
    for (int i = 0; i < count; ++i)
        for (float& lane : bandThresholds[static_cast<size_t>(i)].lanes)
            lane = distances[i] * distances[i];
    bandCount = static_cast<uint64_t>(count);
    return true;
}

void CullingGroup::SetDistanceReferencePoint(const Vector3f& point)
{
    referencePoint = point;
    // The transform has to be cleared because scheduling prefers it to the point.
    referenceTransform = PPtr<Transform>();
}

void CullingGroup::SetDistanceReferenceTransform(Transform* transform)
{
    // The stored point is kept and is used again whenever the reference resolves to null.
    referenceTransform = PPtr<Transform>(transform);
}

bool CullingGroup::IsVisible(int index) const
{
    return index >= 0 && index < sphereCount && (state[static_cast<size_t>(index)] & kCullingGroupVisibleBit) != 0;
}

int CullingGroup::GetDistance(int index) const
{
    return index >= 0 && index < sphereCount ? state[static_cast<size_t>(index)] & kCullingGroupBandMask : -1;
}

void CullingGroupManager::Add(CullingGroup& group)
{
    if (group.managerIndex != -1)
        return;
    group.managerIndex = static_cast<int32_t>(m_Groups.size());
    m_Groups.push_back(&group);
}

void CullingGroupManager::Remove(CullingGroup& group)
{
    const int32_t index = group.managerIndex;
    // The slot must really hold this group, which makes removing an unlisted or already removed
    // group do nothing.
    if (index < 0 || static_cast<size_t>(index) >= m_Groups.size() || m_Groups[static_cast<size_t>(index)] != &group)
        return;
    CullingGroup* last = m_Groups.back();
    m_Groups[static_cast<size_t>(index)] = last;
    last->managerIndex = index;
    m_Groups.pop_back();
    // This comes last because `last` may be the group itself, whose index was just rewritten
    // above. Removing A from A, B, C leaves C, B with C at index 0, so the order of events changes
    // too.
    group.managerIndex = -1;
}

void ScheduleCullingGroupJobs(JobFence& fence, const SceneCullingParameters& parameters, int cameraInstanceID,
                              SceneCullingOutput& output, CullingGroupManager& manager, const JobFence& dependsOn)
{
    const dynamic_array<CullingGroup*>& groups = manager.GetGroups();
    int64_t total = 0;
    for (const CullingGroup* group : groups)
        total += group->sphereCount;
    // The fence stays as it was passed in, so CullForCamera has nothing to wait for.
    if (total == 0)
        return;
    CullingGroupJobRecord* record = KYVEX_NEW(CullingGroupJobRecord, kMemTempJobAlloc)();
    record->parameters = &parameters;
    record->occlusionEnabled = &output.occlusionEnabled;
    IUmbra* umbra = GetIUmbra();
    if (output.visibility != nullptr && umbra != nullptr)
        record->occlusionBuffer = umbra->GetOcclusionBuffer(output.visibility);
    for (CullingGroup* group : groups)
    {
        GroupRecord entry;
        entry.spheres = group->spheres;
        entry.mode = group->bandCount != 0 ? kModeVisibilityAndDistance : kModeVisibility;
        // Another camera's cull still recomputes the bands of this group; without bands the mode
        // drops to kModeNone.
        if (group->targetCamera != cameraInstanceID)
            entry.mode &= ~kModeVisibility;
        // Only a group with bands has a band beyond the last one: without
        // bands every sphere sits in band 0 and must keep its visible bit.
        if ((entry.mode & kModeDistance) != 0)
        {
            Transform* transform = group->referenceTransform.Resolve();
            entry.referencePoint = transform != nullptr ? transform->GetPosition() : group->referencePoint;
            entry.hideBeyondLastBand = group->keepBeyondLastBand == 0;
        }
        entry.thresholds = group->bandThresholds.data();
        entry.bandCount = group->bandCount;
        entry.states = group->state.data();
        record->groups.push_back(entry);
    }
    const int32_t sphereTotal = static_cast<int32_t>(std::min<int64_t>(total, INT32_MAX));
    const int32_t jobs = std::max(CalculateJobCountWithMinIndicesPerJob(sphereTotal, kMinNodesPerSceneCullingJob), 1);
    // Rounded up so the pieces never need more than `jobs` jobs: 1000 spheres over 3 jobs give
    // (1000 + 2) / 3 = 334, hence 334, 334 and 332.
    PartitionSpheres(*record, groups, (sphereTotal + jobs - 1) / jobs);
    // The dependency is waited for here, then the same job and combine functions run in turn;
    // `fence` is left untouched because the work is finished on return.
    if (!IsJobSchedulerCreated())
    {
        if (dependsOn.HasGroup())
            SyncJobFence(const_cast<JobFence&>(dependsOn));
        for (uint32_t j = 0; j < record->jobCount; ++j)
            CullingGroupJob(record, j);
        CullingGroupCombine(record);
        return;
    }
    ScheduleJobForEachDepends(fence, CullingGroupJob, record, record->jobCount, dependsOn, CullingGroupCombine);
}

void SendVisibleChangedEvents(CullingGroup& group)
{
    SendChangedEvents(group, true);
}

void SendOtherChangedEvents(CullingGroup& group)
{
    SendChangedEvents(group, false);
}

CullingGroupHooks& GetCullingGroupHooks()
{
    static CullingGroupHooks hooks;
    return hooks;
}

void CullingGroupManager::CullForCamera(const SceneCullingParameters& parameters, int cameraInstanceID,
                                        SceneCullingOutput& output, const JobFence& dependsOn)
{
    if (m_Groups.empty())
        return;   // most cameras' frames: nothing to schedule, copy or send
    JobFence fence;
    ScheduleCullingGroupJobs(fence, parameters, cameraInstanceID, output, *this, dependsOn);
    if (fence.HasGroup())
        SyncJobFence(fence);
    // A handler may dispose groups (its own among them): walk a copy and
    // touch only groups still listed.
    dynamic_array<CullingGroup*> groups(kMemTempAlloc);
    groups.assign(m_Groups.begin(), m_Groups.end());
    const auto listed = [this](const CullingGroup* group) {
        return std::find(m_Groups.begin(), m_Groups.end(), group) != m_Groups.end();
    };
    for (CullingGroup* group : groups)
    {
        // The list check compares addresses without reading the group, so it must come before the
        // camera test, which would otherwise read a group that a handler disposed.
        if (!listed(group) || group->targetCamera != cameraInstanceID)
            continue;
        SendVisibleChangedEvents(*group);
        // Asked again because the handler of the first pass may have disposed this very group.
        if (listed(group))
            SendOtherChangedEvents(*group);
    }
}

CullingGroupManager& GetCullingGroupManager()
{
    // Usable between initialisation and clean-up; outside that span there is no manager to refer
    // to.
    return *gManager;
}
