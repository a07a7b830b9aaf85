#include "Runtime/UI/Canvas.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Foundation/Jobs/JobBlockRanges.h"
#include "Runtime/Foundation/Jobs/JobScheduler.h"
#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/Objects/ClassRegistration.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/HierarchyStructureVersion.h"
#include "Runtime/Objects/Managers/ManagerContext.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/Tags/TagManager.h"
#include "Runtime/Player/GameObjects/GameObjectLookups.h"
#include "Runtime/Player/GameObjects/GameObjectUtility.h"
#include "Runtime/Player/PlayerLoopServices.h"
#include "Runtime/Player/Transform/RectTransform.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/UI/CanvasGroup.h"
#include "Runtime/UI/CanvasManager.h"
#include "Runtime/UI/CanvasRenderer.h"
#include "Runtime/UI/CanvasRenderItems.h"

namespace UI
{
namespace
{
// The first canvas and the first canvas renderer among a game object's
// components, found in one pass over its list (the element walk asks for
// both at every game object).
struct CanvasComponents
{
    Canvas* canvas = nullptr;
    CanvasRenderer* renderer = nullptr;
};

CanvasComponents FindCanvasComponents(const Kyvex::GameObject& gameObject)
{
    CanvasComponents found;
    for (const Kyvex::GameObject::ComponentPair& entry : gameObject.GetComponentContainer())
    {
        if (entry.classID == Canvas::kClassID && found.canvas == nullptr)
            found.canvas = static_cast<Canvas*>(entry.component);
        else if (entry.classID == CanvasRenderer::kClassID && found.renderer == nullptr)
            found.renderer = static_cast<CanvasRenderer*>(entry.component);
    }
    return found;
}

// Every line of an object the element walk reads in several places (a game
// object's component list and cached active state lie lines apart).
template<class T>
void PrefetchWhole(const T* object)
{
    if (object == nullptr)
        return;
    const auto* bytes = reinterpret_cast<const char*>(object);
    for (size_t line = 0; line < sizeof(T); line += 64)
        __builtin_prefetch(bytes + line);
}

void PrefetchRendererOf(const Kyvex::GameObject* gameObject)
{
    PrefetchWhole(gameObject ? FindCanvasComponents(*gameObject).renderer : nullptr);
}

constexpr UInt32 kHiddenInInspectorFlag = 0x800;
constexpr UInt32 kNotEditableFlag = 0x1;
constexpr unsigned kDefaultMaterialHideFlags = 61;
// Awake modes of objects that were loaded, cloned or activated (not created from code).
constexpr int kAwakeFromDataModes = 1 | 4 | 8;

Transform* TransformOf(const Kyvex::Component& component)
{
    Kyvex::GameObject* gameObject = component.GetGameObject();
    return gameObject ? static_cast<Transform*>(gameObject->QueryTransform()) : nullptr;
}

TagManager* FindTagManager()
{
    return static_cast<TagManager*>(GetManagerContext().GetManager(kTagManagerSlot));
}

void SetIfDifferent(Vector2f value, const Vector2f& current, RectTransform& rect, void (RectTransform::*setter)(const Vector2f&))
{
    if (value.x != current.x || value.y != current.y)
        (rect.*setter)(value);
}

// The height, in world units, of what the camera shows at `planeDistance`
// in front of it. A projection set on the camera (an AR camera's, made from
// its lens) is what the camera draws with, whatever its field of view says,
// so the height comes from that matrix; else from the camera's settings.
double ViewHeightAtPlane(Camera& camera, float planeDistance)
{
    if (!camera.IsProjectionImplicit())
    {
        const Matrix4x4f& projection = camera.GetProjectionMatrix();
        const double yScale = std::fabs(double(projection.Get(1, 1)));
        const bool orthographic = projection.Get(3, 0) == 0.0f && projection.Get(3, 1) == 0.0f &&
                                  projection.Get(3, 2) == 0.0f && projection.Get(3, 3) == 1.0f;
        if (yScale > 0.0 && std::isfinite(yScale))
            return (orthographic ? 2.0 : 2.0 * planeDistance) / yScale;
    }
    if (camera.GetOrthographic())
        return 2.0 * camera.GetOrthographicSize();
    return 2.0 * planeDistance * std::tan(double(camera.GetFov()) * 0.5 / 360.0 * 2.0 * 3.1415927);
}

// Scale factors and pixels per unit from a setter: anything below the floor,
// zero and negative values included, is raised to it. NaN and +infinity are
// refused: either would turn the canvas's transforms and every element's
// geometry into NaN.
bool SanitiseScale(float& value)
{
    if (std::isnan(value) || value == std::numeric_limits<float>::infinity())
        return false;
    value = std::max(value, Canvas::kMinimumScale);
    return true;
}
} // namespace

Canvas::~Canvas() = default;

void Canvas::RegisterClass() { RegisterClassAfterBase<Canvas, Behaviour>("Canvas", false); }

void Canvas::InitializeClass()
{
    RegisterMessageMethod<Canvas, &Canvas::OnTransformChanged>(kClassID, kOnTransformChanged, kMessageParameterInt);
    RegisterMessageMethod<Canvas, &Canvas::OnCanvasHierarchyChanged>(kClassID, kOnCanvasHierarchyChanged,
                                                                     kMessageParameterNone);
    CanvasManager::Create();
}

void Canvas::CleanupClass() { CanvasManager::Destroy(); }

template<class TransferFunction>
void Canvas::TransferCanvasFields(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    transfer.Transfer(m_RenderMode, "m_RenderMode");
    transfer.Transfer(m_Camera, "m_Camera", kHiddenInInspectorFlag);
    transfer.Transfer(m_PlaneDistance, "m_PlaneDistance");
    transfer.Transfer(m_PixelPerfect, "m_PixelPerfect");
    transfer.Transfer(m_ReceivesEvents, "m_ReceivesEvents");
    transfer.Transfer(m_OverrideSorting, "m_OverrideSorting");
    transfer.Transfer(m_OverridePixelPerfect, "m_OverridePixelPerfect");
    transfer.Align();
    transfer.Transfer(m_SortingLayerID, "m_SortingLayerID", kNotEditableFlag);
    transfer.Transfer(m_SortingOrder, "m_SortingOrder", kNotEditableFlag);
}

template<class TransferFunction>
void Canvas::Transfer(TransferFunction& transfer)
{
    Behaviour::Transfer(transfer);
    TransferCanvasFields(transfer);
}

KYVEX_IMPLEMENT_OBJECT_TRANSFERS(Canvas)

Transform* Canvas::GetTransform() const { return TransformOf(*this); }

RectTransform* Canvas::GetRectTransform() const
{
    Kyvex::GameObject* gameObject = GetGameObject();
    return gameObject ? static_cast<RectTransform*>(gameObject->QueryComponentExact(RectTransform::kClassID)) : nullptr;
}

void Canvas::SendToHierarchy(const MessageIdentifier& message)
{
    if (Transform* transform = GetTransform())
    {
        MessageData data;
        transform->SendMessageToHierarchy(message, data);
    }
}

// ---- Lifecycle -------------------------------------------------------------

void Canvas::AwakeAfterLoad(int mode)
{
    Behaviour::AwakeAfterLoad(mode);
    SetDirty(kRebatchDirty | kHierarchyDirty);
    if ((mode & kAwakeFromDataModes) == 0)
        return;
    if (IsAddedToManager())
    {
        UpdateCanvasRectTransform(true);
        SendToHierarchy(kOnRectTransformDimensionsChange);
    }
    RecomputeSortingLayerValue();
}

void Canvas::CheckConsistency()
{
    Behaviour::CheckConsistency();
    // Loaded data may hold anything. A loaded scale factor has a higher floor
    // than the setter's; a non-finite one takes that floor too.
    if (!(m_ScaleFactor >= kMinimumLoadedScale) || !std::isfinite(m_ScaleFactor))
        m_ScaleFactor = kMinimumLoadedScale;
    if (!SanitiseScale(m_ReferencePixelsPerUnit))
        m_ReferencePixelsPerUnit = kMinimumScale;
    if (m_ParentCanvas != nullptr)
    {
        std::vector<Canvas*>& nested = m_ParentCanvas->m_NestedCanvases;
        const bool inNested = std::find(nested.begin(), nested.end(), this) != nested.end();
        if (inNested && m_OverrideSorting)
        {
            LeaveNestedList(*m_ParentCanvas);
            GetCanvasManager().AddCanvas(*this);
        }
        else if (!inNested && !m_OverrideSorting)
        {
            JoinNestedList(*m_ParentCanvas);
            GetCanvasManager().RemoveCanvas(*this);
        }
    }
    if (GetRenderMode() == kRenderModeOverlay && GetCanvasManagerPtr())
        GetCanvasManager().SortCanvases();
    if (Kyvex::GameObject* gameObject = GetGameObject(); gameObject && !GetRectTransform())
        AddComponentWithChecks(*gameObject, RectTransform::kClassID);
    SendToHierarchy(kOnCanvasHierarchyChanged);
    SetDirty(kRebatchDirty | kHierarchyDirty);
}

void Canvas::CleanupBeforeDestroy()
{
    Behaviour::CleanupBeforeDestroy();
    WaitForBatchJobs();
    // A game object destroyed with its hierarchy has lost its descendants by
    // now (and their renderers detached themselves): no walk then.
    ForgetOwnRenderers();
    m_RenderData.Clear();
    m_BatchData.Release();
}

void Canvas::ReleaseRuntimeData()
{
    WaitForBatchJobs();
    m_BatchData.Release();
    // Built again at the next update, so that the canvas draws again.
    SetDirty(kRebatchDirty);
}

void Canvas::AddToManager()
{
    GetCanvasManager().AddCanvas(*this);
    SendToHierarchy(kOnCanvasHierarchyChanged);
    UpdateRootMatrix();
    SetDirty(kRebatchDirty | kHierarchyDirty);
    if (m_ParentCanvas)
        m_ParentCanvas->SetDirty(kRebatchDirty | kHierarchyDirty);
}

void Canvas::RemoveFromManager()
{
    if (ListedByManager())
        GetCanvasManager().RemoveCanvas(*this);
    else
        LeaveNestedList(*m_ParentCanvas);
    SendToHierarchy(kOnCanvasHierarchyChanged);
    m_ParentCanvas = nullptr;
    WaitForBatchJobs();
    ForgetOwnRenderers();
    m_RenderData.Free();
}

// While the hierarchy is whole (leaving the manager comes before a component
// or its game object is taken apart): the renderers keep no pointer to a
// canvas that may go away; attaching again gives it back.
void Canvas::ForgetOwnRenderers()
{
    Kyvex::GameObject* gameObject = GetGameObject();
    if (gameObject == nullptr || gameObject->IsBeingDestroyed())
        return;
    if (Transform* transform = GetTransform())
        ForEachOwnRenderer(*transform, [this](CanvasRenderer& renderer) { renderer.ForgetCanvas(*this); });
}

// ---- Parents and lists -----------------------------------------------------

void Canvas::JoinNestedList(Canvas& parent)
{
    parent.m_NestedCanvases.push_back(this);
    parent.m_RenderData.NoteListChange();
    parent.SetDirty(kHierarchyDirty);
}

void Canvas::LeaveNestedList(Canvas& parent)
{
    std::vector<Canvas*>& nested = parent.m_NestedCanvases;
    auto found = std::find(nested.begin(), nested.end(), this);
    if (found != nested.end())
        nested.erase(found);
    // Placed again by the next element rebuild of whichever canvas takes it.
    m_HierarchyOrder = 0;
    parent.m_RenderData.NoteListChange();
    parent.SetDirty(kHierarchyDirty);
}

void Canvas::MarkBoundsDirtyUpwards()
{
    for (Canvas* canvas = this; canvas; canvas = canvas->m_ParentCanvas)
        canvas->m_CanvasBoundsDirty = true;
}

void Canvas::UpdateParentCanvas()
{
    Canvas* newParent = nullptr;
    Transform* from = GetTransform();
    while (from && from->GetParent())
    {
        Kyvex::GameObject* above = from->GetParent()->GetGameObject();
        auto* found = above ? static_cast<Canvas*>(FindComponentInParents(*above, kClassID)) : nullptr;
        if (!found)
            break;
        if (found->IsAddedToManager())
        {
            newParent = found;
            break;
        }
        from = found->GetTransform();
    }
    if (newParent == m_ParentCanvas)
        return;
    if (m_ParentCanvas)
    {
        m_CanvasBoundsDirty = true;
        m_ParentCanvas->MarkBoundsDirtyUpwards();
    }
    if (newParent)
        newParent->MarkBoundsDirtyUpwards();

    if (ListedByManager())
        GetCanvasManager().RemoveCanvas(*this);
    else
        LeaveNestedList(*m_ParentCanvas);
    // The sorted insert reads the render mode and the sorting order through
    // the new parent, so it must be in place first.
    m_ParentCanvas = newParent;
    if (ListedByManager())
        GetCanvasManager().AddCanvas(*this);
    else
        JoinNestedList(*newParent);
}

void Canvas::OnTransformChanged(MessageData& data)
{
    if (!IsAddedToManager())
        return;
    const unsigned mask = unsigned(data.data.intValue);
    if (mask & kParentChanged)
        UpdateParentCanvas();
    if ((mask & kSiblingOrderChanged) && m_ParentCanvas)
        m_ParentCanvas->SetDirty(kHierarchyDirty);
    if (Transform* transform = GetTransform())
        ForEachOwnRenderer(*transform, [](CanvasRenderer& renderer) { renderer.MarkCanvasTransformChanged(); });
    UpdateRootMatrix();
}

void Canvas::OnCanvasHierarchyChanged(MessageData&)
{
    GetCanvasManager().DirtyAllCanvases();
    if (IsAddedToManager())
        UpdateParentCanvas();
}

void Canvas::UpdateRootMatrix()
{
    Transform* root = GetRootCanvas().GetTransform();
    if (root == nullptr)
        return;
    const Matrix4x4f matrix = root->GetWorldToLocalMatrix();
    if (std::memcmp(&matrix, &m_RenderData.m_RootWorldToLocal, sizeof(matrix)) != 0)
        m_RootMatrixChanged = true;
    m_RenderData.m_RootWorldToLocal = matrix;
}

// ---- Inherited and own properties ------------------------------------------

Canvas& Canvas::GetRootCanvas()
{
    Canvas* canvas = this;
    while (canvas->m_ParentCanvas)
        canvas = canvas->m_ParentCanvas;
    return *canvas;
}

const Canvas& Canvas::GetRootCanvas() const { return const_cast<Canvas*>(this)->GetRootCanvas(); }

const Canvas& Canvas::GetSortingCanvas() const
{
    const Canvas* canvas = this;
    while (canvas->m_ParentCanvas && !canvas->m_OverrideSorting)
        canvas = canvas->m_ParentCanvas;
    return *canvas;
}

Camera* Canvas::GetWorldCamera() const { return GetRootCanvas().m_Camera.Resolve(); }

void Canvas::SetCamera(Camera* camera) { m_Camera.SetInstanceID(camera ? camera->GetInstanceID() : 0); }

CanvasRenderMode Canvas::GetRenderMode() const
{
    const Canvas& root = GetRootCanvas();
    if (root.m_RenderMode == kRenderModeCamera && root.m_Camera.Resolve() == nullptr)
        return kRenderModeOverlay;
    return CanvasRenderMode(root.m_RenderMode);
}

bool Canvas::GetPixelPerfect() const
{
    const Canvas* canvas = this;
    while (canvas->m_ParentCanvas && !canvas->m_OverridePixelPerfect)
        canvas = canvas->m_ParentCanvas;
    return canvas->m_PixelPerfect;
}

unsigned Canvas::GetRenderOrder() const { return GetCanvasManager().GetRenderOrder(*this); }

float Canvas::GetInheritedAlpha() const
{
    Transform* transform = GetTransform();
    const Transform* stop = m_ParentCanvas ? m_ParentCanvas->GetTransform() : nullptr;
    const float parentAlpha = m_ParentCanvas ? m_ParentCanvas->GetInheritedAlpha() : 1.0f;
    return transform ? CanvasGroup::ComputeInheritedAlpha(*transform, stop, parentAlpha) : parentAlpha;
}

void Canvas::SetScaleFactor(float value)
{
    Canvas& root = GetRootCanvas();
    if (!SanitiseScale(value) || value == root.m_ScaleFactor)
        return;
    root.m_ScaleFactor = value;
    root.UpdateCanvasRectTransform(true);
    root.SendToHierarchy(kOnRectTransformDimensionsChange);
}

void Canvas::SetReferencePixelsPerUnit(float value)
{
    Canvas& root = GetRootCanvas();
    if (!SanitiseScale(value) || value == root.m_ReferencePixelsPerUnit)
        return;
    root.m_ReferencePixelsPerUnit = value;
    root.SendToHierarchy(kOnRectTransformDimensionsChange);
}

void Canvas::SetOverrideSorting(bool value)
{
    if (m_ParentCanvas == nullptr || value == m_OverrideSorting)
        return;
    m_OverrideSorting = value;
    if (value)
    {
        LeaveNestedList(*m_ParentCanvas);
        GetCanvasManager().AddCanvas(*this);
    }
    else
    {
        JoinNestedList(*m_ParentCanvas);
        GetCanvasManager().RemoveCanvas(*this);
    }
    SendToHierarchy(kOnCanvasHierarchyChanged);
    UpdateRootMatrix();
}

void Canvas::SetSortingOrder(int order)
{
    if (m_ParentCanvas && !m_OverrideSorting)
        return;
    m_SortingOrder = int16_t(uint16_t(order));
    if (GetRenderMode() == kRenderModeOverlay)
        GetCanvasManager().SortCanvases();
}

void Canvas::SetSortingLayerID(int id)
{
    if (GetRenderMode() == kRenderModeOverlay || (m_ParentCanvas && !m_OverrideSorting))
        return;
    TagManager* tags = FindTagManager();
    if (id != 0 && (tags == nullptr || !tags->IsSortingLayerIDValid(uint32_t(id))))
        id = 0;
    if (id == m_SortingLayerID)
        return;
    m_SortingLayerID = id;
    RecomputeSortingLayerValue();
}

void Canvas::RecomputeSortingLayerValue()
{
    TagManager* tags = FindTagManager();
    m_CachedSortingLayerValue = int16_t(tags ? tags->SortingLayerIDToValue(uint32_t(m_SortingLayerID)) : 0);
}

// ---- Screen sizing and camera placement -------------------------------------

void Canvas::UpdateCanvasRectTransform(bool place)
{
    RectTransform* rect = GetRectTransform();
    if ((m_RenderMode == kRenderModeOverlay || m_RenderMode == kRenderModeCamera) && m_ParentCanvas == nullptr && rect)
    {
        SetIfDifferent(Vector2f(0, 0), rect->GetAnchorMin(), *rect, &RectTransform::SetAnchorMin);
        SetIfDifferent(Vector2f(0, 0), rect->GetAnchorMax(), *rect, &RectTransform::SetAnchorMax);
        SetIfDifferent(Vector2f(0.5f, 0.5f), rect->GetPivot(), *rect, &RectTransform::SetPivot);

        const CanvasRenderMode mode = GetRenderMode();
        float width = 0, height = 0, scale = m_ScaleFactor;
        if (mode == kRenderModeOverlay)
        {
            const Vector2f screen = GetScreenSizeInPixels();
            width = screen.x;
            height = screen.y;
        }
        else
        {
            Camera& camera = *GetWorldCamera();
            const Rectf pixels = camera.GetPixelRect();
            width = pixels.width;
            height = pixels.height;
            double unit = 1.0;
            if (height != 0.0f && !std::isnan(height))
                unit = ViewHeightAtPlane(camera, m_PlaneDistance) / height;
            scale = float(unit * m_ScaleFactor);
        }
        SetIfDifferent(Vector2f(width / m_ScaleFactor, height / m_ScaleFactor), rect->GetSizeDelta(), *rect,
                       &RectTransform::SetSizeDelta);

        unsigned changed = 0;
        const Vector3f& localScale = rect->GetLocalScale();
        if (localScale.x != scale || localScale.y != scale || localScale.z != scale)
        {
            rect->SetLocalScaleWithoutNotification(Vector3f(scale, scale, scale));
            rect->UpdateScaleType();
            changed |= kScaleChanged;
        }
        if (mode == kRenderModeOverlay)
        {
            SetIfDifferent(Vector2f(width * 0.5f, height * 0.5f), rect->GetAnchoredPosition(), *rect,
                           &RectTransform::SetAnchoredPosition);
            const Quaternionf rotation = rect->GetRotation();
            if (rotation.x != 0 || rotation.y != 0 || rotation.z != 0 || rotation.w != 1)
            {
                rect->SetRotationWithoutNotification(Quaternionf::identity());
                changed |= kRotationChanged;
            }
        }
        else if (place)
        {
            changed |= PlaceInFrontOfCamera();
        }
        if (changed)
            rect->SendTransformChanged(changed);
    }
    for (Canvas* nested : std::vector<Canvas*>(m_NestedCanvases))
        nested->UpdateCanvasRectTransform(true);
}

unsigned Canvas::PlaceInFrontOfCamera()
{
    if (GetRenderMode() != kRenderModeCamera || m_ParentCanvas)
        return 0;
    Transform* own = GetTransform();
    Transform* cameraTransform = TransformOf(*GetWorldCamera());
    if (own == nullptr || cameraTransform == nullptr || cameraTransform->IsChildOf(*own))
        return 0;
    unsigned changed = 0;
    Vector3f cameraPosition;
    Quaternionf cameraRotation;
    cameraTransform->GetPositionAndRotation(cameraPosition, cameraRotation);
    const Vector3f target = cameraPosition + RotateVectorByQuat(cameraRotation, Vector3f(0, 0, 1)) * m_PlaneDistance;
    const Vector3f position = own->GetPosition();
    if (target.x != position.x || target.y != position.y || target.z != position.z)
    {
        own->SetPositionWithoutNotification(target);
        changed |= kPositionChanged;
    }
    const Quaternionf rotation = own->GetRotation();
    if (rotation.x != cameraRotation.x || rotation.y != cameraRotation.y || rotation.z != cameraRotation.z ||
        rotation.w != cameraRotation.w)
    {
        own->SetRotationWithoutNotification(cameraRotation);
        changed |= kRotationChanged;
    }
    return changed;
}

// ---- Per-frame rebuild -------------------------------------------------------

void Canvas::UpdateBatches(bool place)
{
    if (place)
        UpdateCanvasRectTransform(true);
    const float alpha = GetInheritedAlpha();
    CanvasManager& manager = GetCanvasManager();
    // A hierarchy walk runs on this thread alone for a while (some 150
    // microseconds for 10,000 elements) right before the build hands out
    // its jobs: workers still polling from earlier work poll on through it,
    // instead of falling asleep and each being woken, late, by the build.
    std::optional<JobWorkersPollingScope> pollingThroughWalk;
    if (m_RenderData.IsDirty(kHierarchyDirty) || manager.HasDirtyRenderers(*this))
    {
        pollingThroughWalk.emplace();
        WaitForBatchJobs();
        RebuildElements();
    }
    manager.SyncDirtyRenderers(this);
    // A new alpha builds again even when no renderer of this canvas changed:
    // a canvas holding only nested canvases shows or hides them through the
    // placeholders of its batches.
    if (alpha != m_BuiltAlpha)
        m_RenderData.SetDirty(kRebatchDirty);
    if (m_RenderData.IsDirty(kRebatchDirty))
    {
        m_BuiltAlpha = alpha;
        WaitForBatchJobs();
        m_BatchData.ScheduleBuild(m_RenderData.m_Elements.data(),
                                  alpha > 0.0f ? int32_t(m_RenderData.m_Elements.size()) : 0,
                                  m_RenderData.m_VertexTotal, m_RenderData.m_IndexTotal, alpha);
        m_RenderData.ClearDirty(kRebatchDirty);
        MarkBoundsDirtyUpwards();
    }
    pollingThroughWalk.reset();
    for (Canvas* nested : std::vector<Canvas*>(m_NestedCanvases))
        nested->UpdateBatches(place);
}

const MinMaxAABB& Canvas::CalculateCanvasBounds()
{
    if (!m_CanvasBoundsDirty)
        return m_CanvasBounds;
    m_CanvasBounds = m_BatchData.bounds;
    for (Canvas* nested : m_NestedCanvases)
    {
        const MinMaxAABB& inner = nested->CalculateCanvasBounds();
        m_CanvasBounds.m_Min = Min(m_CanvasBounds.m_Min, inner.m_Min);
        m_CanvasBounds.m_Max = Max(m_CanvasBounds.m_Max, inner.m_Max);
    }
    m_CanvasBoundsDirty = false;
    return m_CanvasBounds;
}

// ---- Elements --------------------------------------------------------------------

template<class Visit>
void Canvas::ForEachOwnRenderer(Transform& transform, Visit visit)
{
    Kyvex::GameObject* gameObject = transform.GetGameObject();
    if (gameObject == nullptr)
        return;
    auto* other = static_cast<Canvas*>(gameObject->QueryComponentExact(kClassID));
    if (other && other != this)
        return;
    if (auto* renderer = static_cast<CanvasRenderer*>(gameObject->QueryComponentExact(CanvasRenderer::kClassID)))
        visit(*renderer);
    for (Transform* child : transform.GetChildren())
        ForEachOwnRenderer(*child, visit);
}

void Canvas::RebuildElements()
{
    if (!m_RenderData.IsDirty(kHierarchyDirty))
        return;
    WaitForBatchJobs();
    if (m_WalkedHierarchyVersion == Kyvex::GetHierarchyStructureVersion() &&
        m_WalkedListVersion == m_RenderData.m_ListVersion)
        RefreshElementsWithoutWalk();
    else
        WalkAndRebuildElements();
    m_RenderData.ClearDirty(kHierarchyDirty);
    m_RenderData.SetDirty(kRebatchDirty);
}

Canvas::KeptSlot Canvas::RefreshChangedSlot(size_t index)
{
    const WalkedElement& walked = m_Walk[index];
    if (walked.nested)
    {
        m_RenderData.EmptyElement(int32_t(index));
        FillNestedCanvasElement(*walked.nested, m_RenderData.m_Elements[index]);
        return KeptSlot::NestedRefilled;
    }
    walked.renderer->ReattachInPlace();
    GetCanvasManager().RemoveDirtyRenderer(this, *walked.renderer);
    return KeptSlot::InactiveReset;
}

void Canvas::RefreshElementsWithoutWalk()
{
    for (size_t i = 0; i < m_Walk.size(); ++i)
    {
        // On this thread: no walk brought the ancestors' matrices up to date.
        if (RefreshKeptSlot(i) == KeptSlot::InactiveReset)
            m_Walk[i].renderer->SyncRenderElements();
    }
    GetCanvasManager().SyncDirtyRenderers(this);
    // The nested canvases' sorting values may change without the hierarchy.
    if (!std::is_sorted(m_NestedCanvases.begin(), m_NestedCanvases.end(), CompareNestedCanvases))
        SortNestedCanvasesAndAssignDepths();
}

void Canvas::SortNestedCanvasesAndAssignDepths()
{
    std::sort(m_NestedCanvases.begin(), m_NestedCanvases.end(), CompareNestedCanvases);
    int counter = 0;
    AssignAbsoluteDepths(const_cast<Canvas&>(GetSortingCanvas()), counter);
}

void Canvas::WalkAndRebuildElements()
{
    // Read first: a change made while the list is rebuilt is seen by the next rebuild.
    const uint64_t hierarchyVersion = Kyvex::GetHierarchyStructureVersion();
    m_Walk.clear();
    for (Canvas* nested : m_NestedCanvases)
        nested->m_HierarchyOrder = -1;
    int placedCount = 0;
    WalkTarget whole;
    whole.walk = &m_Walk;
    if (Transform* transform = GetTransform())
    {
        Transform* parent = transform->GetParent();
        Kyvex::GameObject* above = parent ? parent->GetGameObject() : nullptr;
        const VisitedTransform root = VisitBeforeChildren(
            *transform, placedCount, above ? static_cast<Canvas*>(FindComponentInParents(*above, kClassID)) : nullptr,
            whole);
        if (!CollectChildrenInBlocks(*transform, root.nearest, whole))
            CollectChildren(*transform, 0, transform->GetChildren().size(), placedCount, root.nearest, whole);
        if (root.ownRenderer && root.ownRenderer->GetHasPopInstruction())
            WalkRendererElement(*root.ownRenderer, true, root.active, whole);
    }
    m_WalkedSlots = whole.slots;
    m_Carried = whole.carried;
    if (ElementsMatchWalk())
        RefreshKeptElements();
    else
        MakeElementsFromWalk();
    SyncRebuiltRenderers();
    SortNestedCanvasesAndAssignDepths();
    m_WalkedHierarchyVersion = hierarchyVersion;
    m_WalkedListVersion = m_RenderData.m_ListVersion;
}

void Canvas::CollectElements(Transform& transform, int& placedCount, Canvas* canvasAbove, WalkTarget& target)
{
    const VisitedTransform visited = VisitBeforeChildren(transform, placedCount, canvasAbove, target);
    if (const size_t children = transform.GetChildren().size())
        CollectChildren(transform, 0, children, placedCount, visited.nearest, target);
    if (visited.ownRenderer && visited.ownRenderer->GetHasPopInstruction())
        WalkRendererElement(*visited.ownRenderer, true, visited.active, target);
}

Canvas::VisitedTransform Canvas::VisitBeforeChildren(Transform& transform, int& placedCount, Canvas* canvasAbove,
                                                     WalkTarget& target)
{
    Kyvex::GameObject* gameObject = transform.GetGameObject();
    // The nearest canvas component from here up, as a search upwards would
    // find it (the search stops at a transform without a game object).
    const CanvasComponents own = gameObject ? FindCanvasComponents(*gameObject) : CanvasComponents();
    VisitedTransform visited;
    visited.nearest = own.canvas ? own.canvas : gameObject ? canvasAbove : nullptr;
    if (CanvasRenderer* renderer = own.renderer)
    {
        Canvas* canvas = visited.nearest;
        if (canvas == this)
        {
            // Worked out (and cached up the hierarchy) here, so that the sync only reads it.
            visited.active = gameObject->IsActive();
            visited.ownRenderer = renderer;
            WalkRendererElement(*renderer, false, visited.active, target);
        }
        else if (canvas)
        {
            while (canvas->m_ParentCanvas && canvas->m_ParentCanvas != this)
                canvas = canvas->m_ParentCanvas;
            // Only canvases of this canvas's nested list get a placeholder:
            // the i-th placeholder stands for the i-th nested canvas.
            const bool nested =
                std::find(m_NestedCanvases.begin(), m_NestedCanvases.end(), canvas) != m_NestedCanvases.end();
            if (nested && canvas->m_HierarchyOrder == -1)
            {
                WalkedElement& walked = target.walk->emplace_back();
                walked.nested = canvas;
                walked.active = true;
                canvas->m_HierarchyOrder = float(placedCount++);
            }
        }
    }
    if (!transform.GetChildren().empty() && !transform.HasValidWorldMatrixCache())
    {
        // Up to date before the renderers below sync, each then computing
        // only its own world matrix.
        Matrix4x4f world;
        transform.GetLocalToWorldMatrix(world);
    }
    return visited;
}

void Canvas::CollectChildren(Transform& transform, size_t first, size_t end, int& placedCount, Canvas* nearest,
                             WalkTarget& target)
{
    // Children lie apart in memory: each child's transform is fetched a few
    // children ahead, its game object closer ahead and its component list
    // closer still.
    constexpr size_t kTransformAhead = 16, kObjectAhead = 12, kComponentsAhead = 8, kRendererAhead = 4;
    const Transform::TransformList& children = transform.GetChildren();
    for (size_t i = first; i < end; ++i)
    {
        if (i + kTransformAhead < end)
            __builtin_prefetch(children[i + kTransformAhead]);
        if (i + kObjectAhead < end)
            PrefetchWhole(children[i + kObjectAhead]->GetGameObject());
        if (i + kComponentsAhead < end)
            if (const Kyvex::GameObject* ahead = children[i + kComponentsAhead]->GetGameObject())
                __builtin_prefetch(ahead->GetComponentContainer().data());
        if (i + kRendererAhead < end)
            PrefetchRendererOf(children[i + kRendererAhead]->GetGameObject());
        CollectElements(*children[i], placedCount, nearest, target);
    }
}

// The root's children cut into blocks, each walked apart. A block's
// records' places in the whole walk are first taken from its first
// renderer element's slot (where the last list put it); the counts the
// blocks appended then give every block's true places, and a block that
// took other ones is walked again from them.
struct Canvas::WalkBlocks
{
    static constexpr int kMaxBlocks = 16;
    static constexpr int kMinChildrenPerBlock = 1024;

