/*
 * Turns the node and box arrays of a view into lists of surviving node indices, split into jobs
 * where a scheduler exists. ScheduleOcclusionVisibility runs the optional occlusion query, whose
 * merge fills the static list; ScheduleSceneCulling then culls blocks of each list and packs their
 * survivors. The two meet in output.occlusionEnabled, which a failed query clears so that the
 * static nodes are culled by planes instead. Parameters and output are held by pointer, so both
 * must outlive the fence. The shadow caster filters at the end work directly on an index list, in
 * place.
 */
#include "Runtime/Lighting/SceneCulling.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Foundation/Geometry/Intersection.h"
#include "Runtime/Foundation/Jobs/JobBlockRanges.h"
#include "Runtime/Foundation/Jobs/JobFenceList.h"
#include "Runtime/Foundation/Jobs/JobScheduler.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/CameraUtility.h"
#include "Runtime/Lighting/BaseRenderer.h"
#include "Runtime/Lighting/ShadowCulling.h"
#include "Runtime/Player/ModuleInterfaces.h"

namespace
{
// The occlusion query runs as this many jobs when more than two workers help.
constexpr int kOcclusionJobCount = 6;

// Keeps the entries of `list` that pass `keep(index)`, in order, in place.
template<class Keep>
void Compact(IndexList& list, Keep keep)
{
    // The write position never passes the read position, so no unread entry is overwritten: {4, 7,
    // 9} without 7 becomes {4, 9} with size 2.
    int32_t kept = 0;
    for (int32_t i = 0; i < list.size; ++i)
    {
        const int32_t index = list.indices[i];
        if (keep(index))
            list.indices[kept++] = index;
    }
    list.size = kept;
}

bool IsLODShown(const SceneNode& node, const CullingParameters& parameters)
{
    // A mask of 0 marks a node without LOD, which is shown regardless of the selection. A set or
    // group index outside the selection hides the node instead of reading past the arrays.
    if (node.lodMask == 0)
        return true;
    if (node.lodSetIndex >= parameters.lodSelectionCount)
        return false;
    const LODSelection& selection = parameters.lodSelections[node.lodSetIndex];
    return node.lodGroupIndex < selection.count && (selection.masks[node.lodGroupIndex] & node.lodMask) != 0;
}

// CullNodesByVisibility then FilterNodesByPlanes in one pass over the
// block: the same survivors without writing those the planes drop.
void CullNodesByVisibilityAndPlanes(const CullingParameters& parameters, const SceneNodeList& list, int32_t first,
                                    int32_t end, IndexList& out)
{
    int32_t size = 0;
    for (int32_t i = first; i < end; ++i)
        if (IsNodeVisible(list.nodes[i], parameters) &&
            IntersectAABBPackedPlanes(list.bounds[i], parameters.packedPlanes, parameters.packedPlaneCount))
            out.indices[size++] = i;
    out.size = size;
}

// One non-empty node list of a cull: its blocks, each culled by one job
// that leaves its survivors at the start of its stretch of the output list
// and stores their number in its range.
struct alignas(16) SceneCullingJobRecord
{
    const SceneCullingParameters* parameters = nullptr;
    SceneNodeList list;
    // A pointer, not a copy: the query may clear the byte after this record has been filled in,
    // and the jobs need the final value.
    const uint8_t* occlusionEnabled = nullptr;
    const Umbra::OcclusionBuffer* occlusionBuffer = nullptr;
    IndexList* output = nullptr;
    int listIndex = 0;
    // On entry a range holds the block's start and node count; the job replaces the count with its
    // number of survivors, which the combine step reads.
    JobBlockRange ranges[kMaxSceneCullingJobs] = {};
    uint32_t jobCount = 0;
};

bool OcclusionFillsList(const SceneCullingJobRecord& record)
{
    return record.listIndex == kStaticRenderers && *record.occlusionEnabled != 0;
}

void SceneCullingJob(void* data, uint32_t block)
{
    SceneCullingJobRecord& record = *static_cast<SceneCullingJobRecord*>(data);
    JobBlockRange& range = record.ranges[block];
    // The merge of the query has already written this list, so the block must not touch it. Its
    // range keeps the node count, which the combine step does not read in this case.
    if (OcclusionFillsList(record))
        return;
    const SceneCullingParameters& parameters = *record.parameters;
    const int32_t first = static_cast<int32_t>(range.startIndex);
    const int32_t count = static_cast<int32_t>(range.indexCount);
    // A window into the shared output: a block of 50 nodes from 100 writes to entries 100 to 149
    // at most. Blocks do not overlap, so they need no lock, and the entries hold indices into the
    // whole node list.
    IndexList survivors(record.output->indices + first, 0, count);
    // The byte is settled by now only because the blocks wait for the query. With occlusion, the
    // box test against the occlusion buffer takes the place of the plane test.
    if (*record.occlusionEnabled)
    {
        CullNodesByVisibility(parameters, record.list.nodes, first, first + count, survivors);
        FilterNodesByOcclusion(record.list.bounds, record.occlusionBuffer, survivors);
    }
    else
        CullNodesByVisibilityAndPlanes(parameters, record.list, first, first + count, survivors);
    FilterNodesByLayerCullDistance(parameters, record.list.nodes, record.list.bounds, survivors);
    // Runs last, on the nodes that passed the other tests. Several blocks may call it at once from
    // different workers, so the callback must tolerate that.
    if (parameters.customCullCallback != nullptr)
        parameters.customCullCallback(record.list.nodes, record.list.bounds, survivors,
                                      parameters.customCullUserData);
    range.indexCount = static_cast<uint64_t>(survivors.size);
}

void SceneCullingCombine(void* data)
{
    SceneCullingJobRecord* record = static_cast<SceneCullingJobRecord*>(data);
    IndexList& output = *record->output;
    // The query's list has not been through the layer mask, LOD, disabled or distance tests yet,
    // so they are all applied here in one pass.
    if (OcclusionFillsList(*record))
        FilterNodesByVisibilityAndDistance(*record->parameters, record->list.nodes, record->list.bounds, output);
    else
        PackJobBlockSurvivors(output, record->ranges, record->jobCount);
    // The combine step is the last user of the record and frees it, so the scheduling code must
    // not touch the record once this may have run.
    KYVEX_DELETE(record, kMemTempJobAlloc);
}

// The occlusion query of one cull: job j asks for its share of the view's
// visibility with its own visibility object (job 0 the output's).
struct alignas(16) OcclusionJobRecord
{
    const SceneCullingParameters* parameters = nullptr;
    int jobCount = 0;
    Umbra::Visibility* visibility[kOcclusionJobCount] = {};
    SceneCullingOutput* output = nullptr;
    // One byte per job, so that jobs report without sharing a variable.
    uint8_t failed[kOcclusionJobCount] = {};
};

void OcclusionVisibilityJob(void* data, uint32_t job)
{
    OcclusionJobRecord& record = *static_cast<OcclusionJobRecord*>(data);
    const SceneCullingParameters& parameters = *record.parameters;
    // A non-zero result from the query counts as a failure.
    record.failed[job] = GetIUmbra()->QueryVisibility(record.visibility[job], parameters,
                                                      parameters.occlusionQueryFlags, static_cast<int>(job),
                                                      record.jobCount)
                             ? 1
                             : 0;
}

void OcclusionVisibilityCombine(void* data)
{
    OcclusionJobRecord* record = static_cast<OcclusionJobRecord*>(data);
    IUmbra& umbra = *GetIUmbra();
    bool failed = false;
    for (int j = 0; j < record->jobCount; ++j)
        failed = failed || record->failed[j] != 0;
    // One failed share spoils the whole query, since the merged result would lack part of the
    // view.
    if (failed)
        record->output->occlusionEnabled = 0; // this cull falls back to the frustum
    else
        umbra.MergeVisibility(*record->output, record->parameters->occlusionData, record->visibility,
                              record->jobCount);
    // Starts at 1 because object 0 belongs to the output, and the culling jobs still read its
    // occlusion buffer afterwards.
    for (int j = 1; j < record->jobCount; ++j)
        umbra.DestroyVisibility(record->visibility[j], 1, kMemTempJobAlloc);
    KYVEX_DELETE(record, kMemTempJobAlloc);
}

// d <= 0 and NaN pass; the box test of the one plane otherwise.
bool InsideLayerPlane(const CullingParameters& parameters, float distance, const AABB& bounds)
{
    const Plane plane(parameters.cullingPlanes[kCullingFarPlane].normal, distance);
    return IntersectAABBPlaneBounds(bounds, &plane, 1);
}

bool WithinSquaredDistance(const Vector3f& a, const Vector3f& b, float distance)
{
    // Comparing squares avoids a square root, and the limit itself passes: an offset of (3, 4, 0)
    // gives 25, which is within a distance of 5. The sign of the distance is lost in the square.
    return SqrMagnitude(a - b) <= distance * distance;
}
} // namespace

