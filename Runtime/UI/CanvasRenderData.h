#pragma once
// What a canvas keeps between frames for drawing. Its render data is a flat
// list of elements: one per canvas renderer of the canvas (two for a
// renderer with a pop instruction) and one placeholder per nested canvas,
// in hierarchy order; the renderers write their mesh, materials, colour,
// clipping and transform into their elements and the batch build reads the
// list as its only input. A renderer slot links a renderer to its element.
// The canvas's batch build (CanvasBatchData.h) reads the elements while it
// runs, so every change of the render data waits for it first.
//
// Threading: main thread; the batch jobs read the elements while their fence
// is pending. Ownership: both records live inside their canvas; each element
// holds one counted reference to its mesh data; slots belong to renderers.
#include <cstdint>
#include <vector>

#include "Runtime/Foundation/Color/Color.h"
#include "Runtime/Foundation/Geometry/AABB.h"
#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/Foundation/Math/Rect.h"
#include "Runtime/Meshes/Mesh.h"

namespace UI
{
enum CanvasDirtyFlags : uint16_t
{
    kRebatchDirty = 2,    // the batches must be rebuilt
    kHierarchyDirty = 4,  // the element list must be rebuilt
};

// An element draws at most this many sub-meshes, sub-mesh k with material k.
constexpr int kMaxElementSubMeshes = 5;

struct CanvasRenderData;

// A renderer's link to one element of a canvas; all -1 and null when detached.
struct CanvasRendererSlot
{
    CanvasRenderData* renderData = nullptr;
    int32_t elementIndex = -1;   // the element's position in the element list
    int32_t slotIndex = -1;      // the slot's position in the slot list
    int32_t absoluteDepth = -1;  // draw position in its sorting canvas's tree

    bool IsAttached() const { return renderData != nullptr; }
    void Detach() { *this = CanvasRendererSlot(); }
};

// The fields of a sub-mesh record a draw reads.
struct CanvasItemSubMesh
{
    uint32_t firstIndexByte = 0;  // into the mesh's 16-bit index data
    uint32_t indexCount = 0;
    uint32_t firstVertex = 0;
    uint32_t vertexCount = 0;
};

// A box of the given corners transformed by an affine matrix; an empty box stays empty.
MinMaxAABB TransformBounds(const MinMaxAABB& box, const Matrix4x4f& matrix);

// Where the geometry job finds the data of an element's mesh, noted when
// the element takes the mesh (a shared mesh stays as it is while it is
// held), so that it reads no mesh record per build: the vertex count, the
// index data and, for the usual canvas mesh (positions, colours and first
// UVs, nothing else), the first vertex of each of its three channels.
struct CanvasMeshView
{
    const uint8_t* indexData = nullptr;
    size_t indexBytes = 0;
    uint32_t vertexCount = 0;
    uint8_t positionStride = 0, colorStride = 0, uvStride = 0;
    uint8_t usual = 0;  // 1 for the usual canvas mesh: the channel pointers are set
    const uint8_t* positions = nullptr;
    const uint8_t* colors = nullptr;
    const uint8_t* uvs = nullptr;
};

struct CanvasRenderElement
{
    // What the geometry job reads, first and side by side (from the mesh to
    // the first sub-mesh, three or four cache lines).
    SharedMeshData* sharedMesh = nullptr;  // one counted reference, or none
    CanvasMeshView meshView;     // of sharedMesh, while it has one
    Matrix4x4f localToCanvas;    // element space to root canvas space
    ColorRGBAf color{1, 1, 1, 1};
    float groupAlpha = 1.0f;     // 0..1
    CanvasItemSubMesh subMeshes[kMaxElementSubMeshes];
    int32_t materialIDs[kMaxElementSubMeshes] = {};  // material instance IDs
    int32_t materialCount = 0;   // min(materials, sub-meshes, 5)
    uint32_t textureID = 0;      // graphics texture ID; 0 = none
    int32_t elementIndex = 0;
    MinMaxAABB localBounds;      // element space
    MinMaxAABB canvasBounds;     // localBounds through localToCanvas
    float rectMinNegMax[4] = {}; // (minX, minY, -maxX, -maxY) in root canvas space
    float rectMaxNegMin[4] = {}; // (maxX, maxY, -minX, -minY)
    // The rectangle's depth-grid cells (x0, x1, y0, y1), noted with it: an
    // element kept from one build to the next keeps its rectangle, so no
    // build works them out again.
    int32_t gridCells[4] = {};
    Rectf clipRect;              // root canvas space
    uint8_t alphaTexture = 0;
    uint8_t rectClipping = 0;
    uint8_t isNestedCanvas = 0;
    uint8_t isFlat = 1;          // z of the canvas bounds within 0.001 of 0
    uint8_t cull = 0;
    uint8_t rectInGrid = 0;      // 1 when the rectangle has gridCells (finite, few enough cells)

    CanvasRenderElement()
    {
        localToCanvas.SetIdentity();
        NoteGridCells();
    }
    // Drops the mesh reference, if any.
    void ReleaseMesh();
    // Takes a counted reference to the mesh (not null) and notes its view.
    void HoldMesh(SharedMeshData* mesh);
    // Fills the two rectangle fields and the grid cells from a box's x and y extents.
    void SetRect(const MinMaxAABB& box);

private:
    void NoteGridCells();
};

struct CanvasRenderData
{
    Matrix4x4f m_RootWorldToLocal;             // world to the root canvas's local space
    std::vector<CanvasRendererSlot*> m_Slots;  // null where a slot detached
    std::vector<CanvasRenderElement> m_Elements;
    int32_t m_VertexTotal = 0;                 // what the attached renderers contribute
    int32_t m_IndexTotal = 0;
    uint16_t m_DirtyFlags = 0;                 // CanvasDirtyFlags
    // Counts the changes to what the element list is made from that the
    // hierarchy's own count does not see: slots attached and detached, the
    // list cleared, nested canvases joining or leaving, pop instructions.
    uint32_t m_ListVersion = 0;

    CanvasRenderData() { m_RootWorldToLocal.SetIdentity(); }
    ~CanvasRenderData() { Clear(); }
    CanvasRenderData(const CanvasRenderData&) = delete;
    CanvasRenderData& operator=(const CanvasRenderData&) = delete;

    void SetDirty(uint16_t flags) { m_DirtyFlags = uint16_t(m_DirtyFlags | flags); }
    void ClearDirty(uint16_t flags) { m_DirtyFlags = uint16_t(m_DirtyFlags & ~flags); }
    bool IsDirty(uint16_t flags) const { return (m_DirtyFlags & flags) != 0; }
    void NoteListChange() { ++m_ListVersion; }

    // Links the slot to the element at elementIndex, appended to the slot list.
    void PlaceSlot(CanvasRendererSlot& slot, int32_t elementIndex);
    // The element back to what attaching a slot leaves: no mesh, defaults, its index.
    void EmptyElement(int32_t index);
    // Releases the slot's element's mesh and detaches it; the element stays
    // until the next rebuild. Both dirty bits are set in every case.
    void DetachSlot(CanvasRendererSlot& slot);
    // Detaches the slots still pointing here, releases every mesh, empties
    // both lists (keeping their memory) and zeroes the totals.
    void Clear();
    // Clear, then gives the lists' memory back.
    void Free();
};
}
