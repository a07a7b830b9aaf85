/*
 * Holds one UI renderer's mesh, materials, texture, colour, clipping and culling, and copies them
 * into the render elements of the canvas it draws in. A setter stores its value and sets dirty
 * bits; SyncOwnElements later turns the bits into writes to the main element and, when attached,
 * the pop element, then clears them. What changes the element list itself (parent, sibling order,
 * the pop flag) marks the render data's hierarchy dirty instead. The renderer remembers how many
 * vertices and indices it has added to the totals of the main slot's render data, so that a sync
 * adds only the difference and a detach takes out exactly what went in.
 */
#include "Runtime/UI/CanvasRenderer.h"

#include <cmath>

#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/Objects/ClassRegistration.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Player/GameObjects/GameObjectLookups.h"
#include "Runtime/Player/Transform/Transform.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Textures/Texture2D.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasGroup.h"

namespace UI
{
namespace
{
constexpr uint16_t kSetMeshBits = CanvasRenderer::kMeshDirty | CanvasRenderer::kLocalBoundsDirty |
                                  CanvasRenderer::kBoundsDirty | CanvasRenderer::kRebatchDirty;  // 0x825
// Covers all of kSetMeshBits (0x825) and kMaterialBits (0x808), but neither the matrix nor the
// clipping bit (0x012 together), as Clear changes neither of those.
constexpr uint16_t kClearBits = 0xC6D;
constexpr uint16_t kMaterialBits = CanvasRenderer::kMaterialsDirty | CanvasRenderer::kRebatchDirty;  // 0x808
// The low twelve bits without 0x400. It includes the mesh, materials, matrix, bounds, clipping and
// rebatch bits, so a newly placed element gets those fields from the next sync.
constexpr uint16_t kAttachBits = 0xBFF;
// Has no rebatch bit: the sync writes the matrix, bounds and clipping into the elements but asks
// for no new batches on their account.
constexpr uint16_t kLightTransformBits = CanvasRenderer::kBoundsDirty | CanvasRenderer::kMatrixDirty |
                                         CanvasRenderer::kClippingDirty;  // 0x013
constexpr uint16_t kFullTransformBits = kLightTransformBits | CanvasRenderer::kRebatchDirty;  // 0x813
constexpr int kTextureFormatAlpha8 = 1;
constexpr float kFlatDepth = 0.001f;  // canvas-space z within this of 0 is flat

Transform* TransformOf(const Kyvex::Component& component)
{
    Kyvex::GameObject* gameObject = component.GetGameObject();
    return gameObject ? static_cast<Transform*>(gameObject->QueryTransform()) : nullptr;
}

Canvas* FindCanvasAbove(Kyvex::GameObject* gameObject)
{
    return gameObject ? static_cast<Canvas*>(FindComponentInParents(*gameObject, Canvas::kClassID)) : nullptr;
}

// Marks the canvas for an element rebuild, and its parent canvas; further
// parents while the parent just marked has no elements (a canvas that draws
// nothing yet may not have placed its nested canvases).
void MarkHierarchyUpwards(Canvas& canvas)
{
    canvas.SetDirty(kHierarchyDirty);
    for (Canvas* parent = canvas.GetParentCanvas(); parent; parent = parent->GetParentCanvas())
    {
        // Marked before the test, so the first parent that has elements is marked too and then
        // ends the walk. With an empty parent, a filled one above it and a third on top, the first
        // two are marked and the third is not.
        parent->SetDirty(kHierarchyDirty);
        if (!parent->GetRenderData().m_Elements.empty())
            break;
    }
}

void LogMaterialIndexError()
{
    LogMessage("Failed setting material. Index is out of bounds.", 0, __FILE__, __LINE__, 1, 0);
}
} // namespace

void CanvasRenderer::RegisterClass() { RegisterClassAfterBase<CanvasRenderer, Kyvex::Component>("CanvasRenderer", false); }

void CanvasRenderer::InitializeClass()
{
    // OnTransformChanged reads the change mask from the message's intValue, so the parameter kind
    // registered here has to stay an int.
    RegisterMessageMethod<CanvasRenderer, &CanvasRenderer::OnTransformChanged>(kClassID, kOnTransformChanged,
                                                                               kMessageParameterInt);
    RegisterMessageMethod<CanvasRenderer, &CanvasRenderer::OnCanvasGroupChanged>(kClassID, kOnCanvasGroupChanged,
                                                                                 kMessageParameterNone);
}

// Bits pile up until a sync clears them. The renderer is queued under the current m_Canvas, so
// code that changes m_Canvas has to take it off the queue first, while the old pointer is still
// known.
void CanvasRenderer::MarkDirty(uint16_t bits)
{
    m_DirtyFlags = uint16_t(m_DirtyFlags | bits);
    if (CanvasManager* manager = GetCanvasManagerPtr())
        manager->AddDirtyRenderer(m_Canvas, *this);
}

// ---- Lifecycle ---------------------------------------------------------------

void CanvasRenderer::CleanupBeforeDestroy()
{
    Kyvex::Component::CleanupBeforeDestroy();
    // The canvas's batch jobs may still read the elements being dropped.
    if (m_Canvas)
        m_Canvas->WaitForBatchJobs();
    if (m_MainSlot.IsAttached())
    {
        // What this renderer counted leaves the totals with it.
        CanvasRenderData& data = *m_MainSlot.renderData;
        data.m_VertexTotal -= m_CountedVertices;
        data.m_IndexTotal -= m_CountedIndices;
        data.DetachSlot(m_MainSlot);
    }
    // The pop slot has no totals to correct: UpdateCanvasTotals counts both elements in the main
    // slot's render data.
    if (m_PopSlot.IsAttached())
        m_PopSlot.renderData->DetachSlot(m_PopSlot);
    m_CountedVertices = 0;
    m_CountedIndices = 0;
    Clear();
    // Has to follow Clear, whose setters call MarkDirty and so queue the renderer again; a queue
    // entry left behind would point at a destroyed object.
    if (CanvasManager* manager = GetCanvasManagerPtr())
        manager->RemoveDirtyRenderer(m_Canvas, *this);
    ReleaseMesh();
}

void CanvasRenderer::AwakeAfterLoad(int mode)
{
    Kyvex::Component::AwakeAfterLoad(mode);
    Kyvex::GameObject* gameObject = GetGameObject();
    // Nothing to do while inactive or already attached. Otherwise the canvas is only marked here;
    // the slots are filled later, by AttachToCanvas.
    if (gameObject == nullptr || !gameObject->IsActive() || (mode & 1) != 0 || m_MainSlot.IsAttached())
        return;
    m_Canvas = FindCanvasAbove(gameObject);
    if (m_Canvas)
        MarkHierarchyUpwards(*m_Canvas);
}

void CanvasRenderer::CheckConsistency()
{
    Kyvex::Component::CheckConsistency();
    if (m_MainSlot.IsAttached())
        m_MainSlot.renderData->SetDirty(kHierarchyDirty);
}

// ---- Script-facing state -------------------------------------------------------

void CanvasRenderer::SetColor(const ColorRGBAf& color)
{
    m_Color = color;
    // Unlike SetCull or SetTexture, an equal value is not filtered out, so every call marks the
    // renderer.
    MarkDirty(kColorDirty | kRebatchDirty);
}

// Gives back the one reference the renderer holds. The pointer is nulled, so a second call does
// nothing.
void CanvasRenderer::ReleaseMesh()
{
    if (m_SharedMeshData)
        m_SharedMeshData->Release();
    m_SharedMeshData = nullptr;
}

void CanvasRenderer::SetMesh(const Mesh* mesh)
{
    if (mesh == nullptr)
        SetSharedMesh(nullptr, AABB());
    else
        SetSharedMesh(mesh->AcquireSharedMeshData(), mesh->GetBounds());
}

// Takes over a reference from the caller: none is added here, yet ReleaseMesh gives one back. Null
// data leaves the renderer with no sub-meshes and default bounds, and still marks it so that the
// elements drop their mesh.
void CanvasRenderer::SetSharedMesh(SharedMeshData* data, const AABB& localBounds)
{
    // The old data goes first, so a caller passing the data already held must bring a further
    // reference, or this release could be the last one.
    ReleaseMesh();
    // Swapping with an empty vector frees the memory too, which clear() would keep.
    std::vector<SubMesh>().swap(m_SubMeshes);
    m_LocalBounds = MinMaxAABB();
    if (data)
    {
        m_SharedMeshData = data;
        m_LocalBounds = MinMaxAABB(localBounds);
        m_SubMeshes = data->m_SubMeshes;
    }
    MarkDirty(kSetMeshBits);
}

// Resets the mesh, colour, main material list and texture. The pop materials, clipping, culling
// and pop flag keep their values.
void CanvasRenderer::Clear()
{
    SetMesh(nullptr);
    const ColorRGBAf white(1, 1, 1, 1);
    if (m_Color.r != white.r || m_Color.g != white.g || m_Color.b != white.b || m_Color.a != white.a)
        m_Color = white;
    SetMaterialCount(0);
    SetTexture(nullptr);
    MarkDirty(kClearBits);
}

void CanvasRenderer::SetListCount(std::vector<int32_t>& list, int count)
{
    if (count < 0)
    {
        LogMessage("A material count cannot be negative; 0 is used.", 0, __FILE__, __LINE__, 1, GetInstanceID());
        count = 0;
    }
    if (size_t(count) == list.size())
        return;
    // New places get 0, meaning no material, and shrinking drops the tail: {7, 9} set to 3 becomes
    // {7, 9, 0}, and set to 1 becomes {7}.
    list.resize(size_t(count), 0);
    MarkDirty(kMaterialBits);
}

void CanvasRenderer::SetListMaterial(std::vector<int32_t>& list, const Kyvex::Material* material, int index)
{
    if (index < 0 || size_t(index) >= list.size())
    {
        LogMaterialIndexError();
        return;
    }
    // Looked up before the place is overwritten. The list keeps instance IDs, not pointers; the
    // new ID is stored in any case, but only a different object marks the renderer.
    const Object* previous = list[size_t(index)] != 0 ? InstanceIDToObject(list[size_t(index)]) : nullptr;
    list[size_t(index)] = material ? material->GetInstanceID() : 0;
    if (previous != material)
        MarkDirty(kMaterialBits);
}

void CanvasRenderer::SetMaterialCount(int count) { SetListCount(m_Materials, count); }
void CanvasRenderer::SetMaterial(const Kyvex::Material* material, int index) { SetListMaterial(m_Materials, material, index); }
// The pop list shares its dirty bits with the main list, so a change to either makes the sync copy
// both.
void CanvasRenderer::SetPopMaterialCount(int count) { SetListCount(m_PopMaterials, count); }
void CanvasRenderer::SetPopMaterial(const Kyvex::Material* material, int index)
{
    SetListMaterial(m_PopMaterials, material, index);
}

void CanvasRenderer::SetTexture(const Texture* texture)
{
    const uint32_t id = texture ? uint32_t(texture->GetTextureID()) : 0;
    bool alpha = false;
    if (texture && texture->GetClassID() == Texture2D::kClassID)
        alpha = static_cast<const Texture2D*>(texture)->GetTextureFormat() == kTextureFormatAlpha8;
    // Both values are compared, so a texture that keeps its ID but changes to or from the alpha
    // format still marks the renderer. Only the ID is kept, not the texture.
    if (id == m_TextureID && alpha == m_IsAlphaTexture)
        return;
    m_TextureID = id;
    m_IsAlphaTexture = alpha;
    MarkDirty(kMaterialBits);
}

void CanvasRenderer::EnableRectClipping(const Rectf& rect)
{
    // The flag is tested as well because DisableRectClipping leaves m_ClipRect as it was: enabling
    // again with the same rectangle still has to mark the change.
    if (m_EnableRectClipping && rect.x == m_ClipRect.x && rect.y == m_ClipRect.y && rect.width == m_ClipRect.width &&
        rect.height == m_ClipRect.height)
        return;
    m_ClipRect = rect;
    m_EnableRectClipping = true;
    MarkDirty(kClippingDirty | kRebatchDirty);
}

void CanvasRenderer::DisableRectClipping()
{
    if (!m_EnableRectClipping)
        return;
    m_EnableRectClipping = false;
    MarkDirty(kClippingDirty | kRebatchDirty);
}

void CanvasRenderer::SetHasPopInstruction(bool value)
{
    // The pop element is an entry of its own in the element list, so a change needs the list
    // rebuilt, not just a sync of fields.
    if (value == m_HasPopInstruction)
        return;
    m_HasPopInstruction = value;
    // The attached render data is alive whenever the slot is; a canvas found
    // afresh cannot be one that went away.
    CanvasRenderData* data = m_MainSlot.renderData;
    if (data == nullptr)
        if (Canvas* canvas = FindCanvasAbove(GetGameObject()))
            data = &canvas->GetRenderData();
    if (data)
    {
        data->NoteListChange();
        data->SetDirty(kHierarchyDirty);
    }
}

void CanvasRenderer::SetCull(bool cull)
{
    if (cull == m_Cull)
        return;
    m_Cull = cull;
    MarkDirty(kCullDirty | kRebatchDirty);
}

// Answers from the pending bits, so it turns false again once a sync has cleared them. New mesh
// bounds count as movement, and so does a fresh attach.
bool CanvasRenderer::HasMoved() const
{
    return (m_DirtyFlags & (kBoundsDirty | kMatrixDirty | kLocalBoundsDirty | kClearedDirty)) != 0;
}

// ---- Canvas-facing ---------------------------------------------------------------

void CanvasRenderer::AttachToCanvas(Canvas* canvas, bool isPop, int32_t elementIndex)
{
    if (canvas == nullptr)
        return;
    m_Canvas = canvas;
    canvas->GetRenderData().PlaceSlot(isPop ? m_PopSlot : m_MainSlot, elementIndex);
    // The list made afresh holds only the carried renderers' counts; this one counts again from 0.
    m_CountedVertices = 0;
    // With the counts at 0 and the mesh bit among kAttachBits, the next sync adds the renderer's
    // full counts instead of a difference.
    m_CountedIndices = 0;
    // Not queued: the element walk that attaches syncs it itself.
    m_DirtyFlags = uint16_t(m_DirtyFlags | kAttachBits);
}

bool CanvasRenderer::ElementsCurrentIn(Canvas& canvas, bool active, bool rootUnchanged) const
{
    const CanvasRenderData* data = &canvas.GetRenderData();
    // The last test catches what the pop comparison lets through: with no pop instruction, a pop
    // slot still attached to another canvas's data gives false == false there, but its element has
    // yet to be removed.
    return rootUnchanged && active && m_DirtyFlags == 0 && m_Canvas == &canvas && m_MainSlot.renderData == data &&
           (m_PopSlot.renderData == data) == m_HasPopInstruction && (m_HasPopInstruction || !m_PopSlot.IsAttached());
}

// The slot must already be attached, as its renderData is used unchecked. Unlike AttachToCanvas,
// this sets no dirty bits and leaves the counts alone, so they stay in the totals.
void CanvasRenderer::MoveSlot(bool isPop, int32_t elementIndex)
{
    CanvasRendererSlot& slot = isPop ? m_PopSlot : m_MainSlot;
    slot.renderData->PlaceSlot(slot, elementIndex);
}

void CanvasRenderer::ReattachInPlace()
{
    if (!m_MainSlot.IsAttached())
        return;
    CanvasRenderData& totals = *m_MainSlot.renderData;
    // The old counts leave before they are zeroed, or the next sync would add them twice. With 8
    // counted vertices in a total of 100, the total falls to 92 here and returns to 100 when an
    // unchanged mesh is synced.
    totals.m_VertexTotal -= m_CountedVertices;
    totals.m_IndexTotal -= m_CountedIndices;
    for (CanvasRendererSlot* slot : {&m_MainSlot, &m_PopSlot})
        if (slot->IsAttached())
            slot->renderData->EmptyElement(slot->elementIndex);
    m_CountedVertices = 0;
    m_CountedIndices = 0;
    m_DirtyFlags = uint16_t(m_DirtyFlags | kAttachBits);
}

void CanvasRenderer::ForgetCanvas(const Canvas& canvas)
{
    if (m_Canvas != &canvas)
        return;
    // Has to come before m_Canvas is cleared, as the queue entry is removed by that pointer. The
    // slots are not touched.
    if (CanvasManager* manager = GetCanvasManagerPtr())
        manager->RemoveDirtyRenderer(m_Canvas, *this);
    m_Canvas = nullptr;
}

bool CanvasRenderer::IsPixelPerfectScreenCanvas() const
{
    return m_Canvas && m_Canvas->GetRenderMode() != kRenderModeWorld && m_Canvas->GetPixelPerfect();
}

void CanvasRenderer::FindCanvasAndMarkHierarchy()
{
    // Taken off the old canvas's queue while m_Canvas still names it. The dirty bits stay, and the
    // MarkDirty that ends OnTransformChanged queues the renderer under the new canvas.
    if (CanvasManager* manager = GetCanvasManagerPtr())
        manager->RemoveDirtyRenderer(m_Canvas, *this);
    m_Canvas = FindCanvasAbove(GetGameObject());
    if (m_Canvas)
    {
        m_Canvas->SetDirty(kHierarchyDirty);
        // The render data it is still attached to belongs to another canvas, which has to rebuild
        // its list to drop this renderer.
        if (m_MainSlot.IsAttached() && m_MainSlot.renderData != &m_Canvas->GetRenderData())
            m_MainSlot.renderData->SetDirty(kHierarchyDirty);
        MarkHierarchyUpwards(*m_Canvas);
    }
    else if (m_MainSlot.IsAttached())
    {
        // No canvas above any more: the old list still has to be rebuilt without this renderer.
        m_MainSlot.renderData->SetDirty(kHierarchyDirty);
    }
}

void CanvasRenderer::OnTransformChanged(MessageData& data)
{
    const unsigned mask = unsigned(data.data.intValue);
    if (m_CanvasTransformChanged)
    {
        // The flag serves one message: it is cleared whichever path follows, so the next message
        // takes the full path unless it is set again.
        m_CanvasTransformChanged = false;
        if ((mask & kChangedThroughAncestor) && !IsPixelPerfectScreenCanvas())
        {
            // Moved only along with an ancestor: the elements need new matrices and bounds but no
            // rebatch. A pixel-perfect screen canvas takes the full path below instead.
            MarkDirty(kLightTransformBits);
            return;
        }
    }
    if (mask & kParentChanged)
        FindCanvasAndMarkHierarchy();
    if ((mask & kSiblingOrderChanged) && m_MainSlot.IsAttached())
        m_MainSlot.renderData->SetDirty(kHierarchyDirty);
    if ((mask & (kPositionChanged | kRotationChanged | kScaleChanged)) && IsPixelPerfectScreenCanvas())
    {
        MessageData none;
        SendMessage(kOnRectTransformDimensionsChange, none);
    }
    // Also when the element list is to be rebuilt: a rebuild that finds the
    // list as it was keeps this renderer's elements and syncs only what is marked.
    // Under a new parent the canvas groups above may be others.
    MarkDirty(uint16_t(kFullTransformBits | ((mask & kParentChanged) ? kGroupAlphaDirty : 0)));
}

// The totals are those of the render data the renderer is attached to, so
// that what it counted always leaves the same totals again.
void CanvasRenderer::UpdateCanvasTotals(CanvasSyncOutcome& outcome)
{
    int vertices = 0, indices = 0;
    // A culled renderer counts as 0, which is why the sync calls this for a cull change as well as
    // for a new mesh.
    if (!m_Cull)
        for (int i = 0; i < UsedSubMeshCount(); ++i)
        {
            vertices += int(m_SubMeshes[size_t(i)].vertexCount);
            indices += int(m_SubMeshes[size_t(i)].indexCount);
        }
    if (m_HasPopInstruction)
    {
        vertices *= 2;
        indices *= 2;
    }
    // A quad of 4 vertices and 6 indices with a pop instruction counts as 8 and 12; from 0 the
    // deltas are +8 and +12, and culling it later gives -8 and -12.
    outcome.vertexDelta += vertices - m_CountedVertices;
    outcome.indexDelta += indices - m_CountedIndices;
    m_CountedVertices = vertices;
    m_CountedIndices = indices;
}

void CanvasRenderer::TakeMesh(CanvasRenderElement& element, const std::vector<int32_t>& materials)
{
    // The renderer's own reference keeps its mesh alive, so releasing first is fine even when the
    // element already holds that same mesh.
    element.ReleaseMesh();
    if (m_SharedMeshData)
        element.HoldMesh(m_SharedMeshData);
    for (int k = 0; k < UsedSubMeshCount(); ++k)
    {
        const SubMesh& subMesh = m_SubMeshes[size_t(k)];
        element.subMeshes[k] =
            CanvasItemSubMesh{subMesh.firstByte, subMesh.indexCount, subMesh.firstVertex, subMesh.vertexCount};
    }
    // Items are made per pair of sub-mesh and material, so the shorter list decides: 3 sub-meshes
    // with 2 materials give 2. TakeMaterials works it out too, as either may run without the
    // other.
    element.materialCount = std::min({UsedSubMeshCount(), int(materials.size()), kMaxElementSubMeshes});
}

void CanvasRenderer::TakeMaterials(CanvasRenderElement& element, const std::vector<int32_t>& materials)
{
    const int count = std::min(int(materials.size()), kMaxElementSubMeshes);
    // Copies IDs beyond the present sub-mesh count as well: when a later mesh has more sub-meshes
    // and only TakeMesh runs, the IDs its larger count needs are already in the element.
    std::copy(materials.begin(), materials.begin() + count, element.materialIDs);
    element.materialCount = std::min({int(materials.size()), UsedSubMeshCount(), kMaxElementSubMeshes});
    element.textureID = m_TextureID;
    element.alphaTexture = m_IsAlphaTexture;
}

void CanvasRenderer::SyncRenderElements()
{
    if (!m_MainSlot.IsAttached())
        return;
    // SyncOwnElements changes no totals or render data flags itself but gathers them in the
    // outcome, which is applied here once it is done.
    CanvasSyncOutcome outcome;
    SyncOwnElements(outcome);
    CanvasRenderData& totals = *m_MainSlot.renderData;
    totals.m_VertexTotal += outcome.vertexDelta;
    totals.m_IndexTotal += outcome.indexDelta;
    // Bit 0 stands for the main slot and bit 1 for the pop slot, in the order of the sync's
    // targets; 3 marks both.
    if (outcome.rebatchTargets & 1)
        m_MainSlot.renderData->SetDirty(UI::kRebatchDirty);
    if ((outcome.rebatchTargets & 2) && m_PopSlot.IsAttached())
        m_PopSlot.renderData->SetDirty(UI::kRebatchDirty);
}

void CanvasRenderer::PrefetchForSync() const
{
    // Prefetches are only hints and do not fault, so a null mesh or an empty vector needs no test.
    // The second argument, 1, asks for the line for writing.
    __builtin_prefetch(m_SharedMeshData, 1);
    __builtin_prefetch(m_SubMeshes.data());
    __builtin_prefetch(m_Materials.data());
    __builtin_prefetch(GetGameObject());
    if (m_MainSlot.IsAttached())
        __builtin_prefetch(m_MainSlot.renderData->m_Elements.data() + m_MainSlot.elementIndex, 1);
}

void CanvasRenderer::SyncOwnElements(CanvasSyncOutcome& outcome)
{
    if (!m_MainSlot.IsAttached() || m_DirtyFlags == 0)
        return;
    Kyvex::GameObject* gameObject = GetGameObject();
    // Returns with the bits still set, so changes made while inactive wait for a later sync. A
    // cleared renderer goes through even when inactive, so that its elements are emptied.
    if ((gameObject == nullptr || !gameObject->IsActive()) && !(m_DirtyFlags & kClearedDirty))
        return;

    struct Target
    {
        CanvasRendererSlot* slot;
        const std::vector<int32_t>* materials;
    };
    Target targets[2] = {{&m_MainSlot, &m_Materials}, {&m_PopSlot, &m_PopMaterials}};
    const int targetCount = m_PopSlot.IsAttached() ? 2 : 1;
    const uint16_t bits = m_DirtyFlags;
    const bool rebatch = (bits & kRebatchDirty) != 0;
    // Runs one write per attached slot when its bit is set. With onlyOnRebatch the value is
    // written either way, but a rebatch is asked for only if kRebatchDirty is set too: bits 0x013
    // leave rebatchTargets at 0, while 0x813 with both slots attached gives 3.
    auto forEach = [&](uint16_t bit, bool onlyOnRebatch, auto write) {
        if (!(bits & bit))
            return;
        for (int t = 0; t < targetCount; ++t)
        {
            CanvasRenderData& data = *targets[t].slot->renderData;
            write(data.m_Elements[size_t(targets[t].slot->elementIndex)], *targets[t].slot, *targets[t].materials);
            if (!onlyOnRebatch || rebatch)
                outcome.rebatchTargets = uint8_t(outcome.rebatchTargets | (1 << t));
        }
    };

    Matrix4x4f localToCanvas;
    // Worked out once for both elements, from the main slot's root matrix. Without a transform,
    // identity stands in for the local-to-world matrix.
    if (bits & kMatrixDirty)
    {
        Transform* transform = TransformOf(*this);
        MultiplyMatrices3x4(m_MainSlot.renderData->m_RootWorldToLocal,
                            transform ? transform->GetLocalToWorldMatrix() : localToCanvas.SetIdentity(), localToCanvas);
    }
    if (bits & (kCullDirty | kMeshDirty))
        UpdateCanvasTotals(outcome);
    using Element = CanvasRenderElement;
    using Slot = CanvasRendererSlot;
    using Materials = std::vector<int32_t>;
    forEach(kElementIndexDirty, false, [](Element& e, Slot& s, const Materials&) { e.elementIndex = s.elementIndex; });
    forEach(kMatrixDirty, true, [&](Element& e, Slot&, const Materials&) { e.localToCanvas = localToCanvas; });
    forEach(kCullDirty, false, [&](Element& e, Slot&, const Materials&) { e.cull = m_Cull; });
    forEach(kMeshDirty, false, [&](Element& e, Slot&, const Materials& m) { TakeMesh(e, m); });
    forEach(kLocalBoundsDirty, false, [&](Element& e, Slot&, const Materials&) { e.localBounds = m_LocalBounds; });
    // Has to follow the matrix and local bounds writes, as it reads both back from the element.
    // After SetMesh the matrix bit may be clear, and the matrix of an earlier sync is used. Flat
    // needs both z ends near 0: a range from 0 to 0.002 is not flat.
    forEach(kBoundsDirty, true, [](Element& e, Slot&, const Materials&) {
        e.canvasBounds = TransformBounds(e.localBounds, e.localToCanvas);
        e.SetRect(e.canvasBounds);
        e.isFlat = std::fabs(e.canvasBounds.m_Min.z) <= kFlatDepth && std::fabs(e.canvasBounds.m_Max.z) <= kFlatDepth;
    });
    forEach(kClippingDirty, true, [&](Element& e, Slot&, const Materials&) {
        e.rectClipping = m_EnableRectClipping;
        e.clipRect = m_ClipRect;
    });
    forEach(kColorDirty, false, [&](Element& e, Slot&, const Materials&) { e.color = m_Color; });
    // Kept out of forEach so that the walk up the parents runs once, and only when the bit is set;
    // both elements get the same alpha, or 1 without a transform.
    if (bits & kGroupAlphaDirty)
    {
        Transform* own = TransformOf(*this);
        const Transform* stop = m_Canvas ? TransformOf(*m_Canvas) : nullptr;
        const float alpha = own ? CanvasGroup::ComputeInheritedAlpha(*own, stop, 1.0f) : 1.0f;
        forEach(kGroupAlphaDirty, false, [alpha](Element& e, Slot&, const Materials&) { e.groupAlpha = alpha; });
    }
    forEach(kMaterialsDirty, false, [&](Element& e, Slot&, const Materials& m) { TakeMaterials(e, m); });
    // Clears all bits at once, also those without a write of their own such as kRebatchDirty. A
    // new field therefore needs its write above this line, or its change is lost.
    m_DirtyFlags = 0;
}
}
