#include "Runtime/Foundation/Geometry/CollisionCache.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>

#include "Runtime/Foundation/Hash/MurmurHash.h"

namespace
{
const uint64_t kCellHashSeed = 0xDEADBEEF186726FEull;

uint64_t HashCell(const CollisionCacheCell& cell)
{
    const int32_t values[3] = {cell.x, cell.y, cell.z};
    unsigned char bytes[12];
    std::memcpy(bytes, values, sizeof bytes);  // little-endian on every target
    return MurmurHash64A(bytes, sizeof bytes, kCellHashSeed);
}
} // namespace

uint64_t CalculateCollisionCacheKey(const Vector3f& position, const Vector3f& direction, float cellSize)
{
    return CalculateCollisionCacheKey(CalculateCollisionCacheCell(position, cellSize),
                                      CalculateCollisionCacheDirectionClass(direction));
}

uint64_t CalculateCollisionCacheKey(const CollisionCacheCell& cell, int directionClass)
{
    return HashCell(cell) ^ uint64_t(directionClass);
}

uint64_t CollisionCache::GetEmptyKey()
{
    const int32_t top = std::numeric_limits<int32_t>::max();
    static const uint64_t emptyKey = HashCell(CollisionCacheCell{top, top, top});
    return emptyKey;
}

CollisionCache::CollisionCache()
{
    m_Entries.set_empty_key(GetEmptyKey());
}

bool CollisionCache::Find(const Vector3f& position, const Vector3f& direction, Plane& plane, int32_t& colliderID,
                          int32_t& bodyID, float cellSize) const
{
    const CollisionCacheEntry* entry = FindEntry(CalculateCollisionCacheKey(position, direction, cellSize));
    if (!entry)
        return false;
    plane = entry->plane;
    colliderID = entry->colliderInstanceID;
    bodyID = entry->bodyInstanceID;
    return true;
}

const CollisionCacheEntry* CollisionCache::FindEntry(uint64_t key) const
{
    if (key == GetEmptyKey())
        return nullptr;
    EntryMap::const_iterator found = m_Entries.find(key);
    return found == m_Entries.end() ? nullptr : &found->second;
}

bool CollisionCache::Store(const Vector3f& position, const Vector3f& direction, const Plane& plane, int32_t colliderID,
                           int32_t bodyID, float cellSize)
{
    const uint64_t key = CalculateCollisionCacheKey(position, direction, cellSize);
    if (key == GetEmptyKey())
        return true;
    if (m_Entries.size() >= kMaxEntries && m_Entries.find(key) == m_Entries.end())
        m_Entries.clear();
    m_Entries[key] = CollisionCacheEntry{plane, colliderID, bodyID};
    return true;
}

CollisionCacheFinder::Span CollisionCacheFinder::CellSpan(int32_t coordinate, float divisor, const Span& below,
                                                          const Span& above)
{
    // Saturated cells and odd divisors are always recomputed.
    if (!(divisor > 0.0f && divisor <= FLT_MAX) || coordinate == INT32_MAX || coordinate == INT32_MIN)
        return Span();
    auto cellOf = [divisor](float v) { return FloorToCollisionCacheCoordinate(v / divisor); };
    // The smallest float whose cell is at least c: c * divisor is within a
    // few steps of it, so it is walked from there (or NaN if not reached).
    auto lowestReaching = [&](int32_t c) {
        constexpr int kMaxSteps = 16;
        float v = float(c) * divisor;
        if (cellOf(v) >= c)
        {
            for (int k = 0; k < kMaxSteps; ++k)
            {
                const float down = std::nextafter(v, -HUGE_VALF);
                if (cellOf(down) < c)
                    return v;
                v = down;
            }
        }
        else
        {
            for (int k = 0; k < kMaxSteps; ++k)
            {
                v = std::nextafter(v, HUGE_VALF);
                if (cellOf(v) >= c)
                    return v;
            }
        }
        return std::numeric_limits<float>::quiet_NaN();
    };
    // A neighbouring cell's span shares an edge.
    Span span;
    span.low = below.low < below.high ? below.high : lowestReaching(coordinate);
    span.high = above.low < above.high ? above.low : lowestReaching(coordinate + 1);
    if (!(span.low < span.high) || cellOf(span.low) != coordinate)
        return Span();
    return span;
}

void CollisionCacheFinder::FindNew(const Vector3f& position)
{
    // Only the axes that left their span are divided again; y's cells are
    // four times as tall (the same divisor CalculateCollisionCacheCell uses).
    const float divisors[3] = {m_CellSize, 4.0f * m_CellSize, m_CellSize};
    const float values[3] = {position.x, position.y, position.z};
    int32_t* coordinates[3] = {&m_Cell.x, &m_Cell.y, &m_Cell.z};
    for (int axis = 0; axis < 3; ++axis)
    {
        if (m_HasCell && m_Span[axis].Holds(values[axis]))
            continue;
        const int32_t coordinate = FloorToCollisionCacheCoordinate(values[axis] / divisors[axis]);
        const int32_t previous = *coordinates[axis];
        if (m_HasCell && coordinate == previous)
            continue;
        const Span none;
        const bool next = m_HasCell && coordinate == previous + 1;
        const bool before = m_HasCell && coordinate == previous - 1;
        m_Span[axis] = CellSpan(coordinate, divisors[axis], next ? m_Span[axis] : none, before ? m_Span[axis] : none);
        *coordinates[axis] = coordinate;
        m_Known = 0;
    }
    m_HasCell = true;
}

void CollisionCacheFinder::FindClass(int directionClass)
{
    m_Entries[directionClass] = m_Cache.FindEntry(CalculateCollisionCacheKey(m_Cell, directionClass));
    m_Known |= 1u << directionClass;
}
