/*
 * Checks the exact byte layout of device commands by writing them into a ring buffer with known
 * contents and comparing the result, word by word, with lists written out by hand. The layout
 * tests run on one thread and cover alignment gaps, strings, arrays and data blocks held in place,
 * streamed or passed by address. Two tests also read back: one through the command reader, the
 * other through a worker while a second thread writes. The last checks the table of command IDs
 * and names.
 */
#include "Runtime/GfxDevice/Threaded/GfxCommands.h"

#include <gtest/gtest.h>

#include <numeric>
#include <thread>
#include <vector>

#include "Runtime/GfxDevice/Threaded/GfxDeviceWorker.h"

namespace
{
constexpr uint32_t kPad = 0xEEEEEEEEu; // what the buffer held before writing

// A ring whose bytes start as 0xEE, so skipped padding shows in the words.
struct GoldenStream
{
  explicit GoldenStream(uint32_t size = 256) : stream(CrossThreadStreamBuffer::kModeThreadedRing, size)
  {
    std::memset(stream.GetBuffer(), 0xEE, size);
  }
  // Returns what lies between the start of the buffer and the write position, so it holds only
  // while a test's commands fit the ring without wrapping. The position is in bytes, hence the
  // division by 4.
  std::vector<uint32_t> Words() const
  {
    const uint32_t* words = reinterpret_cast<const uint32_t*>(stream.GetBuffer());
    return {words, words + stream.GetWriteStreamPosition() / 4};
  }
  CrossThreadStreamBuffer stream;
};

// A pointer in the stream appears as two words, low half first, so the expected lists assume a
// little-endian machine with 64-bit addresses.
uint32_t Low(const void* address) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(address)); }
uint32_t High(const void* address) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(address) >> 32); }
} // namespace

TEST(GfxCommands, EightByteRecordIsPaddedOnlyAtFourModEight)
{
  uint8_t pixels[4] = {};
  bool result = false;
  const GfxCmdCaptureScreenshot capture{1, 2, 3, 4, pixels, &result};
  const std::vector<uint32_t> record = {1, 2, 3, 4, Low(pixels), High(pixels), Low(&result), High(&result)};

  GoldenStream atZero; // the ID at 0, so the record would start at 4
  WriteGfxCommand<kGfxCmd_CaptureScreenshot>(atZero.stream, capture);
  // The ID fills bytes 0 to 3 and the record holds pointers, so it moves on to byte 8. Bytes 4 to
  // 7 are skipped rather than written and still show the fill value.
  std::vector<uint32_t> expected = {kGfxCmd_CaptureScreenshot, kPad};
  expected.insert(expected.end(), record.begin(), record.end());
  EXPECT_EQ(atZero.Words(), expected);

  GoldenStream atFour; // a 4-byte command first: the record starts at 8
  WriteGfxCommand<kGfxCmd_InvalidateState>(atFour.stream);
  WriteGfxCommand<kGfxCmd_CaptureScreenshot>(atFour.stream, capture);
  expected = {kGfxCmd_InvalidateState, kGfxCmd_CaptureScreenshot};
  expected.insert(expected.end(), record.begin(), record.end());
  EXPECT_EQ(atFour.Words(), expected);

  // Reading back shows that the reader skips the same gap as the writer, in both positions.
  for (GoldenStream* golden : {&atZero, &atFour})
  {
    CrossThreadStreamBuffer& reader = golden->stream;
    if (golden == &atFour)
    {
      EXPECT_EQ(reader.ReadValue<uint32_t>(), kGfxCmd_InvalidateState);
    }
    EXPECT_EQ(reader.ReadValue<uint32_t>(), kGfxCmd_CaptureScreenshot);
    auto [read] = ReadGfxCommandItems<kGfxCmd_CaptureScreenshot>(reader);
    // Comparing raw bytes works because four 4-byte values and two pointers make 32 bytes with no
    // gaps inside the record.
    EXPECT_EQ(std::memcmp(&read, &capture, sizeof capture), 0);
  }
}

