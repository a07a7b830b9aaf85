#pragma once
// The camera component (class 20): its serialized view settings (clear
// mode, viewport, clip planes, projection, depth order, culling mask,
// rendering path, target texture, display and eye, HDR, occlusion culling,
// stereo), the view, projection and world-to-clip matrices it computes and
// caches, the screen, viewport and world conversions, its culling (which
// fills a CullResults through the scene-culling driver) and its render-side
// state: the command buffers it runs at its 23 events (CameraEvent) and the
// clean-up at the end of every render, which gives the temporary render
// textures those buffers (and the buffers of the lights it rendered) took
// back to the pool. While enabled on an active game object it is registered
// with the RenderManager, which renders it in depth order every frame.
//
// A matrix is implicit (computed from the settings and the camera's world
// pose when dirty) until a caller sets it; an explicit one is never
// recomputed. The pose is the game object's Transform without scale; a
// camera outside the object model (maths, tools) keeps a pose of its own.
//
// Ownership: the camera owns its event lists and one-frame renderers; the
// target texture belongs to the texture system. Threading: main thread,
// except the destructor: an unloaded camera is freed on the batch-delete
// thread after CleanupBeforeDestroy gave back, on the main thread,
// everything shared, so the destructor frees only what the camera owns.
#include <functional>
#include <cstdint>
#include <string>

#include "Runtime/Camera/CommandBufferEventLists.h"
#include "Runtime/Camera/Effects/ImageFilters.h"
#include "Runtime/Camera/Effects/IntermediateRenderers.h"
#include "Runtime/Foundation/Color/Color.h"
#include "Runtime/Foundation/Geometry/Plane.h"
#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/Foundation/Math/Quaternion.h"
#include "Runtime/Foundation/Math/Rect.h"
#include "Runtime/Foundation/Math/Vector4.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Lighting/ShadowMaps.h"
#include "Runtime/Objects/Behaviour.h"
#include "Runtime/Objects/PPtr.h"

struct CullResults;
struct CullingParameters;
struct GlobalShaderState;
struct SceneCullingParameters;
class RenderLoop;
class RenderTexture;
class Shader;
namespace Kyvex
{
class Material;
}

// Flags of one cull.
enum CullFlags : uint32_t
{
    kCullFlagForceEvenIfCameraIsNotActive = 1, // manual renders
    kCullFlagOcclusionCull = 2,
    kCullFlagNeedsLighting = 4,                // lights and shadow casters too
};

// What one cull is asked for, built on the stack.
struct CameraCullingInputs
{
    Shader* replacementShader = nullptr;
    int replacementTagID = -1; // -1: no tag
    uint32_t flags = 0;        // CullFlags
    uint64_t extra64 = 0;      // handed unchanged to the scene-culling parameters
    uint32_t extra32 = 0;
};

// What one render asks for (bit set handed through every render operation).
enum CameraRenderFlags : int
{
    kRenderFlagStandalone = 1,            // effects, flares, GUI and event 20 even for a disabled camera
    kRenderFlagSetupTargetAndViewport = 2,
    kRenderFlagPrepareImageFilters = 4,   // added by the render itself
    kRenderFlagDontRestoreState = 8,      // manual renders that leave the device state as drawn
    kRenderFlagFinalTarget = 16,          // draw into the image filters' final target
    kRenderFlagReplacement = 32,          // no OnPreRender/OnPostRender, no GUI layer
    kRenderFlagKeepIntermediates = 64,    // all eyes of a stereo render but the last
};

// The camera events a render fires (indices into its 23 command-buffer lists).
enum CameraEvent : int
{
    kCameraEventBeforeDepthTexture = 0,
    kCameraEventAfterDepthTexture = 1,
    kCameraEventBeforeDepthNormalsTexture = 2,
    kCameraEventAfterDepthNormalsTexture = 3,
    kCameraEventBeforeForwardOpaque = 10,
    kCameraEventAfterForwardOpaque = 11,
    kCameraEventBeforeImageEffectsOpaque = 12,
    kCameraEventAfterImageEffectsOpaque = 13,
    kCameraEventBeforeSkybox = 14,
    kCameraEventAfterSkybox = 15,
    kCameraEventBeforeForwardAlpha = 16,
    kCameraEventAfterForwardAlpha = 17,
    kCameraEventBeforeImageEffects = 18,
    kCameraEventAfterImageEffects = 19,
    kCameraEventAfterEverything = 20,
};

