// The reflection-probe manager's realtime side: requests, the pooled render
// contexts, the probe camera, and the render, filter and finish steps.
#include <algorithm>
#include <cmath>

#include "Runtime/Foundation/Color/ColorSpace.h"
#include "Runtime/Foundation/Math/Rotations.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuCaps.h"
#include "Runtime/Lighting/ReflectionProbe.h"
#include "Runtime/Lighting/ReflectionProbes.h"
#include "Runtime/Lighting/RenderSettings.h"
#include "Runtime/Objects/Behaviour.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Quality/QualitySettings.h"
#include "Runtime/Player/Transform/Transform.h"
#include "Runtime/Shaders/Textures/RenderTexture.h"

// Counts cube captures in progress: RenderCubeFaces raises it before the render hook and lowers it
// after. Being a counter and not a flag, it stays above zero until the outermost of nested
// captures ends.
int gReflectionProbeRendering = 0;

namespace
{
constexpr unsigned kProbeCameraHideFlags = 61;

RenderTexture* ContextTexture(int instanceID) { return InstanceIDToObjectOfClass<RenderTexture>(instanceID); }

// Probe textures get mipmaps only where the shaders can sample them.
bool ProbeTexturesHaveMipmaps() { return GetGpuCaps().shaderLevel > 20; }

int ReflectionBounces()
{
    // Without render settings a single bounce is assumed, which also makes RenderFaces black out
    // the probe textures during a capture.
    const RenderSettings* settings = GetRenderSettings();
    return settings != nullptr ? settings->GetReflectionBounces() : 1;
}

// Clamped, to 8 bits with rounding, alpha opaque.
ColorRGBAf QuantizeBackground(const ColorRGBAf& color)
{
    // A channel of 0.5 gives 0.5 * 255 + 0.5 = 128, so 128 / 255, about 0.502, comes back. The
    // clamp comes first so that the cast to int only sees values from 0.5 to 255.5.
    const auto channel = [](float value) {
        return float(int(std::clamp(value, 0.0f, 1.0f) * 255.0f + 0.5f)) / 255.0f;
    };
    return ColorRGBAf(channel(color.r), channel(color.g), channel(color.b), 1.0f);
}

ReflectionProbeCameraSetup CameraSetupOf(const ReflectionProbe& probe, bool occlusion)
{
    // Fills only what cube and card captures share. Position, and for cards also rotation and the
    // orthographic values, are left for the caller to set.
    ReflectionProbeCameraSetup setup;
    setup.nearClip = probe.GetNearClip();
    setup.farClip = probe.GetFarClip();
    setup.clearFlags = probe.GetClearFlags();
    setup.background = QuantizeBackground(probe.GetBackgroundColor());
    setup.cullingMask = probe.GetCullingMask();
    setup.occlusionCulling = occlusion;
    return setup;
}

// The quality level's shadow distance is the probe's during a capture.
class ProbeShadowDistance
{
public:
    // Works by scope: the constructor saves and replaces the distance, the destructor puts it
    // back, so the object has to live exactly as long as the capture. Negative distances become 0.
    explicit ProbeShadowDistance(float distance) : m_Quality(GetQualitySettingsPtr())
    {
        if (m_Quality == nullptr || m_Quality->GetLevelCount() == 0)
            return;
        m_Saved = m_Quality->GetShadowDistance();
        m_Quality->SetShadowDistance(std::max(distance, 0.0f));
    }
    ~ProbeShadowDistance()
    {
        // Same test as in the constructor: where that one returned early nothing was saved, and
        // the 0 in m_Saved must not be written into the settings.
        if (m_Quality != nullptr && m_Quality->GetLevelCount() != 0)
            m_Quality->SetShadowDistance(m_Saved);
    }

private:
    QualitySettings* m_Quality;
    float m_Saved = 0.0f;
};
} // namespace

