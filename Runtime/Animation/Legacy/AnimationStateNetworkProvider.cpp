#include "Runtime/Animation/Legacy/AnimationStateNetworkProvider.h"

#include "Runtime/Foundation/Memory/MemoryManager.h"

void CreateAnimationStateNetworkProvider()
{
    SetIAnimationStateNetworkProvider(KYVEX_NEW(AnimationStateNetworkProvider, kMemAnimation)());
}

void DestroyAnimationStateNetworkProvider()
{
    IAnimationStateNetworkProvider* provider = GetIAnimationStateNetworkProvider();
    SetIAnimationStateNetworkProvider(nullptr);
    if (provider != nullptr)
        KYVEX_DELETE(provider, kMemAnimation);
}
