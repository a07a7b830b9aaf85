/*
 * Finds, for each shadowed light of a camera, the nodes that can cast shadows the camera may see.
 * Each light's record gets a copy of the camera's parameters with the light's caster planes in it,
 * and one job group per non-empty node list fills the record's index lists. On the occlusion path
 * one job first gathers the boxes of visible receivers, and a query per light turns them into a
 * work buffer that the culling blocks test against. The lights share the set's receiver boxes and
 * the camera's output, which the fences order. FinishShadowCasterCulling must run before a
 * record's lists are read.
 */
#include "Runtime/Lighting/ShadowCasterCulling.h"

#include <algorithm>

#include "Runtime/Foundation/Init/GlobalCallbacks.h"
#include "Runtime/Foundation/Jobs/JobBlockRanges.h"
#include "Runtime/Foundation/Jobs/JobFenceList.h"
#include "Runtime/Foundation/Jobs/JobScheduler.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/CameraUtility.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Player/ModuleInterfaces.h"

namespace
{
constexpr int kMaxShadowCasterJobs = 16;

// One non-empty node list of one light: its blocks, each culled by one job
// that leaves its survivors at the start of its stretch of the light's list.
struct alignas(16) ShadowCasterListJob
{
    ShadowCasterCullResult* result = nullptr;
    SceneNodeList list;
    int32_t listIndex = 0;
    bool withOcclusion = false; // the occlusion path's kernels
    // A range's indexCount is the block's node count until its job has run, and its survivor count
    // afterwards. A block of 256 nodes starting at 256 that keeps 40 leaves them at positions 256
    // to 295.
    JobBlockRange ranges[kMaxShadowCasterJobs] = {};
    uint32_t jobCount = 0;
};

void FilterLightCasters(const ShadowCasterCullResult& result, const SceneNodeList& list, IndexList& survivors)
{
    // Each branch reads the context FillCasterContexts prepared for that light type; directional
    // and area lights need only the common part.
    if (result.lightType == kLightPoint)
        FilterPointLightShadowCasters(survivors, list.nodes, list.bounds, result.point);
    else if (result.lightType == kLightSpot)
        FilterSpotLightShadowCasters(survivors, list.nodes, list.bounds, result.spot);
    else
        FilterShadowCasters(survivors, list.nodes, list.bounds, result.casterContext);
}

void ShadowCasterCullingJob(void* data, uint32_t block)
{
    ShadowCasterListJob& job = *static_cast<ShadowCasterListJob*>(data);
    ShadowCasterCullResult& result = *job.result;
    const SceneCullingParameters& parameters = result.parameters;
    JobBlockRange& range = job.ranges[block];
    const int32_t first = static_cast<int32_t>(range.startIndex);
    const int32_t end = first + static_cast<int32_t>(range.indexCount);
    IndexList& output = result.lists[job.listIndex];
    // This view starts at the block's own stretch and has room for just its nodes, so blocks can
    // write to one array without locks. The first test fills it and the later ones compact it in
    // place.
    IndexList survivors(output.indices + first, 0, end - first);
    if (job.withOcclusion && parameters.occlusionCulled[job.listIndex] && result.workBuffer != nullptr)
    {
        OcclusionShadowCullingRecord record;
        record.listIndex = job.listIndex;
        // The record takes the list's whole array, not the block's stretch; `range` tells the
        // module which part to work on.
        record.indices = output.indices;
        record.workBuffer = result.workBuffer;
        record.bounds = job.list.bounds;
        survivors.size = GetIUmbra()->CullShadowCasters(record, range, static_cast<int>(block));
    }
    else
        CullNodesByPlanes(survivors, parameters, job.list.bounds, first, end);
    // The copied parameters have layer distances switched off, so in effect this tests visibility;
    // FilterLightCasters applies the camera's layer distances.
    FilterNodesByVisibilityAndDistance(parameters, job.list.nodes, job.list.bounds, survivors);
    FilterLightCasters(result, job.list, survivors);
    // The caller's test runs on the occlusion path only. It comes before the count is stored, so
    // whatever it removes is left out of the packed list.
    if (job.withOcclusion && parameters.customCullCallback != nullptr)
        parameters.customCullCallback(job.list.nodes, job.list.bounds, survivors, parameters.customCullUserData);
    range.indexCount = static_cast<uint64_t>(survivors.size);
}

// Runs once after the last block. It frees the job record, so nothing may touch the record
// afterwards.
void ShadowCasterCullingCombine(void* data)
{
    ShadowCasterListJob* job = static_cast<ShadowCasterListJob*>(data);
    PackJobBlockSurvivors(job->result->lists[job->listIndex], job->ranges, job->jobCount);
    KYVEX_DELETE(job, kMemTempJobAlloc);
}

// Drops the old indices instead of keeping them. Capacity is the full node count because every
// block needs its own stretch before packing; zero nodes give a null array.
void AllocateCasterList(IndexList& list, uint64_t capacity)
{
    KYVEX_FREE(kMemTempAlloc, list.indices);
    int32_t* indices = capacity != 0 ? static_cast<int32_t*>(KYVEX_MALLOC(kMemTempAlloc, capacity * sizeof(int32_t)))
                                     : nullptr;
    list = IndexList(indices, 0, static_cast<int32_t>(capacity));
}

// Copies the camera's parameters into the light's record, then puts the
// light's caster planes in.
void CopyCameraCullingParameters(const SceneCullingParameters& camera, const ShadowCasterCullPlanes& planes,
                                 SceneCullingParameters& out)
{
    // The copy is shallow: node arrays and LOD selections remain the camera's and must stay valid
    // until the light's fence completes.
    out = camera;
    // SetCullingPlanes also rewrites the packed blocks; changing cullingPlanes alone would leave
    // the camera's planes in them.
    SetCullingPlanes(out, planes.planes, planes.count);
    out.cullingMask = camera.cullingMask;
    // The caster test measures layer distances from the camera itself; the
    // planar form here would read a caster plane as the far plane.
    out.layerCullMode = kLayerCullNone;
    out.output = nullptr;
}

void FillCasterContexts(const Light& light, const CulledLight& culled, const CameraShadowCullInfo& info,
                        const SceneCullingParameters& camera, ShadowCasterCullResult& result)
{
    ShadowCasterCullContext context;
    // Only the address is kept, so `info` must outlive the light's culling jobs.
    context.info = &info;
    // A caster needs its layer in both masks: 0x5 for the light and 0x6 for the camera leave 0x4,
    // layer 2 alone.
    context.layerMask = light.GetCullingMask() & camera.cullingMask;
    context.skipLightmappedCasters = light.GetType() != kLightArea && light.IsActuallyLightmapped() &&
                                             light.GetLightmapping() == 1 && camera.lightmapsEnabled
                                         ? 1
                                         : 0;
    result.casterContext = context;
    // The casts assign only the common base part, so the range sphere and the spot matrices are
    // not touched.
    static_cast<ShadowCasterCullContext&>(result.point) = context;
    static_cast<ShadowCasterCullContext&>(result.spot) = context;
    result.point.range = Sphere(culled.position, culled.range);
    if (light.GetType() == kLightSpot)
    {
        Matrix4x4f projection, flipZ;
        projection.SetPerspectiveCotan(light.GetCotanHalfSpotAngle(), 0.0001f, light.GetRange());
        // A light shines along its local +z while the projection looks along -z, so z is negated
        // first: a point 2 units in front of the light enters the projection at z = -2.
        flipZ.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
        result.spot.spotViewProjection = projection * flipZ;
        result.spot.worldToLight = light.GetWorldToLocalMatrix();
        // Including worldToLight in the product gives planes in world space, where the node bounds
        // are.
        ExtractProjectionPlanes(result.spot.spotViewProjection * result.spot.worldToLight, result.spot.planes);
    }
}

void ScheduleLightListJobs(ShadowCasterCullResult& result, bool withOcclusion, const JobFence& dependsOn)
{
    const SceneCullingParameters& parameters = result.parameters;
    const int nonEmpty = CountNonEmptyNodeLists(parameters.nodeLists);
    // Lists without nodes get no job, so their sizes have to be cleared here.
    for (IndexList& list : result.lists)
        list.size = 0;
    if (nonEmpty == 0)
        return;
    const bool onJobs = IsJobSchedulerCreated();
    // The fence list is opened for exactly as many groups as the loop schedules, one per non-empty
    // list.
    if (onJobs)
        BeginJobFenceList(result.fence, static_cast<uint32_t>(nonEmpty));
    for (int l = 0; l < kCullingNodeGroupCount; ++l)
    {
        const SceneNodeList& list = parameters.nodeLists[l];
        if (list.count == 0)
            continue;
        // The jobs outlive this call, so each list gets a heap record, which its combine step
        // deletes.
        ShadowCasterListJob* job = KYVEX_NEW(ShadowCasterListJob, kMemTempJobAlloc)();
        job->result = &result;
        job->list = list;
        job->listIndex = l;
        job->withOcclusion = withOcclusion;
        job->jobCount = ConfigureJobBlockRanges(job->ranges, list.count, kMinNodesPerShadowCasterJob);
        // Without a scheduler `dependsOn` needs no wait, as the earlier steps have already run
        // inline too. The same block and combine functions run here, in block order.
        if (!onJobs)
        {
            for (uint32_t b = 0; b < job->jobCount; ++b)
                ShadowCasterCullingJob(job, b);
            ShadowCasterCullingCombine(job);
            continue;
        }
        ScheduleJobForEachToFenceList(result.fence, ShadowCasterCullingJob, job, job->jobCount, dependsOn,
                                      ShadowCasterCullingCombine);
    }
    if (onJobs)
        EndJobFenceList(result.fence);
}

void SetupShadowedLight(ShadowCasterCullingSet& set, const SceneCullingParameters& camera, int index)
{
    // `index` counts shadowed lights; the record's lightIndex leads to the entry in the culled
    // light array.
    ShadowCasterCullResult& result = set.results[index];
    SetupLightShadowCullParams(set.lights->lights[result.lightIndex], *set.info, camera, result);
}

// The occlusion path's gathering: the camera-visible nodes of lists 1-4
// as box pairs (the static list is the occlusion module's own).
struct alignas(16) ShadowReceiverGather
{
    ShadowCasterCullingSet* set = nullptr;
    const SceneCullingParameters* camera = nullptr;
};

void GatherShadowReceiverBoxes(void* data)
{
    ShadowReceiverGather* gather = static_cast<ShadowReceiverGather*>(data);
    ShadowCasterCullingSet& set = *gather->set;
    int32_t count = 0;
    for (int l = kDynamicRenderers; l < kCullingNodeGroupCount; ++l)
    {
        const IndexList& visible = set.cameraOutput->lists[l];
        const AABB* bounds = gather->camera->nodeLists[l].bounds;
        for (int32_t k = 0; k < visible.size; ++k)
        {
            const AABB& box = bounds[visible.indices[k]];
            // Each box takes two vectors, so the third one lands at 4 and 5. receiverBoxCount
            // counts boxes, not vectors.
            set.receiverBoxes[2 * count] = box.GetMin();
            set.receiverBoxes[2 * count + 1] = box.GetMax();
            ++count;
        }
    }
    set.receiverBoxCount = count;
    KYVEX_DELETE(gather, kMemTempJobAlloc);
}

struct alignas(16) ShadowCasterRegionQuery
{
    ShadowCasterCullingSet* set = nullptr;
    ShadowCasterCullResult* result = nullptr;
};

void QueryShadowCasterRegionJob(void* data)
{
    ShadowCasterRegionQuery* query = static_cast<ShadowCasterRegionQuery*>(data);
    ShadowCasterCullingSet& set = *query->set;
    ShadowCasterCullResult& result = *query->result;
    // Negating lightBackward gives the direction the light shines in. It is a zero vector for
    // lights that are not directional.
    GetIUmbra()->QueryShadowCasterRegion(result.workBuffer, set.cameraOutput->visibility, result.parameters,
                                         -result.lightBackward, set.receiverBoxes, set.receiverBoxCount);
    KYVEX_DELETE(query, kMemTempJobAlloc);
}

void StartReceiverGather(const SceneCullingParameters& camera, ShadowCasterCullingSet& set)
{
    int64_t capacity = 0;
    for (int l = kDynamicRenderers; l < kCullingNodeGroupCount; ++l)
        capacity += set.cameraOutput->lists[l].size;
    KYVEX_FREE(kMemTempAlloc, set.receiverBoxes);
    set.receiverBoxes = static_cast<Vector3f*>(
        KYVEX_MALLOC(kMemTempAlloc, sizeof(Vector3f) * 2 * static_cast<size_t>(std::max<int64_t>(capacity, 1))));
    ShadowReceiverGather* gather = KYVEX_NEW(ShadowReceiverGather, kMemTempJobAlloc)();
    gather->set = &set;
    gather->camera = &camera;
    // The gather reads the camera's packed index lists, so it waits for the scene culling jobs.
    if (IsJobSchedulerCreated())
        ScheduleJobDepends(set.gatherFence, GatherShadowReceiverBoxes, gather, set.sceneCullingFence);
    else
        GatherShadowReceiverBoxes(gather);
}
} // namespace

