#pragma once
// File streams of "KyvexRaw" archives: the payload is stored, and is copied
// into the bundle's files in pieces of at most 256 KiB. The in-memory kind
// makes each memory file at its final size before writing it;
// UncompressedFileStreamDiskCache (DiskCacheFileStreams.h) writes into a
// temporary download-cache folder instead.
//
// Threading: see FileStream.

#include <atomic>

#include "Runtime/Archives/ArchiveFileWriter.h"
#include "Runtime/Archives/FileStream.h"

class UncompressedFileStream : public FileStream, protected ArchiveFileWriter::Hooks
{
public:
    UncompressedFileStream() : m_Writer(*this, *this) {}

    void Process(const uint8_t* bytes, size_t length) override;
    void Finish() override;
    void Abort() override { m_Aborted = true; }
    FileStreamKind GetKind() const override { return kFileStreamStoredMemory; }
    // The expected length once known; an archive that does not record its
    // size (version 1) expects exactly what arrives.
    uint64_t GetTotalSize() const override;
    uint64_t GetProcessedSize() const override { return m_ProcessedSize.load(std::memory_order_acquire); }

    // complete file size − header size; 0 complete size: not recorded.
    void SetExpectedLength(uint32_t completeFileSize, uint32_t headerSize);

protected:
    virtual bool CompleteCache() { return true; }
    virtual void Write(const uint8_t* bytes, size_t length);
    bool PrepareFolder(std::string& folder) override;
    bool CreateMemoryFile(const std::string& path, uint64_t size) override;
    bool CreatesMemoryFiles() const override { return true; }

    ArchiveFileWriter m_Writer;

private:
    uint64_t PayloadBound() const;

    uint64_t m_TotalSize = 0;
    bool m_TotalKnown = false;
    std::atomic<uint64_t> m_ProcessedSize{0};
    bool m_Aborted = false;
};