// One table for the whole process, handed out by reference so that callers can fill it in. Each
// hook is tested before it is called, so an empty one turns its step into a no-op.
ReflectionProbeRenderHooks& GetReflectionProbeRenderHooks()
{
    static ReflectionProbeRenderHooks hooks;
    return hooks;
}

// The order matters: rebuilding gives every probe a current index and entry before requests run,
// and captures black out or update the entries through those indices.
void ReflectionProbes::Update()
{
    ScheduleEveryFrameProbes();
    RebuildProbeData();
    ProcessRequests();
}

void ReflectionProbes::ScheduleEveryFrameProbes()
{
    // The probe list is walked directly here, so RequestRender must not add or remove probes.
    for (ReflectionProbe* probe : m_Probes)
        if (probe->GetRefreshMode() == 1 && probe->GetMode() == kReflectionProbeRealtime)
            probe->RequestRender(probe->GetTimeSlicingMode());
}

// Stages 0 to 2 are the slices of a spread-out render and run one per update, in the order queued.
// Stage 3 is a whole render in one go and waits in a list of its own.
void ReflectionProbes::QueueRequest(int stage, ReflectionProbe& probe, int faceMask)
{
    if (!IsListed(&probe))
        return;
    if (stage != 3)
    {
        m_Queue.push_back({&probe, faceMask, stage});
        return;
    }
    // A probe waits at most once for a whole render; asking again before it has run changes
    // nothing. The sliced stages are not checked for duplicates, since one probe may need several
    // of them.
    const bool queued = std::any_of(m_Immediate.begin(), m_Immediate.end(), [&](const ReflectionProbeRequest& r) {
        return r.probe == &probe && r.stage == 3;
    });
    if (queued)
        return;
    // Set only for whole renders here; FinishRender clears it once the result has been copied.
    probe.SetRenderScheduled(true);
    m_Immediate.push_back({&probe, faceMask, 3});
}

void ReflectionProbes::ProcessRequests()
{
    const QualitySettings* quality = GetQualitySettingsPtr();
    // GetCurrent is reached only when at least one quality level exists. With realtime probes off,
    // both lists stay as they are and their requests run once the setting is on again.
    m_RealtimeFlag = quality != nullptr && quality->GetLevelCount() > 0 && quality->GetCurrent().realtimeReflectionProbes;
    if (m_RealtimeFlag == 0)
        return;
    // The list is taken over before any request runs: scripts that run
    // while a probe renders may disable probes, and RemoveProbe edits the
    // lists. Each request is checked against the probe list as it comes.
    dynamic_array<ReflectionProbeRequest> immediate;
    immediate.swap(m_Immediate);
    for (const ReflectionProbeRequest& request : immediate)
        if (IsListed(request.probe))
            RunRequest(request);
    if (m_Queue.empty())
        return;
    // The front is copied and popped before it runs, because RemoveProbe may erase from the queue
    // in the meantime and a reference into it would dangle.
    const ReflectionProbeRequest front = m_Queue.front();
    m_Queue.pop_front();
    if (IsListed(front.probe))
        RunRequest(front);
}

// Stages 0, 1 and 2 of one probe pass their work on through the render context that the probe
// holds, so they must run in this order. The request's face mask counts only for stages 0 and 1.
void ReflectionProbes::RunRequest(const ReflectionProbeRequest& request)
{
    ReflectionProbe& probe = *request.probe;
    switch (request.stage)
    {
    case 0: RenderFaces(probe, request.faceMask); break;
    case 1: FilterFirstMip(probe, request.faceMask); break;
    case 2:
        FilterRemainingMips(probe);
        if (IsListed(&probe))
            CompleteRender(probe);
        break;
    case 3:
        // Each bounce is a complete render that ends by publishing its texture. With two bounces,
        // the second capture sees the first one's result in the reflections. The bounce count is
        // read once, and the probe is looked up again after steps in which scripts may have
        // removed it.
        for (int bounce = 0, bounces = ReflectionBounces(); bounce < bounces && IsListed(&probe); ++bounce)
        {
            RenderFaces(probe, 63);
            if (!IsListed(&probe))
                break;
            FilterFirstMip(probe, 63);
            FilterRemainingMips(probe);
            CompleteRender(probe);
        }
        break;
    default: break;
    }
}

