#pragma once
// Atomic primitives used across the engine: 32/64-bit add and compare-and-
// swap with full barriers, explicit memory barriers and the spin-wait hint.
// The 128-bit {pointer, tag} compare-and-swap of the lock-free containers is
// in AtomicStack.h.
#include <atomic>
#include <cstdint>

// Full memory barrier.
inline void MemoryBarrier()
{
  std::atomic_thread_fence(std::memory_order_seq_cst);
}

// Returns the new value.
inline int32_t AtomicAdd(volatile int32_t* value, int32_t amount)
{
  return __atomic_add_fetch(value, amount, __ATOMIC_SEQ_CST);
}
inline int32_t AtomicIncrement(volatile int32_t* value)
{
  return AtomicAdd(value, 1);
}
inline int32_t AtomicDecrement(volatile int32_t* value)
{
  return AtomicAdd(value, -1);
}
inline int64_t AtomicAdd64(volatile int64_t* value, int64_t amount)
{
  return __atomic_add_fetch(value, amount, __ATOMIC_SEQ_CST);
}

// Stores newValue when *value equals expected; answers whether it did.
inline bool AtomicCompareExchange(volatile int32_t* value, int32_t newValue, int32_t expected)
{
  return __atomic_compare_exchange_n(value, &expected, newValue, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
}
inline bool AtomicCompareExchangePointer(void* volatile* value, void* newValue, void* expected)
{
  return __atomic_compare_exchange_n(value, &expected, newValue, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
}
inline int32_t AtomicExchange(volatile int32_t* value, int32_t newValue)
{
  return __atomic_exchange_n(value, newValue, __ATOMIC_SEQ_CST);
}
inline int32_t AtomicLoad(const volatile int32_t* value)
{
  return __atomic_load_n(value, __ATOMIC_SEQ_CST);
}
inline void AtomicStore(volatile int32_t* value, int32_t newValue)
{
  __atomic_store_n(value, newValue, __ATOMIC_SEQ_CST);
}

// The processor's spin-wait hint, for busy-wait loops.
inline void CpuYield()
{
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#elif defined(__aarch64__)
  asm volatile("yield");
#endif
}

// Asks for the cache line at address in the state that lets this processor
// write it: a plain prefetch would share the line, and the first write
// would still wait for the other processors' copies to go.
inline void PrefetchForWriting(const void* address)
{
#if defined(__x86_64__)
  asm volatile("prefetchw %0" : : "m"(*static_cast<const char*>(address)));
#else
  __builtin_prefetch(address, 1);
#endif
}

// Platform query asked by fatal-error paths; false here, so those paths stop
// the process with a trap.
inline bool FatalErrorQuery()
{
  return false;
}

[[noreturn]] inline void FatalErrorTrap()
{
  __builtin_trap();
}
