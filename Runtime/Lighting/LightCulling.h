#pragma once
// Light culling for one camera and the per-object light selection of the
// forward path.
//
// CullLights walks the light manager and keeps the lights that can reach
// what the camera sees, as CulledLight records ordered: the main
// directional light (when one was chosen), the other directional lights,
// the on-screen spot lights, the on-screen point lights, the off-screen spot
// lights, the off-screen point lights (lights just outside the view that
// still reach visible objects, with a fade). The visibility tests of the
// spot and point lights run as jobs on the worker threads.
//
// AppendRendererLights ranks, for one visible renderer, the culled lights
// that touch it (most important first). SelectObjectLights turns one
// object's ranked lights into its ObjectLightSet: the main light, the
// per-pixel lights (up to the quality level's count), the per-vertex lights
// (up to 4) and the spherical-harmonics lighting the rest is folded into,
// with the fades of the lights at the two borders; an object in probe mode
// 1 adds its interpolated probe lighting (the ambient probe in a scene
// without probes). AppendVertexLitLights gives the vertex-lit path its
// plain list of up to eight lights.
//
// Threading: main thread, except the local-light culling jobs, which only
// read the lights and write each its own ranges of the output; the records are read by render loops of the same
// camera. Ownership: records point at lights they do not own; an object's
// light set points into the CulledLightSet it was selected from, which must
// not change while the set is used.
#include <cstddef>
#include <cstdint>

#include "Runtime/Foundation/Color/SphericalHarmonicsL2.h"
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Geometry/AABB.h"
#include "Runtime/Foundation/Geometry/Plane.h"
#include "Runtime/Foundation/Jobs/JobTypes.h"
#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/Foundation/Math/Rect.h"

class Light;
class BaseRenderer;
struct TransformInfo;
struct SceneCullingOutput;
namespace Umbra
{
class Visibility;
}

struct CulledLight
{
    Light* light = nullptr;
    bool shadowRelevant = false;   // its shadows matter for this camera
    bool onScreen = false;         // drawn with its screen rectangle
    int lightmapMode = 0;          // 2 area or baked-only, 1 mixed, 0 realtime
    uint32_t cullingMask = 0;
    bool intersectsNear = false, intersectsFar = false;
    AABB bounds;                   // world; infinite extents for directional lights
    Rectf screenRect;              // viewport fractions
    bool hasCookie = false;
    int renderMode = 0;
    int lightType = 0;
    int lightIndex = 0;            // index in the pass's list of local lights
    Vector3f position;
    float range = 0.0f;
    float brightness = 0.0f;       // intensity x luminance of the colour
    bool offScreen = false;
    float fade = 1.0f;             // 0..1
    int32_t shadowCullIndex = -1;  // its caster-culling record in the cull, -1 none
};

struct CulledLightSet
{
    dynamic_array<CulledLight> lights;
    bool hasMainLight = false;
    bool anyDirectionalShadows = false;
    int directionalCount = 0;
    int onScreenSpotCount = 0, onScreenPointCount = 0;
    int offScreenSpotCount = 0, offScreenPointCount = 0;

    void Clear();
    // The main light, when there is one, is record 0.
    const CulledLight* GetMainLight() const { return hasMainLight ? &lights[0] : nullptr; }
};

// What light culling reads of the camera.
struct LightCullingCamera
{
    Plane planes[6];            // inward light-culling planes; the near plane is planes[4]
    int planeCount = 6;
    Matrix4x4f worldToClip;
    Vector3f position;
    Vector3f forward;           // unit view direction
    float nearClip = 0.3f, farClip = 1000.0f;
    float shadowDistance = 0.0f; // 0: no realtime shadows
    Sphere shadowCullSphere;     // where shadows are cast, when valid
    bool shadowCullSphereValid = false;
    uint32_t cullingMask = 0xFFFFFFFFu;
    // The camera's scene culling, whose occlusion (when still on once the
    // culling jobs ran) culls the lights too; null: none.
    const SceneCullingOutput* sceneCulling = nullptr;
};

// False for area lights, baked-only lights, lights outside `cameraMask`,
// intensities below 0.001 and lights without a valid shape.
bool PassesLightCullingFilter(const Light& light, uint32_t cameraMask);
// Brightness, x 16 when the light casts shadows.
float LightImportanceForMain(const Light& light);
// The most important light (render mode 2 skipped, ties to the earlier); -1 none.
int FindMainLightIndex(const Light* const* lights, int count);

