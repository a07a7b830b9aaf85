#pragma once
// UI::CanvasRenderer (class 222): the drawable state of one UI element, a
// mesh (its sub-meshes), a colour, materials and pop materials, a texture, a
// clip rectangle, a cull switch and a pop-instruction switch. It draws
// nothing itself: setters only store values and OR dirty bits into one
// mask and schedule the renderer with the canvas manager; once per canvas
// update the sync copies what changed into the renderer's elements in its
// canvas's render data (the main element, and the pop element drawn after
// the renderer's descendants when the pop instruction is on).
//
// m_CountedVertices and m_CountedIndices are exactly what the renderer
// contributes to its canvas's vertex and index totals.
//
// Threading: main thread only; the mesh data reference count is atomic
// because batch jobs hold the same data. Ownership: one counted reference
// to the mesh data while set; the canvas pointer is not owned.
#include <cstdint>
#include <vector>

#include "Runtime/Foundation/Color/Color.h"
#include "Runtime/Foundation/Geometry/AABB.h"
#include "Runtime/Foundation/Math/Rect.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Objects/Component.h"
#include "Runtime/UI/CanvasManager.h"
#include "Runtime/UI/CanvasRenderData.h"

class Texture;
namespace Kyvex
{
class Material;
}

namespace UI
{
class Canvas;

// What a renderer's sync leaves for the render data it is attached to: the
// change of its vertex and index counts, and which of its elements (bit 0
// the main one, bit 1 the pop one) ask for a rebatch. Sums over many
// renderers when they all belong to one render data.
struct CanvasSyncOutcome
{
    int32_t vertexDelta = 0;
    int32_t indexDelta = 0;
    uint8_t rebatchTargets = 0;
};

class CanvasRenderer : public Kyvex::Component, public CanvasSyncTarget
{
public:
    static constexpr int kClassID = 222;

    // Bits of m_DirtyFlags.
    enum DirtyBits : uint16_t
    {
        kBoundsDirty = 0x001,
        kMatrixDirty = 0x002,
        kLocalBoundsDirty = 0x004,
        kMaterialsDirty = 0x008,
        kClippingDirty = 0x010,
        kMeshDirty = 0x020,
        kColorDirty = 0x040,
        kGroupAlphaDirty = 0x080,
        kElementIndexDirty = 0x100,
        kCullDirty = 0x200,
        kClearedDirty = 0x400,  // sync even while the game object is inactive
        kRebatchDirty = 0x800,
    };

    CanvasRenderer(MemLabelIdentifier label, int mode) : Kyvex::Component(label, mode) {}
    int GetClassID() const override { return kClassID; }
    void CleanupBeforeDestroy() override;
    void AwakeAfterLoad(int mode) override;
    void CheckConsistency() override;
    static void RegisterClass();
    static void InitializeClass();

    void SetColor(const ColorRGBAf& color);
    const ColorRGBAf& GetColor() const { return m_Color; }
    void SetMesh(const Mesh* mesh);
    // Takes over one counted reference to `data` (null: no mesh), with the
    // mesh's local bounds; the sub-meshes are the data's.
    void SetSharedMesh(SharedMeshData* data, const AABB& localBounds);
    void Clear();
    // A negative count acts as 0 and logs an error.
    void SetMaterialCount(int count);
    int GetMaterialCount() const { return int(m_Materials.size()); }
    void SetMaterial(const Kyvex::Material* material, int index);
    void SetPopMaterialCount(int count);
    int GetPopMaterialCount() const { return int(m_PopMaterials.size()); }
    int32_t GetPopMaterialID(int index) const { return m_PopMaterials[index]; }
    void SetPopMaterial(const Kyvex::Material* material, int index);
    void SetTexture(const Texture* texture);
    bool IsAlphaTexture() const { return m_IsAlphaTexture; }
    void EnableRectClipping(const Rectf& rect);
    void DisableRectClipping();
    void SetHasPopInstruction(bool value);
    bool GetHasPopInstruction() const { return m_HasPopInstruction; }
    void SetCull(bool cull);
    bool GetCull() const { return m_Cull; }
    int GetAbsoluteDepth() const { return m_MainSlot.IsAttached() ? m_MainSlot.absoluteDepth : -1; }
    bool HasMoved() const;
    uint16_t GetDirtyFlags() const { return m_DirtyFlags; }

