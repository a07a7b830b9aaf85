#pragma once
// The triangles of a terrain patch: 17 x 17 vertices over 16 x 16 quads,
// vertex (x, z) numbered x * 17 + z. Which of its four edges meet a coarser
// neighbour decides the triangles, so there are sixteen variants, one per
// stitch mask: bit 0 the -x edge, bit 1 +x, bit 2 +z, bit 3 -z; a set bit
// draws that edge at full resolution, a clear bit uses only its even
// vertices so that it meets the neighbour's edge without cracks. Every
// triangle turns the way (v(x, z), v(x, z + 1), v(x + 1, z + 1)) does.
//
// The variants are built once for the whole program and kept as one
// triangle strip each (or as the triangle list itself when the strip
// builder does not make exactly one strip of it).
//
// Threading: main thread; the shared cache fills lazily without a lock.
#include <cstdint>
#include <vector>

constexpr int kPatchVerticesPerSide = 17;
constexpr int kPatchVertexCount = kPatchVerticesPerSide * kPatchVerticesPerSide; // 289
constexpr int kStitchMaskCount = 16;
constexpr int kFullResolutionStitchMask = 15;

// The triangle list of a stitch mask: 480 + 8 x (set bits) triangles.
std::vector<uint32_t> BuildPatchIndexList(int stitchMask);

// A variant as kept: a strip, or the list when no single strip came out.
struct PatchIndices
{
    std::vector<uint16_t> indices;
    bool isStrip = false;
};

typedef bool (*StripifyFunction)(const uint32_t* indices, int indexCount, std::vector<uint32_t>& strip);
// The form kept for a triangle list: its single strip, or the list itself.
PatchIndices MakePatchIndices(const std::vector<uint32_t>& triangles, StripifyFunction stripify);

// The shared entry of a mask, built on first use.
const PatchIndices& GetPatchStrip(int stitchMask);
// The mask's triangles as a 16-bit list (from the shared entry).
std::vector<uint16_t> GetPatchTriangles(int stitchMask);
// Same as GetPatchTriangles, from any kept form.
std::vector<uint16_t> ExpandPatchIndices(const PatchIndices& entry);
