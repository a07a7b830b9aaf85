#include "Runtime/Particles/ParticleCachedPlanes.h"

#include <cstring>

#include "Runtime/Particles/ParticleLanes.h"

namespace CachedPlaneDetail
{
namespace PL = ParticleLanes;

// The plane of a cell and direction without a cache entry: none.
const CollisionCacheEntry kNoCachedPlane{Plane(Vector3f::zero, FLT_MAX), 0, 0};

// One particle: its cell's plane number and whether it meets that plane.
template<class ToWorld>
[[gnu::always_inline]] inline size_t CollectOne(CollisionCacheFinder& finder, CachedPlaneNumbers& numbers,
                                                const Vector3f* position, const Vector3f* velocity,
                                                const Vector3f* animated, size_t i, float dt, uint32_t* planeOf,
                                                uint32_t* hit, const ToWorld& toWorld)
{
    const Vector3f v = velocity[i] + (animated ? animated[i] : Vector3f::zero);
    const Vector3f start = toWorld(position[i] - v * dt);
    const Vector3f end = toWorld(position[i]);
    const uint32_t number =
        finder.FindNumber(start, end - start, [&numbers](const CollisionCacheEntry& e) { return numbers(e); });
    const CollisionCacheEntry* entry = numbers.EntryOf(number);
    const Plane& plane = (entry ? *entry : kNoCachedPlane).plane;
    planeOf[i] = number;
    *hit = uint32_t(i);
    return MeetsCachedWorldPlane(plane.normal, plane.distance, position[i], v, dt);
}

template<class ToWorld>
size_t CollectEach(CollisionCacheFinder& finder, CachedPlaneNumbers& numbers, const Vector3f* position,
                   const Vector3f* velocity, const Vector3f* animated, size_t from, size_t to, float dt,
                   uint32_t* planeOf, uint32_t* hits, const ToWorld& toWorld)
{
    size_t n = 0;
    for (size_t i = from; i < to; ++i)
        n += CollectOne(finder, numbers, position, velocity, animated, i, dt, planeOf, hits + n, toWorld);
    return n;
}

// The finder's current cell as lanes: its ranges and, for each numbered
// direction class, the plane and number (a class without an entry has the
// number 0 and the distance FLT_MAX, no plane).
struct CellLanes
{
    PL::Lanes low[3], high[3];
    uint32_t numbered = 0;
    struct ClassPlane
    {
        PL::Lanes nx, ny, nz, d;
        PL::Masks number;
    } classes[6];

    CellLanes(const CollisionCacheFinder& finder, const CachedPlaneNumbers& numbers)
    {
        Set(finder.GetCellKnowledge(), numbers);
    }
    // After the finder was used: rebuilt when what it knows changed.
    void Update(const CollisionCacheFinder& finder, const CachedPlaneNumbers& numbers)
    {
        const CollisionCacheFinder::CellKnowledge known = finder.GetCellKnowledge();
        if (std::memcmp(&known, &m_Known, sizeof(known)) != 0)
            Set(known, numbers);
    }

private:
    void Set(const CollisionCacheFinder::CellKnowledge& known, const CachedPlaneNumbers& numbers)
    {
        m_Known = known;
        for (int axis = 0; axis < 3; ++axis)
        {
            low[axis] = PL::Broadcast(known.low[axis]);
            high[axis] = PL::Broadcast(known.high[axis]);
        }
        numbered = known.numbered;
        for (int k = 0; k < 6; ++k)
        {
            const CollisionCacheEntry* entry = numbered & (1u << k) ? numbers.EntryOf(known.numbers[k]) : nullptr;
            const Plane plane = entry ? entry->plane : Plane(Vector3f::zero, FLT_MAX);
            const int32_t number = entry ? int32_t(known.numbers[k]) : 0;
            classes[k] = ClassPlane{PL::Broadcast(plane.normal.x), PL::Broadcast(plane.normal.y),
                                    PL::Broadcast(plane.normal.z), PL::Broadcast(plane.distance),
                                    PL::Masks{number, number, number, number}};
        }
    }

