#pragma once
// The engine's real-time clock: seconds since the clock was first asked,
// from the host's monotonic tick clock. Every part of the engine that
// measures real time takes it from here (the time manager, audio, downloads).
//
// Threading: any thread. The origin is set exactly once, by whichever call
// comes first (concurrent first calls agree on one origin); after that a
// call is one tick read, a subtraction and a multiplication, without a lock.

#include <cstdint>

// Seconds (>= 0, never decreasing) since the first call; the first call
// answers only the moment between its two clock reads.
double GetTimeSinceStartup();

// The host's monotonic tick count (nanoseconds here): the units frame
// statistics accumulate in. One tick read, no conversion.
uint64_t GetHostAbsoluteTime();
