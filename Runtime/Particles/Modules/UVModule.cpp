#include "Runtime/Particles/Modules/UVModule.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Particles/ParticleBuffer.h"
#include "Runtime/Particles/ParticleRandom.h"

namespace UVModuleDetail
{
constexpr uint32_t kFrameRandomOffset = 0x13740583u;
constexpr uint32_t kRowRandomOffset = 0xAF502044u;
} // namespace UVModuleDetail

void UVModule::CheckConsistency()
{
    animationType = std::clamp<SInt32>(animationType, 0, 1);
    tilesX = tilesX < 2 ? 1 : tilesX;
    tilesY = tilesY < 2 ? 1 : tilesY;
    // Huge sheets would overflow the frame count.
    tilesX = std::min(tilesX, kMaxTiles);
    tilesY = std::min(tilesY, kMaxTiles / tilesX);
    const float whole = std::trunc(cycles);
    cycles = whole > 1.0f ? whole : 1.0f;
    rowIndex = std::clamp<SInt32>(rowIndex, 0, tilesY - 1);
    frameOverTime.SetScalar(ClampOrLow(frameOverTime.scalar, 0.0f, 1.0f));
}

float UVModule::RowStart(SInt32 row) const
{
    // The row is chosen in integers; its start is then the least float at
    // which the renderer's frame index (tiles x start, truncated) is the
    // row's first tile and not the last tile of the row below, which plain
    // row / tilesY misses by one unit in the last place for some sheets.
    const float frames = float(tilesX * tilesY);
    const SInt32 firstTile = row * tilesX;
    float start = float(row) / float(tilesY);
    while (SInt32(frames * start) < firstTile)
        start = std::nextafter(start, 1.0f);
    return start;
}

void UVModule::Evaluate(const ParticleBuffer& buffer, float* sheetFrames, size_t from, size_t to) const
{
    const float rowHeight = 1.0f / float(tilesY);
    const float fixedStart = RowStart(std::clamp<SInt32>(rowIndex, 0, tilesY - 1));
    for (size_t i = from; i < to; ++i)
    {
        const uint32_t seed = buffer.randomSeed[i];
        const float age = buffer.agePercent[i] / 100.0f;
        const float f = cycles * frameOverTime.Evaluate(age, ParticleRandomValue(seed, UVModuleDetail::kFrameRandomOffset));
        const float v = f - std::floor(f);
        if (animationType == 0)
        {
            sheetFrames[i] = v;
            continue;
        }
        float start = fixedStart;
        if (randomRow)
        {
            // The factor may be exactly 1: that is still the last row.
            const float r = ParticleRandomValue(seed, UVModuleDetail::kRowRandomOffset);
            start = RowStart(std::min(SInt32(float(tilesY) * r), tilesY - 1));
        }
        // Rounding must not carry a frame onto the next row.
        const float end = start + rowHeight;
        sheetFrames[i] = std::min((1.0f - v) * start + v * end, std::nextafter(end, 0.0f));
    }
}
