/*
 * Checks the adapters between the physics kit and the engine: error reports reach the log, kit
 * tasks run as engine jobs, and a completion task raises a flag that can be lowered again.
 */
#include <gtest/gtest.h>

#include <atomic>

#include "Runtime/Foundation/Jobs/JobScheduler.h"
#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/Foundation/Testing/ConsoleCapture.h"
#include "Runtime/Physics/CompletionTask.h"
#include "Runtime/Physics/ErrorStream.h"
#include "Runtime/Physics/PhysxJobDispatcher.h"

namespace
{
TEST(ErrorStream, WarningsDroppedInfoOnceErrorsWithTheKitPosition)
{
    // What was already logged once outlasts a single test, so it is forgotten here; otherwise an
    // earlier report could suppress the one expected below.
    ClearLogMessageOnce();
    ErrorStream stream;
    ConsoleCapture capture;
    stream.reportError(physics3d::kErrorDebugWarning, "debug warning", "kit.cpp", 1);
    stream.reportError(physics3d::kErrorPerfWarning, "perf warning", "kit.cpp", 2);
    EXPECT_EQ("", capture.Text());
    stream.reportError(physics3d::kErrorDebugInfo, "info", "kit.cpp", 3);
    stream.reportError(physics3d::kErrorDebugInfo, "info", "kit.cpp", 3);
    const std::string info = capture.Text();
    // The first and last occurrence coincide because the second, identical report added no text.
    EXPECT_EQ(info.find("info"), info.rfind("info"));
    capture.Clear();
    stream.reportError(physics3d::kErrorInvalidParameter, "bad value", "kit.cpp", 42);
    EXPECT_NE(std::string::npos, capture.Text().find("bad value"));
    EXPECT_NE(std::string::npos, capture.Text().find("kit.cpp"));
}

class CountingTask : public physics3d::Task
{
public:
    void run() override { runs.fetch_add(1); }
    const char* getName() const override { return "Counting"; }
    void release() override { releases.fetch_add(1); }
    std::atomic<int> runs{0}, releases{0};
};

TEST(PhysxJobDispatcher, EachTaskIsOneJobThatRunsThenReleases)
{
    CreateJobScheduler(1);
    PhysxJobDispatcher dispatcher;
    EXPECT_EQ(1u, dispatcher.getWorkerCount());
    CountingTask task;
    dispatcher.submitTask(task);
    // The task lives on this stack frame, so the wait is for its release, the job's last use of
    // it, and not just for its run.
    while (task.releases.load() == 0)
        ExecuteOneJobOnMainThread();
    EXPECT_EQ(1, task.runs.load());
    DestroyJobScheduler();
}

TEST(CompletionTask, NamedAndRaisesItsFlag)
{
    CompletionTask task;
    EXPECT_STREQ("Completion Task", task.getName());
    EXPECT_FALSE(task.IsDone());
    task.run();
    EXPECT_TRUE(task.IsDone());
    task.Reset();
    EXPECT_FALSE(task.IsDone());
}
} // namespace
