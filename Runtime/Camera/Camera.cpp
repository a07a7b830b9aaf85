/*
 * Turns a camera's settings and pose into view, projection and clip matrices, and uses them to
 * convert points between world, screen, viewport and camera space. The matrices are cached behind
 * dirty flags: changes mark them stale and the getters rebuild them on demand, while a matrix set
 * by hand clears its implicit flag and is then returned as given until it is reset. The aspect
 * works alike, following the pixel rectangle until it is set explicitly. That rectangle, worked
 * out from the render target and the normalized viewport, also underlies the screen conversions.
 * The rest ties the camera to the render manager, serialization, clean-up and copying.
 */
#include "Runtime/Camera/Camera.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Foundation/Color/StoredColor.h"
#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/Foundation/Types/StoredBitField.h"
#include "Runtime/GfxDevice/CameraUtility.h"
#include "Runtime/Objects/ClassRegistration.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/Quality/QualitySettings.h"
#include "Runtime/Player/Transform/Transform.h"
#include "Runtime/Renderers/LOD/LODGroupManager.h"
#include "Runtime/Serialize/Transfer/FieldRenames.h"
#include "Runtime/Shaders/Textures/RenderTexture.h"
#include "Runtime/Shaders/Textures/Screen/ScreenManager.h"

namespace
{
constexpr UInt32 kHiddenInInspectorFlag = 0x800;

// The cast relies on InitializeClass registering this callback for the camera's own class ID.
void OnTransformChanged(Object* receiver, int, MessageData&) { static_cast<Camera*>(receiver)->TransformChanged(); }

// Without a hook one display is assumed, which leaves index 0 as the only valid target display.
int DisplayCount()
{
    const RenderManagerHooks& hooks = GetRenderManagerHooks();
    return hooks.displayCount != nullptr ? hooks.displayCount() : 1;
}
} // namespace

// The render loop receives *this before Reset has filled in the settings, so its constructor must
// not read them.
Camera::Camera(MemLabelIdentifier label, int mode)
    : Behaviour(label, mode), m_RenderEvents(kCameraEventCount), m_RenderLoop(new RenderLoop(*this)),
      m_ShadowMapCache(ShadowMapCache::Create())
{
    Reset();
}

// The camera owns both: the loop came from new and the cache from its factory, and each is given
// back the matching way.
Camera::~Camera()
{
    delete m_RenderLoop;
    ShadowMapCache::Destroy(m_ShadowMapCache);
}

void Camera::RegisterClass() { RegisterClassAfterBase<Camera, Behaviour>("Camera", false); }

void Camera::InitializeClass()
{
    // Data stored under the older field name still loads into the orthographic flag.
    RegisterFieldRename("Camera", "is ortho graphic", "orthographic");
    RegisterMessageCallback(kClassID, kOnTransformChanged, OnTransformChanged, kMessageParameterInt);
}

// Field names, order and alignment here make up the stored layout, so changing one of them affects
// how existing data is read.
template<class TransferFunction>
void Camera::Transfer(TransferFunction& transfer)
{
    Behaviour::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_ClearFlags, "m_ClearFlags", kHiddenInInspectorFlag);
    StoredColorRGBAf background{m_BackGroundColor};
    transfer.Transfer(background, "m_BackGroundColor", kHiddenInInspectorFlag);
    transfer.Transfer(m_NormalizedViewPortRect, "m_NormalizedViewPortRect");
    transfer.Transfer(m_NearClip, "near clip plane");
    transfer.Transfer(m_FarClip, "far clip plane");
    transfer.Transfer(m_FieldOfView, "field of view", kHiddenInInspectorFlag);
    transfer.Transfer(m_Orthographic, "orthographic");
    // Pads after the bool so that the float behind it starts on an aligned offset; the two bools
    // further down need the same.
    transfer.Align();
    transfer.Transfer(m_OrthographicSize, "orthographic size");
    transfer.Transfer(m_Depth, "m_Depth");
    StoredBitField cullingMask{m_CullingMask};
    transfer.Transfer(cullingMask, "m_CullingMask");
    transfer.Transfer(m_RenderingPath, "m_RenderingPath");
    transfer.Transfer(m_TargetTexture, "m_TargetTexture");
    transfer.Transfer(m_TargetDisplay, "m_TargetDisplay");
    transfer.Transfer(m_TargetEye, "m_TargetEye");
    transfer.Transfer(m_HDR, "m_HDR");
    transfer.Transfer(m_OcclusionCulling, "m_OcclusionCulling");
    transfer.Align();
    transfer.Transfer(m_StereoConvergence, "m_StereoConvergence");
    transfer.Transfer(m_StereoSeparation, "m_StereoSeparation");
    transfer.Transfer(m_StereoMirrorMode, "m_StereoMirrorMode");
}

KYVEX_IMPLEMENT_OBJECT_TRANSFERS(Camera)

