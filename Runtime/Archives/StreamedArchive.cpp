/*
 * Moves a download through a bounded queue of chunks to a worker thread, which parses the header
 * and passes the payload to a file stream. Feed fills chunks on the caller's side; RunThread
 * drains them and ends through CheckLength and FinishArchive, or early on an error or a stop.
 * Update compares the stream's processed count with the header's level ends to decide when the
 * archive is ready. The worker takes the global mutex itself, so every join here happens with that
 * mutex released.
 */
#include "Runtime/Archives/StreamedArchive.h"

#include <algorithm>
#include <cstring>
#include <list>

#include "Runtime/Archives/ArchiveLimits.h"
#include "Runtime/Archives/ChunkBufferPool.h"
#include "Runtime/Archives/CompressedFileStream.h"
#include "Runtime/Archives/DiskCacheFileStreams.h"
#include "Runtime/Archives/UncompressedFileStream.h"
#include "Runtime/Foundation/Init/InitRegistry.h"

namespace
{
    std::mutex g_ArchivesLock;
    std::list<StreamedArchive*>* g_LiveArchives = nullptr; // made at start-up, freed at clean-up

    std::list<StreamedArchive*>& LiveArchives()
    {
        if (!g_LiveArchives)
            g_LiveArchives = new std::list<StreamedArchive*>();
        return *g_LiveArchives;
    }

    // The caller holds g_ArchivesLock. Removing an archive twice, or after clean-up has deleted
    // the list, does nothing, so Update, Release and the destructor can each call this.
    void RemoveLive(StreamedArchive* archive)
    {
        if (g_LiveArchives)
            g_LiveArchives->remove(archive);
    }

    void InitializeStreamedArchives(void*)
    {
        std::lock_guard lock(g_ArchivesLock);
        LiveArchives();
    }

    void CleanupStreamedArchives(void*)
    {
        StopAllStreamedArchives();
    }

    int g_Registered = RegisterInitAndCleanupStatic(0, InitializeStreamedArchives, CleanupStreamedArchives, 0, nullptr);

    // The error naming the first level that ends after `bound` bytes of
    // payload (`what` says where the bound comes from); empty when none does.
    std::string LevelBeyondPayload(const ArchiveHeader& header, uint64_t bound, const char* what)
    {
        for (size_t i = 0; i < header.levels.size(); ++i)
        {
            // A level may end exactly at the bound. With a bound of 900, an end of 900 passes and
            // 901 is reported, counting levels from 1.
            if (header.levels[i].payloadEnd > bound)
                return FormatArchiveText("Invalid Kyvex Web File (Level %zu ends after %u bytes of payload, but %s %llu).",
                                         i + 1, header.levels[i].payloadEnd, what,
                                         static_cast<unsigned long long>(bound));
        }
        return std::string();
    }

    // A level the header itself shows to lie: past the payload a stored
    // archive declares, or past the payload limit.
    std::string LevelBeyondDeclaredPayload(const ArchiveHeader& header)
    {
        // The complete file size counts stored bytes, so for a compressed archive it says nothing
        // about the decoded payload that level ends refer to. Those archives, and ones that give
        // no size, fall back to the general limit.
        if (!header.compressed && header.completeFileSize != 0)
        {
            // A size of 1000 with a 100-byte header declares 900 bytes. The min makes a size
            // smaller than the header declare 0 instead of wrapping round to a huge bound.
            const uint64_t declared = header.completeFileSize - std::min(header.completeFileSize, header.headerSize);
            return LevelBeyondPayload(header, declared, "the header declares");
        }
        return LevelBeyondPayload(header, GetStreamedArchiveLimits().maxPayloadSize, "the payload is limited to");
    }
}

StreamedArchive::StreamedArchive(const char* cacheName, CacheVersion cacheVersion, uint32_t crc)
    : m_CacheName(cacheName ? cacheName : ""), m_CacheVersion(cacheVersion), m_CRC(crc)
{
    m_Thread.SetName("WebStreamDecompression");
    m_Thread.SetPriority(kNormalPriority);
    // Started in the body because the queue, its mutex and the semaphores are declared after
    // m_Thread and would not yet exist while m_Thread is being initialized.
    m_Thread.Run(ThreadEntry, this);
    std::lock_guard lock(g_ArchivesLock);
    LiveArchives().push_back(this);
}

