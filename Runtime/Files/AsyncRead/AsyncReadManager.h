#pragma once
// File reads on a thread of their own ("AsyncReadManager"), so that a block
// reader can fetch its next block while the current one is parsed. A caller
// fills a command, requests it and later waits for it; the thread keeps up
// to five files open between commands (least recently used replaced).
//
// A waiter whose command the thread has not started yet takes it back and
// performs it itself: the read thread only ever saves time, never adds its
// wake-up latency. A waiter polls a short while before sleeping.
//
// Threading: Request and WaitDone from any loading thread. The mutex guards
// the queue and each command's waiting flag; the status is changed under it
// too but read atomically by polling waiters. The file mutex guards the
// open files, used by whichever thread performs a command. The destination
// buffer may be read once WaitDone returned. A command must stay alive
// while it is requested.

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Files/VFS/File.h"
#include "Runtime/Foundation/Threads/Mutex.h"
#include "Runtime/Foundation/Threads/Semaphore.h"
#include "Runtime/Foundation/Threads/Thread.h"

enum AsyncReadStatus : int32_t
{
    kAsyncReadDone = 0,
    kAsyncReadInProgress = 1,
    kAsyncReadFailed = 2,
    kAsyncReadNotRequested = 3,
};

enum AsyncReadKind : int32_t
{
    kAsyncRead = 0,
    kAsyncCloseFile = 1,     // close the cached file of `path`
    kAsyncCloseAllFiles = 2,
};

struct AsyncReadCommand
{
    std::string path;
    void* destination = nullptr; // the caller's buffer
    uint64_t size = 0;           // bytes to read
    uint64_t offset = 0;         // position in the file
    int32_t status = kAsyncReadNotRequested;
    int32_t kind = kAsyncRead;
    bool waiting = false;        // a caller is blocked on `completed`
    Semaphore completed;
};

class AsyncReadManager
{
public:
    static constexpr int kCachedFileCount = 5;

    AsyncReadManager();
    // Stops the thread (queued commands are not completed) and closes the cached files.
    ~AsyncReadManager();

    void Request(AsyncReadCommand& command);
    // Returns once the command is no longer in progress.
    void WaitDone(AsyncReadCommand& command);
    // Returns once the read thread closed the path's cached file, if any.
    void CloseCachedFile(const std::string& path);

private:
    static void* ThreadEntry(void* manager);
    void ThreadLoop();
    // Removes a command not yet started from the queue; answers whether it was there.
    bool TakeBackQueued(AsyncReadCommand& command);
    AsyncReadCommand* TakeNextQueued();
    // Performs the command (under the file mutex) and completes it.
    void Execute(AsyncReadCommand& command);
    int32_t Perform(AsyncReadCommand& command);
    void Complete(AsyncReadCommand& command, int32_t status);
    File* OpenCached(const std::string& path);
    void CloseCached(const std::string& path);
    void CloseAllCached();
    void CloseSlot(int slot);

    std::vector<AsyncReadCommand*> m_Queue;
    Mutex m_Mutex;
    Mutex m_FileMutex; // the open files below; taken without m_Mutex held
    Thread m_Thread;
    std::atomic<bool> m_Quit{false};
    Semaphore m_RequestSignal;
    File m_Files[kCachedFileCount];
    std::string m_Paths[kCachedFileCount];
    uint32_t m_Stamps[kCachedFileCount] = {}; // 0: free slot
    uint32_t m_UseCounter = 0;
};

// Engine initialisation creates the one manager; the persistent manager's
// clean-up destroys it.
void CreateAsyncReadManager();
void DestroyAsyncReadManager();
AsyncReadManager* GetAsyncReadManager();

// The same operations on the global manager.
void AsyncReadRequest(AsyncReadCommand& command);
void AsyncReadWaitDone(AsyncReadCommand& command);
void AsyncReadCloseFile(const std::string& path);
