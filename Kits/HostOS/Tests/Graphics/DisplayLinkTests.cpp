/*
 * Checks when a display link calls its target. A stepped link is driven by explicit step calls, a
 * timed one by turns of its run loop against the loop's clock. Most timing here comes from a
 * ManualClock, so ticks happen exactly where a test advances it.
 */
#include "Kits/HostOS/Graphics/DisplayLink.h"

#include <gtest/gtest.h>

namespace hostos {
namespace {

TEST(DisplayLinkTest, SteppedLinkCallsEveryFrameIntervalTicksUnlessPaused) {
  RunLoop loop(std::make_shared<ManualClock>());
  int calls = 0;
  DisplayLink link([&](DisplayLink&) { ++calls; });
  link.step(3);
  EXPECT_EQ(calls, 0) << "not on a run loop yet";
  link.addToRunLoop(loop, DisplayLink::Pacing::Stepped);
  link.setFrameInterval(2);
  link.step(5);
  // Five ticks at an interval of 2 give two calls, with one tick left over.
  EXPECT_EQ(calls, 2);
  link.setPaused(true);
  link.step(4);
  EXPECT_EQ(calls, 2);
  link.setPaused(false);
  link.setFrameInterval(0);  // counts as 1
  link.step(1);
  EXPECT_EQ(calls, 3);
  link.invalidate();
  link.step(2);
  EXPECT_EQ(calls, 3);
}

TEST(DisplayLinkTest, TimedLinkTicksAtTheRefreshRateOfTheLoopClock) {
  auto clock = std::make_shared<ManualClock>();
  RunLoop loop(clock);
  std::vector<double> stamps;
  DisplayLink link([&](DisplayLink& l) { stamps.push_back(l.timestamp()); }, 50.0);
  link.addToRunLoop(loop, DisplayLink::Pacing::Timed);
  loop.runOnce();
  // No time has passed since the link joined the loop, so the first turn owes no tick.
  EXPECT_TRUE(stamps.empty());
  for (int i = 0; i < 3; ++i) {
    // 0.02 s is one period at 50 Hz, so each turn yields one tick and the third is stamped 0.06.
    clock->advance(0.02);
    loop.runOnce();
  }
  ASSERT_EQ(stamps.size(), 3u);
  EXPECT_NEAR(stamps[2], 0.06, 1e-9);
  EXPECT_DOUBLE_EQ(link.duration(), 0.02);
}

TEST(DisplayLinkTest, TimedLinkRunsOnRealTimeToo) {
  RunLoop loop;
  int calls = 0;
  DisplayLink link([&](DisplayLink&) { ++calls; }, 1000.0);
  link.addToRunLoop(loop, DisplayLink::Pacing::Timed);
  EXPECT_TRUE(loop.runUntil([&] { return calls >= 3; }, 10.0));
}

TEST(DisplayLinkTest, TargetMayInvalidateItsOwnLink) {
  auto clock = std::make_shared<ManualClock>();
  RunLoop loop(clock);
  int calls = 0;
  DisplayLink link([&](DisplayLink& l) {
    ++calls;
    l.invalidate();
  });
  link.addToRunLoop(loop, DisplayLink::Pacing::Timed);
  for (int i = 0; i < 3; ++i) {
    clock->advance(1.0);
    loop.runOnce();
  }
  // The link ends itself inside its first callback, so the two later turns must not reach the
  // target.
  EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace hostos
