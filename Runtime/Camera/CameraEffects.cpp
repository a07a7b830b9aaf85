// The camera's image filters, the command buffers it runs at its events and
// its renders into the six faces of a cubemap.
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/GfxDevice/CameraUtility.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuCaps.h"
#include "Runtime/Shaders/GlobalShaderState.h"
#include "Runtime/Shaders/Textures/Cubemap.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Shaders/Textures/RenderTexture.h"
#include "Runtime/Shaders/Textures/SharedTextureData.h"
#include "Runtime/Shaders/Textures/TempRenderTexturePool.h"

// Filters are kept by the camera's render loop, whose RenderImageFilters runs them at the end of
// RenderInternal.
void Camera::AddImageFilter(const ImageFilter& filter) { m_RenderLoop->GetImageFilters().AddImageFilter(filter); }

void Camera::RemoveImageFilter(Behaviour* behaviour, ImageFilterCallback callback)
{
    m_RenderLoop->GetImageFilters().RemoveImageFilter(behaviour, callback);
}

// Reached through the executeCommandBuffers entry of the camera render services, so
// Camera::ExecuteCommandBuffers does not depend on it directly.
void ExecuteCameraCommandBuffers(Camera& camera, int event)
{
    ExecuteCommandBuffers(camera.GetCommandBuffers(), event, GetGlobalShaderState());
}

namespace
{
// View rotations of the six cube faces (+X, -X, +Y, -Y, +Z, -Z), one row
// a vector.
constexpr float kCubeFaceRows[6][3][3] = {
    {{0, 0, -1}, {0, -1, 0}, {-1, 0, 0}}, {{0, 0, 1}, {0, -1, 0}, {1, 0, 0}},  {{1, 0, 0}, {0, 0, 1}, {0, -1, 0}},
    {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}},   {{1, 0, 0}, {0, -1, 0}, {0, 0, -1}}, {{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}},
};

// Writes only the upper 3x3 part; the fourth row and column keep what the default constructor gave
// them, and the product with the translation relies on that. Face 0, for example, takes world +X
// (1, 0, 0) to (0, 0, -1), which is straight ahead for a view that looks down its negative Z axis.
Matrix4x4f CubeFaceRotation(int face)
{
    Matrix4x4f rotation;
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            rotation.Get(row, column) = kCubeFaceRows[face][row][column];
    return rotation;
}

void LogCubemapError(const char* message, int instanceID)
{
    LogMessage(message, 0, __FILE__, __LINE__, kLogModeError, instanceID);
}
} // namespace

