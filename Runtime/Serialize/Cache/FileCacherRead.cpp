#include "Runtime/Serialize/Cache/FileCacherRead.h"

#include "Runtime/Files/VFS/FileFunctions.h"
#include "Runtime/Files/VFS/FileSystem.h"
#include "Runtime/Serialize/SerializeLog.h"

#include <algorithm>
#include <cstring>
#include <mutex>

namespace
{
// Starts the file-system registry and the read thread unless the engine's
// start-up already did; cachers may be made on several loading threads.
void EnsureFileServices()
{
    static std::mutex startLock;
    std::lock_guard<std::mutex> lock(startLock);
    if (GetFileSystem() == nullptr)
        CreateFileSystem();
    if (GetAsyncReadManager() == nullptr)
        CreateAsyncReadManager();
}

// Hands the command to the read thread; without one (cleaned up while this
// cacher lived) the read fails at once instead of waiting forever.
void Request(AsyncReadCommand& command)
{
    if (GetAsyncReadManager() != nullptr)
        AsyncReadRequest(command);
    else
        command.status = kAsyncReadFailed;
}

void WaitDone(AsyncReadCommand& command)
{
    if (GetAsyncReadManager() != nullptr)
        AsyncReadWaitDone(command);
}

// The failed read's bytes are undefined: hand out zeros so the parser sees
// a wrong size rather than stale data, and say what failed.
void ReportFailedRead(const AsyncReadCommand& command)
{
    SerializeLogError(SerializeFormat("Reading %llu bytes at position %llu of '%s' failed",
                                      static_cast<unsigned long long>(command.size),
                                      static_cast<unsigned long long>(command.offset), command.path.c_str()));
    std::memset(command.destination, 0, command.size);
}

void PrepareRead(AsyncReadCommand& command, const std::string& path, void* destination, size_t position,
                 size_t size)
{
    command.path = path;
    command.destination = destination;
    command.offset = position;
    command.size = size;
}
}

void* FileCacherRead::operator new(size_t size)
{
    return KYVEX_MALLOC_ALIGNED(kMemFile, size, alignof(FileCacherRead));
}

void FileCacherRead::operator delete(void* pointer) noexcept
{
    FreeMemoryNoexcept(pointer, kMemFile);
}

FileCacherRead::FileCacherRead(const std::string& path, size_t blockSize)
    : m_BlockSize(blockSize), m_FileSize(0), m_Exists(false), m_MapTried(false), m_UsedReadThread(false), m_BlockReadCount(0)
{
    EnsureFileServices();
    m_Path = ToAbsoluteFilePath(path);
    m_Exists = IsFileCreated(m_Path);
    if (m_Exists)
        m_FileSize = static_cast<size_t>(GetFileLength(m_Path));
    for (Slot& slot : m_Slots)
        slot.buffer.resize_uninitialized(blockSize);
}

FileCacherRead::~FileCacherRead()
{
    for (Slot& slot : m_Slots)
        if (slot.inFlight)
            WaitDone(slot.command);
    if (m_UsedReadThread && GetAsyncReadManager() != nullptr)
        AsyncReadCloseFile(m_Path);
}

void FileCacherRead::TryMap()
{
    m_MapTried = true;
    if (m_Exists && m_FileSize > 0)
        m_Mapped.Map(m_Path, m_FileSize);
}

FileCacherRead::Slot* FileCacherRead::FindSlot(size_t block)
{
    for (Slot& slot : m_Slots)
        if (slot.block == static_cast<SInt64>(block) && !slot.failed)
            return &slot;
    return nullptr;
}

FileCacherRead::Slot& FileCacherRead::TakeSlot()
{
    // The last free slot; when both are busy, the first once its read is done.
    for (int i = 1; i >= 0; --i)
        if (!m_Slots[i].inFlight && !m_Slots[i].locked)
            return m_Slots[i];
    FinishBlockRead(m_Slots[0]);
    return m_Slots[0];
}

void FileCacherRead::StartBlockRead(Slot& slot, size_t block)
{
    slot.block = static_cast<SInt64>(block);
    slot.failed = false;
    slot.readSize = 0;
    size_t offset = block * m_BlockSize;
    if (offset >= m_FileSize)
        return;
    slot.readSize = std::min(m_BlockSize, m_FileSize - offset);
    PrepareRead(slot.command, m_Path, slot.buffer.data(), offset, slot.readSize);
    slot.inFlight = true;
    m_UsedReadThread = true;
    ++m_BlockReadCount;
    Request(slot.command);
}

void FileCacherRead::FinishBlockRead(Slot& slot)
{
    if (!slot.inFlight)
        return;
    WaitDone(slot.command);
    slot.inFlight = false;
    if (slot.command.status != kAsyncReadDone)
    {
        ReportFailedRead(slot.command);
        // Handed out zero-filled this once; the next lock of the block reads again.
        slot.failed = true;
    }
}

void FileCacherRead::LockBlock(size_t index, UInt8*& begin, UInt8*& end)
{
    if (const UInt8* mapped = Mapped())
    {
        // Readers only read through the pointers; the mapping is read-only.
        UInt8* bytes = const_cast<UInt8*>(mapped);
        const size_t offset = std::min(index * m_BlockSize, m_FileSize);
        begin = bytes + offset;
        end = bytes + offset + std::min(m_BlockSize, m_FileSize - offset);
        return;
    }
    Slot* taken = FindSlot(index);
    if (taken == nullptr)
    {
        taken = &TakeSlot();
        StartBlockRead(*taken, index);
    }
    Slot& other = taken == &m_Slots[0] ? m_Slots[1] : m_Slots[0];
    size_t next = index + 1;
    if (!other.inFlight && !other.locked && other.block != static_cast<SInt64>(next) && next * m_BlockSize < m_FileSize)
        StartBlockRead(other, next);
    FinishBlockRead(*taken);
    taken->locked = true;
    begin = taken->buffer.data();
    end = begin + taken->readSize;
}

void FileCacherRead::UnlockBlock(size_t index)
{
    for (Slot& slot : m_Slots)
        if (slot.block == static_cast<SInt64>(index))
            slot.locked = false;
}

void FileCacherRead::ReadUncached(void* destination, size_t position, size_t size)
{
    if (m_FileSize < position || m_FileSize - position < size)
        SerializeLogError("m_FileSize - position < size", kSerializeLogModeCorruption);
    else if (const UInt8* mapped = Mapped())
    {
        std::memcpy(destination, mapped + position, size);
        return;
    }
    m_UsedReadThread = true;
    PrepareRead(m_UncachedCommand, m_Path, destination, position, size);
    Request(m_UncachedCommand);
    WaitDone(m_UncachedCommand);
    if (m_UncachedCommand.status != kAsyncReadDone)
        ReportFailedRead(m_UncachedCommand);
}
