#pragma once
// A standard-library allocator that allocates under a fixed memory label,
// so containers and strings can be charged to the right label:
//   std::vector<int, stl_allocator<int, kMemSerialization>>
// Threading: as the label's allocator (any thread; kMemTempAlloc memory
// must be freed by the thread that allocated it).
#include <cstddef>

#include "Runtime/Foundation/Memory/MemoryManager.h"

template <class T, MemLabelIdentifier Label>
struct stl_allocator
{
  typedef T value_type;
  // The classic member types, for containers written against them.
  typedef size_t size_type;
  typedef ptrdiff_t difference_type;
  typedef T* pointer;
  typedef const T* const_pointer;
  typedef T& reference;
  typedef const T& const_reference;

  template <class U>
  struct rebind
  {
    typedef stl_allocator<U, Label> other;
  };

  stl_allocator() noexcept = default;
  template <class U>
  stl_allocator(const stl_allocator<U, Label>&) noexcept
  {
  }

  T* allocate(size_t count)
  {
    return static_cast<T*>(AllocateMemory(count * sizeof(T), alignof(T), Label, 0, __FILE__, __LINE__));
  }
  void deallocate(T* pointer, size_t) noexcept { FreeMemoryNoexcept(pointer, Label); }
  size_t max_size() const noexcept { return size_t(-1) / sizeof(T); }

  template <class U>
  bool operator==(const stl_allocator<U, Label>&) const noexcept
  {
    return true;
  }
};
