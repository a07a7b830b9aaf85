#include "Runtime/Serialize/Cache/BlockReader.h"

#include "Runtime/Serialize/SerializeLog.h"

#include <algorithm>

void BlockReader::LockAt(size_t blockIndex)
{
    m_Cacher->LockBlock(blockIndex, m_BlockBegin, m_BlockEnd);
    m_BlockIndex = static_cast<SInt64>(blockIndex);
    m_Locked = true;
}

void BlockReader::InitLocked(size_t blockIndex)
{
    LockAt(blockIndex);
    // Only the first block is cut at the range end; later blocks are used
    // whole and the caller checks the final size.
    const size_t blockStart = blockIndex * m_BlockSize;
    if (m_RangeEnd - blockStart < static_cast<size_t>(m_BlockEnd - m_BlockBegin))
        m_BlockEnd = m_BlockBegin + (m_RangeEnd - blockStart);
    m_Current = m_BlockBegin + std::min(m_RangeBegin - blockStart, static_cast<size_t>(m_BlockEnd - m_BlockBegin));
}

bool BlockReader::CheckBounds(size_t position, size_t n)
{
    if (m_OutOfBounds)
        return false;
    const size_t end = std::min(m_Cacher->GetStreamLength(), m_RangeEnd);
    bool inside = FitsBefore(position, n, end) && position >= m_RangeBegin;
    if (!inside)
    {
        SerializeLogError("The file '" + m_Cacher->GetStreamName() +
                          "' is corrupted! Remove it and launch kyvex again!\n[Position out of bounds!]",
                          kSerializeLogModeCorruption);
        m_OutOfBounds = true;
    }
    return inside;
}

void BlockReader::SetPosition(size_t position)
{
    if (!CheckBounds(position, 0))
        return;
    size_t block = position / m_BlockSize;
    if (static_cast<SInt64>(block) != m_BlockIndex)
    {
        Unlock();
        LockAt(block);
    }
    m_Current = m_BlockBegin + (position - block * m_BlockSize);
}

void BlockReader::ReadSlow(void* destination, size_t n)
{
    UInt8* out = static_cast<UInt8*>(destination);
    size_t position = GetPosition();
    if (!CheckBounds(position, n))
    {
        std::memset(out, 0, n);
        return;
    }
    size_t intoBlock = position % m_BlockSize;
    if (intoBlock != 0)
    {
        size_t first = std::min(n, m_BlockSize - intoBlock);
        ReadAcrossBlocks(out, first);
        out += first;
        n -= first;
        position += first;
    }
    size_t wholeBlocks = n == 0 ? 0 : (std::min(m_Cacher->GetStreamLength(), position + n) - position) / m_BlockSize;
    if (wholeBlocks > 0)
    {
        size_t bytes = wholeBlocks * m_BlockSize;
        m_Cacher->ReadUncached(out, position, bytes);
        out += bytes;
        n -= bytes;
        position += bytes;
        SetPosition(position);
    }
    while (n > 0)
    {
        size_t piece = std::min(n, m_BlockSize);
        ReadAcrossBlocks(out, piece);
        out += piece;
        n -= piece;
    }
}

void BlockReader::ReadAcrossBlocks(void* destination, size_t n)
{
    UInt8* out = static_cast<UInt8*>(destination);
    size_t position = GetPosition();
    if (!CheckBounds(position, n))
    {
        std::memset(out, 0, n);
        return;
    }
    SetPosition(position);
    size_t available = m_BlockEnd - m_Current;
    if (n <= available)
    {
        std::memcpy(out, m_Current, n);
        m_Current += n;
        return;
    }
    std::memcpy(out, m_Current, available);
    SetPosition(position + n);
    std::memcpy(out + available, m_BlockBegin, n - available);
}

void BlockReader::ReadAt(size_t position, void* destination, size_t n)
{
    size_t blockStart = static_cast<size_t>(m_BlockIndex) * m_BlockSize;
    if (m_BlockIndex >= 0 && position >= blockStart &&
        FitsBefore(position - blockStart, n, static_cast<size_t>(m_BlockEnd - m_BlockBegin)) &&
        position >= m_RangeBegin && FitsBefore(position, n, m_RangeEnd))
    {
        std::memcpy(destination, m_BlockBegin + (position - blockStart), n);
        return;
    }
    if (!CheckBounds(position, n))
    {
        std::memset(destination, 0, n);
        return;
    }
    SetPosition(position);
    Read(destination, n);
}

size_t BlockReader::RemainingInRange() const
{
    size_t position = GetPosition();
    size_t end = std::min(m_RangeEnd, m_Cacher->GetStreamLength());
    return position < end ? end - position : 0;
}

bool BlockReader::ActivateResourceImage(ResourceImageGroup group)
{
    m_ActiveImage = m_Images[group];
    return m_ActiveImage != nullptr;
}

const UInt8* BlockReader::GetResourceImageData(UInt64 offset, UInt64 size)
{
    // A streamed image keeps no bytes: it answers like a missing one.
    if (m_ActiveImage == nullptr || m_ActiveImage->GetBytes() == nullptr || offset > m_ActiveImage->GetSize() ||
        size > m_ActiveImage->GetSize() - offset)
    {
        SerializeLogError("Resource image for '" + m_Cacher->GetStreamName() + "' couldn't be loaded!");
        return nullptr;
    }
    return m_ActiveImage->GetBytes() + offset;
}

// ---- writer -----------------------------------------------------------------

void BlockWriter::InitWrite(CacheWriterBase& cacher)
{
    m_Cacher = &cacher;
    m_BlockIndex = 0;
    cacher.LockBlock(0, m_BlockBegin, m_BlockEnd);
    m_Current = m_BlockBegin;
}

bool BlockWriter::FinishWriting()
{
    size_t position = GetPosition();
    m_Cacher->UnlockBlock(static_cast<size_t>(m_BlockIndex));
    m_BlockIndex = -1;
    return m_Cacher->FinishWriting(position);
}

void BlockWriter::WriteSlow(const void* source, size_t n)
{
    const UInt8* in = static_cast<const UInt8*>(source);
    const size_t blockSize = m_Cacher->GetBlockSize();
    while (n > 0)
    {
        size_t piece = std::min(n, blockSize);
        WriteAcrossBlocks(in, piece);
        in += piece;
        n -= piece;
    }
}

void BlockWriter::WriteAcrossBlocks(const void* source, size_t n)
{
    const size_t blockSize = m_Cacher->GetBlockSize();
    if (n > blockSize)
        return;
    const UInt8* in = static_cast<const UInt8*>(source);
    size_t fits = std::min(n, static_cast<size_t>(m_BlockEnd - m_Current));
    std::memcpy(m_Current, in, fits);
    m_Current += fits;
    if (m_Current == m_BlockEnd)
    {
        m_Cacher->UnlockBlock(static_cast<size_t>(m_BlockIndex));
        ++m_BlockIndex;
        m_Cacher->LockBlock(static_cast<size_t>(m_BlockIndex), m_BlockBegin, m_BlockEnd);
        m_Current = m_BlockBegin;
    }
    std::memcpy(m_Current, in + fits, n - fits);
    m_Current += n - fits;
}

void BlockWriter::Align()
{
    static const UInt8 zeros[4] = {};
    size_t offset = m_Current - m_BlockBegin;
    Write(zeros, ((offset + 3) & ~size_t(3)) - offset);
}
