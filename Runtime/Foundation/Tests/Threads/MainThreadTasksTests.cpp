#include <gtest/gtest.h>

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
