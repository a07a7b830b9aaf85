#include "Runtime/Foundation/Geometry/CollisionCache.h"

#include <algorithm>
#include <bit>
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

namespace CollisionCacheDetail
{
// The finite floats and the infinities in their numeric order as integers
// (both zeros are 0): -inf is -0x7F800000, +inf 0x7F800000.
constexpr int64_t kInfinityRank = 0x7F800000;
int64_t RankOf(float v)
{
    const int32_t bits = std::bit_cast<int32_t>(v);
    return bits >= 0 ? int64_t(bits) : -int64_t(bits & 0x7FFFFFFF);
}
float FloatOfRank(int64_t rank)
{
    return rank >= 0 ? std::bit_cast<float>(int32_t(rank)) : -std::bit_cast<float>(int32_t(-rank));
}
} // namespace CollisionCacheDetail

float LowestInCollisionCacheCoordinate(int32_t coordinate, float divisor)
{
    namespace CD = CollisionCacheDetail;
    if (!(divisor > 0.0f && divisor <= FLT_MAX))
        return std::numeric_limits<float>::quiet_NaN();
    // Whether v lies in the cell or above it: monotonic in v.
    auto reaches = [coordinate, divisor](int64_t rank) {
        return FloorToCollisionCacheCoordinate(CD::FloatOfRank(rank) / divisor) >= coordinate;
    };
    if (!reaches(CD::kInfinityRank))
        return std::numeric_limits<float>::quiet_NaN();
    if (reaches(-CD::kInfinityRank))
        return -HUGE_VALF;
    // c x divisor is within a few floats of the edge in most cells: those are
    // walked first. Otherwise (near zero, where many denormals share a
    // quotient) below, which does not reach, and above, which does, are
    // bracketed from there outwards in doubling steps and halved down to
    // neighbours.
    const int64_t guess = std::clamp(CD::RankOf(float(coordinate) * divisor), -CD::kInfinityRank, CD::kInfinityRank);
    constexpr int64_t kWalk = 4;
    if (guess - kWalk > -CD::kInfinityRank && guess + kWalk < CD::kInfinityRank)
    {
        const bool reached = reaches(guess);
        for (int64_t step = 1; step <= kWalk; ++step)
        {
            if (reached && !reaches(guess - step))
                return CD::FloatOfRank(guess - step + 1);
            if (!reached && reaches(guess + step))
                return CD::FloatOfRank(guess + step);
        }
    }
    int64_t below, above;
    if (reaches(guess))
    {
        above = guess;
        for (int64_t step = 1;; step *= 2)
        {
            below = std::max(above - step, -CD::kInfinityRank);
            if (!reaches(below))
                break;
            above = below;
        }
    }
    else
    {
        below = guess;
        for (int64_t step = 1;; step *= 2)
        {
            above = std::min(below + step, CD::kInfinityRank);
            if (reaches(above))
                break;
            below = above;
        }
    }
    while (above - below > 1)
    {
        const int64_t middle = below + (above - below) / 2;
        (reaches(middle) ? above : below) = middle;
    }
    return CD::FloatOfRank(above);
}

CollisionCacheFinder::Span CollisionCacheFinder::CellSpan(int32_t coordinate, float divisor, const Span& below,
                                                          const Span& above)
{
    // Saturated cells and odd divisors are always recomputed.
    if (!(divisor > 0.0f && divisor <= FLT_MAX) || coordinate == INT32_MAX || coordinate == INT32_MIN)
        return Span();
    // A neighbouring cell's span shares an edge.
    Span span;
    span.low = below.low < below.high ? below.high : LowestInCollisionCacheCoordinate(coordinate, divisor);
    span.high = above.low < above.high ? above.low : LowestInCollisionCacheCoordinate(coordinate + 1, divisor);
    if (!(span.low < span.high) || FloorToCollisionCacheCoordinate(span.low / divisor) != coordinate)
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
        // In 64 bits: a saturated coordinate has no neighbour past it.
        const int64_t step = int64_t(coordinate) - int64_t(previous);
        const bool next = m_HasCell && step == 1;
        const bool before = m_HasCell && step == -1;
        m_Span[axis] = CellSpan(coordinate, divisors[axis], next ? m_Span[axis] : none, before ? m_Span[axis] : none);
        *coordinates[axis] = coordinate;
        m_Known = 0;
        m_Numbered = 0;
    }
    m_HasCell = true;
}

void CollisionCacheFinder::FindClass(int directionClass)
{
    m_Entries[directionClass] = m_Cache.FindEntry(CalculateCollisionCacheKey(m_Cell, directionClass));
    m_Known |= 1u << directionClass;
}