void SetupLightShadowCullParams(const CulledLight& culled, const CameraShadowCullInfo& info,
                                const SceneCullingParameters& camera, ShadowCasterCullResult& result)
{
    const Light& light = *culled.light;
    // A record culled before is reused only once its jobs are done.
    if (result.fence.HasGroup())
        SyncJobFence(result.fence);
    result.lightType = light.GetType();
    for (int l = 0; l < kCullingNodeGroupCount; ++l)
        AllocateCasterList(result.lists[l], camera.nodeLists[l].count);
    Matrix4x4f lightToWorld;
    // The light supplies only its world-to-local matrix here; the caster planes and the backward
    // direction need the inverse.
    Matrix4x4f::InvertFull(light.GetWorldToLocalMatrix(), lightToWorld);
    ShadowCasterCullPlanes planes;
    BuildLightShadowCasterCullPlanes(camera.isOrthographic, info.shadowCullPlanes, info.shadowInvViewProj, info.eyePos,
                                     result.lightType, lightToWorld, planes, 1.0f, info.shadowDistanceRatio);
    CopyCameraCullingParameters(camera, planes, result.parameters);
    result.lightBackward =
        result.lightType == kLightDirectional ? lightToWorld.MultiplyVector3(Vector3f(0.0f, 0.0f, -1.0f)) : Vector3f();
    FillCasterContexts(light, culled, info, camera, result);
    result.lightCommandBuffers = light.GetCommandBuffers();
    // Lets FinishShadowCasterCulling invoke the callbacks again for a reused record.
    result.callbacksRun = false;
}

