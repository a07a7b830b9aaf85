#pragma once
// The reflection-probe manager: the probes enabled on active game objects,
// in registration order, a per-frame snapshot of their boxes and textures,
// and the scene's default reflection (the cubemap the render settings hand
// over at awake, with its intensity). The deferred reflections pass draws
// the listed probes over the default reflection; the forward loops ask it,
// per drawn renderer, for the two cube probes to blend
// (SelectProbesForRenderer).
//
// It also renders realtime probes: requests are queued per probe, the
// immediate ones all run in the frame's update, the time-sliced queue
// advances by one request per frame for every probe together. Renders go
// through one hidden probe camera and the render hooks the camera module
// installs (the camera sits above this library).
//
// It lives from the render settings' class start-up (CreateInstance) to
// their clean-up (DestroyInstance).
//
// Threading: main thread. Ownership: pointers to the object model's probes,
// which leave the list before they go away; the render-context pool and its
// textures belong to the manager.
#include <cstdint>
#include <deque>
#include <functional>

#include "Runtime/Foundation/Color/Color.h"
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Geometry/AABB.h"
#include "Runtime/Foundation/Hash/Hash128.h"
#include "Runtime/Foundation/Math/Quaternion.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Shaders/Textures/HDRDecodeValues.h"

class BaseRenderer;
class Behaviour;
class ReflectionProbe;
class RenderTexture;
class Texture;
class Transform;
struct SphericalHarmonicsL2;

// One of the two probes a renderer blends. Plain floats and ints, no
// padding: the render loops compare records byte for byte.
struct ReflectionProbeBlendSlot
{
    Vector3f boxCenter{0, 0, 0};
    Vector3f boxExtents{0, 0, 0};
    TextureID texture = 0;
    HDRDecodeValues decode{0, 0, 0, 0};
    Vector3f position{0, 0, 0};
    float boxProjection = 0.0f; // 1 or 0
};

struct ReflectionProbeBlendRecord
{
    ReflectionProbeBlendSlot slots[2];
    float blendFactor = 0.0f; // weight of slot 0 against slot 1
};
static_assert(sizeof(ReflectionProbeBlendRecord) == 2 * 15 * 4 + 4, "the record is compared byte for byte");

// A cube probe's snapshot entry (its box sits in the box list beside it).
struct ReflectionProbeCubeEntry
{
    TextureID texture = 0;
    HDRDecodeValues decode{0, 0, 0, 0};
    Vector3f position{0, 0, 0};
    float boxProjection = 0.0f;
    int importance = 0;
};

// Card probes: placement, then axes scaled for the shaders with the texture.
struct ReflectionProbeCardPlacement
{
    Vector3f position, forward;
};
struct ReflectionProbeCardAxes
{
    Vector3f axisX, axisY; // divided by max(lossy scale, 0.01)
    TextureID texture = 0;
    HDRDecodeValues decode{0, 0, 0, 0};
};

// A probe that overlaps a renderer, while its two probes are chosen.
struct ReflectionProbeCandidate
{
    int index;        // in the box list
    float weight;     // overlap volume
    int importance;
    float distance;   // squared, box centre to the reference centre
};
// Higher importance first; for equal importance the larger weight when the
// squared difference exceeds 0.00001, else the nearer box. An insertion
// sort: the tolerance makes that order non-transitive, and NaN weights
// (sorted as the smallest) must not send it off the array.
void SortReflectionProbeCandidates(ReflectionProbeCandidate* candidates, size_t count);

// One step of a probe update. Stage 0 renders the faces of the mask (bit k
// face k, 63 all), 1 filters mip level 1 of them, 2 filters the other
// levels and finishes, 3 does all of it once per reflection bounce.
struct ReflectionProbeRequest
{
    ReflectionProbe* probe = nullptr;
    int faceMask = 63;
    int stage = 0;
};

// A pooled pair of render textures for one texture layout (the key). The
// textures are objects of their own, kept by instance ID.
struct ReflectionProbeRenderContext
{
    Hash128 key;
    bool isFree = false;
    int result = 0;
    int scratch = 0;
};

