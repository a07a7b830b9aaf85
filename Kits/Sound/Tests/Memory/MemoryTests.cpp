/*
 * Routes the kit's allocations through malloc-backed callbacks and checks that every block they
 * recorded is handed back. The callbacks write to one shared, mutex-guarded ledger, which the test
 * reads twice: for allocation counts per type while a system is playing, and for leftover blocks
 * once that system is gone. Memory_Initialize has to succeed before the system is built.
 */
#include "Kits/Sound/Memory.h"
#include "Kits/Sound/System.h"
#include "Kits/Sound/Tests/SoundFixtures.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

namespace ksound::test {
namespace {

struct Ledger
{
  std::mutex lock;
  std::map<void*, std::pair<unsigned, unsigned>> live;   // block -> (bytes, type)
  std::map<unsigned, int> allocations;                   // type -> count
};

Ledger& ledger()
{
  static Ledger instance;
  return instance;
}

void* countedAlloc(unsigned size, unsigned type, const char*)
{
  // A zero-byte request still gets one real byte, because malloc(0) may return null and the ledger
  // needs a distinct key; the recorded size stays 0.
  void* block = std::malloc(size ? size : 1);
  std::lock_guard<std::mutex> guard(ledger().lock);
  ledger().live[block] = {size, type};
  ledger().allocations[type]++;
  return block;
}

void* countedRealloc(void* block, unsigned size, unsigned type, const char* source)
{
  void* moved = countedAlloc(size, type, source);
  if (block)
  {
    std::lock_guard<std::mutex> guard(ledger().lock);
    std::memcpy(moved, block, std::min(size, ledger().live[block].first));
  }
  return moved;
}

void countedFree(void* block, unsigned type, const char*)
{
  std::lock_guard<std::mutex> guard(ledger().lock);
  auto found = ledger().live.find(block);
  // On an unknown block this returns from the callback, so such a pointer never reaches std::free.
  ASSERT_NE(found, ledger().live.end());
  EXPECT_EQ(found->second.second, type);
  // Erased before the free: once freed, malloc may give the same address to another thread, whose
  // new entry must not be the one removed.
  ledger().live.erase(found);
  std::free(block);
}

TEST(MemoryCallbacks, KitBuffersComeFromTheCallbacksUntilTheLastIsFreed)
{
  static char pool[1024];
  EXPECT_EQ(Memory_Initialize(pool, sizeof pool, countedAlloc, countedRealloc, countedFree, 0), ERR_UNSUPPORTED);
  EXPECT_EQ(Memory_Initialize(nullptr, 0, countedAlloc, nullptr, countedFree, 0), ERR_INVALID_PARAM);
  ASSERT_EQ(Memory_Initialize(nullptr, 0, countedAlloc, countedRealloc, countedFree,
                              MEMORY_SAMPLEDATA | MEMORY_DSP_BUFFER | MEMORY_STREAM_DECODE), OK);
  {
    // This scope ends before the ledger is checked, so the system's destructor has to return the
    // buffers of both sounds, which are not released explicitly.
    ManualSystem mixer("memory");
    std::string path = (std::filesystem::path(mixer.wavPath).parent_path() / "tone.wav").string();
    writeSignal(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, sine(440.0, 48000, 4800));
    Sound *sample = nullptr, *stream = nullptr;
    ASSERT_EQ(mixer.system->createSound(path.c_str(), MODE_CREATESAMPLE, nullptr, &sample), OK);
    ASSERT_EQ(mixer.system->createStream(path.c_str(), MODE_DEFAULT, nullptr, &stream), OK);
    Channel a, b;
    ASSERT_EQ(mixer.system->playSound(CHANNEL_FREE, sample, false, &a), OK);
    ASSERT_EQ(mixer.system->playSound(CHANNEL_FREE, stream, false, &b), OK);
    ASSERT_EQ(mixer.system->advanceClock(2), OK);
    for (unsigned type : {MEMORY_SAMPLEDATA, MEMORY_DSP_BUFFER, MEMORY_STREAM_DECODE})
      EXPECT_GT(ledger().allocations[type], 0) << "type " << type;
    EXPECT_EQ(Memory_Initialize(nullptr, 0, countedAlloc, countedRealloc, countedFree, 0), ERR_INVALID_PARAM);
  }
  EXPECT_TRUE(ledger().live.empty());
}

}  // namespace
}  // namespace ksound::test