void ReflectionProbes::RenderFaces(ReflectionProbe& probe, int faceMask)
{
    // Read once, so that the blackout before the capture and the rebuild after it go together even
    // if the setting changes while scripts run.
    const bool singleBounce = ReflectionBounces() == 1;
    // With one bounce a capture must not contain other reflections, so every probe's entry shows
    // black while the faces render. With more bounces the current textures stay visible on
    // purpose.
    if (singleBounce)
        for (ReflectionProbe* each : m_Probes)
            UpdateProbeTexture(*each, nullptr);
    ReflectionProbeRenderContext& context =
        probe.GetRenderContext() != nullptr ? *probe.GetRenderContext() : AcquireRenderContext(probe);
    RenderProbe(context, probe, faceMask, probe.GetUseOcclusionCulling());
    // Puts the real textures back into the entries. It works from the list as it now stands, so
    // probes added or removed during the capture are accounted for, and it does not touch the
    // captured probe directly.
    if (singleBounce)
        RebuildProbeData();
}

void ReflectionProbes::FilterFirstMip(ReflectionProbe& probe, int faceMask)
{
    ReflectionProbeRenderContext& context =
        probe.GetRenderContext() != nullptr ? *probe.GetRenderContext() : AcquireRenderContext(probe);
    // Level 1 alone, for the faces of the mask, and not the final pass; FilterRemainingMips starts
    // at level 2.
    FilterMips(context, faceMask, 1, 1, false);
}

void ReflectionProbes::FilterRemainingMips(ReflectionProbe& probe)
{
    ReflectionProbeRenderContext& context =
        probe.GetRenderContext() != nullptr ? *probe.GetRenderContext() : AcquireRenderContext(probe);
    // The last level of a full chain: 1 x 1.
    int last = 0;
    // Counts the halvings down to 1: a resolution of 128 passes 64, 32, 16, 8, 4, 2 and 1, so the
    // last level is 7.
    for (int size = probe.GetResolution(); size > 1; size /= 2)
        ++last;
    FilterMips(context, 63, 2, last, true);
}

void ReflectionProbes::CompleteRender(ReflectionProbe& probe)
{
    ReflectionProbeRenderContext& context =
        probe.GetRenderContext() != nullptr ? *probe.GetRenderContext() : AcquireRenderContext(probe);
    // The steps build on each other: FinishRender copies out of the context, UpdateProbeEntry then
    // picks up the probe's texture, and only after that may the context be dropped for others to
    // use.
    FinishRender(probe, context);
    UpdateProbeEntry(probe, probe.GetIndex());
    probe.DropRenderContext();
}

