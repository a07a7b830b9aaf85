#include "Runtime/UI/CanvasRenderData.h"

#include <algorithm>

namespace UI
{
MinMaxAABB TransformBounds(const MinMaxAABB& box, const Matrix4x4f& matrix)
{
    if (!(box.m_Min.x <= box.m_Max.x && box.m_Min.y <= box.m_Max.y && box.m_Min.z <= box.m_Max.z))
        return MinMaxAABB();
    MinMaxAABB out;
    TransformMinMaxAABB(box, matrix, out);
    return out;
}

void CanvasRenderElement::ReleaseMesh()
{
    if (sharedMesh)
        sharedMesh->Release();
    sharedMesh = nullptr;
}

void CanvasRenderElement::SetRect(const MinMaxAABB& box)
{
    const float minNegMax[4] = {box.m_Min.x, box.m_Min.y, -box.m_Max.x, -box.m_Max.y};
    const float maxNegMin[4] = {box.m_Max.x, box.m_Max.y, -box.m_Min.x, -box.m_Min.y};
    std::copy(minNegMax, minNegMax + 4, rectMinNegMax);
    std::copy(maxNegMin, maxNegMin + 4, rectMaxNegMin);
}

CanvasRenderElement& CanvasRenderData::AddElement()
{
    m_Elements.emplace_back();
    return m_Elements.back();
}

void CanvasRenderData::AttachSlot(CanvasRendererSlot& slot)
{
    slot.elementIndex = int32_t(m_Elements.size());
    slot.slotIndex = int32_t(m_Slots.size());
    slot.renderData = this;
    AddElement().elementIndex = slot.elementIndex;
    m_Slots.push_back(&slot);
    SetDirty(kRebatchDirty | kHierarchyDirty);
}

void CanvasRenderData::DetachSlot(CanvasRendererSlot& slot)
{
    if (slot.IsAttached())
    {
        CanvasRenderData& owner = *slot.renderData;
        owner.m_Elements[size_t(slot.elementIndex)].ReleaseMesh();
        owner.m_Slots[size_t(slot.slotIndex)] = nullptr;
        slot.Detach();
    }
    SetDirty(kRebatchDirty | kHierarchyDirty);
}

void CanvasRenderData::Clear()
{
    for (CanvasRendererSlot* slot : m_Slots)
        if (slot && slot->renderData == this)
            slot->Detach();
    for (CanvasRenderElement& element : m_Elements)
        element.ReleaseMesh();
    m_Slots.clear();
    m_Elements.clear();
    m_VertexTotal = 0;
    m_IndexTotal = 0;
}

void CanvasRenderData::Free()
{
    Clear();
    m_Slots.shrink_to_fit();
    m_Elements.shrink_to_fit();
}
}
