/*
 * Keeps one file open through a heap-held entry and accessor, and derives the running position
 * from the byte counts that the accessor reports. Open drops whatever was open before, and when
 * the accessor refuses it ends through Close, so a failed File holds neither entry nor accessor.
 * Without an accessor, reads give 0 bytes and writes give false.
 */
#include "Runtime/Files/VFS/File.h"

#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/Foundation/Threads/Thread.h"

namespace
{
    constexpr int kOpenAttempts = 5;
    constexpr double kOpenRetryPause = 0.2; // seconds
    constexpr int kCloseFailedLine = 406;
    constexpr int kModeError = 1;
}

File::~File()
{
    Close();
}

// Unlike Close, this ignores a failing close without logging and sets the position back to 0.
void File::Reset()
{
    if (m_Accessor)
        m_Accessor->Close();
    m_Accessor.reset();
    m_Entry.reset();
    m_Position = 0;
}

bool File::Open(const std::string& path, FileOpenMode mode, int flags)
{
    return Open(FileEntry(path), mode, flags);
}

bool File::Open(const FileEntry& entry, FileOpenMode mode, int flags)
{
    Reset();
    // A path that resolved to no handler (too long) has nothing to open or close.
    if (!entry.handler)
        return false;
    m_Entry = std::make_unique<FileEntry>(entry);
    m_Accessor = std::make_unique<FileAccessor>();
    const int attempts = (flags & kFileOpenRetry) ? kOpenAttempts : 1;
    for (int attempt = 0; attempt < attempts; ++attempt)
    {
        // Pauses before each retry but not after the last attempt, so five attempts wait 4 × 0.2 =
        // 0.8 s.
        if (attempt > 0)
            Thread::Sleep(kOpenRetryPause);
        if (m_Accessor->Open(*m_Entry, mode, 0))
            return true;
    }
    Close();
    return false;
}

bool File::Close()
{
    bool closed = true;
    if (m_Accessor && !m_Accessor->Close())
    {
        // Must run before the entry is released below, because the message takes its path from it.
        LogMessage((std::string("Closing file ") + m_Entry->GetPath()).c_str(), 0, "", kCloseFailedLine, kModeError, 0);
        closed = false;
    }
    m_Accessor.reset();
    m_Entry.reset();
    userValue = 0;
    return closed;
}

// The accessor's success flag is dropped, so callers recognise an error or the end of the file by
// a count below the requested size.
uint64_t File::Read(void* buffer, uint64_t size)
{
    uint64_t read = 0;
    if (m_Accessor)
        m_Accessor->Read(size, buffer, &read);
    m_Position += read;
    return read;
}

uint64_t File::ReadAt(uint64_t position, void* buffer, uint64_t size)
{
    uint64_t read = 0;
    if (m_Accessor)
        m_Accessor->ReadAt(position, size, buffer, &read);
    m_Position = position + read;
    return read;
}

bool File::Write(const void* buffer, uint64_t size)
{
    uint64_t written = 0;
    const bool ok = m_Accessor && m_Accessor->Write(size, buffer, &written);
    m_Position += written;
    return ok && written == size;
}

// A partial write still moves the position, to the end of the bytes that were written, although
// the result is false.
bool File::WriteAt(uint64_t position, const void* buffer, uint64_t size)
{
    uint64_t written = 0;
    const bool ok = m_Accessor && m_Accessor->WriteAt(position, size, buffer, &written);
    m_Position = position + written;
    return ok && written == size;
}