// What the probe camera is set to before one capture.
struct ReflectionProbeCameraSetup
{
    Vector3f position{0, 0, 0};
    Quaternionf rotation = Quaternionf::identity();
    float nearClip = 0.3f, farClip = 1000.0f;
    uint32_t clearFlags = 1;
    ColorRGBAf background{0, 0, 0, 1}; // quantised to 8 bits, alpha 1
    uint32_t cullingMask = 0xFFFFFFFFu;
    float aspect = 1.0f;
    bool occlusionCulling = true;
    bool orthographic = false;
    float orthographicSize = 1.0f;
};

// The camera-side services the realtime updates run through; the camera
// module installs them. Unset entries do nothing.
struct ReflectionProbeRenderHooks
{
    // The disabled "Camera" component of the probe camera's game object.
    std::function<Behaviour*(const char* name, unsigned hideFlags)> createCamera;
    // Renders the faces `faceMask` selects of the cube `target`.
    std::function<void(Behaviour* camera, const ReflectionProbeCameraSetup&, RenderTexture& target, int faceMask)>
        renderCube;
    // Renders the camera once into the 2D `target`.
    std::function<void(Behaviour* camera, const ReflectionProbeCameraSetup&, RenderTexture& target)> renderCard;
    // The glossy filter of mip levels first..last of `result` (scratch for
    // the intermediate levels), with the final rebuild when asked.
    std::function<void(RenderTexture& result, RenderTexture& scratch, int faceMask, int first, int last, bool final)>
        filterMips;
    // Copies every face and level of `source` into `destination`.
    std::function<void(RenderTexture& source, RenderTexture& destination)> copyCube;
};
ReflectionProbeRenderHooks& GetReflectionProbeRenderHooks();

// 1 while a cube probe is being rendered, else 0 (the sky reads it).
extern int gReflectionProbeRendering;

class ReflectionProbes
{
public:
    ReflectionProbes() = default;
    ~ReflectionProbes();
    ReflectionProbes(const ReflectionProbes&) = delete;
    ReflectionProbes& operator=(const ReflectionProbes&) = delete;

    static void CreateInstance();
    static void DestroyInstance();

    // Appends without a duplicate check (enabling never adds a probe twice).
    void AddProbe(ReflectionProbe& probe);
    // Unindexes the probe, takes it out of the list (the last probe takes
    // its place) and drops its queued requests; nothing when not listed.
    void RemoveProbe(int probeInstanceID);
    const dynamic_array<ReflectionProbe*>& GetProbes() const { return m_Probes; }
    bool IsListed(const ReflectionProbe* probe) const;

    void SetDefaultReflection(int textureInstanceID, float intensity);
    // The default texture when it resolves, else the built-in black cube (0 when missing).
    int GetDefaultTextureInstanceID() const;
    // The default texture's decode values scaled by the default intensity.
    HDRDecodeValues GetDefaultHDRDecodeValues() const;
    const ReflectionProbeBlendRecord& GetDefaultBlendRecord() const { return m_DefaultRecord; }
    // True when every cube a renderer can be given is the built-in black
    // cube: the default reflection (no sky, no custom cube) and each cube
    // probe's picture (none rendered or assigned yet). Shaders then leave
    // their reflection out, as it adds nothing. False before the first
    // rebuild of the snapshot.
    bool AllReflectionsBlack() const;

    // --- The per-frame snapshot ----------------------------------------------
    // Rebuilds the default record and every listed probe's entry; probes
    // get their indices here.
    void RebuildProbeData();
    void UpdateProbeEntry(ReflectionProbe& probe, int index);
    // Rewrites the texture and decode values of the probe's entry (null: the
    // built-in black texture with the decode values of no texture).
    void UpdateProbeTexture(ReflectionProbe& probe, Texture* texture);
    const dynamic_array<AABB>& GetBoxes() const { return m_Boxes; }
    const dynamic_array<ReflectionProbeCubeEntry>& GetCubeEntries() const { return m_CubeEntries; }
    const dynamic_array<ReflectionProbeCardPlacement>& GetCardPlacements() const { return m_CardPlacements; }
    const dynamic_array<ReflectionProbeCardAxes>& GetCardAxes() const { return m_CardAxes; }

    // --- Selection -------------------------------------------------------------
    // The two cube probes a renderer of world `bounds` blends, with the
    // factor of the first. `anchor` (or null) replaces the reference point;
    // an anchor that carries a listed cube probe uses exactly that probe.
    // `usage`: 1 blend the two best, 2 a single probe blends with the
    // default reflection, 3 one probe.
    void SelectProbesForRenderer(const AABB& bounds, const Transform* anchor, int usage,
                                 ReflectionProbeBlendRecord& out) const;
    static float CalculateBlendFactor(int importance0, const AABB& box0, float weight0, int importance1,
                                      const AABB& box1, float weight1, const AABB& reference, int usage);

