/*
 * Decodes an LZMA payload piece by piece: the first Process call reads the LZMA header and sets up
 * the decoder, then input runs through it one output block at a time. The processed size is also
 * the payload offset of the next block, so it moves on only after the block has been handed over.
 * While an error is set or after an abort, Process returns at once. Finish completes the cache
 * before it frees the decoder.
 */
#include "Runtime/Archives/CompressedFileStream.h"

#include "Runtime/Archives/ArchiveLimits.h"
#include "Runtime/Archives/LzmaAllocator.h"
#include "Runtime/Files/VFS/FileSystem.h"

CompressedFileStream::CompressedFileStream() = default;

CompressedFileStream::~CompressedFileStream()
{
    FreeDecoder();
}

void CompressedFileStream::FreeDecoder()
{
    if (m_DecoderReady)
        lzma_end(&m_Decoder);
    m_DecoderReady = false;
    m_OutputBlock.reset();
}

size_t CompressedFileStream::ReadLzmaHeader(const uint8_t* bytes, size_t length)
{
    // The header must arrive whole in the first piece; a shorter one is an error, not a wait for
    // more.
    if (length < kLzmaHeaderSize)
    {
        SetError(FormatArchiveText("Invalid Kyvex Web File (LZMA header to short, got %d, needed %d).",
                                   static_cast<int>(length), static_cast<int>(kLzmaHeaderSize)));
        return 0;
    }
    uint32_t size = 0;
    // Bytes 5 to 8, lowest first: 00 00 10 00 gives 0x00100000, which is 1048576 bytes.
    for (int i = 0; i < 4; ++i)
        size |= uint32_t(bytes[5 + i]) << (8 * i);

    if (size > GetStreamedArchiveLimits().maxPayloadSize)
    {
        SetError(PayloadLimitText(size));
        return 0;
    }
    lzma_filter filters[2] = {{LZMA_FILTER_LZMA1EXT, nullptr}, {LZMA_VLI_UNKNOWN, nullptr}};
    lzma_ret result = lzma_properties_decode(&filters[0], GetLzmaAllocator(), bytes, 5);
    if (result == LZMA_OK)
    {
        lzma_options_lzma* options = static_cast<lzma_options_lzma*>(filters[0].options);
        options->ext_flags = LZMA_LZMA1EXT_ALLOW_EOPM;
        // The known size lets the decoder end without an end marker; the flag above also accepts a
        // stream that has one.
        options->ext_size_low = size;
        options->ext_size_high = 0;
        // The dictionary size comes from the download: refuse one beyond the limit.
        if (lzma_raw_decoder_memusage(filters) > GetStreamedArchiveLimits().maxDecoderMemory)
            result = LZMA_MEMLIMIT_ERROR;
        else
            result = lzma_raw_decoder(&m_Decoder, filters);
        // The decoder does not need the options once it is set up, and the refused path frees them
        // here too.
        LzmaFree(options);
    }
    if (result != LZMA_OK)
    {
        SetError(FormatArchiveText(
            "Invalid Kyvex Web File (Couldn't Decode LZMA Header, Error %d, props: %02x%02x%02x%02x%02x)",
            static_cast<int>(result), bytes[0], bytes[1], bytes[2], bytes[3], bytes[4]));
        return 0;
    }
    m_Decoder.allocator = GetLzmaAllocator();
    m_DecoderReady = true;
    m_TotalSize = size;
    m_OutputBlock.reset(new uint8_t[kArchiveOutputBlockSize]);
    return kLzmaHeaderSize;
}

void CompressedFileStream::Process(const uint8_t* bytes, size_t length)
{
    if (m_Aborted || HasError())
        return;
    if (!m_DecoderReady)
    {
        const size_t used = ReadLzmaHeader(bytes, length);
        if (used == 0)
            return;
        bytes += used;
        length -= used;
    }
    Decode(bytes, length);
}

void CompressedFileStream::Decode(const uint8_t* bytes, size_t length)
{
    m_Decoder.next_in = bytes;
    m_Decoder.avail_in = length;
    while (!HasError() && !StopRequested())
    {
        const uint64_t processed = m_ProcessedSize.load(std::memory_order_relaxed);
        // The last block is cut to what is left: given enough input, 600000 bytes come out as
        // 262144, 262144 and 75712. Once the total is reached, wanted is 0 and further input is
        // ignored.
        const uint64_t wanted = std::min<uint64_t>(kArchiveOutputBlockSize, m_TotalSize - processed);
        if (wanted == 0)
            return;
        m_Decoder.next_out = m_OutputBlock.get();
        m_Decoder.avail_out = wanted;
        const lzma_ret result = lzma_code(&m_Decoder, LZMA_RUN);
        if (result != LZMA_OK && result != LZMA_STREAM_END)
        {
            SetError("Invalid Kyvex Web File (Decompression Failure).");
            return;
        }
        const size_t produced = wanted - m_Decoder.avail_out;
        // No output means the input is used up or the stream has ended; looping until then drains
        // what the decoder still holds.
        if (produced == 0)
            return;
        WriteDecompressed(produced);
        m_ProcessedSize.store(processed + produced, std::memory_order_release);
    }
}

void CompressedFileStream::Finish()
{
    // When the cache step fails, the decoder stays until Abort or destruction.
    if (!m_Aborted && !HasError() && CompleteCache())
        FreeDecoder();
}

void CompressedFileStream::Abort()
{
    m_Aborted = true;
    FreeDecoder();
}

void CompressedFileStreamMemory::Finish()
{
    // The directory and CRC are checked before CompleteCache, so a payload that fails them does
    // not reach the final cache folder.
    if (!m_Writer.CheckComplete())
        return;
    CompressedFileStream::Finish();
}

void CompressedFileStreamMemory::WriteDecompressed(size_t length)
{
    m_Writer.Write(GetProcessedSize(), OutputBlock(), length, GetTotalSize());
}

bool CompressedFileStreamMemory::PrepareFolder(std::string& folder)
{
    return PrepareMemoryArchiveFolder(*this, folder);
}
