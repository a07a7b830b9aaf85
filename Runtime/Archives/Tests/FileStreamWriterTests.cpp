/*
 * Feeds whole payloads to the compressed and stored file streams and compares the files that come
 * out, byte for byte, with those given to ArchiveBuilder. Run parses the archive header, passes
 * the rest to Process in pieces and calls Finish; a few tests call Process themselves to stop
 * short of that. Failures show up as text in the stream's errorText, so most tests check that
 * first and then read the files through their entries' locations. Further tests cover CRC checks,
 * size limits, a stop request, surplus bytes and the lifetime of the files in memory. The last one
 * checks how LzmaAllocate lends its shared block.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include "Runtime/Archives/ArchiveHeader.h"
#include "Runtime/Archives/ArchiveLimits.h"
#include "Runtime/Archives/CompressedFileStream.h"
#include "Runtime/Archives/LzmaAllocator.h"
#include "Runtime/Archives/Tests/ArchiveBuilder.h"
#include "Runtime/Archives/UncompressedFileStream.h"
#include "Runtime/Files/Tests/FilesTestSupport.h"
#include "Runtime/Files/VFS/FileFunctions.h"
#include "Runtime/Foundation/Hash/CRC32.h"

namespace
{
    // Counts the writer's calls per file (records what each block wrote).
    class RecordingCompressedStream : public CompressedFileStreamMemory
    {
    public:
        std::vector<size_t> blocks;
        void WriteDecompressed(size_t length) override
        {
            blocks.push_back(length);
            CompressedFileStreamMemory::WriteDecompressed(length);
        }
    };

    class StoredStream : public UncompressedFileStream
    {
    };

    // Asks itself to stop while its first block is written.
    class StopsDuringTheFirstBlock : public RecordingCompressedStream
    {
    public:
        // m_Stop's initialiser runs before this body, so the flag is already false when its
        // address is handed over.
        StopsDuringTheFirstBlock() { SetStopRequest(&m_Stop); }
        void WriteDecompressed(size_t length) override
        {
            // Set before the write, to show that the block in hand is still written in full and
            // only the next one is skipped.
            m_Stop.store(true);
            RecordingCompressedStream::WriteDecompressed(length);
        }

    private:
        std::atomic<bool> m_Stop{false};
    };

    class FileStreamWriterTest : public FilesTest
    {
    protected:
        // Feeds the archive's payload (after its header) in pieces, then finishes.
        static void Run(FileStream& stream, const std::vector<uint8_t>& archive, size_t piece = 1 << 20)
        {
            ArchiveHeader header;
            ASSERT_EQ(ParseArchiveHeader(header, archive.data(), archive.data() + archive.size()), kArchiveHeaderRead);
            // Stored data carries no size of its own, so the stream must learn from the header
            // where to end. A compressed stream reads its size from the LZMA header instead.
            if (auto* stored = dynamic_cast<UncompressedFileStream*>(&stream))
                stored->SetExpectedLength(header.completeFileSize, header.headerSize);
            for (size_t offset = header.headerSize; offset < archive.size(); offset += piece)
                stream.Process(archive.data() + offset, std::min(piece, archive.size() - offset));
            stream.Finish();
        }

        static std::string Contents(const FileStreamEntry& entry)
        {
            std::string text;
            EXPECT_TRUE(ReadStringFromFile(&text, entry.location)) << entry.location;
            return text;
        }

        static std::string Text(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

        // Same order as the directory; an empty file adds nothing to the CRC.
        static uint32_t CrcOfFiles(const ArchiveBuilder& builder)
        {
            uint32_t crc = CRC32Begin();
            for (const ArchiveBuilderFile& file : builder.files)
                crc = CRC32Update(crc, file.bytes.data(), file.bytes.size());
            return CRC32End(crc);
        }
    };

    ArchiveBuilder ThreeFiles()
    {
        ArchiveBuilder builder;
        // One file spans several output blocks, one is empty, and one small file in a subfolder
        // follows the empty one, so a writer that stumbles over zero bytes would spoil the third.
        builder.files = {{"archive/CAB-0f3a", TestBytes(700000, 1)}, {"empty.txt", {}}, {"sub/tail.bin", TestBytes(1000, 2)}};
        return builder;
    }
}

TEST_F(FileStreamWriterTest, CompressedFilesComeOutExactAcrossBlocks)
{
    const ArchiveBuilder builder = ThreeFiles();
    // All input at once: 700,000 + directory bytes come out as three output
    // blocks; in 4 KiB pieces: as many small blocks as the input allows.
    for (size_t piece : {size_t(1) << 20, size_t(4096)})
    {
        RecordingCompressedStream stream;
        stream.expectedCRC = CrcOfFiles(builder);
        Run(stream, builder.Build(), piece);
        ASSERT_EQ(stream.errorText, "");
        EXPECT_EQ(stream.GetProcessedSize(), stream.GetTotalSize());
        if (piece > 4096)
        {
            // A block is 262,144 bytes. Two of them cover 524,288, and the remaining 176,712 bytes
            // plus the directory fit into a third.
            ASSERT_EQ(stream.blocks.size(), 3u);
            EXPECT_EQ(stream.blocks[0], kArchiveOutputBlockSize);
        }
        ASSERT_EQ(stream.entries.size(), 3u);
        // The folder takes the last part of the bundle file's name, and the entry's whole relative
        // path is kept below it.
        EXPECT_EQ(stream.entries[0].location, "mem:/CAB-0f3a/archive/CAB-0f3a");
        for (size_t i = 0; i < 3; ++i)
            EXPECT_EQ(Contents(stream.entries[i]), Text(builder.files[i].bytes)) << piece << " " << i;
    }
}

TEST_F(FileStreamWriterTest, DirectorySplitOverTwoBlocksIsReadWithTheSecond)
{
    ArchiveBuilder builder;
    // The names alone come to over 238 bytes each, so 1200 of them exceed 285,000 bytes and cannot
    // fit into one block of 262,144.
    for (int i = 0; i < 1200; ++i)
        builder.files.push_back({"folder/" + std::string(230, char('a' + i % 26)) + std::to_string(i), {uint8_t(i), 7}});
    // Takes off the contents, 1200 files of two bytes, so that the directory by itself is known to
    // cross the block border.
    ASSERT_GT(builder.Payload().size() - 2400, kArchiveOutputBlockSize);
    RecordingCompressedStream stream;
    Run(stream, builder.Build());
    // After the first block the directory is incomplete; the text this causes must be gone once
    // the second has been read.
    ASSERT_EQ(stream.errorText, "");
    EXPECT_EQ(stream.blocks.size(), 2u);
    ASSERT_EQ(stream.entries.size(), 1200u);
    EXPECT_EQ(Contents(stream.entries[0]), Text(builder.files[0].bytes));
    EXPECT_EQ(Contents(stream.entries[1199]), Text(builder.files[1199].bytes));
}

TEST_F(FileStreamWriterTest, StoredFilesComeOutExactAtTheirFinalSize)
{
    ArchiveBuilder builder = ThreeFiles();
    builder.compressed = false;
    StoredStream stream;
    stream.expectedCRC = CrcOfFiles(builder);
    // The first file starts after the directory and is 700,000 bytes long, so it is spread over
    // eight pieces of 100,000, and the eighth also holds the third file.
    Run(stream, builder.Build(), 100000);
    ASSERT_EQ(stream.errorText, "");
    EXPECT_EQ(stream.GetKind(), kFileStreamStoredMemory);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(Contents(stream.entries[i]), Text(builder.files[i].bytes)) << i;
}

TEST_F(FileStreamWriterTest, NonZeroHighSizeBytesDecodeTheSame)
{
    ArchiveBuilder builder = ThreeFiles();
    // Sets the upper half of the eight-byte size in the LZMA header. Were it used, the size would
    // be far over the payload limit and the archive refused, so only the lower 32 bits may count.
    builder.lzmaSizeHighBytes = 0xDEADBEEF;
    RecordingCompressedStream stream;
    Run(stream, builder.Build());
    ASSERT_EQ(stream.errorText, "");
    EXPECT_EQ(Contents(stream.entries[2]), Text(builder.files[2].bytes));
}

TEST_F(FileStreamWriterTest, CrcIsCheckedOnlyWhenGiven)
{
    const ArchiveBuilder builder = ThreeFiles();
    RecordingCompressedStream unchecked;
    Run(unchecked, builder.Build());
    EXPECT_EQ(unchecked.errorText, "");
    // Without an expected value the CRC is not even computed.
    EXPECT_EQ(unchecked.runningCRC, 0u);

    RecordingCompressedStream wrong;
    wrong.expectedCRC = 0xABCDEF;
    Run(wrong, builder.Build());
    EXPECT_EQ(wrong.errorText, FormatArchiveText("CRC Mismatch. Provided abcdef, calculated %x from downloaded data. "
                                                 "Will not load AssetBundle",
                                                 CrcOfFiles(builder)));
}

TEST_F(FileStreamWriterTest, LzmaHeaderFailuresCarryTheirTexts)
{
    // The LZMA header is five property bytes and an eight-byte size, 13 in all. The first piece
    // must hold it whole, as the stream does not wait for the rest.
    const std::vector<uint8_t> shortHeader = {0x5d, 0, 0, 1, 0};
    RecordingCompressedStream tooShort;
    tooShort.Process(shortHeader.data(), shortHeader.size());
    EXPECT_EQ(tooShort.errorText, "Invalid Kyvex Web File (LZMA header to short, got 5, needed 13).");

    std::vector<uint8_t> badProps(13, 0);
    // In LZMA the first property byte must be below 9 * 5 * 5 = 225; 0xE1 is exactly 225, the
    // smallest value refused. The error text shows all five property bytes in hex.
    badProps[0] = 0xE1;
    RecordingCompressedStream refused;
    refused.Process(badProps.data(), badProps.size());
    EXPECT_EQ(refused.errorText,
              "Invalid Kyvex Web File (Couldn't Decode LZMA Header, Error 8, props: e100000000)");
}

TEST_F(FileStreamWriterTest, CorruptDataFailsDecompression)
{
    std::vector<uint8_t> archive = ThreeFiles().Build();
    ArchiveHeader header;
    ParseArchiveHeader(header, archive.data(), archive.data() + archive.size());
    // Starting 40 bytes in leaves the 13-byte LZMA header whole, so the failure comes from
    // decoding the data and not from the header check.
    for (size_t i = header.headerSize + 40; i < archive.size(); i += 7)
        archive[i] ^= 0x5A;
    RecordingCompressedStream stream;
    Run(stream, archive);
    EXPECT_EQ(stream.errorText, "Invalid Kyvex Web File (Decompression Failure).");
}

// A small download must not make the engine allocate gigabytes.
TEST_F(FileStreamWriterTest, DeclaredSizesAndDictionariesBeyondTheLimitsAreRefused)
{
    const StreamedArchiveLimits saved = GetStreamedArchiveLimits();
    ArchiveBuilder bomb = ThreeFiles();
    // Only the declared size is huge; it must be refused from the header alone, before any output
    // exists.
    bomb.lzmaDeclaredSize = 0xFFFFFFFFu;
    RecordingCompressedStream bombStream;
    Run(bombStream, bomb.Build());
    EXPECT_EQ(bombStream.errorText,
              "Invalid Kyvex Web File (Payload of 4294967295 bytes exceeds the limit of 1073741824).");

    ArchiveBuilder bigDictionary = ThreeFiles();
    bigDictionary.lzmaDictionarySize = 64 << 20;
    // Lowers the dictionary limit to 16 MiB, below the 64 MiB the archive asks for. Fields not
    // named in the braces fall back to their defaults, so the saved limits have to be put back
    // right after the run.
    SetStreamedArchiveLimits({saved.maxPayloadSize, 16 << 20});
    RecordingCompressedStream dictionaryStream;
    Run(dictionaryStream, bigDictionary.Build());
    SetStreamedArchiveLimits(saved);
    EXPECT_EQ(dictionaryStream.errorText.rfind("Invalid Kyvex Web File (Couldn't Decode LZMA Header, Error 6, props: ", 0),
              0u) << dictionaryStream.errorText;

    ArchiveBuilder stored = ThreeFiles();
    stored.compressed = false;
    // Run hands this size to SetExpectedLength. Less the header it is still close to 4 GiB, well
    // over the 1 GiB limit.
    stored.completeFileSize = 0xFFFFFFF0u;
    StoredStream storedStream;
    Run(storedStream, stored.Build());
    EXPECT_NE(storedStream.errorText.find("exceeds the limit"), std::string::npos) << storedStream.errorText;
}

// 4 MiB of zeros come from a few hundred input bytes: one Process call
// would decode sixteen blocks, but a stop ends it after the block in hand.
TEST_F(FileStreamWriterTest, StopEndsProcessingWithinOneBlock)
{
    ArchiveBuilder builder;
    builder.files = {{"CAB-zeros", std::vector<uint8_t>(4 << 20)}};
    const std::vector<uint8_t> archive = builder.Build();
    ArchiveHeader header;
    ASSERT_EQ(ParseArchiveHeader(header, archive.data(), archive.data() + archive.size()), kArchiveHeaderRead);
    StopsDuringTheFirstBlock stream;
    // Called directly, without Finish, because the stream is left partly processed on purpose.
    stream.Process(archive.data() + header.headerSize, archive.size() - header.headerSize);
    // A stop is not a failure, so it leaves no error text.
    EXPECT_EQ(stream.errorText, "");
    EXPECT_EQ(stream.blocks.size(), 1u);
    EXPECT_EQ(stream.GetProcessedSize(), kArchiveOutputBlockSize);
}

TEST_F(FileStreamWriterTest, StoredBytesBeyondTheExpectedLengthAreLoggedAndDropped)
{
    ArchiveBuilder builder = ThreeFiles();
    builder.compressed = false;
    std::vector<uint8_t> archive = builder.Build();
    const size_t expected = archive.size();
    // The header was built before the extra bytes were added, so it still declares the shorter
    // length.
    archive.resize(expected + 300000, 0x11);
    StoredStream stream;
    // Pieces of 131,072: the one crossing the end is still taken, the later ones are dropped.
    Run(stream, archive, 131072);
    // The payload ends a little past 701,000. The sixth piece covers 655,360 to 786,432 and
    // crosses that end; the seventh and eighth lie wholly beyond it.
    EXPECT_TRUE(LoggedContains("Processing more than expected, "));
    EXPECT_GT(stream.GetProcessedSize(), stream.GetTotalSize());
    EXPECT_EQ(stream.errorText, "");
    EXPECT_EQ(Contents(stream.entries[0]), Text(builder.files[0].bytes));
}

TEST_F(FileStreamWriterTest, InMemoryFilesDisappearWithTheirStream)
{
    const ArchiveBuilder builder = ThreeFiles();
    std::string location;
    {
        RecordingCompressedStream stream;
        Run(stream, builder.Build());
        // Copied out, because the entries are gone once the stream leaves this block.
        location = stream.entries[0].location;
        EXPECT_TRUE(IsFileCreated(location));
    }
    EXPECT_FALSE(FileOrDirectoryExists(location));
    // The folder goes too, which leaves its name free for the next stream with the same bundle
    // file.
    EXPECT_FALSE(FileOrDirectoryExists("mem:/CAB-0f3a"));
}

TEST(LzmaAllocator, OneSharedDictionaryBlockIsLentAtATime)
{
    void* first = LzmaAllocate(kLzmaSharedBlockSize);
    // The shared block is already lent out, so this request has to get memory of its own.
    void* second = LzmaAllocate(kLzmaSharedBlockSize);
    EXPECT_NE(first, second);
    LzmaFree(first);
    void* again = LzmaAllocate(kLzmaSharedBlockSize);
    // The block returned first is lent again although second is still held, so freeing one must
    // not depend on the other.
    EXPECT_EQ(again, first);
    LzmaFree(again);
    LzmaFree(second);
}
