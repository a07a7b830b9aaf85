// Camera rendering: the rendering path, the per-render set-up of target,
// viewport, matrices, keywords and built-in shader values, the order of
// script messages, loops and events of one render, manual and stereo
// renders, clears and the skybox.
#include <cmath>
#include <limits>
#include <optional>

#include "Runtime/Player/ModuleInterfaces.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/RenderLoops/BatchRenderer.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Foundation/Color/ColorSpace.h"
#include "Runtime/Foundation/Init/GlobalCallbacks.h"
#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/GfxDevice/BuiltinShaderParamValues.h"
#include "Runtime/GfxDevice/CameraUtility.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuCaps.h"
#include "Runtime/Lighting/Skybox.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Managers/TimeManager.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Objects/Quality/QualitySettings.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/Settings/PlayerSettings.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Foundation/Color/GammaConversion.h"
#include "Runtime/Shaders/GlobalShaderState.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Graphics/BuiltinTimeAndColorValues.h"
#include "Runtime/Shaders/Textures/RenderTexture.h"
#include "Runtime/Shaders/Textures/TempRenderTexturePool.h"

namespace
{
// Without quality settings this gives 0, the same as anti-aliasing switched off.
int QualityAntiAliasing()
{
    const QualitySettings* quality = GetQualitySettingsPtr();
    return quality != nullptr ? quality->GetCurrent().antiAliasing : 0;
}

// Multisampled render textures without the capability to resolve them by themselves.
bool MultisampleNeedsResolve()
{
    const GpuCaps& caps = GetGpuCaps();
    // Both 0 and 1 count as no multisampling, hence the comparison with 1.
    return QualityAntiAliasing() > 1 && caps.hasMultiSample && !caps.hasMultiSampleAutoResolve;
}

// A name that is not among the built-in vectors is skipped without a message, so a misspelt one
// simply sets nothing. SetMatrix behaves alike.
void SetVector(const char* name, float x, float y, float z, float w)
{
    const int index = BuiltinVectorIndexOf(name);
    if (index >= 0)
        GetGfxDevice().GetBuiltinParamValues().Vector(index) = {x, y, z, w};
}

void SetMatrix(const char* name, const Matrix4x4f& value)
{
    const int index = BuiltinMatrixIndexOf(name);
    if (index >= 0)
        GetGfxDevice().GetBuiltinParamValues().Matrix(index) = value;
}

Matrix4x4f Inverse(const Matrix4x4f& matrix)
{
    Matrix4x4f inverse;
    Matrix4x4f::InvertFull(matrix, inverse);
    return inverse;
}

// A finite value for the built-ins: an orthographic camera may have a near
// plane at or behind zero, where f / n is not a number or infinite.
float Finite(float value) { return std::isfinite(value) ? value : 0.0f; }

// The scissor confines the clear to the camera's rectangle; without it the clear would also wipe
// the parts of the target that belong to other cameras. Depth is cleared to 1 and stencil to 0.
// The scissor is switched off afterwards, not returned to an earlier rectangle.
void ClearRect(uint32_t mask, const float color[4], const Rectf& rect)
{
    GfxDevice& device = GetGfxDevice();
    device.SetScissorRect(RoundRectToInt(rect));
    device.Clear(mask, color, 1.0f, 0);
    device.DisableScissor();
}

// The keyword is looked up by name on the first call only; later calls return the stored index.
int ColorSpaceKeyword()
{
    static const int keyword = GetOrCreateShaderKeyword("KYVEX_COLORSPACE_GAMMA");
    return keyword;
}

int HDRKeyword()
{
    static const int keyword = GetOrCreateShaderKeyword("KYVEX_HDR_ON");
    return keyword;
}

// The device state a manual render restores.
struct SavedRenderState
{
    // Has to be built before the rendering camera becomes current, or it would record that camera
    // as the one to go back to.
    explicit SavedRenderState(GfxDevice& device)
        : viewport(device.GetViewport()), active(RenderTexture::GetActive()), sRGBWrite(device.GetSRGBWrite()),
          world(device.GetWorldMatrix()), view(device.GetViewMatrix()), projection(device.GetProjectionMatrix())
    {
        if (RenderManager* manager = GetRenderManagerPtr())
            camera = manager->GetCurrentCamera();
    }
    // Goes from the general to the particular. The earlier camera's set-up rewrites keywords,
    // shader values and matrices, so it runs first and the recorded device values then replace
    // what it changed.
    void Restore(GfxDevice& device, GlobalShaderState& state) const
    {
        if (RenderManager* manager = GetRenderManagerPtr())
            manager->SetCurrentCamera(camera);
        // Flags of 0 neither prepare the image filters nor activate a target; the target is chosen
        // explicitly on the next step.
        if (camera != nullptr)
            camera->SetupRenderWithFlags(state, 0);
        RenderTexture::SetActive(active, 0, -1, 0);
        device.SetSRGBWrite(sRGBWrite);
        // After the target, because choosing a target can change the viewport.
        device.SetViewport(viewport);
        device.SetProjectionMatrix(projection);
        device.SetViewMatrix(view);
        device.SetWorldMatrix(world);
        // Derived from the device's matrices, so it must follow their restoration.
        SetCameraWorldClipPlanes(device);
    }