void Camera::AwakeAfterLoad(int mode)
{
    Behaviour::AwakeAfterLoad(mode);
    // Loading may have changed fields of a camera the render manager already holds, so it is taken
    // out and added anew. With bit 0 of the mode set this is skipped.
    if ((mode & 1) == 0 && IsAddedToManager())
        ReRegisterWithRenderManager();
    // Loaded values are written straight into the fields, past the setters that would mark the
    // cached matrices stale, so it is done here.
    m_ViewDirty = m_WorldToClipDirty = true;
    DirtyProjection();
    UpdateImplicitAspect();
}

void Camera::ReRegisterWithRenderManager()
{
    if (RenderManager* manager = GetRenderManagerPtr())
    {
        manager->RemoveCamera(*this);
        manager->AddCamera(*this);
    }
}

void Camera::AddToManager()
{
    if (RenderManager* manager = GetRenderManagerPtr())
        manager->AddCamera(*this);
    UpdateImplicitAspect();
    Quaternionf rotation;
    // Motion starts from rest at the current pose, so a move made while the camera was out of the
    // manager does not count as velocity.
    GetWorldPose(m_LastPosition, rotation);
    m_Velocity = Vector3f(0.0f, 0.0f, 0.0f);
    // Displays count from 0: with one display a target of 1 is already out of range, and the
    // camera switches itself off.
    if (m_TargetDisplay >= static_cast<uint32_t>(DisplayCount()))
        SetEnabled(false);
}

void Camera::RemoveFromManager()
{
    if (RenderManager* manager = GetRenderManagerPtr())
        manager->RemoveCamera(*this);
}

// The texture's own surfaces are taken when it is activated; none means the
// back buffer.
void Camera::SetTargetTexture(RenderTexture* texture)
{
    const RenderSurfaceHandle color = nullptr;
    SetTargetBuffers(texture, 1, &color, nullptr, &texture);
}

RenderTexture* Camera::GetTargetTexture() const { return m_TargetTexture.Resolve(); }

// The parameter is really a pointer, so the caller's array must hold at least kLayerCount values.
void Camera::SetLayerCullDistances(const float distances[kLayerCount])
{
    std::copy(distances, distances + kLayerCount, m_LayerCullDistances);
}

// The game object's transform wins. The pose stored by SetWorldPose is used only when there is no
// game object or it has no transform.
void Camera::GetWorldPose(Vector3f& position, Quaternionf& rotation) const
{
    Kyvex::GameObject* gameObject = GetGameObject();
    if (auto* transform = gameObject != nullptr ? static_cast<Transform*>(gameObject->QueryTransform()) : nullptr)
    {
        transform->GetPositionAndRotation(position, rotation);
        return;
    }
    position = m_Position;
    rotation = m_Rotation;
}

// The cull results may be null, as when the camera is being destroyed; the camera's own
// temporaries are released either way.
void Camera::CleanupAfterRendering(const CullResults* cullResults)
{
    if (cullResults != nullptr)
        for (const ShadowCasterCullResult& shadows : cullResults->shadowCasterResults)
            if (shadows.lightCommandBuffers != nullptr)
                shadows.lightCommandBuffers->ReleaseTemporaries();
    m_RenderEvents.ReleaseTemporaries();
    m_RenderLoop->ReleaseTempTextures();
    ReleaseDepthTextures();
    // With stereo on, the shadow maps are kept past this clean-up.
    if (!IsStereoEnabled())
        ReleaseShadowMaps();
}

// The camera's own ties are undone first and the base class's clean-up runs last. There are no
// cull results to clean at this point, hence the null.
void Camera::CleanupBeforeDestroy()
{
    GetLODGroupManager().RemoveCamera(this);
    m_RenderEvents.RemoveAll();
    if (RenderTexture* target = GetTargetTexture())
        target->Release();
    CleanupAfterRendering(nullptr);
    Behaviour::CleanupBeforeDestroy();
}

namespace
{
// When the size of w is no greater than this, the divide by w is not attempted and the conversion
// takes its fallback.
constexpr float kWEpsilon = 1e-7f;

// Matrices are stored column by column: row r, column c is m[r + 4 * c]. The point (0, 0, 0, 1)
// therefore yields m[12], m[13], m[14], the translation.
Vector4f Multiply(const Matrix4x4f& m, const Vector4f& v)
{
    Vector4f r;
    r.x = m[0] * v.x + m[4] * v.y + m[8] * v.z + m[12] * v.w;
    r.y = m[1] * v.x + m[5] * v.y + m[9] * v.z + m[13] * v.w;
    r.z = m[2] * v.x + m[6] * v.y + m[10] * v.z + m[14] * v.w;
    r.w = m[3] * v.x + m[7] * v.y + m[11] * v.z + m[15] * v.w;
    return r;
}

// Zero gives 0 rather than a side, which lets CalculateObliqueMatrix stay on the centre line for a
// plane that does not tilt along that axis.
float Sign(float value) { return value > 0.0f ? 1.0f : (value < 0.0f ? -1.0f : 0.0f); }
} // namespace

