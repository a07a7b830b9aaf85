#include "Runtime/Particles/Modules/UVModule.h"

#include <algorithm>
#include <cmath>

void UVModule::CheckConsistency()
{
    animationType = std::clamp<SInt32>(animationType, 0, 1);
    tilesX = tilesX < 2 ? 1 : tilesX;
    tilesY = tilesY < 2 ? 1 : tilesY;
    const float whole = std::trunc(cycles);
    cycles = whole > 1.0f ? whole : 1.0f;
    rowIndex = std::clamp<SInt32>(rowIndex, 0, tilesY - 1);
    frameOverTime.SetScalar(ClampOrLow(frameOverTime.scalar, 0.0f, 1.0f));
}
