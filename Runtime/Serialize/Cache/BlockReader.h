#pragma once
// BlockReader: the read cursor under the stream and safe readers. It copies
// values from the current block by pointer arithmetic and asks its block source
// only at block borders. It guards the byte range of the object being read:
// the first read outside it logs the corrupted-file message once, and every
// later slow-path read yields zeros without moving.
// Lifecycle: InitRead, reads, EndRead; one block is locked in between.
// Single-threaded. Does not own the source or the resource images.
#include "Runtime/Serialize/Cache/CacheReaderBase.h"
#include "Runtime/Serialize/Cache/ResourceImage.h"

#include <cstring>

class BlockReader
{
public:
    BlockReader();
    ~BlockReader();
    BlockReader(const BlockReader&) = delete;
    BlockReader& operator=(const BlockReader&) = delete;

    void InitRead(CacheReaderBase& cacher, size_t position, size_t size);
    size_t EndRead(); // the final position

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
    void Skip(size_t n);
    void Align();

    // Bytes still inside the object's range from the current position.
    size_t RemainingInRange() const;
    size_t RangeBegin() const { return m_RangeBegin; }
    size_t RangeEnd() const { return m_RangeEnd; }
    bool IsOutOfBounds() const { return m_OutOfBounds; }
    // Report the stream as corrupted (once) without reading: used when a stored
    // count or size cannot fit in the bytes left.
    void ReportCorrupted() { CheckBounds(m_RangeEnd, 1); }
    CacheReaderBase* GetCacher() const { return m_Cacher; }

    // Resource images: a class routine activates one before an array whose
    // bytes live in it; the array transfer clears it again.
    void SetResourceImages(ResourceImage* const images[kResourceImageCount]);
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
    void Unlock();

    UInt8* m_Current;
    UInt8* m_BlockBegin;
    UInt8* m_BlockEnd;
    CacheReaderBase* m_Cacher;
    SInt64 m_BlockIndex; // -1 when no block is locked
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