// The implicit flags, the target texture and the culling mask are not assigned here.
void Camera::Reset()
{
    m_ClearFlags = kCameraClearSkybox;
    m_BackGroundColor = ColorRGBAf(49.0f / 255.0f, 77.0f / 255.0f, 121.0f / 255.0f, 5.0f / 255.0f);
    m_NormalizedViewPortRect = Rectf(0.0f, 0.0f, 1.0f, 1.0f);
    m_NearClip = 0.3f;
    m_FarClip = 1000.0f;
    m_FieldOfView = 60.0f;
    m_Orthographic = false;
    m_OrthographicSize = 5.0f;
    m_Depth = 0.0f;
    m_RenderingPath = -1;
    m_TargetDisplay = 0;
    m_TargetEye = 3;
    m_HDR = false;
    m_Aspect = 1.0f;
    m_OpaqueSortMode = m_TransparencySortMode = 0;
    m_ViewDirty = true;
    DirtyProjection();
}

// The near plane is corrected before the far plane, because the far limit builds on it: a
// perspective camera with near 0 and far 0 ends up with 0.01 and 0.02. Orthographic cameras may
// keep a zero or negative near distance, as their projection does not divide by depth.
void Camera::CheckConsistency()
{
    Behaviour::CheckConsistency();
    SetRenderingPath(m_RenderingPath);
    // Values other than 1, 2 and 3 become 3, which is also the default.
    if (m_TargetEye != 1 && m_TargetEye != 2)
        m_TargetEye = 3;
    if (!m_Orthographic && m_NearClip < 0.01f)
        m_NearClip = 0.01f;
    if (m_FarClip < m_NearClip + 0.01f)
        m_FarClip = m_NearClip + 0.01f;
}

void Camera::SetRenderingPath(int path)
{
    // Clamps to -1 through 3: -5 becomes -1 and 7 becomes 3.
    m_RenderingPath = path < -1 ? -1 : (path > 3 ? 3 : path);
}

// From here on a new viewport or target size leaves the aspect alone, until ResetAspect hands it
// back.
void Camera::SetAspect(float aspect)
{
    m_Aspect = aspect;
    DirtyProjection();
    m_AspectImplicit = false;
}

void Camera::SetNormalizedViewportRect(const Rectf& rect)
{
    m_NormalizedViewPortRect = rect;
    // An aspect set by hand survives the new rectangle. Otherwise it follows: the left half of a
    // 1920 by 1080 target gives 960 / 1080, about 0.89.
    if (m_AspectImplicit)
        ResetAspect();
}

void Camera::ResetAspect()
{
    Rectf pixels = GetPixelRect();
    // An empty rectangle has height 0, so the aspect falls back to 1 instead of dividing by zero.
    m_Aspect = pixels.height != 0.0f ? pixels.width / pixels.height : 1.0f;
    DirtyProjection();
    m_AspectImplicit = true;
}

void Camera::SetWorldPose(const Vector3f& position, const Quaternionf& rotation)
{
    m_Position = position;
    m_Rotation = rotation;
    // The clip matrix contains the view, so both are marked; with the view alone marked,
    // GetWorldToClipMatrix would keep returning the old product.
    m_ViewDirty = m_WorldToClipDirty = true;
}

void Camera::SetTargetSurfaceSize(int width, int height)
{
    m_TargetWidth = width;
    m_TargetHeight = height;
    if (m_AspectImplicit)
        ResetAspect();
}

const Matrix4x4f& Camera::GetWorldToCameraMatrix()
{
    // A view set by hand is returned untouched. The rebuilt one uses position and rotation only,
    // so a scaled transform does not scale the view.
    if (m_ViewImplicit && m_ViewDirty)
    {
        // The camera looks down its -z in view space: flip the z row.
        Vector3f position;
        Quaternionf rotation;
        GetWorldPose(position, rotation);
        m_WorldToCamera.SetTRInverse(position, rotation);
        for (int column = 0; column < 4; ++column)
            m_WorldToCamera.Get(2, column) = -m_WorldToCamera.Get(2, column);
        m_ViewDirty = false;
    }
    return m_WorldToCamera;
}

// For an orthographic camera the size is half the visible height: size 5 with aspect 2 spans -10
// to 10 across and -5 to 5 up. The perspective branch ignores the size and uses the field of view.
Matrix4x4f Camera::GetProjectionMatrixWithNearFar(float zNear, float zFar) const
{
    Matrix4x4f projection;
    if (m_Orthographic)
        projection.SetOrtho(-m_OrthographicSize * m_Aspect, m_OrthographicSize * m_Aspect, -m_OrthographicSize,
                            m_OrthographicSize, zNear, zFar);
    else
        projection.SetPerspective(m_FieldOfView, m_Aspect, zNear, zFar);
    return projection;
}

