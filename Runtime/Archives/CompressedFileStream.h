#pragma once
// File streams of "KyvexWeb" archives: the payload is one LZMA stream with
// a 13-byte header (5 property bytes, then the decoded size as 8 bytes
// little-endian of which the low 4 count). It is decoded through liblzma's
// raw LZMA1 decoder in output blocks of 256 KiB, each handed to the writer
// before the next is decoded.
//
// CompressedFileStreamMemory puts the bundle's files into a folder of the
// in-memory file system; CompressedFileStreamDiskCache (DiskCacheFileStreams.h)
// into a temporary download-cache folder that moves into place at the end.
//
// Threading: see FileStream. Owns the decoder and its output block.

#include <lzma.h>

#include <atomic>
#include <memory>

#include "Runtime/Archives/ArchiveFileWriter.h"
#include "Runtime/Archives/FileStream.h"

constexpr size_t kLzmaHeaderSize = 13;
constexpr size_t kArchiveOutputBlockSize = 262144;

class CompressedFileStream : public FileStream
{
public:
    CompressedFileStream();
    ~CompressedFileStream() override;

    void Process(const uint8_t* bytes, size_t length) override;
    void Finish() override;
    void Abort() override;
    uint64_t GetTotalSize() const override { return m_TotalSize; }
    uint64_t GetProcessedSize() const override { return m_ProcessedSize.load(std::memory_order_acquire); }

    // Hands the first `length` bytes of the output block to the writer.
    virtual void WriteDecompressed(size_t length) = 0;

    // Reads the LZMA header from the first bytes and sets up the decoder;
    // answers the bytes it used (13), or 0 with the error text set.
    size_t ReadLzmaHeader(const uint8_t* bytes, size_t length);

protected:
    virtual bool CompleteCache() { return true; }
    const uint8_t* OutputBlock() const { return m_OutputBlock.get(); }
    void FreeDecoder();

private:
    void Decode(const uint8_t* bytes, size_t length);

    bool m_DecoderReady = false;
    lzma_stream m_Decoder = LZMA_STREAM_INIT;
    uint64_t m_TotalSize = 0;
    std::atomic<uint64_t> m_ProcessedSize{0};
    std::unique_ptr<uint8_t[]> m_OutputBlock;
    bool m_Aborted = false;
};

class CompressedFileStreamMemory : public CompressedFileStream, protected ArchiveFileWriter::Hooks
{
public:
    CompressedFileStreamMemory() : m_Writer(*this, *this) {}

    void Finish() override;
    FileStreamKind GetKind() const override { return kFileStreamCompressedMemory; }
    void WriteDecompressed(size_t length) override;

protected:
    bool PrepareFolder(std::string& folder) override;
    ArchiveFileWriter m_Writer;
};
