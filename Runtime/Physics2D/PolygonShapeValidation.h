#pragma once
// IsValidPolygonShape: whether the world library's polygon construction
// succeeds on a point set, so that degenerate input (too few or coincident
// points, points collapsed by a Transform's scale, non-finite coordinates,
// slivers) never reaches it. Colliders use it before making a polygon.
// Threading: any thread; no state.
#include "Runtime/Physics2D/World/Math.h"

// points: count entries; true when they weld and wrap to a hull of 3 to 8
// points with edges longer than the float epsilon and a positive finite area.
bool IsValidPolygonShape(const b2Vec2* points, int count);
