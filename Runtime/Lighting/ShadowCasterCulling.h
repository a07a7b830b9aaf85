#pragma once
// Shadow-caster culling: for each shadow-casting light a camera sees, which
// nodes of the cull's five node lists may throw a shadow into the view.
// Each light gets a private copy of the camera's culling parameters whose
// planes are the light's caster planes (the camera frustum limited to the
// shadow distance and extruded towards the light), five result lists sized
// to the node lists, and one fence. Its culling jobs take blocks of at
// least 4096 nodes, test the planes (or, with occlusion data, ask the
// occlusion module), the node's visibility, then the caster tests (casts
// shadows, layer in the light's and camera's masks, the camera's layer
// distance; the spot frustum or point range sphere), and compact each
// list in place: survivors ascend, whatever the number of workers.
//
// Threading: set-up and scheduling on the main thread during the camera's
// cull; the jobs read the private parameters, the camera's shadow record
// and the node arrays, which must not change until the light's fence is
// done, and write only their own stretch of their own list. The results
// array must not move while jobs run. Ownership: the camera's culling
// results own the results (ReleaseShadowCasterCullResult frees the lists
// and the occlusion work buffer); job records are freed by their combine steps.
#include <cstdint>

#include "Runtime/Foundation/Jobs/JobTypes.h"
#include "Runtime/Lighting/LightCulling.h"
#include "Runtime/Lighting/SceneCulling.h"
#include "Runtime/Lighting/ShadowCulling.h"

namespace Umbra
{
class ShadowCasterWorkBuffer;
}
class CommandBufferEventLists;

constexpr int32_t kMinNodesPerShadowCasterJob = 4096;

struct ShadowCasterCullResult
{
    int32_t lightIndex = -1;                 // in the cull's visible lights
    int32_t lightType = 0;
    IndexList lists[kCullingNodeGroupCount]; // indices into each node list, ascending (kMemTempAlloc)
    JobFence fence;                          // done when every list of this light is culled
    SceneCullingParameters parameters;       // the camera's, with the light's caster planes
    Vector3f lightBackward;                  // directional lights: the light's -z axis in world space
    ShadowCasterCullContext casterContext;   // masks, lightmap skip, the camera's shadow record
    PointLightCasterCullContext point;       // point lights
    SpotLightCasterCullContext spot;         // spot lights
    Umbra::ShadowCasterWorkBuffer* workBuffer = nullptr; // with occlusion culling
    CommandBufferEventLists* lightCommandBuffers = nullptr; // the light's four event lists, or null
    bool callbacksRun = false;               // the after-culling list saw these lists
};

// What one camera's caster culling reads and writes.
struct ShadowCasterCullingSet
{
    const CameraShadowCullInfo* info = nullptr;
    const CulledLightSet* lights = nullptr;
    ShadowCasterCullResult* results = nullptr; // one per shadowed light, in light-culling order
    int32_t count = 0;
    JobFence sceneCullingFence;                // the camera cull's main culling fence
    const SceneCullingOutput* cameraOutput = nullptr; // the camera's visible lists and visibility
    // The occlusion path's gathered camera-visible boxes of lists 1-4
    // (minimum, maximum pairs); the set owns them (kMemTempAlloc).
    Vector3f* receiverBoxes = nullptr;
    int32_t receiverBoxCount = 0;
    JobFence gatherFence;
};

// Fills the light's record: its lists (room for every node of each list),
// its caster planes from the camera's planes at the shadow distance (near
// fraction 1, far fraction the shadow-distance ratio), the private
// parameters (the camera's, those planes, the camera's mask; per-layer
// distances are left to the caster test, which measures them from the
// camera), the caster contexts and the light's command-buffer lists.
void SetupLightShadowCullParams(const CulledLight& light, const CameraShadowCullInfo& info,
                                const SceneCullingParameters& camera, ShadowCasterCullResult& result);

// Culling jobs for the shadowed lights first .. end - 1 without the
// occlusion module (lights added after the first pass), after the set's
// scene-culling fence. Without a job scheduler they run before returning.
void ScheduleShadowCasterCulling(int first, int end, const SceneCullingParameters& camera, ShadowCasterCullingSet& set);
// Culling jobs for shadowed lights 0 .. count - 1; nothing for count 0 or
// when the camera does not cull shadows. With occlusion on, a gathering job
// collects the camera-visible boxes and one query per light asks the
// occlusion module for the region that can cast onto them first.
void ScheduleShadowCasterCullingWithOcclusion(int count, const SceneCullingParameters& camera,
                                              ShadowCasterCullingSet& set);

// Waits for the light's culling and, once, runs the after-culling callback
// list with its five lists and the camera's node lists.
void FinishShadowCasterCulling(ShadowCasterCullResult& result, const SceneNodeList* nodeLists);
// Waits for the light's jobs and frees its lists and work buffer.
void ReleaseShadowCasterCullResult(ShadowCasterCullResult& result);
// Waits for the gathering job and frees the gathered boxes.
void ReleaseShadowCasterCullingSet(ShadowCasterCullingSet& set);