const Matrix4x4f& Camera::GetProjectionMatrix()
{
    if (m_ProjectionImplicit && m_ProjectionDirty)
    {
        m_Projection = GetProjectionMatrixWithNearFar(m_NearClip, m_FarClip);
        m_ProjectionDirty = false;
    }
    return m_Projection;
}

const Matrix4x4f& Camera::GetWorldToClipMatrix()
{
    if (m_WorldToClipDirty)
    {
        // The view stands on the right because it applies to a point first. Both getters refresh
        // their own caches, but this product is renewed only if its own flag is set, so a change
        // to either factor must set it.
        m_WorldToClip = GetProjectionMatrix() * GetWorldToCameraMatrix();
        m_WorldToClipDirty = false;
    }
    return m_WorldToClip;
}

// Inverted anew on each call. Since the view looks down -z, column 2 of the result points
// backwards, and the conversions below negate it to get the forward direction.
Matrix4x4f Camera::GetCameraToWorldMatrix()
{
    Matrix4x4f result;
    Matrix4x4f::InvertFull(GetWorldToCameraMatrix(), result);
    return result;
}

// The view no longer follows the pose after this, and GetCameraToWorldMatrix reports the position
// held in the matrix, not the transform's.
void Camera::SetWorldToCameraMatrix(const Matrix4x4f& matrix)
{
    m_WorldToCamera = matrix;
    m_ViewImplicit = false;
    m_WorldToClipDirty = true;
}

void Camera::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    m_Projection = matrix;
    m_ProjectionImplicit = false;
    m_WorldToClipDirty = true;
    // These are the x and y terms of the depth row. A tilted near plane makes them non-zero, so
    // only an untilted matrix becomes the base for GetProjectionMatrixWithNear; otherwise the
    // earlier base stays.
    if (matrix[2] == 0.0f && matrix[6] == 0.0f)
    {
        m_NonObliqueProjection = matrix;
        m_NonObliqueImplicit = false;
    }
}

void Camera::ResetWorldToCameraMatrix()
{
    m_ViewImplicit = true;
    m_ViewDirty = m_WorldToClipDirty = true;
}

// Both projections go back to being built from the settings, including the base kept by an earlier
// SetProjectionMatrix.
void Camera::ResetProjectionMatrix()
{
    m_ProjectionImplicit = m_NonObliqueImplicit = true;
    DirtyProjection();
}

// Copies the matrices as they stand, without refreshing them, so some may be stale;
// RestoreMatrices allows for that.
Camera::SavedMatrices Camera::SaveMatrices() const
{
    return SavedMatrices{m_WorldToCamera,  m_Projection,         m_NonObliqueProjection,
                         m_ViewImplicit, m_ProjectionImplicit, m_NonObliqueImplicit};
}

void Camera::RestoreMatrices(const SavedMatrices& saved)
{
    m_WorldToCamera = saved.view;
    m_Projection = saved.projection;
    m_NonObliqueProjection = saved.nonObliqueProjection;
    m_ViewImplicit = saved.viewImplicit;
    m_ProjectionImplicit = saved.projectionImplicit;
    m_NonObliqueImplicit = saved.nonObliqueImplicit;
    // Settings or pose may have changed since the save, so everything is marked stale. Matrices
    // set by hand are not lost by this, because their getters rebuild only while the implicit flag
    // is also set.
    m_ViewDirty = m_ProjectionDirty = m_WorldToClipDirty = m_NonObliqueDirty = true;
}

// Reads the near distance out of a projection set by hand. The near plane is row 3 plus row 2, and
// its constant divided by the length of its normal is the distance. For near 1 and far 3, m[10] is
// -2, m[11] is -1 and m[14] is -3, giving 3 / 3 = 1. A skewed or implicit projection answers with
// the setting instead.
float Camera::GetProjectionNear()
{
    const Matrix4x4f& m = GetProjectionMatrix();
    bool skewed = m.Get(0, 1) != 0.0f || m.Get(0, 2) != 0.0f || m.Get(1, 0) != 0.0f || m.Get(1, 2) != 0.0f ||
                  m.Get(2, 0) != 0.0f || m.Get(2, 1) != 0.0f;
    if (m_ProjectionImplicit || skewed)
        return m_NearClip;
    return -(m[15] + m[14]) / Magnitude(Vector3f(m[3] + m[2], m[7] + m[6], m[11] + m[10]));
}

// The far plane is row 3 minus row 2. With the numbers used for the near plane, that is 3 / 1 = 3.
float Camera::GetProjectionFar()
{
    const Matrix4x4f& m = GetProjectionMatrix();
    bool skewed = m.Get(0, 1) != 0.0f || m.Get(0, 2) != 0.0f || m.Get(1, 0) != 0.0f || m.Get(1, 2) != 0.0f ||
                  m.Get(2, 0) != 0.0f || m.Get(2, 1) != 0.0f;
    if (m_ProjectionImplicit || skewed)
        return m_FarClip;
    return (m[15] - m[14]) / Magnitude(Vector3f(m[3] - m[2], m[7] - m[6], m[11] - m[10]));
}

