/*
 * Exercises the start, stop and job rules of a scheduler that runs jobs on a named worker thread.
 * Jobs are plain functions with a data pointer, and they leave their traces in objects on the
 * test's stack. Those objects are declared outside the jobs and must outlive them, so the tests
 * call Stop, which finishes queued work, before they read the results.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <string>
#include <sys/syscall.h>
#include <unistd.h>

#include "Runtime/CloudWebServices/Scheduler/CloudJobScheduler.h"

namespace
{
using KyvexEngine::CloudWebService::CloudJobScheduler;

struct Counter
{
    // Atomic because the worker adds to it and the test reads it. The name below is a plain string
    // and may be read only after Stop.
    std::atomic<int> ran{0};
    std::string threadName;
};

void CountSlowly(void* data)
{
    // The 2 ms keep jobs waiting in the queue while the test already goes on to its next call.
    usleep(2000);
    static_cast<Counter*>(data)->ran.fetch_add(1);
}

void RecordThreadName(void* data)
{
    // Linux gives a thread's name under its kernel thread id and keeps 15 characters of it, hence
    // the shortened name CloudJobSchedul in the test.
    std::ifstream comm("/proc/self/task/" + std::to_string(syscall(SYS_gettid)) + "/comm");
    std::getline(comm, static_cast<Counter*>(data)->threadName);
}
}

TEST(CloudJobScheduler, StartTwiceKeepsTheFirstQueue)
{
    CloudJobScheduler scheduler;
    Counter counter;
    ASSERT_TRUE(scheduler.Start());
    ASSERT_TRUE(scheduler.Schedule(&CountSlowly, &counter));
    EXPECT_FALSE(scheduler.Start());
    ASSERT_TRUE(scheduler.Schedule(&RecordThreadName, &counter));
    EXPECT_TRUE(scheduler.Stop());
    // The job queued before the second Start still ran, on the named worker.
    EXPECT_EQ(counter.ran.load(), 1);
    EXPECT_EQ(counter.threadName, "CloudJobSchedul");
}

TEST(CloudJobScheduler, StopRunsEveryQueuedJobFirst)
{
    CloudJobScheduler scheduler;
    Counter counter;
    ASSERT_TRUE(scheduler.Start());
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(scheduler.Schedule(&CountSlowly, &counter));
    // Called while jobs are normally still waiting, as ten of them sleep 2 ms each.
    EXPECT_TRUE(scheduler.Stop());
    EXPECT_EQ(counter.ran.load(), 10);
}

TEST(CloudJobScheduler, StoppedSchedulerRefusesStopAndJobs)
{
    CloudJobScheduler scheduler;
    Counter counter;
    EXPECT_FALSE(scheduler.Stop());
    EXPECT_FALSE(scheduler.Schedule(&CountSlowly, &counter));
    ASSERT_TRUE(scheduler.Start());
    EXPECT_TRUE(scheduler.Stop());
    EXPECT_FALSE(scheduler.Stop());
    EXPECT_FALSE(scheduler.Schedule(&CountSlowly, &counter));
    // A second cycle works like the first.
    ASSERT_TRUE(scheduler.Start());
    ASSERT_TRUE(scheduler.Schedule(&CountSlowly, &counter));
    EXPECT_TRUE(scheduler.Stop());
    // Exactly 1: the two jobs refused while stopped were not kept for the later cycle.
    EXPECT_EQ(counter.ran.load(), 1);
}

TEST(CloudJobScheduler, ExclusiveWorkNeverOverlapsAJob)
{
    // The job raises inJob for 500 microseconds and the exclusive work looks at it; seeing it
    // raised would mean that both ran at once. Twenty rounds give an overlap many chances to show.
    struct Shared
    {
        std::atomic<bool> inJob{false};
        std::atomic<int> overlaps{0};
    };
    Shared shared;
    CloudJobScheduler scheduler;
    ASSERT_TRUE(scheduler.Start());
    for (int i = 0; i < 20; ++i)
    {
        // A job is a plain function pointer, so the lambda captures nothing and gets the shared
        // state through the data pointer.
        scheduler.Schedule(
            [](void* data) {
                Shared* s = static_cast<Shared*>(data);
                s->inJob.store(true);
                usleep(500);
                s->inJob.store(false);
            },
            &shared);
        scheduler.RunExclusive([&] {
            if (shared.inJob.load())
                shared.overlaps.fetch_add(1);
        });
    }
    scheduler.Stop();
    EXPECT_EQ(shared.overlaps.load(), 0);
}
