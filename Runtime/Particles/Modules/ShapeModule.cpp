#include "Runtime/Particles/Modules/ShapeModule.h"

#include <algorithm>

#include "Runtime/Particles/ParticleSystemState.h"

void ShapeModule::CheckConsistency()
{
    type = std::clamp<SInt32>(type, kShapeSphere, kShapeSingleSidedEdge);
    placementMode = std::clamp<SInt32>(placementMode, 0, 2);
    angle = ClampOrLow(angle, 0.0f, 90.0f);
    radius = radius > 0.01f ? radius : 0.01f;
    length = NonNegativeOrZero(length);
    boxX = NonNegativeOrZero(boxX);
    boxY = NonNegativeOrZero(boxY);
    boxZ = NonNegativeOrZero(boxZ);
    arc = ClampOrLow(arc, 0.0f, 360.0f);
}

void ShapeModule::ResetSeed(const ParticleSystemSettings& settings)
{
    random.Seed(settings.randomSeed != 0 ? settings.randomSeed : NextAutomaticParticleSeed());
}