// Sets the plain and the packed planes together, because the box tests read the packed form and
// the layer distance test reads the plain far plane. Changing one without the other would make the
// tests disagree. Planes beyond kMaxCullingPlanes are dropped, and a negative count gives none.
void SetCullingPlanes(CullingParameters& parameters, const Plane* planes, int count)
{
    count = std::clamp(count, 0, kMaxCullingPlanes);
    parameters.cullingPlaneCount = count;
    std::copy(planes, planes + count, parameters.cullingPlanes);
    parameters.packedPlaneCount = TransposePlanes(planes, count, parameters.packedPlanes);
}

// Closes the gaps between blocks, which must be in ascending order. Blocks at 0, 100 and 200 with
// 30, 80 and 10 survivors end as entries 0 to 29, 30 to 109 and 110 to 119, size 120. The second
// move reads 100 to 179 while writing 30 to 109, an overlap that memmove allows and memcpy does
// not.
void PackJobBlockSurvivors(IndexList& output, const JobBlockRange* ranges, uint32_t count)
{
    int32_t size = 0;
    for (uint32_t b = 0; b < count; ++b)
    {
        const JobBlockRange& range = ranges[b];
        if (range.startIndex != static_cast<uint64_t>(size))
            std::memmove(output.indices + size, output.indices + range.startIndex,
                         sizeof(int32_t) * static_cast<size_t>(range.indexCount));
        size += static_cast<int32_t>(range.indexCount);
    }
    output.size = size;
}

