#include "Runtime/Files/AsyncRead/AsyncReadManager.h"

#include <algorithm>
#include <chrono>

#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/Foundation/Threads/Atomic.h"

namespace
{
    AsyncReadManager* g_AsyncReadManager = nullptr;
    constexpr int kModeError = 1;

    // How long a waiter polls for a command the read thread is performing
    // before it sleeps: a block read from the page cache takes a few
    // microseconds. Longer polls (and a read thread polling for requests)
    // lose on a loaded machine, where the polling threads take processor
    // time from the ones doing the work.
    constexpr uint64_t kWaiterPollNanoseconds = 5000;
    constexpr int kPausesPerClockRead = 32;

    int32_t LoadStatus(const AsyncReadCommand& command)
    {
        return __atomic_load_n(&command.status, __ATOMIC_ACQUIRE);
    }

    void StoreStatus(AsyncReadCommand& command, int32_t status)
    {
        __atomic_store_n(&command.status, status, __ATOMIC_RELEASE);
    }

    // Polls until done() or the time is up; answers done().
    template <class Done>
    bool PollFor(uint64_t nanoseconds, Done done)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::nanoseconds(nanoseconds);
        for (;;)
        {
            for (int pause = 0; pause < kPausesPerClockRead; ++pause)
            {
                if (done())
                    return true;
                CpuYield();
            }
            if (std::chrono::steady_clock::now() >= deadline)
                return done();
        }
    }
}

void CreateAsyncReadManager()
{
    if (!g_AsyncReadManager)
        g_AsyncReadManager = new AsyncReadManager();
}

void DestroyAsyncReadManager()
{
    delete g_AsyncReadManager;
    g_AsyncReadManager = nullptr;
}

AsyncReadManager* GetAsyncReadManager()
{
    return g_AsyncReadManager;
}

void AsyncReadRequest(AsyncReadCommand& command)
{
    g_AsyncReadManager->Request(command);
}

void AsyncReadWaitDone(AsyncReadCommand& command)
{
    g_AsyncReadManager->WaitDone(command);
}

void AsyncReadCloseFile(const std::string& path)
{
    g_AsyncReadManager->CloseCachedFile(path);
}

AsyncReadManager::AsyncReadManager()
{
    m_Queue.reserve(16);
    m_Thread.SetName("AsyncReadManager");
    m_Thread.Run(&AsyncReadManager::ThreadEntry, this);
}

AsyncReadManager::~AsyncReadManager()
{
    m_Quit.store(true);
    m_RequestSignal.Signal();
    m_Thread.WaitForExit(true);
    CloseAllCached();
}

void AsyncReadManager::Request(AsyncReadCommand& command)
{
    {
        Mutex::AutoLock lock(m_Mutex);
        StoreStatus(command, kAsyncReadInProgress);
        m_Queue.push_back(&command);
    }
    m_RequestSignal.Signal();
}

void AsyncReadManager::WaitDone(AsyncReadCommand& command)
{
    // Completion stores the status last when nobody sleeps on the command,
    // so a waiter that sees it done may reuse or destroy the command at once.
    if (LoadStatus(command) != kAsyncReadInProgress)
        return;
    // Not started yet: the read thread is behind (or asleep), and the
    // waiter would only wait for it to wake up. It runs the command itself.
    if (TakeBackQueued(command))
    {
        Execute(command);
        return;
    }
    if (PollFor(kWaiterPollNanoseconds, [&] { return LoadStatus(command) != kAsyncReadInProgress; }))
        return;
    m_Mutex.Lock();
    if (LoadStatus(command) != kAsyncReadInProgress)
    {
        m_Mutex.Unlock();
        return;
    }
    command.waiting = true;
    m_Mutex.Unlock();
    command.completed.WaitForSignal();
    Mutex::AutoLock lock(m_Mutex);
    command.waiting = false;
}

void AsyncReadManager::CloseCachedFile(const std::string& path)
{
    AsyncReadCommand command;
    command.path = path;
    command.kind = kAsyncCloseFile;
    Request(command);
    WaitDone(command);
}

