/*
 * Generates square heightmaps from a recipe and derives the quadtree data that goes with them.
 * GenerateHeights checks the size, evaluates the shape at each sample and stores it as a 16-bit
 * integer. FillHeightmap moves those samples into a Heightmap with its resolution and scale, then
 * calls ComputePatchData, which reads all three back. Samples are indexed x * size + z throughout,
 * and 32766 stands for full height in both directions of the conversion.
 */
#include "Tools/TerrainImport/TerrainHeightmaps.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Terrain/Heightmap.h"

namespace
{
// Out-of-range heights are clamped before scaling, so the result fits 16 bits: 0.5 becomes 16383,
// and 1.0 or more becomes 32766.
int16_t ToSample(float normalised) { return int16_t(std::lround(std::clamp(normalised, 0.0f, 1.0f) * 32766.0f)); }

// Octaves of oblique waves whose directions and phases come from the seed.
float FractalHeight(float u, float v, uint32_t seed)
{
    // Unsigned arithmetic wraps by definition, so a seed gives the same sequence everywhere.
    uint32_t state = seed * 747796405u + 2891336453u;
    auto next = [&state]() {
        state = state * 1664525u + 1013904223u;
        // The top 24 bits fit a float exactly, which keeps the result in 0..1 with 1 itself
        // excluded.
        return float(state >> 8) / float(1u << 24);
    };
    float sum = 0.0f, amplitude = 0.5f, frequency = 2.0f;
    for (int octave = 0; octave < 5; ++octave)
    {
        // Angle is drawn before phase in every octave; swapping the draws would change the terrain
        // a seed produces.
        const float angle = next() * 6.2831853f, phase = next() * 6.2831853f;
        sum += amplitude * (0.5f + 0.5f * std::sin((u * std::cos(angle) + v * std::sin(angle)) * frequency * 6.2831853f + phase));
        amplitude *= 0.5f;
        frequency *= 2.0f;
    }
    // The five amplitudes add up to 0.5 + 0.25 + 0.125 + 0.0625 + 0.03125 = 0.96875, so the
    // division brings the sum back to 0..1.
    return sum / 0.96875f;
}
} // namespace

bool GenerateHeights(const HeightmapRecipe& recipe, std::vector<int16_t>& heights, int& levels)
{
    // Stays -1 when no level matches, and the samples are then left alone. A size of 129 is (16 <<
    // 3) + 1 and gives 3.
    levels = -1;
    for (int l = 1; l <= 6; ++l)
        if (recipe.size == (16 << l) + 1)
            levels = l;
    if (levels < 0)
        return false;
    const int n = recipe.size;
    heights.assign(size_t(n) * size_t(n), 0);
    // Half-open range: 33 samples with a bump of 3 give 15 to 18, so samples 15, 16 and 17 are
    // raised around the centre at 16.
    const int bumpBegin = (n - recipe.bumpSize) / 2, bumpEnd = bumpBegin + recipe.bumpSize;
    for (int x = 0; x < n; ++x)
        for (int z = 0; z < n; ++z)
        {
            // Dividing by n - 1 makes the last sample exactly 1, so a ramp reaches its full height
            // at the far edge.
            const float u = float(x) / float(n - 1), v = float(z) / float(n - 1);
            float h = 0.0f;
            switch (recipe.shape)
            {
                case HeightmapShape::kFlat: h = recipe.height; break;
                case HeightmapShape::kRamp: h = recipe.height * u; break;
                case HeightmapShape::kBump:
                    h = x >= bumpBegin && x < bumpEnd && z >= bumpBegin && z < bumpEnd ? recipe.height : 0.0f;
                    break;
                case HeightmapShape::kFractal: h = recipe.height * FractalHeight(u, v, recipe.seed); break;
            }
            heights[size_t(x) * size_t(n) + size_t(z)] = ToSample(h);
        }
    return true;
}

