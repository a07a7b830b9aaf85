#include "Runtime/Particles/Modules/CollisionModule.h"

void CollisionModule::CheckConsistency()
{
    dampen = ClampOrLow(dampen, 0.0f, 1.0f);
    bounce = ClampOrLow(bounce, 0.0f, 2.0f);
    energyLossOnCollision = ClampOrLow(energyLossOnCollision, 0.0f, 1.0f);
    particleRadius = particleRadius > 0.01f ? particleRadius : 0.01f;
}
