#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Renderers/LOD/LODGroupManager.h"

#include <algorithm>
#include <vector>

#include "Runtime/Foundation/Jobs/JobBlockRanges.h"
#include "Runtime/Foundation/Jobs/JobScheduler.h"
#include "Runtime/Lighting/RendererScene.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Objects/MessageHandler.h"

namespace
{
constexpr int kMaxTransformCopyBlocks = 16;
constexpr int32_t kMinNodesPerCopyJob = 1024;
constexpr int kMaxVisibleNodeJobs = 16;
constexpr int32_t kMinVisibleNodesPerJob = 512;

void SyncIfStarted(JobFence& fence)
{
    if (fence.HasGroup())
        SyncJobFence(fence);
}

// The fade of a node from its manager's selection (0 without LOD).
float LODFadeOf(const SceneCullingParameters& parameters, const SceneNode& node)
{
    if (node.lodMask == 0 || node.lodIndexManager >= parameters.lodSelectionCount)
        return 0.0f;
    const LODSelection& selection = parameters.lodSelections[node.lodIndexManager];
    if (selection.fades == nullptr || node.lodGroupIndex >= selection.count)
        return 0.0f;
    return LODGroupManager::CalculateLODFade(node.lodGroupIndex, node.lodMask, selection.masks, selection.fades);
}

// Building the visible nodes, split into jobs over the visible indices of
// all groups taken in group order: each job fills its run of nodes
// (renderer, LOD fade and the transform data of clean renderers) and notes
// its OnWillRenderObject renderers and the nodes whose renderer is dirty.
// The jobs are scheduled by the last culling job, once the visible count
// is known, so no job waits for culling. The record lives on CullScene's
// stack, which waits for the jobs.
struct VisibleNodeBuild
{
    CullResults* results = nullptr;
    uint32_t jobCount = 0;
    size_t groupStart[kCullingNodeGroupCount + 1] = {}; // where each group's nodes start
    std::vector<BaseRenderer*> willRender[kMaxVisibleNodeJobs];
    std::vector<size_t> dirty[kMaxVisibleNodeJobs];
};

void BuildVisibleNodeRun(void* data, uint32_t job);

// Runs when culling has sized the lists: grows the visible array once for
// all groups and builds the nodes, on jobs when there are enough of them.
void BuildVisibleNodes(void* data)
{
    auto& build = *static_cast<VisibleNodeBuild*>(data);
    CullResults& results = *build.results;
    build.groupStart[0] = results.visibleNodes.size();
    for (int g = 0; g < kCullingNodeGroupCount; ++g)
        build.groupStart[g + 1] = build.groupStart[g] + static_cast<size_t>(results.visibleLists[g].size);
    const size_t total = build.groupStart[kCullingNodeGroupCount];
    results.visibleNodes.resize_uninitialized(total);
    build.jobCount = static_cast<uint32_t>(std::min(
        CalculateJobCountWithMinIndicesPerJob(static_cast<int32_t>(total - build.groupStart[0]), kMinVisibleNodesPerJob),
        kMaxVisibleNodeJobs));
    if (build.jobCount > 1 && IsJobSchedulerCreated())
        ScheduleJobForEach(results.buildVisibleNodesFence, BuildVisibleNodeRun, &build, build.jobCount);
    else
        for (uint32_t job = 0; job < build.jobCount; ++job)
            BuildVisibleNodeRun(&build, job);
}

void BuildVisibleNodeRun(void* data, uint32_t job)
{
    auto& build = *static_cast<VisibleNodeBuild*>(data);
    CullResults& results = *build.results;
    const SceneCullingParameters& parameters = results.sceneCullParameters;
    const size_t base = build.groupStart[0];
    const size_t total = build.groupStart[kCullingNodeGroupCount] - base;
    const size_t end = base + total * (job + 1) / build.jobCount;
    size_t position = base + total * job / build.jobCount;
    for (int g = 0; g < kCullingNodeGroupCount && position < end; ++g)
    {
        const int32_t* indices = results.visibleLists[g].indices.data();
        const SceneNode* groupNodes = parameters.renderers[g].nodes;
        for (; position < std::min(end, build.groupStart[g + 1]); ++position)
        {
            const SceneNode& node = groupNodes[indices[position - build.groupStart[g]]];
            if (node.needsWillRenderObject)
                build.willRender[job].push_back(node.renderer);
            VisibleNode& visible = results.visibleNodes[position];
            visible.renderer = node.renderer;
            visible.lodFade = LODFadeOf(parameters, node);
            // Dirty renderers are brought up to date on the main thread.
            if (node.renderer->IsTransformInfoDirty())
                build.dirty[job].push_back(position);
            else
                visible.transformInfo = node.renderer->GetTransformInfo();
        }
    }
}

// The transform data of the visible nodes, copied once the scripts'
// OnWillRenderObject ran (they may have moved renderers). Clean renderers
// are copied by jobs over blocks of nodes; the few a script made dirty are
// brought up to date and copied on the main thread afterwards.
struct TransformCopyJobs
{
    VisibleNode* nodes = nullptr;
    JobBlockRange ranges[kMaxTransformCopyBlocks];
    std::vector<uint32_t> dirty[kMaxTransformCopyBlocks];
};

void CopyCleanTransforms(void* data, uint32_t block)
{
    auto& jobs = *static_cast<TransformCopyJobs*>(data);
    const JobBlockRange& range = jobs.ranges[block];
    for (uint64_t i = range.startIndex; i < range.startIndex + range.indexCount; ++i)
    {
        VisibleNode& node = jobs.nodes[i];
        if (node.renderer->IsTransformInfoDirty())
            jobs.dirty[block].push_back(static_cast<uint32_t>(i));
        else
            node.transformInfo = node.renderer->GetTransformInfo();
    }
}

void RefreshTransformInfo(VisibleNode& node)
{
    AABB bounds; // brings the renderer's transform data up to date
    node.renderer->GetWorldAABB(bounds);
    node.transformInfo = node.renderer->GetTransformInfo();
}

void CopyTransformInfo(dynamic_array<VisibleNode>& nodes)
{
    TransformCopyJobs jobs;
    jobs.nodes = nodes.data();
    const int32_t count = static_cast<int32_t>(nodes.size());
    const int32_t jobCount = std::min(CalculateJobCountWithMinIndicesPerJob(count, kMinNodesPerCopyJob),
                                      kMaxTransformCopyBlocks);
    const uint32_t blocks = ConfigureJobBlockRangesWithJobCount(jobs.ranges, static_cast<uint64_t>(count), jobCount);
    if (blocks > 1 && IsJobSchedulerCreated())
    {
        JobFence fence;
        ScheduleJobForEach(fence, CopyCleanTransforms, &jobs, blocks);
        SyncJobFence(fence);
    }
    else
        for (uint32_t b = 0; b < blocks; ++b)
            CopyCleanTransforms(&jobs, b);
    for (uint32_t b = 0; b < blocks; ++b)
        for (uint32_t i : jobs.dirty[b])
            RefreshTransformInfo(nodes[i]);
}

// The light side of a cull. The scene has no light manager yet, so no light
// is visible and no light job starts.
void CullLights(CullResults& results)
{
    results.hasMainLight = 0;
    results.hasDirectionalShadows = 0;
}
} // namespace

