/*
 * Tests the order in which operations are performed, integrated, completed and cancelled, without
 * reading real assets. Probe operations write to a shared, locked journal from whichever thread
 * runs them, and their flags steer the manager's decisions. A typical test enqueues probes, lets
 * the loading thread perform them, runs one or more main-thread frames, then checks status and
 * journal. The creator keeps its own reference to a probe, so it can inspect the probe after
 * completion and must release it at the end.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <string>
#include <vector>

#include "Runtime/Assets/PreloadManager.h"
#include "Runtime/Loading/Tests/LoadingTestSupport.h"

namespace
{
// Records each half of each operation in one journal, across both threads.
std::mutex s_JournalLock;
std::vector<std::string> s_Journal;

void Note(const std::string& entry)
{
    std::lock_guard<std::mutex> lock(s_JournalLock);
    s_Journal.push_back(entry);
}

// Returns a copy made under the lock, so callers can search it while the loading thread goes on
// writing.
std::vector<std::string> Journal()
{
    std::lock_guard<std::mutex> lock(s_JournalLock);
    return s_Journal;
}

// An operation whose answers to the manager are plain fields. Tests set mustComplete and parallel
// before Enqueue, because the manager may act on them as soon as it has the probe.
struct Probe : PreloadManagerOperation
{
    explicit Probe(std::string name, int priority = 0) : name(std::move(name)) { SetPriority(priority); }
    // The entry shows when the last reference went away, which the stop test counts.
    ~Probe() override { Note("deleted " + name); }

    void Perform() override { Note("perform " + name); }
    // The time budget is ignored: the probe finishes or stalls by its flag alone, so results do
    // not depend on the machine's speed.
    bool IntegrateTimeSliced(int) override { return ready; }
    void IntegrateMainThread() override { Note("complete " + name); }
    bool MustCompleteNextFrame() const override { return mustComplete; }
    bool AllowParallelIntegration() const override { return parallel; }
    bool GetAllowSceneActivation() const override { return allowActivation; }
    void SetAllowSceneActivation(bool allow) override { allowActivation = allow; }

    std::string name;
    bool mustComplete = false;
    bool parallel = true;
    bool allowActivation = true;
    bool ready = true;  // main-thread integration done
};

class PreloadSchedulingTest : public LoadingTest
{
protected:
    // The journal is a namespace variable and outlives a fixture, so entries from an earlier test,
    // deletions included, have to be cleared here.
    void SetUp() override
    {
        LoadingTest::SetUp();
        std::lock_guard<std::mutex> lock(s_JournalLock);
        s_Journal.clear();
    }

    // Runs integration steps that complete nothing until every probe has
    // been performed (bounded wait).
    static void WaitUntilPerformed(PreloadManager& preload, std::initializer_list<Probe*> probes)
    {
        // With ready false, a step made while polling cannot finish a probe, so the probes are
        // still waiting for integration when the helper returns.
        for (Probe* probe : probes)
            probe->ready = false;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        auto performed = [&] {
            for (Probe* probe : probes)
            {
                // Leaving the queued state is the sign that the loading thread has got to the
                // probe.
                if (probe->GetStatus() == PreloadManagerOperation::kQueued)
                    return false;
            }
            return true;
        };
        while (!performed() && std::chrono::steady_clock::now() < deadline)
        {
            preload.IntegrateOneOperation(0, 0);  // starts the thread
            Thread::Sleep(0.001);
        }
        // The loop also ends on the deadline, so the condition is checked again to tell a timeout
        // from success.
        ASSERT_TRUE(performed());
        // From here the next integration step may complete the probes.
        for (Probe* probe : probes)
            probe->ready = true;
    }
};

TEST_F(PreloadSchedulingTest, TheHighestPriorityRunsFirstAndEqualPrioritiesKeepTheirOrder)
{
    PreloadManager preload;
    // The low priority goes in first, so plain queue order would give a different result. The
    // thread is started by an integration step, so the three are queued before the first is taken.
    Probe* probes[] = {new Probe("low", 0), new Probe("first five", 5), new Probe("second five", 5)};
    for (Probe* probe : probes)
        preload.Enqueue(probe);
    preload.WaitForAllOperations();
    std::vector<std::string> performed = Journal();
    // rfind with position 0 is a prefix test. It drops the "complete" entries, whose place among
    // the "perform" entries can vary between runs.
    std::erase_if(performed, [](const std::string& entry) { return entry.rfind("perform", 0) != 0; });
    EXPECT_EQ(performed, (std::vector<std::string>{"perform first five", "perform second five", "perform low"}));
    for (Probe* probe : probes)
    {
        EXPECT_TRUE(probe->IsDone());
        probe->Release();
    }
}

TEST_F(PreloadSchedulingTest, TheFrameBudgetFollowsTheThreadPriority)
{
    // Priorities 0, 2 and 4 have budgets of their own. 1 and 3 give 4 ms, and so do 7 and -1,
    // which shows that values outside the range get a budget rather than an error.
    const std::pair<int, int> budgets[] = {{0, 2}, {1, 4}, {2, 10}, {3, 4}, {4, 50}, {7, 4}, {-1, 4}};
    for (auto [priority, milliseconds] : budgets)
        EXPECT_EQ(PreloadManager::GetBudgetForPriority(priority), milliseconds) << priority;
    PreloadManager preload;
    EXPECT_EQ(preload.GetThreadPriority(), kBelowNormalPriority) << "4 ms a frame by default";
}

TEST_F(PreloadSchedulingTest, OneFrameCompletesEveryPerformedOperationWhileTimeIsLeft)
{
    PreloadManager preload;
    auto* a = new Probe("a");
    auto* b = new Probe("b");
    auto* c = new Probe("c");
    for (Probe* probe : {a, b, c})
        preload.Enqueue(probe);
    // Getting the loading half out of the way first means the single frame below measures
    // integration and not the wait for the thread.
    WaitUntilPerformed(preload, {a, b, c});
    preload.IntegrateQueuedOperations();
    EXPECT_TRUE(a->IsDone() && b->IsDone() && c->IsDone());
    EXPECT_FALSE(preload.HasPendingOperations());
    for (Probe* probe : {a, b, c})
        probe->Release();
}

TEST_F(PreloadSchedulingTest, AClosedActivationGateHoldsBackLaterOperationsUntilItOpens)
{
    PreloadManager preload;
    auto* gated = new Probe("gated");
    gated->SetAllowSceneActivation(false);
    auto* later = new Probe("later");
    preload.Enqueue(gated);
    preload.Enqueue(later);
    // Both probes get performed although the first one's gate is closed: the gate delays
    // completion, not loading.
    WaitUntilPerformed(preload, {gated, later});
    // Several frames show that the gate holds for as long as it is closed, not just for one step.
    for (int frame = 0; frame < 5; ++frame)
        preload.IntegrateQueuedOperations();
    EXPECT_EQ(gated->GetStatus(), PreloadManagerOperation::kPerformed);
    EXPECT_FALSE(gated->IsDone());
    EXPECT_FALSE(later->IsDone()) << "completions follow the order the thread took them in";

    gated->SetAllowSceneActivation(true);
    // One frame is enough for both, since the later probe was held back by nothing but its place
    // in the order.
    preload.IntegrateQueuedOperations();
    EXPECT_TRUE(gated->IsDone());
    EXPECT_TRUE(later->IsDone());
    gated->Release();
    later->Release();
}

TEST_F(PreloadSchedulingTest, MustCompleteNextFrameFinishesEverythingIncludingLaterOperations)
{
    // WaitUntilPerformed is not used here, so the one frame has to start the thread, wait for both
    // probes to be performed and complete them.
    PreloadManager preload;
    auto* urgent = new Probe("urgent");
    urgent->mustComplete = true;
    auto* later = new Probe("later");
    later->SetAllowSceneActivation(false);  // waiting for all ignores the gate
    preload.Enqueue(urgent);
    preload.Enqueue(later);
    // The wait runs without the manager's lock: the thread still takes both.
    preload.IntegrateQueuedOperations();
    EXPECT_TRUE(urgent->IsDone());
    EXPECT_TRUE(later->IsDone());
    EXPECT_FALSE(preload.HasPendingOperations());
    EXPECT_EQ(preload.GetThreadPriority(), kBelowNormalPriority) << "restored after the wait";
    urgent->Release();
    later->Release();
}

// A scene whose Awake asks for a load (of itself, say) queues an operation
// while the wait for all integrates it: that one is the next frame's, one
// load a frame, where waiting for it too would never end.
TEST_F(PreloadSchedulingTest, AnOperationQueuedWhileWaitingForAllWaitsForTheNextFrame)
{
    // Each completion queues a successor with one less left, down to 0, which queues nothing.
    // Starting from 2 gives the chain "reload 2", "reload 1", "reload 0", one completion for each
    // of the three frames below.
    struct Reload : Probe
    {
        Reload(PreloadManager& preload, int left) : Probe("reload " + std::to_string(left)), preload(preload), left(left)
        {
            // Makes every link in the chain trigger the wait for all, the case in which a
            // successor could keep a frame from ending.
            mustComplete = true;
        }
        void IntegrateMainThread() override
        {
            Probe::IntegrateMainThread();
            if (left > 0)
            {
                // Runs inside the manager's own integration step, so Enqueue has to work when
                // called from a completion.
                next = new Reload(preload, left - 1);
                preload.Enqueue(next);
            }
        }
        PreloadManager& preload;
        int left;
        Reload* next = nullptr;
    };
    PreloadManager preload;
    auto* first = new Reload(preload, 2);
    preload.Enqueue(first);
    preload.IntegrateQueuedOperations();
    const auto completed = [](const std::string& name) {
        const std::vector<std::string> journal = Journal();
        return std::count(journal.begin(), journal.end(), "complete " + name);
    };
    EXPECT_EQ(completed("reload 2"), 1);
    EXPECT_EQ(completed("reload 1"), 0) << "the thread may perform it, the frame does not complete it";
    ASSERT_NE(first->next, nullptr);
    EXPECT_FALSE(first->next->IsDone());
    EXPECT_TRUE(preload.HasPendingOperations());
    // The second frame completes "reload 1", which in turn queues "reload 0" for the third.
    preload.IntegrateQueuedOperations();
    EXPECT_TRUE(first->next->IsDone());
    EXPECT_EQ(completed("reload 0"), 0);
    preload.IntegrateQueuedOperations();
    EXPECT_FALSE(preload.HasPendingOperations());
    EXPECT_EQ(Journal().back(), "complete reload 0");
    // Each load's maker holds it, as a script holds its load's operation.
    for (Reload* load = first; load != nullptr;)
    {
        // The link is read before Release, because that may delete the operation holding it.
        Reload* next = load->next;
        load->Release();
        load = next;
    }
}

TEST_F(PreloadSchedulingTest, AnOperationWithoutParallelIntegrationKeepsTheThreadIdleUntilItCompletes)
{
    PreloadManager preload;
    auto* serial = new Probe("serial");
    // With parallel integration allowed, "perform next" could come before "complete serial" and
    // the order checked below would not be fixed.
    serial->parallel = false;
    auto* next = new Probe("next");
    preload.Enqueue(serial);
    preload.Enqueue(next);
    preload.WaitForAllOperations();
    const std::vector<std::string> journal = Journal();
    // The wait leaves four entries, so taking three is within bounds; the fourth, the completion
    // of "next", adds nothing to the check.
    const std::vector<std::string> order(journal.begin(), journal.begin() + 3);
    EXPECT_EQ(order, (std::vector<std::string>{"perform serial", "complete serial", "perform next"}));
    serial->Release();
    next->Release();
}

// Passed to the callbacks as their untyped user pointer, so it has to stay alive until the
// clean-up has run.
struct CallbackLog
{
    std::vector<std::string> entries;
    Object* behaviour = nullptr;
};

void Completed(Object* behaviour, void* user)
{
    auto* log = static_cast<CallbackLog*>(user);
    log->entries.push_back("completion");
    log->behaviour = behaviour;
}

void CleanedUp(void* user)
{
    static_cast<CallbackLog*>(user)->entries.push_back("clean-up");
}

TEST_F(PreloadSchedulingTest, CompletionRunsTheCompletionThenTheCleanUpAndADestroyedBehaviourGetsOnlyTheCleanUp)
{
    Object& behaviour = MakeTemplate<TestMesh>("behaviour");
    // The test creates no object under this ID, so a lookup finds nothing, as it would for a
    // behaviour destroyed during the load.
    const int kGoneID = 0x7FFFFF00;
    struct Case
    {
        const char* what;
        int behaviourID;
        std::vector<std::string> expected;
    } cases[] = {
        {"live behaviour", behaviour.GetInstanceID(), {"completion", "clean-up"}},
        {"destroyed behaviour", kGoneID, {"clean-up"}},
    };
    for (const Case& c : cases)
    {
        // A new manager and log for each case keep the entries of one from counting in the other.
        PreloadManager preload;
        CallbackLog log;
        auto* probe = new Probe(c.what);
        probe->SetCoroutineCallback(Completed, c.behaviourID, &log, CleanedUp);
        preload.Enqueue(probe);
        preload.WaitForAllOperations();
        EXPECT_EQ(log.entries, c.expected) << c.what;
        // Two expected entries mark the live case, where the completion must receive that very
        // object. In the other case the pointer keeps its initial null.
        EXPECT_EQ(log.behaviour, c.expected.size() == 2 ? &behaviour : nullptr) << c.what;
        // The callback is dropped once used, so it cannot fire a second time.
        EXPECT_FALSE(probe->HasCompletionCallback());
        probe->Release();
    }
}

TEST_F(PreloadSchedulingTest, StopCancelsQueuedOperationsOnceAndDropsTheQueuesReferences)
{
    // Declared outside the inner block so that it outlives the manager, whose destructor could
    // still reach the callbacks.
    CallbackLog log;
    auto* running = new Probe("running");
    // Not integrated in parallel: the loading thread waits for its
    // integration, which only Stop gives it, so the thread cannot take the
    // queued operation before Stop has signalled it to quit.
    running->parallel = false;
    auto* queued = new Probe("queued");
    {
        PreloadManager preload;
        preload.Enqueue(running);
        WaitUntilPerformed(preload, {running});
        // The behaviour is alive, so a missing "completion" entry can be put down to the
        // cancellation and not to a lost object.
        queued->SetCoroutineCallback(Completed, MakeTemplate<TestMesh>("b").GetInstanceID(), &log, CleanedUp);
        preload.Enqueue(queued);
        preload.Stop();
        EXPECT_TRUE(running->IsDone()) << "a performed operation is integrated at stop";
        // Cancelling still runs the clean-up, so whatever the user pointer holds can be freed, but
        // the completion is skipped.
        EXPECT_EQ(log.entries, std::vector<std::string>{"clean-up"});
        EXPECT_FALSE(queued->IsDone());
        EXPECT_FALSE(preload.HasPendingOperations());
        EXPECT_FALSE(preload.IsThreadRunning());
    }  // deleting stops again: nothing more runs
    // Repeated after the destructor's own stop: a second clean-up would show up here as another
    // entry.
    EXPECT_EQ(log.entries, std::vector<std::string>{"clean-up"});
    // The manager is gone by now and the probe is still valid through the creator's reference;
    // this release is the one that deletes it.
    queued->Release();
    running->Release();
    const std::vector<std::string> journal = Journal();
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "perform queued"), 0);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "deleted queued"), 1) << "the creator held the last reference";
}
}
