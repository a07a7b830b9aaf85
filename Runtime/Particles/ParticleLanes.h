#pragma once
// Four floats in one 16-byte value, for the particle passes that work on
// four particles at a time. A Vector3f array is read as plain floats, so
// four particles fill three lanes (x y z x | y z x y | z x y z). Every lane
// operation is the scalar operation on each float (IEEE, and this library
// fuses no multiply-adds), so lane code gives the bits of the
// particle-by-particle code when it does the same operations in the same
// order.
//
// Threading: none; plain values.

#include <cstdint>
#include <cstring>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

#include "Runtime/Foundation/Math/Vector3.h"

static_assert(sizeof(Vector3f) == 3 * sizeof(float), "a Vector3f array is a float array");

namespace ParticleLanes
{
typedef float Lanes __attribute__((vector_size(16)));
// A lane comparison's answer: all bits set where true, 0 where false.
typedef int32_t Masks __attribute__((vector_size(16)));

// Four particles' Vector3f values are three lanes, 48 bytes.
constexpr size_t kBlock = 4;

inline Lanes Load(const void* bytes)
{
    Lanes lanes;
    std::memcpy(&lanes, bytes, sizeof(lanes));
    return lanes;
}
inline void Store(void* bytes, Lanes lanes)
{
    std::memcpy(bytes, &lanes, sizeof(lanes));
}
inline const char* Bytes(const void* p)
{
    return static_cast<const char*>(p);
}
inline char* Bytes(void* p)
{
    return static_cast<char*>(p);
}
inline Lanes Broadcast(float v)
{
    return Lanes{v, v, v, v};
}
// |v| per lane (the sign bit cleared, as std::fabs does, NaN included).
inline Lanes Abs(Lanes v)
{
    return Lanes(Masks(v) & Masks{0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF});
}
// Per lane: `yes` where the mask is set, else `no`.
inline Lanes Select(Masks mask, Lanes yes, Lanes no)
{
    return Lanes((mask & Masks(yes)) | (~mask & Masks(no)));
}
// Bit k set where lane k of the mask is set.
inline unsigned LaneBits(Masks mask)
{
#if defined(__SSE__)
    return unsigned(_mm_movemask_ps(__m128(mask)));
#else
    return unsigned((mask[0] & 1) | (mask[1] & 2) | (mask[2] & 4) | (mask[3] & 8));
#endif
}

// The x, y and z of four consecutive Vector3f values, a lane each.
struct Components
{
    Lanes x, y, z;
};
inline Components LoadComponents(const Vector3f* vectors)
{
    const char* bytes = Bytes(vectors);
    const Lanes a = Load(bytes);       // x0 y0 z0 x1
    const Lanes b = Load(bytes + 16);  // y1 z1 x2 y2
    const Lanes c = Load(bytes + 32);  // z2 x3 y3 z3
    // Each step picks two lanes of its first value and two of its second,
    // one shufps on SSE.
    typedef int32_t Picks __attribute__((vector_size(16)));
    const Lanes xs = __builtin_shuffle(b, c, Picks{2, 2, 5, 5});    // x2 x2 x3 x3
    const Lanes ya = __builtin_shuffle(a, b, Picks{1, 1, 4, 4});    // y0 y0 y1 y1
    const Lanes yb = __builtin_shuffle(b, c, Picks{3, 3, 6, 6});    // y2 y2 y3 y3
    const Lanes zs = __builtin_shuffle(a, b, Picks{2, 2, 5, 5});    // z0 z0 z1 z1
    return Components{__builtin_shuffle(a, xs, Picks{0, 3, 4, 6}), __builtin_shuffle(ya, yb, Picks{0, 2, 4, 6}),
                      __builtin_shuffle(zs, c, Picks{0, 2, 4, 7})};
}
} // namespace ParticleLanes
