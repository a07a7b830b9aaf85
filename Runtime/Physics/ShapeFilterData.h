#pragma once
// The four words every collider writes into its kit shape's simulation and
// query filter data, and what the pair filter reads back:
//   word0 bits 0-7   the game object's layer
//   word0 bits 8-23  pair flags the shape asks for (contact reports)
//   word1            low 32 bits of the Collider's address
//   word2 bit 0      shape on a static actor; bit 1 on a dynamic actor
//   word2 bit 2      body uses continuous detection; bit 3 continuous dynamic
//   word2 bit 4      collisions of this shape are switched off
//   word2 bits 16-31 vehicle tag (query data only)
//   word3            high 32 bits of the Collider's address
// Threading: values only.
#include <cstdint>

#include "Kits/Physics3D/Physics3DTypes.h"

namespace ShapeFilterData
{
constexpr uint32_t kLayerMask = 0xFF;
constexpr uint32_t kRequestedPairFlagsShift = 8;
constexpr uint32_t kStaticActor = 1u << 0;
constexpr uint32_t kDynamicActor = 1u << 1;
constexpr uint32_t kContinuous = 1u << 2;
constexpr uint32_t kContinuousDynamic = 1u << 3;
constexpr uint32_t kCollisionsOff = 1u << 4;
// Pair flags a shape asks for when its game object handles OnCollisionStay,
// and when it handles only OnCollisionEnter or OnCollisionExit.
constexpr uint32_t kReportFoundPersistsLost = 0x21C;
constexpr uint32_t kReportFoundLost = 0x214;

inline int Layer(const physics3d::FilterData& data)
{
    return int(data.word0 & kLayerMask);
}

inline void* ColliderAddress(const physics3d::FilterData& data)
{
    return reinterpret_cast<void*>(uintptr_t(data.word1) | (uint64_t(data.word3) << 32));
}
} // namespace ShapeFilterData