// Has to use the same test as the scheduling loop, since the fence list is opened for exactly this
// many entries.
int CountNonEmptyNodeLists(const SceneNodeList* nodeLists)
{
    int count = 0;
    for (int l = 0; l < kCullingNodeGroupCount; ++l)
        count += nodeLists[l].count != 0 ? 1 : 0;
    return count;
}

void ScheduleOcclusionVisibility(JobFence& fence, const SceneCullingParameters& parameters, SceneCullingOutput& output)
{
    IUmbra* umbra = GetIUmbra();
    if (umbra == nullptr || !output.occlusionEnabled)
        return;
    OcclusionJobRecord* record = KYVEX_NEW(OcclusionJobRecord, kMemTempJobAlloc)();
    record->parameters = &parameters;
    record->output = &output;
    // With 3 workers the query is split into 6 shares; with 2 or fewer it stays in one piece and
    // needs no temporary visibility objects.
    record->jobCount = GetJobWorkerThreadCount() > 2 ? kOcclusionJobCount : 1;
    // Job 0 writes straight into the output's object. The others get temporary ones, which the
    // combine step destroys.
    record->visibility[0] = output.visibility;
    for (int j = 1; j < record->jobCount; ++j)
        record->visibility[j] = umbra->CreateVisibility(parameters.occlusionData, nullptr, kMemTempJobAlloc);
    if (!IsJobSchedulerCreated())
    {
        for (int j = 0; j < record->jobCount; ++j)
            OcclusionVisibilityJob(record, static_cast<uint32_t>(j));
        // Without a scheduler the query is finished on return and the fence is untouched. This
        // call also deletes the record.
        OcclusionVisibilityCombine(record);
        return;
    }
    ScheduleJobForEach(fence, OcclusionVisibilityJob, record, static_cast<uint32_t>(record->jobCount),
                       OcclusionVisibilityCombine);
}