void* AsyncReadManager::ThreadEntry(void* manager)
{
    static_cast<AsyncReadManager*>(manager)->ThreadLoop();
    return nullptr;
}

bool AsyncReadManager::TakeBackQueued(AsyncReadCommand& command)
{
    Mutex::AutoLock lock(m_Mutex);
    auto queued = std::find(m_Queue.begin(), m_Queue.end(), &command);
    if (queued == m_Queue.end())
        return false;
    m_Queue.erase(queued);
    return true;
}

AsyncReadCommand* AsyncReadManager::TakeNextQueued()
{
    Mutex::AutoLock lock(m_Mutex);
    if (m_Queue.empty())
        return nullptr;
    AsyncReadCommand* command = m_Queue.front();
    m_Queue.erase(m_Queue.begin());
    return command;
}

void AsyncReadManager::ThreadLoop()
{
    while (true)
    {
        m_RequestSignal.WaitForSignal();
        if (m_Quit.load())
            return;
        // One at a time, so that a waiter can take back what is not started.
        while (AsyncReadCommand* command = TakeNextQueued())
            Execute(*command);
    }
}

void AsyncReadManager::Execute(AsyncReadCommand& command)
{
    int32_t status;
    {
        Mutex::AutoLock files(m_FileMutex);
        status = Perform(command);
    }
    Complete(command, status);
}

int32_t AsyncReadManager::Perform(AsyncReadCommand& command)
{
    switch (command.kind)
    {
        case kAsyncCloseAllFiles:
            CloseAllCached();
            return kAsyncReadDone;
        case kAsyncCloseFile:
            CloseCached(command.path);
            return kAsyncReadDone;
        case kAsyncRead:
        {
            File* file = OpenCached(command.path);
            const bool read = file && file->ReadAt(command.offset, command.destination, command.size) == command.size;
            return read ? kAsyncReadDone : kAsyncReadFailed;
        }
        default:
            return kAsyncReadFailed;
    }
}

void AsyncReadManager::Complete(AsyncReadCommand& command, int32_t status)
{
    Mutex::AutoLock lock(m_Mutex);
    if (command.waiting)
    {
        // The waiter sleeps until the signal and then takes the mutex again:
        // the command outlives this call.
        StoreStatus(command, status);
        command.completed.Signal();
        return;
    }
    StoreStatus(command, status); // the last touch: a polling waiter may free the command now
}

File* AsyncReadManager::OpenCached(const std::string& path)
{
    const uint32_t use = ++m_UseCounter;
    for (int slot = 0; slot < kCachedFileCount; ++slot)
    {
        if (m_Stamps[slot] != 0 && m_Paths[slot] == path)
        {
            m_Stamps[slot] = use;
            return &m_Files[slot];
        }
    }
    int oldest = 0;
    for (int slot = 1; slot < kCachedFileCount; ++slot)
        if (m_Stamps[slot] < m_Stamps[oldest])
            oldest = slot;
    CloseSlot(oldest);
    if (m_Files[oldest].Open(path, kFileModeRead))
    {
        m_Stamps[oldest] = use;
        m_Paths[oldest] = path;
        return &m_Files[oldest];
    }
    LogMessage(FormatString("Could not open file %s for read", path.c_str()).c_str(), 0, "", __LINE__, kModeError, 0);
    return nullptr;
}

void AsyncReadManager::CloseSlot(int slot)
{
    if (m_Files[slot].IsOpen())
        m_Files[slot].Close();
    m_Paths[slot].clear();
    m_Stamps[slot] = 0;
}

void AsyncReadManager::CloseCached(const std::string& path)
{
    for (int slot = 0; slot < kCachedFileCount; ++slot)
    {
        if (m_Stamps[slot] != 0 && m_Paths[slot] == path)
        {
            CloseSlot(slot);
            return;
        }
    }
}

void AsyncReadManager::CloseAllCached()
{
    for (int slot = 0; slot < kCachedFileCount; ++slot)
        CloseSlot(slot);
}
