#pragma once
// UI::Canvas (class 223): the component that roots a tree of UI elements
// laid out with rect transforms. Canvases nest: a nested canvas either joins
// its parent canvas's drawing order (it is listed in the parent's
// m_NestedCanvases) or, overriding sorting, is listed by the canvas manager
// beside the root canvases. Only the root canvas's render mode counts. A
// root canvas in a screen mode drives its own RectTransform to cover the
// screen or the camera's view; a camera-mode root is placed in front of its
// camera.
//
// An active canvas is in exactly one list: its parent's m_NestedCanvases when
// it has a parent and does not override sorting, else the canvas manager's.
// An inactive canvas is in no list and has no parent.
//
// Threading: main thread only; the batch jobs read the render data while the
// batch fence is pending, so every change of it waits for them first. The
// element rebuild hands its renderers' syncs, and the walk of a canvas of
// many children in blocks, to job workers and waits for them (a block's job
// only reads the canvas, its render data and the hierarchy, and writes its
// own records and the cached state of the objects under its children).
// Ownership: the canvas owns its render data and batch data; the parent and
// nested-canvas pointers are not owned.
#include <cstdint>
#include <memory>
#include <vector>

#include "Runtime/Foundation/Math/Vector3.h"
#include "Runtime/Objects/Behaviour.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/UI/CanvasBatchData.h"
#include "Runtime/UI/CanvasRenderData.h"

class Camera;
class Transform;
struct MessageData;
struct MessageIdentifier;
namespace Kyvex
{
class Material;
}

namespace UI
{
class CanvasRenderer;
class RectTransform;

enum CanvasRenderMode : int32_t
{
    kRenderModeOverlay = 0,  // covers the screen, drawn after all cameras
    kRenderModeCamera = 1,   // m_PlaneDistance in front of m_Camera, drawn by it only
    kRenderModeWorld = 2,    // an object of the scene, drawn by every camera
};

class Canvas : public Behaviour
{
public:
    static constexpr int kClassID = kClassID_Canvas;
    // The smallest scale factor and reference pixels per unit the setters keep.
    static constexpr float kMinimumScale = 0.0001f;
    // The smallest scale factor a loaded canvas keeps.
    static constexpr float kMinimumLoadedScale = 0.001f;

    Canvas(MemLabelIdentifier label, int mode) : Behaviour(label, mode) {}
    ~Canvas() override;
    int GetClassID() const override { return kClassID; }
    KYVEX_DECLARE_OBJECT_TRANSFERS
    void AwakeAfterLoad(int mode) override;
    void CheckConsistency() override;
    void CleanupBeforeDestroy() override;
    void ReleaseRuntimeData() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    static void RegisterClass();
    // Registers the message handlers and creates the canvas manager.
    static void InitializeClass();
    // Destroys the canvas manager.
    static void CleanupClass();

    // The root canvas's mode; a camera-mode root without a live camera is an overlay.
    CanvasRenderMode GetRenderMode() const;
    int32_t GetOwnRenderMode() const { return m_RenderMode; }
    void SetRenderMode(CanvasRenderMode mode) { m_RenderMode = mode; }
    Canvas& GetRootCanvas();
    const Canvas& GetRootCanvas() const;
    // The first canvas from this one up that overrides sorting or has no parent.
    const Canvas& GetSortingCanvas() const;
    Canvas* GetParentCanvas() const { return m_ParentCanvas; }
    bool IsRootCanvas() const { return m_ParentCanvas == nullptr; }
    // The root canvas's camera, null when it does not resolve.
    Camera* GetWorldCamera() const;
    void SetCamera(Camera* camera);

    float GetScaleFactor() const { return GetRootCanvas().m_ScaleFactor; }
    // NaN and +infinity are ignored; values below the minimum (0, negative) become it.
    void SetScaleFactor(float value);
    float GetReferencePixelsPerUnit() const { return GetRootCanvas().m_ReferencePixelsPerUnit; }
    void SetReferencePixelsPerUnit(float value);
    bool GetPixelPerfect() const;
    void SetPixelPerfect(bool value) { m_PixelPerfect = value; }
    void SetOverridePixelPerfect(bool value) { m_OverridePixelPerfect = value; }
    float GetPlaneDistance() const { return m_PlaneDistance; }
    void SetPlaneDistance(float distance) { m_PlaneDistance = distance; }
    bool GetOverrideSorting() const { return m_OverrideSorting; }
    void SetOverrideSorting(bool value);
    // The sorting canvas's order, sign-extended.
    int GetSortingOrder() const { return GetSortingCanvas().m_SortingOrder; }
    // Stores the low 16 bits.
    void SetSortingOrder(int order);
    int GetSortingLayerID() const { return GetSortingCanvas().m_SortingLayerID; }
    void SetSortingLayerID(int id);
    int GetCachedSortingLayerValue() const { return m_CachedSortingLayerValue; }
    bool GetReceivesEvents() const { return m_ReceivesEvents; }
    // The canvas's position in the canvas manager's list; the list's length when unlisted.
    unsigned GetRenderOrder() const;
    float GetHierarchyOrder() const { return m_HierarchyOrder; }

