#include "Runtime/Navigation/Runtime/ProximityGrid.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Navigation/Runtime/NavAlloc.h"
#include "Runtime/Navigation/Runtime/NavNodePool.h"

namespace
{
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
    dtFree(m_Spare);
    dtFree(m_Buckets);
    dtFree(m_SpareBuckets);
}

bool dtSpatialHashGrid::initialize(int maxItems)
{
    dtFree(m_Pool);
    dtFree(m_Spare);
    dtFree(m_Buckets);
    dtFree(m_SpareBuckets);
    m_Pool = nullptr;
    m_Spare = nullptr;
    m_SpareBuckets = nullptr;
    m_Buckets = nullptr;
    m_PoolSize = m_BucketCount = m_PoolHead = 0;
    if (maxItems < 1 || maxItems > 0xFFFF)
        return false;
    m_BucketCount = NavNextPowerOfTwo(maxItems);
    m_Pool = static_cast<Item*>(dtAlloc(sizeof(Item) * size_t(maxItems)));
    m_Spare = static_cast<Item*>(dtAlloc(sizeof(Item) * size_t(maxItems)));
    m_Buckets = static_cast<uint16_t*>(dtAlloc(sizeof(uint16_t) * size_t(m_BucketCount)));
    m_SpareBuckets = static_cast<uint16_t*>(dtAlloc(sizeof(uint16_t) * size_t(m_BucketCount)));
    if (!m_Pool || !m_Spare || !m_Buckets || !m_SpareBuckets)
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
    m_Compacted = false;
    std::fill(m_Buckets, m_Buckets + m_BucketCount, kChainEnd);
    m_MinX = m_MinY = 0xFFFF;
    m_MaxX = m_MaxY = -0xFFFF;
}

void dtSpatialHashGrid::cellRange(float minX, float minZ, float maxX, float maxZ, int& x0, int& y0, int& x1,
                                  int& y1) const
{
    cellAt(minX, minZ, x0, y0);
    cellAt(maxX, maxZ, x1, y1);
}

void dtSpatialHashGrid::cellAt(float x, float z, int& cellX, int& cellY) const
{
    cellX = CellOf(x * m_InvCellX);
    cellY = CellOf(z * m_InvCellZ);
}