// Finds a free context whose textures were made for the same settings, or makes a new one, and
// ties it to the probe. It stays taken between slices, so no other probe can draw into a
// half-finished result.
ReflectionProbeRenderContext& ReflectionProbes::AcquireRenderContext(ReflectionProbe& probe)
{
    struct
    {
        uint64_t deviceKey;
        int32_t type, resolution;
        uint8_t hdr;
        int32_t colorSpace;
        uint8_t sRGB;
    } fields{};
    // Without a device the key part is 0. Everything here decides what texture fits, so a probe
    // whose resolution or HDR setting changes gets a different key and not a context of the old
    // size.
    fields.deviceKey = IsGfxDevice() ? uint64_t(GetGfxDevice().GetRenderer()) : 0;
    fields.type = probe.GetType();
    fields.resolution = probe.GetResolution();
    fields.hdr = probe.GetHDR();
    fields.colorSpace = GetActiveColorSpace();
    // Only low-range textures in linear color space count as sRGB.
    fields.sRGB = fields.colorSpace == kLinearColorSpace && !probe.GetHDR();
    // The fields one after the other, without the struct's padding.
    uint8_t bytes[8 + 4 + 4 + 1 + 4 + 1];
    // Padding bytes have no defined value; hashing them could give equal settings different keys,
    // and the pool would then grow with each request.
    uint8_t* at = bytes;
    for (const auto& [pointer, size] : {std::pair<const void*, size_t>{&fields.deviceKey, 8}, {&fields.type, 4},
                                        {&fields.resolution, 4}, {&fields.hdr, 1}, {&fields.colorSpace, 4},
                                        {&fields.sRGB, 1}})
    {
        std::copy_n(static_cast<const uint8_t*>(pointer), size, at);
        at += size;
    }
    Hash128 key;
    ComputeHash128(bytes, sizeof(bytes), key);

    ReflectionProbeRenderContext* context = nullptr;
    for (ReflectionProbeRenderContext* pooled : m_Contexts)
        if (pooled->isFree && pooled->key == key)
        {
            context = pooled;
            break;
        }
    if (context == nullptr)
    {
        context = new ReflectionProbeRenderContext;
        context->key = key;
        const bool mipmaps = ProbeTexturesHaveMipmaps();
        const RenderTexture* result = probe.CreateRenderTexture(mipmaps);
        const RenderTexture* scratch = probe.CreateRenderTexture(mipmaps);
        // The context keeps instance IDs, not pointers, so each step looks the textures up again
        // and can notice when one is gone.
        context->result = result != nullptr ? result->GetInstanceID() : 0;
        context->scratch = scratch != nullptr ? scratch->GetInstanceID() : 0;
        m_Contexts.push_back(context);
    }
    context->isFree = false;
    probe.SetRenderContext(context);
    return *context;
}

void ReflectionProbes::FreeRenderContexts()
{
    for (ReflectionProbeRenderContext* context : m_Contexts)
    {
        for (int id : {context->result, context->scratch})
            if (RenderTexture* texture = ContextTexture(id))
                DeleteSingleObject(texture);
        delete context;
    }
    m_Contexts.clear();
    // The probes point into the pool just deleted. Clearing those pointers makes the next step
    // acquire a new context.
    for (ReflectionProbe* probe : m_Probes)
        probe->SetRenderContext(nullptr);
}

// One camera serves all probes and is made on first use. As only its ID is kept, a camera
// destroyed in the meantime is simply created again; without a hook the result is null.
Behaviour* ReflectionProbes::GetProbeCamera()
{
    if (Behaviour* camera = InstanceIDToObjectOfClass<Behaviour>(m_ProbeCamera))
        return camera;
    const ReflectionProbeRenderHooks& hooks = GetReflectionProbeRenderHooks();
    Behaviour* camera = hooks.createCamera ? hooks.createCamera("Reflection Probes Camera", kProbeCameraHideFlags) : nullptr;
    m_ProbeCamera = camera != nullptr ? camera->GetInstanceID() : 0;
    return camera;
}

void ReflectionProbes::RenderProbe(ReflectionProbeRenderContext& context, ReflectionProbe& probe, int faceMask,
                                   bool occlusion)
{
    if (probe.GetType() == kReflectionProbeCube)
        RenderCubeFaces(context, probe, faceMask, occlusion);
    else if (probe.GetType() == kReflectionProbeCard)
        RenderCard(context, probe, occlusion);
}

