#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "Runtime/Foundation/Geometry/CollisionCache.h"
#include "Runtime/Foundation/Hash/MurmurHash.h"

namespace
{
const float kVoxel = 0.5f;

uint64_t CellHash(int32_t x, int32_t y, int32_t z)
{
    const int32_t cell[3] = {x, y, z};
    return MurmurHash64A(cell, sizeof cell, 0xDEADBEEF186726FEull);
}

bool SameCell(const CollisionCacheCell& a, const CollisionCacheCell& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}
} // namespace

TEST(CollisionCache, CellsAreSWideAndFourSTallWithSaturation)
{
    struct Case
    {
        Vector3f position;
        CollisionCacheCell cell;
    };
    const float huge = 1e20f;
    const Case cases[] = {
        {{0.1f, 1.9f, 0.1f}, {0, 0, 0}},
        {{0.4f, 0.0f, 0.2f}, {0, 0, 0}},
        {{-0.1f, 0.0f, 0.0f}, {-1, 0, 0}},
        {{0.0f, 2.0f, 0.0f}, {0, 1, 0}},
        {{huge, -huge, std::numeric_limits<float>::quiet_NaN()}, {2147483647, -2147483647 - 1, 0}},
    };
    for (const Case& c : cases)
    {
        CollisionCacheCell cell = CalculateCollisionCacheCell(c.position, kVoxel);
        EXPECT_TRUE(SameCell(cell, c.cell)) << c.position.x << " " << c.position.y << " -> " << cell.x << " " << cell.y
                                            << " " << cell.z;
    }
}