    RectInt viewport;
    RenderTexture* active;
    bool sRGBWrite;
    Matrix4x4f world, view, projection;
    Camera* camera = nullptr;
};
} // namespace

void Camera::ReleaseShadowMaps()
{
    ShadowMapCache::Clear(*m_ShadowMapCache);
}

// One table for all cameras, created on first use so that it can be filled before any camera
// exists. Entries may be unset, and callers test them before the call.
CameraRenderServices& GetCameraRenderServices()
{
    static CameraRenderServices services;
    return services;
}

// Settles the path that is really used. A stored -1 asks the player settings, with 1 as the answer
// if there are none. Paths other than 2 and 3 are returned as they are; the two deferred ones drop
// to 1 unless the device supports them and renders to textures, and the projection is a plain
// perspective one.
int Camera::CalculateRenderingPath()
{
    int path = m_RenderingPath;
    if (path == -1)
    {
        const PlayerSettings* settings = GetPlayerSettingsPtr();
        path = settings != nullptr ? settings->GetMobileRenderingPath() : 1;
    }
    if (path != 2 && path != 3)
        return path;
    const GpuCaps& caps = GetGpuCaps();
    const bool supported = path == 2 ? caps.supportsLegacyDeferred : caps.supportsDeferredShading;
    const Matrix4x4f& projection = GetProjectionMatrix();
    // The elements run column by column, so 2 and 6 are the x and y terms of the row that yields
    // depth. They are zero in an ordinary projection and non-zero once the near plane is tilted.
    const bool oblique = projection[2] != 0.0f || projection[6] != 0.0f;
    return supported && !m_Orthographic && caps.hasRenderToTexture && !oblique ? path : 1;
}

// HDR needs the camera's wish, a supported format and a path that can carry it. On the forward and
// vertex-lit paths multisampling rules it out: with an anti-aliasing setting of 4, path 1 gives
// false, while path 2 still gives true.
bool Camera::GetUsingHDR()
{
    // Without a device nothing is rendered, in HDR or otherwise.
    if (!m_HDR || !IsGfxDevice())
        return false;
    GfxDevice& device = GetGfxDevice();
    const int format = device.GetDefaultHDRRenderTextureFormat();
    // The range test has to come first, as the format serves as an index into the capability
    // table.
    if (format < 0 || format >= kRTFormatCount || !GetGpuCaps().supportsRenderTextureFormat[format])
        return false;
    const int path = CalculateRenderingPath();
    if (path == 3 && !GetGpuCaps().supportsHDRDeferredShading)
        return false;
    return QualityAntiAliasing() == 0 || path == 2 || path == 3;
}

// A camera with a target texture counts as mono even while the screen is in stereo, except during
// StereoRender, which sets m_IsRenderingStereo for its duration.
bool Camera::IsStereoEnabled() const
{
    if (GetTargetTexture() != nullptr && !m_IsRenderingStereo)
        return false;
    const CameraRenderServices& services = GetCameraRenderServices();
    IVRDevice* vr = GetIVRDevice();
    return services.screenInStereo || (vr != nullptr && vr->IsStereoActive());
}

// The camera's own enabled skybox with a material wins over the scene's.
Kyvex::Material* Camera::GetSkyboxMaterial() const
{
    Kyvex::GameObject* gameObject = GetGameObject();
    const Skybox* own = gameObject != nullptr ? gameObject->QueryComponent<Skybox>() : nullptr;
    // A disabled skybox component is passed over silently; an enabled one without material leads
    // to the warning below and then to the scene's sky as well.
    if (own != nullptr && own->GetEnabled())
    {
        if (Kyvex::Material* material = own->GetMaterial())
            return material;
        // Said once a scene: the camera's own sky is not what it shows.
        LogMessageOnce(("The skybox of '" + std::string(own->GetName()) +
                        "' has no material: the camera draws the scene's sky in its place").c_str(),
                       kLogModeWarning, own->GetInstanceID());
    }
    const auto scene = GetCameraRenderServices().sceneSkyboxMaterial;
    return scene != nullptr ? scene() : nullptr;
}

// Screen-space collection works for directional lights only, so on top of the general conditions
// the culled set must contain a shadowed one.
bool Camera::CanCollectScreenSpaceShadows(const CullResults& cullResults)
{
    const ShadowMapService* service = GetShadowMapService();
    return service != nullptr && service->SupportsScreenSpaceShadows() && cullResults.hasDirectionalShadows != 0 &&
           CanRenderShadows(cullResults);
}

