/*
 * Moves animation play states between NetworkAnimationState arrays and packed byte records. The
 * two array functions go through a temporary record buffer and then use the same WriteStates and
 * ReadStates that work on raw buffers, so one clamp, RecordCount, bounds every access to a
 * component's states. The provider keeps no data of its own; the create and destroy functions only
 * place it behind the global interface and take it away again.
 */
#include "Runtime/Animation/Legacy/AnimationStateNetworkProvider.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "Runtime/Animation/Legacy/Animation.h"
#include "Runtime/Animation/Legacy/AnimationState.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"

namespace legacynetwork
{
// Null for a component of another class, which the callers treat as having no states. The class
// check is what makes the static_cast valid.
Animation* AsAnimation(Kyvex::Component& component)
{
    return component.IsDerivedFromClassID(Animation::kClassID) ? static_cast<Animation*>(&component) : nullptr;
}

size_t RecordCount(Animation& animation, size_t bufferSize, int n)
{
    // A negative n has to stop here, because size_t(n) would turn it into a huge count. With n =
    // 5, 3 states and a 24-byte buffer the result is min(5, 3, 2) = 2.
    if (n <= 0)
        return 0;
    return std::min({size_t(n), animation.GetStateCount(), bufferSize / kAnimationStateNetRecordSize});
}
} // namespace legacynetwork

int AnimationStateNetworkProvider::GetNetworkStateCount(Kyvex::Component& component)
{
    Animation* animation = legacynetwork::AsAnimation(component);
    return animation != nullptr ? int(animation->GetStateCount()) : 0;
}

void AnimationStateNetworkProvider::GetNetworkStates(Kyvex::Component& component, NetworkAnimationState* states,
                                                     int count)
{
    Animation* animation = legacynetwork::AsAnimation(component);
    if (animation == nullptr || count <= 0)
        return;
    std::vector<UInt8> records(size_t(count) * kAnimationStateNetRecordSize);
    WriteStates(*animation, records.data(), records.size(), count);
    // Entries of `states` past the clamped count keep whatever the caller had in them.
    for (size_t i = 0; i < legacynetwork::RecordCount(*animation, records.size(), count); ++i)
    {
        const UInt8* record = records.data() + i * kAnimationStateNetRecordSize;
        states[i].enabled = record[0];
        // The floats are copied bytewise because a byte buffer may not be read through a float
        // pointer.
        std::memcpy(&states[i].weight, record + 4, sizeof(float));
        std::memcpy(&states[i].time, record + 8, sizeof(float));
    }
}

void AnimationStateNetworkProvider::SetNetworkStates(Kyvex::Component& component, const NetworkAnimationState* states,
                                                     int count)
{
    Animation* animation = legacynetwork::AsAnimation(component);
    if (animation == nullptr || count <= 0)
        return;
    // The vector starts zeroed, so bytes 1 to 3 of each record stay zero.
    std::vector<UInt8> records(size_t(count) * kAnimationStateNetRecordSize);
    for (size_t i = 0; i < size_t(count); ++i)
    {
        UInt8* record = records.data() + i * kAnimationStateNetRecordSize;
        record[0] = states[i].enabled;
        std::memcpy(record + 4, &states[i].weight, sizeof(float));
        std::memcpy(record + 8, &states[i].time, sizeof(float));
    }
    ReadStates(*animation, records.data(), records.size(), count);
}

void AnimationStateNetworkProvider::WriteStates(Animation& animation, UInt8* buffer, size_t bufferSize, int n)
{
    const size_t count = legacynetwork::RecordCount(animation, bufferSize, n);
    for (size_t i = 0; i < count; ++i)
        animation.GetStateAt(i)->WriteNetRecord(buffer + i * kAnimationStateNetRecordSize);
}

void AnimationStateNetworkProvider::ReadStates(Animation& animation, const UInt8* buffer, size_t bufferSize, int n)
{
    const size_t count = legacynetwork::RecordCount(animation, bufferSize, n);
    for (size_t i = 0; i < count; ++i)
        animation.GetStateAt(i)->ReadNetRecord(buffer + i * kAnimationStateNetRecordSize);
}

void CreateAnimationStateNetworkProvider()
{
    SetIAnimationStateNetworkProvider(KYVEX_NEW(AnimationStateNetworkProvider, kMemAnimation)());
}

void DestroyAnimationStateNetworkProvider()
{
    IAnimationStateNetworkProvider* provider = GetIAnimationStateNetworkProvider();
    // The pointer is fetched first and the global cleared before the delete, so the interface
    // never points at a freed provider.
    SetIAnimationStateNetworkProvider(nullptr);
    if (provider != nullptr)
        KYVEX_DELETE(provider, kMemAnimation);
}