// The matrices of one render.
struct CameraRenderMatrices
{
    Matrix4x4f worldToCamera, projection;
    Vector3f position;
    float fieldOfView = 60.0f; // degrees
    float aspect = 1.0f;
};

// Services a camera render reaches outside this library, installed by their
// owners (none installed: that step does nothing). Tests watch a render
// through them.
struct CameraRenderServices
{
    // Runs the command buffers of one event of `camera`, also when the list is empty.
    void (*executeCommandBuffers)(Camera& camera, int event) = nullptr;
    // The scripts' static camera events ("FireOnPreRender", "FireOnPostRender").
    void (*fireOnPreRender)(Camera& camera) = nullptr;
    void (*fireOnPostRender)(Camera& camera) = nullptr;
    // Flares of the camera's flare layer, and its GUI layer.
    void (*renderFlares)(Camera& camera) = nullptr;
    void (*renderGUILayer)(Camera& camera) = nullptr;
    // Draws the skybox material for the camera.
    void (*drawSkybox)(Kyvex::Material& skybox, Camera& camera) = nullptr;
    // The scene's skybox material, none without one.
    Kyvex::Material* (*sceneSkyboxMaterial)() = nullptr;
    // The screen shows stereo on its own (stereo rendering through the VR
    // device is the device's IsStereoActive, GetIVRDevice).
    bool screenInStereo = false;
};
CameraRenderServices& GetCameraRenderServices();
// The executor the camera module installs: runs `camera`'s buffers of `event`
// with the global shader state.
void ExecuteCameraCommandBuffers(Camera& camera, int event);

// Clear modes (m_ClearFlags).
enum CameraClearFlags : uint32_t
{
    kCameraClearSkybox = 1,
    kCameraClearSolidColor = 2,
    kCameraClearDepthOnly = 3,
    kCameraClearNothing = 4,
};

class Camera : public Behaviour
{
public:
    static constexpr int kClassID = 20;
    static constexpr int kLayerCount = 32;

    // The defaults make a camera outside the object model (no instance ID,
    // no game object), for maths and tools.
    explicit Camera(MemLabelIdentifier label = kMemBaseObject, int mode = kCreateObjectDefault);
    ~Camera() override;
    int GetClassID() const override { return kClassID; }
    KYVEX_DECLARE_OBJECT_TRANSFERS
    static void RegisterClass();
    // Renames "is ortho graphic" to "orthographic" and hooks the transform
    // message.
    static void InitializeClass();

    // --- Object model -------------------------------------------------------
    // Re-sorts a camera already registered, dirties the matrices and
    // recomputes an implicit aspect.
    void AwakeAfterLoad(int mode) override;
    // Gives up every command buffer and the target texture's surfaces, then
    // cleans up as after a render without cull results.
    void CleanupBeforeDestroy() override;
    void ResetToDefaults() override { Reset(); }
    // Registers with the RenderManager; a camera whose target display does
    // not exist switches itself off.
    void AddToManager() override;
    void RemoveFromManager() override;

    // --- Settings -----------------------------------------------------------
    // The serialized defaults; culling mask, occlusion culling, stereo and
    // layer distances keep their values.
    void Reset();
    // Rendering path -1..3, target eye 1, 2 or 3, a perspective near plane of
    // at least 0.01 and a far plane at least 0.01 beyond near.
    void CheckConsistency() override;