TEST(CollisionCache, DirectionClassesPreferXThenY)
{
    struct Case
    {
        Vector3f direction;
        int directionClass;
    };
    const Case cases[] = {{{1, -1, 1}, 0}, {{-2, 2, 0}, 1}, {{0, 2, -2}, 2}, {{0, -3, 1}, 3},
                          {{1, 0, 3}, 4},  {{0, 1, -3}, 5}, {{0, 0, 0}, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(CalculateCollisionCacheDirectionClass(c.direction), c.directionClass)
            << c.direction.x << " " << c.direction.y << " " << c.direction.z;
}

TEST(CollisionCache, KeyIsTheCellHashMixedWithTheDirectionClass)
{
    EXPECT_EQ(CalculateCollisionCacheKey(Vector3f(-0.1f, 0, 0), Vector3f(0, -3, 1), kVoxel), CellHash(-1, 0, 0) ^ 3u);
    EXPECT_EQ(CollisionCache::GetEmptyKey(), CellHash(2147483647, 2147483647, 2147483647));
}

TEST(CollisionCache, StoreAndFindShareEntriesPerCellAndDirection)
{
    CollisionCache cache;
    Plane plane(Vector3f(9, 9, 9), 9);
    int32_t collider = 77, body = 78;
    // A new cache misses and leaves the outputs alone.
    EXPECT_FALSE(cache.Find(Vector3f(0.1f, 0.1f, 0.1f), Vector3f(1, 0, 0), plane, collider, body, kVoxel));
    EXPECT_EQ(plane.distance, 9.0f);
    EXPECT_EQ(collider, 77);
    EXPECT_EQ(body, 78);

    const Plane floor(Vector3f(0, 1, 0), -0.0f);
    EXPECT_TRUE(cache.Store(Vector3f(0.1f, 1.9f, 0.1f), Vector3f(3, -1, 0), floor, 10, 11, kVoxel));
    // Same cell, same dominant axis and sign: the same entry.
    ASSERT_TRUE(cache.Find(Vector3f(0.4f, 0, 0.2f), Vector3f(0.5f, 0.1f, -0.2f), plane, collider, body, kVoxel));
    EXPECT_EQ(plane.normal, Vector3f(0, 1, 0));
    EXPECT_EQ(collider, 10);
    EXPECT_EQ(body, 11);
    // Another axis, another sign, another cell: other keys.
    for (const Vector3f& direction : {Vector3f(0, 1, 0), Vector3f(-1, 0, 0)})
        EXPECT_FALSE(cache.Find(Vector3f(0.2f, 0, 0.2f), direction, plane, collider, body, kVoxel));
    EXPECT_FALSE(cache.Find(Vector3f(-0.1f, 0, 0), Vector3f(1, 0, 0), plane, collider, body, kVoxel));

    // Storing again under the key overwrites the one entry.
    const Plane wall(Vector3f(-1, 0, 0), 2);
    cache.Store(Vector3f(0.3f, 0.3f, 0.3f), Vector3f(1, 0, 0), wall, 20, 21, kVoxel);
    EXPECT_EQ(cache.GetEntryCount(), 1u);
    ASSERT_TRUE(cache.Find(Vector3f(0.1f, 0.1f, 0.1f), Vector3f(1, 0, 0), plane, collider, body, kVoxel));
    EXPECT_EQ(plane.distance, 2.0f);
    EXPECT_EQ(collider, 20);
    EXPECT_EQ(body, 21);
}

TEST(CollisionCache, TheDeletedMarkersKeyIsStorableAndTheEmptyMarkersIsNot)
{
    CollisionCache cache;
    Plane plane;
    int32_t collider = 0, body = 0;
    // Cell (0, 0, 0) with class 0: the cell hash alone, the table's deleted marker.
    ASSERT_EQ(CalculateCollisionCacheKey(Vector3f(0.1f, 0.1f, 0.1f), Vector3f(1, 0, 0), kVoxel), CellHash(0, 0, 0));
    EXPECT_TRUE(cache.Store(Vector3f(0.1f, 0.1f, 0.1f), Vector3f(1, 0, 0), Plane(Vector3f(1, 0, 0), 0), 5, 6, kVoxel));
    EXPECT_TRUE(cache.Find(Vector3f(0.1f, 0.1f, 0.1f), Vector3f(1, 0, 0), plane, collider, body, kVoxel));
    EXPECT_EQ(collider, 5);

    // The saturated cell with class 0 is the empty marker: never kept, never found.
    const Vector3f far(1e20f, 1e20f, 1e20f);
    EXPECT_TRUE(cache.Store(far, Vector3f(1, 0, 0), Plane(Vector3f(1, 0, 0), 0), 7, 8, kVoxel));
    EXPECT_EQ(cache.GetEntryCount(), 1u);
    EXPECT_FALSE(cache.Find(far, Vector3f(1, 0, 0), plane, collider, body, kVoxel));
    EXPECT_EQ(collider, 5);
}

// An emitter moving through ever new cells: the cache starts over instead of
// growing without end; overwriting a kept key in a full cache keeps it full.
TEST(CollisionCache, AFullCacheStartsOverOnANewKey)
{
    CollisionCache cache;
    const Plane floor(Vector3f(0, 1, 0), 0);
    for (size_t i = 0; cache.GetEntryCount() < CollisionCache::kMaxEntries; ++i)
        cache.Store(Vector3f(float(i) * kVoxel + 0.01f, 0.1f, 0.1f), Vector3f(1, 0, 0), floor, 1, 2, kVoxel);
    cache.Store(Vector3f(0.01f, 0.1f, 0.1f), Vector3f(1, 0, 0), floor, 3, 4, kVoxel);
    EXPECT_EQ(cache.GetEntryCount(), CollisionCache::kMaxEntries);
    cache.Store(Vector3f(0.01f, 0.1f, 0.1f), Vector3f(0, 0, 1), floor, 5, 6, kVoxel);
    EXPECT_EQ(cache.GetEntryCount(), 1u);
    Plane plane;
    int32_t collider = 0, body = 0;
    EXPECT_TRUE(cache.Find(Vector3f(0.01f, 0.1f, 0.1f), Vector3f(0, 0, 1), plane, collider, body, kVoxel));
    EXPECT_EQ(collider, 5);
    EXPECT_FALSE(cache.Find(Vector3f(0.01f, 0.1f, 0.1f), Vector3f(1, 0, 0), plane, collider, body, kVoxel));
}

// The lowest float of a cell is exact: it reaches the cell and the float
// just below it does not, also at cell edges near zero where the quotient
// rounds to a signed zero for many denormals (large divisors), far out, next to
// the saturated coordinates and at the saturated one.
TEST(CollisionCache, TheLowestCoordinateOfACellIsExact)
{
    struct Case
    {
        int32_t coordinate;
        float divisor;
    } const cases[] = {{0, 2.0f}, {0, 40.0f}, {0, 1e6f}, {1, 0.3f}, {-1, 7.0f}, {-1, 40.0f}, {12345, 0.1f},
                       {-98765, 3.0f}, {1 << 30, 1e-4f}, {INT32_MAX - 1, 1.0f}, {INT32_MIN + 1, 1.0f}, {3, 1e-30f},
                       {INT32_MAX, 1e-30f}};
    auto cellOf = [](float v, float divisor) { return FloorToCollisionCacheCoordinate(v / divisor); };
    for (const Case& c : cases)
    {
        const float lowest = LowestInCollisionCacheCoordinate(c.coordinate, c.divisor);
        ASSERT_FALSE(std::isnan(lowest)) << c.coordinate << " / " << c.divisor;
        EXPECT_GE(cellOf(lowest, c.divisor), c.coordinate) << c.coordinate << " / " << c.divisor;
        EXPECT_LT(cellOf(std::nextafter(lowest, -HUGE_VALF), c.divisor), c.coordinate)
            << c.coordinate << " / " << c.divisor;
    }
    // Odd divisors have no cells.
    EXPECT_TRUE(std::isnan(LowestInCollisionCacheCoordinate(0, 0.0f)));
    EXPECT_TRUE(std::isnan(LowestInCollisionCacheCoordinate(0, std::numeric_limits<float>::quiet_NaN())));
}

// The finder answers as Find does for a walk that keeps stepping over cell
// edges by one float (where x / s rounds onto the next integer or not), with
// directions that change class from one query to the next, and for the
// positions whose cells are always recomputed (NaN, saturated, -0).
TEST(CollisionCache, TheFinderAnswersAsFindAcrossCellEdges)
{
    for (const float cellSize : {kVoxel, 0.3f, 1e-4f, 7.0f, 10.0f})
    {
        CollisionCache cache;
        for (int k = -6; k <= 6; k += 2)
            for (int direction = 0; direction < 6; direction += 1 + (k & 1))
            {
                const float sign = direction % 2 == 0 ? 1.0f : -1.0f;
                const Vector3f along(direction / 2 == 0 ? sign : 0.0f, direction / 2 == 1 ? sign : 0.0f,
                                     direction / 2 == 2 ? sign : 0.0f);
                const Vector3f point(float(k) * cellSize, float(k) * 4.0f * cellSize, float(-k) * cellSize);
                cache.Store(point, along, Plane(along, float(k)), k * 10 + direction, k, cellSize);
            }
        std::vector<Vector3f> positions;
        for (int k = -8; k <= 8; ++k)
        {
            const float edge = float(k) * cellSize;
            for (const float v : {std::nextafter(edge, -1e30f), edge, std::nextafter(edge, 1e30f)})
            {
                positions.push_back(Vector3f(v, 4.0f * v, -v));
                positions.push_back(Vector3f(v, 4.0f * v, -v));
                positions.push_back(Vector3f(-v, v, v));
            }
        }
        const float nan = std::numeric_limits<float>::quiet_NaN();
        for (const Vector3f& odd : {Vector3f(nan, 0, 0), Vector3f(0, nan, 0), Vector3f(0, 0, 0), Vector3f(-0.0f, 0, -0.0f),
                                    Vector3f(1e20f, -1e20f, 0), Vector3f(1e20f, -1e20f, 0), Vector3f(0, 0, 0)})
            positions.push_back(odd);
        const Vector3f directions[] = {Vector3f(1, 0, 0), Vector3f(0, -2, 1), Vector3f(0, 0, -3), Vector3f(-1, 0.5f, 0)};

        CollisionCacheFinder finder(cache, cellSize);
        size_t found = 0;
        for (size_t n = 0; n < positions.size(); ++n)
        {
            const Vector3f& direction = directions[(n / 2) % 4];
            Plane plane;
            int32_t collider = -1, body = -1;
            const bool hit = cache.Find(positions[n], direction, plane, collider, body, cellSize);
            const CollisionCacheEntry* entry = finder.Find(positions[n], direction);
            ASSERT_EQ(entry != nullptr, hit) << cellSize << " query " << n << " at " << positions[n].x << " "
                                             << positions[n].y << " " << positions[n].z;
            if (hit)
            {
                EXPECT_EQ(entry->colliderInstanceID, collider);
                EXPECT_EQ(entry->plane.distance, plane.distance);
                ++found;
            }
        }
        // The walk meets stored entries, so the comparison means something.
        EXPECT_GT(found, 10u) << cellSize;
    }
}
