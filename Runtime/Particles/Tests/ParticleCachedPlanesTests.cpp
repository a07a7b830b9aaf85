// The collection of particles meeting their cached world planes: against a
// plain cache look-up and plane test per particle, for steps starting on
// cell edges at zero (either sign of zero, the neighbouring floats,
// denormals), in negative cells, with neighbours changing cell or
// direction class inside and between blocks of four and of eight, in world
// and in an emitter's space, with four lanes and with eight.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/Particles/ParticleCachedPlanes.h"

namespace
{
constexpr float kCellSize = 0.5f;
constexpr float kStep = 0.02f;
// Most velocities move a particle 3 m along their axis in a step, 2 m down
// or up along y: six cells across, one y cell (2 m tall) down. The last
// ones are ties between axes and no motion at all.
const Vector3f kVelocities[] = {Vector3f(0.0f, -100.0f, 0.0f),     Vector3f(0.0f, 100.0f, 0.0f),
                                Vector3f(150.0f, -100.0f, 0.0f),   Vector3f(-150.0f, -100.0f, 0.0f),
                                Vector3f(0.0f, -100.0f, 150.0f),   Vector3f(-0.0f, -100.0f, -150.0f),
                                Vector3f(-0.0f, -100.0f, -0.0f),   Vector3f(100.0f, -100.0f, 0.0f),
                                Vector3f(-0.0f, -100.0f, 100.0f),  Vector3f(-100.0f, -100.0f, -100.0f),
                                Vector3f(0.0f, 0.0f, 0.0f),        Vector3f(-0.0f, -0.0f, -0.0f)};
constexpr size_t kVelocityCount = sizeof(kVelocities) / sizeof(kVelocities[0]);

// Cells x, z in -8..7 and y in -2..1 hold, for most direction classes, a
// plane through the cell's middle facing against that class's motion, so
// that a particle meets it when its step starts before the middle; some
// cells and classes have no plane.
CollisionCache MakeCache()
{
    CollisionCache cache;
    for (int x = -8; x < 8; ++x)
        for (int y = -2; y < 2; ++y)
            for (int z = -8; z < 8; ++z)
                for (int k = 0; k < 6; ++k)
                {
                    if ((x * 7 + y * 3 + z + k) % 5 == 0)
                        continue;
                    const Vector3f middle((x + 0.5f) * kCellSize, (y + 0.5f) * 4.0f * kCellSize,
                                          (z + 0.5f) * kCellSize);
                    const float sign = k % 2 == 0 ? 1.0f : -1.0f;
                    Vector3f along;
                    along[k / 2] = sign;
                    const Vector3f normal = along * -1.0f;
                    cache.Store(middle, along, Plane(normal, -Dot(normal, middle)), x * 100 + z, y, kCellSize);
                }
    return cache;
}

struct Particles
{
    std::vector<Vector3f> position, velocity, animated;

