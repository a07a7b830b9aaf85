#pragma once
// One count of every change that can alter what a component query answers:
// a component entering, leaving or moving in a game object's list, a
// component's owner changing, a wrapper made for or released from an object,
// a script component's class rebuilt, the class tables rebuilt. Script code
// keeps its last GetComponent answer per receiver and trusts it while the
// count is unchanged, so every such change must bump it, and nothing else
// needs to.
//
// Threading: bumped from any thread (loading threads build game objects);
// read through its address by script code on the main thread, which is
// where the queries it guards are answered.
#include <atomic>
#include <cstdint>

namespace Kyvex
{
extern std::atomic<int32_t> g_ComponentLookupVersion;
static_assert(sizeof(std::atomic<int32_t>) == sizeof(int32_t) && std::atomic<int32_t>::is_always_lock_free,
              "script code reads the count as a plain 32-bit word");

inline void BumpComponentLookupVersion()
{
    g_ComponentLookupVersion.fetch_add(1, std::memory_order_relaxed);
}

// The word script code reads; valid for the whole process.
inline const void* ComponentLookupVersionAddress()
{
    return &g_ComponentLookupVersion;
}
}
