#pragma once
// A recursive lock for locks taken once per object on hot paths, such as
// the one every writer of the instance-ID map holds (Object::LockInstanceIDMap:
// each object's creation and deletion takes it, nearly always uncontended on
// the main thread). Its uncontended round trip is one compare-and-swap to
// take it, one exchange to give it back and plain holder-only bookkeeping
// between them; a re-entry by the holder touches no shared state. A
// contended lock sleeps on a futex.
//
// Threading: any thread; the holder must unlock as many times as it locked.
// Not fair: a thread that unlocks and relocks at once may go first.
#include <atomic>
#include <cstdint>

#if defined(__SANITIZE_THREAD__)
#include <sanitizer/tsan_interface.h>
#endif

class RecursiveFutexLock
{
public:
    constexpr RecursiveFutexLock() = default;
    RecursiveFutexLock(const RecursiveFutexLock&) = delete;
    RecursiveFutexLock& operator=(const RecursiveFutexLock&) = delete;

    void lock()
    {
        SanitizerBeforeLock();
        const uintptr_t self = CallingThread();
        // Only the calling thread ever stores its own identity here, so
        // seeing it means this thread holds the lock.
        if (m_Owner.load(std::memory_order_relaxed) == self)
        {
            ++m_Depth;
            SanitizerAfterLock();
            return;
        }
        uint32_t expected = kFree;
        if (!m_State.compare_exchange_strong(expected, kHeld, std::memory_order_acquire, std::memory_order_relaxed))
            WaitAndTake();
        m_Owner.store(self, std::memory_order_relaxed);
        m_Depth = 1;
        SanitizerAfterLock();
    }

    void unlock()
    {
        SanitizerBeforeUnlock();
        if (--m_Depth == 0)
        {
            m_Owner.store(0, std::memory_order_relaxed);
            if (m_State.exchange(kFree, std::memory_order_release) == kHeldWithSleepers)
                WakeOne();
        }
        SanitizerAfterUnlock();
    }

private:
    enum : uint32_t { kFree = 0, kHeld = 1, kHeldWithSleepers = 2 };

    // A non-zero identity unique among live threads: the address of a
    // thread-local byte (two instructions, no call).
    static uintptr_t CallingThread()
    {
        static thread_local char tag __attribute__((tls_model("initial-exec")));
        return reinterpret_cast<uintptr_t>(&tag);
    }
    // ThreadSanitizer sees only the atomics of a lock of our own: these
    // calls tell it where the lock is taken and given back, so its reports
    // name the lock and its deadlock detector sees lock order through it.
    // They compile to nothing in other builds.
#if defined(__SANITIZE_THREAD__)
    void SanitizerBeforeLock() { __tsan_mutex_pre_lock(this, __tsan_mutex_write_reentrant); }
    void SanitizerAfterLock() { __tsan_mutex_post_lock(this, __tsan_mutex_write_reentrant, 0); }
    void SanitizerBeforeUnlock() { __tsan_mutex_pre_unlock(this, 0); }
    void SanitizerAfterUnlock() { __tsan_mutex_post_unlock(this, 0); }
#else
    void SanitizerBeforeLock() {}
    void SanitizerAfterLock() {}
    void SanitizerBeforeUnlock() {}
    void SanitizerAfterUnlock() {}
#endif
    __attribute__((noinline)) void WaitAndTake();
    __attribute__((noinline)) void WakeOne();

    std::atomic<uint32_t> m_State{kFree};
    uint32_t m_Depth = 0;  // written by the holder only
    std::atomic<uintptr_t> m_Owner{0};  // the holder's identity, 0 when free
};
