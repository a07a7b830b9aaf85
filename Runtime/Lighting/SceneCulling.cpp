#include "Runtime/Lighting/SceneCulling.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Foundation/Jobs/JobBlockRanges.h"
#include "Runtime/Foundation/Jobs/JobScheduler.h"

namespace
{
constexpr int kFarPlane = 5;
constexpr int32_t kMinNodesPerJob = 1024;
constexpr int kMaxBlocks = 16;

bool InsideLayerDistance(const CullingParameters& parameters, uint32_t layer, const AABB& bounds)
{
    float distance = parameters.layerFarCullDistances[layer];
    if (parameters.layerCull == kLayerCullPlanar)
    {
        const Vector3f& n = parameters.cullingPlanes[kFarPlane].normal;
        float reach = std::fabs(n.x) * bounds.m_Extent.x + std::fabs(n.y) * bounds.m_Extent.y +
                      std::fabs(n.z) * bounds.m_Extent.z;
        return Dot(n, bounds.m_Center) + distance + reach >= 0.0f;
    }
    if (parameters.layerCull == kLayerCullSpherical && distance > 0.0f)
    {
        // The box's nearest point to the camera must be within the distance.
        Vector3f d = bounds.m_Center - parameters.position;
        float dx = std::max(std::fabs(d.x) - bounds.m_Extent.x, 0.0f);
        float dy = std::max(std::fabs(d.y) - bounds.m_Extent.y, 0.0f);
        float dz = std::max(std::fabs(d.z) - bounds.m_Extent.z, 0.0f);
        return dx * dx + dy * dy + dz * dz <= distance * distance;
    }
    return true;
}

// One group cut into blocks; each job writes the visible indices of its
// block into the list from the block's start and records their count.
struct GroupCullJob
{
    const SceneCullingParameters* parameters = nullptr;
    const RendererCullData* group = nullptr;
    IndexList* list = nullptr;
    JobBlockRange ranges[kMaxBlocks];
    int32_t visibleInBlock[kMaxBlocks] = {};
    uint32_t blockCount = 0;
};

struct SceneCullJobs
{
    GroupCullJob groups[kCullingNodeGroupCount];
    int groupCount = 0;
    uint32_t jobCount = 0;
    // Job index -> (group, block).
    uint8_t jobGroup[kCullingNodeGroupCount * kMaxBlocks];
    uint8_t jobBlock[kCullingNodeGroupCount * kMaxBlocks];
    JobFunc afterCulling = nullptr;
    void* afterData = nullptr;
};

void CullBlock(void* data, uint32_t index)
{
    auto* jobs = static_cast<SceneCullJobs*>(data);
    GroupCullJob& job = jobs->groups[jobs->jobGroup[index]];
    const uint32_t block = jobs->jobBlock[index];
    const JobBlockRange& range = job.ranges[block];
    int32_t* out = job.list->indices.data() + range.startIndex;
    int32_t visible = 0;
    const int32_t end = static_cast<int32_t>(range.startIndex + range.indexCount);
    for (int32_t i = static_cast<int32_t>(range.startIndex); i < end; ++i)
        if (IsNodeVisible(*job.parameters, job.group->nodes[i], job.group->bounds[i]))
            out[visible++] = i;
    job.visibleInBlock[block] = visible;
}

// Packs each group's blocks together in block order and frees the record.
void CombineBlocks(void* data)
{
    auto* jobs = static_cast<SceneCullJobs*>(data);
    for (int g = 0; g < jobs->groupCount; ++g)
    {
        GroupCullJob& job = jobs->groups[g];
        int32_t* indices = job.list->indices.data();
        int32_t size = 0;
        for (uint32_t b = 0; b < job.blockCount; ++b)
        {
            if (job.ranges[b].startIndex != static_cast<uint64_t>(size))
                std::memmove(indices + size, indices + job.ranges[b].startIndex,
                             sizeof(int32_t) * static_cast<size_t>(job.visibleInBlock[b]));
            size += job.visibleInBlock[b];
        }
        job.list->size = size;
    }
    if (jobs->afterCulling != nullptr)
        jobs->afterCulling(jobs->afterData);
    delete jobs;
}
} // namespace

void SetCullingPlanes(CullingParameters& parameters, const Plane* planes, int count)
{
    count = std::clamp(count, 0, kMaxCullingPlanes);
    parameters.cullingPlaneCount = count;
    std::copy(planes, planes + count, parameters.cullingPlanes);
    parameters.packedPlaneCount = TransposePlanes(planes, count, parameters.packedPlanes);
}

bool IsLODShown(const CullingParameters& parameters, const SceneNode& node)
{
    if (node.lodMask == 0)
        return true;
    if (node.lodIndexManager >= parameters.lodSelectionCount)
        return false;
    const LODSelection& selection = parameters.lodSelections[node.lodIndexManager];
    return node.lodGroupIndex < selection.count && (selection.masks[node.lodGroupIndex] & node.lodMask) != 0;
}

bool IsNodeVisible(const CullingParameters& parameters, const SceneNode& node, const AABB& bounds)
{
    if (node.layer >= static_cast<uint32_t>(kCullingLayerCount) || (parameters.cullingMask & (1u << node.layer)) == 0)
        return false;
    if (!IsLODShown(parameters, node))
        return false;
    if (!IntersectAABBPackedPlanes(bounds, parameters.packedPlanes, parameters.packedPlaneCount))
        return false;
    return InsideLayerDistance(parameters, node.layer, bounds);
}

void ScheduleSceneCulling(JobFence& fence, SceneCullingParameters& parameters, const JobFence& dependsOn,
                          JobFunc afterCulling, void* afterData)
{
    auto* jobs = new SceneCullJobs();
    jobs->afterCulling = afterCulling;
    jobs->afterData = afterData;
    const int32_t workers = GetJobWorkerThreadCount();
    for (int g = 0; g < kCullingNodeGroupCount; ++g)
    {
        const RendererCullData& group = parameters.renderers[g];
        IndexList& list = parameters.visibleLists[g];
        list.size = 0;
        if (group.count == 0)
            continue;
        list.indices.resize_uninitialized(static_cast<size_t>(group.count));
        GroupCullJob& job = jobs->groups[jobs->groupCount];
        job.parameters = &parameters;
        job.group = &group;
        job.list = &list;
        int32_t count = std::min(CalculateJobCountForWorkers(group.count, kMinNodesPerJob, workers), kMaxBlocks);
        job.blockCount = ConfigureJobBlockRangesWithJobCount(job.ranges, static_cast<uint64_t>(group.count), count);
        for (uint32_t b = 0; b < job.blockCount; ++b)
        {
            jobs->jobGroup[jobs->jobCount] = static_cast<uint8_t>(jobs->groupCount);
            jobs->jobBlock[jobs->jobCount++] = static_cast<uint8_t>(b);
        }
        ++jobs->groupCount;
    }
    if (jobs->jobCount == 0 || !IsJobSchedulerCreated())
    {
        for (uint32_t i = 0; i < jobs->jobCount; ++i)
            CullBlock(jobs, i);
        CombineBlocks(jobs);
        return;
    }
    ScheduleJobForEachDepends(fence, CullBlock, jobs, jobs->jobCount, dependsOn, CombineBlocks);
}