    CollisionCacheFinder::CellKnowledge m_Known;
};

// The direction class of CalculateCollisionCacheDirectionClass per lane.
inline PL::Masks DirectionClasses(PL::Lanes dx, PL::Lanes dy, PL::Lanes dz)
{
    const PL::Lanes ax = PL::Abs(dx), ay = PL::Abs(dy), az = PL::Abs(dz);
    const PL::Masks alongX = (ax >= ay) & (ax >= az);
    const PL::Masks alongY = ~alongX & (ay >= az);
    const PL::Lanes component = PL::Select(alongX, dx, PL::Select(alongY, dy, dz));
    const PL::Masks two = {2, 2, 2, 2}, four = {4, 4, 4, 4}, one = {1, 1, 1, 1};
    return (~alongX & ((alongY & two) | (~alongY & four))) + (~(component > 0.0f) & one);
}

inline PL::Masks SelectMasks(PL::Masks mask, PL::Masks yes, PL::Masks no)
{
    return (mask & yes) | (~mask & no);
}

// The simulation space is the world's.
struct WorldSpace
{
    Vector3f operator()(const Vector3f& p) const { return p; }
    void ToWorld(PL::Lanes&, PL::Lanes&, PL::Lanes&) const {}
};

// The simulation space is an emitter's: points go to the world through its
// matrix, per lane as MultiplyPoint3 computes them.
struct LocalSpace
{
    const Matrix4x4f& localToWorld;
    PL::Lanes m[16];

