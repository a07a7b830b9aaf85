/*
 * Measures, checks and byte-swaps a tile blob, with the counts in its header driving each walk
 * through the sections. NavTileDataSize comes before the content check, which steps through the
 * body by those counts without testing their sign or sum. To bring a foreign blob into native
 * order, swap the header and then the body; to send one out, swap the body first, because the body
 * routine reads its counts from a native header.
 */
#include "Runtime/Navigation/Runtime/NavMeshTile.h"

#include <cstring>
#include <utility>

// Side 3 of cell (5, 2) gives (4, 3); the mask wraps a side outside 0..7 back into the table.
void NavNeighbourCell(int x, int y, int side, int& outX, int& outY)
{
    static const int kOffsets[8][2] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}};
    // Cells come from blob headers: wrap instead of overflowing at the ends
    // of the int range.
    outX = int(uint32_t(x) + uint32_t(kOffsets[side & 7][0]));
    outY = int(uint32_t(y) + uint32_t(kOffsets[side & 7][1]));
}

bool NavTileDataSize(const dtTileHeader& header, int64_t& outSize)
{
    // Counts and strides pair up by index, in section order. With 4 vertices, 1 polygon, 1 detail
    // sub-mesh, 2 detail triangles and nothing else, the size is 72 + 48 + 32 + 12 + 16 = 180.
    const int64_t counts[6] = {header.vertCount,       header.polyCount,      header.detailMeshCount,
                               header.detailVertCount, header.detailTriCount, header.bvNodeCount};
    static const int64_t kStrides[6] = {12, int64_t(sizeof(dtPolygon)), int64_t(sizeof(dtDetailSubMesh)), 12,
                                        2 * kNavDetailTriStride, int64_t(sizeof(dtBoundsNode))};
    int64_t size = int64_t(sizeof(dtTileHeader));
    for (int i = 0; i < 6; ++i)
    {
        if (counts[i] < 0)
            return false;
        size += counts[i] * kStrides[i];
    }
    // Every count is below 2^31 and every stride at most 32, so the sum
    // cannot overflow 64 bits; it must fit the 32-bit blob size.
    if (size > 0x7FFFFFFF)
        return false;
    outSize = size;
    return true;
}

bool NavTileContentHoldsTogether(const dtTileHeader& header, const unsigned char* body)
{
    // A reference holds the polygon index in 16 bits, so 0x10000 polygons is the most a tile can
    // name.
    if (header.polyCount > 0x10000 || header.detailMeshCount != header.polyCount)
        return false;
    const unsigned char* p = body + size_t(header.vertCount) * 12;
    const dtPolygon* polygons = reinterpret_cast<const dtPolygon*>(p);
    p += size_t(header.polyCount) * sizeof(dtPolygon);
    const dtDetailSubMesh* details = reinterpret_cast<const dtDetailSubMesh*>(p);
    p += size_t(header.detailMeshCount) * sizeof(dtDetailSubMesh) + size_t(header.detailVertCount) * 12;
    const uint16_t* tris = reinterpret_cast<const uint16_t*>(p);
    p += size_t(header.detailTriCount) * 2 * kNavDetailTriStride;
    const dtBoundsNode* nodes = reinterpret_cast<const dtBoundsNode*>(p);

    for (int i = 0; i < header.polyCount; ++i)
    {
        const dtPolygon& polygon = polygons[i];
        if (polygon.vertCount < 3 || polygon.vertCount > kNavMaxVertsPerPolygon || polygon.area >= kNavAreaCount)
            return false;
        for (int j = 0; j < polygon.vertCount; ++j)
        {
            if (polygon.verts[j] >= header.vertCount)
                return false;
            const uint16_t code = polygon.neis[j];
            // 0x8003 passes as side 3, while 0x8010 fails on its stray bit. An inner code is index
            // + 1, so a code equal to polyCount names the last polygon.
            if ((code & kNavBorderEdge) ? (code & ~uint16_t(kNavBorderEdge | 7)) != 0 : code > header.polyCount)
                return false;
        }
        const dtDetailSubMesh& detail = details[i];
        // Summed in 64 bits: a base of 0xFFFFFFFF plus 2 would wrap to 1 in 32 bits and pass.
        if (int64_t(detail.vertBase) + detail.vertCount > header.detailVertCount ||
            int64_t(detail.triBase) + detail.triCount > header.detailTriCount)
            return false;
        for (int t = 0; t < detail.triCount; ++t)
        {
            const uint16_t* tri = &tris[(size_t(detail.triBase) + t) * kNavDetailTriStride];
            for (int k = 0; k < 3; ++k)
            {
                if (tri[k] >= polygon.vertCount + detail.vertCount)
                    return false;
            }
        }
    }
    for (int n = 0; n < header.bvNodeCount; ++n)
    {
        const int32_t i = nodes[n].i;
        // Inner node n escapes to n - i: node 2 with i = -3 goes to 5, which a 5-node tree accepts
        // as its end. INT32_MIN is refused because its negation does not fit 32 bits.
        if (i >= 0 ? i >= header.polyCount : (i == INT32_MIN || int64_t(n) - i > header.bvNodeCount))
            return false;
    }
    return true;
}