    // A particle whose step starts at `start` (exactly so where the
    // velocity's component is zero).
    void Add(const Vector3f& start, const Vector3f& v)
    {
        position.push_back(start + v * kStep);
        velocity.push_back(v);
        animated.push_back(Vector3f(position.size() % 3 == 0 ? -0.0f : 0.0f, 1e-3f * float(position.size() % 5), 0.0f));
    }
};

// Starts on the edges at -0.5, 0 and 0.5 and the floats beside them, both
// zeros, denormals, and cell middles; each start with every velocity, so
// that the class changes at every particle and the cell every few.
Particles EdgeTable()
{
    const float below = std::nextafter(0.0f, -1.0f), above = std::nextafter(0.0f, 1.0f);
    const float xs[] = {-0.5f, std::nextafter(-0.5f, -1.0f), std::nextafter(-0.5f, 0.0f), below, -0.0f, 0.0f,
                        above, -1e-40f, 1e-40f, 0.25f, 0.5f, std::nextafter(0.5f, 0.0f), -3.75f};
    // y cells are 2 m tall: their edges at -2 and 0.
    const float ys[] = {-2.0f, std::nextafter(-2.0f, 0.0f), below, -0.0f, 0.0f, above, 1.5f, 0.5f};
    const float zs[] = {-0.0f, 0.0f, below, 0.25f};
    Particles particles;
    for (float x : xs)
        for (float y : ys)
            for (float z : zs)
                for (const Vector3f& v : kVelocities)
                    particles.Add(Vector3f(x, y, z), v);
    return particles;
}

// A stream as an emitter makes one: starts drifting across the edges at
// x = 0 and z = 0, the direction class changing every few particles.
Particles StreamTable()
{
    Particles particles;
    uint32_t random = 12345u;
    size_t velocity = 0;
    for (int k = 0; k < 600; ++k)
    {
        random = random * 1664525u + 1013904223u;
        if ((random >> 28) < 5)
            velocity = (random >> 20) % kVelocityCount;
        const float drift = float(k - 300) * 0.0005f;
        particles.Add(Vector3f(drift, 0.7f - 0.001f * float(k % 50), -drift), kVelocities[velocity]);
    }
    return particles;
}

struct Collected
{
    std::vector<uint32_t> hits;
    std::vector<const CollisionCacheEntry*> planes;
    std::vector<const CollisionCacheEntry*> numbered;
};

// An emitter's space turned 30 degrees about y and moved, so that its
// points reach the world's cells rounded.
Matrix4x4f TurnedEmitterToWorld()
{
    const float c = 0.8660254f, s = 0.5f;
    const float data[16] = {c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 0.3f, -0.7f, 1.1f, 1};
    return Matrix4x4f(data);
}

// One moved by a cell on each axis: its cell edges stay the world's.
Matrix4x4f MovedEmitterToWorld()
{
    Matrix4x4f m;
    m.SetPosition(Vector3f(kCellSize, -4.0f * kCellSize, -kCellSize));
    return m;
}

// The pass over [from, to), in two calls that share the finder as a step
// does around its ray window; a null localToWorld is world space.
Collected Collect(const CollisionCache& cache, const Particles& p, bool animated, size_t from, size_t to,
                  const Matrix4x4f* localToWorld = nullptr)
{
    CollisionCacheFinder finder(cache, kCellSize);
    CachedPlaneNumbers numbers;
    numbers.firstNumber = 3;
    std::vector<uint32_t> planeOf(p.position.size(), 0xFFFFFFFFu), hits(p.position.size());
    const Vector3f* a = animated ? p.animated.data() : nullptr;
    const size_t middle = from + (to - from) / 3;
    size_t n = CollectCachedPlaneHits(finder, numbers, localToWorld, p.position.data(), p.velocity.data(), a, from,
                                      middle, kStep, planeOf.data(), hits.data());
    n += CollectCachedPlaneHits(finder, numbers, localToWorld, p.position.data(), p.velocity.data(), a, middle, to,
                                kStep, planeOf.data(), hits.data() + n);
    Collected collected;
    collected.hits.assign(hits.begin(), hits.begin() + std::ptrdiff_t(n));
    for (uint32_t i : collected.hits)
        collected.planes.push_back(numbers.EntryOf(planeOf[i]));
    collected.numbered = numbers.entries;
    return collected;
}

// Particle by particle: the plain cache look-up of the step's start and
// direction in the world and the plane test in the simulation space; and
// the finder's numbering in particle order.
Collected Expected(const CollisionCache& cache, const Particles& p, bool animated, size_t from, size_t to,
                   const Matrix4x4f* localToWorld = nullptr)
{
    auto toWorld = [localToWorld](const Vector3f& v) { return localToWorld ? localToWorld->MultiplyPoint3(v) : v; };
    Collected expected;
    CollisionCacheFinder finder(cache, kCellSize);
    for (size_t i = from; i < to; ++i)
    {
        const Vector3f v = p.velocity[i] + (animated ? p.animated[i] : Vector3f::zero);
        const Vector3f start = toWorld(p.position[i] - v * kStep);
        const Vector3f direction = toWorld(p.position[i]) - start;
        const CollisionCacheEntry* entry =
            cache.FindEntry(CalculateCollisionCacheKey(start, direction, kCellSize));
        finder.FindNumber(start, direction, [&expected](const CollisionCacheEntry& e) {
            expected.numbered.push_back(&e);
            return uint32_t(expected.numbered.size());
        });
        if (entry && MeetsCachedWorldPlane(entry->plane.normal, entry->plane.distance, p.position[i], v, kStep))
        {
            expected.hits.push_back(uint32_t(i));
            expected.planes.push_back(entry);
        }
    }
    return expected;
}

// Run with four lanes and with eight (where the CPU has them).
class ParticleCachedPlanesTest : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override { SetCachedPlaneHitsWideLanes(GetParam()); }
    void TearDown() override { SetCachedPlaneHitsWideLanes(true); }
};