void ScheduleSceneCulling(JobFence& fence, const JobFence& dependsOn, const SceneCullingParameters& parameters,
                          SceneCullingOutput& output)
{
    // Whether the cull asked for occlusion: output.occlusionEnabled itself
    // may be cleared meanwhile by a failing query (the jobs read it after
    // the query is done), so the blocks are split as if it stayed set.
    IUmbra* umbra = GetIUmbra();
    const bool occlusion = umbra != nullptr && parameters.occlusionData != nullptr && output.visibility != nullptr;
    const Umbra::OcclusionBuffer* occlusionBuffer = occlusion ? umbra->GetOcclusionBuffer(output.visibility) : nullptr;
    // No job will run for an empty list, so its size is reset here. The static list is left alone
    // when occlusion is wanted, because the query's merge writes it and may be running right now.
    for (int l = 0; l < kCullingNodeGroupCount; ++l)
        if (parameters.nodeLists[l].count == 0 && !(l == kStaticRenderers && occlusion))
            output.lists[l].size = 0;
    const int nonEmpty = CountNonEmptyNodeLists(parameters.nodeLists);
    // A fence that still carries earlier work is waited for before it is reused, even when there
    // turns out to be nothing to cull.
    if (fence.HasGroup())
        SyncJobFence(fence);
    if (nonEmpty == 0)
        return;
    const bool onJobs = IsJobSchedulerCreated();
    if (onJobs)
        BeginJobFenceList(fence, static_cast<uint32_t>(nonEmpty));
    for (int l = 0; l < kCullingNodeGroupCount; ++l)
    {
        const SceneNodeList& list = parameters.nodeLists[l];
        if (list.count == 0)
            continue;
        SceneCullingJobRecord* record = KYVEX_NEW(SceneCullingJobRecord, kMemTempJobAlloc)();
        record->parameters = &parameters;
        record->list = list;
        record->occlusionEnabled = &output.occlusionEnabled;
        record->occlusionBuffer = occlusionBuffer;
        record->output = &output.lists[l];
        record->listIndex = l;
        // With occlusion the static block normally returns at once and the combine step does the
        // filtering, so one block is enough. It still covers the whole list, ready to cull by
        // planes if the query fails.
        if (l == kStaticRenderers && occlusion)
            record->jobCount = ConfigureJobBlockRangesWithJobCount(record->ranges, list.count, 1);
        else
            record->jobCount = ConfigureJobBlockRanges(record->ranges, list.count, kMinNodesPerSceneCullingJob);
        if (!onJobs)
        {
            // Here dependsOn is not waited for; without a scheduler, ScheduleOcclusionVisibility
            // has run its query inline, so the result is ready.
            for (uint32_t b = 0; b < record->jobCount; ++b)
                SceneCullingJob(record, b);
            SceneCullingCombine(record);
            continue;
        }
        // dependsOn has to cover the occlusion query. Otherwise a block could read
        // occlusionEnabled or the occlusion buffer before the query has settled them.
        ScheduleJobForEachToFenceList(fence, SceneCullingJob, record, record->jobCount, dependsOn,
                                      SceneCullingCombine);
    }
    if (onJobs)
        EndJobFenceList(fence);
}

bool IsNodeVisible(const SceneNode& node, const CullingParameters& parameters)
{
    // The layer range is checked first because it guards the shift: layer 5 tests mask bit 32. A
    // null renderer is an empty static slot, and a disabled node awaits its removal.
    return node.layer < static_cast<uint32_t>(kCullingLayerCount) && (parameters.cullingMask & (1u << node.layer)) != 0 &&
           node.renderer != nullptr && node.disabled == 0 && IsLODShown(node, parameters);
}

