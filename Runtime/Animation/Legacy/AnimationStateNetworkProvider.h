#pragma once
// The module object through which legacy networking reads and writes the
// play states of Animation components, installed as the process-wide
// IAnimationStateNetworkProvider while the Animation class is initialised.
//
// Threading: main thread.
#include "Runtime/Player/ModuleInterfaces.h"

class AnimationStateNetworkProvider : public IAnimationStateNetworkProvider
{
};

// Installs a new provider through the interface setter.
void CreateAnimationStateNetworkProvider();
// Frees the installed provider and installs null.
void DestroyAnimationStateNetworkProvider();
