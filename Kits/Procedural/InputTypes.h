#pragma once
// What an input's value type (SubstanceInputType) holds: floats or
// integers, and how many of them. Image inputs are not values here.
//
// Threading: any thread; pure functions.
#include <cstdint>

#include "Kits/Procedural/Procedural.h"

namespace ProceduralApi
{
// Float, Float2, Float3 and Float4 hold floats; every other type integers.
inline bool IsFloatType(uint32_t type) { return type <= Substance_IType_Float4; }

// 1 to 4 components: FloatN and IntegerN hold N, Integer one.
inline int ComponentCount(uint32_t type)
{
    if (IsFloatType(type))
        return int(type) + 1;
    return type == Substance_IType_Integer ? 1 : int(type) - 6;
}
} // namespace ProceduralApi
