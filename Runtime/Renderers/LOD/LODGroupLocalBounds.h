#pragma once
// The one box that encloses the renderers of every level of a LOD group, in
// the local space of the group's own transform (tree prototypes use it as
// their bounds). Renderers that resolve to nothing, have no game object or
// have no bounds are left out; with none left the box is empty (min +inf,
// max -inf). Main thread: it may refresh renderers' transform information.
#include "Runtime/Foundation/Geometry/AABB.h"

class LODGroup;

// Always overwrites `out`.
void CalculateLODGroupLocalBounds(MinMaxAABB& out, const LODGroup& group);
