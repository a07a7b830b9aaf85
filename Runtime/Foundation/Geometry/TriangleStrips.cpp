/*
 * Expands strips by sliding a three-index window and skipping degenerate triangles. Counting and
 * writing share the same window and degeneracy test, so the count is exactly the room the writer
 * needs; the append functions size the vector by it first.
 */
#include "Runtime/Foundation/Geometry/TriangleStrips.h"

namespace
{
bool IsDegenerate(uint16_t a, uint16_t b, uint16_t c)
{
    return a == b || a == c || b == c;
}

template <class Index>
void DestripifyInto(const uint16_t* strip, int indexCount, Index* out)
{
    for (int k = 0; k + 2 < indexCount; ++k)
    {
        const uint16_t a = strip[k], b = strip[k + 1], c = strip[k + 2];
        if (IsDegenerate(a, b, c))
            continue;
        // Swapping the first two indices on odd positions keeps the winding uniform: strip 0, 1,
        // 2, 3 gives (0,1,2) and (2,1,3).
        const bool odd = (k & 1) != 0;
        *out++ = odd ? b : a;
        *out++ = odd ? a : b;
        *out++ = c;
    }
}

template <class Index>
void DestripifyAppend(const uint16_t* strip, int indexCount, std::vector<Index>& triangles)
{
    const size_t start = triangles.size();
    // The resize must come before data() is taken, as it may move the storage.
    triangles.resize(start + 3 * static_cast<size_t>(CountTrianglesInStrip(strip, indexCount)));
    DestripifyInto(strip, indexCount, triangles.data() + start);
}
}

int CountTrianglesInStrip(const uint16_t* strip, int indexCount)
{
    int count = 0;
    for (int k = 0; k + 2 < indexCount; ++k)
        if (!IsDegenerate(strip[k], strip[k + 1], strip[k + 2]))
            ++count;
    return count;
}

void DestripifyIntoUInt16(const uint16_t* strip, int indexCount, uint16_t* out)
{
    DestripifyInto(strip, indexCount, out);
}

void DestripifyIntoUInt32(const uint16_t* strip, int indexCount, uint32_t* out)
{
    DestripifyInto(strip, indexCount, out);
}

void DestripifyToUInt16(const uint16_t* strip, int indexCount, std::vector<uint16_t>& triangles)
{
    DestripifyAppend(strip, indexCount, triangles);
}

void DestripifyToUInt32(const uint16_t* strip, int indexCount, std::vector<uint32_t>& triangles)
{
    DestripifyAppend(strip, indexCount, triangles);
}