    // Canvas-facing.
    // Links a slot to the canvas's element at elementIndex (made afresh by
    // the caller) and marks everything for the sync, without scheduling one:
    // the canvas's element walk, the only caller, syncs the renderers it
    // attached and takes them out of any dirty list.
    void AttachToCanvas(Canvas* canvas, bool isPop, int32_t elementIndex);
    // Whether the elements this renderer holds in `canvas`'s render data are
    // what attaching and a full sync would write: attached there with exactly
    // the slots its pop instruction asks for, its game object active
    // (`active`), nothing marked, and the root matrix not changed since they
    // were written (`rootUnchanged`). A list made afresh then moves them
    // (MoveSlot) instead of syncing again.
    bool ElementsCurrentIn(Canvas& canvas, bool active, bool rootUnchanged) const;
    // The main or pop slot to elementIndex of its render data's list made
    // afresh, its element carried there by the caller.
    void MoveSlot(bool isPop, int32_t elementIndex);
    // What AttachToCanvas leaves, for a renderer whose elements stay where
    // they are: they are emptied, the totals lose what it counted, and it
    // counts again from 0 and is marked for a full sync. Not queued either.
    void ReattachInPlace();
    void SyncRenderElements() override;
    // The sync without touching the render data's totals and dirty bits:
    // what they must take is added to `outcome`. It reads only this
    // renderer, its game object (whose active state must be cached), its
    // transform (whose ancestors' world matrices must be up to date, so
    // that only its own is computed), the canvas groups above it and the
    // render data's root matrix, and writes only this renderer and its
    // elements: the renderers of one canvas may sync side by side on job
    // workers, the element lists staying as they are.
    void SyncOwnElements(CanvasSyncOutcome& outcome);
    // Asks the cache for what the sync reads beyond the renderer itself (its
    // mesh record, sub-mesh and material lists, game object and main
    // element), so that a loop over many renderers finds it there.
    void PrefetchForSync() const;
    void MarkCanvasTransformChanged() { m_CanvasTransformChanged = true; }
    // The canvas is going away: forget it when it is this renderer's.
    void ForgetCanvas(const Canvas& canvas);
    Canvas* GetCanvas() const { return m_Canvas; }
    const CanvasRendererSlot& GetMainSlot() const { return m_MainSlot; }
    const CanvasRendererSlot& GetPopSlot() const { return m_PopSlot; }
    int GetCountedVertices() const { return m_CountedVertices; }
    int GetCountedIndices() const { return m_CountedIndices; }

private:
    void MarkDirty(uint16_t bits);
    void ReleaseMesh();
    void SetListCount(std::vector<int32_t>& list, int count);
    void SetListMaterial(std::vector<int32_t>& list, const Kyvex::Material* material, int index);
    void OnTransformChanged(MessageData& data);
    void OnCanvasGroupChanged(MessageData&) { MarkDirty(kGroupAlphaDirty | kRebatchDirty); }
    void FindCanvasAndMarkHierarchy();
    void UpdateCanvasTotals(CanvasSyncOutcome& outcome);
    bool IsPixelPerfectScreenCanvas() const;
    void TakeMesh(CanvasRenderElement& element, const std::vector<int32_t>& materials);
    void TakeMaterials(CanvasRenderElement& element, const std::vector<int32_t>& materials);
    int UsedSubMeshCount() const { return std::min(int(m_SubMeshes.size()), kMaxElementSubMeshes); }

    ColorRGBAf m_Color{1, 1, 1, 1};
    SharedMeshData* m_SharedMeshData = nullptr;  // one counted reference, or none
    MinMaxAABB m_LocalBounds;                    // empty without a mesh
    std::vector<SubMesh> m_SubMeshes;            // all of the mesh's
    std::vector<int32_t> m_Materials;            // material instance IDs; 0 = none
    std::vector<int32_t> m_PopMaterials;
    uint32_t m_TextureID = 0;                    // graphics texture ID; 0 = none
    bool m_IsAlphaTexture = false;               // a Texture2D in Alpha8
    uint16_t m_DirtyFlags = 0;                   // DirtyBits
    bool m_Cull = false;
    bool m_EnableRectClipping = false;
    Rectf m_ClipRect;                            // canvas space
    bool m_HasPopInstruction = false;
    Canvas* m_Canvas = nullptr;
    int m_CountedVertices = 0;
    int m_CountedIndices = 0;
    bool m_CanvasTransformChanged = false;
    CanvasRendererSlot m_MainSlot;
    CanvasRendererSlot m_PopSlot;
};
}
