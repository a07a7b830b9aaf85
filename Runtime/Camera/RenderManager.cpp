/*
 * Keeps the on-screen and off-screen cameras in depth order and renders either list, culling and
 * drawing one camera at a time. The lists hold instance IDs that are resolved at each use, so a
 * destroyed camera gives null instead of a dangling pointer. While a list is being rendered,
 * additions and removals wait in two queues that are replayed after the walk. The manager also
 * walks the render-object callbacks and answers the render-texture code's questions about the
 * current camera through hooks. It exists only between InitializeClass and CleanupClass.
 */
#include "Runtime/Camera/RenderManager.h"

#include <algorithm>

#include "Runtime/Player/ModuleInterfaces.h"
#include "Runtime/Camera/Effects/Halos.h"
#include "Runtime/Camera/Effects/CubemapFilters.h"
#include "Runtime/Camera/Effects/ImageFilters.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/Lighting/RendererScene.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Shaders/Textures/RenderTexture.h"

namespace
{
RenderManager* gRenderManager = nullptr;

// The class test guards the cast: an ID that belongs to a loaded object of another class gives
// null, as does one with no loaded object.
Camera* ResolveCamera(int instanceID)
{
    Object* object = FindLoadedObject(instanceID);
    return object != nullptr && object->IsDerivedFromClassID(Camera::kClassID) ? static_cast<Camera*>(object) : nullptr;
}

void Erase(std::vector<int>& ids, int id) { ids.erase(std::remove(ids.begin(), ids.end(), id), ids.end()); }

bool IsDisplayActive(uint32_t display)
{
    const RenderManagerHooks& hooks = GetRenderManagerHooks();
    // Without a hook, display 0 alone counts as active.
    return hooks.isDisplayActive != nullptr ? hooks.isDisplayActive(display) : display == 0;
}

// The camera being rendered, or none.
Camera* CameraBeingRendered() { return gRenderManager != nullptr ? gRenderManager->GetCurrentCamera() : nullptr; }

// One of the current camera's rectangles; false without a current camera.
bool CurrentCameraRect(Rectf& rect, Rectf (Camera::*which)() const)
{
    const Camera* camera = CameraBeingRendered();
    if (camera == nullptr)
        return false;
    rect = (camera->*which)();
    return true;
}
} // namespace

RenderManagerHooks& GetRenderManagerHooks()
{
    static RenderManagerHooks hooks;
    return hooks;
}

RenderManager* GetRenderManagerPtr() { return gRenderManager; }
// Dereferences without a test, so it may be called only while the manager exists;
// GetRenderManagerPtr is for callers that cannot be sure.
RenderManager& GetRenderManager() { return *gRenderManager; }

void RenderManager::InitializeClass()
{
    gRenderManager = new RenderManager();
    // The hooks outlive the manager unless cleared, so CleanupClass resets each one set here.
    GetRenderTextureCameraHooks().surfacesReleased = [](int textureInstanceID) {
        if (gRenderManager != nullptr)
            gRenderManager->OnRenderTextureReleased(textureInstanceID);
    };
    // The back buffer's viewport is the current camera's pixel rectangle.
    GetRenderTextureCameraHooks().currentCameraPixelRect = [](Rectf& rect) {
        return CurrentCameraRect(rect, &Camera::GetPixelRect);
    };
    // Grab passes copy what the current camera has drawn into its target.
    GetRenderTextureCameraHooks().currentCameraRenderRect = [](Rectf& rect) {
        return CurrentCameraRect(rect, &Camera::GetRenderRectangle);
    };
    // Grab passes of an HDR camera take HDR textures.
    GetRenderTextureCameraHooks().currentCameraHDR = [] {
        Camera* camera = CameraBeingRendered();
        return camera != nullptr && camera->GetUsingHDR();
    };
    // Temporary textures of "camera size" take the current camera's pixel viewport.
    GetRenderTextureCameraHooks().currentCameraViewportSize = [](int& width, int& height) {
        Camera* camera = CameraBeingRendered();
        if (camera == nullptr)
            return false;
        // Both sizes are written only on success; with no current camera the caller's values stay
        // as they were.
        const RectInt viewport = camera->GetScreenViewportRect();
        width = viewport.width;
        height = viewport.height;
        return true;
    };
    CreateHaloManager();
}

