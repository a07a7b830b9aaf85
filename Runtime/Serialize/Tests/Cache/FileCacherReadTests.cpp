#include "Runtime/Files/VFS/FileFunctions.h"
#include "Runtime/Files/VFS/FileSystem.h"
#include "Runtime/Serialize/Cache/BlockReader.h"
#include "Runtime/Serialize/Cache/FileCacherRead.h"
#include "Runtime/Serialize/Tests/SerializeTestSupport.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <unistd.h>

namespace
{
const size_t kBlock = kSerializedFileBlockSize;

// Bytes that differ from block to block, so a wrong block shows.
std::vector<UInt8> Numbered(size_t size)
{
    std::vector<UInt8> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<UInt8>(i / kBlock * 31 + i % 251 + 1);
    return bytes;
}

// A file in a fresh temporary folder, removed with the folder.
class DiskFile
{
public:
    explicit DiskFile(const std::vector<UInt8>& bytes)
    {
        char pattern[] = "/tmp/kyvex-cacher-XXXXXX";
        EXPECT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        path = folder + "/data.bin";
        EXPECT_TRUE(WriteBytesToFile(bytes.data(), bytes.size(), path));
    }
    ~DiskFile() { DeleteFileOrDirectory(folder); }
    std::string folder;
    std::string path;
};

std::vector<UInt8> ReadWhole(FileCacherRead& cacher)
{
    std::vector<UInt8> out(cacher.GetStreamLength());
    BlockReader reader;
    reader.InitRead(cacher, 0, out.size());
    reader.Read(out.data(), out.size());
    EXPECT_EQ(reader.EndRead(), out.size());
    return out;
}

class FileCacherReadTest : public ::testing::Test
{
protected:
    void SetUp() override { CreateFileSystem(); }
};
}

TEST_F(FileCacherReadTest, LockingABlockRequestsTheNextOneAhead)
{
    // A file the local handler does not serve goes through the two slots.
    // Six blocks, the last one 100 bytes long.
    GetFileSystem()->MountMemoryFileSystem();
    const std::string path = "mem:/cacher/ahead";
    std::vector<UInt8> data = Numbered(5 * kBlock + 100);
    ASSERT_TRUE(WriteBytesToFile(data.data(), data.size(), path));
    {
        FileCacherRead cacher(path, kBlock);
        EXPECT_FALSE(cacher.IsMapped());
        struct Step
        {
            size_t block;
            int readsAfter; // block reads requested so far
        };
        const Step steps[] = {
            {3, 2}, // block 3, and block 4 ahead
            {4, 3}, // served by the read-ahead; block 5 ahead
            {5, 3}, // served by the read-ahead; nothing lies beyond it
            {0, 5}, // a miss: block 0, and block 1 ahead
            {1, 6}, // served by the read-ahead; block 2 ahead
        };
        for (const Step& step : steps)
        {
            UInt8 *begin, *end;
            cacher.LockBlock(step.block, begin, end);
            EXPECT_EQ(cacher.BlockReadCount(), step.readsAfter) << "block " << step.block;
            size_t start = step.block * kBlock;
            size_t size = std::min(kBlock, data.size() - start);
            ASSERT_EQ(static_cast<size_t>(end - begin), size) << "block " << step.block;
            EXPECT_TRUE(std::equal(begin, end, data.begin() + start)) << "block " << step.block;
            cacher.UnlockBlock(step.block);
        }
    }
    EXPECT_TRUE(DeleteFileOrDirectory(path));
}

TEST_F(FileCacherReadTest, ALocalFileIsReadFromItsMapping)
{
    std::vector<UInt8> data = Numbered(5 * kBlock + 100);
    DiskFile file(data);
    FileCacherRead cacher(file.path, kBlock);
    ASSERT_TRUE(cacher.IsMapped());
    ASSERT_NE(cacher.GetStreamBytes(), nullptr);
    EXPECT_TRUE(std::equal(data.begin(), data.end(), cacher.GetStreamBytes()));
    // Blocks in any order, the last one short, and the whole stream through a
    // block reader: the bytes where they lie, no block read.
    for (size_t block : {3, 5, 0})
    {
        UInt8 *begin, *end;
        cacher.LockBlock(block, begin, end);
        size_t start = block * kBlock;
        ASSERT_EQ(static_cast<size_t>(end - begin), std::min(kBlock, data.size() - start)) << "block " << block;
        EXPECT_EQ(begin, cacher.GetStreamBytes() + start) << "block " << block;
        cacher.UnlockBlock(block);
    }
    EXPECT_EQ(ReadWhole(cacher), data);
    std::vector<UInt8> middle(2 * kBlock);
    cacher.ReadUncached(middle.data(), 7, middle.size());
    EXPECT_TRUE(std::equal(middle.begin(), middle.end(), data.begin() + 7));
    EXPECT_EQ(cacher.BlockReadCount(), 0);
}

TEST_F(FileCacherReadTest, ServesAMemoryFile)
{
    GetFileSystem()->MountMemoryFileSystem();
    const std::string path = "mem:/cacher/level0";
    std::vector<UInt8> data = Numbered(2 * kBlock + 10);
    ASSERT_TRUE(WriteBytesToFile(data.data(), data.size(), path));
    {
        FileCacherRead cacher(path, kBlock);
        ASSERT_TRUE(cacher.IsOpen());
        EXPECT_EQ(cacher.GetStreamLength(), data.size());
        EXPECT_EQ(ReadWhole(cacher), data);

        std::vector<UInt8> middle(kBlock);
        cacher.ReadUncached(middle.data(), 5, middle.size());
        EXPECT_TRUE(std::equal(middle.begin(), middle.end(), data.begin() + 5));
    }
    EXPECT_TRUE(DeleteFileOrDirectory(path));
}

TEST_F(FileCacherReadTest, FailedReadsAreReportedAndYieldZeros)
{
    struct Case
    {
        const char* name;
        std::function<void(const std::string&)> damage;
    };
    const Case cases[] = {
        {"vanished", [](const std::string& path) { ASSERT_EQ(::unlink(path.c_str()), 0); }},
        {"truncated", [](const std::string& path) { ASSERT_EQ(::truncate(path.c_str(), 100), 0); }},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        DiskFile file(Numbered(3 * kBlock));
        FileCacherRead cacher(file.path, kBlock);
        test.damage(file.path);
        LogCapture log;
        // Damaged before the first access: not mapped, read through the slots.
        EXPECT_FALSE(cacher.IsMapped());

        UInt8 *begin, *end;
        cacher.LockBlock(1, begin, end);
        ASSERT_EQ(static_cast<size_t>(end - begin), kBlock);
        EXPECT_TRUE(std::all_of(begin, end, [](UInt8 byte) { return byte == 0; }));
        EXPECT_TRUE(log.Contains("Reading 7168 bytes at position 7168 of '" + file.path + "' failed"));
        cacher.UnlockBlock(1);

        // A failed block is not kept: locking it again reads it again.
        int readsBefore = cacher.BlockReadCount();
        cacher.LockBlock(1, begin, end);
        EXPECT_GT(cacher.BlockReadCount(), readsBefore);
        cacher.UnlockBlock(1);

        std::vector<UInt8> uncached(2 * kBlock, 0xAA);
        cacher.ReadUncached(uncached.data(), kBlock, uncached.size());
        EXPECT_TRUE(std::all_of(uncached.begin(), uncached.end(), [](UInt8 byte) { return byte == 0; }));
        EXPECT_TRUE(log.Contains("Reading 14336 bytes at position 7168 of '" + file.path + "' failed"));
    }
}
