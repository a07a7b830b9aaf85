/*
 * Brings the three ranged main settings back within their limits in place, leaving the seed and
 * flags alone.
 */
#include "Runtime/Particles/ParticleSystemState.h"

#include <limits>

#include "Runtime/Particles/ParticleSystemModule.h"

void ParticleSystemSettings::Clamp()
{
    lengthInSec = ClampOrLow(lengthInSec, 0.1f, 100000.0f);
    startDelay = ClampOrLow(startDelay, 0.0f, std::numeric_limits<float>::max());
    speed = ClampOrLow(speed, 0.0f, std::numeric_limits<float>::max());
}