    void SetFov(float degrees) { m_FieldOfView = degrees; DirtyProjection(); }
    void SetNearClipPlane(float distance) { m_NearClip = distance; DirtyProjection(); }
    void SetFarClipPlane(float distance) { m_FarClip = distance; DirtyProjection(); }
    void SetOrthographicSize(float halfHeight) { m_OrthographicSize = halfHeight; DirtyProjection(); }
    void SetOrthographic(bool orthographic) { m_Orthographic = orthographic; DirtyProjection(); }
    // Makes the aspect explicit.
    void SetAspect(float aspect);
    void SetNormalizedViewportRect(const Rectf& rect);
    void SetClearFlags(uint32_t flags) { m_ClearFlags = flags; }
    void SetCullingMask(uint32_t mask) { m_CullingMask = mask; }
    void SetBackgroundColor(const ColorRGBAf& color) { m_BackGroundColor = color; }
    void SetDepth(float depth) { m_Depth = depth; }
    // Scripts set the path through here: clamped to -1..3 as a loaded one is.
    void SetRenderingPath(int path);
    void SetTargetDisplay(uint32_t display) { m_TargetDisplay = display; }

    float GetFov() const { return m_FieldOfView; }
    float GetNear() const { return m_NearClip; }
    float GetFar() const { return m_FarClip; }
    float GetOrthographicSize() const { return m_OrthographicSize; }
    bool GetOrthographic() const { return m_Orthographic; }
    float GetAspect() const { return m_Aspect; }
    const Rectf& GetNormalizedViewportRect() const { return m_NormalizedViewPortRect; }
    uint32_t GetClearFlags() const { return m_ClearFlags; }
    uint32_t GetCullingMask() const { return m_CullingMask; }
    // Layers the script raycasts through the camera test, with the culling mask.
    uint32_t GetEventMask() const { return m_EventMask; }
    void SetEventMask(uint32_t mask) { m_EventMask = mask; }
    const ColorRGBAf& GetBackgroundColor() const { return m_BackGroundColor; }
    float GetDepth() const { return m_Depth; }
    int GetRenderingPath() const { return m_RenderingPath; }
    uint32_t GetTargetDisplay() const { return m_TargetDisplay; }
    int GetTargetEye() const { return m_TargetEye; }
    void SetTargetEye(int eye) { m_TargetEye = eye; }
    bool GetHDR() const { return m_HDR; }
    void SetHDR(bool hdr) { m_HDR = hdr; }
    bool GetOcclusionCulling() const { return m_OcclusionCulling; }
    void SetOcclusionCulling(bool enabled) { m_OcclusionCulling = enabled; }

    // Depth texture mode bits (1 depth, 2 depth-normals), stored unchecked.
    void SetDepthTextureMode(uint32_t mode) { m_DepthTextureMode = mode; }
    uint32_t GetDepthTextureMode() const { return m_DepthTextureMode; }
    // Render-loop orders: opaque 0 default, 1 front to back, 2 no distance
    // sort; transparent 0 by projection, 1 perspective distance, 2
    // orthographic depth.
    void SetOpaqueSortMode(int mode) { m_OpaqueSortMode = mode; }
    int GetOpaqueSortMode() const { return m_OpaqueSortMode; }
    void SetTransparencySortMode(int mode) { m_TransparencySortMode = mode; }
    int GetTransparencySortMode() const { return m_TransparencySortMode; }
    // World-space motion between renders (the render updates both).
    const Vector3f& GetVelocity() const { return m_Velocity; }
    const Vector3f& GetLastPosition() const { return m_LastPosition; }

    // Far distance per layer (0: the far plane); spherical distances are
    // measured from the camera instead of along its view axis.
    void SetLayerCullDistances(const float distances[kLayerCount]);
    const float* GetLayerCullDistances() const { return m_LayerCullDistances; }
    void SetLayerCullSpherical(bool spherical) { m_LayerCullSpherical = spherical; }
    bool GetLayerCullSpherical() const { return m_LayerCullSpherical; }

    // Moves the camera between the RenderManager's on-screen and off-screen
    // lists; none draws to the back buffer.
    void SetTargetTexture(RenderTexture* texture);
    RenderTexture* GetTargetTexture() const;
    int GetTargetTextureInstanceID() const { return m_TargetTexture.GetInstanceID(); }