// Where the device supports screen-space shadows, they alone decide: a view without directional
// shadows then gives false. Elsewhere the general conditions are enough.
bool Camera::ConsidersForwardShadows(const CullResults& cullResults)
{
    const ShadowMapService* service = GetShadowMapService();
    if (service != nullptr && service->SupportsScreenSpaceShadows())
        return CanCollectScreenSpaceShadows(cullResults);
    return service != nullptr && CanRenderShadows(cullResults);
}

// Path 3 and replacement shaders get no shadows from here. Otherwise the shadow distance must be
// above 0 and the projection must not be oblique, by the same two matrix elements that
// CalculateRenderingPath tests.
bool Camera::CanRenderShadows(const CullResults& cullResults)
{
    if (CalculateRenderingPath() == 3 || cullResults.replacementShader != nullptr)
        return false;
    float shadowDistance = 0.0f, farDistance = 0.0f;
    GetShadowDistanceAndFar(shadowDistance, farDistance);
    const Matrix4x4f& projection = GetProjectionMatrix();
    return shadowDistance > 0.0f && projection[2] == 0.0f && projection[6] == 0.0f;
}

// The deferred paths answer true even without a filter, so SetupRender has them draw into the
// filter chain's first target as well.
bool Camera::HasImageEffectTarget()
{
    const int path = CalculateRenderingPath();
    if (path == 2 || path == 3)
        return true;
    return m_RenderLoop->GetImageFilters().HasFilters();
}

// The samples of the image filters' targets: those of the camera's own
// target texture on the forward and vertex-lit paths, else one. The
// deferred paths' buffers are single-sampled, and a multisampled depth
// beside them would leave their framebuffers incomplete (nothing drawn).
int Camera::ImageEffectTargetAntiAliasing()
{
    RenderTexture* target = GetTargetTexture();
    const int path = CalculateRenderingPath();
    if (target == nullptr || !GetGpuCaps().hasMultiSample || path == 2 || path == 3)
        return 1;
    return std::max(1, target->GetAntiAliasing());
}

bool Camera::NeedsIntermediateTarget(bool imageEffects)
{
    if (imageEffects || GetTargetTexture() != nullptr || m_TargetColorBuffers[0] != nullptr)
        return false;
    return MultisampleNeedsResolve() || m_ClearFlags == kCameraClearDepthOnly || m_ClearFlags == kCameraClearNothing;
}

// The camera's pixel rect applies to its own target only. Any other current target, such as one of
// the filter chain, is filled from its corner: a chain target of 960 x 1080 gives (0, 0, 960,
// 1080) even if the camera's pixel rect begins at x = 960.
Rectf Camera::GetRenderRectangle() const
{
    if (m_CurrentTarget == nullptr || m_CurrentTarget == GetTargetTexture())
        return GetPixelRect();
    return Rectf(0.0f, 0.0f, float(m_CurrentTarget->GetWidth()), float(m_CurrentTarget->GetHeight()));
}

// Switches the camera to a texture, to a set of raw buffers or, with neither, to the screen. The
// buffer count is clamped to 0..kMaxTargetBuffers. An unchanged target returns early, which spares
// the new registration with the manager.
void Camera::SetTargetBuffers(RenderTexture* texture, int count, const RenderSurfaceHandle* colors,
                              RenderSurfaceHandle depth, RenderTexture* const* owners)
{
    count = std::clamp(count, 0, kMaxTargetBuffers);
    const int textureID = texture != nullptr ? texture->GetInstanceID() : 0;
    if (textureID != 0 && textureID == m_TargetTexture.GetInstanceID())
        return;
    // The buffers are compared only when neither the old nor the new target is a texture, since a
    // texture's ID identifies it by itself.
    if (textureID == 0 && m_TargetTexture.GetInstanceID() == 0 && count == m_TargetColorBufferCount &&
        depth == m_TargetDepthBuffer && std::equal(colors, colors + count, m_TargetColorBuffers))
        return;
    RenderManager* manager = GetRenderManagerPtr();
    // This and the next value describe the old target, so they must be read before the fields are
    // overwritten.
    const bool wasCurrent = manager != nullptr && manager->GetCurrentCamera() == this;
    const bool hadTarget = m_TargetTexture.GetInstanceID() != 0 || m_TargetBufferOwners[0] != nullptr;
    m_TargetTexture.SetInstanceID(textureID);
    for (int i = 0; i < kMaxTargetBuffers; ++i)
    {
        // Slots past the count are emptied, because slot 0 tells other methods whether the camera
        // has target buffers and ActivateTarget copies all slots.
        m_TargetColorBuffers[i] = i < count ? colors[i] : nullptr;
        m_TargetBufferOwners[i] = i < count && owners != nullptr ? owners[i] : nullptr;
    }
    m_TargetColorBufferCount = count;
    m_TargetDepthBuffer = depth;
    UpdateImplicitAspect();
    // The manager renders off-screen cameras in a pass of their own, so a camera whose target
    // changed has to be filed again.
    if (IsAddedToManager())
        ReRegisterWithRenderManager();
    const bool hasTarget = textureID != 0 || m_TargetBufferOwners[0] != nullptr;
    // Only for a change from one off-screen target to another. The manager pointer needs no test,
    // since wasCurrent is true only if there is one.
    if (wasCurrent && hadTarget && hasTarget)
        manager->SetCurrentCamera(this);
}