    struct alignas(64) Block  // lines of its own: the blocks' walks write theirs at once
    {
        std::vector<WalkedElement> walk;
        WalkTarget target;
    };
    Canvas* canvas = nullptr;
    Transform* root = nullptr;
    Canvas* nearest = nullptr;
    JobBlockRange ranges[kMaxBlocks] = {};
    Block blocks[kMaxBlocks];
    uint32_t count = 0;
    // The job thread that walked each block last: a job takes, while one
    // is left, a block its thread walked the last time, whose game
    // objects, transforms and renderers may still be in that core's caches.
    CanvasBuildRunners runners;
    std::atomic<uint32_t> taken{0};   // the first round's blocks taken, a bit each
    uint32_t again[kMaxBlocks] = {};  // the blocks walked again
    bool placesGiven = false;         // the second round: every block's target holds its true places
};

void Canvas::WalkBlocksDeleter::operator()(WalkBlocks* blocks) const { delete blocks; }

void Canvas::CollectChildBlock(void* userData, uint32_t index)
{
    auto& blocks = *static_cast<WalkBlocks*>(userData);
    const uint32_t blockIndex =
        blocks.placesGiven ? blocks.again[index] : TakeBuildBlock(blocks.runners, blocks.count, blocks.taken, true);
    if (blockIndex == blocks.count)
        return;
    WalkBlocks::Block& block = blocks.blocks[blockIndex];
    const WalkTarget given = block.target;
    block.walk.clear();
    block.target = WalkTarget();
    block.target.walk = &block.walk;
    if (blocks.placesGiven)
    {
        block.target.elementBase = given.elementBase;
        block.target.slotBase = given.slotBase;
    }
    else
        block.target.placesTaken = false;
    block.target.checksSlotList = false;
    const JobBlockRange& range = blocks.ranges[blockIndex];
    int noPlaceholders = 0;  // a walk is split only without nested canvases
    blocks.canvas->CollectChildren(*blocks.root, range.startIndex, range.startIndex + range.indexCount,
                                   noPlaceholders, blocks.nearest, block.target);
}

bool Canvas::CollectChildrenInBlocks(Transform& root, Canvas* nearest, WalkTarget& target)
{
    const size_t childCount = root.GetChildren().size();
    const int32_t workers = GetJobWorkerThreadCount();
    if (workers == 0 || !m_NestedCanvases.empty() || childCount < 2 * size_t(WalkBlocks::kMinChildrenPerBlock))
        return false;
    if (!m_WalkBlocks)
        m_WalkBlocks.reset(new WalkBlocks);
    WalkBlocks& blocks = *m_WalkBlocks;
    blocks.canvas = this;
    blocks.root = &root;
    blocks.nearest = nearest;
    blocks.placesGiven = false;
    // What the blocks' walks would cache up the hierarchy above the root's
    // children is cached here first (the root's world matrix was brought up
    // to date by its visit), so that each block writes only the game
    // objects and transforms under its own children.
    if (Kyvex::GameObject* gameObject = root.GetGameObject())
        gameObject->IsActive();
    const int32_t byChildren = CalculateJobCountWithMinIndicesPerJob(
        int32_t(std::min<size_t>(childCount, INT32_MAX)), WalkBlocks::kMinChildrenPerBlock);
    // A few more blocks than workers: the waiting thread walks blocks too,
    // faster than the workers (the hierarchy's lines are in its caches from
    // the passes over the list that only it makes).
    const uint32_t count =
        ConfigureJobBlockRangesWithJobCount(blocks.ranges, childCount, std::min(byChildren, workers + 2));
    blocks.count = count;
    blocks.taken.store(0, std::memory_order_relaxed);
    RunJobForEachAndWait(CollectChildBlock, &blocks, count);
    // The blocks' counts do not depend on their places: the true places follow from them.
    uint32_t againCount = 0;
    size_t elementPlace = target.ElementPlace(), slotPlace = target.slotBase + target.slots;
    for (uint32_t index = 0; index < count; ++index)
    {
        WalkTarget& walked = blocks.blocks[index].target;
        if (!walked.walk->empty() && (walked.elementBase != elementPlace || walked.slotBase != slotPlace))
        {
            walked.elementBase = elementPlace;
            walked.slotBase = slotPlace;
            blocks.again[againCount++] = index;
        }
        elementPlace += walked.walk->size();
        slotPlace += walked.slots;
    }
    if (againCount != 0)
    {
        blocks.placesGiven = true;
        RunJobForEachAndWait(CollectChildBlock, &blocks, againCount);
    }
    for (uint32_t index = 0; index < count; ++index)
    {
        const WalkTarget& walked = blocks.blocks[index].target;
        // The slot list is read here, not by the blocks: the list made
        // afresh next is written on this thread, into lines no other core
        // then holds.
        const size_t first = target.walk->size();
        target.walk->insert(target.walk->end(), walked.walk->begin(), walked.walk->end());
        size_t slot = target.slotBase + target.slots;
        for (auto record = target.walk->begin() + ptrdiff_t(first); record != target.walk->end(); ++record)
        {
            const CanvasRenderer& renderer = *record->renderer;
            const CanvasRendererSlot& own = record->pop ? renderer.GetPopSlot() : renderer.GetMainSlot();
            record->inPlace = record->inPlace && SlotListedAt(own, slot++);
        }
        target.slots += walked.slots;
        target.carried.moving += walked.carried.moving;
        target.carried.vertices += walked.carried.vertices;
        target.carried.indices += walked.carried.indices;
    }
    return true;
}

void Canvas::WalkRendererElement(CanvasRenderer& renderer, bool pop, bool active, WalkTarget& target)
{
    const CanvasRendererSlot& slot = pop ? renderer.GetPopSlot() : renderer.GetMainSlot();
    if (!target.placesTaken)
    {
        // A block's first record: its places as the last list had them.
        target.placesTaken = true;
        target.elementBase = size_t(std::max(slot.elementIndex, 0));
        target.slotBase = size_t(std::max(slot.slotIndex, 0));
    }
    const size_t slotCount = target.slotBase + target.slots++;
    const int32_t place = int32_t(target.ElementPlace());
    const bool inPlace = renderer.GetCanvas() == this && slot.renderData == &m_RenderData &&
                         slot.elementIndex == place && slot.slotIndex == int32_t(slotCount) &&
                         (!target.checksSlotList || SlotListedAt(slot, slotCount));
    const bool current = renderer.ElementsCurrentIn(*this, active, !m_RootMatrixChanged) &&
                         size_t(slot.elementIndex) < m_RenderData.m_Elements.size();
    const bool stays = current && slot.elementIndex == place;
    CarriedElements& carried = target.carried;
    if (current && !stays)
        ++carried.moving;
    if (current && !pop)
    {
        carried.vertices += renderer.GetCountedVertices();
        carried.indices += renderer.GetCountedIndices();
    }
    // Filled in place: a record made on the stack and copied in is read
    // back whole right after its fields were written one by one, which
    // waited for the writes on every element.
    WalkedElement& walked = target.walk->emplace_back();
    walked.renderer = &renderer;
    walked.pop = pop;
    walked.inPlace = inPlace;
    walked.active = active;
    walked.dirty = !pop && renderer.GetDirtyFlags() != 0;
    walked.current = current;
    walked.stays = stays;
}

bool Canvas::ElementsMatchWalk() const
{
    const CanvasRenderData& data = m_RenderData;
    if (data.m_Elements.size() != m_Walk.size() || data.m_Slots.size() != m_WalkedSlots)
        return false;
    for (size_t i = 0; i < m_Walk.size(); ++i)
    {
        const WalkedElement& walked = m_Walk[i];
        if (walked.nested ? !data.m_Elements[i].isNestedCanvas : !walked.inPlace)
            return false;
    }
    return true;
}

void Canvas::RefreshKeptElements()
{
    CanvasManager& manager = GetCanvasManager();
    for (size_t i = 0; i < m_Walk.size(); ++i)
    {
        const WalkedElement& walked = m_Walk[i];
        const KeptSlot slot = RefreshKeptSlot(i);
        if (slot == KeptSlot::InactiveReset)
            m_RebuiltRenderers.push_back(walked.renderer);
        else if (slot == KeptSlot::Unchanged && walked.dirty)
        {
            manager.RemoveDirtyRenderer(this, *walked.renderer);
            m_RebuiltRenderers.push_back(walked.renderer);
        }
    }
}

void Canvas::MakeElementsFromWalk()
{
    if (m_Carried.moving != 0)
        TakeOutMovingElements();
    std::vector<CanvasRenderElement>& elements = m_RenderData.m_Elements;
    for (size_t i = 0; i < elements.size(); ++i)
        if (!ElementStays(i))
            elements[i].ReleaseMesh();
    elements.resize(m_Walk.size());
    m_PreviousSlots.swap(m_RenderData.m_Slots);
    m_RenderData.m_Slots.clear();
    m_RenderData.m_Slots.reserve(m_Walk.size());
    // The others count again from 0 as they sync.
    m_RenderData.m_VertexTotal = m_Carried.vertices;
    m_RenderData.m_IndexTotal = m_Carried.indices;
    m_RenderData.NoteListChange();
    CanvasManager& manager = GetCanvasManager();
    size_t moved = 0;
    for (size_t i = 0; i < m_Walk.size(); ++i)
    {
        const WalkedElement& walked = m_Walk[i];
        CanvasRenderElement& element = elements[i];
        const int32_t index = int32_t(i);
        if (walked.current)
        {
            if (!walked.stays)
            {
                element = m_MovedElements[moved++];
                element.elementIndex = index;
            }
            if (walked.inPlace)
                KeepSlotInPlace();
            else
                walked.renderer->MoveSlot(walked.pop, index);
            continue;
        }
        element = CanvasRenderElement();
        element.elementIndex = index;
        if (walked.nested)
        {
            FillNestedCanvasElement(*walked.nested, element);
            continue;
        }
        walked.renderer->AttachToCanvas(this, walked.pop, index);
        if (walked.pop)
            continue;
        // Synced once the walk is done, instead of by the pass over the dirty
        // renderers that follows the rebuild.
        manager.RemoveDirtyRenderer(this, *walked.renderer);
        m_RebuiltRenderers.push_back(walked.renderer);
    }
    DetachLeftOverSlots();
    // Every element now holds what the current root matrix gives.
    m_RootMatrixChanged = false;
}

void Canvas::TakeOutMovingElements()
{
    std::vector<CanvasRenderElement>& elements = m_RenderData.m_Elements;
    m_MovedElements.clear();
    for (const WalkedElement& walked : m_Walk)
    {
        if (!walked.current || walked.stays)
            continue;
        const CanvasRendererSlot& slot = walked.pop ? walked.renderer->GetPopSlot() : walked.renderer->GetMainSlot();
        CanvasRenderElement& element = elements[size_t(slot.elementIndex)];
        // The mesh reference goes with the element.
        m_MovedElements.push_back(element);
        element.sharedMesh = nullptr;
    }
}

void Canvas::DetachLeftOverSlots()
{
    const std::vector<CanvasRendererSlot*>& placed = m_RenderData.m_Slots;
    for (CanvasRendererSlot* slot : m_PreviousSlots)
    {
        // A slot placed again has its new place in the new list (one kept
        // in place is no longer listed here).
        if (slot && slot->renderData == &m_RenderData &&
            (size_t(slot->slotIndex) >= placed.size() || placed[size_t(slot->slotIndex)] != slot))
            slot->Detach();
    }
    m_PreviousSlots.clear();
}

namespace
{
// The renderers of an element rebuild synced in blocks side by side, each
// block summing what its renderers leave for the render data.
struct RendererSyncJobData
{
    static constexpr int kMaxBlocks = 16;
    static constexpr int kMinRenderersPerBlock = 512;