    explicit LocalSpace(const Matrix4x4f& matrix) : localToWorld(matrix)
    {
        for (int k = 0; k < 16; ++k)
            m[k] = PL::Broadcast(matrix[k]);
    }
    Vector3f operator()(const Vector3f& p) const { return localToWorld.MultiplyPoint3(p); }
    void ToWorld(PL::Lanes& x, PL::Lanes& y, PL::Lanes& z) const
    {
        const PL::Lanes wx = m[0] * x + m[4] * y + m[8] * z + m[12];
        const PL::Lanes wy = m[1] * x + m[5] * y + m[9] * z + m[13];
        const PL::Lanes wz = m[2] * x + m[6] * y + m[10] * z + m[14];
        x = wx;
        y = wy;
        z = wz;
    }
};

// Four particles at a time while a block's steps all start in
// the finder's cell and have at most two direction classes, those of its
// first and last particle, both numbered in the cell (in a stream of
// particles the class changes now and then, once inside a block): each
// lane takes its class's plane and number, without branches. Any other
// block goes particle by particle, which numbers new classes and moves the
// finder to a new cell as the particle-by-particle form does.
// Space is WorldSpace or LocalSpace: the cells lie in the world, the planes
// in the simulation space.
template<class Space>
size_t CollectFourAtATime(CollisionCacheFinder& finder, CachedPlaneNumbers& numbers, const Vector3f* position,
                          const Vector3f* velocity, const Vector3f* animated, size_t from, size_t to, float dt,
                          uint32_t* planeOf, uint32_t* hits, const Space& space)
{
    const PL::Lanes step = PL::Broadcast(dt);
    const PL::Lanes zero = PL::Broadcast(0.0f);
    const PL::Lanes noPlane = PL::Broadcast(FLT_MAX);
    const PL::Lanes grazing = PL::Broadcast(kCachedPlaneGrazingEpsilon);
    CellLanes cell(finder, numbers);
    size_t n = 0;
    size_t i = from;
    for (; i + PL::kBlock <= to; i += PL::kBlock)
    {
        const PL::Components p = PL::LoadComponents(position + i);
        const PL::Components v = PL::LoadComponents(velocity + i);
        // Adding +0 where no module animated, as the scalar form does.
        const PL::Components a = animated ? PL::LoadComponents(animated + i) : PL::Components{zero, zero, zero};
        const PL::Lanes mx = (v.x + a.x) * step, my = (v.y + a.y) * step, mz = (v.z + a.z) * step;
        const PL::Lanes sx = p.x - mx, sy = p.y - my, sz = p.z - mz;
        // The step in the world, where the cache's cells and classes are.
        PL::Lanes wsx = sx, wsy = sy, wsz = sz, wpx = p.x, wpy = p.y, wpz = p.z;
        space.ToWorld(wsx, wsy, wsz);
        space.ToWorld(wpx, wpy, wpz);
        const PL::Masks classes = DirectionClasses(wpx - wsx, wpy - wsy, wpz - wsz);
        const int32_t first = classes[0], last = classes[3];
        const PL::Masks isFirst = classes == PL::Masks{first, first, first, first};
        const PL::Masks isLast = classes == PL::Masks{last, last, last, last};
        const PL::Masks regular = (cell.low[0] <= wsx) & (wsx < cell.high[0]) & (cell.low[1] <= wsy) &
                                  (wsy < cell.high[1]) & (cell.low[2] <= wsz) & (wsz < cell.high[2]) &
                                  (isFirst | isLast);
        if (PL::LaneBits(regular) != 0xFu || (~cell.numbered & ((1u << first) | (1u << last))))
        {
            for (size_t j = i; j < i + PL::kBlock; ++j)
                n += CollectOne(finder, numbers, position, velocity, animated, j, dt, planeOf, hits + n, space);
            cell.Update(finder, numbers);
            continue;
        }
        const CellLanes::ClassPlane& one = cell.classes[first];
        const CellLanes::ClassPlane& other = cell.classes[last];
        const PL::Lanes nx = PL::Select(isFirst, one.nx, other.nx);
        const PL::Lanes ny = PL::Select(isFirst, one.ny, other.ny);
        const PL::Lanes nz = PL::Select(isFirst, one.nz, other.nz);
        const PL::Lanes d = PL::Select(isFirst, one.d, other.d);
        // MeetsCachedWorldPlane per lane; p - motion is the start.
        const PL::Lanes along = nx * mx + ny * my + nz * mz;
        const PL::Masks parallel = PL::Abs(along) < grazing;
        const PL::Lanes t = -(d + (nx * sx + ny * sy + nz * sz)) / along;
        const PL::Masks away = along >= 0.0f;
        const PL::Masks outside = (t < 0.0f) | (t > 1.0f);
        const unsigned meets = PL::LaneBits((d != noPlane) & ~parallel & ~away & ~outside);
        // Few particles meet their plane in a step.
        if (meets == 0)
            continue;
        const PL::Masks laneNumbers = SelectMasks(isFirst, one.number, other.number);
        std::memcpy(planeOf + i, &laneNumbers, sizeof(laneNumbers));
        hits[n] = uint32_t(i);
        n += meets & 1u;
        hits[n] = uint32_t(i + 1);
        n += (meets >> 1) & 1u;
        hits[n] = uint32_t(i + 2);
        n += (meets >> 2) & 1u;
        hits[n] = uint32_t(i + 3);
        n += meets >> 3;
    }
    return n + CollectEach(finder, numbers, position, velocity, animated, i, to, dt, planeOf, hits + n, space);
}
} // namespace CachedPlaneDetail

size_t CollectCachedPlaneHits(CollisionCacheFinder& finder, CachedPlaneNumbers& numbers,
                              const Matrix4x4f* localToWorld, const Vector3f* position, const Vector3f* velocity,
                              const Vector3f* animated, size_t from, size_t to, float dt, uint32_t* planeOf,
                              uint32_t* hits)
{
    namespace CD = CachedPlaneDetail;
    if (from >= to)
        return 0;
    if (!localToWorld)
        return CD::CollectFourAtATime(finder, numbers, position, velocity, animated, from, to, dt, planeOf, hits,
                                      CD::WorldSpace());
    return CD::CollectFourAtATime(finder, numbers, position, velocity, animated, from, to, dt, planeOf, hits,
                                  CD::LocalSpace(*localToWorld));
}
