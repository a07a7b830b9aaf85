#pragma once
// A count of the changes to the shape of the object hierarchies: a transform
// given another parent or another place among its siblings, a child list
// loaded or repaired, a game object made active or inactive (in the
// hierarchy), a component added or removed. A reader that keeps the count it
// saw learns cheaply that no hierarchy changed since; it cannot learn which
// one did, so any change anywhere counts for all.
//
// Threading: any thread (objects may be loaded off the main thread); the
// count is atomic and only ever grows.
#include <atomic>
#include <cstdint>

namespace Kyvex
{
inline std::atomic<uint64_t> gHierarchyStructureVersion{1};

inline void NoteHierarchyStructureChange() { gHierarchyStructureVersion.fetch_add(1, std::memory_order_relaxed); }
inline uint64_t GetHierarchyStructureVersion() { return gHierarchyStructureVersion.load(std::memory_order_relaxed); }
}
