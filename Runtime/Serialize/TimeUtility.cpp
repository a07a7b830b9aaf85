/*
 * Scales ticks by a fraction, with a one-argument overload for the system clock.
 */
#include "Runtime/Serialize/TimeUtility.h"

UInt64 TicksToNanoseconds(UInt64 ticks, UInt32 numer, UInt32 denom)
{
    if (denom == 0)
        return 0;
    // The product needs at most 96 bits, so it cannot overflow before the division.
    return static_cast<UInt64>(static_cast<unsigned __int128>(ticks) * numer / denom);
}

UInt64 TicksToNanoseconds(UInt64 ticks)
{
    // clock_gettime(CLOCK_MONOTONIC) already counts nanoseconds: the ratio is 1/1.
    static const UInt32 numer = 1, denom = 1;
    return TicksToNanoseconds(ticks, numer, denom);
}
