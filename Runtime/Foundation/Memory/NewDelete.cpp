// The process's global operator new and delete: every C++ allocation goes
// through the memory manager under kMemNewDelete. operator new never returns
// null: when memory runs out the manager prints its report and the process
// ends here.
#include <cstdlib>
#include <new>

#include "Runtime/Foundation/Memory/MemoryManager.h"

// Referenced by the link options of the foundation library so that this
// object is always part of the final binary.
extern "C" int KyvexGlobalNewDeleteLinked;
int KyvexGlobalNewDeleteLinked = 0;

namespace
{
constexpr size_t kNewAlignment = 16;

void* AllocateForNew(size_t size, size_t alignment, const char* file)
{
  void* pointer = AllocateMemory(size == 0 ? 4 : size, alignment, kMemNewDelete, 0, file, 0);
  if (pointer == nullptr)
    std::abort(); // the out-of-memory report has been printed
  return pointer;
}

size_t NewAlignment(std::align_val_t alignment)
{
  size_t value = static_cast<size_t>(alignment);
  return value > kNewAlignment ? value : kNewAlignment;
}
} // namespace

void* operator new(size_t size)
{
  return AllocateForNew(size, kNewAlignment, "Overloaded New");
}

void* operator new[](size_t size)
{
  return AllocateForNew(size, kNewAlignment, "Overloaded New[]");
}

void* operator new(size_t size, std::align_val_t alignment)
{
  return AllocateForNew(size, NewAlignment(alignment), "Overloaded New");
}

void* operator new[](size_t size, std::align_val_t alignment)
{
  return AllocateForNew(size, NewAlignment(alignment), "Overloaded New[]");
}

void* operator new(size_t size, const std::nothrow_t&) noexcept
{
  return AllocateMemory(size, kNewAlignment, kMemNewDelete, 0, "Overloaded New", 0);
}

void* operator new[](size_t size, const std::nothrow_t&) noexcept
{
  return AllocateMemory(size, kNewAlignment, kMemNewDelete, 0, "Overloaded New[]", 0);
}

void* operator new(size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
  return AllocateMemory(size, NewAlignment(alignment), kMemNewDelete, 0, "Overloaded New", 0);
}

void* operator new[](size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
  return AllocateMemory(size, NewAlignment(alignment), kMemNewDelete, 0, "Overloaded New[]", 0);
}

void operator delete(void* pointer) noexcept
{
  FreeMemoryNoexcept(pointer, kMemNewDelete);
}

void operator delete[](void* pointer) noexcept
{
  FreeMemoryNoexcept(pointer, kMemNewDelete);
}

void operator delete(void* pointer, size_t) noexcept
{
  FreeMemoryNoexcept(pointer, kMemNewDelete);
}

void operator delete[](void* pointer, size_t) noexcept
{
  FreeMemoryNoexcept(pointer, kMemNewDelete);
}

void operator delete(void* pointer, std::align_val_t) noexcept
{
  FreeMemoryNoexcept(pointer, kMemNewDelete);
}

void operator delete[](void* pointer, std::align_val_t) noexcept
{
  FreeMemoryNoexcept(pointer, kMemNewDelete);
}

void operator delete(void* pointer, size_t, std::align_val_t) noexcept
{
  FreeMemoryNoexcept(pointer, kMemNewDelete);
}

void operator delete[](void* pointer, size_t, std::align_val_t) noexcept
{
  FreeMemoryNoexcept(pointer, kMemNewDelete);
}

void operator delete(void* pointer, const std::nothrow_t&) noexcept
{
  FreeMemoryNoexcept(pointer, kMemNewDelete);
}

void operator delete[](void* pointer, const std::nothrow_t&) noexcept
{
  FreeMemoryNoexcept(pointer, kMemNewDelete);
}

void operator delete(void* pointer, std::align_val_t, const std::nothrow_t&) noexcept
{
  FreeMemoryNoexcept(pointer, kMemNewDelete);
}

void operator delete[](void* pointer, std::align_val_t, const std::nothrow_t&) noexcept
{
  FreeMemoryNoexcept(pointer, kMemNewDelete);
}