bool IsNodeWithinLayerCullDistance(const SceneNode& node, const AABB& bounds, const CullingParameters& parameters)
{
    // Guards the array lookup. Such a node passes here, but IsNodeVisible rejects it.
    if (node.layer >= static_cast<uint32_t>(kCullingLayerCount))
        return true;
    const float distance = parameters.layerCullDistances[node.layer];
    // A distance of 0 means no limit. Only the box centre is measured, so a large box is dropped
    // once its centre is too far, even if a corner is nearer.
    if (parameters.layerCullMode == kLayerCullSpherical)
        return distance == 0.0f || WithinSquaredDistance(bounds.m_Center, parameters.cullingPosition, distance);
    if (parameters.layerCullMode == kLayerCullPlanar)
        return InsideLayerPlane(parameters, distance, bounds);
    return true;
}

// `out` needs room for end - first entries. It is filled from its own start, but with indices into
// the whole node array: with first = 100, the entry at position 0 is 100 or more.
void CullNodesByVisibility(const CullingParameters& parameters, const SceneNode* nodes, int32_t first, int32_t end,
                           IndexList& out)
{
    int32_t size = 0;
    for (int32_t i = first; i < end; ++i)
        if (IsNodeVisible(nodes[i], parameters))
            out.indices[size++] = i;
    out.size = size;
}

void CullNodesByPlanes(IndexList& out, const CullingParameters& parameters, const AABB* bounds, int32_t first,
                       int32_t end)
{
    int32_t size = 0;
    for (int32_t i = first; i < end; ++i)
        if (IntersectAABBPackedPlanes(bounds[i], parameters.packedPlanes, parameters.packedPlaneCount))
            out.indices[size++] = i;
    out.size = size;
}

void FilterNodesByPlanes(const CullingParameters& parameters, const AABB* bounds, IndexList& list)
{
    Compact(list, [&](int32_t i) {
        return IntersectAABBPackedPlanes(bounds[i], parameters.packedPlanes, parameters.packedPlaneCount);
    });
}

void FilterNodesByOcclusion(const AABB* bounds, const Umbra::OcclusionBuffer* occlusionBuffer, IndexList& list)
{
    // Without the occlusion module the list stays as it is.
    if (IUmbra* umbra = GetIUmbra())
        umbra->TestBoxes(bounds, occlusionBuffer, list);
}

void FilterNodesByLayerCullDistance(const CullingParameters& parameters, const SceneNode* nodes, const AABB* bounds,
                                    IndexList& list)
{
    // In other modes each node would pass the distance test, so the whole pass is skipped.
    if (parameters.layerCullMode != kLayerCullPlanar && parameters.layerCullMode != kLayerCullSpherical)
        return;
    Compact(list, [&](int32_t i) { return IsNodeWithinLayerCullDistance(nodes[i], bounds[i], parameters); });
}

void FilterNodesByVisibilityAndDistance(const CullingParameters& parameters, const SceneNode* nodes,
                                        const AABB* bounds, IndexList& list)
{
    Compact(list, [&](int32_t i) {
        return IsNodeVisible(nodes[i], parameters) && IsNodeWithinLayerCullDistance(nodes[i], bounds[i], parameters);
    });
}

// Touches only the bits of `mask`, so several passes can share one state array. With mask 4, a
// sphere outside turns state 5 into 1 when `clear` is set; otherwise the bit survives, and passes
// accumulate.
void CullSpheresByPlanes(const CullingParameters& parameters, const Sphere* spheres, int32_t first, int32_t end,
                         uint8_t* states, uint8_t mask, bool clear)
{
    for (int32_t i = first; i < end; ++i)
    {
        if (IntersectSpherePackedPlanes(spheres[i], parameters.packedPlanes, parameters.packedPlaneCount))
            states[i] |= mask;
        else if (clear)
            states[i] &= static_cast<uint8_t>(~mask);
    }
}

