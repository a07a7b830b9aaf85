#include "Runtime/Objects/RecursiveFutexLock.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace
{
long Futex(std::atomic<uint32_t>& word, int operation, uint32_t value)
{
    return syscall(SYS_futex, reinterpret_cast<uint32_t*>(&word), operation | FUTEX_PRIVATE_FLAG, value, nullptr,
                   nullptr, 0);
}
}

// The lock was held: mark it as having sleepers and sleep until it is
// given back. A thread that takes it this way keeps the mark, so its own
// unlock wakes the next sleeper (at worst one wake-up too many).
void RecursiveFutexLock::WaitAndTake()
{
    while (m_State.exchange(kHeldWithSleepers, std::memory_order_acquire) != kFree)
        Futex(m_State, FUTEX_WAIT, kHeldWithSleepers);
}

void RecursiveFutexLock::WakeOne()
{
    Futex(m_State, FUTEX_WAKE, 1);
}
