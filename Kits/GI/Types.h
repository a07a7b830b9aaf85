#pragma once
// Small shared pieces of the GI kit: the 128-bit GUID that names systems,
// probe sets, lights, environments and cube maps, and the kit's allocator.
// Every object and buffer the kit makes comes from the allocator the host
// installs (the C heap when none is installed), so a host can account for the
// kit's memory and tests can make any allocation fail.
//
// Threading: InstallAllocator is for start-up and shut-down, while no other
// kit call runs; the installed allocator is called from any kit thread and
// must be thread-safe.
#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>

namespace kgi
{
struct Guid
{
  uint64_t a = 0; // ordered first
  uint64_t b = 0;

  bool operator==(const Guid& other) const { return a == other.a && b == other.b; }
  bool operator!=(const Guid& other) const { return !(*this == other); }
  bool operator<(const Guid& other) const { return a != other.a ? a < other.a : b < other.b; }
  bool IsZero() const { return a == 0 && b == 0; }
};

class IAllocator
{
public:
  virtual ~IAllocator() = default;
  // Null when the memory cannot be had. `what` names the allocation (static text).
  virtual void* Allocate(size_t size, size_t alignment, const char* what) = 0;
  // Null is ignored.
  virtual void Free(void* block) = 0;
};

// Allocations from the C library's heap.
class CHeapAllocator : public IAllocator
{
public:
  void* Allocate(size_t size, size_t alignment, const char* what) override;
  void Free(void* block) override;
};

// Null restores the C heap. The allocator must outlive every kit object.
void InstallAllocator(IAllocator* allocator);
IAllocator& GetAllocator();

inline void* Allocate(size_t size, size_t alignment, const char* what)
{
  return GetAllocator().Allocate(size, alignment, what);
}
inline void Free(void* block) { GetAllocator().Free(block); }

// An object in kit memory; null when the allocation fails.
template<class T, class... Arguments>
T* New(const char* what, Arguments&&... arguments)
{
  void* memory = Allocate(sizeof(T), alignof(T), what);
  return memory ? new (memory) T(std::forward<Arguments>(arguments)...) : nullptr;
}

template<class T>
void Delete(T* object)
{
  if (object == nullptr)
    return;
  void* start;
  if constexpr (std::is_polymorphic_v<T>)
    start = dynamic_cast<void*>(object);
  else
    start = object;
  object->~T();
  Free(start);
}
} // namespace kgi
