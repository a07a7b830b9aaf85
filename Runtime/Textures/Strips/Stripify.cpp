/*
 * Turns a triangle list into one strip, returning false with the strip left empty when no usable
 * triangle remains.
 */
#include "Runtime/Textures/Strips/Stripify.h"

#include <cstddef>

#include "Runtime/Textures/Strips/TriangleStripBuilder.h"

bool Stripify(const uint32_t* indices, int indexCount, std::vector<uint32_t>& strip)
{
    strip.clear();
    if (indexCount == 0)
        return false;
    TriangleStripBuilder builder;
    // The division drops leftover indices: 7 indices give 2 triangles.
    if (!builder.Initialize(indexCount / 3, indices) || !builder.ComputeStrips() || builder.GetStripCount() != 1)
        return false;
    const size_t length = static_cast<size_t>(builder.GetStripLength(0));
    // Fresh storage keeps a reused vector from holding on to a larger earlier buffer.
    if (strip.capacity() != length)
    {
        std::vector<uint32_t> exact;
        exact.reserve(length);
        strip.swap(exact);
    }
    const uint32_t* first = builder.GetStripIndices(0);
    strip.assign(first, first + length);
    return true;
}
