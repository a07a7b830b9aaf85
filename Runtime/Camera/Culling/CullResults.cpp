#include "Runtime/Camera/Culling/CullResults.h"

#include "Runtime/Foundation/Jobs/JobScheduler.h"
#include "Runtime/Lighting/RendererScene.h"
#include "Runtime/Meshes/Renderers/Renderer.h"
#include "Runtime/Objects/MessageHandler.h"

namespace
{
void SyncIfStarted(JobFence& fence)
{
    if (fence.HasGroup())
        SyncJobFence(fence);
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
            visible.lodFade = 0.0f; // LOD groups select nothing yet
        }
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
    // Scripts may have moved renderers in OnWillRenderObject.
    for (VisibleNode& node : results.visibleNodes)
    {
        AABB bounds; // brings a dirty renderer's transform data up to date
        node.renderer->GetWorldAABB(bounds);
        node.transformInfo = node.renderer->GetTransformInfo();
    }
}