void CullResults::SyncJobs()
{
    SyncIfStarted(sceneCullingFence);
    SyncIfStarted(buildVisibleNodesFence);
    SyncIfStarted(occlusionCullingFence);
    SyncIfStarted(perObjectLightsFence);
    SyncIfStarted(directionalShadowCastersFence);
    for (ShadowCullData& shadows : shadowCullData)
        SyncIfStarted(shadows.casterCullingFence);
}

void PrepareOcclusionVisibility(CullResults& results)
{
    for (int32_t& count : results.lightCategoryCounts)
        count = 0;
    results.hasMainLight = results.hasDirectionalShadows = 0;
}

void AllocateVisibleIndexLists(CullResults& results)
{
    for (int g = 0; g < kCullingNodeGroupCount; ++g)
    {
        IndexList& list = results.visibleLists[g];
        list.indices.reserve(static_cast<size_t>(results.sceneCullParameters.renderers[g].count));
        list.size = 0;
    }
}

void SendOnWillRenderObject(const dynamic_array<BaseRenderer*>& renderers)
{
    RendererScene& scene = GetRendererScene();
    const bool wasLocked = scene.IsLocked();
    scene.SetLocked(true);
    for (BaseRenderer* renderer : renderers)
    {
        // Only renderer components ask for the message (their node's byte).
        MessageData data;
        static_cast<Renderer*>(renderer)->SendMessage(kOnWillRenderObject, data);
    }
    scene.SetLocked(wasLocked);
}

void CullScene(SceneCullingParameters& parameters, CullResults& results)
{
    parameters.visibleLists = results.visibleLists;
    VisibleNodeBuild build;
    build.results = &results;
    ScheduleSceneCulling(results.sceneCullingFence, parameters, results.occlusionCullingFence, BuildVisibleNodes,
                         &build);
    if (parameters.cullShadowCasters)
        CullLights(results);
    SyncIfStarted(results.sceneCullingFence);
    SyncIfStarted(results.buildVisibleNodesFence);

    for (const std::vector<BaseRenderer*>& renderers : build.willRender)
        for (BaseRenderer* renderer : renderers)
            results.willRenderObjectRenderers.push_back(renderer);
    if (results.willRenderObjectRenderers.empty())
    {
        // No script ran since the jobs copied the clean renderers' data.
        for (const std::vector<size_t>& dirty : build.dirty)
            for (size_t i : dirty)
                RefreshTransformInfo(results.visibleNodes[i]);
        return;
    }
    // Scripts may have moved any renderer: every node is copied again.
    SendOnWillRenderObject(results.willRenderObjectRenderers);
    CopyTransformInfo(results.visibleNodes);
}
