/*
 * Runs StreamedArchive through whole, partial and spoiled downloads and checks its state, error
 * text, memory files and buffer counts. ArchiveBuilder produces the bytes, HeldArchive keeps one
 * reference for the length of a scope, and Feed hands the bytes over while a thread decodes them.
 * Tests that send the final batch then call WaitForCompletion; tests that leave the download open
 * poll with WaitUntil instead, because the state they look for appears on the other thread at no
 * fixed moment.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <thread>

#include "Runtime/Archives/ChunkBufferPool.h"
#include "Runtime/Archives/CompressedFileStream.h"
#include "Runtime/Archives/StreamedArchive.h"
#include "Runtime/Archives/Tests/ArchiveBuilder.h"
#include "Runtime/Files/Tests/FilesTestSupport.h"
#include "Runtime/Files/VFS/FileFunctions.h"
#include "Runtime/Files/VFS/FileSystem.h"
#include "Runtime/Foundation/Hash/CRC32.h"

namespace
{
    // The condition is tested before the clock, so one that already holds returns without
    // sleeping. After ten seconds the result is false, which lets the calling ASSERT_TRUE fail the
    // test instead of hanging it. The steady clock keeps the deadline unaffected by changes to the
    // system time.
    bool WaitUntil(const std::function<bool()>& condition)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!condition())
        {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    // An archive held by the test as a download would hold it.
    struct HeldArchive
    {
        explicit HeldArchive(uint32_t crc = 0, const char* cacheName = nullptr)
            : archive(new StreamedArchive(cacheName, CacheVersion{}, crc))
        {
            // This Retain pairs with the Release in the destructor, so the end of the enclosing
            // scope is where a test lets go of its archive.
            archive->Retain();
        }
        ~HeldArchive() { archive->Release(); }
        StreamedArchive* operator->() const { return archive; }
        StreamedArchive* archive;
    };

    // The batch size must be above zero or the offset would never advance. Only the call that
    // reaches the end passes true as its last argument: 250,000 bytes in batches of 100,000 go out
    // as 100,000, 100,000 and 50,000, the third one flagged. An empty vector makes no call at all,
    // so no end is signalled.
    void FeedAll(StreamedArchive* archive, const std::vector<uint8_t>& bytes, size_t batch)
    {
        for (size_t offset = 0; offset < bytes.size(); offset += batch)
        {
            const size_t length = std::min(batch, bytes.size() - offset);
            archive->Feed(bytes.data() + offset, length, offset + length == bytes.size());
        }
    }

    // A failed read is reported with the path but does not stop the test; the caller then compares
    // whatever text there is.
    std::string FileText(const FileStreamEntry& entry)
    {
        std::string text;
        EXPECT_TRUE(ReadStringFromFile(&text, entry.location)) << entry.location;
        return text;
    }

    // The first file spans several 131,072-byte chunks and the second fits well within one, so a
    // test sees both a file cut by chunk borders and one that shares a chunk.
    ArchiveBuilder Bundle(bool compressed)
    {
        ArchiveBuilder builder;
        builder.compressed = compressed;
        builder.files = {{"archive/CAB-0f3a", TestBytes(400000, 3)}, {"archive/CAB-0f3a.resS", TestBytes(5000, 4)}};
        return builder;
    }

    class StreamedArchiveTest : public FilesTest
    {
    protected:
        void TearDown() override
        {
            // The update goes before the base class tear-down, while the file set-up of the
            // fixture still exists.
            UpdateStreamedArchives();
            FilesTest::TearDown();
        }
    };
}

TEST_F(StreamedArchiveTest, BundleFilesArriveInMemoryAndLeaveWithTheArchive)
{
    // Compressed and stored archives must give identical results, so both go through the same
    // checks.
    for (bool compressed : {true, false})
    {
        const ArchiveBuilder builder = Bundle(compressed);
        // Declared outside the inner scope so that the path can still be looked up once the
        // archive has been released.
        std::string location;
        {
            HeldArchive archive;
            FeedAll(archive.archive, builder.Build(), 16384);
            archive->WaitForCompletion();
            ASSERT_EQ(archive->GetErrorText(), "") << compressed;
            EXPECT_TRUE(archive->IsFinished());
            EXPECT_TRUE(archive->IsReady());
            EXPECT_TRUE(archive->IsDone());
            // The builder is left with its own level settings here, and they amount to one level.
            EXPECT_EQ(archive->GetLevelsComplete(), 1);
            FileStream* stream = archive->GetFileStream();
            ASSERT_EQ(stream->entries.size(), 2u);
            location = stream->entries[1].location;
            // The folder below mem:/ takes the CAB name, and the entry keeps its own path inside
            // it, including the archive/ part.
            EXPECT_EQ(location, "mem:/CAB-0f3a/archive/CAB-0f3a.resS");
            for (size_t i = 0; i < 2; ++i)
                EXPECT_EQ(FileText(stream->entries[i]),
                          std::string(builder.files[i].bytes.begin(), builder.files[i].bytes.end()));
        }
        // The inner scope has dropped the test's reference by now, and the memory file must have
        // gone with it.
        EXPECT_FALSE(FileOrDirectoryExists(location));
        // Returned buffers may stay pooled for reuse, so the check is an upper limit and not zero.
        EXPECT_LE(GetPooledChunkBufferCount(), kChunkBufferPoolMaximum);
    }
}

// 300,000 bytes make two full chunks, which are processed at once, and a
// partial one of 37,856 that waits for the next batch to fill it.
TEST_F(StreamedArchiveTest, OnlyFullChunksAreProcessedWhileTheDownloadRuns)
{
    ArchiveBuilder builder = Bundle(false);
    const std::vector<uint8_t> bytes = builder.Build();
    // GetBytesConsumed counts payload without the header, so each expected count below subtracts
    // the header size from the chunk total.
    const uint32_t headerSize = builder.Header(0).size();
    HeldArchive archive;
    archive->Feed(bytes.data(), 300000, false);
    ASSERT_TRUE(WaitUntil([&] { return archive->GetBytesConsumed() == 2 * kArchiveChunkSize - headerSize; }));
    // The buffer still held is the one with the 37,856 bytes left over from 300,000 − 262,144.
    EXPECT_EQ(archive->GetBuffersHeld(), 1);
    // These 93,216 bytes bring the partial chunk to exactly 131,072, so the third chunk is
    // processed although the end has not been signalled, and no buffer stays behind.
    archive->Feed(bytes.data() + 300000, 3 * kArchiveChunkSize - 300000, false);
    ASSERT_TRUE(WaitUntil([&] { return archive->GetBytesConsumed() == 3 * kArchiveChunkSize - headerSize; }));
    EXPECT_EQ(archive->GetBuffersHeld(), 0);
    // The remainder is shorter than a chunk; the final flag is what gets it processed.
    archive->Feed(bytes.data() + 3 * kArchiveChunkSize, bytes.size() - 3 * kArchiveChunkSize, true);
    archive->WaitForCompletion();
    EXPECT_EQ(archive->GetErrorText(), "");
    EXPECT_TRUE(archive->IsDone());
}

TEST_F(StreamedArchiveTest, HeaderOutsideTheFirstChunkFailsAndFeedingStops)
{
    ArchiveBuilder builder = Bundle(true);
    // The padding alone is longer than the 131,072-byte first chunk, so the header cannot be
    // completed from that chunk.
    builder.paddingAfterHeader = 140000;
    HeldArchive archive;
    // Far more than nine buffers: feeding must give up rather than wait.
    const std::vector<uint8_t> bytes = builder.Build();
    std::vector<uint8_t> longer(bytes);
    longer.resize(3 << 20, 0);
    // At 3 MiB this is 24 chunks in a single call. That the call returns is part of the test: a
    // feeder still waiting for a free buffer after the failure would hang here.
    archive->Feed(longer.data(), longer.size(), false);
    // The end was never signalled, so the test polls; a failure alone has to make the archive
    // done.
    ASSERT_TRUE(WaitUntil([&] { return archive->IsDone(); }));
    EXPECT_EQ(archive->GetErrorText(), "Invalid Kyvex Web File (Can't parse header).");
    // The stream is made from a parsed header, so a header that fails leaves none.
    EXPECT_EQ(archive->GetFileStream(), nullptr);
    EXPECT_LE(archive->GetBuffersHeld(), kMaxArchiveBuffersHeld);
}

TEST_F(StreamedArchiveTest, ArchiveErrorsKeepTheFirstText)
{
    struct Case
    {
        const char* what;
        // Receives both the builder and the bytes already built, so a case can alter the finished
        // bytes or change the builder and build again.
        std::function<void(ArchiveBuilder&, std::vector<uint8_t>&)> spoil;
        uint32_t crc;
        const char* text;
    };
    // The first case spoils nothing and only supplies a checksum that does not match. The length
    // cases change the byte count after the header has recorded it: 500,000 bytes too many, or 10
    // too few.
    const std::vector<Case> cases = {
        {"crc", [](ArchiveBuilder&, std::vector<uint8_t>&) {}, 0x1234abcd, "CRC Mismatch. Provided 1234abcd, calculated "},
        {"stored too long", [](ArchiveBuilder& b, std::vector<uint8_t>& bytes) { bytes.resize(bytes.size() + 500000, 1); }, 0,
         "Bad file length."},
        {"stored too short", [](ArchiveBuilder&, std::vector<uint8_t>& bytes) { bytes.resize(bytes.size() - 10); }, 0,
         "Bad file length."},
        {"bad entry", [](ArchiveBuilder& b, std::vector<uint8_t>& bytes) {
             // The name is stored inside the archive, so changing the builder has no effect until
             // the bytes are built again.
             b.files[1].name = "__lock";
             bytes = b.Build();
         }, 0, "Invalid Kyvex Web File (Bad entry name '__lock')."},
    };
    for (const Case& c : cases)
    {
        ArchiveBuilder builder = Bundle(false);
        std::vector<uint8_t> bytes = builder.Build();
        c.spoil(builder, bytes);
        HeldArchive archive(c.crc);
        FeedAll(archive.archive, bytes, 65536);
        archive->WaitForCompletion();
        EXPECT_TRUE(archive->IsDone()) << c.what;
        // With a start position of 0, rfind can only match at the beginning, which makes this a
        // prefix test. The checksum case needs it, since its message goes on with the calculated
        // value.
        EXPECT_EQ(archive->GetErrorText().rfind(c.text, 0), 0u) << c.what << ": " << archive->GetErrorText();
    }
}

TEST_F(StreamedArchiveTest, VersionOneStoredArchiveTakesTheLengthThatArrived)
{
    ArchiveBuilder builder = Bundle(false);
    // Version 1 records no complete size, so there is nothing to compare the arriving length with
    // and no length error can result.
    builder.version = 1;
    HeldArchive archive;
    FeedAll(archive.archive, builder.Build(), 100000);
    archive->WaitForCompletion();
    EXPECT_EQ(archive->GetErrorText(), "");
    EXPECT_TRUE(archive->IsDone());
}

TEST_F(StreamedArchiveTest, EmptyLevelTableIsReadyOnceProcessing)
{
    ArchiveBuilder builder = Bundle(true);
    builder.levelsNeeded = 0;
    // With no level to wait for, readiness cannot hang on any amount of payload.
    builder.levelEnds = std::vector<uint32_t>{};
    HeldArchive archive;
    // The 1 MiB batch is larger than the archive, so a single call delivers everything and signals
    // the end.
    FeedAll(archive.archive, builder.Build(), 1 << 20);
    archive->WaitForCompletion();
    EXPECT_TRUE(archive->IsReady());
    EXPECT_TRUE(archive->IsDone());
}

TEST_F(StreamedArchiveTest, LevelsCountAsTheirPayloadIsProcessed)
{
    ArchiveBuilder builder = Bundle(false);
    const uint32_t payloadSize = builder.Payload().size();
    builder.levelsNeeded = 1;
    // Level 1 ends 1,000 bytes into the payload and level 2 at its very end; with one level
    // needed, the first is enough to be ready.
    builder.levelEnds = std::vector<uint32_t>{1000, payloadSize};
    const std::vector<uint8_t> bytes = builder.Build();
    HeldArchive archive(0);
    // Two chunks carry 262,144 of more than 405,000 bytes, which is past the end of level 1 and
    // well short of level 2.
    archive->Feed(bytes.data(), 2 * kArchiveChunkSize, false);
    ASSERT_TRUE(WaitUntil([&] { return archive->GetBytesConsumed() > 1000; }));
    UpdateStreamedArchives();
    EXPECT_EQ(archive->GetLevelsComplete(), 1);
    EXPECT_TRUE(archive->IsReady());
    // Done here means that the needed levels are in, not that the download has ended; the rest is
    // fed afterwards.
    EXPECT_TRUE(archive->IsDone());
    archive->Feed(bytes.data() + 2 * kArchiveChunkSize, bytes.size() - 2 * kArchiveChunkSize, true);
    archive->WaitForCompletion();
    EXPECT_EQ(archive->GetLevelsComplete(), 2);
    // The test still holds its reference, so a completed archive leaves the live count without
    // waiting to be released.
    EXPECT_EQ(GetLiveStreamedArchiveCount(), 0u);
}

// A header whose level table promises more payload than the archive holds
// can never make the archive ready: once every byte is in it fails, naming
// the level and both sizes, instead of leaving the download waiting for
// ever. A level beyond the payload the header itself declares (or beyond
// the payload limit) fails as soon as the header is read.
TEST_F(StreamedArchiveTest, LevelEndsBeyondThePayloadFailNamingTheLie)
{
    // The payload is measured before compression, so this one size serves the compressed and the
    // stored cases alike.
    const uint32_t payloadSize = uint32_t(Bundle(true).Payload().size());
    struct Case
    {
        const char* what;
        bool compressed;
        uint32_t version;
        std::vector<uint32_t> levelEnds;
        std::optional<uint32_t> completeFileSize;
        std::string text;
    };
    const std::string ofPayload = " bytes of payload, but the archive holds " + std::to_string(payloadSize) + ").";
    const std::string declared = " bytes of payload, but the header declares ";
    // The cases differ in what the level end can be held against: the decoded payload for a
    // compressed archive, the 1 GiB limit when version 1 records no size, and the declared size
    // otherwise. In the last case the level is honest and the declared size itself breaks the
    // limit; only the start of that text is given because the rest contains computed amounts.
    const std::vector<Case> cases = {
        {"compressed, the only level past the end", true, 3, {payloadSize + 1000}, std::nullopt,
         "Invalid Kyvex Web File (Level 1 ends after " + std::to_string(payloadSize + 1000) + ofPayload},
        {"stored without a recorded size, the second level at 4 GiB", false, 1, {1000, 0xFFFFFFFFu}, std::nullopt,
         "Invalid Kyvex Web File (Level 2 ends after 4294967295 bytes of payload, but the payload is limited to 1073741824)."},
        {"stored, a level past the declared size", false, 3, {payloadSize + 1}, std::nullopt,
         "Invalid Kyvex Web File (Level 1 ends after " + std::to_string(payloadSize + 1) + declared +
             std::to_string(payloadSize) + ")."},
        {"stored, 4 GiB declared before a short payload", false, 3, {payloadSize}, 0xFFFFFFFFu,
         "Invalid Kyvex Web File (Payload of "},
    };
    for (const Case& c : cases)
    {
        // Adds the case name to each failure message below, including those that print no text of
        // their own.
        SCOPED_TRACE(c.what);
        ArchiveBuilder builder = Bundle(c.compressed);
        builder.version = c.version;
        builder.levelsNeeded = 1;
        builder.levelEnds = c.levelEnds;
        builder.completeFileSize = c.completeFileSize;
        HeldArchive archive;
        FeedAll(archive.archive, builder.Build(), 65536);
        archive->WaitForCompletion();
        EXPECT_TRUE(archive->IsDone());
        // A failed archive is done without being ready, so a waiting caller has to look at both.
        EXPECT_FALSE(archive->IsReady());
        EXPECT_EQ(archive->GetErrorText().rfind(c.text, 0), 0u) << archive->GetErrorText();
    }
}

TEST_F(StreamedArchiveTest, TwoArchivesOfPlainFilesGetNumberedFolders)
{
    ArchiveBuilder builder;
    // No file here has a CAB name to call the folder after, so the archive falls back on a
    // numbered one.
    builder.files = {{"data.bin", TestBytes(100, 5)}};
    // Both archives are held to the end of the test, so the first folder is still taken when the
    // second archive needs one.
    HeldArchive first, second;
    FeedAll(first.archive, builder.Build(), 1 << 20);
    first->WaitForCompletion();
    FeedAll(second.archive, builder.Build(), 1 << 20);
    second->WaitForCompletion();
    EXPECT_EQ(first->GetFileStream()->entries[0].location, "mem:/KyvexWebStream-1/data.bin");
    EXPECT_EQ(second->GetFileStream()->entries[0].location, "mem:/KyvexWebStream-2/data.bin");
}

// Feeding outruns decoding: the feeder waits once nine buffers are held.
TEST_F(StreamedArchiveTest, FeedingWaitsWhileNineBuffersAreHeld)
{
    ArchiveBuilder builder;
    // The file alone is 1,572,864 bytes, twelve full chunks, so the feeder has more to send than
    // nine buffers can take.
    builder.files = {{"CAB-9", TestBytes(1536 << 10, 6)}};
    const std::vector<uint8_t> bytes = builder.Build();
    HeldArchive archive;
    int most = 0;
    for (size_t offset = 0; offset < bytes.size(); offset += kArchiveChunkSize)
    {
        const size_t length = std::min(kArchiveChunkSize, bytes.size() - offset);
        archive->Feed(bytes.data() + offset, length, offset + length == bytes.size());
        // Sampled after each Feed returns, so the peak is what the feeder leaves behind each time.
        most = std::max(most, archive->GetBuffersHeld());
    }
    archive->WaitForCompletion();
    EXPECT_EQ(archive->GetErrorText(), "");
    // Equality checks both directions: feeding did run ahead as far as the limit, and it did not
    // pass it.
    EXPECT_EQ(most, kMaxArchiveBuffersHeld);
    EXPECT_EQ(archive->GetBuffersHeld(), 0);
}

TEST_F(StreamedArchiveTest, ReleasingWhileDecodingGivesEveryBufferBack)
{
    const std::vector<uint8_t> bytes = Bundle(true).Build();
    {
        HeldArchive archive;
        // The last 1,000 bytes are withheld and no end is signalled, so the archive cannot have
        // completed when the scope releases it.
        archive->Feed(bytes.data(), bytes.size() - 1000, false);
    }
    EXPECT_LE(GetPooledChunkBufferCount(), kChunkBufferPoolMaximum);
}

// Small downloads that claim far more files than a bundle holds: refused
// when the directory's count is read, before any file is made.
TEST_F(StreamedArchiveTest, DirectoriesBeyondTheEntryLimitFailWithinASecond)
{
    std::vector<uint8_t> twoMillion;
    AppendU32(twoMillion, 2000000);
    // Only the count is real; the zeros after it give about ten bytes for each claimed entry.
    twoMillion.resize(20 << 20, 0);
    ArchiveBuilder claims;
    claims.rawPayload = twoMillion;
    claims.levelEnds = std::vector<uint32_t>{uint32_t(twoMillion.size())};
    // Unlike the first builder, this one writes a true directory whose entries all exist; 100,000
    // is still far above 4,096.
    ArchiveBuilder oneByteFiles;
    for (int i = 0; i < 100000; ++i)
        oneByteFiles.files.push_back({"f" + std::to_string(i), {uint8_t(i)}});
    struct Case
    {
        const char* what;
        // A reference avoids copying the large builders; both are declared before the loop and
        // outlive it.
        const ArchiveBuilder& builder;
        const char* text;
    };
    for (const Case& c : {Case{"two million entries claimed", claims,
                               "Invalid Kyvex Web File (Directory of 2000000 entries exceeds the limit of 4096)."},
                          Case{"100,000 one-byte files", oneByteFiles,
                               "Invalid Kyvex Web File (Directory of 100000 entries exceeds the limit of 4096)."}})
    {
        const std::vector<uint8_t> bytes = c.builder.Build();
        // Taken after Build, so the time spent making the archive does not count towards the
        // second allowed.
        const auto started = std::chrono::steady_clock::now();
        HeldArchive archive;
        FeedAll(archive.archive, bytes, 16384);
        archive->WaitForCompletion();
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1)) << c.what;
        EXPECT_TRUE(archive->IsDone()) << c.what;
        EXPECT_EQ(archive->GetErrorText(), c.text) << c.what;
        // The header was good, so a stream exists; it is the directory that was refused, before an
        // entry was added.
        EXPECT_TRUE(archive->GetFileStream()->entries.empty()) << c.what;
    }
}

// 16 MiB of zeros decode from one chunk in 64 blocks; a stop (a released
// download, or quitting) ends the thread after the block in hand, not at
// the end of the chunk.
TEST_F(StreamedArchiveTest, StopDuringALongDecodeReturnsWithinABlock)
{
    ArchiveBuilder builder;
    const uint32_t fileSize = 16 << 20;
    builder.files = {{"CAB-zeros", std::vector<uint8_t>(fileSize)}};
    builder.levelEnds = std::vector<uint32_t>{fileSize + 100};
    std::vector<uint8_t> bytes = builder.Build();
    // Only full chunks are decoded before the end is signalled, so zeros fill the archive up to
    // the next chunk border: 20,000 bytes would become 131,072. A length already on a border gains
    // one whole chunk.
    bytes.resize((bytes.size() / kArchiveChunkSize + 1) * kArchiveChunkSize, 0);
    // Mounted before feeding starts, so the poll below can ask about mem:/ from its first try.
    GetFileSystem()->MountMemoryFileSystem();
    HeldArchive archive;
    archive->Feed(bytes.data(), bytes.size(), false);
    // The folder appears once the directory has been read, which shows that decoding is under way
    // before the stop is sent.
    ASSERT_TRUE(WaitUntil([] { return IsDirectoryCreated("mem:/CAB-zeros"); }));
    const auto started = std::chrono::steady_clock::now();
    archive->Stop();
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(500));
    FileStream* stream = archive->GetFileStream();
    ASSERT_NE(stream, nullptr);
    // Proves that the stop cut the decode short; had the chunk been finished first, the time limit
    // above would say nothing about stopping.
    EXPECT_LT(stream->GetProcessedSize(), stream->GetTotalSize());
    // A stop is not a failure and leaves the error text empty.
    EXPECT_EQ(archive->GetErrorText(), "");
}