    // --- Pose and target ----------------------------------------------------
    // The pose of a camera without game object (position and rotation).
    void SetWorldPose(const Vector3f& position, const Quaternionf& rotation);
    // The Transform's position and rotation, or the camera's own pose.
    void GetWorldPose(Vector3f& position, Quaternionf& rotation) const;
    // The transform moved: view and world-to-clip are recomputed on use.
    void TransformChanged() { m_ViewDirty = m_WorldToClipDirty = true; }
    // Size in pixels of the colour surface drawn into; 0 x 0 means the screen.
    void SetTargetSurfaceSize(int width, int height);

    // --- Matrices -----------------------------------------------------------
    const Matrix4x4f& GetWorldToCameraMatrix();
    const Matrix4x4f& GetProjectionMatrix();
    // False once a projection was set (SetProjectionMatrix) until it is reset.
    bool IsProjectionImplicit() const { return m_ProjectionImplicit; }
    const Matrix4x4f& GetWorldToClipMatrix();
    Matrix4x4f GetCameraToWorldMatrix();
    void SetWorldToCameraMatrix(const Matrix4x4f& matrix);
    // A non-oblique matrix also becomes the projection the skybox uses.
    void SetProjectionMatrix(const Matrix4x4f& matrix);
    // Back to the matrices computed from the settings.
    void ResetWorldToCameraMatrix();
    void ResetProjectionMatrix();
    // Aspect from the pixel rect (1 for a zero height); implicit again.
    void ResetAspect();
    // ResetAspect when the aspect is implicit (the screen size changed).
    void UpdateImplicitAspect()
    {
        if (m_AspectImplicit)
            ResetAspect();
    }

    // The view, projection and skybox projection with their implicit flags,
    // kept around a render that changes them.
    struct SavedMatrices
    {
        Matrix4x4f view, projection, nonObliqueProjection;
        bool viewImplicit, projectionImplicit, nonObliqueImplicit;
    };
    SavedMatrices SaveMatrices() const;
    // Puts them back and marks every matrix dirty.
    void RestoreMatrices(const SavedMatrices& saved);
    // The near and far planes the projection actually uses.
    float GetProjectionNear();
    float GetProjectionFar();
    // The skybox's projection: the non-oblique one with its near plane at `zNear`.
    Matrix4x4f GetProjectionMatrixWithNear(float zNear);
    // (min(far, the quality level's shadow distance), far) for the shadow code.
    void GetShadowDistanceAndFar(float& shadowDistance, float& farDistance) const;
    // The world width of the pixel rectangle at the far plane.
    float GetFarPlaneWorldWidth();
    // The settings' projection with other clip planes (shadows).
    Matrix4x4f GetProjectionMatrixWithNearFar(float zNear, float zFar) const;
    // `projection` with its near plane replaced by `clipPlane` (camera space).
    Matrix4x4f CalculateObliqueMatrix(const Vector4f& clipPlane);

    // --- Screen geometry ----------------------------------------------------
    Rectf GetPixelRect() const;
    RectInt GetScreenViewportRect() const;
    bool IsValidToRender() const;
    // (0, 0, 0) and `visible` false for a point on the camera plane.
    Vector3f WorldToScreenPoint(const Vector3f& p, bool* visible = nullptr);
    // (0, 0, 0) and false when the point cannot be converted.
    Vector3f ScreenToWorldPoint(const Vector3f& screen, bool* ok = nullptr);
    // Failure: the camera position looking along (0, 0, 1).
    Ray ScreenPointToRay(const Vector2f& screen);
    Vector3f WorldToViewportPoint(const Vector3f& p);
    Vector3f ScreenToViewportPoint(const Vector3f& screen) const;
    Vector3f ViewportToWorldPoint(const Vector3f& viewport);
    // The point at distance viewport.z along the view ray through the
    // viewport point, in camera space, with the distance (not the
    // camera-space z) as its third component.
    Vector3f ViewportToCameraPoint(const Vector3f& viewport);
    // Copies the view settings, matrices, pose and target size of `other`;
    // a null camera logs an error and copies nothing.
    void CopyFrom(const Camera* other);

