/*
 * Automatic seeds come from one atomic counter, so concurrent calls get different values until it
 * wraps.
 */
#include "Runtime/Particles/ParticleRandom.h"

#include <atomic>

namespace
{
std::atomic<uint32_t> gSeedCounter{0x1337u};
}

uint32_t NextAutomaticParticleSeed()
{
    return gSeedCounter.fetch_add(1u, std::memory_order_relaxed) + 1u;
}

void SetAutomaticParticleSeedCounter(uint32_t value)
{
    gSeedCounter.store(value, std::memory_order_relaxed);
}
