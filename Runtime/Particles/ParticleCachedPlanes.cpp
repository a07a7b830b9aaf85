#include "Runtime/Particles/ParticleCachedPlanes.h"

#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "Runtime/Particles/ParticleLanes.h"

namespace
{
// The plane of a cell and direction without a cache entry: none.
const CollisionCacheEntry kNoCachedPlane{Plane(Vector3f::zero, FLT_MAX), 0, 0};

// What the finder's cell holds for one direction class: its plane (FLT_MAX
// distance for none) and number (0 for none), and whether it is numbered.
struct ClassPlane
{
    Plane plane;
    int32_t number;
    bool numbered;
};

// Each lane's plane and number.
template<class Lanes, class Masks>
struct PlaneLanesOf
{
    Lanes nx, ny, nz, d;
    Masks number;
};

// Four particles a block, on every target.
namespace four
{
namespace PL = ParticleLanes;
using PL::Abs;
using PL::Broadcast;
using PL::Components;
using PL::kBlock;
using PL::Lanes;
using PL::LaneBits;
using PL::LoadComponents;
using PL::Masks;
using PL::Select;
inline Masks Splat(int32_t v)
{
    return Masks{v, v, v, v};
}
inline Masks SelectMasks(Masks mask, Masks yes, Masks no)
{
    return (mask & yes) | (~mask & no);
}
using PlaneLanes = PlaneLanesOf<Lanes, Masks>;

// The cell's classes as broadcast lanes. A block's lanes may have at most
// two classes, those of its first and last particle (in a stream of
// particles the class changes now and then, once inside a block).
struct ClassPlanes
{
    PlaneLanes classes[6];
    uint32_t numbered = 0;

    void Set(const ClassPlane (&cell)[6])
    {
        numbered = 0;
        for (int k = 0; k < 6; ++k)
        {
            const Plane& plane = cell[k].plane;
            classes[k] = PlaneLanes{Broadcast(plane.normal.x), Broadcast(plane.normal.y), Broadcast(plane.normal.z),
                                    Broadcast(plane.distance), Splat(cell[k].number)};
            numbered |= uint32_t(cell[k].numbered) << k;
        }
    }
    bool Find(Masks laneClasses, PlaneLanes& out) const
    {
        const int32_t first = laneClasses[0], last = laneClasses[kBlock - 1];
        const Masks isFirst = laneClasses == Splat(first);
        if (LaneBits(isFirst | (laneClasses == Splat(last))) != 0xFu || (~numbered & ((1u << first) | (1u << last))))
            return false;
        const PlaneLanes& one = classes[first];
        const PlaneLanes& other = classes[last];
        out = PlaneLanes{Select(isFirst, one.nx, other.nx), Select(isFirst, one.ny, other.ny),
                         Select(isFirst, one.nz, other.nz), Select(isFirst, one.d, other.d),
                         SelectMasks(isFirst, one.number, other.number)};
        return true;
    }
};
#include "Runtime/Particles/ParticleCachedPlanesBody.inc"
} // namespace four

#if defined(__x86_64__)
// Eight particles a block in 32-byte lanes; used only where the CPU has
// the instructions.
#pragma GCC push_options
#pragma GCC target("avx2")
namespace eight
{
typedef float Lanes __attribute__((vector_size(32)));
typedef int32_t Masks __attribute__((vector_size(32)));
constexpr size_t kBlock = 8;

inline Lanes Broadcast(float v)
{
    return Lanes{v, v, v, v, v, v, v, v};
}
inline Masks Splat(int32_t v)
{
    return Masks{v, v, v, v, v, v, v, v};
}
inline Lanes Abs(Lanes v)
{
    return Lanes(Masks(v) & Splat(0x7FFFFFFF));
}
inline Lanes Select(Masks mask, Lanes yes, Lanes no)
{
    return Lanes((mask & Masks(yes)) | (~mask & Masks(no)));
}
inline unsigned LaneBits(Masks mask)
{
    return unsigned(_mm256_movemask_ps(__m256(mask)));
}
struct Components
{
    Lanes x, y, z;
};
// Two blocks of four, each taken apart as the four-lane pass does, side by side.
inline Components LoadComponents(const Vector3f* vectors)
{
    const ParticleLanes::Components low = ParticleLanes::LoadComponents(vectors);
    const ParticleLanes::Components high = ParticleLanes::LoadComponents(vectors + 4);
    return Components{__builtin_shufflevector(low.x, high.x, 0, 1, 2, 3, 4, 5, 6, 7),
                      __builtin_shufflevector(low.y, high.y, 0, 1, 2, 3, 4, 5, 6, 7),
                      __builtin_shufflevector(low.z, high.z, 0, 1, 2, 3, 4, 5, 6, 7)};
}
using PlaneLanes = PlaneLanesOf<Lanes, Masks>;

// The cell's classes as tables, lane k for class k (lanes 6 and 7 unused),
// each lane's entry taken by its class: any mix of classes in a block.
struct ClassPlanes
{
    Lanes nx, ny, nz, d;
    Masks number, numbered;

    void Set(const ClassPlane (&cell)[6])
    {
        nx = ny = nz = d = Broadcast(0.0f);
        number = numbered = Splat(0);
        for (int k = 0; k < 6; ++k)
        {
            nx[k] = cell[k].plane.normal.x;
            ny[k] = cell[k].plane.normal.y;
            nz[k] = cell[k].plane.normal.z;
            d[k] = cell[k].plane.distance;
            number[k] = cell[k].number;
            numbered[k] = cell[k].numbered ? -1 : 0;
        }
    }
    static Lanes Take(Lanes table, Masks classes)
    {
        return Lanes(_mm256_permutevar8x32_ps(__m256(table), __m256i(classes)));
    }
    static Masks Take(Masks table, Masks classes)
    {
        return Masks(_mm256_permutevar8x32_epi32(__m256i(table), __m256i(classes)));
    }
    bool Find(Masks classes, PlaneLanes& out) const
    {
        if (LaneBits(Take(numbered, classes)) != 0xFFu)
            return false;
        out = PlaneLanes{Take(nx, classes), Take(ny, classes), Take(nz, classes), Take(d, classes),
                         Take(number, classes)};
        return true;
    }
};
#include "Runtime/Particles/ParticleCachedPlanesBody.inc"
} // namespace eight
#pragma GCC pop_options

const bool kCpuHasWideLanes = __builtin_cpu_supports("avx2");
#else
constexpr bool kCpuHasWideLanes = false;
namespace eight = four;
#endif

bool gWideLanes = kCpuHasWideLanes;
} // namespace

size_t CollectCachedPlaneHits(CollisionCacheFinder& finder, CachedPlaneNumbers& numbers,
                              const Matrix4x4f* localToWorld, const Vector3f* position, const Vector3f* velocity,
                              const Vector3f* animated, size_t from, size_t to, float dt, uint32_t* planeOf,
                              uint32_t* hits)
{
    if (from >= to)
        return 0;
    const auto collect = gWideLanes ? eight::Collect : four::Collect;
    return collect(finder, numbers, localToWorld, position, velocity, animated, from, to, dt, planeOf, hits);
}

bool CachedPlaneHitsUseWideLanes()
{
    return gWideLanes;
}

void SetCachedPlaneHitsWideLanes(bool enable)
{
    gWideLanes = enable && kCpuHasWideLanes;
}
