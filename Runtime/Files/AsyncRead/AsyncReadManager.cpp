#include "Runtime/Files/AsyncRead/AsyncReadManager.h"

#include "Runtime/Foundation/Logging/Log.h"

namespace
{
    AsyncReadManager* g_AsyncReadManager = nullptr;
    constexpr int kModeError = 1;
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
        command.status = kAsyncReadInProgress;
        m_Queue.push_back(&command);
    }
    m_RequestSignal.Signal();
}

void AsyncReadManager::WaitDone(AsyncReadCommand& command)
{
    m_Mutex.Lock();
    if (command.status != kAsyncReadInProgress)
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

void AsyncReadManager::ThreadLoop()
{
    std::vector<AsyncReadCommand*> batch;
    batch.reserve(16);
    while (true)
    {
        m_RequestSignal.WaitForSignal();
        if (m_Quit.load())
            return;
        {
            Mutex::AutoLock lock(m_Mutex);
            batch.swap(m_Queue);
        }
        for (AsyncReadCommand* command : batch)
            Execute(*command);
        batch.clear();
    }
}

void AsyncReadManager::Execute(AsyncReadCommand& command)
{
    switch (command.kind)
    {
        case kAsyncCloseAllFiles:
            CloseAllCached();
            Complete(command, kAsyncReadDone);
            return;
        case kAsyncCloseFile:
            CloseCached(command.path);
            Complete(command, kAsyncReadDone);
            return;
        case kAsyncRead:
        {
            File* file = OpenCached(command.path);
            const bool read = file && file->ReadAt(command.offset, command.destination, command.size) == command.size;
            Complete(command, read ? kAsyncReadDone : kAsyncReadFailed);
            return;
        }
        default:
            Complete(command, kAsyncReadFailed);
    }
}

void AsyncReadManager::Complete(AsyncReadCommand& command, int32_t status)
{
    Mutex::AutoLock lock(m_Mutex);
    command.status = status;
    if (command.waiting)
        command.completed.Signal();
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
