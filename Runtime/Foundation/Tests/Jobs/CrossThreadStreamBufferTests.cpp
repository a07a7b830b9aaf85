#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "Runtime/Foundation/Jobs/CrossThreadStreamBuffer.h"

namespace
{
// Counters placed just below the 32-bit wrap, as after ~4 GiB of traffic.
constexpr uint32_t kNearWrap = 0xFFFFF000u;

class StreamCounterStart : public ::testing::TestWithParam<uint32_t>
{
};

INSTANTIATE_TEST_SUITE_P(Counters, StreamCounterStart, ::testing::Values(0u, kNearWrap));

TEST_P(StreamCounterStart, ItemPastTheEndIsPlacedAtTheStartByBothSides)
{
  CrossThreadStreamBuffer ring(CrossThreadStreamBuffer::kModeThreadedRing, 64);
  ring.StartCountersAt(GetParam());
  // Many laps on one thread: each pass leaves 48 bytes used, so the next
  // 32-byte item does not fit before the end and goes to offset 0.
  for (int lap = 0; lap < 300; ++lap)
  {
    uint8_t* first = static_cast<uint8_t*>(ring.GetWritePointer(48, 4));
    std::memset(first, lap & 0xFF, 48);
    ring.CommitWrite();
    EXPECT_EQ(first, ring.GetReadPointer(48, 4));
    ring.ReleaseRead();

    uint8_t* second = static_cast<uint8_t*>(ring.GetWritePointer(32, 4));
    ASSERT_EQ(ring.GetBuffer(), second) << "lap " << lap;
    std::memset(second, 0xA5, 32);
    ring.CommitWrite();
    const uint8_t* read = static_cast<const uint8_t*>(ring.GetReadPointer(32, 4));
    ASSERT_EQ(second, read);
    EXPECT_EQ(0xA5, read[31]);
    ring.ReleaseRead();
    ring.GetWritePointer(16, 4); // fill to 48 again without wrapping
    ring.CommitWrite();
    ring.GetReadPointer(16, 4);
    ring.ReleaseRead();
  }
  EXPECT_EQ(ring.GetWriteStreamPosition(), ring.GetReadStreamPosition());
  if (GetParam() == kNearWrap)
  {
    EXPECT_LT(ring.GetWriteStreamPosition(), kNearWrap); // the counters wrapped
  }
}

// The writer sends items of varying size and alignment; the reader checks
// every byte. A tiny spin count makes both sides sleep often.
TEST_P(StreamCounterStart, ThreadedStreamDeliversEveryItemInOrder)
{
  constexpr uint32_t kItems = 20000;
  CrossThreadStreamBuffer ring(CrossThreadStreamBuffer::kModeThreadedRing, 4096);
  ring.StartCountersAt(GetParam());
  ring.SetSpinCount(8);

  auto itemSize = [](uint32_t i) { return 1 + (i * 7919u) % 500; };
  std::thread writer([&] {
    for (uint32_t i = 0; i < kItems; ++i)
    {
      ring.WriteValue<uint32_t>(i);
      uint32_t size = itemSize(i);
      uint8_t* bytes = static_cast<uint8_t*>(ring.GetWritePointer(size, i % 3 ? 4 : 16));
      for (uint32_t b = 0; b < size; ++b)
        bytes[b] = uint8_t(i + b);
      if (i % 5 == 0 || i + 1 == kItems)
        ring.CommitWrite();
    }
  });
  uint64_t mismatches = 0;
  for (uint32_t i = 0; i < kItems; ++i)
  {
    ASSERT_EQ(i, ring.ReadValue<uint32_t>());
    uint32_t size = itemSize(i);
    const uint8_t* bytes = static_cast<const uint8_t*>(ring.GetReadPointer(size, i % 3 ? 4 : 16));
    for (uint32_t b = 0; b < size; ++b)
      mismatches += bytes[b] != uint8_t(i + b);
    ring.ReleaseRead();
  }
  writer.join();
  EXPECT_EQ(0u, mismatches);
  if (GetParam() == kNearWrap)
  {
    EXPECT_LT(ring.GetReadStreamPosition(), kNearWrap);
  }
}

TEST(CrossThreadStreamBuffer, BlockLargerThanTheRingStreamsInChunksWithMarkers)
{
  constexpr uint32_t kBlock = 20000, kChunk = 4096;
  std::vector<uint8_t> block(kBlock);
  for (uint32_t i = 0; i < kBlock; ++i)
    block[i] = uint8_t(i * 31 + 7);
  CrossThreadStreamBuffer ring(CrossThreadStreamBuffer::kModeThreadedRing, 8192);
  std::thread writer([&] { ring.WriteStreamingData(block.data(), kBlock, 4, kChunk); });

  // Read the wire layout by hand: size, then each chunk followed by 1234.
  EXPECT_EQ(kBlock, ring.ReadValue<uint32_t>());
  for (uint32_t offset = 0; offset < kBlock; offset += kChunk)
  {
    uint32_t length = std::min(kChunk, kBlock - offset);
    const void* chunk = ring.GetReadPointer(length, 4);
    EXPECT_EQ(0, std::memcmp(chunk, block.data() + offset, length)) << offset;
    EXPECT_EQ(CrossThreadStreamBuffer::kStreamingChunkMarker, ring.ReadValue<uint32_t>());
    ring.ReleaseRead();
  }
  writer.join();
}

TEST(CrossThreadStreamBuffer, StreamingRoundTripsWithAlignmentAndSkips)
{
  constexpr uint32_t kBlock = 20003;
  std::vector<uint8_t> block(kBlock), received(kBlock);
  for (uint32_t i = 0; i < kBlock; ++i)
    block[i] = uint8_t(i ^ (i >> 8));
  CrossThreadStreamBuffer ring(CrossThreadStreamBuffer::kModeThreadedRing, 8192);
  ring.StartCountersAt(kNearWrap);
  std::thread writer([&] {
    ring.WriteStreamingData(block.data(), kBlock, 16, 1000);
    ring.WriteStreamingData(block.data(), kBlock, 4, 4096);
    ring.WriteValue<uint32_t>(77);
    ring.CommitWrite();
  });
  ring.ReadStreamingData(received.data(), kBlock, 16, 1000);
  ring.ReadStreamingData(nullptr, kBlock, 4, 4096); // skipped
  EXPECT_EQ(77u, ring.ReadValue<uint32_t>());
  ring.ReleaseRead();
  writer.join();
  EXPECT_EQ(block, received);
}

// Wait callbacks have no context: the test observes them through globals.
std::atomic<int> g_WriterSleeps{0};
std::atomic<int> g_WriterWakes{0};

TEST(CrossThreadStreamBuffer, FullRingWriterSleepsUntilTheReaderReleases)
{
  g_WriterSleeps = g_WriterWakes = 0;
  CrossThreadStreamBuffer ring(CrossThreadStreamBuffer::kModeThreadedRing, 256);
  ring.SetSpinCount(0);
  ring.SetWaitCallbacks(nullptr, [](int sleeping) { (sleeping ? g_WriterSleeps : g_WriterWakes).fetch_add(1); });
  std::thread writer([&] {
    ring.GetWritePointer(256, 4);
    ring.CommitWrite();
    ring.WriteValue<uint32_t>(5); // no room: sleeps
    ring.CommitWrite();
  });
  while (g_WriterSleeps.load() == 0)
    std::this_thread::yield();
  EXPECT_EQ(0, g_WriterWakes.load());
  ring.GetReadPointer(256, 4);
  ring.ReleaseRead();
  EXPECT_EQ(5u, ring.ReadValue<uint32_t>());
  writer.join();
  EXPECT_EQ(g_WriterSleeps.load(), g_WriterWakes.load());
  EXPECT_GE(ring.GetWriterWaitTime(), 0.0);
}

// The reader's poll callback restarts its spins while it answers true; once
// it answers false the reader registers and sleeps. A commit made after the
// registration but before the sleep (here from the reader's own wait
// callback, so the order is fixed) makes that sleep return at once.
CrossThreadStreamBuffer* g_PolledRing = nullptr;
int g_Polls = 0;
int g_ReaderSleeps = 0;
int g_ReaderWakes = 0;

TEST(CrossThreadStreamBuffer, ReaderPollsThenSleepsAndACommitBeforeTheSleepReturnsIt)
{
  CrossThreadStreamBuffer ring(CrossThreadStreamBuffer::kModeThreadedRing, 256);
  g_PolledRing = &ring;
  g_Polls = g_ReaderSleeps = g_ReaderWakes = 0;
  ring.SetSpinCount(0);
  ring.SetReaderPollCallback([] { return ++g_Polls <= 3; });
  ring.SetWaitCallbacks(
    [](int sleeping) {
      if (!sleeping)
      {
        ++g_ReaderWakes;
        return;
      }
      ++g_ReaderSleeps;
      g_PolledRing->CommitWrite(); // lands between registration and sleep
    },
    nullptr);
  ring.WriteValue<uint32_t>(42); // written, not yet visible
  EXPECT_EQ(42u, ring.ReadValue<uint32_t>());
  EXPECT_EQ(4, g_Polls); // three restarts, then the answer that let it sleep
  EXPECT_EQ(1, g_ReaderSleeps);
  EXPECT_EQ(1, g_ReaderWakes);
  EXPECT_GE(ring.GetReaderWaitTime(), 0.0);
}

TEST(CrossThreadStreamBuffer, GrowableBufferGrowsByStepOrItemSize)
{
  CrossThreadStreamBuffer recording(CrossThreadStreamBuffer::kModeGrowable, 0);
  struct Case
  {
    uint32_t item, sizeAfter;
  };
  // 100 bytes grow by the 8192-byte step, 10,000 by themselves, and 8,000
  // fit in what is there.
  for (Case c : {Case{100, 8192}, Case{10000, 18192}, Case{8000, 18192}})
  {
    std::memset(recording.GetWritePointer(c.item, 4), 1, c.item);
    EXPECT_EQ(c.sizeAfter, recording.GetBufferSize()) << c.item;
  }
  EXPECT_EQ(18100u, recording.GetAllocatedSize()); // bytes recorded so far

  CrossThreadStreamBuffer replay;
  replay.CreateReadOnlyFromMemory(recording.GetBuffer(), recording.GetAllocatedSize());
  EXPECT_EQ(1, *static_cast<const uint8_t*>(replay.GetReadPointer(100, 4)));

  recording.Reset();
  EXPECT_EQ(0u, recording.GetAllocatedSize());
  recording.WriteValue<uint32_t>(9);
  EXPECT_EQ(4u, recording.GetAllocatedSize());
}

TEST(CrossThreadStreamBuffer, ReleaseLeavesForeignMemoryAlone)
{
  CrossThreadStreamBuffer empty;
  empty.Release(); // the default state: nothing to do
  EXPECT_EQ(nullptr, empty.GetBuffer());

  alignas(4) uint8_t bytes[8] = {1, 0, 0, 0, 2, 0, 0, 0};
  CrossThreadStreamBuffer wrapped;
  wrapped.CreateReadOnlyFromMemory(bytes, sizeof(bytes));
  EXPECT_EQ(1u, wrapped.ReadValue<uint32_t>());
  EXPECT_EQ(2u, wrapped.ReadValue<uint32_t>());
  wrapped.Release(); // must not free the stack bytes
  EXPECT_EQ(CrossThreadStreamBuffer::kModeExternalMemory, wrapped.GetMode());
}
} // namespace