void dtSpatialHashGrid::insertItem(uint16_t id, float minX, float minZ, float maxX, float maxZ)
{
    int x0, y0, x1, y1;
    cellRange(minX, minZ, maxX, maxZ, x0, y0, x1, y1);
    m_Compacted = false;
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

void dtSpatialHashGrid::compact()
{
    if (!m_Spare || m_PoolHead == 0)
        return;
    int out = 0;
    auto move = [&](uint16_t head) {
        const uint16_t start = uint16_t(out);
        for (uint16_t i = head; i != kChainEnd; i = m_Pool[i].next)
        {
            m_Spare[out] = m_Pool[i];
            m_Spare[out].next = m_Pool[i].next == kChainEnd ? kChainEnd : uint16_t(out + 1);
            ++out;
        }
        return start;
    };
    // Every item lies inside the cell bounds; walking them row by row puts
    // the chains of neighbouring cells near each other. A bucket may hold
    // several cells: it moves whole, at its first cell.
    const int64_t cells = (int64_t(m_MaxX) - m_MinX + 1) * (int64_t(m_MaxY) - m_MinY + 1);
    if (cells > 0 && cells <= 4 * int64_t(m_BucketCount))
    {
        std::fill(m_SpareBuckets, m_SpareBuckets + m_BucketCount, kChainEnd);
        for (int y = m_MinY; y <= m_MaxY; ++y)
        {
            for (int x = m_MinX; x <= m_MaxX; ++x)
            {
                const int b = bucketOf(x, y);
                if (m_Buckets[b] != kChainEnd && m_SpareBuckets[b] == kChainEnd)
                    m_SpareBuckets[b] = move(m_Buckets[b]);
            }
        }
        std::swap(m_Buckets, m_SpareBuckets);
    }
    else
    {
        for (int b = 0; b < m_BucketCount; ++b)
        {
            if (m_Buckets[b] != kChainEnd)
                m_Buckets[b] = move(m_Buckets[b]);
        }
    }
    std::swap(m_Pool, m_Spare);
    m_Compacted = true;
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
    if (x0 == x1 && y0 == y1)
    {
        forEachInChain(m_Buckets[bucketOf(x0, y0)], [&](const Item& item) {
            if (item.x == x0 && item.y == y0)
                outIds[n++] = item.id;
            return n < maxIds;
        });
        return n;
    }
    // The ids handed out so far, as bits of a per-thread set that is left
    // empty again on return. Each thread has its own set, so jobs may query
    // at the same time.
    static thread_local uint64_t seenSet[(0xFFFF + 64) / 64];
    uint64_t* const seen = seenSet;
    // A square spiral from the center cell outward, so that nearer cells
    // come first: ring r > 0 around the center runs up its right side,
    // leftward along its top, down its left side and rightward along its
    // bottom. Each run is clipped to the range as a whole, so its cells
    // follow one another without a test each. Small cells make a query
    // visit many cells holding few items each, so the walk avoids branches
    // that follow the data (is the cell occupied, is the id new): the
    // occupied cells are listed a batch at a time without branching, then
    // their chains walked.
    const int cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
    const int w = (x1 - x0 + 1) | 1, h = (y1 - y0 + 1) | 1;
    const int rings = (std::max(w, h) - 1) / 2;
    enum
    {
        kBatch = 64
    };
    uint16_t heads[kBatch];
    int cellX[kBatch], cellY[kBatch];
    int occupied = 0;
    // Walks the listed cells; false once max ids are out.
    auto walkListed = [&]() {
        for (int c = 0; c < occupied && n < maxIds; ++c)
        {
            const int x = cellX[c], y = cellY[c];
            forEachInChain(heads[c], [&](const Item& item) {
                uint64_t& word = seen[item.id >> 6];
                const uint64_t bit = uint64_t(1) << (item.id & 63);
                const bool fresh = (item.x == x) & (item.y == y) & ((word & bit) == 0);
                word |= fresh ? bit : 0;
                outIds[n] = item.id;
                n += fresh ? 1 : 0;
                return n < maxIds;
            });
        }
        occupied = 0;
        return n < maxIds;
    };
    // The cells from..to (either way) along x in row `fixed`, or along y in
    // column `fixed`, that lie in the range; false once max ids are out.
    auto run = [&](bool alongX, int fixed, int from, int to) {
        const int fixedLo = alongX ? y0 : x0, fixedHi = alongX ? y1 : x1;
        const int lo = alongX ? x0 : y0, hi = alongX ? x1 : y1;
        if (fixed < fixedLo || fixed > fixedHi)
            return true;
        const int step = to >= from ? 1 : -1;
        const int first = step > 0 ? std::max(from, lo) : std::min(from, hi);
        const int last = step > 0 ? std::min(to, hi) : std::max(to, lo);
        if ((last - first) * step < 0)
            return true;
        for (int v = first;; v += step)
        {
            const int x = alongX ? v : fixed, y = alongX ? fixed : v;
            const uint16_t head = m_Buckets[bucketOf(x, y)];
            heads[occupied] = head;
            cellX[occupied] = x;
            cellY[occupied] = y;
            occupied += head != kChainEnd ? 1 : 0;
            if (occupied == kBatch && !walkListed())
                return false;
            if (v == last)
                return true;
        }
    };
    if (run(true, cy, cx, cx))
    {
        for (int r = 1; r <= rings; ++r)
        {
            if (!run(false, cx + r, cy - r + 1, cy + r) || !run(true, cy + r, cx + r - 1, cx - r) ||
                !run(false, cx - r, cy + r - 1, cy - r) || !run(true, cy - r, cx - r + 1, cx + r))
                break;
        }
        walkListed();
    }
    for (int k = 0; k < n; ++k)
        seen[outIds[k] >> 6] = 0;
    return n;
}
