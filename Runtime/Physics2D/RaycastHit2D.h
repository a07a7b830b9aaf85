#pragma once
// RaycastHit2D: one hit of a 2D query, in the layout of the managed record
// of the same name (with a native collider pointer in place of the managed
// reference). All queries set the centroid to the point.
#include "Runtime/Foundation/Math/Vector2.h"

class Collider2D;

struct RaycastHit2D
{
    Vector2f centroid = Vector2f(0.0f, 0.0f);  // world
    Vector2f point = Vector2f(0.0f, 0.0f);     // world
    Vector2f normal = Vector2f(0.0f, 0.0f);    // unit, or zero for a ray of no length
    float distance = 0.0f;                     // world units from the ray's start
    float fraction = 0.0f;                     // along the cast segment, 0 at its start
    Collider2D* collider = nullptr;
};