// A snapshot by value, so later changes to the camera do not reach a render in progress. The
// position comes from the pose and not from the view matrix: with a matrix set from outside, as
// for cube faces or eyes, it remains the camera's own.
CameraRenderMatrices Camera::GetMatrices()
{
    CameraRenderMatrices matrices;
    matrices.worldToCamera = GetWorldToCameraMatrix();
    matrices.projection = GetProjectionMatrix();
    Quaternionf rotation;
    GetWorldPose(matrices.position, rotation);
    matrices.fieldOfView = m_FieldOfView;
    matrices.aspect = m_Aspect;
    return matrices;
}

void Camera::ExecuteCommandBuffers(int event)
{
    if (const auto execute = GetCameraRenderServices().executeCommandBuffers)
        execute(*this, event);
}

void Camera::Render(CullResults& cullResults, GlobalShaderState& state, int flags)
{
    RenderInternal(cullResults, state, GetMatrices(), flags);
}

// Runs one complete render from results culled beforehand: script messages, depth textures,
// set-up, the render loop, flares and callbacks, image filters, the GUI layer and the last event.
// Invalid cameras or results return without a trace. The device matrices and target are left as
// the render set them; callers that need the old ones save them, as RenderManual does.
void Camera::RenderInternal(CullResults& cullResults, GlobalShaderState& state, const CameraRenderMatrices& matrices,
                            int flags)
{
    if (!IsValidToRender() || !cullResults.isValid)
        return;
    // Callbacks and scripts run in the middle of a render and could ask for this same camera
    // again, which would overwrite its current target and filter chain.
    if (m_IsRendering)
    {
        LogMessage("Attempting to render from a camera that is currently rendering. Create a copy of the camera "
                   "(Camera.CopyFrom) if you wish to do this.",
                   0, __FILE__, __LINE__, 0x200, GetInstanceID());
        return;
    }
    GfxDevice& device = GetGfxDevice();
    if (!device.IsInsideFrame())
        device.BeginFrame();

    m_IsRendering = true;
    const TimeManager* time = GetTimeManagerPtr();
    const float delta = time != nullptr ? time->GetDeltaTime() : 0.0f;
    // Distance moved since the last render over the frame time: 0.5 units in 0.02 seconds give 25
    // a second. At 1e-5 seconds or less the plain distance is used, which avoids dividing by zero
    // while time stands still.
    m_Velocity = (matrices.position - m_LastPosition) * (delta > 1e-5f ? 1.0f / delta : 1.0f);
    m_LastPosition = matrices.position;
    if (RenderManager* manager = GetRenderManagerPtr())
        manager->SetCurrentCamera(this);
    GlobalCallbacks::Get().beforeCameraRender.Invoke(this);

    const CameraRenderServices& services = GetCameraRenderServices();
    Kyvex::GameObject* gameObject = GetGameObject();
    // Renders with replacement shaders leave out the scripts' messages before and after the
    // render, and the GUI layer too.
    if ((flags & kRenderFlagReplacement) == 0)
    {
        MessageData data;
        if (gameObject != nullptr)
            gameObject->SendMessage(kOnPreRender, data);
        if (services.fireOnPreRender != nullptr)
            services.fireOnPreRender(*this);
    }
    // Before SetupRender, because the depth passes bind targets and matrices of their own, which
    // the main set-up then replaces.
    RenderDepthTextures(cullResults, state);
    // The prepare flag is added here and not in SetCurrentAndSetupRender, so setting the camera up
    // again in mid-render keeps the filter chain with what was drawn into it.
    SetupRender(state, matrices, flags | kRenderFlagPrepareImageFilters);
    DoRender(cullResults, flags);

    // A disabled camera draws these parts only in a standalone render, such as one started by
    // RenderManual or RenderToCubemap.
    const bool drawsExtras = (flags & kRenderFlagStandalone) != 0 || GetEnabled();
    if (drawsExtras)
    {
        if (m_ReplacementShader == nullptr)
        {
            if (services.renderFlares != nullptr)
                services.renderFlares(*this);
            if (RenderManager* manager = GetRenderManagerPtr())
                manager->InvokeOnRenderObjectCallbacks();
        }
        // Not tied to the replacement test above: if the scene was drawn into the chain's first
        // target, this step brings it to the camera's target.
        m_RenderLoop->RenderImageFilters(GetTargetTexture(), false);
    }
    // From here the chain's targets no longer count, so GetRenderRectangle gives the camera's
    // pixel rect to the GUI layer and the last event.
    m_CurrentTarget = GetTargetTexture();
    m_IsRendering = false;
    if (drawsExtras)
    {
        if ((flags & kRenderFlagReplacement) == 0 && services.renderGUILayer != nullptr)
            services.renderGUILayer(*this);
        ExecuteCommandBuffers(kCameraEventAfterEverything);
    }
    // Jobs may still be reading the culled data, so they have to finish before the renderers and
    // results are cleaned up.
    cullResults.SyncJobs();
    // StereoRender sets the flag for the first of two eyes, as the second draws the same one-frame
    // renderers.
    if ((flags & kRenderFlagKeepIntermediates) == 0)
        m_IntermediateRenderers.Clear(0);
    CleanupAfterRendering(&cullResults);
}

