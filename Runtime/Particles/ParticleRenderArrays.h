#pragma once
// ParticleRenderArrays: the render-time values of the particles of one draw
// (their colour, size and texture-sheet frame), which the render-time
// modules derive from the stored start values. The renderer sizes and owns
// one per draw; the particle systems fill their particles' stretches
// (ParticleSystem::EvaluateRenderData), and the renderer's sort swaps
// entries. Memory: the "Particles" label. Threading: one thread at a time.

#include <cstddef>

#include "Runtime/Foundation/Color/Color.h"
#include "Runtime/Foundation/Containers/dynamic_array.h"

struct ParticleRenderArrays
{
    dynamic_array<ColorRGBA32> color = dynamic_array<ColorRGBA32>(kMemParticles);
    dynamic_array<float> size = dynamic_array<float>(kMemParticles);
    // Normalized frame position in [0, 1) per entry; empty until a drawn
    // system's texture-sheet module needs it.
    dynamic_array<float> sheetFrame = dynamic_array<float>(kMemParticles);
    size_t count = 0;  // entries of the draw

    // No arrays and no entries.
    void Clear();
    // Exchanges two entries (the sheet frame when there is one).
    void Swap(size_t a, size_t b);
};
