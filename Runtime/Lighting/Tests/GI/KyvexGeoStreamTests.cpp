/*
 * Checks the paging, error and write behaviour of a stream laid over a file accessor. The fixture
 * mounts a file system that records the file reads it gets, gives it a 10000-byte file of known
 * content and opens one accessor on it. The read tests build their own stream over that accessor
 * and compare the returned data, position and ok flag, some also the recorded reads. The write
 * test uses a real temporary file instead and reads it back with stdio.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "Runtime/Files/VFS/FileAccessor.h"
#include "Runtime/Files/VFS/FileSystem.h"
#include "Runtime/Lighting/GI/KyvexGeoStream.h"
#include "Runtime/Lighting/Tests/GI/GITestSupport.h"

namespace
{
class GeoStreamTest : public GITest
{
protected:
  void SetUp() override
  {
    GITest::SetUp();
    for (size_t i = 0; i < bytes.size(); ++i)
      bytes[i] = uint8_t(i % 251);
    files.SetFileData("count:/file", bytes.data(), bytes.size(), false);
    GetFileSystem()->Mount(&files);
    ASSERT_TRUE(accessor.Open("count:/file", kFileModeRead, 3));
  }
  void TearDown() override
  {
    // Undone in the reverse order of SetUp: the accessor was opened through the mounted file
    // system, so it closes before the unmount.
    accessor.Close();
    GetFileSystem()->Unmount(&files);
    GITest::TearDown();
  }

  std::vector<uint8_t> bytes = std::vector<uint8_t>(10000);
  CountingFileSystem files{"count:"};
  FileAccessor accessor;
};

using Read = CountingFileSystem::Read;

TEST_F(GeoStreamTest, ReadsInsideAPageShareOneFileReadAndCrossingReadsGoDirect)
{
  struct Case
  {
    const char* name;
    uint64_t first, second; // positions of two reads
    uint64_t size;
    // The expected {position, length} pairs in order. A small read inside a page fetches all 4096
    // bytes of it, while 4090 + 10 = 4100 passes the page end and is asked for as it stands, both
    // times.
    std::vector<Read> reads;
  } cases[] = {
      {"two reads in one page", 0, 4, 4, {{0, 4096}}},
      {"10 bytes at 4090 cross the page", 4090, 4090, 10, {{4090, 10}, {4090, 10}}},
      {"a read in the second page", 4096, 8000, 16, {{4096, 4096}}},
      {"a read longer than a page", 0, 0, 5000, {{0, 5000}, {0, 5000}}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    // The list belongs to the fixture and would otherwise still hold the reads of the previous
    // case.
    files.reads.clear();
    KyvexGeoStream stream(accessor);
    std::vector<uint8_t> destination(c.size);
    for (uint64_t position : {c.first, c.second})
    {
      stream.Seek(position);
      ASSERT_EQ(stream.Read(destination.data(), 1, c.size), c.size);
      EXPECT_EQ(destination[0], bytes[position]);
      EXPECT_EQ(destination.back(), bytes[position + c.size - 1]);
      EXPECT_EQ(stream.Tell(), position + c.size);
    }
    EXPECT_EQ(files.reads, c.reads);
    EXPECT_TRUE(stream.IsOk());
  }
}

TEST_F(GeoStreamTest, AReadPastTheEndReturnsFewerElementsAndKeepsThePosition)
{
  KyvexGeoStream stream(accessor);
  stream.Seek(9992);
  uint32_t values[4] = {};
  // 10000 - 9992 leaves 8 bytes, which is two whole elements of 4.
  EXPECT_EQ(stream.Read(values, 4, 4), 2u);
  EXPECT_FALSE(stream.IsOk());
  // The position does not move although two elements were delivered, so a caller cannot use Tell
  // to learn how much it got.
  EXPECT_EQ(stream.Tell(), 9992u);
  EXPECT_FALSE(stream.IsEof());
  // The ok flag stays cleared, even for a read that would succeed.
  stream.Seek(0);
  EXPECT_EQ(stream.Read(values, 4, 1), 1u);
  EXPECT_FALSE(stream.IsOk());
}

TEST_F(GeoStreamTest, ASeekPastTheEndSucceedsAndTheNextReadFails)
{
  KyvexGeoStream stream(accessor);
  EXPECT_TRUE(stream.Seek(1 << 20));
  EXPECT_TRUE(stream.IsOk());
  uint8_t value = 0;
  EXPECT_EQ(stream.Read(&value, 1, 1), 0u);
  EXPECT_FALSE(stream.IsOk());
  EXPECT_EQ(stream.Tell(), uint64_t(1 << 20));
}

TEST_F(GeoStreamTest, AnOverflowingRequestFailsWithoutAFileRead)
{
  KyvexGeoStream stream(accessor);
  uint8_t value = 0;
  // The byte count, SIZE_MAX / 2 times 4, does not fit in a size_t and would wrap.
  EXPECT_EQ(stream.Read(&value, SIZE_MAX / 2, 4), 0u);
  EXPECT_FALSE(stream.IsOk());
  EXPECT_TRUE(files.reads.empty());
}

TEST_F(GeoStreamTest, WritesGatherInThePageAndReachTheFile)
{
  const std::string path = Temp("written");
  std::vector<uint8_t> large(6000, 7);
  {
    // Declared before the stream, so it is destroyed after it and is still open when the stream
    // writes its held bytes.
    FileAccessor output;
    ASSERT_TRUE(output.Open(path.c_str(), kFileModeWrite, 3));
    KyvexGeoStream stream(output);
    const uint32_t head = 0xAD105174u;
    EXPECT_EQ(stream.Write(&head, 4, 1), 1u);
    EXPECT_EQ(stream.Write("abcd", 1, 4), 4u);
    EXPECT_EQ(stream.Write(large.data(), 1, large.size()), large.size()) << "longer than a page: written at once";
    EXPECT_EQ(stream.Write("z", 1, 1), 1u);
    // 4 + 4 + 6000 + 1 bytes. The position counts the last byte although it may still be held in
    // the page.
    EXPECT_EQ(stream.Tell(), 6009u);
    EXPECT_TRUE(stream.IsOk());
  } // the stream writes what it holds, then the accessor closes
  FILE* file = std::fopen(path.c_str(), "rb");
  ASSERT_NE(file, nullptr);
  // Larger than the expected 6009 bytes, so surplus output would show in the count instead of
  // being cut off.
  std::vector<uint8_t> written(7000);
  written.resize(std::fread(written.data(), 1, written.size(), file));
  std::fclose(file);
  ASSERT_EQ(written.size(), 6009u);
  // The lowest byte of head comes first, as on a little-endian machine.
  EXPECT_EQ(written[0], 0x74);
  EXPECT_EQ(written[4], 'a');
  // Offset 8 is the first byte of the large block: the 8 gathered bytes had to go out before the
  // direct write.
  EXPECT_EQ(written[8], 7);
  EXPECT_EQ(written[6008], 'z');
}
} // namespace