// Kept apart from m_Projection, so that an oblique matrix set by hand does not replace the
// untilted one.
void Camera::UpdateNonObliqueProjection()
{
    if (m_NonObliqueImplicit && m_NonObliqueDirty)
    {
        m_NonObliqueProjection = GetProjectionMatrixWithNearFar(m_NearClip, m_FarClip);
        m_NonObliqueDirty = false;
    }
}

Matrix4x4f Camera::GetProjectionMatrixWithNear(float zNear)
{
    UpdateNonObliqueProjection();
    if (m_NonObliqueImplicit)
        return GetProjectionMatrixWithNearFar(zNear, m_FarClip);
    // Rebuild the stored frustum at the new near distance.
    const Matrix4x4f& m = m_NonObliqueProjection;
    // A frustum widens in proportion to distance, so its edges scale with the near distance. m[0]
    // gives the width and m[8] the sideways shift: with m_NearClip 1, m[0] 1 and m[8] 0 the edges
    // are -1 and 1, and a new near of 2 makes them -2 and 2. m_NearClip cancels out of the edges,
    // so it need not match the stored matrix, but it must not be 0.
    float scale = zNear / m_NearClip;
    float width = 2.0f * m_NearClip / m[0], height = 2.0f * m_NearClip / m[5];
    float left = scale * width * (0.5f * (m[8] + 1.0f) - 1.0f), right = scale * width * 0.5f * (m[8] + 1.0f);
    float bottom = scale * height * (0.5f * (m[9] + 1.0f) - 1.0f), top = scale * height * 0.5f * (m[9] + 1.0f);
    Matrix4x4f result;
    result.SetFrustum(left, right, top, bottom, zNear, m_FarClip);
    return result;
}

// Returns the current projection with its near plane moved onto the given camera-space plane. Only
// the depth row changes, so points keep their place on screen. The result is not stored; it takes
// effect through SetProjectionMatrix.
Matrix4x4f Camera::CalculateObliqueMatrix(const Vector4f& plane)
{
    Matrix4x4f projection = GetProjectionMatrix(), inverse;
    Matrix4x4f::InvertFull(projection, inverse);
    // The far-side clip point towards which the plane faces, brought back to camera space. Its
    // clip w is 1 by construction.
    Vector4f q = Multiply(inverse, Vector4f(Sign(plane.x), Sign(plane.y), 1.0f, 1.0f));
    const float along = plane.x * q.x + plane.y * q.y + plane.z * q.z + plane.w * q.w;
    // A plane through the far corner's direction gives no usable near plane;
    // the projection stays as it is rather than filling with infinities.
    if (along == 0.0f)
        return projection;
    // Scaled so that the plane gives 2 at q. The far plane is twice row 3 minus the new plane,
    // which at q is 2 * 1 - 2 = 0, so it passes through that point.
    float scale = 2.0f / along;
    const float c[4] = {plane.x * scale, plane.y * scale, plane.z * scale, plane.w * scale};
    // The near plane is row 3 plus row 2, so storing the plane minus row 3 makes that sum the
    // plane itself.
    for (int column = 0; column < 4; ++column)
        projection.Get(2, column) = c[column] - projection.Get(3, column);
    return projection;
}

Rectf Camera::GetPixelRect() const
{
    float width = static_cast<float>(m_TargetWidth), height = static_cast<float>(m_TargetHeight);
    const RenderSurfaceBase* surface = m_TargetColorBuffers[0];
    // Sources of the size, in order: the target texture, a first colour buffer that is not the
    // back buffer, the size given to SetTargetSurfaceSize, and the screen if that size is 0 by 0.
    if (const RenderTexture* target = GetTargetTexture())
    {
        width = static_cast<float>(target->GetWidth());
        height = static_cast<float>(target->GetHeight());
    }
    else if (surface != nullptr && !surface->backBuffer)
    {
        width = static_cast<float>(surface->width);
        height = static_cast<float>(surface->height);
    }
    else if (m_TargetWidth == 0 && m_TargetHeight == 0)
        if (const ScreenManager* screen = GetScreenManagerPtr())
        {
            width = static_cast<float>(screen->GetWidth());
            height = static_cast<float>(screen->GetHeight());
        }
    const Rectf& v = m_NormalizedViewPortRect;
    // The rectangle is cut to the target. A viewport with x 0.5 and width 1 on 800 pixels would
    // run from 400 to 1200 and is cut to a width of 400; one wholly outside ends with size 0, not
    // a negative one.
    float x0 = std::max(v.x * width, 0.0f), y0 = std::max(v.y * height, 0.0f);
    float x1 = std::min((v.x + v.width) * width, width), y1 = std::min((v.y + v.height) * height, height);
    return Rectf(x0, y0, std::max(x1 - x0, 0.0f), std::max(y1 - y0, 0.0f));
}

