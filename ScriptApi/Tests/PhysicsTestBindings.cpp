// Stand-ins for the 2D physics bindings the physics tables call: a 2D
// world with nothing in it, whose rays note the depth range they were
// given and hit nothing.
#include <string>

#include "Runtime/Foundation/Math/Vector2.h"
#include "Runtime/Mono/ScriptingMetadata.h"
#include "Runtime/Mono/ScriptingBindings.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "ScriptApi/Tests/ScriptApiTestHost.h"

namespace
{
// KyvexEngine.RaycastHit2D.
struct ScriptRaycastHit2D
{
    // The field order and types have to follow the managed struct, because sizeof this record is
    // used as the element size of a managed array.
    Vector2f centroid, point, normal;
    float distance, fraction;
    ScriptingObjectPtr collider;
};

std::string g_DepthRanges;

void NoteDepths(float distance, int layerMask, float minDepth, float maxDepth)
{
    // Calls are separated by a space and floats carry six decimals: distance 10, mask 4 and depths
    // -1 to 1 give "10.000000,4,-1.000000,1.000000".
    g_DepthRanges += (g_DepthRanges.empty() ? "" : " ") + std::to_string(distance) + "," + std::to_string(layerMask) + "," +
                     std::to_string(minDepth) + "," + std::to_string(maxDepth);
}

// Returns 0 hits and leaves the result pointer untouched; origin and direction are ignored.
int Physics2D_Internal_Raycast(const Vector2f*, const Vector2f*, float distance, int layerMask, float minDepth, float maxDepth,
                               void*)
{
    NoteDepths(distance, layerMask, minDepth, maxDepth);
    return 0;
}

ScriptingArrayPtr Physics2D_RaycastAll(const Vector2f*, const Vector2f*, float distance, int layerMask, float minDepth,
                                       float maxDepth)
{
    NoteDepths(distance, layerMask, minDepth, maxDepth);
    // A miss is an array of length 0 and not null, so the caller can read its length.
    return ScriptingArrayNew(ScriptingFindClassInEngineImage("RaycastHit2D", 0), sizeof(ScriptRaycastHit2D), 0);
}

ScriptingStringPtr PhysicsFixture_TakeDepthRanges()
{
    // Copied into a managed string before the clear, so each call sees just the rays cast since
    // the last one.
    ScriptingStringPtr ranges = ScriptingStringNew(g_DepthRanges.c_str());
    g_DepthRanges.clear();
    return ranges;
}
} // namespace

void RegisterPhysicsTestBindings()
{
    ScriptingAddInternalCall("KyvexEngine.Physics2D::INTERNAL_CALL_Internal_Raycast", SCRIPTING_BINDING(Physics2D_Internal_Raycast));
    ScriptingAddInternalCall("KyvexEngine.Physics2D::INTERNAL_CALL_RaycastAll", SCRIPTING_BINDING(Physics2D_RaycastAll));
    ScriptingAddInternalCall("KyvexEngineTests.PhysicsFixture::TakeDepthRanges", SCRIPTING_BINDING(PhysicsFixture_TakeDepthRanges));
}
