#include "Runtime/Particles/Modules/ForceModules.h"

void ClampVelocityModule::CheckConsistency()
{
    dampen = ClampOrLow(dampen, 0.0f, 1.0f);
    for (MinMaxCurve* limit : {&x, &y, &z, &magnitude})
        limit->SetScalar(NonNegativeOrZero(limit->scalar));
}
