/*
 * Wraps mmap and munmap so that failure reads as null, and cuts aligned runs out of larger
 * mappings.
 */
#include "Runtime/Foundation/Memory/MappedPages.h"

#include <cstdint>
#include <sys/mman.h>

namespace mappedpages
{
void* Map(size_t bytes)
{
  void* pages = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  return pages != MAP_FAILED ? pages : nullptr;
}

void* MapAligned(size_t bytes, size_t alignment)
{
  char* pages = static_cast<char*>(Map(bytes + alignment));
  if (pages == nullptr)
    return nullptr;
  char* start = reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(pages) + alignment - 1) & ~(alignment - 1));
  if (start != pages)
    munmap(pages, static_cast<size_t>(start - pages));
  // Never empty: if pages lies 4 KB past a 2 MB boundary, start is 2 MB - 4 KB further on and 4 KB
  // remain here.
  munmap(start + bytes, static_cast<size_t>(pages + bytes + alignment - (start + bytes)));
  return start;
}

void Unmap(void* pages, size_t bytes)
{
  munmap(pages, bytes);
}
} // namespace mappedpages
