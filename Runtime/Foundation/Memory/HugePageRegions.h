#pragma once
// Large runs of memory straight from the kernel, each starting on a 2 MB
// boundary and advised for transparent huge pages, so that memory walked
// every frame (heap pools, big tables) is covered by a few TLB entries
// instead of one per 4 KB page. With the host's huge pages off the advice
// has no effect and a region is plain mapped memory.
//
// A region is known by its start: a process-wide directory keeps each
// region's mapped length at its 2 MB granule, so Release needs no size and
// tells a region from any other pointer exactly (a pointer off a 2 MB
// boundary is answered with one test).
//
// Sanitizer builds: every region is named to the leak checker as a root
// while it is mapped, so what the blocks inside point to is not taken for
// leaked.
// Threading: any thread; the directory is lock-free.
// Ownership: the caller owns a region from Map to Release; the directory's
// tables are mapped pages, never freed.
#include <cstddef>

class HugePageRegions
{
public:
  static constexpr size_t kAlignment = size_t(2) << 20; // 2 MB: one huge page
  static constexpr size_t kPageSize = 4096;

  // A zero-filled region of at least `bytes` bytes (rounded up to whole
  // 4 KB pages; the tail past the last 2 MB boundary stays in small pages),
  // or null when the kernel has no room.
  static void* Map(size_t bytes);
  // Unmaps the region that starts at `start`; answers false (and does
  // nothing) for any pointer that is not a region's start.
  static bool Release(void* start);
  // The mapped length of the region starting at `start`, or 0.
  static size_t SizeOf(const void* start);
  // Keeps the whole huge pages of a region's first `bytes` bytes in small
  // pages (before they are touched), for a front that holds next to
  // nothing; no effect on a pointer that is not a region's start.
  static void KeepFrontInSmallPages(void* start, size_t bytes);
};
