#pragma once
// Shapes the geometry tests share.
#include "Runtime/Foundation/Geometry/AABB.h"

// The box centred on the origin with extent 1: from -1 to 1 on every axis.
inline const AABB kUnitBox(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
