#include "Runtime/Serialize/Cache/FileCacherRead.h"

#include "Runtime/Serialize/SerializeLog.h"

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

FileCacherRead::FileCacherRead(const std::string& path, size_t blockSize)
    : m_Path(path), m_File(-1), m_BlockSize(blockSize), m_FileSize(0), m_BlockReadCount(0)
{
    m_File = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat info;
    if (m_File >= 0 && ::fstat(m_File, &info) == 0)
        m_FileSize = static_cast<size_t>(info.st_size);
    for (Slot& slot : m_Slots)
        slot.buffer.resize(blockSize);
}

FileCacherRead::~FileCacherRead()
{
    if (m_File >= 0)
        ::close(m_File);
}

static size_t ReadFully(int file, UInt8* destination, size_t size, size_t position)
{
    size_t done = 0;
    while (file >= 0 && done < size)
    {
        ssize_t got = ::pread(file, destination + done, size - done, static_cast<off_t>(position + done));
        if (got <= 0)
            break;
        done += static_cast<size_t>(got);
    }
    std::memset(destination + done, 0, size - done);
    return done;
}

void FileCacherRead::Fill(Slot& slot, size_t block)
{
    slot.block = static_cast<SInt64>(block);
    slot.readSize = 0;
    size_t offset = block * m_BlockSize;
    if (offset >= m_FileSize)
        return;
    slot.readSize = std::min(m_BlockSize, m_FileSize - offset);
    ReadFully(m_File, slot.buffer.data(), slot.readSize, offset);
    ++m_BlockReadCount;
}

void FileCacherRead::LockBlock(size_t index, UInt8*& begin, UInt8*& end)
{
    Slot* taken = nullptr;
    for (Slot& slot : m_Slots)
        if (slot.block == static_cast<SInt64>(index))
            taken = &slot;
    if (taken == nullptr)
    {
        taken = m_Slots[1].locked ? &m_Slots[0] : &m_Slots[1];
        Fill(*taken, index);
    }
    Slot& other = taken == &m_Slots[0] ? m_Slots[1] : m_Slots[0];
    if (!other.locked && other.block != static_cast<SInt64>(index + 1) && (index + 1) * m_BlockSize < m_FileSize)
        Fill(other, index + 1);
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
    ReadFully(m_File, static_cast<UInt8*>(destination), size, position);
}
