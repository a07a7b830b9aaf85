#pragma once
// Generated heightmaps for terrain fixtures and data folders. Every
// heightmap is square, 16 * 2^L + 1 samples a side (33 to 1025), with its
// per-node data computed from the samples:
// - "m_MinMaxPatchHeights": the lowest and highest sample of the node's
//   area, normalised (sample / 32766);
// - "m_PrecomputedError": 0 at level 0; at level l > 0 the largest world
//   height difference between a full-resolution sample of the node's area
//   and the node's own coarser surface there (its vertices every 2^l
//   samples, triangles split from (x, z) to (x + 1, z + 1)), and at least
//   the largest error of its four children.
//
// Threading: any thread; no shared state.
#include <cstdint>
#include <vector>

#include "Runtime/Foundation/Math/Vector3.h"

class Heightmap;

enum class HeightmapShape
{
    kFlat,    // every sample `height`
    kRamp,    // rising linearly along x from 0 to `height`
    kBump,    // flat 0 with a square plateau of `height`, bumpSize samples wide, centred
    kFractal, // octaves of waves, seeded
};

struct HeightmapRecipe
{
    HeightmapShape shape = HeightmapShape::kFlat;
    int size = 33;          // samples a side: 16 * 2^L + 1
    float height = 1.0f;    // 0..1 of the height scale
    int bumpSize = 3;       // kBump only
    uint32_t seed = 1;      // kFractal only
    Vector3f scale{1.0f, 100.0f, 1.0f};
    float thickness = 1.0f;
};

// The samples of a recipe, index x * size + z. False for a size that is not
// 16 * 2^L + 1 with L in 1..6.
bool GenerateHeights(const HeightmapRecipe& recipe, std::vector<int16_t>& heights, int& levels);
// Fills the heightmap's samples, resolution, scale and per-node data.
bool FillHeightmap(Heightmap& heightmap, const HeightmapRecipe& recipe);
// Recomputes the per-node data of a heightmap whose samples, resolution,
// levels and scale are set.
void ComputePatchData(Heightmap& heightmap);