    // The bounds of the last batch build united with the nested canvases',
    // recomputed when marked dirty; root canvas space.
    const MinMaxAABB& CalculateCanvasBounds();

    // The canvas-group alpha that applies to the canvas as a whole.
    float GetInheritedAlpha() const;

    std::vector<Canvas*>& GetNestedCanvases() { return m_NestedCanvases; }
    CanvasRenderData& GetRenderData() { return m_RenderData; }
    CanvasBatchData& GetBatchData() { return m_BatchData; }
    // Sets the dirty bits on the render data.
    void SetDirty(uint16_t flags) { m_RenderData.SetDirty(flags); }

    // Finds the nearest active canvas above and moves between lists accordingly.
    void UpdateParentCanvas();
    // Drives the rect transform of a root screen-mode canvas, then of the
    // nested canvases (with place set).
    void UpdateCanvasRectTransform(bool place);
    // For a camera-mode root: moves it in front of its camera without
    // notification; answers the transform change bits it noted.
    unsigned PlaceInFrontOfCamera();
    void UpdateRootMatrix();

    // Brings the element list up to date with the transform hierarchy when
    // kHierarchyDirty is set: renderer slots in hierarchy order, one element
    // standing for each placed nested canvas, then the absolute depths. When
    // the walk finds the list as it is (the same renderers in the same
    // elements, and the nested canvases' elements where they were) the list
    // is kept: those are filled again, only renderers with dirty bits sync,
    // and the elements of inactive renderers go back to what attaching
    // leaves (as a list made afresh has them). Otherwise the list is made
    // afresh: the elements of renderers with nothing to sync are carried to
    // their new places as they are (what a full sync would write again), and
    // every other renderer is attached again and syncs in full. The renderers synced
    // leave the canvas's dirty renderers and write their elements once the
    // walk is done (in blocks on the job workers, waited for here, when
    // there are many).
    // When neither the object hierarchies nor the list's own count
    // (CanvasRenderData::m_ListVersion) changed since the last walk, the walk
    // is skipped: what it would find is what the last one found, so the list
    // is kept as above, its dirty renderers synced from the canvas manager's
    // list instead.
    void RebuildElements();
    // a before b in m_NestedCanvases.
    static bool CompareNestedCanvases(const Canvas* a, const Canvas* b);

    // The per-frame rebuild of this canvas and its nested canvases: rect
    // transform (with place), element list, renderer sync, batch build.
    void UpdateBatches(bool place);
    // Waits for the canvas's pending batch work.
    void WaitForBatchJobs() { m_BatchData.WaitForJobs(); }

    // Drawing (main thread, after the batch work is waited for). An overlay
    // canvas draws itself, and each placeholder batch the next nested
    // canvas, with the device over the screen.
    void DrawOverlayBatches();
    void SetupOverlayMatrices();
    // Every pass of the batch's material, one draw per sub-batch.
    void DrawBatch(const CanvasBatch& batch);
    // A camera or world canvas hands each batch to the camera (every camera
    // without one) as a one-frame renderer, numbering them with `counter`.
    void SubmitBatches(Camera* camera, uint16_t& counter);
    void SubmitBatch(const CanvasBatch& batch, const Matrix4x4f& matrix, int layer, Camera* camera,
                     uint16_t canvasDepth);