StreamedArchive::~StreamedArchive()
{
    // Joining first means that nothing else uses the stream or the queue while they are torn down
    // below.
    Stop();
    {
        std::lock_guard lock(g_ArchivesLock);
        RemoveLive(this);
        m_FileStream.reset();
    }
    DiscardQueuedChunks();
}

void StreamedArchive::Stop()
{
    m_Stop.store(true, std::memory_order_release);
    m_ChunkArrived.Signal();
    m_Thread.WaitForExit(false);
}

void StreamedArchive::Retain()
{
    std::lock_guard lock(g_ArchivesLock);
    ++m_ReferenceCount;
}

void StreamedArchive::Release()
{
    {
        std::lock_guard lock(g_ArchivesLock);
        // The count starts at 0, so creating an archive takes no reference: one Retain followed by
        // one Release destroys it.
        if (--m_ReferenceCount > 0)
            return;
        RemoveLive(this);
    }
    // Destruction joins the thread, which may itself wait for the global
    // archive mutex: it must not run under it.
    delete this;
}

bool StreamedArchive::AcquireBuffer(Chunk& chunk)
{
    // Reserves a place before taking a buffer. With 9 held the count becomes 10, is put back to 9,
    // and the caller sleeps until ReleaseBuffer or Fail signals; the error is looked at before
    // each sleep, so a failed archive cannot leave the feeder waiting.
    while (m_BuffersHeld.fetch_add(1) + 1 > kMaxArchiveBuffersHeld)
    {
        m_BuffersHeld.fetch_sub(1);
        if (HasError())
            return false;
        m_BufferFreed.WaitForSignal();
    }
    chunk.buffer = TakeChunkBuffer();
    chunk.fill = 0;
    return true;
}

void StreamedArchive::ReleaseBuffer(uint8_t* buffer)
{
    m_BuffersHeld.fetch_sub(1);
    GiveBackChunkBuffer(buffer);
    m_BufferFreed.Signal();
}

void StreamedArchive::Feed(const uint8_t* bytes, size_t length, bool lastCall)
{
    size_t offset = 0;
    while (offset < length)
    {
        Chunk chunk;
        {
            std::lock_guard lock(m_ChunkMutex);
            // A partly filled last chunk is taken out of the queue while it is topped up, so the
            // copy runs without the lock and the worker cannot see a half-written chunk. It
            // already has its buffer, so no new one is acquired.
            if (!m_Chunks.empty() && m_Chunks.back().fill < kArchiveChunkSize)
            {
                chunk = m_Chunks.back();
                m_Chunks.pop_back();
            }
        }
        if (!chunk.buffer && !AcquireBuffer(chunk))
            break;
        const size_t count = std::min(kArchiveChunkSize - chunk.fill, length - offset);
        std::memcpy(chunk.buffer + chunk.fill, bytes + offset, count);
        chunk.fill += count;
        offset += count;
        {
            std::lock_guard lock(m_ChunkMutex);
            m_Chunks.push_back(chunk);
        }
        m_ChunkArrived.Signal();
    }
    if (lastCall)
    {
        // Set only after the last chunk is queued; RunThread relies on this order.
        m_DownloadComplete.store(true, std::memory_order_release);
        m_ChunkArrived.Signal();
    }
}

void* StreamedArchive::ThreadEntry(void* archive)
{
    static_cast<StreamedArchive*>(archive)->RunThread();
    return nullptr;
}

// Feeding 300 KiB makes two full 128 KiB chunks and one of 44 KiB. The first two can be taken at
// once, the third only when the download is complete, since until then Feed may still add to it.
bool StreamedArchive::TakeChunk(Chunk& chunk, bool downloadComplete)
{
    std::lock_guard lock(m_ChunkMutex);
    // While the download runs only full chunks are processed.
    if (m_Chunks.empty() || (!downloadComplete && m_Chunks.front().fill < kArchiveChunkSize))
        return false;
    chunk = m_Chunks.front();
    m_Chunks.pop_front();
    return true;
}

