#pragma once
// UI::CanvasManager: the single owner of the drawable canvases' order. It
// keeps the list of top-level canvases (root canvases and nested canvases
// that override sorting), the renderers of each canvas that changed since
// the canvas was last rebuilt, and the functions the player loop calls each
// frame: screen-canvas update, camera-canvas placement, will-render (the
// managed event, then every canvas's rebuild), world and camera submission
// and overlay drawing; plus the callback an explicit camera render runs.
//
// Order of the list: overlay canvases ascend by their sorting canvas's
// sorting order (later insertions after earlier ones of equal order); the
// other modes are appended. A re-sort orders the render modes among
// themselves (overlay, camera, world), overlay canvases by sorting order,
// camera canvases farther plane first, keeping equal canvases in place.
//
// Threading: main thread only. Ownership: plain pointers; canvases and
// renderers take themselves out when they go away.
#include <cstdint>
#include <map>
#include <vector>

#include "Runtime/Foundation/Math/Vector2.h"

class Camera;

namespace UI
{
class Canvas;

// A renderer waiting to write its changes into its canvas's elements. It
// knows the dirty list that holds it, so that joining and leaving cost no
// search and no allocation.
class CanvasSyncTarget
{
public:
    virtual void SyncRenderElements() = 0;

protected:
    ~CanvasSyncTarget() = default;

private:
    friend class CanvasManager;
    Canvas* m_QueuedIn = nullptr;  // the canvas whose dirty list holds it; null when none
    uint32_t m_QueuedAt = 0;       // its place in that list
};

class CanvasManager
{
public:
    void AddCanvas(Canvas& canvas);
    void RemoveCanvas(Canvas& canvas);
    void DirtyAllCanvases();
    unsigned GetRenderOrder(const Canvas& canvas) const;
    void SortCanvases();
    const std::vector<Canvas*>& GetCanvases() const { return m_Canvases; }

    void AddDirtyRenderer(Canvas* canvas, CanvasSyncTarget& renderer);
    void RemoveDirtyRenderer(Canvas* canvas, CanvasSyncTarget& renderer);
    bool HasDirtyRenderers(Canvas& canvas) const;
    void SyncDirtyRenderers(Canvas* canvas);

    // The frame hooks.
    static void UpdateScreenCanvases();
    static void PlaceCameraCanvases();
    static void WillRenderCanvases();
    static void SubmitWorldCanvases();
    static void SubmitCameraCanvases();
    static void DrawOverlayCanvases();
    static void RenderCanvasesForCamera(Camera* camera);

    // Made by the Canvas class's initialisation: fills the six hook slots and
    // registers the per-camera callback. Destroyed by its clean-up.
    static void Create();
    static void Destroy();

private:
    // A canvas's renderers to sync, each once; a renderer that left is null.
    struct DirtyList
    {
        std::vector<CanvasSyncTarget*> renderers;
        uint32_t live = 0;
    };
    void Unqueue(CanvasSyncTarget& renderer);
    // Forgets every list, telling its renderers.
    void ForgetDirtyLists();

    std::vector<Canvas*> m_Canvases;
    std::map<Canvas*, DirtyList> m_DirtyRenderers;
};

// The screen's size in pixels (0 x 0 without a screen).
Vector2f GetScreenSizeInPixels();

// Null outside the Canvas class's lifetime.
CanvasManager* GetCanvasManagerPtr();
CanvasManager& GetCanvasManager();
}