    CanvasRenderer* const* renderers = nullptr;
    JobBlockRange blocks[kMaxBlocks] = {};
    CanvasSyncOutcome outcomes[kMaxBlocks];
};

void SyncRendererBlock(void* userData, uint32_t block)
{
    auto& data = *static_cast<RendererSyncJobData*>(userData);
    const JobBlockRange& range = data.blocks[block];
    // Renderers lie apart in memory, and what each reads lies apart again:
    // fetched a few renderers ahead, then what they point to closer ahead.
    constexpr uint64_t kRendererAhead = 8, kTargetsAhead = 4;
    const uint64_t end = range.startIndex + range.indexCount;
    CanvasSyncOutcome outcome;
    for (uint64_t i = range.startIndex; i < end; ++i)
    {
        if (i + kRendererAhead < end)
        {
            const auto* ahead = reinterpret_cast<const char*>(data.renderers[i + kRendererAhead]);
            for (size_t line = 0; line < sizeof(CanvasRenderer); line += 64)
                __builtin_prefetch(ahead + line);
        }
        if (i + kTargetsAhead < end)
            data.renderers[i + kTargetsAhead]->PrefetchForSync();
        data.renderers[i]->SyncOwnElements(outcome);
    }
    data.outcomes[block] = outcome;
}
} // namespace

void Canvas::SyncRebuiltRenderers()
{
    RendererSyncJobData data;
    data.renderers = m_RebuiltRenderers.data();
    const uint32_t blockCount =
        ConfigureJobBlockRanges(data.blocks, m_RebuiltRenderers.size(), RendererSyncJobData::kMinRenderersPerBlock);
    RunJobForEachAndWait(SyncRendererBlock, &data, blockCount, 2);
    // Every slot of the rebuild is this render data's.
    for (uint32_t block = 0; block < blockCount; ++block)
    {
        m_RenderData.m_VertexTotal += data.outcomes[block].vertexDelta;
        m_RenderData.m_IndexTotal += data.outcomes[block].indexDelta;
        if (data.outcomes[block].rebatchTargets)
            m_RenderData.SetDirty(kRebatchDirty);
    }
    m_RebuiltRenderers.clear();
}

void Canvas::FillNestedCanvasElement(Canvas& nested, CanvasRenderElement& element)
{
    element.isNestedCanvas = 1;
    RectTransform* rect = nested.GetRectTransform();
    if (rect == nullptr)
        return;
    MultiplyMatrices3x4(nested.m_RenderData.m_RootWorldToLocal, rect->GetLocalToWorldMatrix(), element.localToCanvas);
    const Rectf bounds = rect->GetRect();
    element.localBounds = MinMaxAABB(
        Vector3f(std::min(bounds.x, bounds.x + bounds.width), std::min(bounds.y, bounds.y + bounds.height), 0),
        Vector3f(std::max(bounds.x, bounds.x + bounds.width), std::max(bounds.y, bounds.y + bounds.height), 0));
    element.SetRect(TransformBounds(element.localBounds, element.localToCanvas));
}

bool Canvas::CompareNestedCanvases(const Canvas* a, const Canvas* b)
{
    if (a->GetRenderMode() != kRenderModeOverlay && a->m_CachedSortingLayerValue != b->m_CachedSortingLayerValue)
        return a->m_CachedSortingLayerValue < b->m_CachedSortingLayerValue;
    const int orderA = a->GetSortingOrder(), orderB = b->GetSortingOrder();
    if (orderA != orderB)
        return orderA < orderB;
    if (a->m_HierarchyOrder == -1)
        return false;
    return a->m_HierarchyOrder < b->m_HierarchyOrder || b->m_HierarchyOrder == -1;
}

void Canvas::AssignAbsoluteDepths(Canvas& canvas, int& counter)
{
    const std::vector<CanvasRendererSlot*>& slots = canvas.m_RenderData.m_Slots;
    const std::vector<Canvas*>& nested = canvas.m_NestedCanvases;
    size_t next = 0;
    int position = 0;
    constexpr size_t kSlotAhead = 8;  // slots live in their renderers, apart in memory
    for (size_t i = 0; i < slots.size();)
    {
        if (i + kSlotAhead < slots.size())
            __builtin_prefetch(slots[i + kSlotAhead], 1);
        CanvasRendererSlot* slot = slots[i];
        if (slot == nullptr)
        {
            ++position;
            ++i;
        }
        else if (slot->elementIndex > position && next < nested.size())
        {
            AssignAbsoluteDepths(*nested[next++], counter);
            ++position;
        }
        else
        {
            // Written only when it changes: the slot's line then stays
            // shared with the cores whose walk blocks read it.
            if (slot->absoluteDepth != counter)
                slot->absoluteDepth = counter;
            ++counter;
            ++position;
            ++i;
        }
    }
    while (next < nested.size())
        AssignAbsoluteDepths(*nested[next++], counter);
}

Kyvex::Material* Canvas::GetDefaultCanvasMaterial()
{
    // Made once from the shader map in use (the project's, loaded once); a
    // material made earlier from another map stays alive for whatever drew with it.
    static Kyvex::Material* material = nullptr;
    static int materialMapperID = 0;
    ScriptMapper* mapper = GetScriptMapper();
    const int mapperID = mapper ? mapper->GetInstanceID() : 0;
    if (material && mapperID == materialMapperID)
        return material;
    Shader* shader = mapper ? mapper->FindShader("UI/Default") : nullptr;
    if (shader == nullptr)
    {
        // Said once a scene: without it no canvas graphic that names no material draws.
        LogMessageOnce("The UI's default shader \"UI/Default\" is not in the project's shader map: canvas graphics "
                       "without a material of their own are not drawn",
                       kLogModeError, mapperID);
        return nullptr;
    }
    material = Kyvex::Material::CreateMaterial(*shader, kDefaultMaterialHideFlags);
    material->SetName("Default UI Material");
    materialMapperID = mapperID;
    return material;
}
}
