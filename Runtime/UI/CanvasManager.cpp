/*
 * Keeps the ordered list of canvases and, per canvas, a queue of renderers waiting to sync, and
 * drives the canvases through the stages of a frame. Create makes the one manager and puts the
 * static stage functions into the player loop's hook slots; each stage walks a copy of the list
 * and picks canvases by render mode. A queued renderer records its canvas and its slot in that
 * canvas's queue, so the queue and those two fields must change together. The stages tolerate a
 * missing manager, while GetCanvasManager needs Create to have run.
 */
#include "Runtime/UI/CanvasManager.h"

#include <algorithm>

#include "Runtime/Foundation/Init/GlobalCallbacks.h"
#include "Runtime/GfxDevice/CameraUtility.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/PlayerLoopServices.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/GlobalShaderState.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Player/Transform/Transform.h"
#include "Runtime/UI/Canvas.h"

namespace UI
{
namespace
{
CanvasManager* gManager = nullptr;

// Depth compare functions of the UI shaders: overlays ignore the depth buffer.
constexpr float kZTestLessEqual = 4.0f;
constexpr float kZTestAlways = 8.0f;

void SetGUIZTestMode(float mode)
{
    // Looked up once, on the first call; later calls reuse the index.
    static const FastPropertyName name("kyvex_GUIZTestMode");
    if (Quillform::PropertySheet* sheet = GetGlobalShaderState().properties)
        sheet->SetFloat(name.index, mode);
}

// Orders compare as signed 16-bit values, so 40000 would count as -25536 and sort before 0.
int SortingOrderOf(const Canvas& canvas) { return int16_t(canvas.GetSortingOrder()); }

// Render modes in the order a re-sort groups them.
int ModeRank(CanvasRenderMode mode)
{
    switch (mode)
    {
    case kRenderModeOverlay: return 0;
    case kRenderModeCamera: return 1;
    default: return 2;
    }
}

// A strict weak order: render mode first, then the mode's own key.
bool SortsBefore(const Canvas* a, const Canvas* b)
{
    // Cameras sort by descending plane distance, so a canvas at 100 comes before one at 10. World
    // canvases compare equal among themselves, which leaves their order to the stable sort.
    const CanvasRenderMode modeA = a->GetRenderMode(), modeB = b->GetRenderMode();
    if (modeA != modeB)
        return ModeRank(modeA) < ModeRank(modeB);
    if (modeA == kRenderModeOverlay)
        return SortingOrderOf(*a) < SortingOrderOf(*b);
    if (modeA == kRenderModeCamera)
        return a->GetPlaneDistance() > b->GetPlaneDistance();
    return false;
}

// Runs `visit` on every listed canvas of the render mode, in list order.
template<class Visit>
void ForEachCanvasOfMode(CanvasRenderMode mode, Visit visit)
{
    if (gManager == nullptr)
        return;
    // Iterates over a copy, so a visit that adds or removes canvases does not invalidate the loop.
    for (Canvas* canvas : std::vector<Canvas*>(gManager->GetCanvases()))
        if (canvas->GetRenderMode() == mode)
            visit(*canvas);
}
} // namespace

Vector2f GetScreenSizeInPixels()
{
    const PlayerLoopServices& screen = GetPlayerLoopServices();
    // A dimension whose callback is not set counts as 0.
    return Vector2f(screen.getScreenWidth ? float(screen.getScreenWidth()) : 0.0f,
                    screen.getScreenHeight ? float(screen.getScreenHeight()) : 0.0f);
}

CanvasManager* GetCanvasManagerPtr() { return gManager; }
CanvasManager& GetCanvasManager() { return *gManager; }

void CanvasManager::AddCanvas(Canvas& canvas)
{
    auto place = m_Canvases.end();
    if (canvas.GetRenderMode() == kRenderModeOverlay)
    {
        const int order = SortingOrderOf(canvas);
        // Stops at the first strictly greater order, so equal orders keep their order of arrival:
        // adding 5 to 0, 5, 9 gives 0, 5, 5, 9 with the new one third. Canvases of the other modes
        // go to the end.
        place = std::find_if(m_Canvases.begin(), m_Canvases.end(),
                             [order](const Canvas* listed) { return SortingOrderOf(*listed) > order; });
    }
    m_Canvases.insert(place, &canvas);
}

void CanvasManager::RemoveCanvas(Canvas& canvas)
{
    auto found = std::find(m_Canvases.begin(), m_Canvases.end(), &canvas);
    if (found != m_Canvases.end())
        m_Canvases.erase(found);
    auto dirty = m_DirtyRenderers.find(&canvas);
    if (dirty == m_DirtyRenderers.end())
        return;
    // Discarded unsynced.
    for (CanvasSyncTarget* renderer : dirty->second.renderers)
        if (renderer)
            renderer->m_QueuedIn = nullptr;
    m_DirtyRenderers.erase(dirty);
}

void CanvasManager::DirtyAllCanvases()
{
    for (Canvas* canvas : m_Canvases)
        canvas->SetDirty(kHierarchyDirty);
}

unsigned CanvasManager::GetRenderOrder(const Canvas& canvas) const
{
    // A canvas that is not listed gets the list's size, one past the last valid place.
    return unsigned(std::find(m_Canvases.begin(), m_Canvases.end(), &canvas) - m_Canvases.begin());
}

void CanvasManager::SortCanvases() { std::stable_sort(m_Canvases.begin(), m_Canvases.end(), SortsBefore); }

void CanvasManager::AddDirtyRenderer(Canvas* canvas, CanvasSyncTarget& renderer)
{
    // Queuing again on the same canvas does nothing, and a null canvas leaves an existing queue
    // place as it is. A renderer waiting on another canvas is taken out there first, so it is in
    // one queue at most.
    if (canvas == nullptr || renderer.m_QueuedIn == canvas)
        return;
    if (renderer.m_QueuedIn)
        Unqueue(renderer);
    DirtyList& list = m_DirtyRenderers[canvas];
    renderer.m_QueuedIn = canvas;
    // Taken before the push, so it is the index the renderer is about to get.
    renderer.m_QueuedAt = uint32_t(list.renderers.size());
    list.renderers.push_back(&renderer);
    ++list.live;
}

void CanvasManager::Unqueue(CanvasSyncTarget& renderer)
{
    auto found = m_DirtyRenderers.find(renderer.m_QueuedIn);
    if (found != m_DirtyRenderers.end())
    {
        // The slot is emptied rather than erased, because erasing would shift later renderers away
        // from their recorded m_QueuedAt. Removing B from A, B, C leaves A, null, C with live at
        // 2.
        found->second.renderers[renderer.m_QueuedAt] = nullptr;
        --found->second.live;
    }
    renderer.m_QueuedIn = nullptr;
}

// Wherever the renderer waits: it may have moved to another canvas since.
void CanvasManager::RemoveDirtyRenderer(Canvas* canvas, CanvasSyncTarget& renderer)
{
    if (canvas != nullptr && renderer.m_QueuedIn)
        Unqueue(renderer);
}

bool CanvasManager::HasDirtyRenderers(Canvas& canvas) const
{
    auto found = m_DirtyRenderers.find(&canvas);
    // The live count decides, not the list's size: a list may hold only emptied slots, and a
    // synced canvas keeps its entry.
    return found != m_DirtyRenderers.end() && found->second.live != 0;
}

void CanvasManager::SyncDirtyRenderers(Canvas* canvas)
{
    if (canvas == nullptr)
        return;
    auto found = m_DirtyRenderers.find(canvas);
    if (found == m_DirtyRenderers.end())
        return;
    // A sync may schedule again; those wait for the next update.
    std::vector<CanvasSyncTarget*> renderers;
    renderers.swap(found->second.renderers);
    found->second.live = 0;
    // All marks are cleared before the first sync. Were a later renderer still marked, queuing it
    // during a sync would be ignored, or would unqueue it by an index into the list just swapped
    // out.
    for (CanvasSyncTarget* renderer : renderers)
        if (renderer)
            renderer->m_QueuedIn = nullptr;
    for (CanvasSyncTarget* renderer : renderers)
        if (renderer)
            renderer->SyncRenderElements();
    // The next frame's list reuses the memory.
    renderers.clear();
    // Only when no sync queued anything; otherwise the swap would throw away the new entries.
    if (found->second.renderers.empty())
        found->second.renderers.swap(renderers);
}

void CanvasManager::ForgetDirtyLists()
{
    for (auto& [canvas, list] : m_DirtyRenderers)
        for (CanvasSyncTarget* renderer : list.renderers)
            if (renderer)
                renderer->m_QueuedIn = nullptr;
    m_DirtyRenderers.clear();
}

void CanvasManager::UpdateScreenCanvases()
{
    if (gManager == nullptr)
        return;
    for (Canvas* canvas : std::vector<Canvas*>(gManager->m_Canvases))
        canvas->UpdateCanvasRectTransform(false);
}

void CanvasManager::PlaceCameraCanvases()
{
    ForEachCanvasOfMode(kRenderModeCamera, [](Canvas& canvas) {
        // The transform change is sent only when the placement reports a nonzero change.
        if (const unsigned changed = canvas.PlaceInFrontOfCamera())
            static_cast<Transform*>(canvas.GetGameObject()->QueryTransform())->SendTransformChanged(changed);
    });
}

void CanvasManager::WillRenderCanvases()
{
    // Sent before the batches are updated, so that changes made by the callback can still go into
    // them. It is sent even when there is no manager.
    if (auto sendWillRender = GetPlayerLoopServices().sendWillRenderCanvases)
        sendWillRender();
    if (gManager == nullptr)
        return;
    for (Canvas* canvas : std::vector<Canvas*>(gManager->m_Canvases))
        canvas->UpdateBatches(false);
}

void CanvasManager::SubmitWorldCanvases()
{
    SetGUIZTestMode(kZTestLessEqual);
    // One counter runs by reference through all canvases of the pass, starting at 0 for each pass.
    uint16_t counter = 0;
    ForEachCanvasOfMode(kRenderModeWorld, [&counter](Canvas& canvas) { canvas.SubmitBatches(nullptr, counter); });
}

void CanvasManager::SubmitCameraCanvases()
{
    SetGUIZTestMode(kZTestLessEqual);
    uint16_t counter = 0;
    ForEachCanvasOfMode(kRenderModeCamera,
                        [&counter](Canvas& canvas) { canvas.SubmitBatches(canvas.GetWorldCamera(), counter); });
}

void CanvasManager::DrawOverlayCanvases()
{
    const Vector2f screen = GetScreenSizeInPixels();
    if (GfxDevice* device = GetGfxDeviceNoCheck())
        device->SetViewport(RoundRectToInt(Rectf(0, 0, screen.x, screen.y)));
    // The mode is global shader state shared by all passes, so each pass sets it before its
    // canvases draw or submit.
    SetGUIZTestMode(kZTestAlways);
    ForEachCanvasOfMode(kRenderModeOverlay, [](Canvas& canvas) { canvas.DrawOverlayBatches(); });
}

void CanvasManager::RenderCanvasesForCamera(Camera* camera)
{
    SetGUIZTestMode(kZTestLessEqual);
    if (gManager == nullptr)
        return;
    // World canvases and those of this camera share one counter, in list order; overlays are left
    // out.
    uint16_t counter = 0;
    for (Canvas* canvas : std::vector<Canvas*>(gManager->m_Canvases))
    {
        const CanvasRenderMode mode = canvas->GetRenderMode();
        if (mode == kRenderModeWorld || (mode == kRenderModeCamera && canvas->GetWorldCamera() == camera))
            canvas->SubmitBatches(camera, counter);
    }
}

void CanvasManager::Create()
{
    gManager = new CanvasManager();
    PlayerLoopHookFunction* slots = GetPlayerLoopHooks().slots;
    slots[kHookCanvasWorldSubmission] = SubmitWorldCanvases;
    slots[kHookCanvasCameraSubmission] = SubmitCameraCanvases;
    slots[kHookCanvasOverlayDrawing] = DrawOverlayCanvases;
    slots[kHookCanvasScreenUpdate] = UpdateScreenCanvases;
    slots[kHookCanvasCameraPlacement] = PlaceCameraCanvases;
    slots[kHookCanvasWillRender] = WillRenderCanvases;
    GlobalCallbacks::Get().beforeManualRender.Register(RenderCanvasesForCamera);
}

void CanvasManager::Destroy()
{
    // Clears the marks of renderers still queued, which may outlive the manager and would
    // otherwise point to a queue that is gone.
    if (gManager)
        gManager->ForgetDirtyLists();
    delete gManager;
    // The hook slots stay filled, so the stage functions rely on this null to find no canvases.
    gManager = nullptr;
    GlobalCallbacks::Get().beforeManualRender.Unregister(RenderCanvasesForCamera);
}
}
