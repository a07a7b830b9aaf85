/*
 * Starts real threads and looks at a thread group from three sides: what the group says about its
 * workers, what the kernel lists for this process and what the workers print. The last test hands
 * the workers records that share one task queue and checks that the call returns only when the
 * queue is drained. Printed lines are counted after the threads are stopped, as a running worker
 * may not have printed yet.
 */
#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <fstream>
#include <regex>

#include "Kits/GI/Solver.h"
#include "Runtime/Lighting/GI/HLRTThreadGroup.h"
#include "Runtime/Lighting/Tests/GI/GITestSupport.h"

namespace
{
using ThreadGroupTest = GITest;

// The names of this process's threads.
std::vector<std::string> ThreadNames()
{
  std::vector<std::string> names;
  DIR* tasks = opendir("/proc/self/task");
  // If the directory can't be opened, the loop ends at once and the list is empty.
  while (dirent* entry = tasks ? readdir(tasks) : nullptr)
  {
    if (entry->d_name[0] == '.')
      continue;
    // A thread may end between being listed and being read. Its file then fails to open and an
    // empty name is added, which matches no worker.
    std::ifstream comm(std::string("/proc/self/task/") + entry->d_name + "/comm");
    std::string name;
    std::getline(comm, name);
    names.push_back(name);
  }
  if (tasks)
    closedir(tasks);
  return names;
}

// How many threads are named "EnlightenWorker" once that number settles at
// `expected` (threads name themselves when they start, and a joined thread
// may still be listed for a moment), or after two seconds.
int CountWorkerThreads(int expected)
{
  int count = 0;
  // Up to 2000 tries with a pause of 1 ms. When the number never settles, the last count is
  // returned, so the caller's check fails with the real figure.
  for (int attempt = 0; attempt < 2000; ++attempt)
  {
    const std::vector<std::string> names = ThreadNames();
    // Linux keeps 15 characters of a thread name and this one has exactly 15, so it can be
    // compared whole.
    count = int(std::count(names.begin(), names.end(), "EnlightenWorker"));
    if (count == expected)
      break;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return count;
}

TEST_F(ThreadGroupTest, EachStartSetsUpNamedBelowNormalWorkersThatReportThemselves)
{
  // The case {3, 2} starts a group twice with no stop in between: two set-up lines and six worker
  // lines are expected, yet just three live threads, so the first workers must be gone by then.
  // With a count of 0 the set-up line is still printed once.
  struct Case
  {
    int count;
    int starts;
  } cases[] = {{3, 1}, {3, 2}, {1, 1}, {0, 1}};
  const std::regex workerLine("  Thread -> id: [0-9a-f]+ -> priority: 1 \n");
  for (const Case& c : cases)
  {
    SCOPED_TRACE(std::to_string(c.count) + " threads, " + std::to_string(c.starts) + " starts");
    ClearRecords();
    HLRTThreadGroup* group = CreateHLRTThreadGroup(c.count);
    for (int start = 0; start < c.starts; ++start)
      group->StartThreads();
    EXPECT_EQ(group->GetNumThreads(), c.count);
    for (int i = 0; i < c.count; ++i)
    {
      ASSERT_NE(group->GetWorkerThread(i), nullptr);
      EXPECT_STREQ(group->GetWorkerThread(i)->GetName(), "EnlightenWorker");
      EXPECT_EQ(group->GetWorkerThread(i)->GetPriority(), kBelowNormalPriority);
    }
    EXPECT_EQ(CountWorkerThreads(c.count), c.count);
    group->StopThreads(); // the worker lines are all printed once they are joined

    const std::string printed = Printed();
    const std::string setUp = "Setting up " + std::to_string(c.count) + " worker threads for Enlighten.\n";
    size_t setUps = 0;
    for (size_t at = printed.find(setUp); at != std::string::npos; at = printed.find(setUp, at + 1))
      ++setUps;
    EXPECT_EQ(setUps, size_t(c.starts));
    auto lines = std::sregex_iterator(printed.begin(), printed.end(), workerLine);
    EXPECT_EQ(std::distance(lines, std::sregex_iterator()), c.count * c.starts);
    EXPECT_EQ(CountWorkerThreads(0), 0);
    group->Release();
  }
}

TEST_F(ThreadGroupTest, StoppingAGroupThatNeverStartedDoesNothingAndAStoppedGroupIsNotJoinedTwice)
{
  HLRTThreadGroup* idle = CreateHLRTThreadGroup(2);
  idle->StopThreads();
  EXPECT_EQ(idle->GetWorkerThread(0), nullptr);
  // No set-up line means that stopping didn't start anything first.
  EXPECT_EQ(Printed(), "");
  idle->Release();

  HLRTThreadGroup* group = CreateHLRTThreadGroup(2);
  group->StartThreads();
  group->StopThreads();
  EXPECT_EQ(group->GetWorkerThread(0), nullptr);
  EXPECT_EQ(group->GetNumThreads(), 2) << "the count stays";
  group->Release(); // joins nothing: a second join would be reported
  // The records hold what was logged since the fixture's set-up, so this covers both groups and
  // the two releases.
  for (const std::string& message : Logged())
    EXPECT_EQ(message.find("joining"), std::string::npos) << message;
}

// A controller that stops its worker after a number of tasks.
class StopAfter : public kgi::IWorkController
{
public:
  explicit StopAfter(int tasks) : m_Left(tasks) {}
  // With 5 tasks the answer is false four times and true from the fifth call on.
  bool ShouldStop() override { return --m_Left <= 0; }

private:
  // A plain int is enough as long as one worker alone asks the controller, which is how the test
  // below hands it out.
  int m_Left;
};

TEST_F(ThreadGroupTest, RunOnAllThreadsReturnsOnceEveryWorkerRanItsRecord)
{
  const int threads = 3;
  HLRTThreadGroup* group = CreateHLRTThreadGroup(threads);
  group->StartThreads();
  kgi::ProbeSetCoreHeader header;
  // The same threads serve all 20 rounds, so a worker has to be ready for a new record after each
  // run and not just for its first.
  for (int round = 0; round < 20; ++round)
  {
    // Probe sets without outputs: tasks that only count as taken.
    std::vector<kgi::SolveTask> tasks(40, kgi::SolveTask{kgi::SolveTask::kProbeSet, nullptr, nullptr});
    kgi::ProbeSetCore core{header, {}};
    std::vector<kgi::BaseProbeSet> probeSets;
    // The tasks keep pointers to the elements, and growing the vector would move them. Reserving
    // room for all 40 keeps the addresses valid.
    probeSets.reserve(tasks.size());
    for (kgi::SolveTask& task : tasks)
    {
      probeSets.emplace_back(core, 4, nullptr);
      task.object = &probeSets.back();
    }
    kgi::TaskQueue queue(tasks, 1);
    std::vector<kgi::WorkRecord> records(threads);
    StopAfter stopFirst(5);
    // Worker 0 gets the controller and leaves early, while the others have none. They must take
    // what it leaves of the 40 tasks, so a call that returned when the first worker finished could
    // leave tasks in the queue.
    for (int i = 0; i < threads; ++i)
      records[i] = kgi::WorkRecord{&queue, i == 0 ? &stopFirst : nullptr, i};
    // The queue, records and probe sets are locals of this round that the workers use through
    // pointers, which is sound only because the call waits for every worker.
    group->RunOnAllThreads(records.data());
    EXPECT_EQ(queue.Take(), nullptr) << "every task was taken before the call returned";
  }
  group->Release();
}
} // namespace
