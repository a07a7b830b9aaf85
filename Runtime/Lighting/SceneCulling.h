#pragma once
// Scene culling: which nodes of a cull's five node lists a camera can see.
// The camera fills a SceneCullingParameters record (planes, per-layer cull
// distances, culling mask, LOD selection, the five node lists) and an
// output of five index lists; ScheduleSceneCulling runs one job group per
// non-empty list, each job testing one block of nodes (layer mask, renderer
// and pending-removal byte, LOD, then frustum planes or the occlusion
// buffer, then the per-layer distance, then the caller's own test) and the
// group's combine step packing the blocks' survivors. Results are indices
// into their own list, ascending, the same whatever the number of workers.
// With occlusion culling, ScheduleOcclusionVisibility runs first and list 0
// (the static nodes) is what the occlusion module leaves there.
//
// The same per-node tests, as kernels over one range or one index list,
// serve the shadow-caster culling (against a light's caster planes), the
// culling groups (spheres against the camera planes) and the render loops
// (boxes against the camera's shadow range). Every list kernel compacts in
// place: survivors keep their order and move to the front, and the list's
// size becomes their number. Kernels allocate nothing and run on any thread.
//
// Threading: parameters and outputs are filled on the main thread; the jobs
// read the parameters, nodes and bounds, which must not change until the
// fence completes, and each job writes only its own stretch of an output
// list until the combine step packs the list. Ownership: the caller owns
// parameters, node arrays and output; job records are the scheduler's,
// freed by their combine steps.
#include <cstdint>

#include "Runtime/Foundation/Geometry/AABB.h"
#include "Runtime/Foundation/Geometry/Plane.h"
#include "Runtime/Foundation/Geometry/PlaneSets.h"
#include "Runtime/Foundation/Jobs/JobTypes.h"
#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/Lighting/SceneNode.h"

namespace Umbra
{
class Tome;
class Visibility;
class OcclusionBuffer;
}
struct CameraShadowCullInfo;

// The node lists of a cull, in culling order.
enum CullingNodeGroup
{
    kStaticRenderers = 0,             // the renderer scene's nodes of the occlusion data
    kDynamicRenderers = 1,            // the renderer scene's other nodes
    kSceneIntermediateRenderers = 2,  // the scene-wide one-frame renderers
    kCameraIntermediateRenderers = 3, // the camera's own one-frame renderers
    kTerrainRenderers = 4,            // what the terrain manager gives the camera
    kCullingNodeGroupCount = 5,
};

enum LayerCullMode : int32_t
{
    kLayerCullNone = 0,
    kLayerCullPlanar = 1,    // per-layer planes parallel to the far plane
    kLayerCullSpherical = 2, // per-layer distances from the culling position (0: unlimited)
};

constexpr int kMaxCullingPlanes = 10;
constexpr int kCullingLayerCount = 32;
constexpr int kCullingFarPlane = 5; // left, right, bottom, top, near, far
// Scene-culling blocks hold at least this many nodes; a list uses at most
// kMaxSceneCullingJobs jobs.
constexpr int32_t kMinNodesPerSceneCullingJob = 256;
constexpr int kMaxSceneCullingJobs = 16;

// One node list: parallel bounds and node arrays (views, not owned).
struct SceneNodeList
{
    const AABB* bounds = nullptr;
    const SceneNode* nodes = nullptr;
    uint64_t count = 0;
};

// 32-bit indices into a node list, with room for `capacity` (a view).
struct IndexList
{
    int32_t* indices = nullptr;
    int32_t size = 0;
    int32_t capacity = 0;

    IndexList() = default;
    IndexList(int32_t* first, int32_t used, int32_t room) : indices(first), size(used), capacity(room) {}
};

// What one cull found: per node list the indices of its visible nodes.
// With occlusion culling, the visibility object's object index buffer is
// list 0's array. Ownership: the arrays and the visibility object belong to
// whoever allocated them (the camera's culling results).
struct SceneCullingOutput
{
    IndexList lists[kCullingNodeGroupCount];
    uint8_t occlusionEnabled = 0; // cleared by a failed occlusion query
    Umbra::Visibility* visibility = nullptr;
};