// World and screen conversions work in this integer rectangle, while the viewport ones use the
// fractional GetPixelRect.
RectInt Camera::GetScreenViewportRect() const { return RoundRectToInt(GetPixelRect()); }

bool Camera::IsValidToRender() const
{
    const Rectf& v = m_NormalizedViewPortRect;
    // The viewport must have some size and overlap the unit square. Writing the test as a negated
    // whole also turns down NaN values, since comparisons with NaN are false.
    if (!(v.width > 1e-5f && v.height > 1e-5f && v.x < 1.0f && v.x + v.width > 0.0f && v.y < 1.0f &&
          v.y + v.height > 0.0f && m_FarClip > m_NearClip))
        return false;
    if (m_Orthographic)
        return std::fabs(m_OrthographicSize) >= 1e-6f;
    // A perspective frustum needs a near plane in front of the camera and an angle that is not
    // zero. Only the magnitude of the angle counts, as with the orthographic size above.
    return m_NearClip > 0.0f && std::fabs(m_FieldOfView) >= 1e-6f;
}

// The z of the result is the distance along the viewing direction in world units, not a depth
// buffer value. The flag says only that the divide by w was possible: a point behind the camera
// also sets it and comes back with a negative z.
Vector3f Camera::WorldToScreenPoint(const Vector3f& p, bool* visible)
{
    Vector4f clip = Multiply(GetWorldToClipMatrix(), Vector4f(p.x, p.y, p.z, 1.0f));
    bool inFront = std::fabs(clip.w) > kWEpsilon;
    if (visible != nullptr)
        *visible = inFront;
    if (!inFront)
        return Vector3f(0.0f, 0.0f, 0.0f);
    RectInt viewport = GetScreenViewportRect();
    Matrix4x4f cameraToWorld = GetCameraToWorldMatrix();
    // Maps -1 to 1 onto the viewport: with x 0 and width 800, a clip ratio of 0.5 lands at 1.5 *
    // 800 * 0.5 = 600.
    return Vector3f(viewport.x + (clip.x / clip.w + 1.0f) * viewport.width * 0.5f,
                    viewport.y + (clip.y / clip.w + 1.0f) * viewport.height * 0.5f,
                    -Dot(p - cameraToWorld.GetPosition(), cameraToWorld.GetAxis(2)));
}

// Takes z as the wanted distance in front of the camera. It finds one point on the pixel's line of
// sight and then moves it to that distance. On failure the result is the zero vector, which only
// the flag tells apart from a real point.
Vector3f Camera::ScreenToWorldPoint(const Vector3f& screen, bool* ok)
{
    if (ok != nullptr)
        *ok = false;
    RectInt viewport = GetScreenViewportRect();
    // The depth of 0.95 just picks a point within the clip range; the steps below replace it with
    // the requested distance.
    Vector4f ndc((screen.x - viewport.x) * 2.0f / viewport.width - 1.0f,
                 (screen.y - viewport.y) * 2.0f / viewport.height - 1.0f, 0.95f, 1.0f);
    Matrix4x4f clipToWorld;
    Matrix4x4f::InvertFull(GetWorldToClipMatrix(), clipToWorld);
    Vector4f world = Multiply(clipToWorld, ndc);
    if (std::fabs(world.w) <= kWEpsilon)
        return Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f point(world.x / world.w, world.y / world.w, world.z / world.w);
    Matrix4x4f cameraToWorld = GetCameraToWorldMatrix();
    Vector3f position = cameraToWorld.GetPosition(), zAxis = cameraToWorld.GetAxis(2);
    float depth = -Dot(point - position, zAxis);
    // A point level with the camera has no usable depth to scale by, and the division further down
    // would blow up.
    if (std::fabs(depth) < 1e-6f)
        return Vector3f(0.0f, 0.0f, 0.0f);
    if (ok != nullptr)
        *ok = true;
    // A last row of 0, 0, 0, 1 means the inverse does no perspective divide, so the lines of sight
    // are parallel. The test reads the matrix, not the setting, so it also covers projections set
    // by hand.
    bool orthographic = clipToWorld.Get(3, 0) == 0.0f && clipToWorld.Get(3, 1) == 0.0f &&
                        clipToWorld.Get(3, 2) == 0.0f && clipToWorld.Get(3, 3) == 1.0f;
    // Parallel rays: slide along the view axis. Going from depth 5 to 10 adds -5 times the
    // backward axis, which is 5 units forward.
    if (orthographic)
        return point + zAxis * (depth - screen.z);
    // Rays meet at the camera, so the offset from it grows with depth: from 5 to 10 it doubles.
    return position + (point - position) * (screen.z / depth);
}

