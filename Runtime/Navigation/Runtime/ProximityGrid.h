#pragma once
// dtSpatialHashGrid: the crowd's proximity grid, rebuilt every update with
// the swept x-z bounds of every agent and obstacle, and queried by the
// neighbour collection of each agent. Items live in a fixed pool of 16-bit
// records chained per hashed cell: no allocation after initialize, no
// storage per cell; insertions past the pool are dropped until the next
// clear.
//
// Threading: written only by the serial rebuild; any number of jobs may
// query it meanwhile.
#include <cstdint>

class dtSpatialHashGrid
{
public:
    dtSpatialHashGrid() = default;
    ~dtSpatialHashGrid();
    dtSpatialHashGrid(const dtSpatialHashGrid&) = delete;
    dtSpatialHashGrid& operator=(const dtSpatialHashGrid&) = delete;

    // maxItems 1..65535 pool entries.
    bool initialize(int maxItems);
    void clear(float cellSizeX, float cellSizeZ);
    void insertItem(uint16_t id, float minX, float minZ, float maxX, float maxZ);
    // Ids of the items in the cells the box covers, nearer cells first;
    // from a single cell every item (an id once per item), else every id
    // once. Returns the count (at most maxIds).
    int itemsInBox(float minX, float minZ, float maxX, float maxZ, uint16_t* outIds, int maxIds) const;

    // Lays each bucket's chain out in consecutive pool entries, in chain
    // order, and the chains in the row order of their cells, so that a
    // query walks memory mostly in sequence. Queries give the same ids in
    // the same order before and after. For after a rebuild.
    void compact();

    // The cell holding point (x, z).
    void cellAt(float x, float z, int& cellX, int& cellY) const;

    int itemCount() const { return m_PoolHead; }
    int poolSize() const { return m_PoolSize; }

private:
    static constexpr uint16_t kChainEnd = 0xFFFF;  // as next: the chain ends; as a bucket: it is empty
    struct Item
    {
        uint16_t id;
        uint16_t next;  // 0xFFFF = end
        int16_t x;
        int16_t y;
    };
    int bucketOf(int x, int y) const
    {
        return int(((uint32_t(x) * 73856093u) ^ (uint32_t(y) * 19349663u)) & uint32_t(m_BucketCount - 1));
    }
    // Calls visit(item) for the items of the chain from head on, in chain
    // order, while it returns true. Once compacted a chain lies in
    // consecutive entries: the walk then steps through the pool in sequence
    // without waiting on each link.
    template <class Visit>
    void forEachInChain(uint16_t head, Visit visit) const
    {
        if (head == kChainEnd)
            return;
        if (m_Compacted)
        {
            for (int i = head; visit(m_Pool[i]) && m_Pool[i].next != kChainEnd; ++i)
            {
            }
            return;
        }
        for (uint16_t i = head; i != kChainEnd && visit(m_Pool[i]); i = m_Pool[i].next)
        {
        }
    }
    void cellRange(float minX, float minZ, float maxX, float maxZ, int& x0, int& y0, int& x1, int& y1) const;

    float m_InvCellX = 1.0f;
    float m_InvCellZ = 1.0f;
    Item* m_Pool = nullptr;
    Item* m_Spare = nullptr;  // the other half of compact's double buffer
    int m_PoolHead = 0;
    int m_PoolSize = 0;
    uint16_t* m_Buckets = nullptr;
    uint16_t* m_SpareBuckets = nullptr;
    int m_BucketCount = 0;
    bool m_Compacted = false;  // every chain in consecutive entries, since compact
    int m_MinX = 0xFFFF, m_MinY = 0xFFFF, m_MaxX = -0xFFFF, m_MaxY = -0xFFFF;
};