void RenderManager::CleanupClass()
{
    // The hooks go first, so that nothing released during the clean-up below calls back into a
    // manager about to be deleted.
    GetRenderTextureCameraHooks().surfacesReleased = nullptr;
    GetRenderTextureCameraHooks().currentCameraViewportSize = nullptr;
    GetRenderTextureCameraHooks().currentCameraPixelRect = nullptr;
    GetRenderTextureCameraHooks().currentCameraRenderRect = nullptr;
    GetRenderTextureCameraHooks().currentCameraHDR = nullptr;
    ImageFilters::ForgetBlitCopyMaterial();
    ForgetCubemapFilterMaterials();
    DestroyHaloManager();
    delete gRenderManager;
    gRenderManager = nullptr;
}

void RenderManager::Insert(std::list<int>& cameras, Camera& camera)
{
    const float depth = camera.GetDepth();
    // Finds the first camera of greater depth, so equal depths keep their order of insertion.
    // Adding depth 1 to 0, 1, 2 places it just before the 2. IDs that no longer resolve are
    // stepped over, and with no greater depth the camera goes to the end.
    auto position = std::find_if(cameras.begin(), cameras.end(), [depth](int id) {
        Camera* other = ResolveCamera(id);
        return other != nullptr && other->GetDepth() > depth;
    });
    cameras.insert(position, camera.GetInstanceID());
}

void RenderManager::AddCamera(Camera& camera)
{
    const int id = camera.GetInstanceID();
    // The lists are being iterated, so the change is only noted. Dropping a pending removal makes
    // the latest request win. A camera queued twice does no harm, since the replay takes it out of
    // the lists before inserting it.
    if (m_InsideRenderOrCull)
    {
        Erase(m_CamerasToRemove, id);
        m_CamerasToAdd.push_back(id);
        return;
    }
    Erase(m_CamerasToAdd, id);
    Erase(m_CamerasToRemove, id);
    // Leaving both lists first makes this call serve as a move as well: a camera whose depth or
    // target has changed ends up once, in the right list and place.
    m_Cameras.remove(id);
    m_OffscreenCameras.remove(id);
    Insert(camera.GetTargetTextureInstanceID() != 0 ? m_OffscreenCameras : m_Cameras, camera);
}

void RenderManager::RemoveCamera(Camera& camera) { RemoveCameraID(camera.GetInstanceID()); }

// By ID, so that a camera destroyed while queued still leaves the lists.
void RenderManager::RemoveCameraID(int id)
{
    Erase(m_CamerasToAdd, id);
    Erase(m_CamerasToRemove, id);
    // Erasing now could invalidate the iterator of the loop that is rendering, so the ID stays
    // listed until the replay.
    if (m_InsideRenderOrCull)
        m_CamerasToRemove.push_back(id);
    else
    {
        m_Cameras.remove(id);
        m_OffscreenCameras.remove(id);
    }
    // With no on-screen camera left, the current ID becomes 0. A deferred removal passes here
    // again on replay, when the ID has left the lists.
    if (m_CurrentCameraID == id)
        m_CurrentCameraID = m_Cameras.empty() ? 0 : m_Cameras.front();
}

void RenderManager::AddRemoveCamerasDelayed()
{
    // The queues are emptied into locals because the calls below edit those same queues. The two
    // requests above cancel each other's entries, so an ID waits in at most one queue.
    std::vector<int> removals, additions;
    removals.swap(m_CamerasToRemove);
    additions.swap(m_CamerasToAdd);
    for (int id : removals)
        RemoveCameraID(id);
    for (int id : additions)
        if (Camera* camera = ResolveCamera(id))
            AddCamera(*camera);
}