// Stop is looked at before each chunk, and the file stream looks at it
// after each output block, so a stop waits for one block at most.
void StreamedArchive::RunThread()
{
    while (!m_Stop.load(std::memory_order_acquire))
    {
        // Must be read before the queue is looked at. If it is true, every chunk is already queued
        // and an empty queue really is the end; read afterwards, it could hide a last chunk that
        // arrived in between.
        const bool complete = m_DownloadComplete.load(std::memory_order_acquire);
        Chunk chunk;
        if (!TakeChunk(chunk, complete))
        {
            if (!complete)
            {
                m_ChunkArrived.WaitForSignal();
                continue;
            }
            if (CheckLength())
                FinishArchive();
            return;
        }
        const bool processed = ProcessChunk(chunk);
        ReleaseBuffer(chunk.buffer);
        if (!processed)
            return;
    }
    // Reached only through a stop seen at the top of the loop; the failure paths have already
    // aborted their stream.
    std::lock_guard lock(g_ArchivesLock);
    if (m_FileStream)
        m_FileStream->Abort();
}

bool StreamedArchive::ProcessChunk(const Chunk& chunk)
{
    const uint8_t* bytes = chunk.buffer;
    size_t length = chunk.fill;
    if (!m_HeaderParsed)
    {
        // The header must lie wholly within the first chunk: a parse that needs more bytes fails
        // the archive and is not retried with the next chunk.
        if (ParseArchiveHeader(m_Header, bytes, bytes + length) != kArchiveHeaderRead)
            return FailAndStop("Invalid Kyvex Web File (Can't parse header).");
        const std::string lie = LevelBeyondDeclaredPayload(m_Header);
        if (!lie.empty())
            return FailAndStop(lie);
        bytes += m_Header.headerSize;
        length -= m_Header.headerSize;
        m_HeaderParsed = true;
    }
    return ProcessWithFileStream(bytes, length);
}

std::unique_ptr<FileStream> StreamedArchive::CreateFileStream() const
{
    std::unique_ptr<FileStream> stream;
    if (m_Header.compressed)
    {
        if (m_CacheName.empty())
            stream = std::make_unique<CompressedFileStreamMemory>();
        else
            stream = std::make_unique<CompressedFileStreamDiskCache>(m_CacheName, m_CacheVersion);
    }
    else
    {
        std::unique_ptr<UncompressedFileStream> stored;
        if (m_CacheName.empty())
            stored = std::make_unique<UncompressedFileStream>();
        else
            stored = std::make_unique<UncompressedFileStreamDiskCache>(m_CacheName, m_CacheVersion);
        stored->SetExpectedLength(m_Header.completeFileSize, m_Header.headerSize);
        stream = std::move(stored);
    }
    stream->expectedCRC = m_CRC;
    // The stream watches this archive's own flag, so it must not outlive the archive.
    stream->SetStopRequest(&m_Stop);
    return stream;
}

bool StreamedArchive::ProcessWithFileStream(const uint8_t* bytes, size_t length)
{
    bool madeNow = false;
    if (!m_FileStream)
    {
        std::lock_guard lock(g_ArchivesLock);
        m_FileStream = CreateFileStream();
        madeNow = true;
    }
    m_FileStream->Process(bytes, length);
    if (!m_FileStream->HasError())
    {
        m_BytesConsumed += length;
        return true;
    }
    // A cache stream that fails on its first chunk (no space, no folder)
    // gives way to an in-memory one, so the download still yields a bundle.
    if (madeNow && !m_CacheName.empty())
    {
        m_FileStream->Abort();
        std::lock_guard lock(g_ArchivesLock);
        m_FileStream.reset();
        m_CacheName.clear();
        m_FileStream = CreateFileStream();
        m_FileStream->Process(bytes, length);
        if (!m_FileStream->HasError())
        {
            m_BytesConsumed += length;
            return true;
        }
    }
    Fail(m_FileStream->errorText);
    m_FileStream->Abort();
    return false;
}

bool StreamedArchive::FailAndStop(const std::string& text)
{
    Fail(text);
    m_Stop.store(true, std::memory_order_release);
    // Gives back only what is queued. The chunk being processed still belongs to RunThread, which
    // releases it after ProcessChunk returns.
    DiscardQueuedChunks();
    return false;
}

