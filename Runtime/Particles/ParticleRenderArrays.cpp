/*
 * A swap moves colour, size and any sheet frame together, so entries keep matching their particles
 * when a sort reorders both alike.
 */
#include "Runtime/Particles/ParticleRenderArrays.h"

#include <utility>

void ParticleRenderArrays::Clear()
{
    color = dynamic_array<ColorRGBA32>(kMemParticles);
    size = dynamic_array<float>(kMemParticles);
    sheetFrame = dynamic_array<float>(kMemParticles);
    count = 0;
}

void ParticleRenderArrays::Swap(size_t a, size_t b)
{
    std::swap(color[a], color[b]);
    std::swap(size[a], size[b]);
    if (!sheetFrame.empty())
        std::swap(sheetFrame[a], sheetFrame[b]);
}