    // The shared material of UI graphics without one of their own, made on first use.
    static Kyvex::Material* GetDefaultCanvasMaterial();

private:
    template<class TransferFunction> void TransferCanvasFields(TransferFunction& transfer);
    void OnTransformChanged(MessageData& data);
    void OnCanvasHierarchyChanged(MessageData& data);
    void JoinNestedList(Canvas& parent);
    void LeaveNestedList(Canvas& parent);
    void MarkBoundsDirtyUpwards();
    bool ListedByManager() const { return m_ParentCanvas == nullptr || m_OverrideSorting; }
    void SendToHierarchy(const MessageIdentifier& message);
    void RecomputeSortingLayerValue();
    // One element the walk found, in hierarchy order: a renderer's main or
    // pop element, or the element standing for a nested canvas.
    struct WalkedElement
    {
        CanvasRenderer* renderer;  // null for a nested canvas's element
        Canvas* nested;            // that nested canvas, else null
        bool pop;
        // A renderer's element that the list holds at this place, with the
        // slot at the same place among the slots (and its index saying so).
        bool inPlace;
        bool active;               // the renderer's game object is
        bool dirty;                // a main element whose renderer has changes to sync
        // A renderer's element that a list made afresh carries over as it
        // is (CanvasRenderer::ElementsCurrentIn), instead of syncing again;
        // `stays` when the list holds it at this place already.
        bool current;
        bool stays;
    };
    // What the last walk found of the elements a list made afresh carries over.
    struct CarriedElements
    {
        size_t moving = 0;        // current elements not at their place
        int32_t vertices = 0;     // what their renderers count
        int32_t indices = 0;
    };
    // Where a walk, or one block of it, appends what it finds. The records
    // depend on their places in the whole walk (the element list's index
    // and the slot's): a block walked apart starts from places it takes as
    // given, which the join checks.
    struct WalkTarget
    {
        std::vector<WalkedElement>* walk = nullptr;  // appended to
        size_t elementBase = 0;   // the whole walk's records before walk's first
        size_t slotBase = 0;      // the whole walk's renderer elements before the target's
        size_t slots = 0;         // renderer elements the target appended
        CarriedElements carried;  // of the target's records
        // False for a block walked apart until its first renderer element
        // gives the bases (it has no record before that one).
        bool placesTaken = true;
        // False for a block: whether a record is in place also asks the
        // slot list, which the join reads instead.
        bool checksSlotList = true;
        size_t ElementPlace() const { return elementBase + walk->size(); }
    };
    // What the walk found at one transform before its children.
    struct VisitedTransform
    {
        Canvas* nearest = nullptr;        // the nearest canvas component from here up
        CanvasRenderer* ownRenderer = nullptr;  // this canvas's renderer here, if any
        bool active = false;              // its game object is
    };
    // Appends what the walk finds under transform to the target; canvasAbove:
    // the nearest canvas component above transform's game object.
    void CollectElements(Transform& transform, int& placedCount, Canvas* canvasAbove, WalkTarget& target);
    VisitedTransform VisitBeforeChildren(Transform& transform, int& placedCount, Canvas* canvasAbove,
                                         WalkTarget& target);
    // Collects the children [first, end) of transform, in order.
    void CollectChildren(Transform& transform, size_t first, size_t end, int& placedCount, Canvas* nearest,
                         WalkTarget& target);
    // The root's children walked in blocks side by side on the job workers
    // and joined in order into the target; false (nothing appended) when
    // the walk is not split: no workers, too few children, or nested
    // canvases, whose placeholders go to the first place each is met at.
    bool CollectChildrenInBlocks(Transform& root, Canvas* nearest, WalkTarget& target);
    struct WalkBlocks;
    static void CollectChildBlock(void* walkBlocks, uint32_t block);  // a job of CollectChildrenInBlocks
    // Whether the current slot list holds the slot at that place.
    bool SlotListedAt(const CanvasRendererSlot& slot, size_t place) const
    {
        return place < m_RenderData.m_Slots.size() && m_RenderData.m_Slots[place] == &slot;
    }
    // Appends a renderer's main or pop element to the target.
    void WalkRendererElement(CanvasRenderer& renderer, bool pop, bool active, WalkTarget& target);
    // What RefreshKeptSlot did to a kept slot of m_Walk.
    enum class KeptSlot
    {
        NestedRefilled, // a nested canvas's element filled again
        InactiveReset,  // an inactive renderer attached again in place, its sync left to the caller
        Unchanged       // an active renderer's main or pop element
    };
    // Brings one kept slot to what a list made afresh would hold. Inline,
    // as nearly every slot is an active renderer's that stays as it is: a
    // rebuild of 10,000 kept slots spent most of its time calling here.
    KeptSlot RefreshKeptSlot(size_t index)
    {
        const WalkedElement& walked = m_Walk[index];
        if (!walked.nested && (walked.pop || walked.active))
            return KeptSlot::Unchanged;
        return RefreshChangedSlot(index);
    }
    // RefreshKeptSlot of a nested canvas's slot or an inactive renderer's.
    KeptSlot RefreshChangedSlot(size_t index);
    // The rebuild when nothing changed since the last walk, from m_Walk.
    void RefreshElementsWithoutWalk();
    // The walk, then the list kept or made afresh, the sync, the nested
    // canvases sorted and the depths assigned.
    void WalkAndRebuildElements();
    void SortNestedCanvasesAndAssignDepths();
    // Whether the element list holds exactly what m_Walk found.
    bool ElementsMatchWalk() const;
    // The list kept: nested canvases' elements filled again, renderers with
    // dirty bits queued for the sync, inactive renderers attached again in place.
    void RefreshKeptElements();
    // The list made afresh from m_Walk: the elements of renderers whose
    // elements are current carried to their new places, every other
    // renderer attached again and queued for the sync.
    void MakeElementsFromWalk();
    // Takes the current elements that change place out of the list into
    // m_MovedElements (walk order).
    void TakeOutMovingElements();
    // Places the next slot of the list made afresh, which m_PreviousSlots
    // holds at the same place and which is in place for its element.
    // Placed again it would get the element, slot index and render data it
    // has: the list takes it back without reading or writing its renderer,
    // and the pass over the left-over slots need not look at it either.
    // Inline: it is most slots of a list made afresh.
    void KeepSlotInPlace()
    {
        std::vector<CanvasRendererSlot*>& slots = m_RenderData.m_Slots;
        CanvasRendererSlot*& previous = m_PreviousSlots[slots.size()];
        slots.push_back(previous);
        previous = nullptr;
    }
    // Whether the list made afresh keeps the element at this index where it is.
    bool ElementStays(size_t index) const { return index < m_Walk.size() && m_Walk[index].stays; }
    // Detaches the slots of m_PreviousSlots still linked here that the new list left out.
    void DetachLeftOverSlots();
    void FillNestedCanvasElement(Canvas& nested, CanvasRenderElement& element);
    // Syncs the renderers the walk attached (in blocks on the job workers
    // when there are many) and adds what they counted to the totals.
    void SyncRebuiltRenderers();
    static void AssignAbsoluteDepths(Canvas& canvas, int& counter);
    // Calls visit(renderer) for each canvas renderer of this canvas's own
    // subtree, not descending below game objects with another canvas.
    template<class Visit> void ForEachOwnRenderer(Transform& transform, Visit visit);
    // Tells the renderers of this canvas's subtree to forget it.
    void ForgetOwnRenderers();
    RectTransform* GetRectTransform() const;
    Transform* GetTransform() const;
    Matrix4x4f GetRootLocalToWorld() const;

