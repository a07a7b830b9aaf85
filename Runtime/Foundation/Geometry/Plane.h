#pragma once
// Plane: normal and distance; a point p is on the positive (inside) side when
// Dot(normal, p) + distance >= 0. Frustum sets have six planes. 16 bytes.

#include "Runtime/Foundation/Math/Vector3.h"

class Plane
{
public:
    Vector3f normal;
    float distance = 0.0f;

    Plane() = default;
    Plane(const Vector3f& inNormal, float inDistance) : normal(inNormal), distance(inDistance) {}

    float GetDistanceToPoint(const Vector3f& p) const { return Dot(normal, p) + distance; }
};
static_assert(sizeof(Plane) == 16, "Plane is stored as 16 bytes");

// Ray: origin and direction (not necessarily unit length). 24 bytes.
class Ray
{
public:
    Vector3f origin;
    Vector3f direction;

    Ray() = default;
    Ray(const Vector3f& inOrigin, const Vector3f& inDirection) : origin(inOrigin), direction(inDirection) {}

    Vector3f GetPoint(float t) const { return origin + direction * t; }
};

// Sphere: centre and radius (>= 0). 16 bytes.
struct Sphere
{
    Vector3f center;
    float radius = 0.0f;

    Sphere() = default;
    Sphere(const Vector3f& inCenter, float inRadius) : center(inCenter), radius(inRadius) {}
};
