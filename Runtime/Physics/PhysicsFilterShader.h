#pragma once
// The physics scene's pair filter, called by the kit once when two shapes
// first meet. Suppresses pairs of two static shapes, pairs whose layers
// ignore each other (in either direction of the matrix), pairs the
// colliders' ignore lists name and shapes whose collisions are off; gives
// trigger pairs found and lost reports only, ordinary pairs contact
// solving, and continuous detection where one side is continuous against a
// static shape or continuous dynamic against a dynamic one.
// Threading: runs inside the step; reads the matrix and the ignore query,
// which nobody changes while a step runs.
#include <cstdint>

#include "Kits/Physics3D/Physics3DTypes.h"

class LayerCollisionMatrix;

// What the filter consults. The ignore query may be null (no ignore lists).
struct PhysicsFilterContext
{
    const LayerCollisionMatrix* matrix = nullptr;
    bool (*isPairIgnored)(const physics3d::FilterData& first, const physics3d::FilterData& second) = nullptr;
};

// The kit's filter-shader signature; the constant block is a
// PhysicsFilterContext.
uint16_t PhysicsFilterShader(uint32_t attributes0, const physics3d::FilterData& data0, uint32_t attributes1,
                             const physics3d::FilterData& data1, uint16_t& pairFlags, const void* constantBlock,
                             uint32_t constantBlockSize);