bool FillHeightmap(Heightmap& heightmap, const HeightmapRecipe& recipe)
{
    std::vector<int16_t> heights;
    int levels = 0;
    // A rejected size returns before the heightmap is touched.
    if (!GenerateHeights(recipe, heights, levels))
        return false;
    heightmap.Heights().assign(heights.begin(), heights.end());
    heightmap.SetResolution(recipe.size, recipe.size, levels);
    heightmap.SetScale(recipe.scale);
    heightmap.SetThickness(recipe.thickness);
    // Has to come last: it reads the samples, the level count and the vertical scale set above.
    ComputePatchData(heightmap);
    return true;
}

void ComputePatchData(Heightmap& heightmap)
{
    const int levels = heightmap.GetLevels();
    const int height = heightmap.GetHeight();
    const std::vector<SInt16>& samples = heightmap.GetHeights();
    auto sample = [&](int x, int z) { return float(samples[size_t(x) * size_t(height) + size_t(z)]); };
    const float toWorld = heightmap.GetScale().y / 32766.0f;
    std::vector<float>& errors = heightmap.PrecomputedError();
    std::vector<float>& minMax = heightmap.MinMaxPatchHeights();
    const size_t nodes = size_t(GetQuadTreeNodeCount(levels));
    errors.assign(nodes, 0.0f);
    minMax.assign(2 * nodes, 0.0f);
    // Runs from the finest level up, because each coarser node reads the errors already stored for
    // its children.
    for (int level = 0; level <= levels; ++level)
    {
        // A node always has 16 cells a side, of `step` samples each. With 2 levels the side goes
        // 4, 2, 1 while the span goes 16, 32, 64.
        const int side = 1 << (levels - level), step = 1 << level, span = 16 * step;
        for (int pz = 0; pz < side; ++pz)
            for (int px = 0; px < side; ++px)
            {
                const int node = heightmap.GetPatchIndex(px, pz, level);
                float low = 32767.0f, high = -32768.0f, error = 0.0f;
                // The inclusive bound takes in the far edge, so neighbouring nodes share their
                // border samples.
                for (int i = 0; i <= span; ++i)
                    for (int j = 0; j <= span; ++j)
                    {
                        const int x = px * span + i, z = pz * span + j;
                        const float h = sample(x, z);
                        low = std::min(low, h);
                        high = std::max(high, h);
                        // At level 0 the node's vertices are the samples themselves, so there is
                        // no error to measure.
                        if (level == 0)
                            continue;
                        // The coarse surface at (x, z): the node's triangle holding it.
                        const int cx = std::min(i / step, 15), cz = std::min(j / step, 15);
                        const float dx = float(i - cx * step) / float(step), dz = float(j - cz * step) / float(step);
                        const int x0 = px * span + cx * step, z0 = pz * span + cz * step;
                        const float h00 = sample(x0, z0), h10 = sample(x0 + step, z0);
                        const float h01 = sample(x0, z0 + step), h11 = sample(x0 + step, z0 + step);
                        // Each side of the diagonal interpolates over its own three corners; where
                        // dx equals dz both forms give the same height, so the surface has no gap.
                        const float coarse = dz < dx ? h00 + dx * (h10 - h00) + dz * (h11 - h10)
                                                     : h00 + dz * (h01 - h00) + dx * (h11 - h01);
                        error = std::max(error, std::fabs(h - coarse) * toWorld);
                    }
                // The bits of c pick the four children at twice the node's coordinates. Taking
                // their maximum means a parent's error is never below a child's.
                if (level > 0)
                    for (int c = 0; c < 4; ++c)
                        error = std::max(error, errors[size_t(heightmap.GetPatchIndex(2 * px + (c & 1), 2 * pz + (c >> 1),
                                                                                      level - 1))]);
                errors[size_t(node)] = error;
                minMax[2 * size_t(node)] = low / 32766.0f;
                minMax[2 * size_t(node) + 1] = high / 32766.0f;
            }
    }
}
