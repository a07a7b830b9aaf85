#pragma once
// KyvexEngine.RaycastHit as scripts hold it: the engine's RaycastHit with
// the collider as its script wrapper. Script arrays of hits are filled with
// these records.
#include <cstdint>

#include "Runtime/Foundation/Math/Vector2.h"
#include "Runtime/Foundation/Math/Vector3.h"
#include "Runtime/Foundation/Types/ScriptingTypes.h"
#include "Runtime/Player/ModuleInterfaces.h"

struct ScriptRaycastHit
{
    Vector3f point;
    Vector3f normal;
    int32_t faceID;
    float distance;
    Vector2f uv;
    ScriptingObjectPtr collider;
};
static_assert(sizeof(ScriptRaycastHit) == sizeof(RaycastHit), "scripts read hits as the engine writes them");