void Camera::DoRender(CullResults& cullResults, int flags)
{
    if (!IsValidToRender())
        return;
    DoRenderLoop(*m_RenderLoop, CalculateRenderingPath(), cullResults);
    if ((flags & kRenderFlagReplacement) == 0)
    {
        MessageData data;
        if (Kyvex::GameObject* gameObject = GetGameObject())
            gameObject->SendMessage(kOnPostRender, data);
        if (const auto fire = GetCameraRenderServices().fireOnPostRender)
            fire(*this);
    }
    GfxDevice& device = GetGfxDevice();
    // An object with a mirrored scale may have left this switched on, and the next draw would
    // inherit it.
    device.SetOddNegativeScale(false);
    Shader::ProcessQueuedShaders();
}

// Chooses the target and sets up keywords, matrices and shader values. It can run several times
// within one render, and the flags decide whether the filter chain is rebuilt and whether the
// target is bound.
void Camera::SetupRender(GlobalShaderState& state, const CameraRenderMatrices& matrices, int flags)
{
    m_UsingHDR = GetUsingHDR();
    // The keywords are shared by all cameras, so both are written either way; otherwise the
    // previous camera's choice would remain.
    m_UsingHDR ? state.keywords.Enable(HDRKeyword()) : state.keywords.Disable(HDRKeyword());
    GetActiveColorSpace() == kLinearColorSpace ? state.keywords.Disable(ColorSpaceKeyword())
                                               : state.keywords.Enable(ColorSpaceKeyword());
    const bool imageEffects = HasImageEffectTarget();
    // Without image filters every render draws into the target texture
    // (none: the back buffer or the camera's target buffers).
    m_CurrentTarget = NeedsIntermediateTarget(imageEffects) ? nullptr : GetTargetTexture();
    ImageFilters& filters = m_RenderLoop->GetImageFilters();
    if ((flags & kRenderFlagPrepareImageFilters) != 0)
        filters.Prepare(imageEffects, m_UsingHDR, ImageEffectTargetAntiAliasing());
    // With image filters the scene is drawn into the chain's first target.
    // A camera that clears depth only or nothing draws over what its target
    // already holds, so a freshly prepared chain starts from a copy of it.
    if (imageEffects && filters.GetFirstTarget() != nullptr)
    {
        const bool keepsContents = m_ClearFlags == kCameraClearDepthOnly || m_ClearFlags == kCameraClearNothing;
        // FillFromTarget changes m_CurrentTarget and the active target, which is why the chain's
        // first target is assigned only after it.
        if ((flags & kRenderFlagPrepareImageFilters) != 0 && keepsContents)
            FillFromTarget(*filters.GetFirstTarget());
        m_CurrentTarget = filters.GetFirstTarget();
    }
    if ((flags & kRenderFlagFinalTarget) != 0)
        m_CurrentTarget = filters.GetFinalTarget();
    GfxDevice& device = GetGfxDevice();
    // Without the flag the device keeps its bound target, even though m_CurrentTarget may have
    // changed above.
    if ((flags & kRenderFlagSetupTargetAndViewport) != 0)
        ActivateTarget();
    // Both matrices precede the shader values, whose clip planes are computed from the device.
    // ActivateTarget precedes them too, since it may replace m_CurrentTarget and with it the
    // rectangle that the shaders see.
    device.SetProjectionMatrix(matrices.projection);
    device.SetViewMatrix(matrices.worldToCamera);
    SetCameraShaderProps(matrices);
}