// Light culling runs in four steps; CullLights drives them for one camera.
//  1. CollectCameraLights: the lights passing the filter, directional ones
//     apart from the local (spot and point) ones with their bounding spheres.
//  2. AddDirectionalCulledLights: the main light first, then the others.
//  3. ScheduleLocalLightCulling: the local lights' visibility on jobs, at
//     least 16 lights a job, at most 16 jobs.
//  4. AddLocalCulledLights: the on-screen, then the off-screen records.
struct CameraLightLists
{
    dynamic_array<const Light*> directional; // manager order
    dynamic_array<const Light*> local;       // spot and point lights, manager order
    dynamic_array<Sphere> spheres;           // per local light: position, range (/ cos half angle for spots)
    dynamic_array<uint8_t> castsShadows;     // per local light
};

// What the culling jobs leave for step 4. Indices are into the local list.
struct LocalLightCullingOutput
{
    dynamic_array<uint32_t> visible;     // in range order
    dynamic_array<uint32_t> offScreen;   // in range order
    dynamic_array<float> offScreenFades; // per off-screen entry
    dynamic_array<Rectf> screenRects;    // per local light, valid where hasScreenRect
    dynamic_array<uint8_t> hasScreenRect;
    uint32_t jobCount = 0;               // jobs the last schedule used
};

// What the occlusion module gets from one light-culling job: every local
// light's sphere and the job's visible list, which it may shorten; the
// camera's occlusion visibility (null: occlusion off for this cull) and a
// flag per local light (its screen rectangle): lights without it skip the
// module's query against the cells and are kept after the others.
struct OcclusionLightCullingRecord
{
    const Sphere* spheres = nullptr;
    uint32_t* visible = nullptr;
    uint32_t visibleCount = 0; // in: the job's visible lights; out: those not occluded
    const Umbra::Visibility* visibility = nullptr;
    const uint8_t* queried = nullptr;
};

void CollectCameraLights(const LightCullingCamera& camera, CameraLightLists& out);
void AddDirectionalCulledLights(const CameraLightLists& lists, CulledLightSet& out);
// Schedules the jobs after `dependsOn` (run at once without a job
// scheduler); `camera`, `lists` and `out` must stay until `fence` is synced.
void ScheduleLocalLightCulling(JobFence& fence, const JobFence& dependsOn, const LightCullingCamera& camera,
                               const CameraLightLists& lists, LocalLightCullingOutput& out);
void AddLocalCulledLights(const LightCullingCamera& camera, const CameraLightLists& lists,
                          const LocalLightCullingOutput& culled, CulledLightSet& out);

// All four steps into `out` (cleared first), the jobs after `dependsOn`.
void CullLights(const LightCullingCamera& camera, CulledLightSet& out, const JobFence& dependsOn = JobFence());

// The viewport rectangle of a spot or point light's volume, clipped at the
// near plane; false when empty.
bool ComputeLightScreenRect(const LightCullingCamera& camera, const Light& light, Rectf& rect);

// One culled light reaching one renderer.
struct LightPair
{
    uint32_t lightIndex; // in the CulledLightSet
    float importance;    // higher first
};

// Appends, most important first, the lights of `set` that touch the
// renderer; true when one of them is off screen.
bool AppendRendererLights(const BaseRenderer& renderer, const TransformInfo& transform, const CulledLightSet& set,
                          dynamic_array<LightPair>& pairs);

// The same with the mixed lights left out or kept as the caller decides
// (a lightmapped or probe-lit renderer has them baked in already).
bool AppendRendererLights(const BaseRenderer& renderer, const TransformInfo& transform, const CulledLightSet& set,
                          bool skipMixedLights, dynamic_array<LightPair>& pairs);

// What the per-renderer lists depend on beyond the renderers and lights.
struct PerRendererLightListInputs
{
    int renderingPath = 1; // 0 vertex lit, 1 forward, 2 light pre-pass, 3 deferred
    bool hasProbeTetrahedra = false, hasProbePositions = false;
};
// One visible renderer and its transform copy (which must stay until the
// lists are done).
struct LightListRenderer
{
    const BaseRenderer* renderer = nullptr;
    const TransformInfo* transform = nullptr;
};
// Fewest renderers a light-list job takes: about 500 light-renderer pairs
// a job, in 64 bits (the pair count of a big scene passes 2^31).
uint64_t MinRenderersPerLightListJob(uint64_t renderers, uint64_t lights);
// Whether the renderer needs a light list in `renderingPath`: always in
// the vertex-lit and forward paths; in the light pre-pass (2) and deferred
// (3) paths only when a material is transparent (queue above 2500) or its
// shader has no sub-shader for the path.
bool RendererNeedsPerObjectLights(const BaseRenderer& renderer, int renderingPath);
// The light lists of `count` renderers as jobs into `fence` (run at once
// without a job scheduler): renderer i's lights are pairs[offsets[i] ..
// offsets[i + 1]), most important first; touchedByOffscreenLights[i] (when
// given, `count` bytes) is 1 when an off-screen light reaches it. Nothing is
// scheduled, and nothing written, without renderers or lights. The set,
// the outputs and the transforms must stay until the fence is synced.
void SchedulePerRendererLightLists(JobFence& fence, const PerRendererLightListInputs& inputs,
                                   const LightListRenderer* renderers, size_t count, const CulledLightSet& set,
                                   dynamic_array<uint32_t>& offsets, dynamic_array<LightPair>& pairs,
                                   uint8_t* touchedByOffscreenLights = nullptr);

