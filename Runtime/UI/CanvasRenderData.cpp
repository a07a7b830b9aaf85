#include "Runtime/UI/CanvasRenderData.h"

#include <algorithm>

#include "Runtime/UI/CanvasGeometry.h"
#include "Runtime/UI/CanvasItemOrdering.h"

namespace UI
{
namespace
{
// 0 when every value is finite, NaN otherwise (a value times 0 is NaN for
// infinities and NaN only).
float NonFiniteProbe(const float* values, int count)
{
    float probe = 0;
    for (int i = 0; i < count; ++i)
        probe += values[i] * 0.0f;
    return probe;
}

// Row r of the moved box: the sum of the smaller, and of the larger, products.
void MovedInterval(const float* m, int r, const float* lows, const float* highs, float& low, float& high)
{
    const float x0 = m[r] * lows[0], x1 = m[r] * highs[0];
    const float y0 = m[4 + r] * lows[1], y1 = m[4 + r] * highs[1];
    const float z0 = m[8 + r] * lows[2], z1 = m[8 + r] * highs[2];
    low = ((std::min(x0, x1) + std::min(y0, y1)) + std::min(z0, z1)) + m[12 + r];
    high = ((std::max(x0, x1) + std::max(y0, y1)) + std::max(z0, z1)) + m[12 + r];
}
} // namespace

MinMaxAABB TransformBounds(const MinMaxAABB& box, const Matrix4x4f& matrix)
{
    if (!(box.m_Min.x <= box.m_Max.x && box.m_Min.y <= box.m_Max.y && box.m_Min.z <= box.m_Max.z))
        return MinMaxAABB();
    // A corner's coordinate r is ((m[r]x + m[r+4]y) + m[r+8]z) + m[r+12].
    // Rounded addition never decreases when a term grows, and each term
    // depends on one of x, y, z alone, so the smallest (largest) corner
    // value is that sum of the smaller (larger) products: the same floats as
    // moving the eight corners, at a fraction of the work. Values that are
    // not finite take the corner walk, which defines what they give.
    const float* m = matrix.m_Data;
    const float lows[3] = {box.m_Min.x, box.m_Min.y, box.m_Min.z};
    const float highs[3] = {box.m_Max.x, box.m_Max.y, box.m_Max.z};
    MinMaxAABB out;
    for (int r = 0; r < 3; ++r)
        MovedInterval(m, r, lows, highs, out.m_Min[r], out.m_Max[r]);
    const float probe = NonFiniteProbe(m, 16) + NonFiniteProbe(lows, 3) + NonFiniteProbe(highs, 3) +
                        NonFiniteProbe(&out.m_Min.x, 3) + NonFiniteProbe(&out.m_Max.x, 3);
    if (probe != 0.0f)
        TransformMinMaxAABB(box, matrix, out);
    return out;
}

void CanvasRenderElement::ReleaseMesh()
{
    if (sharedMesh)
        sharedMesh->Release();
    sharedMesh = nullptr;
    meshView = CanvasMeshView();
}

void CanvasRenderElement::HoldMesh(SharedMeshData* mesh)
{
    ReleaseMesh();
    mesh->AddRef();
    sharedMesh = mesh;
    meshView = ViewCanvasMesh(*mesh);
}

void CanvasRenderElement::SetRect(const MinMaxAABB& box)
{
    const float minNegMax[4] = {box.m_Min.x, box.m_Min.y, -box.m_Max.x, -box.m_Max.y};
    const float maxNegMin[4] = {box.m_Max.x, box.m_Max.y, -box.m_Min.x, -box.m_Min.y};
    std::copy(minNegMax, minNegMax + 4, rectMinNegMax);
    std::copy(maxNegMin, maxNegMin + 4, rectMaxNegMin);
    NoteGridCells();
}

void CanvasRenderElement::NoteGridCells()
{
    CanvasCellRange range;
    rectInGrid = CanvasDepthGrid::GetRectCellRange(rectMinNegMax, range) ? 1 : 0;
    gridCells[0] = range.x0;
    gridCells[1] = range.x1;
    gridCells[2] = range.y0;
    gridCells[3] = range.y1;
}

void CanvasRenderData::PlaceSlot(CanvasRendererSlot& slot, int32_t elementIndex)
{
    slot.elementIndex = elementIndex;
    slot.slotIndex = int32_t(m_Slots.size());
    slot.renderData = this;
    m_Slots.push_back(&slot);
    NoteListChange();
    SetDirty(kRebatchDirty | kHierarchyDirty);
}

void CanvasRenderData::EmptyElement(int32_t index)
{
    CanvasRenderElement& element = m_Elements[size_t(index)];
    element.ReleaseMesh();
    element = CanvasRenderElement();
    element.elementIndex = index;
}

void CanvasRenderData::DetachSlot(CanvasRendererSlot& slot)
{
    if (slot.IsAttached())
    {
        CanvasRenderData& owner = *slot.renderData;
        owner.m_Elements[size_t(slot.elementIndex)].ReleaseMesh();
        owner.m_Slots[size_t(slot.slotIndex)] = nullptr;
        owner.NoteListChange();
        slot.Detach();
    }
    NoteListChange();
    SetDirty(kRebatchDirty | kHierarchyDirty);
}

void CanvasRenderData::Clear()
{
    // Slots live in their renderers and meshes apart from the elements:
    // both are fetched a few ahead.
    constexpr size_t kAhead = 8;
    for (size_t i = 0; i < m_Slots.size(); ++i)
    {
        if (i + kAhead < m_Slots.size())
            __builtin_prefetch(m_Slots[i + kAhead], 1);
        if (CanvasRendererSlot* slot = m_Slots[i]; slot && slot->renderData == this)
            slot->Detach();
    }
    for (size_t i = 0; i < m_Elements.size(); ++i)
    {
        if (i + kAhead < m_Elements.size())
            __builtin_prefetch(m_Elements[i + kAhead].sharedMesh, 1);
        m_Elements[i].ReleaseMesh();
    }
    m_Slots.clear();
    m_Elements.clear();
    m_VertexTotal = 0;
    m_IndexTotal = 0;
    NoteListChange();
}

void CanvasRenderData::Free()
{
    Clear();
    m_Slots.shrink_to_fit();
    m_Elements.shrink_to_fit();
}
}
