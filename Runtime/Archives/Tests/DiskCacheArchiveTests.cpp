/*
 * Runs whole downloads through StreamedArchive with a real disk cache in a temporary folder and
 * checks what ends up on disk. Files are first written under the cache's Temp folder and appear in
 * the item folder for their URL only once the archive has finished and its CRC has matched. The
 * tests cover that move, two downloads competing for one item folder, and failures before and
 * after the first chunk. Only the early failure may fall back to memory; a later one ends the
 * archive with an error. Several tests also check that Temp is left empty.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include "Runtime/Archives/ChunkBufferPool.h"
#include "Runtime/Archives/StreamedArchive.h"
#include "Runtime/Archives/Tests/ArchiveBuilder.h"
#include "Runtime/DownloadCache/CachingManager.h"
#include "Runtime/Files/Host/HostFolders.h"
#include "Runtime/Files/Tests/FilesTestSupport.h"
#include "Runtime/Files/VFS/FileFunctions.h"
#include "Runtime/Foundation/Hash/CRC32.h"

namespace
{
    const char kURL[] = "http://cdn.example/bundles/level1.kyvex3d?v=3";

    class DiskCacheArchiveTest : public FilesTest
    {
    protected:
        // The order matters: the base fixture comes first, then the host folders are pointed at
        // its temporary folder, and only then is the caches path asked for. Waiting for the index
        // keeps its loading from overlapping with a test.
        void SetUp() override
        {
            FilesTest::SetUp();
            SetHostFolders("", TempFolder());
            GetCachingManager().Initialize(GetCachesFolderPath());
            GetCachingManager().GetCurrentCache()->WaitForIndex();
        }
        // Undoes SetUp in reverse, so the cache is shut down before the base fixture is torn down.
        void TearDown() override
        {
            GetCachingManager().Shutdown();
            FilesTest::TearDown();
        }

        std::string CacheRoot() const { return Temp("Library/Caches/KyvexCache"); }
        // Must use the same URL and CacheVersion as Stream, because the folder name is derived
        // from both.
        std::string ItemFolder() const
        {
            return CacheRoot() + "/Shared/" + DownloadCache::FolderNameForURL(kURL, CacheVersion{});
        }

        // Streams the archive as a download of kURL; answers its error text.
        static std::string Stream(const std::vector<uint8_t>& bytes, uint32_t crc, std::vector<FileStreamEntry>* entries,
                                  FileStreamKind* kind)
        {
            StreamedArchive* archive = new StreamedArchive(kURL, CacheVersion{}, crc);
            // This reference keeps the archive alive until Release below; nothing here deletes it
            // directly.
            archive->Retain();
            for (size_t offset = 0; offset < bytes.size(); offset += 50000)
            {
                const size_t length = std::min<size_t>(50000, bytes.size() - offset);
                // The last argument marks the final piece. A stored Bundle is a little over
                // 203,000 bytes, so it goes in as four pieces of 50,000 and a short fifth that
                // carries the flag. Empty input would skip the loop and the flag with it.
                archive->Feed(bytes.data() + offset, length, offset + length == bytes.size());
            }
            archive->WaitForCompletion();
            const std::string error = archive->GetErrorText();
            if (archive->GetFileStream())
            {
                // Copied before Release, since the file stream is reached through the archive.
                if (entries)
                    *entries = archive->GetFileStream()->entries;
                if (kind)
                    *kind = archive->GetFileStream()->GetKind();
            }
            // An ASSERT would not compile here, because it returns nothing and this function
            // returns a string.
            EXPECT_TRUE(archive->IsDone());
            archive->Release();
            return error;
        }

        static ArchiveBuilder Bundle(bool compressed)
        {
            ArchiveBuilder builder;
            builder.compressed = compressed;
            builder.files = {{"CAB-77aa", TestBytes(200000, 9)}, {"CAB-77aa.resS", TestBytes(3000, 10)}};
            return builder;
        }

        // Covers the file contents in directory order, without the directory or the names, so the
        // compressed and the stored form of one bundle share a CRC.
        static uint32_t Crc(const ArchiveBuilder& builder)
        {
            uint32_t crc = CRC32Begin();
            for (const ArchiveBuilderFile& file : builder.files)
                crc = CRC32Update(crc, file.bytes.data(), file.bytes.size());
            return CRC32End(crc);
        }
    };
}

TEST_F(DiskCacheArchiveTest, FinishedArchiveMovesIntoItsItemFolder)
{
    // Both rounds use one URL, so the stored archive has to replace the folder that the compressed
    // one left behind.
    for (bool compressed : {true, false})
    {
        const ArchiveBuilder builder = Bundle(compressed);
        std::vector<FileStreamEntry> entries;
        FileStreamKind kind = kFileStreamCompressedMemory;
        ASSERT_EQ(Stream(builder.Build(), Crc(builder), &entries, &kind), "") << compressed;
        EXPECT_EQ(kind, compressed ? kFileStreamCompressedDiskCache : kFileStreamStoredDiskCache);
        ASSERT_EQ(entries.size(), 2u);
        EXPECT_EQ(entries[0].location, ItemFolder() + "/CAB-77aa");
        EXPECT_EQ(ReadText(entries[1].location), std::string(builder.files[1].bytes.begin(), builder.files[1].bytes.end()));
        EXPECT_EQ(ReadText(ItemFolder() + "/__info").rfind("-1\n", 0), 0u);
        EXPECT_FALSE(FileOrDirectoryExists(ItemFolder() + "/__lock"));
        std::set<std::string> temp;
        GetFolderContentsAtPath(CacheRoot() + "/Temp", temp);
        EXPECT_TRUE(temp.empty());
        const std::vector<std::string> printed = Printed();
        ASSERT_FALSE(printed.empty());
        EXPECT_EQ(printed.back(), std::string(kURL) + " cached to " + ItemFolder() + "\n");
    }
    // The second download of the same URL replaced the first copy and is indexed.
    EXPECT_EQ(GetCachingManager().GetCurrentCache()->GetIndex().size(), 2u);
}

TEST_F(DiskCacheArchiveTest, TwoDownloadsOfOneURLAtOnceBothSucceed)
{
    const ArchiveBuilder builder = Bundle(true);
    const std::vector<uint8_t> bytes = builder.Build();
    StreamedArchive* first = new StreamedArchive(kURL, CacheVersion{}, Crc(builder));
    StreamedArchive* second = new StreamedArchive(kURL, CacheVersion{}, Crc(builder));
    first->Retain();
    second->Retain();
    for (size_t offset = 0; offset < bytes.size(); offset += 30000)
    {
        const size_t length = std::min<size_t>(30000, bytes.size() - offset);
        // Feeding in turns keeps both downloads unfinished until the last round, so they compete
        // for the same item folder.
        first->Feed(bytes.data() + offset, length, offset + length == bytes.size());
        second->Feed(bytes.data() + offset, length, offset + length == bytes.size());
    }
    first->WaitForCompletion();
    second->WaitForCompletion();
    EXPECT_EQ(first->GetErrorText(), "");
    EXPECT_EQ(second->GetErrorText(), "");
    EXPECT_EQ(ReadText(ItemFolder() + "/CAB-77aa.resS"),
              std::string(builder.files[1].bytes.begin(), builder.files[1].bytes.end()));
    first->Release();
    second->Release();
}

TEST_F(DiskCacheArchiveTest, WrongCrcKeepsTheCachedCopy)
{
    const ArchiveBuilder builder = Bundle(true);
    ASSERT_EQ(Stream(builder.Build(), Crc(builder), nullptr, nullptr), "");
    const std::string before = ReadText(ItemFolder() + "/CAB-77aa");
    ArchiveBuilder changed = Bundle(true);
    // One flipped bit changes the contents, while the CRC passed below is still that of the
    // unchanged files.
    changed.files[0].bytes[5] ^= 1;
    EXPECT_EQ(Stream(changed.Build(), Crc(builder), nullptr, nullptr).rfind("CRC Mismatch. Provided ", 0), 0u);
    EXPECT_EQ(ReadText(ItemFolder() + "/CAB-77aa"), before);
    std::set<std::string> temp;
    GetFolderContentsAtPath(CacheRoot() + "/Temp", temp);
    EXPECT_TRUE(temp.empty());
}

TEST_F(DiskCacheArchiveTest, CacheThatFailsOnTheFirstChunkFallsBackToMemory)
{
    // A file where the temporary folders belong: no folder can be made.
    CreateDirectoryRecursive(CacheRoot());
    WriteText(CacheRoot() + "/Temp", "in the way");
    const ArchiveBuilder builder = Bundle(false);
    std::vector<FileStreamEntry> entries;
    FileStreamKind kind = kFileStreamStoredDiskCache;
    // A CRC of 0 is given although the contents have another one, and no mismatch is expected: 0
    // means no check.
    EXPECT_EQ(Stream(builder.Build(), 0, &entries, &kind), "");
    EXPECT_EQ(kind, kFileStreamStoredMemory);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].location.rfind("mem:/CAB-77aa", 0), 0u);
}

// A file where a later entry needs a folder: the failure comes after the
// first chunk, so it is final and the cached copy is not made.
TEST_F(DiskCacheArchiveTest, WriterFailureAfterTheFirstChunkFailsTheArchive)
{
    ArchiveBuilder builder = Bundle(false);
    // The first entry makes CAB-77aa a file, and the second needs a folder of that name, so it
    // cannot be opened.
    builder.files = {{"CAB-77aa", TestBytes(300000, 11)}, {"CAB-77aa/inside", TestBytes(10, 12)}};
    FileStreamKind kind = kFileStreamStoredMemory;
    EXPECT_EQ(Stream(builder.Build(), 0, nullptr, &kind), "Couldn't open the cache file!");
    // The kind is still the disk one, which shows that no switch to memory took place.
    EXPECT_EQ(kind, kFileStreamStoredDiskCache);
    EXPECT_FALSE(FileOrDirectoryExists(ItemFolder()));
    std::set<std::string> temp;
    GetFolderContentsAtPath(CacheRoot() + "/Temp", temp);
    EXPECT_TRUE(temp.empty());
}

TEST_F(DiskCacheArchiveTest, LevelsCountOnlyOnceTheCacheIsComplete)
{
    const ArchiveBuilder builder = Bundle(false);
    const std::vector<uint8_t> bytes = builder.Build();
    StreamedArchive* archive = new StreamedArchive(kURL, CacheVersion{}, 0);
    archive->Retain();
    // All bytes are given but not marked as the last, so the archive cannot finish yet.
    archive->Feed(bytes.data(), bytes.size(), false);
    // Every full chunk is processed, yet the files are still in Temp.
    for (int i = 0; i < 50 && archive->GetBytesConsumed() < kArchiveChunkSize - 100; ++i)
        usleep(2000);
    // The wait above gives up after 50 sleeps of 2 ms, about 100 ms. The level must still count as
    // incomplete however far processing got.
    UpdateStreamedArchives();
    EXPECT_EQ(archive->GetLevelsComplete(), 0);
    EXPECT_FALSE(archive->IsReady());
    // An empty piece may carry the end mark; it adds no bytes and only lets the archive complete.
    archive->Feed(nullptr, 0, true);
    archive->WaitForCompletion();
    EXPECT_EQ(archive->GetLevelsComplete(), 1);
    archive->Release();
}