bool IsShadowCasterCandidate(const ShadowCasterCullContext& context, const SceneNode& node, const AABB& bounds)
{
    const BaseRenderer* renderer = node.renderer;
    if (renderer == nullptr || renderer->GetCastShadows() == 0)
        return false;
    // A renderer with a static lightmap is left out when the context asks for it.
    if (context.skipLightmappedCasters && renderer->GetLightmapIndex(kStaticLightmap) != kNoLightmap)
        return false;
    // Besides applying the mask, this keeps the layer inside layerCullDistances for the lookup
    // below.
    if (node.layer >= static_cast<uint32_t>(kCullingLayerCount) || (context.layerMask & (1u << node.layer)) == 0)
        return false;
    const CameraShadowCullInfo& info = *context.info;
    const float distance = info.layerCullDistances[node.layer];
    if (distance == 0.0f)
        return true;
    if (info.layerCullSpherical)
        return WithinSquaredDistance(bounds.m_Center, info.eyePos, distance);
    // The layer distance is relative to farPlaneBase: a base of 2 and a distance of 50 give a
    // plane distance of 52.
    const Plane plane(info.cullPlanes[kCullingFarPlane].normal, distance + info.farPlaneBase);
    return IntersectAABBPlaneBounds(bounds, &plane, 1);
}

void FilterShadowCasters(IndexList& list, const SceneNode* nodes, const AABB* bounds,
                         const ShadowCasterCullContext& context)
{
    Compact(list, [&](int32_t i) { return IsShadowCasterCandidate(context, nodes[i], bounds[i]); });
}

void FilterPointLightShadowCasters(IndexList& list, const SceneNode* nodes, const AABB* bounds,
                                   const PointLightCasterCullContext& context)
{
    // The cheap caster tests run first, and the box must also touch the light's range sphere.
    Compact(list, [&](int32_t i) {
        return IsShadowCasterCandidate(context, nodes[i], bounds[i]) && IntersectAABBSphere(bounds[i], context.range);
    });
}

void FilterSpotLightShadowCasters(IndexList& list, const SceneNode* nodes, const AABB* bounds,
                                  const SpotLightCasterCullContext& context)
{
    // The same for all nodes, so it is computed once, outside the loop.
    const Matrix4x4f spotFromWorld = context.spotViewProjection * context.worldToLight;
    Compact(list, [&](int32_t i) {
        // The world box rejects most misses before the costlier matrix product and plane
        // extraction below.
        if (!IsShadowCasterCandidate(context, nodes[i], bounds[i]) || !IntersectAABBFrustum(bounds[i], context.planes))
            return false;
        // The renderer's own box against the spot frustum in its local space.
        const TransformInfo& placement = nodes[i].renderer->GetTransformInfo();
        Plane localPlanes[6];
        // Planes taken from the combined matrix lie in the renderer's local space, so its local
        // box can be tested as it is. That is tighter than the world box: a 10 x 1 x 1 rod turned
        // by 45 degrees has a world box of about 7.8 x 7.8 x 1, mostly empty.
        ExtractProjectionPlanes(spotFromWorld * placement.worldMatrix, localPlanes);
        return IntersectAABBFrustum(placement.localAABB, localPlanes);
    });
}

bool IsInShadowRange(const CameraShadowCullInfo& info, const AABB& bounds)
{
    // A centre inside the sphere settles the answer cheaply; otherwise the box may still reach
    // into it. sphereRadiusSq has to match sphereRadius, or the two tests would use different
    // spheres.
    if (info.useSphere)
        return SqrMagnitude(bounds.m_Center - info.sphereCenter) < info.sphereRadiusSq ||
               IntersectAABBSphere(bounds, Sphere(info.sphereCenter, info.sphereRadius));
    return IntersectAABBPlaneBounds(bounds, &info.shadowCullPlanes[kCullingFarPlane], 1);
}
