#pragma once
// Cache hints for the passes over an Animator crowd. What a pass reads of
// one Animator lies behind a chain of pointers (the Animator, the records it
// points at, what those point at: the value array's data, the transforms);
// read one after another, each load waits on the one before it, at memory
// latency when the crowd does not fit the cache. A pass that works on entry
// i asks for the lines of the entries after it, one level of the chain per
// entry: the farthest entry's own lines, the nearer entries' lines behind
// pointers read from lines asked for one entry earlier. By the time entry
// i + 1 runs, its whole chain has been on its way for several entries' work.
//
// A hint never faults and changes no value: an address gone stale costs a
// wasted line and nothing else, so the hints read the records' pointers as
// they are instead of keeping lists that would have to follow every rebind.
// Lines are asked into the core's second-level cache.
//
// Threading: the hints read the entries' pointers, so a thread asks only
// for entries no other thread may be writing meanwhile: those of its own
// claim (BlockedForEachClaims::ClaimEnd).
#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace animatorprefetch
{
constexpr size_t kLineBytes = 64;
// Entries ahead of the one being worked on whose lines are asked for: a
// pass's chain has at most this many levels, the entry's own lines first.
constexpr uint32_t kFarthest = 4;

// Each hint is an instruction the compiler must keep. A __builtin_prefetch
// counts as free of side effects, so a helper made only of hints (a range's
// loop, a lambda asking for an entry's level) is found to do nothing and
// its calls are dropped with it: most of a pass's hints would never run.
inline void Read(const void* address)
{
#if defined(__x86_64__) || defined(__i386__)
    asm volatile("prefetcht1 (%0)" : : "r"(address));
#else
    __builtin_prefetch(address, 0, 2);
#endif
}

// For lines the pass will write (the same hint: intent to write is not
// asked for on every processor the engine runs on).
inline void Write(const void* address)
{
#if defined(__x86_64__) || defined(__i386__)
    asm volatile("prefetcht1 (%0)" : : "r"(address));
#else
    __builtin_prefetch(address, 1, 2);
#endif
}

// Every line of `bytes` bytes from `address` (none for 0 bytes), four
// lines a step: a record block is tens of lines.
template<void (*kHint)(const void*)>
inline void Lines(const void* address, size_t bytes)
{
    uintptr_t line = reinterpret_cast<uintptr_t>(address) & ~uintptr_t(kLineBytes - 1);
    const uintptr_t end = reinterpret_cast<uintptr_t>(address) + bytes;
    for (; line + 3 * kLineBytes < end; line += 4 * kLineBytes)
    {
        kHint(reinterpret_cast<const void*>(line));
        kHint(reinterpret_cast<const void*>(line + kLineBytes));
        kHint(reinterpret_cast<const void*>(line + 2 * kLineBytes));
        kHint(reinterpret_cast<const void*>(line + 3 * kLineBytes));
    }
    for (; line < end; line += kLineBytes)
        kHint(reinterpret_cast<const void*>(line));
}

inline void ReadRange(const void* address, size_t bytes)
{
    Lines<Read>(address, bytes);
}

inline void WriteRange(const void* address, size_t bytes)
{
    Lines<Write>(address, bytes);
}

// A span of at most a line's bytes that the pass will write: the lines of
// its first and last byte.
inline void WriteSpan(const void* address, size_t bytes)
{
    Write(address);
    Write(static_cast<const char*>(address) + bytes - 1);
}

// Before entry i of a main-thread loop over `count` entries, whose chain
// is short: own(i + 2) asks for an entry's own lines, pointed(i + 1) for
// the lines they point at.
template<class Own, class Pointed>
inline void PrefetchLoopAhead(size_t i, size_t count, Own own, Pointed pointed)
{
    if (i + 2 < count)
        own(i + 2);
    if (i + 1 < count)
        pointed(i + 1);
}

// Which level of an entry's chain to ask for: kFarthest for the entry's
// own lines, each smaller value one level further down.
template<uint32_t kAhead>
using Level = std::integral_constant<uint32_t, kAhead>;

// Before working on entries[index]: prefetch(*entries[index + ahead],
// Level<ahead>()) for each ahead from kFarthest down to 1 below `end`.
template<class Entry, class Prefetch>
inline void PrefetchAhead(Entry* const* entries, size_t index, size_t end, Prefetch prefetch)
{
    static_assert(kFarthest == 4, "one call per level below");
    if (index + 4 < end)
        prefetch(*entries[index + 4], Level<4>());
    if (index + 3 < end)
        prefetch(*entries[index + 3], Level<3>());
    if (index + 2 < end)
        prefetch(*entries[index + 2], Level<2>());
    if (index + 1 < end)
        prefetch(*entries[index + 1], Level<1>());
}
} // namespace animatorprefetch
