/*
 * Builds the index lists of the patch variants and keeps them for reuse. BuildPatchIndexList puts
 * a list together from three parts that meet without overlap: stitched edge middles, corners and a
 * grid of plain quads. MakePatchIndices tries to turn it into a strip, and GetPatchStrip stores
 * the outcome in a cache made on first use and freed by the registered cleanup. GetPatchTriangles
 * goes back from the kept form to a list.
 */
#include "Runtime/Terrain/PatchMeshes.h"

#include <memory>

#include "Runtime/Foundation/Geometry/TriangleStrips.h"
#include "Runtime/Foundation/Init/InitRegistry.h"
#include "Runtime/Shaders/Textures/Strips/Stripify.h"

namespace
{
// Each value is both the edge's bit position in the stitch mask and its index into `full`, so the
// numbers cannot be reordered freely.
constexpr int kEdgeNegX = 0, kEdgePosX = 1, kEdgePosZ = 2, kEdgeNegZ = 3;

uint32_t Vertex(int x, int z) { return uint32_t(x * kPatchVerticesPerSide + z); }

struct Point
{
    int x, z;
};

// Appends a triangle turned the common way: the way of
// (v(x, z), v(x, z + 1), v(x + 1, z + 1)), whose cross product is negative.
void AddTriangle(std::vector<uint32_t>& list, Point a, Point b, Point c)
{
    // For (0, 0), (0, 1), (1, 1) this is 0 * 1 - 1 * 1 = -1 and the order stays. Swapping two
    // corners reverses the turn, so callers may mirror points or list corners in either order.
    const int cross = (b.x - a.x) * (c.z - a.z) - (b.z - a.z) * (c.x - a.x);
    if (cross > 0)
        std::swap(b, c);
    list.push_back(Vertex(a.x, a.z));
    list.push_back(Vertex(b.x, b.z));
    list.push_back(Vertex(c.x, c.z));
}

// Position t along an edge, `row` rows inside it.
Point EdgePoint(int edge, int t, int row)
{
    switch (edge)
    {
        case kEdgeNegX: return {row, t};
        case kEdgePosX: return {16 - row, t};
        case kEdgePosZ: return {t, 16 - row};
        default: return {t, row};
    }
}

// The stitched middle of an edge: border quads 2 to 13, fanned around the
// odd inner vertices.
void AddStitchedEdge(std::vector<uint32_t>& list, int edge)
{
    auto b = [edge](int t) { return EdgePoint(edge, t, 0); };
    auto c = [edge](int t) { return EdgePoint(edge, t, 1); };
    // Each step fills two border quads with three triangles. For k = 1 the border gives b(2) and
    // b(4) but not b(3), which the coarser neighbour lacks; k = 6 ends at 14, where the corner
    // begins.
    for (int k = 1; k <= 6; ++k)
    {
        AddTriangle(list, c(2 * k), b(2 * k), c(2 * k + 1));
        AddTriangle(list, b(2 * k), b(2 * k + 2), c(2 * k + 1));
        AddTriangle(list, b(2 * k + 2), c(2 * k + 2), c(2 * k + 1));
    }
}

// A corner's 2 x 2 quads outside the interior grid, given in the frame of
// the (-x, -z) corner and mirrored onto the others.
void AddCorner(std::vector<uint32_t>& list, bool mirrorX, bool mirrorZ, bool xEdgeStitched, bool zEdgeStitched)
{
    auto p = [mirrorX, mirrorZ](int x, int z) { return Point{mirrorX ? 16 - x : x, mirrorZ ? 16 - z : z}; };
    // With both edges stitched, four triangles fill three quads and skip the odd border vertices
    // (0, 1) and (1, 0). With one, three triangles fill the two quads along it. With neither, the
    // plain grid covers the corner.
    if (xEdgeStitched && zEdgeStitched)
    {
        AddTriangle(list, p(1, 1), p(0, 2), p(1, 2));
        AddTriangle(list, p(2, 0), p(1, 1), p(2, 1));
        AddTriangle(list, p(1, 1), p(0, 0), p(0, 2));
        AddTriangle(list, p(1, 1), p(2, 0), p(0, 0));
    }
    else if (xEdgeStitched)
    {
        AddTriangle(list, p(1, 2), p(1, 1), p(0, 2));
        AddTriangle(list, p(1, 1), p(0, 0), p(0, 2));
        AddTriangle(list, p(0, 0), p(1, 1), p(1, 0));
    }
    else if (zEdgeStitched)
    {
        AddTriangle(list, p(2, 1), p(1, 1), p(2, 0));
        AddTriangle(list, p(1, 1), p(0, 0), p(2, 0));
        AddTriangle(list, p(0, 0), p(1, 1), p(0, 1));
    }
}

struct StripCache
{
    std::unique_ptr<PatchIndices> entries[kStitchMaskCount];
};
StripCache* gStripCache = nullptr;

void CleanupStripCache(void*)
{
    delete gStripCache;
    // Null lets a later GetPatchStrip start a new cache; references given out earlier end here.
    gStripCache = nullptr;
}

[[maybe_unused]] const int gStripCacheRegistered = RegisterInitAndCleanupStatic(0, nullptr, CleanupStripCache, 0, nullptr);
} // namespace