namespace
{
void Swap16(unsigned char* p) { std::swap(p[0], p[1]); }
void Swap32(unsigned char* p)
{
    std::swap(p[0], p[3]);
    std::swap(p[1], p[2]);
}
// Moves the caller's pointer past the run, so successive calls walk the sections.
void Swap32Run(unsigned char*& p, int64_t count)
{
    for (int64_t i = 0; i < count; ++i, p += 4)
        Swap32(p);
}
void Swap16Run(unsigned char*& p, int64_t count)
{
    for (int64_t i = 0; i < count; ++i, p += 2)
        Swap16(p);
}
}  // namespace

bool dtNavMeshHeaderSwapEndian(unsigned char* data)
{
    int32_t magic, version;
    std::memcpy(&magic, data, 4);
    std::memcpy(&version, data + 4, 4);
    const bool native = magic == kNavMeshMagic && version == kNavMeshVersion;
    const bool swapped = uint32_t(magic) == 0x56414E44u && uint32_t(version) == 0x10000000u;
    if (!native && !swapped)
        return false;
    unsigned char* p = data;
    Swap32Run(p, sizeof(dtTileHeader) / 4);
    return true;
}

bool dtNavMeshDataSwapEndian(unsigned char* data, int size)
{
    if (data == nullptr || size < int(sizeof(dtTileHeader)))
        return false;
    dtTileHeader header;
    std::memcpy(&header, data, sizeof(header));
    int64_t expected = 0;
    if (header.magic != kNavMeshMagic || header.version != kNavMeshVersion || !NavTileDataSize(header, expected) ||
        expected != size)
        return false;
    // The header stays native, so a second call passes the same checks and restores the body.
    unsigned char* p = data + sizeof(dtTileHeader);
    Swap32Run(p, int64_t(header.vertCount) * 3);
    for (int i = 0; i < header.polyCount; ++i)
    {
        // Twelve 16-bit values, one 32-bit word and 4 skipped bytes make up the 32-byte record; a
        // change to dtPolygon must be matched here.
        Swap16Run(p, 2 * kNavMaxVertsPerPolygon);
        Swap32Run(p, 1);
        p += 4;  // vertCount, area and the two reserved bytes
    }
    for (int i = 0; i < header.detailMeshCount; ++i)
    {
        Swap32Run(p, 2);
        Swap16Run(p, 2);
    }
    Swap32Run(p, int64_t(header.detailVertCount) * 3);
    Swap16Run(p, int64_t(header.detailTriCount) * kNavDetailTriStride);
    for (int i = 0; i < header.bvNodeCount; ++i)
    {
        Swap16Run(p, 6);
        Swap32Run(p, 1);
    }
    return true;
}
