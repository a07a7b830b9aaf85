// Bindings of KyvexEngine.Bounds (centre and extents, the layout of AABB):
// containment, squared distance, the ray slab test and the closest point.
// Boundaries count as inside. Pure; any thread.
#include <string>

#include "Runtime/Foundation/Geometry/AABB.h"
#include "Runtime/Foundation/Geometry/Intersection.h"
#include "Runtime/Mono/Bindings/CoreBindingRegistration.h"
#include "Runtime/Mono/ScriptingBindings.h"

namespace
{
uint8_t Bounds_Contains(const AABB* bounds, const Vector3f* point) { return bounds->IsInside(*point); }
float Bounds_SqrDistance(const AABB* bounds, const Vector3f* point) { return AABB::SqrDistanceToPoint(*point, *bounds); }

// The near distance is negative when the ray starts inside the box.
uint8_t Bounds_IntersectRay(const Ray* ray, const AABB* bounds, float* distance)
{
    return IntersectRayAABB(*ray, *bounds, *distance);
}

Vector3f Bounds_GetClosestPoint(const AABB* bounds, const Vector3f* point)
{
    Vector3f closest;
    float sqrDistance;
    CalculateClosestPoint(*point, *bounds, closest, sqrDistance);
    return closest;
}
}

void RegisterBoundsBindings()
{
    const struct
    {
        const char* name;
        const void* function;
    } bindings[] = {
        {"INTERNAL_CALL_Internal_Contains", SCRIPTING_BINDING(Bounds_Contains)},
        {"INTERNAL_CALL_Internal_SqrDistance", SCRIPTING_BINDING(Bounds_SqrDistance)},
        {"INTERNAL_CALL_Internal_IntersectRay", SCRIPTING_BINDING(Bounds_IntersectRay)},
        {"INTERNAL_CALL_Internal_GetClosestPoint", SCRIPTING_BINDING(Bounds_GetClosestPoint)},
    };
    for (const auto& binding : bindings)
        ScriptingAddInternalCall((std::string("KyvexEngine.Bounds::") + binding.name).c_str(), binding.function);
}