std::vector<uint32_t> BuildPatchIndexList(int stitchMask)
{
    const bool full[4] = {(stitchMask & 1) != 0, (stitchMask & 2) != 0, (stitchMask & 4) != 0, (stitchMask & 8) != 0};
    std::vector<uint32_t> list;
    // Room for the longest list, 512 triangles or 1536 indices at mask 15.
    list.reserve(1734);
    for (int edge : {kEdgeNegX, kEdgePosX, kEdgePosZ, kEdgeNegZ})
        if (!full[edge])
            AddStitchedEdge(list, edge);
    struct Corner
    {
        int xEdge, zEdge;
    };
    for (Corner corner : {Corner{kEdgeNegX, kEdgePosZ}, Corner{kEdgePosX, kEdgePosZ}, Corner{kEdgeNegX, kEdgeNegZ},
                          Corner{kEdgePosX, kEdgeNegZ}})
        if (!full[corner.xEdge] || !full[corner.zEdge])
            AddCorner(list, corner.xEdge == kEdgePosX, corner.zEdge == kEdgePosZ, !full[corner.xEdge],
                      !full[corner.zEdge]);
    // Inclusive quad ranges; a stitched edge gives up its border row. Mask 0 leaves 14 * 14 quads,
    // 392 triangles, which with 72 from the edges and 16 from the corners make 480.
    const int zBegin = full[kEdgeNegZ] ? 0 : 1, zEnd = full[kEdgePosZ] ? 15 : 14;
    const int xBegin = full[kEdgeNegX] ? 0 : 1, xEnd = full[kEdgePosX] ? 15 : 14;
    for (int z = zBegin; z <= zEnd; ++z)
        for (int x = xBegin; x <= xEnd; ++x)
        {
            AddTriangle(list, {x, z}, {x, z + 1}, {x + 1, z + 1});
            AddTriangle(list, {x, z}, {x + 1, z + 1}, {x + 1, z});
        }
    return list;
}

PatchIndices MakePatchIndices(const std::vector<uint32_t>& triangles, StripifyFunction stripify)
{
    PatchIndices entry;
    std::vector<uint32_t> strip;
    // A strip that is not exactly one would lose triangles: keep the list.
    entry.isStrip = stripify(triangles.data(), int(triangles.size()), strip);
    const std::vector<uint32_t>& kept = entry.isStrip ? strip : triangles;
    // Narrowing to 16 bits loses nothing: the highest vertex is 16 * 17 + 16 = 288.
    entry.indices.assign(kept.begin(), kept.end());
    return entry;
}

const PatchIndices& GetPatchStrip(int stitchMask)
{
    if (gStripCache == nullptr)
        gStripCache = new StripCache;
    // Only the low four bits count, here and in BuildPatchIndexList, so mask 16 shares entry 0.
    std::unique_ptr<PatchIndices>& entry = gStripCache->entries[stitchMask & (kStitchMaskCount - 1)];
    if (entry == nullptr)
        entry = std::make_unique<PatchIndices>(MakePatchIndices(BuildPatchIndexList(stitchMask), Stripify));
    return *entry;
}

std::vector<uint16_t> ExpandPatchIndices(const PatchIndices& entry)
{
    if (!entry.isStrip)
        return entry.indices;
    std::vector<uint16_t> triangles;
    DestripifyToUInt16(entry.indices.data(), int(entry.indices.size()), triangles);
    return triangles;
}

std::vector<uint16_t> GetPatchTriangles(int stitchMask) { return ExpandPatchIndices(GetPatchStrip(stitchMask)); }