// The ray starts on the near plane, not at the camera. If a conversion fails it falls back to the
// camera position with the world's +z as direction.
Ray Camera::ScreenPointToRay(const Vector2f& screen)
{
    bool ok = false;
    Vector3f origin = ScreenToWorldPoint(Vector3f(screen.x, screen.y, m_NearClip), &ok);
    Matrix4x4f cameraToWorld = GetCameraToWorldMatrix();
    if (!ok)
        return Ray(cameraToWorld.GetPosition(), Vector3f(0.0f, 0.0f, 1.0f));
    if (m_Orthographic)
        return Ray(origin, Normalize(-cameraToWorld.GetAxis(2)));
    // A second point on the same line of sight, 1000 units deeper; the difference is normalized,
    // so only its direction matters.
    Vector3f far = ScreenToWorldPoint(Vector3f(screen.x, screen.y, m_NearClip + 1000.0f), &ok);
    if (!ok)
        return Ray(cameraToWorld.GetPosition(), Vector3f(0.0f, 0.0f, 1.0f));
    return Ray(origin, Normalize(far - origin));
}

Vector3f Camera::WorldToViewportPoint(const Vector3f& p)
{
    Vector3f screen = WorldToScreenPoint(p);
    return ScreenToViewportPoint(screen);
}

// The inverse of the mapping in ViewportToWorldPoint; z passes through unchanged as a distance.
// With the rectangle starting at 400 and 400 wide, screen x 600 becomes 0.5.
Vector3f Camera::ScreenToViewportPoint(const Vector3f& screen) const
{
    Rectf pixels = GetPixelRect();
    return Vector3f((screen.x - pixels.x) / pixels.width, (screen.y - pixels.y) / pixels.height, screen.z);
}

// Does not ask for the success flag, so a failed conversion shows up as the zero vector.
Vector3f Camera::ViewportToWorldPoint(const Vector3f& v)
{
    Rectf pixels = GetPixelRect();
    return ScreenToWorldPoint(Vector3f(pixels.x + v.x * pixels.width, pixels.y + v.y * pixels.height, v.z));
}

Vector3f Camera::ViewportToCameraPoint(const Vector3f& v)
{
    // The view ray through the viewport point, from the near to the far
    // plane, at the distance v.z from the camera: x and y scale with depth.
    Matrix4x4f inverse;
    Matrix4x4f::InvertFull(GetProjectionMatrix(), inverse);
    const Vector4f nearPoint = Multiply(inverse, Vector4f(2.0f * v.x - 1.0f, 2.0f * v.y - 1.0f, -1.0f, 1.0f));
    const Vector4f farPoint = Multiply(inverse, Vector4f(2.0f * v.x - 1.0f, 2.0f * v.y - 1.0f, 1.0f, 1.0f));
    // Covers both divides by w and the division by the clip range below; the fallback is a point
    // straight ahead.
    if (std::fabs(nearPoint.w) <= kWEpsilon || std::fabs(farPoint.w) <= kWEpsilon || m_FarClip == m_NearClip)
        return Vector3f(0.0f, 0.0f, v.z);
    // Not clamped, so distances outside the clip range extrapolate along the ray. With near 1 and
    // far 11, a z of 6 gives 0.5. The result keeps z positive in front of the camera, unlike the
    // view matrix's -z.
    const float t = (v.z - m_NearClip) / (m_FarClip - m_NearClip);
    const float nx = nearPoint.x / nearPoint.w, ny = nearPoint.y / nearPoint.w;
    return Vector3f(nx + (farPoint.x / farPoint.w - nx) * t, ny + (farPoint.y / farPoint.w - ny) * t, v.z);
}

