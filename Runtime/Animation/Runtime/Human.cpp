/*
 * Supplies the default state of a humanoid description: nothing mapped, a normalised mass for each
 * human bone, and default-filled handle and collider arrays from the caller's allocator.
 */
#include "Runtime/Animation/Runtime/Human.h"

#include "Runtime/Animation/Runtime/Allocators.h"

namespace torvane
{
namespace
{
// Relative bone weights in human bone order.
constexpr float kRelativeBoneMass[kHumanBoneCount] = {12.0f, 10.0f, 10.0f, 4.0f, 4.0f, 0.8f, 0.8f, 2.5f,
                                                     24.0f, 1.0f,  4.0f,  0.5f, 0.5f, 2.0f, 2.0f, 1.5f,
                                                     1.5f,  0.5f,  0.5f,  0.2f, 0.2f, 0.0f, 0.0f, 0.0f};
// Must equal the sum of the table above, or the masses no longer add up to 1; with it the first
// bone, the hips, gets 12 / 82.5, about 0.145.
constexpr float kRelativeMassSum = 82.5f;
} // namespace

Human::Human()
{
    std::fill(m_HumanBoneIndex.begin(), m_HumanBoneIndex.end(), -1);
    std::fill(m_ColliderIndex.begin(), m_ColliderIndex.end(), -1);
    for (size_t i = 0; i < kHumanBoneCount; ++i)
        m_HumanBoneMass[i] = kRelativeBoneMass[i] / kRelativeMassSum;
}

void InitHand(Hand& hand)
{
    hand = Hand();
}

Handle* CreateHandleArray(UInt32 count, memory::Allocator& allocator, UInt32 alignment)
{
    return memory::NewFilledArray(count, Handle(), allocator, alignment);
}

Collider* CreateColliderArray(UInt32 count, memory::Allocator& allocator, UInt32 alignment)
{
    return memory::NewFilledArray(count, Collider(), allocator, alignment);
}
} // namespace torvane