void RenderManager::RemoveRenderable(Renderable& renderable)
{
    // The map is keyed by queue, so the search is by pointer over all entries and removes the
    // object from each queue it was added under.
    std::erase_if(m_Renderables, [&renderable](const auto& entry) { return entry.second == &renderable; });
}

void RenderManager::AddOnRenderObject(int behaviourInstanceID)
{
    // Removing first keeps an ID listed once; adding it again moves it to the end.
    RemoveOnRenderObject(behaviourInstanceID);
    m_OnRenderObject.push_back(behaviourInstanceID);
}

void RenderManager::RemoveOnRenderObject(int behaviourInstanceID)
{
    m_OnRenderObject.remove(behaviourInstanceID);
    // During a walk the ID may still be waiting here. Without this line a behaviour removed by an
    // earlier callback would still be invoked.
    m_OnRenderObjectWalk.remove(behaviourInstanceID);
}

// Each entry goes back onto the list before its behaviour runs, so the list
// is whole after the walk whatever the behaviours do to it.
void RenderManager::InvokeOnRenderObjectCallbacks()
{
    // Moves the whole list into the walk list. A behaviour added by a callback joins the other
    // list and so waits for the next walk.
    m_OnRenderObjectWalk.splice(m_OnRenderObjectWalk.end(), m_OnRenderObject);
    const auto invoke = GetRenderManagerHooks().invokeOnRenderObject;
    while (!m_OnRenderObjectWalk.empty())
    {
        const int id = m_OnRenderObjectWalk.front();
        // Splicing moves the node itself, so nothing is copied or allocated. With A and B waiting,
        // A is back on the list while its callback runs and B is still in the walk, where a
        // removal can reach it.
        m_OnRenderObject.splice(m_OnRenderObject.end(), m_OnRenderObjectWalk, m_OnRenderObjectWalk.begin());
        if (invoke != nullptr)
            invoke(id);
    }
}

Camera* RenderManager::GetCurrentCamera() const { return ResolveCamera(m_CurrentCameraID); }

void RenderManager::SetCurrentCamera(Camera* camera) { m_CurrentCameraID = camera ? camera->GetInstanceID() : 0; }

// Cull, then draw unless the cull switched the camera off (the render cleans
// up after itself); the cull results wait for their jobs before they go.
void RenderManager::RenderCameraWithCull(Camera& camera)
{
    // A stereo camera goes through StereoRender, and the cull results below are not created for
    // it.
    if (camera.GetEnabled() && camera.IsStereoEnabled())
    {
        camera.StereoRender(kCameraRenderSetupTargetAndViewport);
        return;
    }
    CullResults results;
    if (camera.GetEnabled())
        camera.Cull(results);
    const RenderManagerHooks& hooks = GetRenderManagerHooks();
    if (camera.GetEnabled() && hooks.renderCamera != nullptr)
        hooks.renderCamera(camera, results, kCameraRenderSetupTargetAndViewport);
    // Runs on every path that created results, including the one where the camera was switched off
    // and nothing was drawn.
    results.SyncJobs();
}

// The renderer scene takes its node order from the occlusion data first,
// and the removals it deferred meanwhile apply once the camera is drawn.
void RenderManager::RenderListedCamera(Camera& camera)
{
    RendererScene& scene = GetRendererScene();
    scene.RebuildIfNeeded();
    RenderCameraWithCull(camera);
    scene.ProcessPendingRemovals();
}

void RenderManager::RenderOffscreenCameras()
{
    // From here until the flag clears, AddCamera and RemoveCameraID only queue, which keeps this
    // loop's iterator valid whatever a camera's render triggers.
    m_InsideRenderOrCull = true;
    for (int id : m_OffscreenCameras)
    {
        Camera* camera = ResolveCamera(id);
        SetCurrentCamera(camera);
        if (camera != nullptr)
            RenderListedCamera(*camera);
    }
    // The flag must be down before the replay; otherwise each replayed request would go straight
    // back into its queue.
    m_InsideRenderOrCull = false;
    AddRemoveCamerasDelayed();
}

