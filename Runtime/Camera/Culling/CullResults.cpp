#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Renderers/LOD/LODGroupManager.h"

#include <algorithm>
#include <vector>

#include "Runtime/Foundation/Jobs/JobBlockRanges.h"
#include "Runtime/Foundation/Jobs/JobScheduler.h"
#include "Runtime/Lighting/RendererScene.h"
#include "Runtime/Player/ModuleInterfaces.h"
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

// Building the visible nodes, split into jobs over the visible indices of
// all lists taken in list order: each job fills its run of nodes
// (renderer, LOD fade and the transform data of clean renderers) and notes
// its OnWillRenderObject renderers and the nodes whose renderer is dirty.
// The record lives on CullScene's stack, which waits for the jobs.
struct VisibleNodeBuild
{
    CullResults* results = nullptr;
    uint32_t jobCount = 0;
    size_t groupStart[kCullingNodeGroupCount + 1] = {}; // where each list's nodes start
    std::vector<BaseRenderer*> willRender[kMaxVisibleNodeJobs];
    std::vector<size_t> dirty[kMaxVisibleNodeJobs];
};

void BuildVisibleNodeRun(void* data, uint32_t job);

// Grows the visible array once for all lists and builds the nodes, on jobs
// when there are enough of them.
void BuildVisibleNodes(VisibleNodeBuild& build)
{
    CullResults& results = *build.results;
    const SceneCullingOutput& output = results.sceneCullingOutput;
    build.groupStart[0] = results.visibleNodes.size();
    for (int g = 0; g < kCullingNodeGroupCount; ++g)
        build.groupStart[g + 1] = build.groupStart[g] + static_cast<size_t>(output.lists[g].size);
    const size_t total = build.groupStart[kCullingNodeGroupCount];
    results.visibleNodes.resize_uninitialized(total);
    build.jobCount = static_cast<uint32_t>(std::min(
        CalculateJobCountWithMinIndicesPerJob(static_cast<int32_t>(total - build.groupStart[0]), kMinVisibleNodesPerJob),
        kMaxVisibleNodeJobs));
    if (build.jobCount > 1 && IsJobSchedulerCreated())
    {
        ScheduleJobForEach(results.buildVisibleNodesFence, BuildVisibleNodeRun, &build, build.jobCount);
        SyncJobFence(results.buildVisibleNodesFence);
    }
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
        const int32_t* indices = results.sceneCullingOutput.lists[g].indices;
        const SceneNode* groupNodes = parameters.nodeLists[g].nodes;
        for (; position < std::min(end, build.groupStart[g + 1]); ++position)
        {
            const SceneNode& node = groupNodes[indices[position - build.groupStart[g]]];
            if (node.willRender)
                build.willRender[job].push_back(node.renderer);
            VisibleNode& visible = results.visibleNodes[position];
            visible.renderer = node.renderer;
            visible.lodFade = GetNodeLODFade(parameters, node);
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
    RunJobForEachAndWait(CopyCleanTransforms, &jobs, blocks, 2);
    for (uint32_t b = 0; b < blocks; ++b)
        for (uint32_t i : jobs.dirty[b])
            RefreshTransformInfo(nodes[i]);
}

void AllocateIndexList(IndexList& list, uint64_t capacity)
{
    KYVEX_FREE(kMemTempAlloc, list.indices);
    int32_t* indices = capacity != 0 ? static_cast<int32_t*>(KYVEX_MALLOC(kMemTempAlloc, capacity * sizeof(int32_t)))
                                     : nullptr;
    list = IndexList(indices, 0, static_cast<int32_t>(capacity));
}
} // namespace

float GetNodeLODFade(const SceneCullingParameters& parameters, const SceneNode& node)
{
    if (node.lodMask == 0 || node.lodSetIndex >= parameters.lodSelectionCount)
        return 0.0f;
    const LODSelection& selection = parameters.lodSelections[node.lodSetIndex];
    if (selection.fades == nullptr || node.lodGroupIndex >= selection.count)
        return 0.0f;
    return LODGroupManager::CalculateLODFade(node.lodGroupIndex, node.lodMask, selection.masks, selection.fades);
}

void CullResults::SyncJobs()
{
    SyncIfStarted(sceneCullingFence);
    SyncIfStarted(buildVisibleNodesFence);
    SyncIfStarted(occlusionCullingFence);
    SyncIfStarted(perObjectLightsFence);
    SyncIfStarted(directionalShadowCastersFence);
    SyncIfStarted(shadowCasterCulling.gatherFence);
    for (ShadowCasterCullResult& shadows : shadowCasterResults)
        SyncIfStarted(shadows.fence);
}

CullResults::~CullResults()
{
    SyncJobs();
    if (holdsRemovalDeferral)
        GetRendererScene().SetDeferRemovals(false);
    for (ShadowCasterCullResult& shadows : shadowCasterResults)
        ReleaseShadowCasterCullResult(shadows);
    ReleaseShadowCasterCullingSet(shadowCasterCulling);
    SceneCullingOutput& output = sceneCullingOutput;
    if (output.visibility != nullptr)
        GetIUmbra()->DestroyVisibility(output.visibility, 0, kMemTempAlloc);
    for (IndexList& list : output.lists)
        KYVEX_FREE(kMemTempAlloc, list.indices);
}

