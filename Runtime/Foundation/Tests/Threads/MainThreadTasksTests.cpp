#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Foundation/Threads/MainThreadTasks.h"

TEST(MainThreadTasks, ADrainRunsWhatWasQueuedInOrderAndReleasesEachTask)
{
  std::vector<std::string> ran;
  auto held = std::make_shared<int>(0);
  std::weak_ptr<int> watch = held;
  QueueMainThreadTask([&ran, held] { ran.push_back("first"); });
  held.reset();
  std::thread producer([&ran] { QueueMainThreadTask([&ran] { ran.push_back("from a thread"); }); });
  producer.join();
  // A task queued by a running task waits for the next drain.
  QueueMainThreadTask([&ran] {
    ran.push_back("third");
    QueueMainThreadTask([&ran] { ran.push_back("queued while draining"); });
  });

  RunMainThreadTasks();
  EXPECT_EQ(ran, (std::vector<std::string>{"first", "from a thread", "third"}));
  EXPECT_TRUE(watch.expired());

  RunMainThreadTasks();
  EXPECT_EQ(ran.back(), "queued while draining");
  RunMainThreadTasks();
  EXPECT_EQ(ran.size(), 4u);
}

// Producers queue while the main thread drains (an empty queue is tested
// without the lock): every task runs exactly once, and a drain after the
// producers were joined finds what they queued last.
TEST(MainThreadTasks, DrainsWhileOtherThreadsQueueMissNothing)
{
  constexpr int kProducers = 3;
  constexpr int kTasksEach = 2000;
  int ran = 0;  // touched by the tasks only, so on the main thread only
  std::atomic<int> producersDone{0};
  std::vector<std::thread> producers;
  for (int p = 0; p < kProducers; ++p)
    producers.emplace_back([&] {
      for (int i = 0; i < kTasksEach; ++i)
        QueueMainThreadTask([&ran] { ++ran; });
      ++producersDone;
    });
  while (producersDone.load() < kProducers)
    RunMainThreadTasks();
  for (std::thread& producer : producers)
    producer.join();
  RunMainThreadTasks();
  EXPECT_EQ(ran, kProducers * kTasksEach);
  RunMainThreadTasks();
  EXPECT_EQ(ran, kProducers * kTasksEach);
}