INSTANTIATE_TEST_SUITE_P(FourAndEightLanes, ParticleCachedPlanesTest, ::testing::Bool());

TEST_P(ParticleCachedPlanesTest, HitsAndPlanesAreThoseOfALookUpPerParticle)
{
    const CollisionCache cache = MakeCache();
    const Matrix4x4f turned = TurnedEmitterToWorld(), moved = MovedEmitterToWorld();
    const struct
    {
        const char* what;
        Particles particles;
    } tables[] = {{"edges", EdgeTable()}, {"stream", StreamTable()}};
    for (const auto& table : tables)
    {
        const size_t count = table.particles.position.size();
        size_t hits = 0, tested = 0;
        // Every alignment of the blocks of four and eight, short tails, with
        // and without animated velocities, in world and emitters' spaces.
        const Matrix4x4f* spaces[] = {nullptr, &turned, &moved};
        for (size_t from = 0; from < 8; ++from)
            for (size_t to : {count, count - 1, count - 2, from + 5, from})
                for (int variant = 0; variant < 6; ++variant)
                {
                    const bool animated = variant % 2 == 1;
                    const Matrix4x4f* space = spaces[variant / 2];
                    const Collected expected = Expected(cache, table.particles, animated, from, to, space);
                    const Collected actual = Collect(cache, table.particles, animated, from, to, space);
                    ASSERT_EQ(expected.hits, actual.hits) << table.what << " from " << from << " to " << to
                                                          << " variant " << variant;
                    EXPECT_EQ(expected.planes, actual.planes) << table.what << " from " << from << " to " << to;
                    EXPECT_EQ(expected.numbered, actual.numbered) << table.what << " from " << from << " to " << to;
                    hits += expected.hits.size();
                    tested += to - from;
                }
        // Both outcomes occur often, so the comparison means something.
        EXPECT_GT(hits, tested / 20) << table.what;
        EXPECT_LT(hits, tested / 2) << table.what;
    }
}

// A step that starts exactly on x = 0 lies in the cell above the edge, one
// that starts on the float below it in the cell below, whatever the sign
// of the zero; the two cells' planes differ.
TEST_P(ParticleCachedPlanesTest, ACellEdgeAtZeroBelongsToTheCellAboveIt)
{
    CollisionCache cache;
    const Vector3f down(0.0f, -1.0f, 0.0f);
    // Floors at y = 0.01 in the cell x >= 0 and y = -0.01 in the cell below.
    cache.Store(Vector3f(0.25f, 1.0f, 0.25f), down, Plane(Vector3f(0, 1, 0), -0.01f), 1, 1, kCellSize);
    cache.Store(Vector3f(-0.25f, 1.0f, 0.25f), down, Plane(Vector3f(0, 1, 0), 0.01f), 2, 2, kCellSize);
    const Vector3f v(0.0f, -1.0f, 0.0f);
    Particles p;
    // Blocks of four and of eight: each step from y = 0.015 to -0.005
    // crosses only the floor at 0.01.
    for (int twice = 0; twice < 2; ++twice)
        for (float x :
             {0.0f, -0.0f, std::nextafter(0.0f, -1.0f), 0.0f, std::nextafter(0.0f, 1.0f), -0.0f, -1e-40f, 0.0f})
            p.Add(Vector3f(x, 0.015f, 0.25f), v);
    const Collected actual = Collect(cache, p, false, 0, p.position.size());
    EXPECT_EQ(actual.hits, (std::vector<uint32_t>{0, 1, 3, 4, 5, 7, 8, 9, 11, 12, 13, 15}));
    for (const CollisionCacheEntry* plane : actual.planes)
        EXPECT_EQ(plane->colliderInstanceID, 1);
}
} // namespace
