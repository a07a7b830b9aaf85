#pragma once
// RenderManager: the registry of enabled cameras and the driver of a
// frame's camera rendering. Cameras sit in two lists in ascending depth
// (equal depths in the order they were added): those drawing to the screen
// and those drawing into a target texture. The player loop renders the
// off-screen list first, then the on-screen one; each camera is culled and
// then drawn through the render hook (the camera render loop installs it).
// While the lists are being rendered, additions and removals are queued and
// applied afterwards, removals first. Cameras are kept by instance ID: one
// destroyed meanwhile resolves to none and is skipped.
//
// One manager exists while the GraphicsSettings class is registered
// (its class hooks create and destroy it).
// Threading: main thread only. Ownership: the lists hold IDs only.
#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class Camera;
class Renderable;
struct CullResults;

// What the host tells about its displays, the camera render itself and the
// scripting layer's per-camera event.
struct RenderManagerHooks
{
    int (*displayCount)() = nullptr;                      // 1 when unset
    bool (*isDisplayActive)(uint32_t display) = nullptr;  // only display 0 when unset
    // Draws a culled camera (flags: CameraRenderFlags); nothing drawn when unset.
    void (*renderCamera)(Camera& camera, CullResults& results, int flags) = nullptr;
    // Scripts' OnPreCull event of a camera about to be culled; none when unset.
    void (*fireOnPreCull)(Camera& camera) = nullptr;
    // Runs a listed behaviour's OnRenderObject (its pending Start first);
    // the scripting layer installs it.
    void (*invokeOnRenderObject)(int behaviourInstanceID) = nullptr;
};
RenderManagerHooks& GetRenderManagerHooks();

constexpr int kCameraRenderSetupTargetAndViewport = 2;

class RenderManager
{
public:
    static void InitializeClass();
    static void CleanupClass();

    void AddCamera(Camera& camera);
    void RemoveCamera(Camera& camera);
    // Applies the edits queued while rendering: removals, then additions.
    void AddRemoveCamerasDelayed();

    void RenderOffscreenCameras();
    void RenderCameras();
    // Frames that render nothing: scene bounds up to date, one-frame
    // renderers of every camera cleared.
    void UpdateWithoutRendering();
    // Before rendering: queued renderers (pending ones too) enter or leave
    // the renderer scene and refresh their nodes.
    static void UpdateAllRenderers();
    // Every on-screen camera with an implicit aspect follows the screen.
    void UpdateAllCameraAspects();
    // The host gives up a display's surfaces: cameras drawing into them go
    // back to the main back buffer.
    void DetachCamerasFromSurfaces(RenderSurfaceHandle color, RenderSurfaceHandle depth);
    // The render texture of this instance ID released its surfaces (it was
    // released or is being destroyed): cameras drawing into it log an error
    // and go back to the screen.
    void OnRenderTextureReleased(int textureInstanceID);

    // The render-queue registry the loops walk in queue order; entries of
    // one queue keep the order they were added in.
    void AddRenderable(Renderable& renderable, int queue) { m_Renderables.emplace(queue, &renderable); }
    // Erases every entry of the renderable.
    void RemoveRenderable(Renderable& renderable);
    const std::multimap<int, Renderable*>& GetRenderables() const { return m_Renderables; }

    // Behaviours (by instance ID) whose script has OnRenderObject, called in
    // list order after each camera's flares. Removing one during the walk
    // skips it; adding one twice lists it once.
    void AddOnRenderObject(int behaviourInstanceID);
    void RemoveOnRenderObject(int behaviourInstanceID);
    void InvokeOnRenderObjectCallbacks();
    const std::list<int>& GetOnRenderObjectList() const { return m_OnRenderObject; }

    Camera* GetCurrentCamera() const;
    void SetCurrentCamera(Camera* camera);
    bool IsRendering() const { return m_InsideRenderOrCull; }

    // Instance IDs in rendering order.
    const std::list<int>& GetOnscreenCameras() const { return m_Cameras; }
    const std::list<int>& GetOffscreenCameras() const { return m_OffscreenCameras; }
    int GetAllCamerasCount() const { return static_cast<int>(m_Cameras.size() + m_OffscreenCameras.size()); }
    // Fills `out` with the on-screen then the off-screen cameras (null for a
    // destroyed one) and nulls the rest; answers the total. An array too
    // short leaves it untouched and sets `error` to the message scripts raise.
    int GetAllCameras(Camera** out, int capacity, std::string* error) const;

private:
    static void Insert(std::list<int>& cameras, Camera& camera);
    void RemoveCameraID(int id);
    void RenderCameraWithCull(Camera& camera);
    void RenderListedCamera(Camera& camera);

    int m_CurrentCameraID = 0;
    std::list<int> m_Cameras;
    std::list<int> m_OffscreenCameras;
    std::vector<int> m_CamerasToAdd;
    std::vector<int> m_CamerasToRemove;
    std::multimap<int, Renderable*> m_Renderables;
    std::list<int> m_OnRenderObject;
    std::list<int> m_OnRenderObjectWalk; // the part of the list not yet visited during a walk
    bool m_InsideRenderOrCull = false;
};

// The manager, or null outside its class's lifetime.
RenderManager* GetRenderManagerPtr();
RenderManager& GetRenderManager();
