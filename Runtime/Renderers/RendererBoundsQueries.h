#pragma once
// Renderer bounds of a game object, for the components that fit their
// default shapes to the renderer: the object-model half that finds the game
// object's first renderer and brings its transform information up to date;
// Foundation's RendererBounds turns that into the answer. Main thread.
#include "Runtime/Foundation/Geometry/AABB.h"

namespace Kyvex { class GameObject; }

// The first renderer's bounds in the game object's local space; false with
// the zero box when there is no renderer or its bounds have zero extents.
bool GetRendererBoundsInLocalSpace(const Kyvex::GameObject& gameObject, AABB& out);
// The first renderer's world-space bounds (the script's Renderer.bounds);
// false with the zero box when there is no renderer or its bounds have zero
// extents. The second form answers the box alone.
bool GetRendererWorldAABB(const Kyvex::GameObject& gameObject, AABB& out);
AABB GetRendererWorldAABB(const Kyvex::GameObject& gameObject);
