/*
 * Carries each renderer's own local box through its transform into the group's local space and
 * grows one min/max box around the results. Entries that cannot supply a box are skipped one by
 * one, so a missing renderer leaves the others' contribution intact.
 */
#include "Runtime/Renderers/LOD/LODGroupLocalBounds.h"

#include "Runtime/Renderers/LOD/LODGroup.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Renderers/RendererBoundsQueries.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Player/Transform/Transform.h"

namespace
{
// Only a strictly smaller or larger value replaces the current one, so a
// NaN never does.
void GrowBy(MinMaxAABB& out, const AABB& box)
{
    const Vector3f min = box.m_Center - box.m_Extent, max = box.m_Center + box.m_Extent;
    for (int axis = 0; axis < 3; ++axis)
    {
        if (min[axis] < out.m_Min[axis])
            out.m_Min[axis] = min[axis];
        if (out.m_Max[axis] < max[axis])
            out.m_Max[axis] = max[axis];
    }
}
}

void CalculateLODGroupLocalBounds(MinMaxAABB& out, const LODGroup& group)
{
    // The empty box comes first, so a group without a transform still overwrites the caller's old
    // value.
    out = MinMaxAABB();
    const Kyvex::GameObject* groupObject = group.GetGameObject();
    const Transform* groupTransform = groupObject != nullptr ? static_cast<Transform*>(groupObject->QueryTransform()) : nullptr;
    if (groupTransform == nullptr)
        return;
    const Matrix4x4f worldToGroup = groupTransform->GetWorldToLocalMatrix();
    for (int level = 0; level < group.GetLODCount(); ++level)
        for (const LODRenderer& entry : group.GetLOD(level).renderers)
        {
            Renderer* renderer = entry.renderer;
            if (renderer == nullptr || renderer->GetGameObject() == nullptr)
                continue;
            AABB local;
            if (!GetRendererBoundsInLocalSpace(*renderer->GetGameObject(), local))
                continue;
            const Transform* placement = renderer->GetTransformForRendering();
            if (placement == nullptr)
                continue;
            AABB box;
            // Renderer local to world, then world to group. A rotated box becomes the axis-aligned
            // box of its corners, so the result can be larger than the geometry.
            TransformAABBByMatrixCorners(local, worldToGroup * placement->GetLocalToWorldMatrix(), box);
            GrowBy(out, box);
        }
}