TEST(GfxCommands, GoldenBytesOfStringsAndDataBlocks)
{
  struct Case
  {
    const char* name;
    // A plain function pointer accepts only lambdas without captures, so the data they use must be
    // static or local to them.
    void (*write)(CrossThreadStreamBuffer&);
    std::vector<uint32_t> words;
  };
  static const uint8_t texels[16] = {};
  const Case cases[] = {
    {"empty string: n = 1, one zero byte padded to 4",
     [](CrossThreadStreamBuffer& s) {
       BeginGfxCommand<kGfxCmd_SetTextureName>(s, 7u);
       WriteGfxString(s, "");
     },
     {kGfxCmd_SetTextureName, 7, 1, 0}},
    {"string of 5: n = 6 padded to 8",
     [](CrossThreadStreamBuffer& s) {
       BeginGfxCommand<kGfxCmd_SetTextureName>(s, 7u);
       // The count includes the terminator. The first word holds "abcd" with 'a' in its lowest
       // byte; the second holds 'e', the terminator and two padding bytes, which are written as
       // zeros and not left at the fill value.
       WriteGfxString(s, "abcde");
     },
     {kGfxCmd_SetTextureName, 7, 6, 0x64636261, 0x65}},
    {"by-pointer block: only the address, 8-aligned",
     [](CrossThreadStreamBuffer& s) {
       BeginGfxCommand<kGfxCmd_UploadTexture2D>(s, GfxCmdUploadTexture2D{9, 2, 16, 2, 2, 4, 1, 1, 0, 0});
       // The ID and ten words end at byte 44, so the address is placed at 48 and one fill word
       // shows before it.
       WriteGfxDataBlock(s, texels, 16, true, false);
     },
     {kGfxCmd_UploadTexture2D, 9, 2, 16, 2, 2, 4, 1, 1, 0, 0, kPad, Low(texels), High(texels)}},
    {"sparse tile of size 0: no block",
     [](CrossThreadStreamBuffer& s) {
       WriteGfxCommand<kGfxCmd_UploadSparseTextureTile>(s, GfxCmdUploadSparseTile{9, 1, 2, 0, 0, 64});
     },
     {kGfxCmd_UploadSparseTextureTile, 9, 1, 2, 0, 0, 64}},
  };
  for (const Case& c : cases)
  {
    GoldenStream golden;
    c.write(golden.stream);
    EXPECT_EQ(golden.Words(), c.words) << c.name;
  }
}

namespace
{
// Only the addresses of these two functions go into the stream; the tests never call them.
void NoJob(void*) {}
void NoCallback(void*) {}
// The size must be a multiple of 4, since the vector's length is rounded down while the copy takes
// all the bytes.
std::vector<uint32_t> WordsOf(const void* record, size_t size)
{
  std::vector<uint32_t> words(size / 4);
  std::memcpy(words.data(), record, size);
  return words;
}
std::vector<uint32_t> Joined(std::initializer_list<std::vector<uint32_t>> parts)
{
  std::vector<uint32_t> all;
  for (const std::vector<uint32_t>& part : parts)
    all.insert(all.end(), part.begin(), part.end());
  return all;
}
} // namespace

