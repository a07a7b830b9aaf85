#pragma once
// Scene culling: the parameters one camera cull hands to the culling jobs
// (planes, per-layer far distances, culling mask, the renderer lists of the
// five node groups) and the jobs that test every node of a group against
// them, writing the indices of the visible nodes into the group's index
// list. A node is visible when its layer is in the culling mask, its bounds
// lie inside the planes and inside its layer's far distance, and its LOD
// mask is 0 or shares a bit with the camera's LOD selection for its group.
//
// Threading: parameters are filled on the main thread; the jobs read them
// and the node arrays, which must not change until the fence completes, and
// each job writes only its own block of an index list until the combine
// step packs the blocks together. Ownership: the caller owns everything.
#include <cstdint>

#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Geometry/AABB.h"
#include "Runtime/Foundation/Geometry/Plane.h"
#include "Runtime/Foundation/Geometry/PlaneSets.h"
#include "Runtime/Foundation/Jobs/JobTypes.h"
#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/Lighting/SceneNode.h"

// The node groups, in culling order.
enum CullingNodeGroup
{
    kStaticRenderers = 0,
    kDynamicRenderers = 1,
    kSceneIntermediateRenderers = 2,
    kCameraIntermediateRenderers = 3,
    kTerrainRenderers = 4,
    kCullingNodeGroupCount = 5,
};

enum LayerCullMode : int32_t
{
    kLayerCullNone = 0,
    kLayerCullPlanar = 1,    // per-layer far planes along the view axis
    kLayerCullSpherical = 2, // per-layer distances from the camera (0: unlimited)
};

constexpr int kMaxCullingPlanes = 10;
constexpr int kCullingLayerCount = 32;

// The visible nodes of one group: indices into its node array.
struct IndexList
{
    dynamic_array<int32_t> indices; // capacity = the group's node count
    int32_t size = 0;
};

// One LOD group manager's selection for a camera: per group record, the
// LODs shown (bit i: LOD i) and the fade of a cross-fade.
struct LODSelection
{
    const uint16_t* masks = nullptr;
    const float* fades = nullptr;
    uint64_t count = 0;
};

struct CullingParameters
{
    bool isOrthographic = false;
    Vector3f lodPosition;
    float fieldOfView = 0.0f, orthographicSize = 0.0f;
    int32_t cameraPixelHeight = 0;
    Plane cullingPlanes[kMaxCullingPlanes];
    int32_t cullingPlaneCount = 0;
    uint32_t cullingMask = 0;
    float layerFarCullDistances[kCullingLayerCount] = {};
    int32_t layerCull = kLayerCullNone;
    PackedPlanes4 packedPlanes[(kMaxCullingPlanes + 3) / 4];
    int32_t packedPlaneCount = 0; // plane count rounded up to 4
    Matrix4x4f worldToClip;
    Vector3f position;
    // The camera's LOD selections, one per LOD group manager by manager
    // index (the engine's own at 0); null: none selected.
    const LODSelection* lodSelections = nullptr;
    uint64_t lodSelectionCount = 0;
};

// One node group: parallel bounds and node arrays.
struct RendererCullData
{
    const AABB* bounds = nullptr;
    const SceneNode* nodes = nullptr;
    int32_t count = 0;
};

struct SceneCullingParameters : CullingParameters
{
    IndexList* visibleLists = nullptr; // kCullingNodeGroupCount lists
    RendererCullData renderers[kCullingNodeGroupCount];
    uint64_t extra64 = 0;
    uint32_t extra32 = 0;
    uint32_t sceneCullingValue = 0;
    bool cullShadowCasters = false;
    bool forwardPath = false;
    int32_t renderPath = 0;
};

// Stores the planes and their packed blocks (the last block repeats the
// last plane).
void SetCullingPlanes(CullingParameters& parameters, const Plane* planes, int count);

// Whether one node passes the layer, distance and plane tests.
bool IsNodeVisible(const CullingParameters& parameters, const SceneNode& node, const AABB& bounds);
// Whether a node's LOD mask meets the camera's selection of its group; a
// node without LOD mask always passes.
bool IsLODShown(const CullingParameters& parameters, const SceneNode& node);

// Schedules the culling of every group with nodes under one fence (after
// `dependsOn`); each list's size is set when the fence completes. Without a
// job scheduler the groups are culled at once. `afterCulling(afterData)`,
// when given, runs once every list is packed and sized, before the fence
// completes (on the thread that finished the last block), so that work
// depending on the fence finds what it prepares.
void ScheduleSceneCulling(JobFence& fence, SceneCullingParameters& parameters, const JobFence& dependsOn,
                          JobFunc afterCulling = nullptr, void* afterData = nullptr);
