/*
 * Checks that bytes pass unchanged between a BlockReader or BlockWriter and the sources and sinks
 * beneath them, which hand out data in fixed-size blocks. A reader is given a source and a range
 * with InitRead, reads or seeks inside that range, and gives its end position back through
 * EndRead. Memory, file and recording sources stand below it, so the tests can see both the bytes
 * and how they were fetched. The writers run the other way and have their contents compared after
 * FinishWriting.
 */
#include "Runtime/Serialize/Cache/BlockReader.h"
#include "Runtime/Serialize/Cache/FileCacherRead.h"
#include "Runtime/Serialize/Cache/MemoryCacher.h"
#include "Runtime/Serialize/Tests/SerializeTestSupport.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <numeric>
#include <unistd.h>

namespace
{
// The `i / 256` term tells blocks apart: `i * 7` alone repeats every 256 bytes, so a read from the
// wrong block could still match. Byte 0 is 0, while byte 256 is 1792 + 1, cut to 1.
std::vector<UInt8> Pattern(size_t size)
{
    std::vector<UInt8> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<UInt8>(i * 7 + i / 256);
    return bytes;
}

// A memory source with the file's block size that records what it is asked.
class RecordingSource : public CacheReaderBase
{
public:
    // Keeps a reference to `data`, which must therefore outlive the source.
    RecordingSource(const std::vector<UInt8>& data, size_t blockSize) : m_Data(data), m_BlockSize(blockSize) {}
    void ReadUncached(void* destination, size_t position, size_t size) override
    {
        uncached.push_back({position, size});
        std::memcpy(destination, m_Data.data() + position, size);
    }
    void LockBlock(size_t index, UInt8*& begin, UInt8*& end) override
    {
        locked.push_back(index);
        // The start is clamped to the data's size, so an index beyond the last block yields an
        // empty range instead of a pointer past the end. The last block is cut short in the same
        // way: 1000 bytes in blocks of 256 leave 232 for block 3.
        size_t start = std::min(index * m_BlockSize, m_Data.size());
        // The interface hands out mutable pointers, but the data is const here, so nothing may
        // write through them.
        begin = const_cast<UInt8*>(m_Data.data()) + start;
        end = begin + std::min(m_BlockSize, m_Data.size() - start);
    }
    void UnlockBlock(size_t) override {}
    size_t GetBlockSize() const override { return m_BlockSize; }
    std::string GetStreamName() const override { return "recorded"; }
    size_t GetStreamLength() const override { return m_Data.size(); }
    const UInt8* GetStreamBytes() override { return addressable ? m_Data.data() : nullptr; }

    std::vector<std::pair<size_t, size_t>> uncached;
    std::vector<size_t> locked;
    bool addressable = false; // answers GetStreamBytes with the data

private:
    const std::vector<UInt8>& m_Data;
    size_t m_BlockSize;
};

class TempFile
{
public:
    explicit TempFile(const std::vector<UInt8>& bytes)
    {
        // mkstemp replaces the six X characters in place, so the name has to be a writable array
        // and is copied to `path` only after the call.
        char name[] = "/tmp/kyvex-serialize-XXXXXX";
        int fd = mkstemp(name);
        path = name;
        EXPECT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        close(fd);
    }
    ~TempFile() { std::remove(path.c_str()); }
    std::string path;
};
}

TEST(BlockReader, ValueAcrossABlockBorderIsAssembledFromBothBlocks)
{
    std::vector<UInt8> data = Pattern(1024);
    MemoryCacheReader source(data);
    BlockReader reader;
    reader.InitRead(source, 0, data.size());
    // With blocks of 256 bytes, the value takes bytes 254 and 255 from block 0 and bytes 256 and
    // 257 from block 1, so no single block holds it whole.
    reader.SetPosition(254);
    UInt32 value = 0;
    reader.ReadValue(value);
    UInt32 expected;
    std::memcpy(&expected, data.data() + 254, 4);
    EXPECT_EQ(value, expected);
    EXPECT_EQ(reader.GetPosition(), 258u);
    reader.EndRead();
    // EndRead must release whatever block the reader still holds; a count above zero would mean a
    // lock was left behind.
    EXPECT_EQ(source.LockCount(), 0);
}

