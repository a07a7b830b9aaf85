/*
 * Reads and writes a reference-counted MemoryFileData through one position. Read and Write pass
 * m_Position to ReadAt and WriteAt, which move it, so a positioned call also shifts where the next
 * plain one starts. After Close the data is gone and reads, writes and truncation answer false.
 */
#include "Runtime/Files/Memory/MemoryFile.h"

MemoryFile::MemoryFile(MemoryFileData* data, FileOpenMode mode)
    : m_Data(data)
    , m_Mode(mode)
{
    // Given data gains a reference and new data is kept as created, so Close releases once in both
    // cases.
    if (m_Data)
        m_Data->AddRef();
    else
        m_Data = new MultiBlocksMemoryFileData();
}

MemoryFile::~MemoryFile()
{
    Close();
}

bool MemoryFile::Close()
{
    if (m_Data)
        m_Data->Release();
    m_Data = nullptr;
    return true;
}

bool MemoryFile::ReadAt(uint64_t position, uint64_t size, void* buffer, uint64_t* read)
{
    if (read)
        *read = 0;
    if (!m_Data || (m_Mode != kFileModeRead && m_Mode != kFileModeReadWrite))
        return false;
    // At or past the end the read succeeds with 0 bytes and the position stays.
    if (position >= m_Data->Size())
        return true;
    const uint64_t count = m_Data->Read(position, size, buffer);
    if (read)
        *read = count;
    m_Position = position + count;
    return true;
}

bool MemoryFile::Read(uint64_t size, void* buffer, uint64_t* read)
{
    return ReadAt(m_Position, size, buffer, read);
}

bool MemoryFile::WriteAt(uint64_t position, uint64_t size, const void* data, uint64_t* written)
{
    if (written)
        *written = 0;
    if (!m_Data || m_Mode == kFileModeRead)
        return false;
    const uint64_t count = m_Data->Write(position, size, data);
    if (written)
        *written = count;
    m_Position = position + count;
    return true;
}

bool MemoryFile::Write(uint64_t size, const void* data, uint64_t* written)
{
    return WriteAt(m_Position, size, data, written);
}

bool MemoryFile::Seek(int64_t offset, FileOrigin origin)
{
    const uint64_t size = Size();
    uint64_t target;
    // From the end the offset counts backwards: size 10 and offset 3 give 7. Negative offsets rely
    // on unsigned wrap-around: position 5 with -3 gives 2, while position 2 with -3 becomes huge
    // and fails the check below.
    switch (origin)
    {
        case kFileOriginEnd: target = size - uint64_t(offset); break;
        case kFileOriginCurrent: target = m_Position + uint64_t(offset); break;
        default: target = uint64_t(offset); break;
    }
    if (target > size)
        return false;
    m_Position = target;
    return true;
}

bool MemoryFile::Truncate(uint64_t size)
{
    if (!m_Data || m_Mode == kFileModeRead)
        return false;
    // The position stays put and may now lie past the end, where reads yield 0 bytes.
    m_Data->Resize(size);
    return true;
}

uint64_t MemoryFile::Size() const
{
    return m_Data ? m_Data->Size() : 0;
}
