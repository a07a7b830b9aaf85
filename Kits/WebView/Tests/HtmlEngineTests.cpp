// The HTML engine's end, each case in a process of its own (the engine stays
// stopped for the rest of a process): stopping waits for the task running,
// runs no other, and is prompt right after the engine's start.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <thread>

#include "Kits/WebView/HtmlEngine.h"

namespace {

using Clock = std::chrono::steady_clock;

void Fail(const char* why) {
  std::fprintf(stderr, "%s\n", why);
  std::_Exit(1);
}

// Ends through the exit handlers, as a process does.
void Pass(const char* what) {
  std::fprintf(stderr, "%s\n", what);
  std::exit(0);
}

void StopWhileATaskRuns() {
  static std::atomic<bool> firstEnded{false}, laterRan{false};
  std::promise<void> started;
  webview::RunOnEngine([&] {
    started.set_value();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    firstEnded = true;
  });
  webview::RunOnEngine([] { laterRan = true; });
  started.get_future().wait();
  webview::StopEngine();
  if (!firstEnded)
    Fail("the engine was stopped while a task still ran");
  webview::RunOnEngine([] { laterRan = true; });
  webview::StopEngine();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  if (laterRan)
    Fail("a task ran after the engine was stopped");
  Pass("the running task ended; none ran after");
}

void StopRightAfterTheStart() {
  const Clock::time_point start = Clock::now();
  webview::RunOnEngine([] {});
  webview::StopEngine();
  if (Clock::now() - start > std::chrono::seconds(3))
    Fail("stopping waited for the engine's time limit");
  Pass("stopped at once");
}

TEST(HtmlEngine, StoppingWaitsForTheRunningTaskAndRunsNoOther) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(StopWhileATaskRuns(), testing::ExitedWithCode(0), "the running task ended; none ran after");
}

TEST(HtmlEngine, StoppingRightAfterTheStartIsPrompt) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(StopRightAfterTheStart(), testing::ExitedWithCode(0), "stopped at once");
}

}  // namespace
