/*
 * Grows one box around the shadow receivers, drawn or handed back.
 */
#include "Runtime/Camera/RenderLoops/DeferredReceivers.h"

#include "Runtime/Camera/Culling/CullResults.h"

void DeferredReceivers::Add(const AABB& box)
{
    bounds.Encapsulate(box.GetMin());
    bounds.Encapsulate(box.GetMax());
}

void DeferredReceivers::HandBack(RenderObjectDataList& leftovers, const RenderObjectData& object, bool receives)
{
    if (receives)
    {
        Add(object.visibleNode->transformInfo.worldAABB);
        leftoversReceive = true;
    }
    leftovers.push_back(object);
}

MinMaxAABB DeferredReceivers::Padded() const
{
    MinMaxAABB padded = bounds;
    // Empty bounds have min above max and must stay recognisable as empty; a flat receiver, min
    // and max y both 0, becomes 0.02 thick.
    if (padded.m_Min.x <= padded.m_Max.x)
    {
        padded.m_Min -= Vector3f(0.01f, 0.01f, 0.01f);
        padded.m_Max += Vector3f(0.01f, 0.01f, 0.01f);
    }
    return padded;
}