// The camera's pixel rect of its target (its target texture, or the screen:
// the back buffer or the target buffers), grabbed with this camera current;
// the rest of the target belongs to other cameras. A grab lands in a
// multisampled texture's resolved copy, which its samples would overwrite,
// so such a texture is drawn from a single-sampled grab instead.
void Camera::FillFromTarget(RenderTexture& texture)
{
    m_CurrentTarget = GetTargetTexture();
    ActivateTarget();
    // The pool is asked only for a multisampled texture. A null grab therefore covers three cases:
    // single-sampled, no pool and no free buffer; all of them take the direct copy.
    TempRenderTexturePool* pool = texture.GetAntiAliasing() > 1 ? GetRenderTexturePool() : nullptr;
    RenderTexture* grab = pool != nullptr ? pool->GetTempBuffer(texture.GetWidth(), texture.GetHeight(), 0,
                                                                texture.GetColorFormat(), 0,
                                                                kTempBufferReadWriteDefault, 1)
                                          : nullptr;
    if (grab == nullptr)
    {
        ImageFilters::Blit(nullptr, &texture);
        return;
    }
    ImageFilters::Blit(nullptr, grab);
    ImageFilters::Blit(grab, &texture);
    pool->ReleaseTempBuffer(grab);
}

// Binds the first that applies: the current texture, the camera's target buffers, or the back
// buffer. It then sets the viewport.
void Camera::ActivateTarget()
{
    // A texture that cannot be created is dropped, and the render goes on with the target buffers
    // or the screen.
    if (m_CurrentTarget != nullptr && !m_CurrentTarget->IsCreated() && !m_CurrentTarget->Create())
        m_CurrentTarget = nullptr;
    GfxDevice& device = GetGfxDevice();
    if (m_CurrentTarget != nullptr)
        RenderTexture::SetActive(m_CurrentTarget, 0, -1, 0);
    else if (m_TargetColorBuffers[0] != nullptr)
    {
        // The call gets local copies, so the camera's stored handles and owners stay as they are.
        RenderSurfaceHandle colors[kMaxTargetBuffers];
        std::copy(m_TargetColorBuffers, m_TargetColorBuffers + kMaxTargetBuffers, colors);
        RenderTexture* owners[kMaxTargetBuffers];
        std::copy(m_TargetBufferOwners, m_TargetBufferOwners + kMaxTargetBuffers, owners);
        RenderTexture::SetActiveMRT(m_TargetColorBufferCount, colors, m_TargetDepthBuffer, owners, 0, -1, 0);
        // The first buffer's owner stands in as current target and supplies the size for
        // GetRenderRectangle; without an owner the pixel rect is used.
        m_CurrentTarget = m_TargetBufferOwners[0];
    }
    else
        RenderTexture::SetActive(nullptr, 0, -1, 0);
    // For a display other than 0 the viewport stays as the activation left it.
    if (m_TargetDisplay != 0)
        return;
    // Asks the device what is really bound, so drawing to the back buffer uses the camera's pixel
    // rect whatever m_CurrentTarget says.
    const bool backBuffer = device.GetActiveRenderColorSurface(0) == device.GetBackBufferColorSurface();
    device.SetViewport(RoundRectToInt(backBuffer ? GetPixelRect() : GetRenderRectangle()));
}

// Publishes the camera's position, matrices, clip planes and sizes to shaders. Expects the view
// and projection to be on the device already, and m_CurrentTarget to be final.
void Camera::SetCameraShaderProps(const CameraRenderMatrices& matrices)
{
    GfxDevice& device = GetGfxDevice();
    // No explicit time: shaders' _Time is the time since the level loaded.
    SetBuiltinTimeAndColorValues(-1.0f);
    const Vector3f& p = matrices.position;
    SetVector("_WorldSpaceCameraPos", p.x, p.y, p.z, 0.0f);
    // The view matrix looks down negative Z, while shaders get a matrix with positive Z ahead: a
    // point 5 units in front has z = -5 in the former and 5 in the latter.
    Matrix4x4f flipZ;
    flipZ.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
    const Matrix4x4f worldToCamera = flipZ * matrices.worldToCamera;
    SetMatrix("_WorldToCamera", worldToCamera);
    SetMatrix("_CameraToWorld", Inverse(worldToCamera));
    if (GlobalShaderState& global = GetGlobalShaderState(); global.properties != nullptr)
    {
        static const int32_t reflection = FastPropertyName::GetOrCreateIndex("_Reflection");
        Matrix4x4f rotation = worldToCamera;
        // The position is cleared because reflection lookups use directions, which must not change
        // as the camera moves.
        rotation.SetPosition(Vector3f(0.0f, 0.0f, 0.0f));
        Matrix4x4f flipY;
        flipY.SetScale(Vector3f(1.0f, -1.0f, 1.0f));
        global.properties->SetMatrix(reflection, rotation * flipY);
    }
    SetCameraWorldClipPlanes(device);

    const float n = GetProjectionNear(), f = GetProjectionFar();
    // The first component is -1 while the device flips the projection. The last is 1 / f, with 1
    // in place of a division by a far distance of 0.
    SetVector("_ProjectionParams", device.GetInvertProjectionMatrix() ? -1.0f : 1.0f, n, f, f != 0.0f ? 1.0f / f : 1.0f);
    const Rectf rect = GetRenderRectangle();
    const float width = rect.width, height = rect.height;
    // For 1920 x 1080 the last two are about 1.00052 and 1.00093. An empty rectangle would make
    // them infinite, and Finite turns that into 0.
    SetVector("_ScreenParams", width, height, Finite(1.0f + 1.0f / width), Finite(1.0f + 1.0f / height));
    const float x = f / n;
    // With n = 1 and f = 100, x is 100 and the vector is (-99, 100, -0.99, 1). For a depth d, 1 /
    // (-99 d + 100) then runs from 0.01 at the near plane to 1 at the far plane.
    SetVector("_ZBufferParams", Finite(1.0f - x), Finite(x), Finite((1.0f - x) / f), Finite(x / f));
    const Matrix4x4f& projection = matrices.projection;
    // Reads the matrix's bottom row, which is (0, 0, 0, 1) without perspective. The camera's own
    // orthographic setting is not asked, so a projection set from outside is recognised too.
    const bool orthographicProjection =
        projection[3] == 0.0f && projection[7] == 0.0f && projection[11] == 0.0f && projection[15] == 1.0f;
    // Half the width and half the height of the orthographic view: size 5 at an aspect of 2 gives
    // 10 and 5.
    SetVector("kyvex_OrthoParams", m_OrthographicSize * m_Aspect, m_OrthographicSize, 0.0f,
              orthographicProjection ? 1.0f : 0.0f);
    SetMatrix("kyvex_CameraProjection", projection);
    SetMatrix("kyvex_CameraInvProjection", Inverse(projection));
}