TEST(BlockReader, LargeReadGoesAroundTheCacheForWholeBlocks)
{
    std::vector<UInt8> data = Pattern(40000);
    RecordingSource source(data, kSerializedFileBlockSize);
    BlockReader reader;
    reader.InitRead(source, 0, data.size());
    reader.SetPosition(100);
    std::vector<UInt8> out(20000);
    reader.Read(out.data(), out.size());
    EXPECT_TRUE(std::equal(out.begin(), out.end(), data.begin() + 100));
    ASSERT_EQ(source.uncached.size(), 1u);
    // Only block 1, from 7168 to 14336, is covered completely. Block 2 would run to 21504 but the
    // read ends at 20100, so its part is not fetched uncached.
    EXPECT_EQ(source.uncached[0], std::make_pair(size_t(7168), size_t(7168)));
    // 7068 bytes up to the border, one whole block, then 5764 through the cache.
    EXPECT_EQ(reader.GetPosition(), 20100u);
    EXPECT_EQ(7068u + 7168u + 5764u, 20000u);
}

TEST(BlockReader, ReadingPastTheObjectLogsOnceAndYieldsZeros)
{
    std::vector<UInt8> data = Pattern(256);
    MemoryCacheReader source(data);
    LogCapture log;
    BlockReader reader;
    // The range is bytes 10 to 18 of a 256-byte source. The next byte exists in the source, so the
    // failure below comes from the object's own limit and not from the end of the data.
    reader.InitRead(source, 10, 8);
    UInt8 inside[8];
    reader.Read(inside, 8);
    // Filled with a nonzero value, as `later` is, so that a zero afterwards proves the reader
    // wrote it.
    UInt8 past = 0xAA;
    reader.Read(&past, 1);
    EXPECT_EQ(past, 0);
    UInt32 later = 0xFFFFFFFF;
    reader.ReadValue(later);
    EXPECT_EQ(later, 0u);
    // Two reads have failed by now, but only the first one is logged.
    ASSERT_EQ(log.messages.size(), 1u);
    EXPECT_EQ(log.messages[0], "The file 'MemoryStream' is corrupted! Remove it and launch kyvex again!\n[Position out of bounds!]");
    EXPECT_TRUE(reader.IsOutOfBounds());
}

TEST(BlockReader, ARangeInsideOneBlockOfAddressableBytesNeedsNoLock)
{
    std::vector<UInt8> data = Pattern(1000);
    struct Case
    {
        size_t position, size;
        bool addressable;
        std::vector<size_t> locked; // blocks locked by reading the whole range
    };
    const Case cases[] = {
        {10, 40, true, {}},          // inside block 0
        {216, 40, true, {}},         // ends exactly at the border
        {240, 40, true, {0, 1}},     // across the border: through the source
        {990, 10, true, {}},         // the last, short block
        {10, 40, false, {0}},        // no addressable bytes: locked as always
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.position);
        RecordingSource source(data, 256);
        source.addressable = test.addressable;
        BlockReader reader;
        reader.InitRead(source, test.position, test.size);
        std::vector<UInt8> out(test.size);
        reader.Read(out.data(), out.size());
        EXPECT_TRUE(std::equal(out.begin(), out.end(), data.begin() + test.position));
        // EndRead answers a position in the stream, not a count within the range: the first case
        // gives 10 + 40 = 50.
        EXPECT_EQ(reader.EndRead(), test.position + test.size);
        EXPECT_EQ(source.locked, test.locked);
        EXPECT_FALSE(reader.IsOutOfBounds());
    }
}

