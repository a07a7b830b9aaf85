#include "Runtime/Navigation/Runtime/ProximityGrid.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Navigation/Runtime/NavAlloc.h"
#include "Runtime/Navigation/Runtime/NavNodePool.h"

namespace
{
const uint16_t kEnd = 0xFFFF;

// A cell coordinate kept inside the 16-bit range the items store.
int CellOf(float value)
{
    const float cell = std::floor(value);
    if (!(cell > -32768.0f))
        return -32768;
    return cell > 32767.0f ? 32767 : int(cell);
}
}  // namespace

dtSpatialHashGrid::~dtSpatialHashGrid()
{
    dtFree(m_Pool);
    dtFree(m_Buckets);
}

bool dtSpatialHashGrid::initialize(int maxItems)
{
    dtFree(m_Pool);
    dtFree(m_Buckets);
    m_Pool = nullptr;
    m_Buckets = nullptr;
    m_PoolSize = m_BucketCount = m_PoolHead = 0;
    if (maxItems < 1 || maxItems > 0xFFFF)
        return false;
    m_BucketCount = NavNextPowerOfTwo(maxItems);
    m_Pool = static_cast<Item*>(dtAlloc(sizeof(Item) * size_t(maxItems)));
    m_Buckets = static_cast<uint16_t*>(dtAlloc(sizeof(uint16_t) * size_t(m_BucketCount)));
    if (!m_Pool || !m_Buckets)
        return false;
    m_PoolSize = maxItems;
    clear(1.0f, 1.0f);
    return true;
}

void dtSpatialHashGrid::clear(float cellSizeX, float cellSizeZ)
{
    m_InvCellX = 1.0f / cellSizeX;
    m_InvCellZ = 1.0f / cellSizeZ;
    m_PoolHead = 0;
    std::fill(m_Buckets, m_Buckets + m_BucketCount, kEnd);
    m_MinX = m_MinY = 0xFFFF;
    m_MaxX = m_MaxY = -0xFFFF;
}

int dtSpatialHashGrid::bucketOf(int x, int y) const
{
    return int(((uint32_t(x) * 73856093u) ^ (uint32_t(y) * 19349663u)) & uint32_t(m_BucketCount - 1));
}

void dtSpatialHashGrid::cellRange(float minX, float minZ, float maxX, float maxZ, int& x0, int& y0, int& x1,
                                  int& y1) const
{
    x0 = CellOf(minX * m_InvCellX);
    y0 = CellOf(minZ * m_InvCellZ);
    x1 = CellOf(maxX * m_InvCellX);
    y1 = CellOf(maxZ * m_InvCellZ);
}

void dtSpatialHashGrid::insertItem(uint16_t id, float minX, float minZ, float maxX, float maxZ)
{
    int x0, y0, x1, y1;
    cellRange(minX, minZ, maxX, maxZ, x0, y0, x1, y1);
    m_MinX = std::min(m_MinX, x0);
    m_MinY = std::min(m_MinY, y0);
    m_MaxX = std::max(m_MaxX, x1);
    m_MaxY = std::max(m_MaxY, y1);
    for (int y = y0; y <= y1; ++y)
    {
        for (int x = x0; x <= x1; ++x)
        {
            if (m_PoolHead >= m_PoolSize)
                return;
            const int index = m_PoolHead++;
            const int bucket = bucketOf(x, y);
            m_Pool[index] = Item{id, m_Buckets[bucket], int16_t(x), int16_t(y)};
            m_Buckets[bucket] = uint16_t(index);
        }
    }
}

int dtSpatialHashGrid::itemsInBox(float minX, float minZ, float maxX, float maxZ, uint16_t* outIds, int maxIds) const
{
    int x0, y0, x1, y1;
    cellRange(minX, minZ, maxX, maxZ, x0, y0, x1, y1);
    x0 = std::max(x0, m_MinX);
    y0 = std::max(y0, m_MinY);
    x1 = std::min(x1, m_MaxX);
    y1 = std::min(y1, m_MaxY);
    int n = 0;
    if (x0 > x1 || y0 > y1 || m_BucketCount == 0 || maxIds <= 0)
        return 0;
    // The ids handed out so far, as bits of a per-thread set that is left
    // empty again on return: a query meets many items of few ids, and a
    // scan of the output (or a hashed set) for each would cost more than
    // the walk itself. Each thread has its own set, so jobs may query at
    // the same time.
    static thread_local uint64_t seen[(0xFFFF + 64) / 64];
    auto alreadyOut = [&](uint16_t id) {
        uint64_t& word = seen[id >> 6];
        const uint64_t bit = uint64_t(1) << (id & 63);
        if (word & bit)
            return true;
        word |= bit;
        return false;
    };
    auto visit = [&](int x, int y, bool unique) {
        for (uint16_t i = m_Buckets[bucketOf(x, y)]; i != kEnd && n < maxIds; i = m_Pool[i].next)
        {
            const Item& item = m_Pool[i];
            if (item.x != x || item.y != y)
                continue;
            if (unique && alreadyOut(item.id))
                continue;
            outIds[n++] = item.id;
        }
    };
    if (x0 == x1 && y0 == y1)
    {
        visit(x0, y0, false);
        return n;
    }
    // A square spiral from the center cell outward, so that nearer cells
    // come first.
    const int cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
    const int w = (x1 - x0 + 1) | 1, h = (y1 - y0 + 1) | 1;
    const int side = std::max(w, h);
    int ox = 0, oy = 0, sx = 0, sy = -1;
    for (int k = 0; k < side * side && n < maxIds; ++k)
    {
        const int x = cx + ox, y = cy + oy;
        if (x >= x0 && x <= x1 && y >= y0 && y <= y1)
            visit(x, y, true);
        if (ox == oy || (ox < 0 && ox == -oy) || (ox > 0 && ox == 1 - oy))
        {
            const int turned = -sy;
            sy = sx;
            sx = turned;
        }
        ox += sx;
        oy += sy;
    }
    for (int k = 0; k < n; ++k)
        seen[outIds[k] >> 6] = 0;
    return n;
}
