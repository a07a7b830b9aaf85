#pragma once
// The collision cache of a particle system's world collisions: particles
// outside a step's raycast window are answered from the plane that a
// raycast from their cell, in their direction of motion, found last.
//
// A key is a 64-bit hash of a grid cell (s wide in x and z, 4 s tall in y,
// s the cell size) mixed with the dominant axis and sign of the motion. Only
// the key is kept, so cells or directions whose keys coincide share an entry.
// Entries change only when a later hit is stored under the same key, and are
// never erased one by one; a cache that would grow past kMaxEntries (an
// emitter travelling through ever new cells) starts over empty instead.
//
// Threading: a cache belongs to one particle system's collision module and
// is used by one thread at a time (the system's update job); no lock.
// Memory: the table is charged to the "STL" label and only grows.

#include <cmath>
#include <cstdint>

#include <google/dense_hash_map>

#include "Runtime/Foundation/Geometry/Plane.h"
#include "Runtime/Foundation/Memory/STLAllocator.h"

struct CollisionCacheEntry
{
    Plane plane;                  // in the particle system's simulation space
    int32_t colliderInstanceID;   // the collider hit
    int32_t bodyInstanceID;       // the object owning the hit collider's physics actor
};

struct CollisionCacheCell
{
    int32_t x, y, z;
};

// floor(value) saturated to the 32-bit range (NaN gives 0), without a
// library call: every particle outside the ray window looks its cell up.
inline int32_t FloorToCollisionCacheCoordinate(float value)
{
    if (std::isnan(value))
        return 0;
    if (value >= 2147483648.0f)
        return INT32_MAX;
    if (value < -2147483648.0f)
        return INT32_MIN;
    const int32_t truncated = static_cast<int32_t>(value);
    return truncated - int32_t(float(truncated) > value);
}

// floor(p.x / s), floor(p.y / (4 s)), floor(p.z / s), each saturated to the
// 32-bit range (NaN gives 0).
inline CollisionCacheCell CalculateCollisionCacheCell(const Vector3f& position, float cellSize)
{
    return CollisionCacheCell{FloorToCollisionCacheCoordinate(position.x / cellSize),
                              FloorToCollisionCacheCoordinate(position.y / (4.0f * cellSize)),
                              FloorToCollisionCacheCoordinate(position.z / cellSize)};
}

// The smallest float v (-infinity included) with floor(v / divisor) >= coordinate
// as FloorToCollisionCacheCoordinate computes it, found by halving over the
// ordered floats; NaN when no float reaches the coordinate or the divisor
// is not a positive finite float.
float LowestInCollisionCacheCoordinate(int32_t coordinate, float divisor);

// 0/1: +x/-x dominant, 2/3: +y/-y, 4/5: +z/-z; ties go to x before y before
// z; a zero vector gives 1.
inline int CalculateCollisionCacheDirectionClass(const Vector3f& direction)
{
    const float ax = std::fabs(direction.x);
    const float ay = std::fabs(direction.y);
    const float az = std::fabs(direction.z);
    // Without branches: neighbouring particles often differ in their class.
    const bool alongX = ax >= ay && ax >= az;
    const bool alongY = !alongX && ay >= az;
    const float component = alongX ? direction.x : (alongY ? direction.y : direction.z);
    return (alongX ? 0 : (alongY ? 2 : 4)) + int(!(component > 0.0f));
}
// MurmurHash64A (seed 0xDEADBEEF186726FE) of the cell's three little-endian
// 32-bit values, XOR the direction class.
uint64_t CalculateCollisionCacheKey(const Vector3f& position, const Vector3f& direction, float cellSize);
// The same key from a cell and a direction class already computed.
uint64_t CalculateCollisionCacheKey(const CollisionCacheCell& cell, int directionClass);

class CollisionCache
{
public:
    static constexpr size_t kMaxEntries = 65536;

    CollisionCache();

    // On a hit copies the entry to the outputs and answers true; a miss
    // writes nothing.
    bool Find(const Vector3f& position, const Vector3f& direction, Plane& plane, int32_t& colliderID, int32_t& bodyID,
              float cellSize) const;
    // The entry of a key, or null (also for the empty-key marker); valid
    // until the next Store or Clear.
    const CollisionCacheEntry* FindEntry(uint64_t key) const;
    // Inserts or overwrites the entry of the key; a key equal to the map's
    // empty-key marker is not stored. A new key in a full cache empties it
    // first. Answers true.
    bool Store(const Vector3f& position, const Vector3f& direction, const Plane& plane, int32_t colliderID,
               int32_t bodyID, float cellSize);