// One LOD group manager's selection for a camera: per group record, the
// LODs shown (bit i: LOD i) and the fade of a cross-fade.
struct LODSelection
{
    const uint16_t* masks = nullptr;
    const float* fades = nullptr;
    uint64_t count = 0;
};

// A test of the caller's own, run last in every culling job over the job's
// index list, which it may compact further.
typedef void (*CustomCullCallback)(const SceneNode* nodes, const AABB* bounds, IndexList& list, void* userData);

// The plain and LOD parts of a cull's parameters (what the camera computes;
// shadow culling copies them with its own planes).
struct CullingParameters
{
    bool isOrthographic = false;
    Vector3f lodPosition;
    float fieldOfView = 0.0f, orthographicSize = 0.0f;
    int32_t cameraPixelHeight = 0;
    Plane cullingPlanes[kMaxCullingPlanes];
    int32_t cullingPlaneCount = 0;
    uint32_t cullingMask = 0; // bit n: layer n is culled in
    // Spherical: the distance of each layer (0 none); planar: the distance
    // term of the layer's plane with the far plane's normal.
    float layerCullDistances[kCullingLayerCount] = {};
    int32_t layerCullMode = kLayerCullNone;
    PackedPlanes4 packedPlanes[(kMaxCullingPlanes + 3) / 4];
    int32_t packedPlaneCount = 0; // plane count rounded up to 4
    Matrix4x4f worldToClip;
    Vector3f cullingPosition;            // spherical distances and occlusion queries
    float occlusionQueryParameter = 0.0f; // handed to the occlusion query
    // The camera's LOD selections, one per LOD group manager by the nodes'
    // LOD set index (the engine's own at 0); null: none selected.
    const LODSelection* lodSelections = nullptr;
    uint64_t lodSelectionCount = 0;
};

struct SceneCullingParameters : CullingParameters
{
    SceneNodeList nodeLists[kCullingNodeGroupCount];
    SceneCullingOutput* output = nullptr;
    uint8_t renderForward = 0;        // the camera renders with the forward path
    uint8_t needsPerObjectLights = 0; // the camera wants per-renderer light lists
    uint8_t lightmapsEnabled = 0;     // the scene's renderers may use baked lightmaps
    uint8_t cullShadowCasters = 0;    // the camera renders realtime shadows
    // Per node list: its culling tests boxes against the occlusion buffer.
    uint8_t occlusionCulled[kCullingNodeGroupCount] = {};
    int32_t renderingPath = 0;        // 0 vertex lit, 1 forward, 2 light pre-pass, 3 deferred
    const Umbra::Tome* occlusionData = nullptr; // null: occlusion culling off
    const uint32_t* occlusionGateStates = nullptr;
    uint32_t occlusionQueryFlags = 0; // 0 for camera culls
    CustomCullCallback customCullCallback = nullptr;
    void* customCullUserData = nullptr;
    // Handed through unchanged from the camera's inputs.
    uint64_t extra64 = 0;
    uint32_t extra32 = 0;
    uint32_t sceneCullingValue = 0;
};

// Stores the planes and their packed blocks (the last block repeats the
// last plane); more than kMaxCullingPlanes planes keep the first ones.
void SetCullingPlanes(CullingParameters& parameters, const Plane* planes, int count);

// Scheduling (main thread).
// How many of the five lists have nodes.
int CountNonEmptyNodeLists(const SceneNodeList* nodeLists);
// The occlusion visibility jobs of a cull with output.occlusionEnabled set,
// into `fence`; a failed query clears occlusionEnabled.
void ScheduleOcclusionVisibility(JobFence& fence, const SceneCullingParameters& parameters, SceneCullingOutput& output);
// The culling jobs of every non-empty list, after `dependsOn` (the
// occlusion jobs' fence); `fence` completes when all of them have (at once
// when no list has nodes). Lists without nodes get size 0. The cull uses
// occlusion when it has occlusion data and a visibility object; the jobs
// read output.occlusionEnabled only once `dependsOn` is done. Without a job
// scheduler the lists are culled before the call returns.
void ScheduleSceneCulling(JobFence& fence, const JobFence& dependsOn, const SceneCullingParameters& parameters,
                          SceneCullingOutput& output);

