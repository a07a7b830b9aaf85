#pragma once
// BlockReader: the read cursor under the stream and safe readers. It copies
// values from the current block by pointer arithmetic and asks its block source
// only at block borders. It guards the byte range of the object being read:
// the first read outside it logs the corrupted-file message once, and every
// later slow-path read yields zeros without moving.
// Lifecycle: InitRead, reads, EndRead; one block is locked in between. When
// the source's bytes can be addressed at once (memory, a mapped file) and the
// range lies inside one block, that block is used where it lies without
// asking the source to lock it: one range check per object, none per value.
// Single-threaded. Does not own the source or the resource images.
#include "Runtime/Serialize/Cache/CacheReaderBase.h"
#include "Runtime/Serialize/Cache/ResourceImage.h"

#include <cstring>

class BlockReader
{
public:
    BlockReader()
        : m_Current(nullptr), m_BlockBegin(nullptr), m_BlockEnd(nullptr), m_Cacher(nullptr), m_BlockIndex(-1),
          m_Locked(false), m_BlockSize(1), m_RangeBegin(0), m_RangeEnd(0), m_OutOfBounds(false), m_ActiveImage(nullptr),
          m_Images{}
    {
    }
    ~BlockReader() { Unlock(); }
    BlockReader(const BlockReader&) = delete;
    BlockReader& operator=(const BlockReader&) = delete;

    void InitRead(CacheReaderBase& cacher, size_t position, size_t size) { InitRead(cacher, ViewOf(cacher), position, size); }
    // The same with the source's view already at hand (it must be the source's own).
    void InitRead(CacheReaderBase& cacher, const CacheReaderView& view, size_t position, size_t size)
    {
        Unlock();
        m_Cacher = &cacher;
        m_BlockSize = view.blockSize;
        m_RangeBegin = position;
        m_RangeEnd = position + size;
        const size_t block = view.BlockOf(position);
        const size_t blockStart = block * m_BlockSize;
        // The range inside one block of addressable bytes: that block where
        // it lies, cut at the range end, as a lock would hand it out.
        if (view.bytes != nullptr && m_RangeEnd - blockStart <= m_BlockSize && m_RangeEnd <= view.length && size != 0)
        {
            UInt8* bytes = const_cast<UInt8*>(view.bytes); // only read through
            m_BlockIndex = static_cast<SInt64>(block);
            m_BlockBegin = bytes + blockStart;
            m_BlockEnd = bytes + m_RangeEnd;
            m_Current = bytes + position;
            return;
        }
        InitLocked(block);
    }
    size_t EndRead() // the final position
    {
        size_t position = GetPosition();
        Unlock();
        return position;
    }

    size_t GetPosition() const { return (m_Current - m_BlockBegin) + m_BlockIndex * m_BlockSize; }
    void SetPosition(size_t position);

    void Read(void* destination, size_t n)
    {
        if (m_Current + n <= m_BlockEnd)
        {
            std::memcpy(destination, m_Current, n);
            m_Current += n;
            return;
        }
        ReadSlow(destination, n);
    }

    template<class T>
    void ReadValue(T& value) { Read(&value, sizeof(T)); }

    // n bytes at an absolute stream position; the cursor may move.
    void ReadAt(size_t position, void* destination, size_t n);

    void ReadAcrossBlocks(void* destination, size_t n);
    void Skip(size_t n)
    {
        if (n <= static_cast<size_t>(m_BlockEnd - m_Current))
            m_Current += n;
        else
            SetPosition(GetPosition() + n);
    }
    void Align()
    {
        size_t offset = m_Current - m_BlockBegin;
        Skip(((offset + 3) & ~size_t(3)) - offset);
    }

    // Bytes still inside the object's range from the current position.
    size_t RemainingInRange() const;
    size_t RangeBegin() const { return m_RangeBegin; }
    size_t RangeEnd() const { return m_RangeEnd; }
    bool IsOutOfBounds() const { return m_OutOfBounds; }
    // Report the stream as corrupted (once) without reading: used when a stored
    // count or size cannot fit in the bytes left.
    void ReportCorrupted() { CheckBounds(m_RangeEnd, 1); }
    // Reports the stream as corrupted (once) and ends the read: every later
    // read yields zero bytes and moves nothing.
    void StopAsCorrupted()
    {
        ReportCorrupted();
        m_BlockEnd = m_Current;
    }
    CacheReaderBase* GetCacher() const { return m_Cacher; }

    // Resource images: a class routine activates one before an array whose
    // bytes live in it; the array transfer clears it again.
    void SetResourceImages(ResourceImage* const images[kResourceImageCount])
    {
        for (int i = 0; i < kResourceImageCount; ++i)
            m_Images[i] = images ? images[i] : nullptr;
    }
    bool ActivateResourceImage(ResourceImageGroup group);
    void ClearActiveResourceImage() { m_ActiveImage = nullptr; }
    ResourceImage* GetActiveResourceImage() const { return m_ActiveImage; }
    // Pointer to [offset, offset + size) of the active image; null (logged) when
    // there is none or the range lies outside the image.
    const UInt8* GetResourceImageData(UInt64 offset, UInt64 size);

private:
    void ReadSlow(void* destination, size_t n);
    bool CheckBounds(size_t position, size_t n);
    // Whether [position, position + n) ends at or before `end`, without the
    // sum wrapping around for a hostile position or size.
    static bool FitsBefore(size_t position, size_t n, size_t end) { return n <= end && position <= end - n; }
    void LockAt(size_t blockIndex);
    // InitRead's other half: lock the range's first block and cut it at the range end.
    void InitLocked(size_t blockIndex);
    void Unlock()
    {
        if (m_Locked)
            m_Cacher->UnlockBlock(static_cast<size_t>(m_BlockIndex));
        m_Locked = false;
        m_BlockIndex = -1;
    }

    UInt8* m_Current;
    UInt8* m_BlockBegin;
    UInt8* m_BlockEnd;
    CacheReaderBase* m_Cacher;
    SInt64 m_BlockIndex; // -1 when no block is in use
    bool m_Locked;       // the block in use was locked through the source
    size_t m_BlockSize;
    size_t m_RangeBegin, m_RangeEnd; // absolute positions this reader may touch
    bool m_OutOfBounds;
    ResourceImage* m_ActiveImage;
    ResourceImage* m_Images[kResourceImageCount];
};

// BlockWriter: the write cursor under the stream writer. Lifecycle: InitWrite,
// writes, FinishWriting; one block is locked in between. Single-threaded.
class BlockWriter
{
public:
    BlockWriter() : m_Current(nullptr), m_BlockBegin(nullptr), m_BlockEnd(nullptr), m_BlockIndex(-1), m_Cacher(nullptr) {}

    void InitWrite(CacheWriterBase& cacher);
    bool FinishWriting();

    void Write(const void* source, size_t n)
    {
        if (m_Current + n < m_BlockEnd)
        {
            std::memcpy(m_Current, source, n);
            m_Current += n;
            return;
        }
        WriteSlow(source, n);
    }
    template<class T>
    void WriteValue(const T& value) { Write(&value, sizeof(T)); }

    void WriteAcrossBlocks(const void* source, size_t n);
    void Align();
    size_t GetPosition() const { return (m_Current - m_BlockBegin) + m_BlockIndex * m_Cacher->GetBlockSize(); }

private:
    void WriteSlow(const void* source, size_t n);

    UInt8* m_Current;
    UInt8* m_BlockBegin;
    UInt8* m_BlockEnd;
    SInt64 m_BlockIndex;
    CacheWriterBase* m_Cacher;
};