    int32_t m_RenderMode = kRenderModeWorld;
    PPtr<Camera> m_Camera;
    CanvasRenderData m_RenderData;
    CanvasBatchData m_BatchData;
    Canvas* m_ParentCanvas = nullptr;        // nearest active canvas above
    float m_HierarchyOrder = 0;              // place among the parent's nested canvases; -1 not placed
    float m_ScaleFactor = 1.0f;              // root only; >= kMinimumScale, finite
    float m_ReferencePixelsPerUnit = 100.0f; // root only; >= kMinimumScale
    bool m_PixelPerfect = false;
    bool m_OverridePixelPerfect = false;
    bool m_ReceivesEvents = true;
    float m_PlaneDistance = 100.0f;          // world units in front of the camera
    int32_t m_SortingLayerID = 0;            // a sorting layer's unique ID
    int16_t m_SortingOrder = 0;
    bool m_OverrideSorting = false;
    MinMaxAABB m_CanvasBounds;               // root canvas space, nested canvases included
    bool m_CanvasBoundsDirty = true;
    float m_BuiltAlpha = -1.0f;              // inherited alpha of the last batch build; -1 before the first
    int16_t m_CachedSortingLayerValue = 0;
    std::vector<Canvas*> m_NestedCanvases;   // active, parented here, not overriding sorting
    std::vector<CanvasRenderer*> m_RebuiltRenderers;  // taken by the element rebuild, not yet synced
    std::vector<WalkedElement> m_Walk;                // the last element walk; kept for its memory
    size_t m_WalkedSlots = 0;                         // renderer elements in m_Walk
    uint64_t m_WalkedHierarchyVersion = 0;            // the hierarchies' count the last walk saw
    uint32_t m_WalkedListVersion = 0;                 // the render data's count after it
    // The root matrix changed since the list was last made afresh: elements
    // kept since may hold the old one, so the next list made afresh syncs all.
    bool m_RootMatrixChanged = true;
    // Scratch of MakeElementsFromWalk, kept for its memory.
    std::vector<CanvasRenderElement> m_MovedElements;
    CarriedElements m_Carried;                        // of the last walk
    // The blocks of a walk split over the job workers, kept for their
    // memory (made on the first split walk).
    struct WalkBlocksDeleter
    {
        void operator()(WalkBlocks* blocks) const;
    };
    std::unique_ptr<WalkBlocks, WalkBlocksDeleter> m_WalkBlocks;
    std::vector<CanvasRendererSlot*> m_PreviousSlots;
};
}
