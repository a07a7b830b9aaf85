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
#include "Runtime/Objects/GameObject.h"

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

// The word0 bits above the layer for a game object's supported-messages
// mask (Kyvex::SupportedMessageBits).
inline uint32_t MessageBits(unsigned supportedMessages)
{
    if (supportedMessages & Kyvex::kHasCollisionStay)
        return kReportFoundPersistsLost << kRequestedPairFlagsShift;
    if (supportedMessages & Kyvex::kHasCollisionEnterExit)
        return kReportFoundLost << kRequestedPairFlagsShift;
    return 0;
}

// word0 with its message bits replaced and its layer kept.
inline uint32_t WithMessageBits(uint32_t word0, unsigned supportedMessages)
{
    return (word0 & kLayerMask) | MessageBits(supportedMessages);
}

// word2 of a shape's simulation data: the actor kind and the body's
// continuous detection mode (0 discrete, 1 continuous, 2 continuous dynamic).
inline uint32_t ActorWord(bool dynamicActor, int collisionDetection)
{
    uint32_t word = dynamicActor ? kDynamicActor : kStaticActor;
    if (collisionDetection == 1)
        word |= kContinuous;
    else if (collisionDetection == 2)
        word |= kContinuous | kContinuousDynamic;
    return word;
}
} // namespace ShapeFilterData
