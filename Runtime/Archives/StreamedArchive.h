#pragma once
// StreamedArchive: a bundle archive that arrives while its download runs.
// The download feeds its bytes (Feed), which are queued in 128 KiB chunks;
// the archive's own "WebStreamDecompression" thread parses the header from
// the first chunk and hands the payload to a FileStream that writes the
// bundle's files into memory or into the download cache. Each frame the
// main thread advances the count of complete levels (UpdateStreamedArchives);
// the download is done once the levels it needs are there. Every archive
// ends ready or failed: a level table that promises more payload than the
// header declares, or than arrived, is an error naming the level.
//
// Threading: Feed, Update, IsDone, WaitForCompletion, Retain and Release on
// the main thread; one decompression thread per archive. The chunk mutex
// guards only the queue. The global archive mutex guards the list of live
// archives, reference counts and the file stream's replacement. Flags
// shared with the thread are atomics; the error text is written before the
// error flag (release) and read after it (acquire). Waits use semaphores:
// the thread sleeps until a chunk arrives, the feeder until a buffer frees.
//
// Ownership: reference counted; the last Release destroys the archive
// (outside the global mutex), which joins its thread and removes the
// in-memory files of its file stream.

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>

#include "Runtime/Archives/ArchiveHeader.h"
#include "Runtime/Archives/FileStream.h"
#include "Runtime/DownloadCache/CacheVersion.h"
#include "Runtime/Foundation/Threads/Semaphore.h"
#include "Runtime/Foundation/Threads/Thread.h"

// Most chunk buffers one archive holds at once (queued or being processed).
constexpr int kMaxArchiveBuffersHeld = 9;

class StreamedArchive
{
public:
    // cacheName: the download's URL when the files go into the download
    // cache; null or empty for memory. crc: expected CRC-32, 0 for none.
    StreamedArchive(const char* cacheName, CacheVersion cacheVersion, uint32_t crc);
    ~StreamedArchive();
    StreamedArchive(const StreamedArchive&) = delete;
    StreamedArchive& operator=(const StreamedArchive&) = delete;

    // Sets stop and joins the thread, which ends within one decoded block
    // (256 KiB of payload) of the chunk it is in; queued chunks stay unread.
    void Stop();
    void Retain();
    void Release();

    // Queues the bytes; blocks while the archive holds its most buffers.
    // After a failure the remaining bytes are dropped.
    void Feed(const uint8_t* bytes, size_t length, bool lastCall);
    bool IsDone() const;
    // Call only after the last bytes were fed: joins the thread, then updates.
    void WaitForCompletion();
    // Advances the complete levels; called with the global archive mutex held.
    void Update();

    bool HasError() const { return m_Error.load(std::memory_order_acquire); }
    // The first error; empty while none.
    std::string GetErrorText() const { return HasError() ? m_ErrorText : std::string(); }
    bool IsFinished() const { return m_Finished.load(std::memory_order_acquire); }
    bool IsReady() const { return m_Ready.load(std::memory_order_acquire); }
    int GetLevelsComplete() const { return m_LevelsComplete; }
    int GetBuffersHeld() const { return m_BuffersHeld.load(); }
    // Payload bytes handed to the file stream so far (the thread's count).
    uint64_t GetBytesConsumed() const { return m_BytesConsumed.load(std::memory_order_acquire); }
    const ArchiveHeader& GetHeader() const { return m_Header; }
    // Whether the bundle's files go into the download cache (a cache name was given).
    bool WritesToCache() const { return !m_CacheName.empty(); }
    // The decompression thread's priority, applied at once to the running thread.
    void SetThreadPriority(ThreadPriority priority) { m_Thread.SetPriority(priority); }
    // Read after WaitForCompletion (or once finished).
    FileStream* GetFileStream() const { return m_FileStream.get(); }
    int bundleInstanceID = 0;

private:
    struct Chunk
    {
        uint8_t* buffer = nullptr;
        size_t fill = 0;
    };

    static void* ThreadEntry(void* archive);
    void RunThread();
    // The next chunk to process: only a full one while the download runs.
    bool TakeChunk(Chunk& chunk, bool downloadComplete);
    bool ProcessChunk(const Chunk& chunk);
    bool ProcessWithFileStream(const uint8_t* bytes, size_t length);
    std::unique_ptr<FileStream> CreateFileStream() const;
    bool AcquireBuffer(Chunk& chunk);
    void ReleaseBuffer(uint8_t* buffer);
    bool CheckLength();
    void FinishArchive();
    void Fail(const std::string& text);
    // Fails, stops the thread and gives the queued chunks back; false.
    bool FailAndStop(const std::string& text);
    void DiscardQueuedChunks();

    std::atomic<int> m_BuffersHeld{0};
    std::string m_CacheName;
    CacheVersion m_CacheVersion;
    int m_LevelsComplete = 0;
    int m_ReferenceCount = 0; // under the global archive mutex
    std::atomic<uint64_t> m_BytesConsumed{0};
    uint32_t m_CRC = 0;
    std::atomic<bool> m_Ready{false};
    std::atomic<bool> m_Stop{false};
    std::atomic<bool> m_DownloadComplete{false};
    std::atomic<bool> m_Finished{false};
    std::atomic<bool> m_Error{false};
    std::string m_ErrorText;
    ArchiveHeader m_Header;
    bool m_HeaderParsed = false;
    Thread m_Thread;
    std::unique_ptr<FileStream> m_FileStream; // replaced under the global archive mutex
    std::deque<Chunk> m_Chunks;
    std::mutex m_ChunkMutex;
    Semaphore m_ChunkArrived;  // a chunk was queued, the download completed, or stop
    Semaphore m_BufferFreed;   // a buffer was given back, or the archive failed
};

// Advances every live archive under the global archive mutex (main thread,
// once per frame, before the preload step).
void UpdateStreamedArchives();
// Engine clean-up: stops and joins every live archive's thread.
void StopAllStreamedArchives();
size_t GetLiveStreamedArchiveCount();
