/*
 * Exercises the run loop, the notification center, the operation queue and the semaphore. Timing
 * tests drive a loop from a manual clock, so what is due depends on `advance` and not on real
 * time. Tests that cross threads use real waiting with a ten-second limit, which matters only if a
 * wake-up is lost. Most tests append to a trace string, so one comparison checks both what ran and
 * in which order.
 */
#include "Kits/HostOS/Core/RunLoop.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "Kits/HostOS/Core/NotificationCenter.h"
#include "Kits/HostOS/Core/OperationQueue.h"
#include "Kits/HostOS/Core/Semaphore.h"

namespace hostos {
namespace {

// The clock is declared before the loop because members are initialised in that order and the loop
// is built from it.
struct ManualLoop {
  std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
  RunLoop loop{clock};
};

TEST(RunLoopTest, PostedTasksRunInOrderAndTasksPostedDuringATurnWaitForTheNext) {
  ManualLoop m;
  std::string trace;
  m.loop.post([&] { trace += "a"; m.loop.post([&] { trace += "c"; }); });
  m.loop.post([&] { trace += "b"; });
  // Counts the tasks run in this turn: a and b, but not c, which a posted while the turn was under
  // way.
  EXPECT_EQ(m.loop.runOnce(), 2);
  EXPECT_EQ(trace, "ab");
  m.loop.runOnce();
  EXPECT_EQ(trace, "abc");
}

TEST(RunLoopTest, DelayedTasksAndTimersFireByTheClockEarliestFirst) {
  ManualLoop m;
  std::string trace;
  m.loop.postAfter(0.2, [&] { trace += "late "; });
  m.loop.postAfter(0.1, [&] { trace += "early "; });
  // Due at 0.1 and again at 0.2. At 0.2 it meets the "late" task, which was created first and so
  // runs first.
  const TimerId timer = m.loop.addTimer(0.1, true, [&] { trace += "tick "; });
  m.loop.runOnce();
  EXPECT_EQ(trace, "");
  m.clock->advance(0.1);
  m.loop.runOnce();
  EXPECT_EQ(trace, "early tick ");  // same due time: creation order
  m.clock->advance(0.1);
  m.loop.runOnce();
  EXPECT_EQ(trace, "early tick late tick ");
  // Without this, the repeating timer would be due again after the last advance and the count
  // would not be 0.
  m.loop.cancel(timer);
  m.clock->advance(1.0);
  EXPECT_EQ(m.loop.runOnce(), 0);
}

TEST(RunLoopTest, RepeatingTimerThatFallsBehindSkipsMissedTicks) {
  ManualLoop m;
  int ticks = 0;
  m.loop.addTimer(0.1, true, [&] { ++ticks; });
  // Ten periods pass at once, yet the timer fires a single time and then keeps to its normal pace.
  m.clock->advance(1.0);
  m.loop.runOnce();
  EXPECT_EQ(ticks, 1);
  m.clock->advance(0.1);
  m.loop.runOnce();
  EXPECT_EQ(ticks, 2);
}

TEST(RunLoopTest, TaskPostedFromAnotherThreadWakesTheWaitingLoop) {
  RunLoop loop;
  // A plain bool is enough: the other thread only posts, while the task and the condition both run
  // on the thread that runs the loop.
  bool ran = false;
  std::thread poster([&] { loop.post([&] { ran = true; }); });
  EXPECT_TRUE(loop.runUntil([&] { return ran; }, 10.0));
  poster.join();
}

TEST(RunLoopTest, StopEndsRun) {
  ManualLoop m;
  m.loop.post([&] { m.loop.stop(); });
  // A loop that ignored `stop` would hang here, so returning at all is the result being tested.
  m.loop.run();  // returns
  SUCCEED();
}

TEST(NotificationCenterTest, DeliversInAddOrderFilteredByNameAndSender) {
  NotificationCenter center;
  int sender = 0, other = 0;
  std::string trace;
  // A null sender accepts any sender, and an empty name, as used below, accepts any notification.
  // When `other` posts, only the observer tied to `sender` drops out.
  center.addObserver("n", nullptr, [&](const Notification&) { trace += "1"; });
  center.addObserver("n", &sender, [&](const Notification&) { trace += "2"; });
  center.addObserver("", nullptr, [&](const Notification& n) { trace += "*" + n.name; });
  center.addObserver("m", nullptr, [&](const Notification&) { trace += "m"; });
  center.post("n", &sender);
  EXPECT_EQ(trace, "12*n");
  trace.clear();
  center.post("n", &other);
  EXPECT_EQ(trace, "1*n");
}

TEST(NotificationCenterTest, ObserverRemovedDuringDeliveryGetsNothingMore) {
  NotificationCenter center;
  std::string trace;
  // Declared ahead of both observers because the first callback needs an id that exists only after
  // the second is added. It is captured by reference for that reason.
  ObserverId second = 0;
  const ObserverId first = center.addObserver("n", nullptr, [&](const Notification&) {
    trace += "a";
    center.removeObserver(second);
  });
  second = center.addObserver("n", nullptr, [&](const Notification&) { trace += "b"; });
  center.post("n");
  center.removeObserver(first);
  center.post("n");
  EXPECT_EQ(trace, "a");
}

TEST(NotificationCenterTest, UserInfoTravelsWithTheNotification) {
  NotificationCenter center;
  std::string seen;
  // The cast throws unless the type matches exactly, so the poster passes a `std::string` and not
  // a bare literal.
  center.addObserver("n", nullptr, [&](const Notification& n) { seen = std::any_cast<std::string>(n.userInfo); });
  center.post("n", nullptr, std::string("payload"));
  EXPECT_EQ(seen, "payload");
}

TEST(OperationQueueTest, RunsOperationsInOrderOnItsWorkerThread) {
  OperationQueue queue;
  std::string trace;
  bool onWorker = true;
  // The character is captured by value, since the loop variable may be gone by the time the worker
  // runs the operation.
  for (char c : std::string("abcd"))
    queue.addOperation([&, c] {
      trace += c;
      onWorker = onWorker && queue.isCurrent();
    });
  // The worker writes `trace` and `onWorker` without a lock, so they may be read only after this
  // wait.
  queue.waitUntilAllOperationsAreFinished();
  EXPECT_EQ(trace, "abcd");
  EXPECT_TRUE(onWorker);
  EXPECT_FALSE(queue.isCurrent());
}

TEST(OperationQueueTest, ResultsReachTheMainLoopThroughPost) {
  RunLoop loop;
  OperationQueue queue;
  int result = 0;
  queue.addOperation([&] { loop.post([&] { result = 42; }); });
  EXPECT_TRUE(loop.runUntil([&] { return result == 42; }, 10.0));
}

TEST(SemaphoreTest, CountsSignalsAcrossThreadsAndTimesOut) {
  Semaphore sem;
  EXPECT_FALSE(sem.tryWait());
  EXPECT_FALSE(sem.waitFor(0));
  std::thread signaller([&] {
    sem.signal();
    sem.signal();
  });
  // Uses one of the two signals, and the timed wait uses the other. The last `tryWait` then finds
  // the count back at zero.
  sem.wait();
  EXPECT_TRUE(sem.waitFor(10.0));
  signaller.join();
  EXPECT_FALSE(sem.tryWait());
}

}  // namespace
}  // namespace hostos