TEST(GfxCommands, GoldenBytesOfJobSkinningComputeAndPluginCommands)
{
  static GeometryJobData job;
  job.fence = 0x01000003u;
  job.vertexSize = 36;
  static ComputeProgramCell cell;
  static ComputeConstantBufferRecord constants;
  static ThreadedGPUSkinPoseBuffer poses;
  static int userData;
  static const Matrix4x4f bone;
  const auto function = reinterpret_cast<const void*>(&NoJob);
  const auto callback = reinterpret_cast<const void*>(&NoCallback);
  struct Case
  {
    const char* name;
    void (*write)(CrossThreadStreamBuffer&);
    std::vector<uint32_t> words;
  };
  const Case cases[] = {
    {"a job wait carries the fence's index",
     [](CrossThreadStreamBuffer& s) { WriteGfxCommand<kGfxCmd_WaitForGeometryJob>(s, 3u); },
     {kGfxCmd_WaitForGeometryJob, 3}},
    {"jobs: the function 8-aligned, the count, the 80-byte records 8-aligned",
     [](CrossThreadStreamBuffer& s) {
       // The function's address lies at 8 to 15 and the count at 16, so the records start at 24
       // after a second gap.
       BeginGfxCommand<kGfxCmd_ScheduleGeometryJobs>(s, &NoJob, int32_t(1));
       WriteGfxArray(s, &job, 1);
     },
     Joined({{kGfxCmd_ScheduleGeometryJobs, kPad, Low(function), High(function), 1, kPad}, WordsOf(&job, 80)})},
    {"the plug-in callback's argument keeps all 64 bits",
     [](CrossThreadStreamBuffer& s) {
       WriteGfxCommand<kGfxCmd_InvokePluginCallback>(s, GfxCmdPluginCallback{&NoCallback, &userData});
     },
     {kGfxCmd_InvokePluginCallback, kPad, Low(callback), High(callback), Low(&userData), High(&userData)}},
    {"a dispatch names the program's handle cell",
     [](CrossThreadStreamBuffer& s) { WriteGfxCommand<kGfxCmd_DispatchComputeProgram>(s, &cell, 1u, 2u, 3u); },
     {kGfxCmd_DispatchComputeProgram, kPad, Low(&cell), High(&cell), 1, 2, 3}},
    {"pose update: proxy, bone count, then the bones in place",
     [](CrossThreadStreamBuffer& s) {
       BeginGfxCommand<kGfxCmd_UpdateSkinPoseBuffer>(s, &poses, int32_t(1));
       // The bones follow the count directly at byte 20, without 8-byte alignment. Their 64 bytes
       // are less than half of the 256-byte ring, so they stay in place.
       WriteGfxDataBlock(s, &bone, sizeof(bone), false, false);
     },
     Joined({{kGfxCmd_UpdateSkinPoseBuffer, kPad, Low(&poses), High(&poses), 1}, WordsOf(&bone, 64)})},
    {"constant-buffer update: count, dirty mask, 8-aligned records, size, streamed bytes and marker",
     [](CrossThreadStreamBuffer& s) {
       const uint32_t values[2] = {3, 5};
       BeginGfxCommand<kGfxCmd_UpdateComputeConstantBuffers>(s, 1u, 1u);
       const GfxCmdComputeConstantBufferUpdate update{&constants, 8, 0, 1, 0};
       WriteGfxArray(s, &update, 1);
       // The records end at byte 40, already a multiple of 8, so the 64-bit size needs no gap and
       // shows as the words 8 and 0. The next 8 is the streamed chunk's own length, before the
       // values 3 and 5 and the closing marker.
       s.WriteValue<uint64_t>(8);
       s.WriteStreamingData(values, 8, 4, kGfxStreamChunkSize);
     },
     {kGfxCmd_UpdateComputeConstantBuffers, 1, 1, kPad, Low(&constants), High(&constants), 8, 0, 1, 0, 8, 0, 8, 3,
      5, 1234}},
  };
  for (const Case& c : cases)
  {
    GoldenStream golden;
    c.write(golden.stream);
    EXPECT_EQ(golden.Words(), c.words) << c.name;
  }
}