    // Takes a reference to `buffer` for event `event` (0..22).
    void AddCommandBuffer(int event, RenderingCommandBuffer* buffer) { m_RenderEvents.AddCommandBuffer(event, buffer); }
    const CommandBufferEventLists& GetCommandBuffers() const { return m_RenderEvents; }
    // Post-processing filters of the behaviours on this camera's game object.
    void AddImageFilter(const ImageFilter& filter);
    void RemoveImageFilter(Behaviour* behaviour, ImageFilterCallback callback);
    // The depth and depth-normals passes the camera's depth-texture mode,
    // path and shadows ask for, before the main render; their textures are
    // given back by ReleaseDepthTextures at the end of the render.
    void RenderDepthTextures(CullResults& cullResults, GlobalShaderState& state);
    void RenderDepthTexture(CullResults& cullResults, GlobalShaderState& state);
    void RenderDepthNormalsTexture(CullResults& cullResults, GlobalShaderState& state);
    void ReleaseDepthTextures();
    // "Hidden/Camera-DepthNormalTexture" when it exists and runs here.
    static Shader* GetDepthNormalsShader();
    // Renders the scene around the camera into the faces of `texture` (a
    // readable RGB24 or ARGB32 Cubemap, or a cube RenderTexture) that
    // `faceMask` selects (bit i: face i, 63 all), forward and with a 90-degree
    // view; the camera's settings are back afterwards. False, mostly with an
    // error, when nothing could be rendered. `afterCull`, when given, sees
    // each rendered face's cull results (and the face) before that face is drawn.
    bool RenderToCubemap(Texture* texture, int faceMask,
                         const std::function<void(CullResults&, int face)>& afterCull = {});
    // The one-frame renderers only this camera draws (cleared after its render).
    IntermediateRenderers& GetIntermediateRenderers() { return m_IntermediateRenderers; }

    // --- Culling ------------------------------------------------------------
    // Culls with the camera's own settings (flags 4, 6 with occlusion culling).
    void Cull(CullResults& results);
    // The full cull: OnPreCull, culling parameters, renderer lists, then the
    // scene-culling driver. A camera already culling logs an error.
    void CustomCull(const CameraCullingInputs& inputs, CullResults& results);
    // Culls for a manual render: forced even when disabled, with the
    // replacement shader and the tag (empty: none) its sub-shaders are chosen by.
    void CullWithReplacement(Shader* replacementShader, const std::string& tag, CullResults& results);
    // Planes, layer far distances and the camera values culling reads.
    void CalculateCullingParameters(SceneCullingParameters& parameters);
    // Asks each LOD group manager (the engine's own and the terrain's) for
    // this camera's selection, into the cull results' selections.
    void ComputeLODs(CullResults& results);
    bool IsCulling() const { return m_IsCulling; }