    // --- Realtime updates --------------------------------------------------------
    // Once per frame after the off-screen cameras: every-frame probes ask for
    // renders, the snapshot is rebuilt, then the requests run.
    void Update();
    void ScheduleEveryFrameProbes();
    void ProcessRequests();
    void QueueRequest(int stage, ReflectionProbe& probe, int faceMask);
    Behaviour* GetProbeCamera();
    ReflectionProbeRenderContext& AcquireRenderContext(ReflectionProbe& probe);
    const dynamic_array<ReflectionProbeRenderContext*>& GetRenderContexts() const { return m_Contexts; }
    const dynamic_array<ReflectionProbeRequest>& GetImmediateRequests() const { return m_Immediate; }
    const std::deque<ReflectionProbeRequest>& GetQueuedRequests() const { return m_Queue; }
    // The quality level's switch as last read (-1 before the first read).
    int GetCachedRealtimeFlag() const { return m_RealtimeFlag; }

private:
    void RunRequest(const ReflectionProbeRequest& request);
    void RenderFaces(ReflectionProbe& probe, int faceMask);
    void FilterFirstMip(ReflectionProbe& probe, int faceMask);
    void FilterRemainingMips(ReflectionProbe& probe);
    void CompleteRender(ReflectionProbe& probe);
    void RenderProbe(ReflectionProbeRenderContext& context, ReflectionProbe& probe, int faceMask, bool occlusion);
    void RenderCubeFaces(ReflectionProbeRenderContext& context, ReflectionProbe& probe, int faceMask, bool occlusion);
    void RenderCard(ReflectionProbeRenderContext& context, ReflectionProbe& probe, bool occlusion);
    void FilterMips(ReflectionProbeRenderContext& context, int faceMask, int first, int last, bool final);
    void FinishRender(ReflectionProbe& probe, ReflectionProbeRenderContext& context);
    void FreeRenderContexts();

    int m_DefaultTexture = 0;      // instance ID
    float m_DefaultIntensity = 1.0f;
    dynamic_array<ReflectionProbe*> m_Probes;
    dynamic_array<AABB> m_Boxes;
    dynamic_array<ReflectionProbeCubeEntry> m_CubeEntries;
    dynamic_array<ReflectionProbeCardPlacement> m_CardPlacements;
    dynamic_array<ReflectionProbeCardAxes> m_CardAxes;
    ReflectionProbeBlendRecord m_DefaultRecord;

    int m_ProbeCamera = 0; // instance ID of the camera component
    int m_RealtimeFlag = -1;
    dynamic_array<ReflectionProbeRenderContext*> m_Contexts;
    dynamic_array<ReflectionProbeRequest> m_Immediate;
    std::deque<ReflectionProbeRequest> m_Queue;
};

// The manager, or null outside its lifetime.
ReflectionProbes* GetReflectionProbesPtr();
ReflectionProbes& GetReflectionProbes();

// What a renderer draws with: its two probes (usage above 0) or `defaults`.
void GetReflectionProbeBlend(const BaseRenderer& renderer, const AABB& worldBounds,
                             const ReflectionProbeBlendRecord& defaults, ReflectionProbeBlendRecord& out);
// Whether a renderer without lightmaps uses light probes: usage 1 when
// `blending` is allowed, usage 2 when bit 0 of `singleProbeBits` is set.
bool RendererUsesLightProbes(const BaseRenderer& renderer, bool blending, uint32_t singleProbeBits);
// The renderer's light-probe lighting (usage 1 interpolated at its anchor or
// bounds centre, usage 2 its stored probe); false for other usages and
// where the scene has no probes to take it from (the ambient probe lights
// such a renderer).
bool GetLightProbeSH(BaseRenderer& renderer, const AABB& worldBounds, SphericalHarmonicsL2& out);
// The light-probe lighting when allowed and found, else `ambient`.
void GetProbeSH(BaseRenderer& renderer, const AABB& worldBounds, const SphericalHarmonicsL2& ambient, bool allowed,
                SphericalHarmonicsL2& out);
