/*
 * Passes on or transforms a renderer's bounds, treating a zero extent as having none and still
 * writing `out` in that case.
 */
#include "Runtime/Foundation/Geometry/RendererBounds.h"

namespace
{
bool HasZeroExtent(const AABB& box)
{
    // Compares the whole vector, so a flat box such as extent (1, 0, 1) still has bounds.
    return box.m_Extent == Vector3f::zero;
}
}

bool RendererWorldAABBResult(const AABB& rendererWorldBounds, AABB& out)
{
    if (HasZeroExtent(rendererWorldBounds))
    {
        out = AABB::zero;
        return false;
    }
    out = rendererWorldBounds;
    return true;
}

bool RendererBoundsInLocalSpace(const AABB& rendererLocalBounds, const Matrix4x4f& rendererWorldMatrix,
                                const Matrix4x4f& gameObjectWorldToLocal, AABB& out)
{
    if (HasZeroExtent(rendererLocalBounds))
    {
        out = AABB::zero;
        return false;
    }
    TransformAABBByMatrix(rendererLocalBounds, gameObjectWorldToLocal * rendererWorldMatrix, out);
    return true;
}