void PrepareOcclusionVisibility(CullResults& results, const Umbra::Tome* tome)
{
    for (int32_t& count : results.lightCategoryCounts)
        count = 0;
    results.hasMainLight = results.hasDirectionalShadows = 0;
    SceneCullingOutput& output = results.sceneCullingOutput;
    IUmbra* umbra = GetIUmbra();
    if (tome == nullptr || umbra == nullptr || output.visibility != nullptr)
        return;
    IndexList& objects = output.lists[kStaticRenderers];
    AllocateIndexList(objects, static_cast<uint64_t>(std::max(umbra->GetObjectCount(tome), 0)));
    output.visibility = umbra->CreateVisibility(tome, objects.indices, kMemTempAlloc);
    output.occlusionEnabled = 1;
}

void AllocateVisibleIndexLists(CullResults& results)
{
    SceneCullingOutput& output = results.sceneCullingOutput;
    for (int g = 0; g < kCullingNodeGroupCount; ++g)
        if (g != kStaticRenderers || output.visibility == nullptr)
            AllocateIndexList(output.lists[g], results.sceneCullParameters.nodeLists[g].count);
}

void GatherRenderersForTypeCallbacks(const SceneCullingOutput& output, const SceneNodeList* nodeLists,
                                     dynamic_array<BaseRenderer*> (&byType)[GlobalCallbacks::kRendererTypeCount])
{
    const GlobalCallbacks& callbacks = GlobalCallbacks::Get();
    bool any = false;
    for (int t = 0; t < GlobalCallbacks::kRendererTypeCount; ++t)
        any = any || callbacks.afterCullingOfType[t].GetCount() != 0;
    if (!any)
        return;
    for (int g = 0; g < kCullingNodeGroupCount; ++g)
        for (int32_t k = 0; k < output.lists[g].size; ++k)
        {
            BaseRenderer* renderer = nodeLists[g].nodes[output.lists[g].indices[k]].renderer;
            const uint8_t type = renderer->GetRendererType();
            if (type < GlobalCallbacks::kRendererTypeCount && callbacks.afterCullingOfType[type].GetCount() != 0)
                byType[type].push_back(renderer);
        }
}

void SendOnWillRenderObject(const dynamic_array<BaseRenderer*>& renderers)
{
    RendererScene& scene = GetRendererScene();
    scene.SetDeferRemovals(true);
    for (BaseRenderer* renderer : renderers)
    {
        // Only renderer components ask for the message (their node's byte).
        MessageData data;
        static_cast<Renderer*>(renderer)->SendMessage(kOnWillRenderObject, data);
    }
    scene.SetDeferRemovals(false);
}

namespace
{
// The after-culling callbacks: the renderer scene marks what the cull saw,
// then each renderer type's listeners get that type's visible renderers.
void RunAfterCullingCallbacks(Camera& camera, const SceneCullingParameters& parameters, CullResults& results)
{
    GlobalCallbacks& callbacks = GlobalCallbacks::Get();
    callbacks.afterCulling.Invoke(results.sceneCullingOutput.lists, parameters.nodeLists);
    dynamic_array<BaseRenderer*> byType[GlobalCallbacks::kRendererTypeCount];
    GatherRenderersForTypeCallbacks(results.sceneCullingOutput, parameters.nodeLists, byType);
    // Every type's listeners hear of every cull, with an empty list when
    // none of their renderers is visible.
    for (int t = 0; t < GlobalCallbacks::kRendererTypeCount; ++t)
        callbacks.afterCullingOfType[t].Invoke(byType[t].data(), static_cast<uint32_t>(byType[t].size()), &camera);
}
} // namespace

void CullScene(Camera& camera, SceneCullingParameters& parameters, CullResults& results)
{
    parameters.output = &results.sceneCullingOutput;
    ScheduleSceneCulling(results.sceneCullingFence, results.occlusionCullingFence, parameters,
                         results.sceneCullingOutput);
    SyncIfStarted(results.sceneCullingFence);

    // From here on the result indices must keep naming their nodes: every
    // removal a callback or script asks for waits until the results go,
    // after the camera's render (its shadow maps gather casters from them).
    RendererScene& scene = GetRendererScene();
    scene.SetDeferRemovals(true);
    RunAfterCullingCallbacks(camera, parameters, results);
    VisibleNodeBuild build;
    build.results = &results;
    BuildVisibleNodes(build);
    for (const std::vector<BaseRenderer*>& renderers : build.willRender)
        for (BaseRenderer* renderer : renderers)
            results.willRenderObjectRenderers.push_back(renderer);
    if (results.willRenderObjectRenderers.empty())
    {
        // No script ran since the jobs copied the clean renderers' data.
        for (const std::vector<size_t>& dirty : build.dirty)
            for (size_t i : dirty)
                RefreshTransformInfo(results.visibleNodes[i]);
    }
    else
    {
        // Scripts may have moved any renderer: every node is copied again.
        SendOnWillRenderObject(results.willRenderObjectRenderers);
        CopyTransformInfo(results.visibleNodes);
    }
    // The deferral lasts as long as the results (the camera's whole render).
    results.holdsRemovalDeferral = true;
}
