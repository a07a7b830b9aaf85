#pragma once
// The geometric half of the renderer bounds queries. The object model finds a
// game object's renderer and refreshes its transform information; these
// functions turn what it found into the answer. A renderer whose bounds have
// a zero extent has no bounds: the answer is the zero box and false.

#include "Runtime/Foundation/Geometry/AABB.h"

// World-space bounds as the renderer reported them.
bool RendererWorldAABBResult(const AABB& rendererWorldBounds, AABB& out);
// The renderer's local bounds expressed in the game object's local space:
// transformed by worldToLocal (of the game object's transform) times the
// renderer's world matrix.
bool RendererBoundsInLocalSpace(const AABB& rendererLocalBounds, const Matrix4x4f& rendererWorldMatrix,
                                const Matrix4x4f& gameObjectWorldToLocal, AABB& out);
