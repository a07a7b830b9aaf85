#include "Runtime/Particles/ParticleSort.h"

#include <algorithm>
#include <bit>

#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Particles/ParticleBuffer.h"
#include "Runtime/Particles/ParticleRenderArrays.h"

namespace ParticleSortDetail
{
// Keys below this many bytes stay on the stack.
constexpr size_t kStackKeyBytes = 2000;
constexpr size_t kStackKeys = kStackKeyBytes / sizeof(ParticleSortKey);
constexpr float kNearestKey = -1.1920929e-7f;  // -2^-23

float KeyOf(const ParticleBuffer& buffer, size_t i, int sortMode, const Matrix4x4f& m)
{
    switch (sortMode)
    {
    case kParticleSortByDistance: return ParticleDistanceKey(m, buffer.position[i]);
    case kParticleSortOldestOnTop: return 100.0f - buffer.agePercent[i];
    default: return buffer.agePercent[i];
    }
}

// Moves every particle to its place in `order` (the original index of the
// particle that goes to each position), walking each cycle with swaps.
void Permute(ParticleBuffer& buffer, ParticleRenderArrays* arrays, const ParticleSortKey* order, size_t count)
{
    dynamic_array<uint32_t> destination(count, kMemTempAlloc);
    for (size_t position = 0; position < count; ++position)
        destination[order[position].index] = uint32_t(position);
    for (size_t i = 0; i < count; ++i)
        while (destination[i] != i)
        {
            const uint32_t j = destination[i];
            buffer.SwapParticles(i, j);
            if (arrays != nullptr)
                arrays->Swap(i, j);
            std::swap(destination[i], destination[j]);
        }
}
} // namespace ParticleSortDetail

float ParticleDistanceKey(const Matrix4x4f& m, const Vector3f& position)
{
    // The camera-space depth (the matrix's third row plus its depth
    // offset), so that only particles behind the camera share the nearest
    // key. The translation projected on that row instead would move the cut
    // away from the camera's plane and tie every particle in front of a
    // moved camera up to that cut.
    const Vector3f n(m[2], m[6], m[10]);
    return std::min(Dot(n, position) + m[14], ParticleSortDetail::kNearestKey);
}

void SortParticles(ParticleBuffer& buffer, ParticleRenderArrays* arrays, int sortMode, const Matrix4x4f& sortMatrix)
{
    const size_t count = buffer.GetParticleCount();
    if (sortMode == kParticleSortNone || count < 2)
        return;
    ParticleSortKey stackKeys[ParticleSortDetail::kStackKeys];
    dynamic_array<ParticleSortKey> heapKeys(kMemTempAlloc);
    ParticleSortKey* keys = stackKeys;
    if (count * sizeof(ParticleSortKey) + 15 >= ParticleSortDetail::kStackKeyBytes)
    {
        heapKeys.resize_uninitialized(count);
        keys = heapKeys.data();
    }
    for (size_t i = 0; i < count; ++i)
        keys[i] = {uint32_t(i), std::bit_cast<uint32_t>(ParticleSortDetail::KeyOf(buffer, i, sortMode, sortMatrix))};
    std::sort(keys, keys + count, [](const ParticleSortKey& a, const ParticleSortKey& b) { return a.key > b.key; });
    ParticleSortDetail::Permute(buffer, arrays, keys, count);
}