void Camera::CopyFrom(const Camera* other)
{
    if (other == nullptr)
    {
        ErrorString("Camera to copy from must not be null");
        return;
    }
    // Settings, pose, matrices and their flags; the skybox's non-oblique
    // projection, the command buffers and one-frame renderers stay.
    Matrix4x4f nonOblique = m_NonObliqueProjection;
    bool nonObliqueDirty = m_NonObliqueDirty, nonObliqueImplicit = m_NonObliqueImplicit;
    m_ClearFlags = other->m_ClearFlags;
    m_BackGroundColor = other->m_BackGroundColor;
    m_NormalizedViewPortRect = other->m_NormalizedViewPortRect;
    m_NearClip = other->m_NearClip;
    m_FarClip = other->m_FarClip;
    m_FieldOfView = other->m_FieldOfView;
    m_Orthographic = other->m_Orthographic;
    m_OrthographicSize = other->m_OrthographicSize;
    m_Depth = other->m_Depth;
    m_CullingMask = other->m_CullingMask;
    m_EventMask = other->m_EventMask;
    m_RenderingPath = other->m_RenderingPath;
    m_TargetDisplay = other->m_TargetDisplay;
    m_TargetEye = other->m_TargetEye;
    m_HDR = other->m_HDR;
    m_OcclusionCulling = other->m_OcclusionCulling;
    m_StereoConvergence = other->m_StereoConvergence;
    m_StereoSeparation = other->m_StereoSeparation;
    m_StereoMirrorMode = other->m_StereoMirrorMode;
    // Comes before the matrices and flags are copied, because setting the pose marks this camera's
    // view stale; the copied flags must have the last word.
    CopyPoseFrom(*other);
    // The target as it is, buffers and all; the lists of the render manager
    // are left as they are.
    m_TargetTexture = other->m_TargetTexture;
    m_CurrentTarget = other->m_CurrentTarget;
    // The handles are copied, not the surfaces, so both cameras now refer to the same targets.
    std::copy(other->m_TargetColorBuffers, other->m_TargetColorBuffers + kMaxTargetBuffers, m_TargetColorBuffers);
    std::copy(other->m_TargetBufferOwners, other->m_TargetBufferOwners + kMaxTargetBuffers, m_TargetBufferOwners);
    m_TargetColorBufferCount = other->m_TargetColorBufferCount;
    m_TargetDepthBuffer = other->m_TargetDepthBuffer;
    std::copy(other->m_LayerCullDistances, other->m_LayerCullDistances + kLayerCount, m_LayerCullDistances);
    m_LayerCullSpherical = other->m_LayerCullSpherical;
    m_SceneCullingValue = other->m_SceneCullingValue;
    // Size and aspect are assigned directly, because SetTargetSurfaceSize could recompute the
    // aspect halfway through the copy.
    m_TargetWidth = other->m_TargetWidth;
    m_TargetHeight = other->m_TargetHeight;
    m_Aspect = other->m_Aspect;
    m_Velocity = other->m_Velocity;
    m_LastPosition = other->m_LastPosition;
    m_DepthTextureMode = other->m_DepthTextureMode;
    m_OpaqueSortMode = other->m_OpaqueSortMode;
    m_TransparencySortMode = other->m_TransparencySortMode;
    // Each matrix travels with its dirty flag, so one that was stale in the source is still
    // rebuilt here before use.
    m_WorldToCamera = other->m_WorldToCamera;
    m_Projection = other->m_Projection;
    m_WorldToClip = other->m_WorldToClip;
    m_ViewDirty = other->m_ViewDirty;
    m_ProjectionDirty = other->m_ProjectionDirty;
    m_WorldToClipDirty = other->m_WorldToClipDirty;
    m_ViewImplicit = other->m_ViewImplicit;
    m_ProjectionImplicit = other->m_ProjectionImplicit;
    m_AspectImplicit = other->m_AspectImplicit;
    // Put back at the end, so that steps above such as the pose copy leave no trace on them.
    m_NonObliqueProjection = nonOblique;
    m_NonObliqueDirty = nonObliqueDirty;
    m_NonObliqueImplicit = nonObliqueImplicit;
}

void Camera::CopyPoseFrom(const Camera& other)
{
    Vector3f position;
    Quaternionf rotation;
    other.GetWorldPose(position, rotation);
    rotation = Normalize(rotation);
    Kyvex::GameObject* gameObject = GetGameObject();
    auto* transform = gameObject != nullptr ? static_cast<Transform*>(gameObject->QueryTransform()) : nullptr;
    Kyvex::GameObject* otherObject = other.GetGameObject();
    auto* otherTransform = otherObject != nullptr ? static_cast<Transform*>(otherObject->QueryTransform()) : nullptr;
    // With no transform of its own, the camera keeps the pose in its fields, where GetWorldPose
    // looks for it.
    if (transform == nullptr)
    {
        SetWorldPose(position, rotation);
        return;
    }
    // Scale and layer exist only on a source with a transform; otherwise the target keeps its own.
    // The scale is the local one, while position and rotation are copied in world space.
    if (otherTransform != nullptr)
    {
        transform->SetLocalScale(otherTransform->GetLocalScale());
        gameObject->SetLayer(otherObject->GetLayer());
    }
    transform->SetPosition(position);
    transform->SetRotation(rotation);
}

void Camera::GetShadowDistanceAndFar(float& shadowDistance, float& farDistance) const
{
    const QualitySettings* quality = GetQualitySettingsPtr();
    const float qualityDistance = quality != nullptr ? quality->GetShadowDistance() : 0.0f;
    farDistance = m_FarClip;
    // Shadows never reach past the far plane: far 1000 with a quality distance of 150 gives 150,
    // and far 100 gives 100. Without quality settings the distance is at most 0.
    shadowDistance = std::min(m_FarClip, qualityDistance);
}

// Measures between the two ends of the viewport's y edge, placed at the far distance, so it works
// for both projection kinds. An orthographic camera of size 5 and aspect 2 gives 20 at any far
// distance, while a perspective width grows with it.
float Camera::GetFarPlaneWorldWidth()
{
    const Rectf pixels = GetPixelRect();
    const Vector3f left = ScreenToWorldPoint(Vector3f(pixels.x, pixels.y, m_FarClip));
    const Vector3f right = ScreenToWorldPoint(Vector3f(pixels.x + pixels.width, pixels.y, m_FarClip));
    return Magnitude(right - left);
}
