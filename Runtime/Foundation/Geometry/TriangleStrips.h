#pragma once
// Expanding triangle strips of 16-bit indices into triangle lists. A strip
// s[0..n-1] holds n - 2 triangles; triangle k is (s[k], s[k+1], s[k+2]) for
// even k and (s[k+1], s[k], s[k+2]) for odd k (the parity of the position in
// the strip, not of the triangles written). A triangle with two equal
// indices is degenerate and written nowhere; such triangles join runs.
// Stateless; any thread.

#include <cstddef>
#include <cstdint>
#include <vector>

// The number of non-degenerate triangles in the strip.
int CountTrianglesInStrip(const uint16_t* strip, int indexCount);

// Write the strip's non-degenerate triangles at `out` (3 x CountTrianglesInStrip
// entries); nothing for fewer than 3 indices.
void DestripifyIntoUInt16(const uint16_t* strip, int indexCount, uint16_t* out);
void DestripifyIntoUInt32(const uint16_t* strip, int indexCount, uint32_t* out);

// Append the strip's triangles after the entries the vector already holds.
void DestripifyToUInt16(const uint16_t* strip, int indexCount, std::vector<uint16_t>& triangles);
void DestripifyToUInt32(const uint16_t* strip, int indexCount, std::vector<uint32_t>& triangles);