    size_t GetEntryCount() const { return m_Entries.size(); }
    void Clear() { m_Entries.clear(); }
    // The map's empty-key marker: the key of the saturated cell
    // (2147483647, 2147483647, 2147483647) with direction class 0.
    static uint64_t GetEmptyKey();

private:
    // The key is itself a hash: its upper 32 bits pick the bucket.
    struct UpperBitsHash
    {
        size_t operator()(uint64_t key) const { return size_t(key >> 32); }
    };
    typedef google::dense_hash_map<uint64_t, CollisionCacheEntry, UpperBitsHash, std::equal_to<uint64_t>,
                                   stl_allocator<std::pair<const uint64_t, CollisionCacheEntry>, kMemSTL>>
        EntryMap;

    // Nothing is erased one by one, so the map has no deleted-key marker; the one
    // the table would use (the cell (0, 0, 0) hashed alone) is the key of
    // that cell with class 0 and must stay storable.
    EntryMap m_Entries;
};

// Finds for a sequence of queries of which most repeat the cell and the
// direction class of the one before (neighbouring particles of one system):
// a repeat gets the previous answer without dividing by the cell size,
// hashing the cell or probing the table. For that the finder keeps, per
// axis, the exact range of coordinates that fall into the last cell
// (division and floor are monotonic for a positive cell size, so the range
// is an interval, found once per new cell). The answers are
// CollisionCache::Find's.
//
// Threading and lifetime: one thread; the cache must not change while the
// finder is in use (its answers point into the table).
class CollisionCacheFinder
{
public:
    CollisionCacheFinder(const CollisionCache& cache, float cellSize) : m_Cache(cache), m_CellSize(cellSize) {}

    // The entry for a particle at position moving along direction, or null.
    const CollisionCacheEntry* Find(const Vector3f& position, const Vector3f& direction)
    {
        const int directionClass = CalculateCollisionCacheDirectionClass(direction);
        if (!m_Span[0].Holds(position.x) || !m_Span[1].Holds(position.y) || !m_Span[2].Holds(position.z))
            FindNew(position);
        if (!(m_Known & (1u << directionClass)))
            FindClass(directionClass);
        return m_Entries[directionClass];
    }
    // The caller's number for that entry, 0 when there is none: number(entry)
    // (not 0) is asked once per entry while the finder stays in its cell, so
    // that a repeat costs no branch on the entry.
    template<class Number>
    [[gnu::always_inline]] uint32_t FindNumber(const Vector3f& position, const Vector3f& direction, Number number)
    {
        const int directionClass = CalculateCollisionCacheDirectionClass(direction);
        if (!m_Span[0].Holds(position.x) || !m_Span[1].Holds(position.y) || !m_Span[2].Holds(position.z))
            FindNew(position);
        if (!(m_Numbered & (1u << directionClass)))
        {
            if (!(m_Known & (1u << directionClass)))
                FindClass(directionClass);
            const CollisionCacheEntry* entry = m_Entries[directionClass];
            m_Numbers[directionClass] = entry ? number(*entry) : 0u;
            m_Numbered |= 1u << directionClass;
        }
        return m_Numbers[directionClass];
    }

    // What the finder knows of its current cell, for callers that test
    // many positions at once: FindNumber(position, direction, number)
    // answers numbers[k] without calling number when, on every axis a,
    // low[a] <= position[a] < high[a] and bit k of `numbered` is set (k the
    // direction's class). Unknown ranges are empty (low > high).
    struct CellKnowledge
    {
        float low[3], high[3];
        uint32_t numbered;
        uint32_t numbers[6];
    };
    CellKnowledge GetCellKnowledge() const
    {
        CellKnowledge known;
        for (int axis = 0; axis < 3; ++axis)
        {
            known.low[axis] = m_Span[axis].low;
            known.high[axis] = m_Span[axis].high;
        }
        known.numbered = m_Numbered;
        for (int k = 0; k < 6; ++k)
            known.numbers[k] = m_Numbers[k];
        return known;
    }

private:
    // The coordinates low <= v < high; empty when unknown.
    struct Span
    {
        float low = 1.0f;
        float high = 0.0f;
        bool Holds(float v) const { return low <= v && v < high; }
    };
    // The coordinates whose floor(v / divisor) is coordinate, or an empty
    // span; below and above are the neighbouring cells' spans when known
    // (else empty).
    static Span CellSpan(int32_t coordinate, float divisor, const Span& below, const Span& above);
    // A position outside the spans: its cell, and the spans of the axes
    // that moved (forgetting the entries when the cell changed).
    void FindNew(const Vector3f& position);
    void FindClass(int directionClass);

    const CollisionCache& m_Cache;
    float m_CellSize;
    CollisionCacheCell m_Cell{0, 0, 0};
    Span m_Span[3];
    bool m_HasCell = false;
    // The entries of the cell by direction class; bit k of m_Known: class k
    // was looked up.
    const CollisionCacheEntry* m_Entries[6] = {};
    uint32_t m_Known = 0;
    // The numbers of the cell's entries by direction class; bit k of
    // m_Numbered: class k has its number.
    uint32_t m_Numbers[6] = {};
    uint32_t m_Numbered = 0;
};