// Draws the chosen faces one after another into a square temporary and copies each into the
// texture: by read-back into a Cubemap, by blit into a cube render texture. The camera's own field
// of view, aspect, path and target are borrowed for this and put back afterwards. False means that
// nothing was drawn.
bool Camera::RenderToCubemap(Texture* texture, int faceMask,
                             const std::function<void(CullResults&, int face)>& afterCull)
{
    GfxDevice& device = GetGfxDevice();
    Cubemap* cubemap = texture != nullptr && texture->IsDerivedFromClassID(Cubemap::kClassID)
                           ? static_cast<Cubemap*>(texture)
                           : nullptr;
    RenderTexture* cubeTarget = texture != nullptr && texture->IsDerivedFromClassID(RenderTexture::kClassID)
                                    ? static_cast<RenderTexture*>(texture)
                                    : nullptr;
    int format;
    if (cubemap != nullptr)
    {
        // The faces arrive through ReadPixels, which needs the cubemap's pixels to be accessible
        // on the CPU.
        if (!cubemap->IsReadable())
        {
            LogCubemapError("Unable to render to cubemap, make sure it's marked as'Readable'", 0);
            return false;
        }
        const SharedTextureData* data = cubemap->GetImageData();
        if (data != nullptr && data->GetFormat() != kTexFormatRGB24 && data->GetFormat() != kTexFormatARGB32)
        {
            LogCubemapError("Unsupported cubemap format - needs to be ARGB32 or RGB24", GetInstanceID());
            return false;
        }
        format = device.GetDefaultRenderTextureFormat();
    }
    else if (cubeTarget != nullptr)
    {
        if (cubeTarget->GetDimension() != kTexDimCube)
        {
            LogCubemapError("Render texture must be a cubemap", GetInstanceID());
            return false;
        }
        format = cubeTarget->GetColorFormat();
    }
    else
    {
        LogCubemapError("A valid Cubemap texture or render texture must be provided", GetInstanceID());
        return false;
    }
    const GpuCaps& caps = GetGpuCaps();
    if (!caps.hasRenderToTexture || !caps.hasRenderToCubemap || GetRenderTexturePool() == nullptr)
        return false;
    // Faces reach a cube render texture through the blit copy: without it
    // nothing could be rendered, which must not pass for success.
    Kyvex::Material* blitCopy = cubeTarget != nullptr ? ImageFilters::GetBlitCopyMaterial() : nullptr;
    if (cubeTarget != nullptr && blitCopy == nullptr)
        return false;

    // Only a frame begun here is ended here, so every return from this point on has to repeat the
    // test.
    const bool beganFrame = !device.IsInsideFrame();
    if (beganFrame)
        device.BeginFrame();
    if (!device.IsValidState())
    {
        if (beganFrame)
            device.EndFrame();
        return false;
    }
    RenderManager::UpdateAllRenderers();
    const int size = texture->GetDataWidth();
    TempRenderTexturePool& pool = *GetRenderTexturePool();
    RenderTexture* temporary = pool.GetTempBuffer(size, size, 2, format, 0, kTempBufferReadWriteDefault, 1);
    if (temporary == nullptr)
    {
        LogCubemapError("Error while rendering to cubemap - failed to get temporary render texture", GetInstanceID());
        if (beganFrame)
            device.EndFrame();
        return false;
    }

    // The state around the faces.
    RenderManager* manager = GetRenderManagerPtr();
    Camera* savedCamera = manager != nullptr ? manager->GetCurrentCamera() : nullptr;
    RenderTexture* savedActive = RenderTexture::GetActive();
    const RectInt savedViewport = device.GetViewport();
    const int savedPath = m_RenderingPath;
    const float savedAspect = m_Aspect, savedFov = m_FieldOfView;
    // Kept beside the value, because restoring an implicit aspect with SetAspect would freeze it
    // at its present number.
    const bool savedAspectImplicit = m_AspectImplicit;
    RenderTexture* savedTarget = GetTargetTexture();
    {
        // Holds the device matrices for this block, which ends before the temporary goes back to
        // the pool.
        SavedDeviceMatrices savedMatrices(device);
        if (manager != nullptr)
            manager->SetCurrentCamera(this);
        // With a square aspect, 90 degrees makes each face reach exactly 45 degrees to either side
        // (tan 45 = 1), so the six faces meet without gap or overlap.
        SetFov(90.0f);
        SetTargetTexture(temporary);
        SetAspect(1.0f);
        // Paths 2 and 3, the deferred ones, fall back to forward for the faces; 0 and 1 stay as
        // they are.
        if (CalculateRenderingPath() > 1)
            m_RenderingPath = 1;
        // The face rotations have determinant +1, while an ordinary view matrix contains a Z
        // mirror, so the winding of triangles is reversed during the faces.
        device.SetUserBackfaceMode(true);
        Vector3f position;
        Quaternionf rotation;
        // Only the position is used below. The camera's own rotation is ignored, so the faces are
        // aligned with the world axes.
        GetWorldPose(position, rotation);
        Matrix4x4f translation;
        translation.SetTranslate(-position);
        GlobalShaderState& state = GetGlobalShaderState();
        for (int face = 0; face < 6; ++face)
        {
            // One bit a face: a mask of 5 (binary 101) draws faces 0 and 2, which are +X and +Y.
            if ((faceMask & (1 << face)) == 0)
                continue;
            // Needed for each face, since the copy of the previous one may have left the cube
            // target active.
            RenderTexture::SetActive(temporary, 0, -1, 0);
            SetWorldToCameraMatrix(CubeFaceRotation(face) * translation);
            CullResults cullResults;
            CullWithReplacement(nullptr, "", cullResults);
            // The caller may adjust the culled set here, after culling and before anything is
            // drawn from it.
            if (afterCull)
                afterCull(cullResults, face);
            RenderInternal(cullResults, state, GetMatrices(), kRenderFlagStandalone | kRenderFlagSetupTargetAndViewport);
            if (cubemap != nullptr)
            {
                RenderTexture::SetActive(temporary, 0, -1, 0);
                cubemap->ReadPixels(face, 0, 0, size, size, 0, 0, device.GetInvertProjectionMatrix(), false);
            }
            else
            {
                RenderTexture::SetActive(cubeTarget, 0, face, 0);
                ImageFilters::BlitWithMaterial(temporary, cubeTarget, *blitCopy, -1, false, face);
            }
            // RenderInternal syncs on its full path but not on its early returns, and the results
            // die at the end of this iteration.
            cullResults.SyncJobs();
        }
        m_RenderingPath = savedPath;
        ResetWorldToCameraMatrix();
        SetFov(savedFov);
        if (savedAspectImplicit)
            ResetAspect();
        else
            SetAspect(savedAspect);
        SetTargetTexture(savedTarget);
        RenderTexture::SetActive(savedActive, 0, -1, 0);
        device.SetViewport(savedViewport);
        if (manager != nullptr)
            manager->SetCurrentCamera(savedCamera);
        device.SetUserBackfaceMode(false);
    }
    // Released only after the saved target is active again, so the pool never takes back a texture
    // still being drawn into.
    pool.ReleaseTempBuffer(temporary);
    if (cubemap != nullptr)
    {
        cubemap->SetColorSpace(1);
        cubemap->Apply(true, false);
    }
    if (beganFrame)
        device.EndFrame();
    return true;
}
