#include "Runtime/Navigation/Runtime/NavMeshTile.h"

#include <cstring>
#include <utility>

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

namespace
{
void Swap16(unsigned char* p) { std::swap(p[0], p[1]); }
void Swap32(unsigned char* p)
{
    std::swap(p[0], p[3]);
    std::swap(p[1], p[2]);
}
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
    unsigned char* p = data + sizeof(dtTileHeader);
    Swap32Run(p, int64_t(header.vertCount) * 3);
    for (int i = 0; i < header.polyCount; ++i)
    {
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
