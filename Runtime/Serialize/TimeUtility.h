#pragma once
// Monotonic ticks to nanoseconds, for timings logged by the loading code.
#include "Runtime/Serialize/SerializeTypes.h"

// ticks * numer / denom with an explicit timebase; 0 when denom is 0.
UInt64 TicksToNanoseconds(UInt64 ticks, UInt32 numer, UInt32 denom);
// With the system timebase, fetched once (the monotonic clock counts nanoseconds).
UInt64 TicksToNanoseconds(UInt64 ticks);
