#include "Runtime/Foundation/Geometry/CollisionCache.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "Runtime/Foundation/Hash/MurmurHash.h"

namespace
{
const uint64_t kCellHashSeed = 0xDEADBEEF186726FEull;

// floor(value) saturated to the 32-bit range (NaN gives 0), without a
// library call: every particle outside the ray window looks its cell up.
int32_t FloorToInt32(float value)
{
    if (std::isnan(value))
        return 0;
    if (value >= 2147483648.0f)
        return std::numeric_limits<int32_t>::max();
    if (value < -2147483648.0f)
        return std::numeric_limits<int32_t>::min();
    const int32_t truncated = static_cast<int32_t>(value);
    return float(truncated) > value ? truncated - 1 : truncated;
}

uint64_t HashCell(const CollisionCacheCell& cell)
{
    const int32_t values[3] = {cell.x, cell.y, cell.z};
    unsigned char bytes[12];
    std::memcpy(bytes, values, sizeof bytes);  // little-endian on every target
    return MurmurHash64A(bytes, sizeof bytes, kCellHashSeed);
}
} // namespace

CollisionCacheCell CalculateCollisionCacheCell(const Vector3f& position, float cellSize)
{
    return CollisionCacheCell{FloorToInt32(position.x / cellSize), FloorToInt32(position.y / (4.0f * cellSize)),
                              FloorToInt32(position.z / cellSize)};
}

int CalculateCollisionCacheDirectionClass(const Vector3f& direction)
{
    const float ax = std::fabs(direction.x);
    const float ay = std::fabs(direction.y);
    const float az = std::fabs(direction.z);
    if (ax >= ay && ax >= az)
        return direction.x > 0.0f ? 0 : 1;
    if (ay >= az)
        return direction.y > 0.0f ? 2 : 3;
    return direction.z > 0.0f ? 4 : 5;
}

uint64_t CalculateCollisionCacheKey(const Vector3f& position, const Vector3f& direction, float cellSize)
{
    return HashCell(CalculateCollisionCacheCell(position, cellSize)) ^
           uint64_t(CalculateCollisionCacheDirectionClass(direction));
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
    const uint64_t key = CalculateCollisionCacheKey(position, direction, cellSize);
    if (key == GetEmptyKey())
        return false;
    EntryMap::const_iterator found = m_Entries.find(key);
    if (found == m_Entries.end())
        return false;
    plane = found->second.plane;
    colliderID = found->second.colliderInstanceID;
    bodyID = found->second.bodyInstanceID;
    return true;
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