    // --- Rendering ----------------------------------------------------------
    // Draws a culled camera: its matrices, then the render proper (see the
    // source for the order of messages, loops and events).
    void Render(CullResults& cullResults, GlobalShaderState& state, int flags);
    // A render outside the frame's loop (scripts' Camera.Render and
    // RenderWithShader): updates the renderers, culls with the replacement
    // shader and draws with flags | 1 (| 32 with a replacement), keeping the
    // device state around it unless flag 8.
    void RenderManual(int flags, Shader* replacementShader, const std::string& replacementTag);
    // Both eyes (or those m_TargetEye names) through the VR device; nothing
    // without one.
    void StereoRender(int flags);
    // 0 vertex lit, 1 forward, 2 light pre-pass, 3 deferred: -1 takes the
    // player's path; 2 and 3 fall back to forward when the camera is
    // orthographic or obliquely projected or the device cannot draw them.
    int CalculateRenderingPath();
    CameraRenderMatrices GetMatrices();
    // Target, viewport, device matrices, keywords and the camera's built-in
    // shader values.
    void SetupRender(GlobalShaderState& state, const CameraRenderMatrices& matrices, int flags);
    void SetupRenderWithFlags(GlobalShaderState& state, int flags) { SetupRender(state, GetMatrices(), flags); }
    void SetCurrentAndSetupRender(GlobalShaderState& state);
    // Clears the render rectangle by the clear flags (colour only: bit 1 alone).
    void ClearNoSkybox(bool colorOnly);
    // Clear mask of clear flags 1, 2, 3, 4: 7, 7, 6, 0 (7 for other values).
    static uint32_t ClearMaskForFlags(uint32_t clearFlags);
    void RenderSkybox();
    // GL.ClearWithSkybox: depth and stencil cleared when asked, then the skybox.
    static void ClearWithSkybox(bool clearDepth, Camera* camera);
    // The HDR the render uses: asked for, the default HDR format supported,
    // the deferred shading path only where the device lights it in HDR, and
    // (forward) without anti-aliasing.
    bool GetUsingHDR();
    bool IsStereoEnabled() const;
    Kyvex::Material* GetSkyboxMaterial() const;
    bool HasImageEffectTarget();
    int ImageEffectTargetAntiAliasing();
    bool NeedsIntermediateTarget(bool imageEffects);
    // The pixel rect, or the whole intermediate texture drawn into.
    Rectf GetRenderRectangle() const;
    bool IsRendering() const { return m_IsRendering; }
    bool IsRenderingStereo() const { return m_IsRenderingStereo; }
    RenderTexture* GetCurrentTarget() const { return m_CurrentTarget; }
    void SetCurrentTarget(RenderTexture* target) { m_CurrentTarget = target; }
    // Screen-space shadows can be collected for this camera's opaque pass:
    // a path other than deferred, a shadow service that collects them, no
    // replacement shader, a directional light with shadows among the cull
    // results, a positive shadow distance and a projection that is not oblique.
    bool CanCollectScreenSpaceShadows(const CullResults& cullResults);
    // The forward loop's opaque pass takes shadows: where the shadow service
    // collects screen-space masks, exactly when they can be collected; on a
    // device without that capability (OpenGL ES) the passes sample each
    // light's shadow map directly, so no directional light is needed, but the
    // other conditions hold alike.
    bool ConsidersForwardShadows(const CullResults& cullResults);
    // The shadow maps rendered for this camera's lights this frame.
    ShadowMapCache& GetShadowMapCache() { return *m_ShadowMapCache; }
    RenderLoop& GetRenderLoop() { return *m_RenderLoop; }
    void ExecuteCommandBuffers(int event);
    Shader* GetReplacementShader() const { return m_ReplacementShader; }

    // Up to 8 colour surfaces and a depth surface drawn into (the owner
    // textures own them); `texture` the target texture of the camera lists.
    static constexpr int kMaxTargetBuffers = 8;
    void SetTargetBuffers(RenderTexture* texture, int count, const RenderSurfaceHandle* colors,
                          RenderSurfaceHandle depth, RenderTexture* const* owners);
    int GetTargetBufferCount() const { return m_TargetColorBufferCount; }
    RenderSurfaceHandle GetTargetColorBuffer(int index) const { return m_TargetColorBuffers[index]; }
    RenderSurfaceHandle GetTargetDepthBuffer() const { return m_TargetDepthBuffer; }

