/*
 * The queries look up the components first and answer the zero box with false when one is missing;
 * otherwise they take the renderer's own bounds and let the geometry helpers decide the result.
 */
#include "Runtime/Renderers/RendererBoundsQueries.h"

#include "Runtime/Foundation/Geometry/RendererBounds.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Player/Transform/Transform.h"

bool GetRendererBoundsInLocalSpace(const Kyvex::GameObject& gameObject, AABB& out)
{
    Renderer* renderer = gameObject.QueryComponent<Renderer>();
    const Transform* transform = static_cast<Transform*>(gameObject.QueryTransform());
    if (renderer == nullptr || transform == nullptr)
    {
        out = AABB::zero;
        return false;
    }
    // Must come before the read below: the info is cached, and a moved object would otherwise be
    // answered with its old matrix and box.
    renderer->RefreshTransformInfoIfDirty();
    const TransformInfo& info = renderer->GetTransformInfo();
    return RendererBoundsInLocalSpace(info.localAABB, info.worldMatrix, transform->GetWorldToLocalMatrix(), out);
}

bool GetRendererWorldAABB(const Kyvex::GameObject& gameObject, AABB& out)
{
    Renderer* renderer = gameObject.QueryComponent<Renderer>();
    if (renderer == nullptr)
    {
        out = AABB::zero;
        return false;
    }
    AABB bounds;
    renderer->GetWorldAABB(bounds);
    return RendererWorldAABBResult(bounds, out);
}

AABB GetRendererWorldAABB(const Kyvex::GameObject& gameObject)
{
    AABB bounds;
    GetRendererWorldAABB(gameObject, bounds);
    return bounds;
}
