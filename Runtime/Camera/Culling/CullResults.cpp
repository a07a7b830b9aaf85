#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Meshes/Renderers/LOD/LODGroupManager.h"

#include <algorithm>
#include <vector>

#include "Runtime/Foundation/Jobs/JobBlockRanges.h"
#include "Runtime/Foundation/Jobs/JobScheduler.h"
#include "Runtime/Lighting/RendererScene.h"
#include "Runtime/Meshes/Renderers/Renderer.h"
#include "Runtime/Objects/MessageHandler.h"

namespace
{
constexpr int kMaxTransformCopyBlocks = 16;
constexpr int32_t kMinNodesPerCopyJob = 1024;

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

// Walks the visible-index lists in group order: the OnWillRenderObject
// list and one visible node per visible index.
void BuildVisibleNodes(void* data)
{
    CullResults& results = *static_cast<CullResults*>(data);
    const SceneCullingParameters& parameters = results.sceneCullParameters;
    for (int g = 0; g < kCullingNodeGroupCount; ++g)
    {
        const IndexList& list = results.visibleLists[g];
        const SceneNode* nodes = parameters.renderers[g].nodes;
        size_t first = results.visibleNodes.size();
        // The transform data is written after OnWillRenderObject.
        results.visibleNodes.resize_uninitialized(first + static_cast<size_t>(list.size));
        for (int32_t i = 0; i < list.size; ++i)
        {
            const SceneNode& node = nodes[list.indices[static_cast<size_t>(i)]];
            if (node.needsWillRenderObject)
                results.willRenderObjectRenderers.push_back(node.renderer);
            VisibleNode& visible = results.visibleNodes[first + static_cast<size_t>(i)];
            visible.renderer = node.renderer;
            visible.lodFade = LODFadeOf(parameters, node);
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
        {
            AABB bounds; // brings the renderer's transform data up to date
            nodes[i].renderer->GetWorldAABB(bounds);
            nodes[i].transformInfo = nodes[i].renderer->GetTransformInfo();
        }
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
    ScheduleSceneCulling(results.sceneCullingFence, parameters, results.occlusionCullingFence);
    if (IsJobSchedulerCreated() && results.sceneCullingFence.HasGroup())
        ScheduleJobDepends(results.buildVisibleNodesFence, BuildVisibleNodes, &results, results.sceneCullingFence);
    else
        BuildVisibleNodes(&results);
    if (parameters.cullShadowCasters)
        CullLights(results);
    SyncIfStarted(results.sceneCullingFence);
    SyncIfStarted(results.buildVisibleNodesFence);

    SendOnWillRenderObject(results.willRenderObjectRenderers);
    CopyTransformInfo(results.visibleNodes);
}