TEST(CacheReaderView, BlockOfEqualsTheQuotient)
{
    // Powers of two are mixed with other sizes, and the positions lie around block borders and the
    // 32-bit limit. For the largest size, 3 * blockSize - 1 is 6442450943, beyond 32 bits, and its
    // block is 2.
    for (size_t blockSize : {size_t(1), size_t(2), size_t(256), size_t(7168), size_t(7169), size_t(1) << 31})
    {
        const std::vector<UInt8> none;
        RecordingSource source(none, blockSize);
        const CacheReaderView view = ViewOf(source);
        for (size_t position : {size_t(0), blockSize - 1, blockSize, 3 * blockSize - 1, size_t(UINT32_MAX) - 1,
                                size_t(UINT32_MAX), size_t(UINT32_MAX) + 1, (size_t(1) << 40) + 5})
            EXPECT_EQ(view.BlockOf(position), position / blockSize) << blockSize << " " << position;
    }
}

TEST(BlockReader, PositionsWhoseEndWrapsAroundAreOutOfBounds)
{
    // Each position plus 4 wraps around to a small number inside the range.
    std::vector<UInt8> data = Pattern(256);
    // SIZE_MAX - 1 ends at 2 and SIZE_MAX - 3 at 0 once 4 is added, both below the limit of 64, so
    // a check of the end alone would accept them. SIZE_MAX - 9 ends at SIZE_MAX - 5 and lies
    // beyond the limit without wrapping.
    for (size_t position : {SIZE_MAX - 1, SIZE_MAX - 3, SIZE_MAX - 9})
    {
        MemoryCacheReader source(data);
        // Capture and reader are new in each round, because the message is counted and the
        // out-of-bounds state outlasts the read that caused it.
        LogCapture log;
        BlockReader reader;
        reader.InitRead(source, 0, 64);
        UInt32 value = 0xFFFFFFFF;
        reader.ReadAt(position, &value, sizeof(value));
        EXPECT_EQ(value, 0u) << position;
        EXPECT_TRUE(reader.IsOutOfBounds()) << position;
        EXPECT_EQ(log.messages.size(), 1u) << position;
        reader.EndRead();
    }
}

TEST(FileCacherRead, LastBlockIsShort)
{
    std::vector<UInt8> data = Pattern(5 * 7168 + 100);
    TempFile file(data);
    FileCacherRead cacher(file.path, kSerializedFileBlockSize);
    ASSERT_TRUE(cacher.IsOpen());
    EXPECT_EQ(cacher.GetStreamLength(), data.size());

    UInt8 *begin, *end;
    cacher.LockBlock(3, begin, end);
    EXPECT_EQ(begin[0], data[3 * 7168]);
    cacher.UnlockBlock(3);
    cacher.LockBlock(4, begin, end);
    EXPECT_EQ(begin[0], data[4 * 7168]);
    cacher.UnlockBlock(4);
    cacher.LockBlock(5, begin, end);
    EXPECT_EQ(end - begin, 100);
    EXPECT_EQ(end[-1], data.back());
    cacher.UnlockBlock(5);
}

TEST(FileCacherRead, ReadsAWholeStreamThroughTheBlockReader)
{
    std::vector<UInt8> data = Pattern(3 * 7168 + 5);
    TempFile file(data);
    FileCacherRead cacher(file.path, kSerializedFileBlockSize);
    // The range starts at 3, so it is out of step with the blocks: 21506 bytes that begin inside
    // block 0 and end in block 3, which holds only 5 bytes.
    std::vector<UInt8> out(data.size() - 3);
    BlockReader reader;
    reader.InitRead(cacher, 3, out.size());
    reader.Read(out.data(), out.size());
    EXPECT_EQ(reader.EndRead(), data.size());
    EXPECT_TRUE(std::equal(out.begin(), out.end(), data.begin() + 3));
}