// Returns to this camera after another pass has changed the target or matrices. The filter chain
// is not prepared again, so its contents survive.
void Camera::SetCurrentAndSetupRender(GlobalShaderState& state)
{
    if (RenderManager* manager = GetRenderManagerPtr())
        manager->SetCurrentCamera(this);
    SetupRenderWithFlags(state, kRenderFlagStandalone | kRenderFlagSetupTargetAndViewport);
}

// Bit 1 is the colour, as ClearNoSkybox uses it, and 6 is everything else. The skybox mode takes
// the default, 7, so the colour is cleared under the sky as well.
uint32_t Camera::ClearMaskForFlags(uint32_t clearFlags)
{
    switch (clearFlags)
    {
    case kCameraClearDepthOnly: return 6;
    case kCameraClearNothing: return 0;
    default: return 7;
    }
}

// With colorOnly, a camera that clears depth only has 6 & 1 = 0 left and nothing happens; a skybox
// or colour camera has 1 left.
void Camera::ClearNoSkybox(bool colorOnly)
{
    uint32_t mask = ClearMaskForFlags(m_ClearFlags);
    if (colorOnly)
        mask &= 1u;
    if (mask == 0)
        return;
    // A copy, as the conversion to linear below works in place and must not alter the camera's
    // stored colour.
    float color[4] = {m_BackGroundColor.r, m_BackGroundColor.g, m_BackGroundColor.b, m_BackGroundColor.a};
    if (GetActiveColorSpace() == kLinearColorSpace)
        GammaToLinearRGB(color);
    ClearRect(mask, color, GetRenderRectangle());
}

// The two events run only when there is a sky to draw. A camera in another clear mode, or without
// any sky material, skips them along with the sky.
void Camera::RenderSkybox()
{
    if (m_ClearFlags != kCameraClearSkybox)
        return;
    Kyvex::Material* skybox = GetSkyboxMaterial();
    const auto draw = GetCameraRenderServices().drawSkybox;
    if (skybox == nullptr)
        return;
    ExecuteCommandBuffers(kCameraEventBeforeSkybox);
    if (draw != nullptr)
        draw(*skybox, *this);
    ExecuteCommandBuffers(kCameraEventAfterSkybox);
}

// Draws the sky of the given camera into whatever target is active. The view and projection set
// here are not put back, so the caller has to set its own again.
void Camera::ClearWithSkybox(bool clearDepth, Camera* camera)
{
    if (camera == nullptr)
        return;
    Kyvex::Material* skybox = camera->GetSkyboxMaterial();
    if (skybox == nullptr)
        return;
    GfxDevice& device = GetGfxDevice();
    device.SetProjectionMatrix(camera->GetProjectionMatrixWithNear(camera->GetNear()));
    device.SetViewMatrix(camera->GetWorldToCameraMatrix());
    SetCameraWorldClipPlanes(device);
    if (clearDepth)
    {
        const float black[4] = {0, 0, 0, 0};
        // The mask leaves out the colour, so the black is never written; the sky supplies the
        // colour.
        device.Clear(6, black, 1.0f, 0);
    }
    if (const auto draw = GetCameraRenderServices().drawSkybox)
        draw(*skybox, *camera);
}