void ReflectionProbes::RenderCubeFaces(ReflectionProbeRenderContext& context, ReflectionProbe& probe, int faceMask,
                                       bool occlusion)
{
    RenderTexture* result = ContextTexture(context.result);
    if (result == nullptr)
        return;
    // The mask has one bit per face, so 63 means all six. With fewer, the other faces may hold the
    // work of earlier slices, which filtering still needs.
    if (IsGfxDevice())
        RenderTexture::DiscardSurfaces(result, faceMask == 63, true);
    ReflectionProbeCameraSetup setup = CameraSetupOf(probe, occlusion);
    setup.position = probe.GetPosition();
    ++gReflectionProbeRendering;
    {
        // The inner block ends the shadow override before the counter goes down.
        ProbeShadowDistance shadows(probe.GetShadowDistance());
        const ReflectionProbeRenderHooks& hooks = GetReflectionProbeRenderHooks();
        if (hooks.renderCube)
            hooks.renderCube(GetProbeCamera(), setup, *result, faceMask);
    }
    // The probe is not used after the hook, since scripts running during the capture may have
    // removed it.
    --gReflectionProbeRendering;
}

void ReflectionProbes::RenderCard(ReflectionProbeRenderContext& context, ReflectionProbe& probe, bool occlusion)
{
    RenderTexture* result = ContextTexture(context.result);
    const Kyvex::GameObject* gameObject = probe.GetGameObject();
    const auto* transform = gameObject != nullptr ? static_cast<Transform*>(gameObject->QueryTransform()) : nullptr;
    if (result == nullptr || transform == nullptr)
        return;
    const Matrix4x4f matrix = transform->GetLocalToWorldMatrixNoScale();
    const Vector3f scale = transform->GetWorldScaleLossy();
    ReflectionProbeCameraSetup setup = CameraSetupOf(probe, occlusion);
    // The camera sits one near-clip distance out along the card's z axis and looks back, so its
    // near plane passes through the card's origin. With a near clip of 0.3 it stands 0.3 in front.
    setup.position = matrix.GetPosition() + matrix.GetAxis(2) * probe.GetNearClip();
    LookRotationToQuaternion(-matrix.GetAxis(2), -matrix.GetAxis(1), setup.rotation);
    setup.orthographic = true;
    // The floor of 0.01 keeps a flat or negative scale from giving a zero size or a division by
    // zero. A card scaled 4 by 2 gets size 2 and aspect 2.
    setup.orthographicSize = std::max(scale.y, 0.01f);
    setup.aspect = std::max(scale.x, 0.01f) / std::max(scale.y, 0.01f);
    ProbeShadowDistance shadows(probe.GetShadowDistance());
    const ReflectionProbeRenderHooks& hooks = GetReflectionProbeRenderHooks();
    if (hooks.renderCard)
        hooks.renderCard(GetProbeCamera(), setup, *result);
}

void ReflectionProbes::FilterMips(ReflectionProbeRenderContext& context, int faceMask, int first, int last, bool final)
{
    RenderTexture* result = ContextTexture(context.result);
    RenderTexture* scratch = ContextTexture(context.scratch);
    // Textures created without mipmaps have no levels to fill, so filtering is skipped and the
    // unfiltered capture is used.
    if (result == nullptr || scratch == nullptr || !result->GetMipMap())
        return;
    const ReflectionProbeRenderHooks& hooks = GetReflectionProbeRenderHooks();
    if (hooks.filterMips)
        hooks.filterMips(*result, *scratch, faceMask, first, last, final);
}

void ReflectionProbes::FinishRender(ReflectionProbe& probe, ReflectionProbeRenderContext& context)
{
    RenderTexture* own = probe.GetOwnTexture();
    // The probe's own texture is made at its first finished render and kept for later ones. The
    // result is copied into it because the pooled texture will be drawn over by the next probe
    // that takes the context.
    if (own == nullptr)
    {
        own = probe.CreateRenderTexture(ProbeTexturesHaveMipmaps());
        probe.SetOwnTexture(own);
    }
    RenderTexture* result = ContextTexture(context.result);
    const ReflectionProbeRenderHooks& hooks = GetReflectionProbeRenderHooks();
    if (own != nullptr && result != nullptr && hooks.copyCube)
        hooks.copyCube(*result, *own);
    probe.SetTextureValid(true);
    probe.SetRenderScheduled(false);
}