TEST(MemoryCacheWriters, SizesAfterFinishing)
{
    std::vector<UInt8> bytes;
    MemoryCacheWriter arrayWriter(bytes);
    BlockMemoryCacheWriter blockWriter;
    std::vector<UInt8> source = Pattern(300);
    for (CacheWriterBase* sink : {static_cast<CacheWriterBase*>(&arrayWriter), static_cast<CacheWriterBase*>(&blockWriter)})
    {
        BlockWriter writer;
        writer.InitWrite(*sink);
        writer.Write(source.data(), source.size());
        EXPECT_TRUE(writer.FinishWriting());
        EXPECT_EQ(sink->GetStreamLength(), 300u);
    }
    EXPECT_EQ(bytes, source);
    // 300 bytes fill one block of 256 and 44 bytes of a second. The reader below is told the
    // length of 300 separately, and its block 1 ends after those 44 bytes.
    EXPECT_EQ(blockWriter.BlockCount(), 2u);

    MemoryCacherReadBlocks blocks(blockWriter.Blocks(), 300, kMemoryCacheBlockSize);
    UInt8 *begin, *end;
    blocks.LockBlock(1, begin, end);
    EXPECT_EQ(end - begin, 44);
    std::vector<UInt8> back(300);
    ReadThroughBlocks(blocks, back.data(), 0, back.size());
    EXPECT_EQ(back, source);
}

TEST(BlockWriter, AlignAfterFiveBytesWritesThreeZeros)
{
    std::vector<UInt8> bytes;
    MemoryCacheWriter sink(bytes);
    BlockWriter writer;
    writer.InitWrite(sink);
    const UInt8 five[5] = {1, 2, 3, 4, 5};
    writer.Write(five, 5);
    writer.Align();
    // The position counts the padding: 5 is rounded up to the next multiple of 4, which is 8.
    EXPECT_EQ(writer.GetPosition(), 8u);
    writer.FinishWriting();
    EXPECT_EQ(Hex(bytes), "0102030405000000");
}

TEST(CacheReaderBase, AddressOfMemoryOnlyForMemorySources)
{
    std::vector<UInt8> data = Pattern(10);
    MemoryCacheReader memory(data);
    EXPECT_EQ(memory.GetAddressOfMemory(), data.data());
    TempFile file(data);
    FileCacherRead cacher(file.path, 7168);
    LogCapture log;
    // A file source has no such address to give: the call logs and answers null, so callers must
    // check the result.
    EXPECT_EQ(cacher.GetAddressOfMemory(), nullptr);
    EXPECT_TRUE(log.Contains("GetAddressOfMemory called on CacheReaderBase which does not support it"));
}

TEST(BlockReader, ResourceImageDataIsBoundedByTheImage)
{
    std::vector<UInt8> data = Pattern(16);
    MemoryCacheReader source(data);
    ResourceImage image(std::vector<UInt8>{1, 2, 3, 4});
    ResourceImage* images[kResourceImageCount] = {nullptr, nullptr, &image};
    BlockReader reader;
    reader.InitRead(source, 0, data.size());
    reader.SetResourceImages(images);
    LogCapture log;
    // Setting the images is not enough; until one is activated, even a range that would fit in it
    // yields null.
    EXPECT_EQ(reader.GetResourceImageData(0, 4), nullptr); // none active
    EXPECT_TRUE(log.Contains("Resource image for 'MemoryStream' couldn't be loaded!"));
    ASSERT_TRUE(reader.ActivateResourceImage(kResourceImageStream));
    // Offset 1 plus 3 bytes ends exactly at the image's size of 4 and is allowed; offset 2 plus 3
    // would end at 5 and yields null. The 16-byte source plays no part in this limit.
    EXPECT_EQ(reader.GetResourceImageData(1, 3)[0], 2);
    EXPECT_EQ(reader.GetResourceImageData(2, 3), nullptr);
}