// Renders this camera at once, outside the player loop's order: it updates renderers and canvases,
// culls, draws inside a frame and, unless told otherwise, restores the earlier state.
void Camera::RenderManual(int flags, Shader* replacementShader, const std::string& replacementTag)
{
    // Without a device there is nothing to draw into (a device in an invalid
    // state is handled below, inside a frame).
    if (!IsGfxDevice())
        return;
    // The renderers are brought up to date first; then the UI places its
    // camera canvases and rebuilds every canvas, so that the per-camera
    // callbacks submit this frame's batches.
    RenderManager::UpdateAllRenderers();
    for (PlayerLoopHook hook : {kHookCanvasCameraPlacement, kHookCanvasWillRender})
        if (PlayerLoopHookFunction run = GetPlayerLoopHooks().slots[hook])
            run();
    GlobalCallbacks::Get().beforeManualRender.Invoke(this);
    GfxDevice& device = GetGfxDevice();
    GlobalShaderState& state = GetGlobalShaderState();
    std::optional<SavedRenderState> saved;
    // Taken before this camera becomes current, so that the earlier camera is the one recorded.
    if ((flags & kRenderFlagDontRestoreState) == 0)
        saved.emplace(device);
    if (RenderManager* manager = GetRenderManagerPtr())
        manager->SetCurrentCamera(this);
    // Before culling, because the frustum depends on the aspect and the target's size may have
    // changed since the last render.
    UpdateImplicitAspect();

    CullResults cullResults;
    CullWithReplacement(replacementShader, replacementTag, cullResults);
    // If the caller is already inside a frame, that frame is used and left open.
    const bool beganFrame = !device.IsInsideFrame();
    if (beganFrame)
        device.BeginFrame();
    if (device.IsValidState())
    {
        // Set for this one render only; RenderInternal reads it to leave out flares and
        // render-object callbacks.
        m_ReplacementShader = replacementShader;
        RenderInternal(cullResults, state, GetMatrices(),
                       flags | kRenderFlagStandalone | (replacementShader != nullptr ? kRenderFlagReplacement : 0));
        m_ReplacementShader = nullptr;
        if (saved)
            saved->Restore(device, state);
    }
    // Also covers the case where the device was not valid and no render synced the jobs.
    cullResults.SyncJobs();
    if (beganFrame)
        device.EndFrame();
}

// Culls once for both eyes, then renders each eye from the same results. The camera's matrices are
// overwritten along the way and restored at the end.
void Camera::StereoRender(int flags)
{
    IVRDevice* vr = GetIVRDevice();
    m_IsRenderingStereo = true;
    if (vr == nullptr)
    {
        m_IsRenderingStereo = false;
        return;
    }
    const SavedMatrices savedMatrices = SaveMatrices();
    const Rectf savedRect = m_NormalizedViewPortRect;
    vr->BeginCameraRender(*this);
    Matrix4x4f view = GetWorldToCameraMatrix(), projection = GetProjectionMatrix();
    // The VR device may replace the camera's matrices with ones meant for culling, and they are
    // set on the camera because Cull reads them from there.
    vr->GetCullingMatrices(view, projection);
    SetWorldToCameraMatrix(view);
    SetProjectionMatrix(projection);
    CullResults cullResults;
    Cull(cullResults);

    int eyes[2], eyeCount = 0;
    // Mirror mode draws eye 0 alone. Otherwise bit 1 selects eye 0 and bit 2 eye 1, so 3 draws
    // both and 0 draws none.
    if (m_StereoMirrorMode)
        eyes[eyeCount++] = 0;
    else
    {
        if ((m_TargetEye & 1) != 0)
            eyes[eyeCount++] = 0;
        if ((m_TargetEye & 2) != 0)
            eyes[eyeCount++] = 1;
    }
    GlobalShaderState& state = GetGlobalShaderState();
    for (int i = 0; i < eyeCount; ++i)
    {
        vr->SetActiveEye(eyes[i]);
        VREyeMatrices matrices;
        vr->GetEyeMatrices(eyes[i], matrices);
        SetWorldToCameraMatrix(matrices.view);
        SetProjectionMatrix(matrices.projection);
        // With two eyes the first pass keeps the one-frame renderers and the second clears them; a
        // single eye clears them at once.
        RenderInternal(cullResults, state, GetMatrices(), flags | (i + 1 < eyeCount ? kRenderFlagKeepIntermediates : 0));
        vr->EndEyeRender(eyes[i]);
        // Undoes any viewport change made for this eye, so the next one starts from the camera's
        // own rect and aspect.
        m_NormalizedViewPortRect = savedRect;
        UpdateImplicitAspect();
    }
    vr->SetActiveEye(0);
    SetTargetTexture(nullptr);
    vr->EndCameraRender();
    // The eye's target is gone by now, so the camera's normal target is bound again before the
    // shadow maps are released.
    m_CurrentTarget = GetTargetTexture();
    ActivateTarget();
    ReleaseShadowMaps();
    m_NormalizedViewPortRect = savedRect;
    RestoreMatrices(savedMatrices);
    // Last, since IsStereoEnabled answers differently for a camera with a target texture once this
    // is false.
    m_IsRenderingStereo = false;
}