TEST(GfxCommands, DataBlockFormAtTheHalfRingThreshold)
{
  struct Case
  {
    uint32_t size;
    bool recording;
    GfxDataBlockForm form;
  };
  // Half of the 1024-byte ring is 512: a block of exactly that size stays in place and one byte
  // more is streamed, unless the stream is being recorded.
  const Case cases[] = {{512, false, kGfxDataInPlace}, {513, false, kGfxDataStreamed}, {513, true, kGfxDataInPlace}};
  std::vector<uint8_t> data(600);
  std::iota(data.begin(), data.end(), uint8_t(1));
  for (const Case& c : cases)
  {
    CrossThreadStreamBuffer stream(CrossThreadStreamBuffer::kModeThreadedRing, 1024);
    EXPECT_EQ(ChooseGfxDataBlockForm(stream, c.size, false, c.recording), c.form) << c.size;
    WriteGfxDataBlock(stream, data.data(), c.size, false, c.recording);
    const uint8_t* bytes = stream.GetBuffer();
    // For 513 bytes this gives 516, so the streamed form takes 4 + 516 + 4 = 524 bytes: length,
    // padded data, marker.
    const uint32_t padded = (c.size + 3) / 4 * 4;
    uint32_t offset = 0;
    if (c.form == kGfxDataStreamed)
    {
      EXPECT_EQ(reinterpret_cast<const uint32_t*>(bytes)[0], c.size);
      offset = 4;
      EXPECT_EQ(*reinterpret_cast<const uint32_t*>(bytes + offset + padded), 1234u);
      EXPECT_EQ(stream.GetWriteStreamPosition(), 4 + padded + 4);
    }
    else
      EXPECT_EQ(stream.GetWriteStreamPosition(), padded);
    EXPECT_EQ(std::memcmp(bytes + offset, data.data(), c.size), 0) << c.size;
  }
}

TEST(GfxCommands, StreamedBlockLargerThanTheRingPassesThrough)
{
  CrossThreadStreamBuffer stream(CrossThreadStreamBuffer::kModeThreadedRing, 8192);
  GfxDeviceWorker worker(GfxDeviceWorker::kDefaultMaxDepth, &stream);
  std::vector<uint8_t> data(3 * 8192 + 5);
  std::iota(data.begin(), data.end(), uint8_t(7));
  // The block of 24581 bytes is about three times the ring, so writing has to overlap with
  // reading; on a single thread the writer would wait for space that nobody frees.
  std::thread writer([&] {
    WriteGfxDataBlock(stream, data.data(), uint32_t(data.size()), false, false);
    // A value after the odd-sized block shows that the reader ends exactly past the padding and
    // marker.
    stream.WriteValue<uint32_t>(0xC0FFEEu);
    stream.CommitWrite();
  });
  const uint8_t* read = static_cast<const uint8_t*>(worker.ReadBufferData(stream, uint32_t(data.size()), false));
  EXPECT_EQ(std::memcmp(read, data.data(), data.size()), 0);
  EXPECT_EQ(stream.ReadValue<uint32_t>(), 0xC0FFEEu);
  writer.join();
  // The returned bytes are valid only until this call, so the comparison comes first. The release
  // must give the memory back, not just empty the vector.
  worker.ReleaseScratch();
  EXPECT_EQ(worker.GetScratchCapacity(), 0u);
}

TEST(GfxCommands, ReservedIDsAndNames)
{
  for (uint32_t id : {10000u, 10002u, 10072u, 10093u, 10111u, 10116u, 10122u, 10130u, 10151u, 10152u, 10163u})
    EXPECT_TRUE(IsGfxCommandIDReserved(id)) << id;
  // Each of these IDs is next to a reserved one, which catches ranges that are off by one.
  for (uint32_t id : {10001u, 10071u, 10110u, 10117u, 10131u, 10162u})
    EXPECT_FALSE(IsGfxCommandIDReserved(id)) << id;
  EXPECT_STREQ(GetGfxCommandName(10004), "kGfxCmd_Clear");
  EXPECT_STREQ(GetGfxCommandName(10120), "kGfxCmd_ReleaseThreadContext");
  // A reserved ID has no name, so callers must be ready for null.
  EXPECT_EQ(GetGfxCommandName(10093), nullptr);
}