// The lists of all visible nodes (each with `renderer` and `transformInfo`):
// node i's lights are pairs[offsets[i] .. offsets[i + 1]). Empty when there
// are no nodes or no lights.
template<class Node>
void ComputeRendererLightLists(const Node* nodes, size_t count, const CulledLightSet& set,
                               dynamic_array<uint32_t>& offsets, dynamic_array<LightPair>& pairs)
{
    offsets.clear();
    pairs.clear();
    if (count == 0 || set.lights.empty())
        return;
    offsets.reserve(count + 1);
    for (size_t i = 0; i < count; ++i)
    {
        offsets.push_back(static_cast<uint32_t>(pairs.size()));
        AppendRendererLights(*nodes[i].renderer, nodes[i].transformInfo, set, pairs);
    }
    offsets.push_back(static_cast<uint32_t>(pairs.size()));
}

// The lights one object is drawn with, stored in a byte buffer followed by
// its light references: the per-pixel lights, then the per-vertex lights.
struct ObjectLightSet
{
    SphericalHarmonicsL2 sh;               // ambient plus the lights folded in
    const CulledLight* mainLight = nullptr;
    int32_t pixelLightCount = 0;
    int32_t vertexLightCount = 0;
    float lastPixelLightFade = 1.0f;       // 1: no fade
    float lastVertexLightFade = 1.0f;

    const CulledLight* const* GetLights() const { return reinterpret_cast<const CulledLight* const*>(this + 1); }
    const CulledLight* const* GetPixelLights() const { return GetLights(); }
    const CulledLight* const* GetVertexLights() const { return GetLights() + pixelLightCount; }
};
static_assert(sizeof(ObjectLightSet) % alignof(const CulledLight*) == 0);

// The byte buffer the sets of one render-loop call are appended to.
using ObjectLightBuffer = dynamic_array<uint8_t, 16>;

// Selection flags (bits).
enum ObjectLightFlags : uint32_t
{
    kObjectLightLightmapped = 1,     // lights baked into its lightmap are not drawn again
    kObjectLightVertexLit = 2,       // the vertex-lit path: up to 8 vertex lights only
    kObjectLightNoPixelLights = 4,   // no FORWARDADD pass: no additional per-pixel lights
    kObjectLightProbeBlending = 8,
    kObjectLightSingleProbe = 16,
};

struct ObjectLightSelection
{
    uint32_t flags = 0;                         // ObjectLightFlags
    int maxPixelLights = 0;                     // the quality level's pixel-light count
    const SphericalHarmonicsL2* ambient = nullptr; // the scene's ambient probe; null = none
};

// The object: its layer, world bounds, whether off-screen lights are to be
// ignored, and its renderer (probe mode, lightmap, cached probe cell; null
// for none).
struct ObjectLightTarget
{
    uint32_t layer = 0;
    AABB worldBounds;
    bool removeOffScreenLights = false;
    BaseRenderer* renderer = nullptr;
};

// Appends one ObjectLightSet (and its references) to `buffer` and returns
// its offset there.
uint32_t SelectObjectLights(ObjectLightBuffer& buffer, const LightPair* pairs, int count,
                            const CulledLightSet& set, const ObjectLightTarget& target,
                            const ObjectLightSelection& selection);

inline const ObjectLightSet& GetObjectLightSet(const ObjectLightBuffer& buffer, uint32_t offset)
{
    return *reinterpret_cast<const ObjectLightSet*>(buffer.data() + offset);
}

// The vertex-lit path's lights of one object: a count, then that many references.
struct VertexLitLightList
{
    int32_t count = 0;
    int32_t reserved = 0;
    const CulledLight* const* GetLights() const { return reinterpret_cast<const CulledLight* const*>(this + 1); }
};
static_assert(sizeof(VertexLitLightList) % alignof(const CulledLight*) == 0);

// Appends the first min(count, 8) ranked lights; answers the list's offset.
uint32_t AppendVertexLitLights(ObjectLightBuffer& buffer, const LightPair* pairs, int count, const CulledLightSet& set);

inline const VertexLitLightList& GetVertexLitLights(const ObjectLightBuffer& buffer, uint32_t offset)
{
    return *reinterpret_cast<const VertexLitLightList*>(buffer.data() + offset);
}

// Adds one light, seen from the bounds' centre, to `sh` with `weight`.
void AccumulateLightIntoSH(const AABB& bounds, const CulledLight& light, SphericalHarmonicsL2& sh, float weight);