struct JobBlockRange;
// The combine step of a list culled in blocks: each block's survivors,
// counted in its range's indexCount, lie at the start of its stretch; they
// are moved together in block order and the list's size set.
void PackJobBlockSurvivors(IndexList& output, const JobBlockRange* ranges, uint32_t count);

// Per-node tests.
// Layer in the culling mask, renderer set, no removal pending, and LOD mask
// 0 or sharing a bit with the camera's selection for the node's group.
bool IsNodeVisible(const SceneNode& node, const CullingParameters& parameters);
// The per-layer distance test of the node's box (box centre for spherical
// distances, the whole box against the layer's plane for planar ones).
bool IsNodeWithinLayerCullDistance(const SceneNode& node, const AABB& bounds, const CullingParameters& parameters);

// Range and list kernels.
void CullNodesByVisibility(const CullingParameters& parameters, const SceneNode* nodes, int32_t first, int32_t end,
                           IndexList& out);
void CullNodesByPlanes(IndexList& out, const CullingParameters& parameters, const AABB* bounds, int32_t first,
                       int32_t end);
void FilterNodesByPlanes(const CullingParameters& parameters, const AABB* bounds, IndexList& list);
// Through the occlusion module (IUmbra::TestBoxes); keeps all without one.
void FilterNodesByOcclusion(const AABB* bounds, const Umbra::OcclusionBuffer* occlusionBuffer, IndexList& list);
void FilterNodesByLayerCullDistance(const CullingParameters& parameters, const SceneNode* nodes, const AABB* bounds,
                                    IndexList& list);
void FilterNodesByVisibilityAndDistance(const CullingParameters& parameters, const SceneNode* nodes,
                                        const AABB* bounds, IndexList& list);
// Per sphere of [first, end): sets `mask` in its state byte when the sphere
// is not wholly outside a plane, otherwise clears it when `clear` is set.
void CullSpheresByPlanes(const CullingParameters& parameters, const Sphere* spheres, int32_t first, int32_t end,
                         uint8_t* states, uint8_t mask, bool clear);

// Shadow-caster kernels: what a light's caster culling keeps.
struct ShadowCasterCullContext
{
    const CameraShadowCullInfo* info = nullptr;
    uint8_t skipLightmappedCasters = 0; // renderers with a baked lightmap cast no realtime shadow
    uint32_t layerMask = 0;
};
struct PointLightCasterCullContext : ShadowCasterCullContext
{
    Sphere range; // the light's range sphere
};
struct SpotLightCasterCullContext : ShadowCasterCullContext
{
    Matrix4x4f spotViewProjection; // the spot frustum
    Matrix4x4f worldToLight;       // the light's world-to-local matrix
    Plane planes[6];               // the spot frustum in world space
};
// Casts shadows, not lightmapped when those are skipped, layer in the
// mask, and within the camera's layer cull distance.
bool IsShadowCasterCandidate(const ShadowCasterCullContext& context, const SceneNode& node, const AABB& bounds);
void FilterShadowCasters(IndexList& list, const SceneNode* nodes, const AABB* bounds,
                         const ShadowCasterCullContext& context);
void FilterPointLightShadowCasters(IndexList& list, const SceneNode* nodes, const AABB* bounds,
                                   const PointLightCasterCullContext& context);
void FilterSpotLightShadowCasters(IndexList& list, const SceneNode* nodes, const AABB* bounds,
                                  const SpotLightCasterCullContext& context);
// The camera's shadow range: within the shadow sphere, or not beyond the
// far plane at the shadow distance.
bool IsInShadowRange(const CameraShadowCullInfo& info, const AABB& bounds);
