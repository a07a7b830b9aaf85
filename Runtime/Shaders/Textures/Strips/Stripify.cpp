/*
 * Runs the strip builder once over the list and copies its single strip out before the local
 * builder, which owns the result's memory, is destroyed.
 */
#include "Runtime/Shaders/Textures/Strips/Stripify.h"

#include <cstddef>

#include "Runtime/Shaders/Textures/Strips/StripBuilder.h"

bool Stripify(const uint32_t* indices, int indexCount, std::vector<uint32_t>& strip)
{
    strip.clear();
    if (indexCount < 3)
        return false;
    StripBuilder builder;
    StripResult result;
    if (!builder.Init(static_cast<uint32_t>(indexCount / 3), indices, nullptr) || !builder.Compute(result) ||
        result.stripCount != 1)
        return false;
    const size_t length = static_cast<size_t>(result.lengths[0]);
    // Clearing keeps the old capacity, so a vector of another capacity is swapped for one reserved
    // to the new length.
    if (strip.capacity() != length)
    {
        std::vector<uint32_t> exact;
        exact.reserve(length);
        strip.swap(exact);
    }
    strip.assign(result.indices, result.indices + length);
    return true;
}