void ScheduleShadowCasterCulling(int first, int end, const SceneCullingParameters& camera, ShadowCasterCullingSet& set)
{
    // The range is clamped to the set: first -2 and end 100 with 3 lights handle 0 to 2.
    for (int i = std::max(first, 0); i < std::min(end, set.count); ++i)
    {
        SetupShadowedLight(set, camera, i);
        ScheduleLightListJobs(set.results[i], false, set.sceneCullingFence);
    }
}

void ScheduleShadowCasterCullingWithOcclusion(int count, const SceneCullingParameters& camera,
                                              ShadowCasterCullingSet& set)
{
    count = std::min(count, set.count);
    if (count <= 0 || !camera.cullShadowCasters)
        return;
    IUmbra* umbra = GetIUmbra();
    const bool occlusion = umbra != nullptr && set.cameraOutput != nullptr && set.cameraOutput->occlusionEnabled &&
                           set.cameraOutput->visibility != nullptr;
    // Scheduled once before the loop, because every light's region query waits on the gather's
    // fence.
    if (occlusion)
        StartReceiverGather(camera, set);
    const bool onJobs = IsJobSchedulerCreated();
    for (int i = 0; i < count; ++i)
    {
        SetupShadowedLight(set, camera, i);
        ShadowCasterCullResult& result = set.results[i];
        // A light without nodes must not get a query: no culling job would depend on it, so
        // waiting on the light's fence would not cover it.
        if (!occlusion || CountNonEmptyNodeLists(result.parameters.nodeLists) == 0)
        {
            ScheduleLightListJobs(result, true, set.sceneCullingFence);
            continue;
        }
        // The work buffer stays with the record across culls until ReleaseShadowCasterCullResult
        // destroys it.
        if (result.workBuffer == nullptr)
            result.workBuffer = umbra->CreateShadowCasterWorkBuffer();
        ShadowCasterRegionQuery* query = KYVEX_NEW(ShadowCasterRegionQuery, kMemTempJobAlloc)();
        query->set = &set;
        query->result = &result;
        JobFence queried;
        if (onJobs)
            ScheduleJobDepends(queried, QueryShadowCasterRegionJob, query, set.gatherFence);
        else
            QueryShadowCasterRegionJob(query);
        // The blocks start only after the query has filled the work buffer, so result.fence covers
        // the query as well and `queried` can stay local.
        ScheduleLightListJobs(result, true, queried);
    }
}