void RenderManager::RenderCameras()
{
    m_InsideRenderOrCull = true;
    for (int id : m_Cameras)
    {
        Camera* camera = ResolveCamera(id);
        // Display 0 is drawn without asking. A camera on an inactive display is skipped before it
        // becomes current, so the current camera stays the previous one.
        if (camera != nullptr && camera->GetTargetDisplay() != 0 && !IsDisplayActive(camera->GetTargetDisplay()))
            continue;
        SetCurrentCamera(camera);
        if (camera != nullptr)
            RenderListedCamera(*camera);
    }
    m_InsideRenderOrCull = false;
    AddRemoveCamerasDelayed();
}

void RenderManager::UpdateWithoutRendering()
{
    GetRendererScene().UpdateDirtyBounds();
    // No camera draws on this path, so the intermediate renderers of both lists are cleared here.
    for (const std::list<int>* cameras : {&m_OffscreenCameras, &m_Cameras})
        for (int id : *cameras)
            if (Camera* camera = ResolveCamera(id))
                camera->GetIntermediateRenderers().Clear(0);
}

void RenderManager::UpdateAllRenderers()
{
    // Particle renderers read the particles their systems' jobs write.
    if (IParticleSystem* particles = GetIParticleSystem())
        particles->SyncJobs();
    Renderer::UpdateAllRenderers(true);
}

void RenderManager::UpdateAllCameraAspects()
{
    // Only the on-screen list is updated; cameras with a target texture keep their aspect.
    for (int id : m_Cameras)
        if (Camera* camera = ResolveCamera(id))
            camera->UpdateImplicitAspect();
}

void RenderManager::DetachCamerasFromSurfaces(RenderSurfaceHandle color, RenderSurfaceHandle depth)
{
    // The initializer list holds copies: SetTargetTexture edits the lists.
    for (const std::list<int>& cameras : {m_Cameras, m_OffscreenCameras})
        for (int id : cameras)
        {
            Camera* camera = ResolveCamera(id);
            if (camera == nullptr)
                continue;
            // Null handles are excluded on both sides of the test, or a camera without a depth or
            // colour buffer would match a null argument and lose its target.
            bool uses = depth != nullptr && camera->GetTargetDepthBuffer() == depth;
            for (int i = 0; i < camera->GetTargetBufferCount() && !uses; ++i)
                uses = color != nullptr && camera->GetTargetColorBuffer(i) == color;
            if (uses)
                camera->SetTargetTexture(nullptr);
        }
}

void RenderManager::OnRenderTextureReleased(int textureInstanceID)
{
    // An ID of 0 means "no target texture" in AddCamera, so it names no texture that a camera
    // could be using.
    if (textureInstanceID == 0)
        return;
    const std::list<int> offscreen = m_OffscreenCameras; // SetTargetTexture edits the list
    for (int id : offscreen)
    {
        Camera* camera = ResolveCamera(id);
        if (camera == nullptr || camera->GetTargetTextureInstanceID() != textureInstanceID)
            continue;
        ErrorStringObject("Releasing render texture that is set as Camera.targetTexture!", camera->GetInstanceID());
        camera->SetTargetTexture(nullptr);
    }
}

int RenderManager::GetAllCameras(Camera** out, int capacity, std::string* error) const
{
    const int total = GetAllCamerasCount();
    // A short array is left untouched, and the return value tells the caller the size needed: 3
    // cameras with capacity 2 set the error and return 3.
    if (capacity < total)
    {
        if (error != nullptr)
            *error = "Passed in array to fill with cameras is to small to hold the number of cameras. Use "
                     "Camera.allCamerasCount to get the needed size.";
        return total;
    }
    int index = 0;
    for (const std::list<int>* cameras : {&m_Cameras, &m_OffscreenCameras})
        for (int id : *cameras)
            out[index++] = ResolveCamera(id);
    // On-screen cameras come first, then off-screen ones, and the spare slots are nulled. With 3
    // cameras and capacity 5, slots 3 and 4 become null and 3 is returned. A listed ID that no
    // longer resolves also leaves a null, among the filled slots.
    std::fill(out + index, out + capacity, nullptr);
    return total;
}
