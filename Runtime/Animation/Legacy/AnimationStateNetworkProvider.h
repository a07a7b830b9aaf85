#pragma once
// The module object through which legacy networking reads and writes the
// play states of Animation components, installed as the process-wide
// IAnimationStateNetworkProvider while the Animation class is initialised.
// States are addressed by their index in the component's list; each travels
// as a 12-byte record (enabled byte, three zero bytes, weight, time).
//
// Counts and buffers come from network peers: reads and writes are clamped
// to the component's states and to the buffer given.
//
// Threading: main thread.
#include <cstddef>

#include "Runtime/Player/ModuleInterfaces.h"
#include "Runtime/Serialize/SerializeTypes.h"

class Animation;

class AnimationStateNetworkProvider : public IAnimationStateNetworkProvider
{
public:
    // Builds the component's states when it has none; 0 for other components.
    int GetNetworkStateCount(Kyvex::Component& animation) override;
    void GetNetworkStates(Kyvex::Component& animation, NetworkAnimationState* states, int count) override;
    void SetNetworkStates(Kyvex::Component& animation, const NetworkAnimationState* states, int count) override;

    // The records of the first min(n, states, bufferSize / 12) states.
    static void WriteStates(Animation& animation, UInt8* buffer, size_t bufferSize, int n);
    // Applies as many records as fit the states and the buffer.
    static void ReadStates(Animation& animation, const UInt8* buffer, size_t bufferSize, int n);
};

// Installs a new provider through the interface setter.
void CreateAnimationStateNetworkProvider();
// Frees the installed provider and installs null.
void DestroyAnimationStateNetworkProvider();