void FinishShadowCasterCulling(ShadowCasterCullResult& result, const SceneNodeList* nodeLists)
{
    if (result.fence.HasGroup())
        SyncJobFence(result.fence);
    if (result.callbacksRun)
        return;
    // Set before the callbacks run, so finishing the same cull again only waits and does not
    // invoke them twice.
    result.callbacksRun = true;
    GlobalCallbacks::Get().afterCulling.Invoke(result.lists, nodeLists);
}

void ReleaseShadowCasterCullResult(ShadowCasterCullResult& result)
{
    // Unfinished jobs still write to the index lists and use the work buffer, so they must end
    // before either is freed.
    if (result.fence.HasGroup())
        SyncJobFence(result.fence);
    for (IndexList& list : result.lists)
    {
        KYVEX_FREE(kMemTempAlloc, list.indices);
        list = IndexList();
    }
    if (result.workBuffer != nullptr)
        if (IUmbra* umbra = GetIUmbra())
            umbra->DestroyShadowCasterWorkBuffer(result.workBuffer);
    result.workBuffer = nullptr;
}

void ReleaseShadowCasterCullingSet(ShadowCasterCullingSet& set)
{
    // This waits for the gather alone. The lights' region queries read the boxes too, so finish or
    // release the set's records before calling this.
    if (set.gatherFence.HasGroup())
        SyncJobFence(set.gatherFence);
    KYVEX_FREE(kMemTempAlloc, set.receiverBoxes);
    set.receiverBoxes = nullptr;
    set.receiverBoxCount = 0;
}