void StreamedArchive::Fail(const std::string& text)
{
    if (!HasError())
        m_ErrorText = text;
    m_Error.store(true, std::memory_order_release);
    m_BufferFreed.Signal();
}

bool StreamedArchive::CheckLength()
{
    // A download that ends without delivering any bytes never makes a stream, so it fails here
    // too.
    if (HasError() || (m_FileStream && m_FileStream->GetProcessedSize() == m_FileStream->GetTotalSize()))
        return true;
    Fail("Bad file length.");
    m_Finished.store(true, std::memory_order_release);
    if (m_FileStream)
        m_FileStream->Abort();
    return false;
}

// Every level must end within the payload that arrived, or the archive
// could never count it complete.
void StreamedArchive::FinishArchive()
{
    if (m_FileStream)
    {
        // Finish can itself set an error, so the stream is asked again before the levels are
        // checked.
        m_FileStream->Finish();
        if (m_FileStream->HasError())
            Fail(m_FileStream->errorText);
    }
    if (!HasError())
    {
        const uint64_t processed = m_FileStream ? m_FileStream->GetProcessedSize() : 0;
        const std::string lie = LevelBeyondPayload(m_Header, processed, "the archive holds");
        if (!lie.empty())
            Fail(lie);
    }
    // Published last, so whoever sees the archive finished also sees any error set above.
    m_Finished.store(true, std::memory_order_release);
}

void StreamedArchive::DiscardQueuedChunks()
{
    std::deque<Chunk> chunks;
    {
        std::lock_guard lock(m_ChunkMutex);
        // Swapping the queue out lets the buffers be released without holding the chunk mutex.
        chunks.swap(m_Chunks);
    }
    for (const Chunk& chunk : chunks)
        ReleaseBuffer(chunk.buffer);
}

bool StreamedArchive::IsDone() const
{
    if (HasError())
        return true;
    // Without a CRC, the needed levels are enough while the download still runs. With one, the
    // archive must be finished first. Ready is set by Update, so a finished archive may stay not
    // done until the next call.
    if (m_CRC == 0 || IsFinished())
        return IsReady();
    return false;
}

void StreamedArchive::Update()
{
    // The stream is created under the global mutex after the header was parsed, so finding it here
    // means m_Header can be read.
    if (HasError() || !m_FileStream)
        return;
    const int count = static_cast<int>(m_Header.levels.size());
    int complete = m_LevelsComplete;
    const uint64_t processed = m_FileStream->GetProcessedSize();
    // With level ends of 400 and 900 and 500 bytes processed, one level is complete. Counting
    // stops at the first level not reached.
    while (complete < count && processed >= m_Header.levels[complete].payloadEnd)
        ++complete;
    // Cached files are usable only once they have moved into the cache.
    if (m_FileStream->IsDiskCacheKind() && !IsFinished())
        return;
    m_LevelsComplete = complete;
    // An archive that needs no level (or has none) is ready as well.
    m_Ready.store(uint32_t(complete) >= m_Header.levelsNeeded, std::memory_order_release);
    if (complete >= count)
        RemoveLive(this);
}

void StreamedArchive::WaitForCompletion()
{
    m_Thread.WaitForExit(false);
    std::lock_guard lock(g_ArchivesLock);
    Update();
}

void UpdateStreamedArchives()
{
    std::lock_guard lock(g_ArchivesLock);
    if (!g_LiveArchives)
        return;
    // Update may take the archive out of the list.
    for (auto it = g_LiveArchives->begin(); it != g_LiveArchives->end();)
    {
        // Advancing before the call keeps the iterator valid, as removing a list element
        // invalidates only iterators to that element.
        StreamedArchive* archive = *it++;
        archive->Update();
    }
}

void StopAllStreamedArchives()
{
    std::list<StreamedArchive*> archives;
    {
        std::lock_guard lock(g_ArchivesLock);
        if (g_LiveArchives)
            archives = *g_LiveArchives;
    }
    for (StreamedArchive* archive : archives)
        archive->Stop();
    std::lock_guard lock(g_ArchivesLock);
    delete g_LiveArchives;
    g_LiveArchives = nullptr;
}

size_t GetLiveStreamedArchiveCount()
{
    std::lock_guard lock(g_ArchivesLock);
    return g_LiveArchives ? g_LiveArchives->size() : 0;
}