    // End of a camera render: first the command buffers of the light of each
    // shadow-culling record of `cullResults` (when given), then the camera's
    // own, release their temporary render textures.
    void CleanupAfterRendering(const CullResults* cullResults);

private:
    void CullCameraLights(CullResults& results);
    // What any shadow pass of this camera needs: a path other than deferred,
    // no replacement shader, a positive shadow distance, a projection that is
    // not oblique.
    bool CanRenderShadows(const CullResults& cullResults);
    // The camera's shadow record, when its cull asks for shadow casters.
    void PrepareShadowCulling(CullResults& results);
    // One caster-culling record per shadow-casting visible light, culled on jobs.
    void ScheduleShadowCasterCulls(CullResults& results);
    // Gives the shadow-map cache's textures back to the pool.
    void ReleaseShadowMaps();
    void RenderInternal(CullResults& cullResults, GlobalShaderState& state, const CameraRenderMatrices& matrices,
                        int flags);
    void DoRender(CullResults& cullResults, int flags);
    void SetCameraShaderProps(const CameraRenderMatrices& matrices);
    void ActivateTarget();
    // Fills `texture` with what the camera would otherwise draw over.
    void FillFromTarget(RenderTexture& texture);
    void DirtyProjection() { m_ProjectionDirty = m_WorldToClipDirty = m_NonObliqueDirty = true; }
    void UpdateNonObliqueProjection();
    // The other camera's world pose (and scale and layer) onto this transform.
    void CopyPoseFrom(const Camera& other);
    // Off-screen and on-screen list membership follows the target texture.
    void ReRegisterWithRenderManager();

    // Serialized settings.
    uint32_t m_ClearFlags = kCameraClearSkybox;
    ColorRGBAf m_BackGroundColor;          // gamma space
    Rectf m_NormalizedViewPortRect;        // fraction of the target
    float m_NearClip = 0.3f, m_FarClip = 1000.0f;
    float m_FieldOfView = 60.0f;           // vertical, degrees
    bool m_Orthographic = false;
    float m_OrthographicSize = 5.0f;       // half the vertical extent
    float m_Depth = 0.0f;                  // drawing order, lower first
    uint32_t m_CullingMask = 0xFFFFFFFFu;  // layers drawn
    int m_RenderingPath = -1;              // -1 player setting, 0..3
    uint32_t m_TargetDisplay = 0;
    int m_TargetEye = 3;                   // 1 left, 2 right, 3 both
    bool m_HDR = false;
    bool m_OcclusionCulling = true;
    float m_StereoConvergence = 10.0f;
    float m_StereoSeparation = 0.022f;
    bool m_StereoMirrorMode = false;
    PPtr<RenderTexture> m_TargetTexture;

    // Run-time state.
    float m_LayerCullDistances[kLayerCount] = {};
    bool m_LayerCullSpherical = false;
    uint32_t m_SceneCullingValue = 1; // handed to scene culling unchanged
    uint32_t m_EventMask = 0xFFFFFFFFu;
    uint32_t m_DepthTextureMode = 0;
    int m_OpaqueSortMode = 0, m_TransparencySortMode = 0;
    Vector3f m_Velocity, m_LastPosition;
    bool m_IsCulling = false;
    Vector3f m_Position;
    Quaternionf m_Rotation;
    int m_TargetWidth = 0, m_TargetHeight = 0; // pixels; 0 = the screen
    float m_Aspect = 1.0f;
    Matrix4x4f m_WorldToCamera, m_Projection, m_WorldToClip, m_NonObliqueProjection;
    bool m_ViewDirty = true, m_ProjectionDirty = true, m_WorldToClipDirty = true, m_NonObliqueDirty = true;
    bool m_ViewImplicit = true, m_ProjectionImplicit = true, m_NonObliqueImplicit = true, m_AspectImplicit = true;

    CommandBufferEventLists m_RenderEvents;
    IntermediateRenderers m_IntermediateRenderers;

    // Render state.
    RenderLoop* m_RenderLoop = nullptr; // owned
    ShadowMapCache* m_ShadowMapCache; // own; made and destroyed with the camera
    RenderTexture* m_CurrentTarget = nullptr; // during a render
    RenderTexture* m_DepthTexture = nullptr;        // temporaries held for one render
    RenderTexture* m_DepthNormalsTexture = nullptr;
    Shader* m_ReplacementShader = nullptr;    // during a replacement render
    bool m_IsRendering = false, m_IsRenderingStereo = false, m_UsingHDR = false;
    RenderSurfaceHandle m_TargetColorBuffers[kMaxTargetBuffers] = {};
    RenderSurfaceHandle m_TargetDepthBuffer = nullptr;
    RenderTexture* m_TargetBufferOwners[kMaxTargetBuffers] = {};
    int m_TargetColorBufferCount = 1;
};
