/*
 * Checks the clock, the semaphore, the digests and the string conversion directly through their
 * public functions. The clock and semaphore tests start real threads and share atomics with them;
 * the digest and string tests walk tables of inputs and expected results. The clock test relies on
 * no earlier call having set the origin.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Platform/PlatformDigest.h"
#include "Runtime/Platform/PlatformSemaphore.h"
#include "Runtime/Platform/PlatformStrings.h"
#include "Runtime/Platform/PlatformTime.h"

namespace
{
// Runs first in this executable, so its calls are the clock's first: all
// racing callers agree on one origin and see small values that never fall.
TEST(PlatformTimeTest, ConcurrentFirstCallsShareOneOriginAndNeverDecrease)
{
  std::atomic<bool> go{false};
  std::vector<std::thread> threads;
  std::atomic<int> decreases{0};
  std::atomic<double> largestFirst{0.0};
  for (int i = 0; i < 4; ++i)
  {
    // Each thread spins until go is set, so that the four first calls fall as close together as
    // possible and really compete to make the origin.
    threads.emplace_back([&] {
      while (!go)
      {
      }
      double previous = GetTimeSinceStartup();
      double first = previous;
      for (int call = 0; call < 1000; ++call)
      {
        double now = GetTimeSinceStartup();
        if (now < previous)
          ++decreases;
        previous = now;
      }
      double seen = largestFirst;
      // Keeps the maximum without a lock: a failed exchange reloads seen, and the loop ends once
      // this thread's value is stored or another thread has stored one at least as large.
      while (first > seen && !largestFirst.compare_exchange_weak(seen, first))
      {
      }
    });
  }
  go = true;
  for (std::thread& thread : threads)
    thread.join();
  EXPECT_EQ(decreases, 0);
  EXPECT_GE(largestFirst.load(), 0.0);
  EXPECT_LT(largestFirst.load(), 1.0);  // near the origin, not the machine's uptime
}

TEST(PlatformSemaphoreTest, ResetDropsStoredSignalsSoAWaitBlocks)
{
  PlatformSemaphore semaphore;
  for (int i = 0; i < 3; ++i)
    semaphore.Signal();
  semaphore.Reset();

  std::atomic<bool> woke{false};
  // If one of the three signals survived Reset, the waiter would wake within the 30 ms pause and
  // set woke early.
  std::thread waiter([&] {
    semaphore.WaitForSignal();
    woke = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  // A non-fatal check on purpose of control flow: leaving the test here would destroy a joinable
  // std::thread, which terminates the process.
  EXPECT_FALSE(woke);
  // Without this signal the waiter would never return and join would hang.
  semaphore.Signal();
  waiter.join();
  EXPECT_TRUE(woke);
}

// Writes the high four bits first and keeps leading zeros, so 0x0c becomes "0c" and 16 bytes give
// 32 characters.
std::string HexOf(const uint8_t* bytes, size_t count)
{
  static const char kDigits[] = "0123456789abcdef";
  std::string text;
  for (size_t i = 0; i < count; ++i)
  {
    text += kDigits[bytes[i] >> 4];
    text += kDigits[bytes[i] & 15];
  }
  return text;
}

TEST(PlatformDigestTest, MD5MatchesTheReferenceVectors)
{
  const std::pair<const char*, const char*> vectors[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (const auto& [message, expected] : vectors)
  {
    uint8_t digest[16] = {};
    ASSERT_TRUE(ComputeMD5(message, std::strlen(message), digest)) << message;
    EXPECT_EQ(HexOf(digest, 16), expected) << message;
  }
}

TEST(PlatformDigestTest, SHA1HexMatchesTheReferenceVectors)
{
  // The messages are std::string, not C strings, because the last one starts with a zero byte and
  // needs its explicit length of 2.
  const std::pair<std::string, const char*> vectors[] = {
      {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
      {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
      {std::string("\0\xff", 2), "aa3e5dcdd77b153f2e59bd0d8794fde33cb4e486"},
  };
  for (const auto& [message, expected] : vectors)
    EXPECT_EQ(SHA1HexDigest(message.data(), message.size()), expected) << message.size();
}

TEST(PlatformStringsTest, NullAndMalformedTextsBecomeEmpty)
{
  struct Case
  {
    const char* text;
    std::string expected;
  };
  // The malformed rows each break one rule: a lead byte without its continuation, an overlong
  // form, and ED A0 80, which decodes to the surrogate 0xD800.
  const Case cases[] = {
      {nullptr, ""},
      {"", ""},
      {"plain", "plain"},
      {"gr\xC3\xBC\xC3\x9F", "gr\xC3\xBC\xC3\x9F"},
      {"cut \xC3", ""},
      {"overlong \xC0\xAF", ""},
      {"surrogate \xED\xA0\x80", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ToPlatformString(c.text), c.expected) << (c.text ? c.text : "(null)");
}
} // namespace
