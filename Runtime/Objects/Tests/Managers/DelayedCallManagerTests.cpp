/*
 * Checks the order in which delayed calls run and are released, by comparing a shared log of names
 * with the expected list. A test schedules Call records against a set frame clock, runs passes
 * directly or through Frame, and reads the log that RunCall and CleanupCall fill. The fixture owns
 * the records and hands their addresses to the manager as user data, so a record has to outlive
 * its pending call. Clock and frame count must be set before scheduling, because a delay counts
 * from the frame time at that moment. The table tests put a fresh manager under each case, so
 * cases do not affect one another.
 */
#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

#include <gtest/gtest.h>

#include "Runtime/Objects/Managers/DelayedCallManager.h"
#include "Runtime/Objects/Tests/Managers/ManagerTestSupport.h"

namespace
{
// Each call records its name; the clean-up records "~" + name.
struct Call
{
    std::string name;
    std::function<void()> action;
    std::vector<std::string>* log;
    NextFrameWaiter waiter{};  // for a call queued as a waiter
    bool requeue = false;      // a waiter of ResumeLikeWaiters: queued again instead of released
};

// The name is logged before the action runs, so whatever the action causes, such as the clean-up
// of a cancelled call, appears between "name" and "~name".
void RunCall(Object*, void* userData)
{
    Call& call = *static_cast<Call*>(userData);
    call.log->push_back(call.name);
    if (call.action)
        call.action();
}

// Nothing is freed here, as the record belongs to the test. The entry only shows when the manager
// let go of the data, and a double release would show as a second "~name".
void CleanupCall(void* userData)
{
    Call& call = *static_cast<Call*>(userData);
    call.log->push_back("~" + call.name);
}

// A resume that runs like waiters one after another in one call, as a
// coroutine's does; "[" marks each call.
void ResumeLikeWaiters(NextFrameWaiter& first, DelayedCallManager& calls)
{
    static_cast<Call*>(first.userData)->log->push_back("[");
    NextFrameWaiter* waiter = &first;
    // The first waiter has already been handed over, so it is run before another is asked for.
    // TakeNextWaiter gets this same function, gives further waiters that share it, and ends the
    // loop with null where the stretch stops.
    do
    {
        Call& call = *static_cast<Call*>(waiter->userData);
        RunCall(nullptr, &call);
        // Each waiter is either queued again or cleaned up, one of the two. Doing neither would
        // drop it without a release, and doing both would log a release for a waiter that is still
        // pending.
        if (call.requeue)
            calls.RequeueWaiter(*waiter);
        else
            CleanupCall(&call);
    } while ((waiter = calls.TakeNextWaiter(ResumeLikeWaiters)));
}

class DelayedCallTest : public ManagerTest
{
protected:
    void SetUp() override
    {
        // The base set-up has to come first, since the manager and the target are created in the
        // environment it prepares. Both pointers are replaced on every set-up, so code that keeps
        // a copy across RunAfresh would hold an old object.
        ManagerTest::SetUp();
        manager = &NewManager<DelayedCallManager>(kDelayedCallManagerSlot);
        target = &New<TestTexture>();
    }

    Call& Add(const std::string& name, int mode, float delay, float repeatRate = 0.0f, int objectID = -1)
    {
        // Each record has its own heap allocation, so its address and the returned reference stay
        // valid when the vector grows, even while an action adds more calls.
        calls.push_back(std::make_unique<Call>(Call{name, nullptr, &log}));
        // An object ID of -1 stands for the target; any other value, 0 included, is passed on as
        // it is. The caller may still set the action on the returned record, because adding a call
        // does not run it.
        manager->AddDelayedCall(RunCall, objectID == -1 ? target->GetInstanceID() : objectID, calls.back().get(),
                                CleanupCall, mode, delay, repeatRate);
        return *calls.back();
    }

    // One frame of the loop's passes, at the given frame time and count.
    void Frame(double time, int frameCount)
    {
        // Time and count are set before the first pass, as due times are compared with the one and
        // next-frame calls with the other.
        Time().SetFrameTime(time);
        Time().SetFrameCount(frameCount);
        // The markers split the log: entries before "|update" come from the frame-start pass and
        // those between the markers from the first frame pass. What follows "|late" comes from the
        // second frame pass or the end-of-frame pass, which have no marker between them.
        manager->Update(kDelayedCallFrameStart);
        log.push_back("|update");
        manager->Update(kDelayedCallFrame);
        log.push_back("|late");
        manager->Update(kDelayedCallFrame);
        manager->Update(kDelayedCallEndOfFrame);
    }

    // A case of the order tables: what it schedules at frame time 1.0,
    // frame 0, the frames it runs, and the log they must give.
    struct OrderCase
    {
        const char* name;
        std::function<void()> schedule;
        std::function<void()> run;
        std::vector<std::string> expected;
        size_t left = 0;  // calls still pending after the run
    };

    // One case of a table on a fresh manager: scheduled at frame time 1.0,
    // frame 0, then run.
    void RunAfresh(const std::function<void()>& schedule, const std::function<void()>& run)
    {
        // The framework has already set up the test once, so the loop starts by taking that state
        // down. The log is cleared only after this, so that clean-ups of calls the previous case
        // left pending do not count for the next one.
        TearDown();
        SetUp();
        log.clear();
        Time().SetFrameTime(1.0);
        Time().SetFrameCount(0);
        schedule();
        run();
    }

    // A next-frame call that adds itself again each time it runs.
    void Renewing(const std::string& name)
    {
        // Every run creates a new record with the same name; the old one stays in the fixture, so
        // the action that is still executing is not destroyed by the addition. The name is
        // captured by value because the argument is gone by then.
        Add(name, kDelayedCallFrame | kDelayedCallWaitForNextFrame, 0.0f).action = [this, name] { Renewing(name); };
    }

    // The next-frame call of Add(name, next frame, 0) carried by a waiter.
    Call& AddWaiter(const std::string& name, NextFrameResume resume = RunNextFrameWaiter)
    {
        calls.push_back(std::make_unique<Call>(Call{name, nullptr, &log}));
        Call& call = *calls.back();
        // The waiter is part of the record and points back to it through userData, which relies on
        // the record never moving. ResumeLikeWaiters depends on that pointer to get from a waiter
        // to its Call.
        call.waiter.callback = RunCall;
        call.waiter.cleanup = CleanupCall;
        call.waiter.userData = &call;
        call.waiter.resume = resume;
        Queue(call);
        return call;
    }

    // A waiter of ResumeLikeWaiters ("b..."); `requeue`: it waits again after each run.
    Call& AddLikeWaiter(const std::string& name, bool requeue = false)
    {
        Call& call = AddWaiter(name, ResumeLikeWaiters);
        call.requeue = requeue;
        return call;
    }

    void Queue(Call& call) { manager->AddNextFrameWaiter(call.waiter, target->GetInstanceID()); }

    // A waiter that queues itself again each time it runs, as a coroutine does.
    void RenewingWaiter(const std::string& name)
    {
        Call& call = AddWaiter(name);
        // Unlike Renewing, this puts the same record and the same waiter back in the queue while
        // its own callback is still running. The release logged after the callback belongs to the
        // run just made, not to the new wait.
        call.action = [this, &call] { Queue(call); };
    }

    // This pointer is left dangling once a test destroys the manager, so a test that may have done
    // so has to ask the manager context before using it.
    DelayedCallManager* manager = nullptr;
    Object* target = nullptr;
    std::vector<std::string> log;
    // Records are not removed between the cases of a table, so clean-ups during a teardown still
    // find their data.
    std::vector<std::unique_ptr<Call>> calls;
};
}

TEST_F(DelayedCallTest, CallsOfEqualTimeRunInTheOrderAdded)
{
    Add("a", kDelayedCallFrame, 1.0f);
    Add("b", kDelayedCallFrame, 1.0f);
    Add("c", kDelayedCallFrame, 0.5f);
    Time().SetFrameTime(1.0);
    manager->Update(kDelayedCallFrame);
    // "c" is due at 0.5 and overtakes the two added before it. "a" and "b" are due at exactly 1.0,
    // which already counts as due at that frame time.
    EXPECT_EQ(log, (std::vector<std::string>{"c", "~c", "a", "~a", "b", "~b"}));
    EXPECT_EQ(manager->GetCallCount(), 0u);
}

TEST_F(DelayedCallTest, CallsAddedDuringAPassWaitForALaterPass)
{
    Time().SetFrameTime(10.0);
    Call& first = Add("first", kDelayedCallFrame, 0.0f);
    Add("second", kDelayedCallFrame, 0.0f);
    // "earlier" sorts before the pass's position: the pass neither repeats "first" nor skips "second".
    first.action = [&] { Add("sameFrame", kDelayedCallFrame, 0.0f); Add("yield", 10, 0.0f);
                         Add("earlier", kDelayedCallFrame, -5.0f); };
    manager->Update(kDelayedCallFrame);   // after Update
    log.push_back("|late");
    manager->Update(kDelayedCallFrame);   // after LateUpdate: mode 2 runs, the plain yield waits
    Frame(10.02, 1);
    // In the second pass "earlier" is due at 5.0 and "sameFrame" at 10.0, so they run in that
    // order although added the other way round. "yield" is due as well, but its next-frame bit
    // holds it until the frame count changes.
    EXPECT_EQ(log, (std::vector<std::string>{"first", "~first", "second", "~second", "|late", "earlier", "~earlier",
                                             "sameFrame", "~sameFrame", "|update", "yield", "~yield", "|late"}));
}

TEST_F(DelayedCallTest, EndOfFrameAndFixedStepCallsRunInTheirOwnPasses)
{
    Time().SetFrameTime(5.0);
    Time().SetFixedTime(4.98);
    // This call is due at 4.0 and so overdue in both frame passes, yet only the end-of-frame pass
    // may take it: the mode decides the pass, and the time only decides when within it.
    Add("endOfFrame", kDelayedCallEndOfFrame, -1.0f);
    Add("fixed", kDelayedCallFixedStep, 0.0f);
    Frame(5.0, 0);
    EXPECT_EQ(log, (std::vector<std::string>{"|update", "|late", "endOfFrame", "~endOfFrame"}));
    ASSERT_TRUE(Time().StepFixedTime());  // the first step after a reset stays at 4.98
    ASSERT_TRUE(Time().StepFixedTime());  // the next catches up with the frame clock
    ASSERT_TRUE(Time().IsInsideFixedStep());
    manager->Update(kDelayedCallFixedStep);
    EXPECT_EQ(log.back(), "~fixed");
}

TEST_F(DelayedCallTest, RepeatingCallRunsAgainWhenItsNewTimeSortsAfterThePassPosition)
{
    Time().SetFrameTime(1.0);
    // A is due at 0.65 and moves to 0.95 after its run. That is behind B at 0.9 and still within
    // 1.0, so the same pass reaches it again and then moves it to 1.25.
    Add("A", kDelayedCallFrame, -0.35f, 0.3f);
    Add("B", kDelayedCallFrame, -0.1f);
    manager->Update(kDelayedCallFrame);
    // There is no "~A" because a repeating call is kept after a run, and its data is released only
    // when the call goes away.
    EXPECT_EQ(log, (std::vector<std::string>{"A", "B", "~B", "A"}));
    ASSERT_EQ(manager->GetCallCount(), 1u);
    log.clear();
    // 1.24 and 1.26 lie on either side of the due time of 1.25, which keeps the check clear of
    // float rounding at the boundary.
    Time().SetFrameTime(1.24);
    manager->Update(kDelayedCallFrame);
    EXPECT_TRUE(log.empty());
    Time().SetFrameTime(1.26);
    manager->Update(kDelayedCallFrame);
    EXPECT_EQ(log, (std::vector<std::string>{"A"}));
}

TEST_F(DelayedCallTest, OverdueRepeatingCallRunsOncePerPassUntilItIsNoLongerDue)
{
    // Rate 0.1, due 0.35 s ago, the clock held: its time moves on by 0.1 a
    // pass and it stops once it lies ahead of the clock, instead of firing
    // its whole backlog in one pass.
    Time().SetFrameTime(1.0);
    Add("R", kDelayedCallFrame, -0.35f, 0.1f);
    // The due times at the start of the passes are 0.65, 0.75, 0.85, 0.95 and 1.05, so four passes
    // run it and the fifth finds it ahead of the clock.
    const size_t runsPerPass[] = {1, 1, 1, 1, 0};
    for (size_t pass = 0; pass < std::size(runsPerPass); ++pass)
    {
        log.clear();
        manager->Update(kDelayedCallFrame);
        EXPECT_EQ(log.size(), runsPerPass[pass]) << "pass " << pass;
    }
    EXPECT_EQ(manager->GetCallCount(), 1u);
}

TEST_F(DelayedCallTest, RepeatWithNegativeRateAndNextFrameBitRunsOncePerFrame)
{
    Time().SetFrameTime(1.0);
    // Mode 10 is the frame pass bit together with the next-frame bit. With a negative rate the
    // call still repeats, and the next-frame bit keeps it from running a second time in the pass
    // after "|late".
    Add("download", 10, 0.0f, -1.0f);
    for (int frame = 1; frame <= 3; ++frame)
        Frame(1.0 + frame * 0.02, frame);
    EXPECT_EQ(log, (std::vector<std::string>{"|update", "download", "|late", "|update", "download", "|late",
                                             "|update", "download", "|late"}));
}

TEST_F(DelayedCallTest, CancellingTheNextRecordFromACallbackKeepsThePassValid)
{
    Time().SetFrameTime(1.0);
    Call& first = Add("first", kDelayedCallFrame, 0.0f);
    Add("second", kDelayedCallFrame, 0.0f);
    Add("third", kDelayedCallFrame, 0.0f);
    // The matcher picks calls among those with this object and this function; its second argument
    // is the last parameter given here, unused in this case.
    first.action = [&] { manager->CancelDelayedCall(target->GetInstanceID(), RunCall,
                                                    [](void* data, void*) { return static_cast<Call*>(data)->name == "second"; },
                                                    nullptr); };
    manager->Update(kDelayedCallFrame);
    // "second" is the record the pass would visit next, so its removal must not leave the walk at
    // a record that is gone. "~second" comes before "~first" because the running call is released
    // only after its callback returns.
    EXPECT_EQ(log, (std::vector<std::string>{"first", "~second", "~first", "third", "~third"}));
}

TEST_F(DelayedCallTest, CallOfAGoneObjectOnlyReleasesItsData)
{
    Object& doomed = New<TestTexture>();
    Add("gone", kDelayedCallFrame, 0.5f, 0.0f, doomed.GetInstanceID());
    // ID 0 names no object. The call is accepted all the same and ends like that of a destroyed
    // object.
    Add("none", kDelayedCallFrame, 0.5f, 0.0f, 0);
    DestroyObjectByInstanceID(doomed.GetInstanceID());
    // Destroying the object does not remove the call at once: its data is held until the due time
    // of 0.5, and then only the clean-up runs.
    Time().SetFrameTime(0.4);
    manager->Update(kDelayedCallFrame);
    EXPECT_TRUE(log.empty());
    Time().SetFrameTime(0.5);
    manager->Update(kDelayedCallFrame);
    EXPECT_EQ(log, (std::vector<std::string>{"~gone", "~none"}));
}

TEST_F(DelayedCallTest, CallsWithoutAFiniteDelayOrRateAreRefused)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case { float delay; float rate; };
    // Time order needs finite values: a NaN compares false with every number, so a single one in
    // the queue could upset the sorting and hide other calls.
    for (Case c : {Case{nan, 0.0f}, Case{inf, 0.0f}, Case{-inf, 0.0f}, Case{0.0f, nan}, Case{0.0f, inf}})
    {
        LogCapture capture;
        // The record lives on the stack of one iteration, so a refused call must leave nothing
        // behind that points to it. The clean-up runs during the refusal, which means the caller
        // must not release the data a second time after getting false.
        Call call{"bad", nullptr, &log};
        EXPECT_FALSE(manager->AddDelayedCall(RunCall, target->GetInstanceID(), &call, CleanupCall, kDelayedCallFrame,
                                             c.delay, c.rate));
        EXPECT_EQ(capture.messages.size(), 1u);
    }
    EXPECT_EQ(manager->GetCallCount(), 0u);
    EXPECT_EQ(log, std::vector<std::string>(5, "~bad"));
    // A later call is still found and run.
    Add("good", kDelayedCallFrame, 0.0f);
    manager->Update(kDelayedCallFrame);
    EXPECT_EQ(log.back(), "~good");
}

TEST_F(DelayedCallTest, DelayedDestroyRunsInTheFirstPassAfterItIsDue)
{
    Object& doomed = New<TestTexture>();
    int id = doomed.GetInstanceID();
    Time().SetFrameTime(2.0);
    Time().SetFixedTime(1.98);
    DestroyObjectDelayed(&doomed, 0.0f);
    // The destroy is already due at 2.0, but the end-of-frame pass does not take it. The
    // fixed-step pass that follows does.
    manager->Update(kDelayedCallEndOfFrame);
    EXPECT_NE(FindLoadedObject(id), nullptr);
    manager->Update(kDelayedCallFixedStep);
    EXPECT_EQ(FindLoadedObject(id), nullptr);
}

TEST_F(DelayedCallTest, TeardownDestroysPendingObjectsAndSurvivesCallbacksThatCancelOtherCalls)
{
    Object& doomed = New<TestTexture>();
    int id = doomed.GetInstanceID();
    // The teardown bit lets this callback run when the manager is destroyed, long before its delay
    // is over. The calls without that bit are only released.
    Call& stopper = Add("stopper", kDelayedCallAtTeardown | kDelayedCallFrame, 5.0f);
    Add("coroutine1", kDelayedCallFrame, 6.0f);
    Add("coroutine2", kDelayedCallFrame, 7.0f);
    Add("unmatched", kDelayedCallFrame, 8.0f);
    // A destroyed script stops its coroutines: the records after it go away
    // while the teardown walks.
    stopper.action = [&] {
        // The match is on the start of the name, so both coroutine records go and "unmatched"
        // stays for the teardown to release.
        manager->CancelDelayedCall(target->GetInstanceID(), RunCall,
                                   [](void* data, void*) { return static_cast<Call*>(data)->name.rfind("coroutine", 0) == 0; },
                                   nullptr);
    };
    // The delay of 100 seconds never passes. The object still has to be gone afterwards, because
    // the teardown carries out pending destroys instead of dropping them.
    DestroyObjectDelayed(&doomed, 100.0f);
    DestroyObjectByInstanceID(manager->GetInstanceID());
    EXPECT_EQ(GetManagerContext().GetManager(kDelayedCallManagerSlot), nullptr);
    EXPECT_EQ(FindLoadedObject(id), nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"stopper", "~coroutine1", "~coroutine2", "~stopper", "~unmatched"}));
}

TEST_F(DelayedCallTest, CallsMatchingNoPassStayUntilTeardown)
{
    // The next-frame bit alone names no pass, so even a frame well past the due time leaves the
    // call pending.
    Add("never", kDelayedCallWaitForNextFrame, 0.0f);
    Frame(100.0, 10);
    EXPECT_EQ(manager->GetCallCount(), 1u);
    DestroyObjectByInstanceID(manager->GetInstanceID());
    EXPECT_EQ(log, (std::vector<std::string>{"|update", "|late", "~never"}));
}

// Next-frame calls with no delay ("n...", mode 10) are kept apart from the
// other calls; every order below is the one a single queue sorted by time,
// then by the order added, gives.
TEST_F(DelayedCallTest, NextFrameCallsKeepTheirPlaceAmongOtherCalls)
{
    constexpr int kNext = kDelayedCallFrame | kDelayedCallWaitForNextFrame;
    using Case = OrderCase;
    const auto nextFrame = [this] { Frame(1.02, 1); };
    const auto cancelAll = [this] {
        // With a null matcher every call of this object and function is cancelled.
        manager->CancelDelayedCall(target->GetInstanceID(), RunCall, nullptr, nullptr);
    };
    const auto teardown = [this] { DestroyObjectByInstanceID(manager->GetInstanceID()); };
    // Five frames of r1 and r2 adding themselves again (q due in the third),
    // then r1 cancelled before a sixth.
    const auto renewingFrames = [this] {
        // r1 and r2 are due at the frame time of their last run, so in the third frame, at 1.06,
        // they are due at 1.04 and come before q at 1.05. The cancel falls between two frames,
        // which puts a lone "~r1" ahead of the sixth "|update".
        for (int frame = 1; frame <= 5; ++frame)
            Frame(1.0 + 0.02 * frame, frame);
        manager->CancelDelayedCall(target->GetInstanceID(), RunCall,
                                   [](void* data, void*) { return static_cast<Call*>(data)->name == "r1"; }, nullptr);
        Frame(1.12, 6);
    };
    const std::vector<std::string> renewingLog = {
        "|update", "r1", "~r1", "r2", "~r2", "|late", "|update", "r1", "~r1", "r2", "~r2", "|late",
        "|update", "r1", "~r1", "r2", "~r2", "q", "~q", "|late", "|update", "r1", "~r1", "r2", "~r2", "|late",
        "|update", "r1", "~r1", "r2", "~r2", "|late", "~r1", "|update", "r2", "~r2", "|late"};
    // Two frames of r1 and r2 adding themselves again, then the teardown (q pending).
    const auto renewingTeardown = [this, teardown] { Frame(1.02, 1); Frame(1.04, 2); teardown(); };
    // The renewed calls are due at 1.04 and q at 2.0, so the teardown releases q last although it
    // was added before them.
    const std::vector<std::string> renewingTeardownLog = {"|update", "r1", "~r1", "r2", "~r2", "|late", "|update",
                                                          "r1",      "~r1", "r2", "~r2", "|late", "~r1", "~r2", "~q"};
    // The lambdas capture the fixture and not the manager or target, so they see the objects that
    // RunAfresh creates for their case.
    const Case cases[] = {
        {"equal times in the order added",
         [this] { Add("q1", kDelayedCallFrame, 0.0f); Add("n1", kNext, 0.0f);
                                   Add("q2", kDelayedCallFrame, 0.0f); Add("n2", kNext, 0.0f);
                                   Add("late", kDelayedCallFrame, 0.01f); },
         nextFrame,
         {"|update", "q1", "~q1", "n1", "~n1", "q2", "~q2", "n2", "~n2", "late", "~late", "|late"}, 0},
        {"earlier calls first, whenever added",
         [this] { Add("n", kNext, 0.0f); Add("early", kDelayedCallFrame, -0.2f);
                                   Add("earliest", kDelayedCallFrame, -0.3f); },
         nextFrame,
         {"|update", "earliest", "~earliest", "early", "~early", "n", "~n", "|late"}, 0},
        {"a repeat sorting after the next-frame call runs again in the pass",
         [this] { Add("A", kDelayedCallFrame, -0.05f, 0.06f); Add("n", kNext, 0.0f);
                                   // A moves from 0.95 to 1.01, which lies after n at 1.0 and
                                   // before Z at 1.015, so the pass meets it again. Its next time,
                                   // 1.07, is past the clock at 1.02 and leaves one call pending.
                                   Add("Z", kDelayedCallFrame, 0.015f); },
         nextFrame,
         {"|update", "A", "n", "~n", "A", "Z", "~Z", "|late"}, 1},
        {"a repeat sorting before the next-frame call waits for the next pass",
         [this] { Add("A", kDelayedCallFrame, -0.05f, 0.02f); Add("n", kNext, 0.0f);
                                   // Here A moves from 0.95 only to 0.97, behind the position the
                                   // pass has reached with n at 1.0. The pass after "|late" runs
                                   // it, moves it to 0.99 and leaves it pending.
                                   Add("Z", kDelayedCallFrame, 0.015f); },
         nextFrame,
         {"|update", "A", "n", "~n", "Z", "~Z", "|late", "A"}, 1},
        {"next-frame calls with a delay keep their time",
         [this] { Add("n1", kNext, 0.0f); Add("w", kNext, 0.01f); Add("n2", kNext, 0.0f); Add("w0", kNext, -0.01f); },
         nextFrame,
         {"|update", "w0", "~w0", "n1", "~n1", "n2", "~n2", "w", "~w", "|late"}, 0},
        {"a call cancelling the next next-frame call",
         [this] {
             Add("n1", kNext, 0.0f).action = [this] {
                 // n2 is next in line when n1 cancels it, so the walk has to go on with n3.
                 manager->CancelDelayedCall(target->GetInstanceID(), RunCall,
                                              [](void* data, void*) { return static_cast<Call*>(data)->name == "n2"; },
                                              nullptr);
             };
             Add("n2", kNext, 0.0f); Add("n3", kNext, 0.0f); },
         nextFrame,
         {"|update", "n1", "~n2", "~n1", "n3", "~n3", "|late"}, 0},
        {"next-frame calls added in the pass wait for the next frame",
         [this] { Add("n1", kNext, 0.0f).action = [this] { Add("again", kNext, 0.0f); };
                                   Add("n2", kNext, 0.0f); },
         [this] { Frame(1.02, 1); Frame(1.04, 2); },
         {"|update", "n1", "~n1", "n2", "~n2", "|late", "|update", "again", "~again", "|late"}, 0},
        {"the same frame only in the end-of-frame pass",
         [this] { Add("n", kNext, 0.0f); Add("end", kDelayedCallEndOfFrame, -1.0f); },
         [this] { Frame(1.0, 0); },
         {"|update", "|late", "end", "~end"}, 1},
        {"cancelled calls release in run order", [this] {
             // early is due at 0.5 and leads although added last; the other three share the time
             // 1.0 and follow in the order added.
             Add("n1", kNext, 0.0f); Add("q", kDelayedCallFrame, 0.0f); Add("n2", kNext, 0.0f);
             Add("early", kDelayedCallFrame, -0.5f); },
         cancelAll, {"~early", "~n1", "~q", "~n2"}},
        {"the teardown releases in run order", [this] {
             Add("n1", kNext, 0.0f); Add("q", kDelayedCallFrame, 0.0f); Add("n2", kNext, 0.0f);
             Add("early", kDelayedCallFrame, -0.5f); },
         teardown, {"~early", "~n1", "~q", "~n2"}},
        // Waiters ("c...") are next-frame calls too, kept in a list of their own.
        {"waiters, next-frame records and queued calls of equal time in the order added",
         [this] { Add("q1", kDelayedCallFrame, 0.0f); AddWaiter("c1"); Add("n1", kNext, 0.0f);
                  // All but "late" are due at 1.0, so only the order of adding can sort them,
                  // across waiters, records and queued calls alike.
                  Add("q2", kDelayedCallFrame, 0.0f); AddWaiter("c2"); AddWaiter("c3"); Add("n2", kNext, 0.0f);
                  Add("late", kDelayedCallFrame, 0.01f); },
         nextFrame,
         {"|update", "q1", "~q1", "c1", "~c1", "n1", "~n1", "q2", "~q2", "c2", "~c2", "c3", "~c3", "n2", "~n2",
          "late", "~late", "|late"}, 0},
        {"earlier calls before waiters, whenever added",
         [this] { AddWaiter("c"); Add("early", kDelayedCallFrame, -0.2f); Add("n", kNext, 0.0f);
                  Add("earliest", kDelayedCallFrame, -0.3f); },
         nextFrame,
         {"|update", "earliest", "~earliest", "early", "~early", "c", "~c", "n", "~n", "|late"}, 0},
        {"a repeat sorting after a waiter runs again in the pass",
         [this] { Add("A", kDelayedCallFrame, -0.05f, 0.06f); AddWaiter("c"); Add("Z", kDelayedCallFrame, 0.015f); },
         nextFrame,
         {"|update", "A", "c", "~c", "A", "Z", "~Z", "|late"}, 1},
        {"a repeat sorting before a waiter waits for the next pass",
         [this] { Add("A", kDelayedCallFrame, -0.05f, 0.02f); AddWaiter("c"); Add("Z", kDelayedCallFrame, 0.015f); },
         nextFrame,
         {"|update", "A", "c", "~c", "Z", "~Z", "|late", "A"}, 1},
        {"a waiter cancelling the next waiter and the next record",
         [this] {
             AddWaiter("c1").action = [this] {
                 manager->CancelDelayedCall(target->GetInstanceID(), RunCall,
                                            [](void* data, void*) {
                                                // One cancel has to reach both a waiter and a
                                                // record, and their releases again come in run
                                                // order.
                                                const std::string& name = static_cast<Call*>(data)->name;
                                                return name == "c2" || name == "n2";
                                            },
                                            nullptr);
             };
             AddWaiter("c2"); Add("n2", kNext, 0.0f); AddWaiter("c3"); },
         nextFrame,
         {"|update", "c1", "~c2", "~n2", "~c1", "c3", "~c3", "|late"}, 0},
        {"waiters queued in the pass wait for the next frame",
         [this] { AddWaiter("c1").action = [this] { AddWaiter("again"); }; Add("n2", kNext, 0.0f); },
         [this] { Frame(1.02, 1); Frame(1.04, 2); },
         {"|update", "c1", "~c1", "n2", "~n2", "|late", "|update", "again", "~again", "|late"}, 0},
        {"a queued call between waiters runs between them",
         [this] { AddWaiter("c1"); Add("q", kDelayedCallFrame, 0.0f); AddWaiter("c2"); AddWaiter("c3"); },
         nextFrame,
         {"|update", "c1", "~c1", "q", "~q", "c2", "~c2", "c3", "~c3", "|late"}, 0},
        // Waiters queued one after another at one time and frame share a run
        // and number their orders by position.
        {"runs cut by other calls keep the order added across runs",
         [this] { AddWaiter("c1"); AddWaiter("c2"); Add("n", kNext, 0.0f); AddWaiter("c3"); AddWaiter("c4");
                  // The record n and the call q split the waiters into c1 c2, c3 c4 and c5, and
                  // each part has to keep its place relative to the calls between.
                  Add("q", kDelayedCallFrame, 0.0f); AddWaiter("c5"); },
         nextFrame,
         {"|update", "c1", "~c1", "c2", "~c2", "n", "~n", "c3", "~c3", "c4", "~c4", "q", "~q", "c5", "~c5", "|late"},
         0},
        {"a call queued after a run cancelled inside it still runs after the run",
         [this] { AddWaiter("c1"); AddWaiter("c2"); AddWaiter("c3");
                  // This cancel happens while scheduling, so "~c2" stands before the first
                  // "|update". q is added after c3 and must still follow it although the run has
                  // lost a member.
                  manager->CancelDelayedCall(target->GetInstanceID(), RunCall,
                                             [](void* data, void*) { return static_cast<Call*>(data)->name == "c2"; },
                                             nullptr);
                  Add("q", kDelayedCallFrame, 0.0f); AddWaiter("c4"); },
         nextFrame,
         {"~c2", "|update", "c1", "~c1", "c3", "~c3", "q", "~q", "c4", "~c4", "|late"}, 0},
        {"a waiter cancelling a later waiter of its run",
         [this] {
             AddWaiter("c1").action = [this] {
                 // c3 is cancelled while its own run is being walked. The second frame shows that
                 // neither it nor a waiter already run comes up again.
                 manager->CancelDelayedCall(target->GetInstanceID(), RunCall,
                                            [](void* data, void*) { return static_cast<Call*>(data)->name == "c3"; },
                                            nullptr);
             };
             AddWaiter("c2"); AddWaiter("c3"); AddWaiter("c4"); },
         [this] { Frame(1.02, 1); Frame(1.04, 2); },
         {"|update", "c1", "~c3", "~c1", "c2", "~c2", "c4", "~c4", "|late", "|update", "|late"}, 0},
        {"a waiter queuing a call and a waiter in the walk: the call in the next pass, the waiter next frame",
         [this] { AddWaiter("c1").action = [this] { Add("q", kDelayedCallFrame, 0.0f); AddWaiter("again"); };
                  // q is added at frame time 1.02 and is due at once, so the pass after "|late" in
                  // the same frame takes it, while "again" needs a new frame count.
                  AddWaiter("c2"); AddWaiter("c3"); },
         [this] { Frame(1.02, 1); Frame(1.04, 2); },
         {"|update", "c1", "~c1", "c2", "~c2", "c3", "~c3", "|late", "q", "~q", "|update", "again", "~again",
          "|late"}, 0},
        {"the teardown releases runs and a cancelled entry's neighbours in run order",
         [this] { AddWaiter("c1"); AddWaiter("c2"); AddWaiter("c3"); Add("n", kNext, 0.0f); AddWaiter("c4");
                  manager->CancelDelayedCall(target->GetInstanceID(), RunCall,
                                             [](void* data, void*) { return static_cast<Call*>(data)->name == "c2"; },
                                             nullptr);
                  Add("early", kDelayedCallFrame, -0.5f); },
         teardown, {"~c2", "~early", "~c1", "~c3", "~n", "~c4"}},
        {"a call a waiter queues between the waiters after it waits for the next pass",
         [this] { AddWaiter("c1").action = [this] { Add("q", kDelayedCallFrame, -0.008f); };
                  // The waiters are due at 1.0, 1.01 and 1.015. q is added during the pass at 1.02
                  // and due at 1.012, between c2 and c3, but a pass does not take calls added
                  // while it runs.
                  Time().SetFrameTime(1.01); AddWaiter("c2"); Time().SetFrameTime(1.015); AddWaiter("c3"); },
         nextFrame,
         {"|update", "c1", "~c1", "c2", "~c2", "c3", "~c3", "|late", "q", "~q"}, 0},
        {"a waiter queued again before it ran runs twice, the second time from a record",
         [this] { Call& c = AddWaiter("c"); Add("n", kNext, 0.0f); Queue(c); },
         nextFrame,
         {"|update", "c", "~c", "n", "~n", "c", "~c", "|late"}, 0},
        {"a waiter queued after the frame clock went back runs first",
         [this] { AddWaiter("c1"); Add("n", kNext, 0.0f); Time().SetFrameTime(0.9); AddWaiter("c2"); },
         nextFrame,
         {"|update", "c2", "~c2", "c1", "~c1", "n", "~n", "|late"}, 0},
        {"waiters the clock has not reached wait for a later frame",
         [this] { AddWaiter("c1"); Time().SetFrameTime(1.01); AddWaiter("c2"); },
         [this] { Frame(1.005, 1); Frame(1.02, 2); },
         {"|update", "c1", "~c1", "|late", "|update", "c2", "~c2", "|late"}, 0},
        {"waiters a pass left run before the waiters queued after it",
         [this] { AddWaiter("c1"); Time().SetFrameTime(1.01); AddWaiter("c2"); },
         [this] { Frame(1.005, 1); Time().SetFrameTime(1.012); AddWaiter("c3"); Frame(1.02, 2); },
         {"|update", "c1", "~c1", "|late", "|update", "c2", "~c2", "c3", "~c3", "|late"}, 0},
        {"a waiter queued after the clock went back behind another waiter runs first",
         [this] { AddWaiter("c1"); Time().SetFrameTime(0.9); AddWaiter("c2"); },
         nextFrame,
         {"|update", "c2", "~c2", "c1", "~c1", "|late"}, 0},
        {"a waiter queued at an earlier clock after a pass runs before the waiters it left",
         [this] { RenewingWaiter("r"); },
         [this] { Frame(1.02, 1); Time().SetFrameTime(1.01); AddWaiter("c"); Frame(1.04, 2); },
         {"|update", "r", "~r", "|late", "|update", "c", "~c", "r", "~r", "|late"}, 1},
        {"cancelled waiters release in run order", [this] {
             // The queue, the records and the waiters each hold a part of these five calls, so a
             // cancel that emptied one after the other would release them in the wrong order.
             AddWaiter("c1"); Add("q", kDelayedCallFrame, 0.0f); Add("n1", kNext, 0.0f); AddWaiter("c2");
             Add("early", kDelayedCallFrame, -0.5f); },
         cancelAll, {"~early", "~c1", "~q", "~n1", "~c2"}},
        {"the teardown releases waiters in run order", [this] {
             AddWaiter("c1"); Add("q", kDelayedCallFrame, 0.0f); Add("n1", kNext, 0.0f); AddWaiter("c2");
             Add("early", kDelayedCallFrame, -0.5f); },
         teardown, {"~early", "~c1", "~q", "~n1", "~c2"}},
        {"waiters queuing themselves again over frames, with a cancel",
         [this] { RenewingWaiter("r1"); Renewing("r2"); Add("q", kDelayedCallFrame, 0.05f); },
         renewingFrames, renewingLog, 1},
        // A pass that stops at a waiter due in a later frame keeps the one
        // it ran at the list's front; that one is neither released nor
        // cancelled again.
        {"the teardown after a pass that left a waiter releases only that one",
         [this] { AddWaiter("w1"); Time().SetFrameCount(1); AddWaiter("w2"); },
         [this, teardown] { manager->Update(kDelayedCallFrame); teardown(); }, {"w1", "~w1", "~w2"}},
        {"a cancel after a pass that left a waiter cancels only that one",
         [this] { AddWaiter("w1"); Time().SetFrameCount(1); AddWaiter("w2"); },
         [this, cancelAll] { manager->Update(kDelayedCallFrame); cancelAll(); }, {"w1", "~w1", "~w2"}},
        {"the teardown after passes releases each waiter once",
         [this] { RenewingWaiter("r1"); Add("q", kDelayedCallFrame, 1.0f); Renewing("r2"); },
         renewingTeardown, renewingTeardownLog},
        // The list keeps the records earlier passes ran at its front until
        // they outnumber the rest; they take no part in later passes.
        {"calls adding themselves again, over the frames that drop the run ones",
         [this] { Renewing("r1"); Renewing("r2"); Add("q", kDelayedCallFrame, 0.05f); },
         renewingFrames, renewingLog, 1},
        {"the teardown after passes releases each pending call once",
         [this] { Renewing("r1"); Add("q", kDelayedCallFrame, 1.0f); Renewing("r2"); },
         renewingTeardown, renewingTeardownLog},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        RunAfresh(c.schedule, c.run);
        EXPECT_EQ(log, c.expected);
        // Cases that end in a teardown have destroyed the manager, so the count is read only while
        // the slot still holds one.
        if (GetManagerContext().GetManager(kDelayedCallManagerSlot))
        {
            EXPECT_EQ(manager->GetCallCount(), c.left);
        }
    }
}

// A resume may go on with the waiters after its own that share it: they
// run exactly where waiters resumed one by one would, the run ending at
// any other call, at a cancelled entry's neighbour and when a call is
// queued meanwhile; those it queues again keep the order they were queued
// in among the calls added between them.
TEST_F(DelayedCallTest, LikeWaitersRunInOneResumeInTheirPlace)
{
    constexpr int kNext = kDelayedCallFrame | kDelayedCallWaitForNextFrame;
    using Case = OrderCase;
    const auto nextFrame = [this] { Frame(1.02, 1); };
    const auto twoFramesThenCancel = [this] {
        Frame(1.02, 1);
        Frame(1.04, 2);
        // Waiters that queue themselves again never run out, so the cancel empties the manager and
        // lets the shared check for a count of 0 hold in this case too.
        manager->CancelDelayedCall(target->GetInstanceID(), RunCall, nullptr, nullptr);
    };
    const auto cancel = [this](const char* name) {
        manager->CancelDelayedCall(target->GetInstanceID(), RunCall,
                                   [](void* data, void* name) {
                                       return static_cast<Call*>(data)->name == static_cast<const char*>(name);
                                   },
                                   const_cast<char*>(name));
    };
    const Case cases[] = {
        {"one call for each stretch of like waiters, among other waiters and calls",
         [this] { AddLikeWaiter("b1"); AddLikeWaiter("b2"); AddWaiter("c"); AddLikeWaiter("b3");
                  // c, q and n each break the sequence, so b1 and b2 share one resume while b3, b4
                  // and b5 each get their own "[".
                  Add("q", kDelayedCallFrame, 0.0f); AddLikeWaiter("b4"); Add("n", kNext, 0.0f); AddLikeWaiter("b5"); },
         nextFrame,
         {"|update", "[", "b1", "~b1", "b2", "~b2", "c", "~c", "[", "b3", "~b3", "q", "~q", "[", "b4", "~b4",
          "n", "~n", "[", "b5", "~b5", "|late"}},
        {"a like waiter cancelled by the one before it is passed over",
         [this, cancel] { AddLikeWaiter("b1").action = [cancel] { cancel("b2"); }; AddLikeWaiter("b2");
                          // b2 is gone by the time b1's resume asks for the next waiter, so it
                          // gets b3 and the log shows no second "[".
                          AddLikeWaiter("b3"); },
         nextFrame, {"|update", "[", "b1", "~b2", "~b1", "b3", "~b3", "|late"}},
        {"a call queued in the run ends the call; the walk resumes the rest",
         [this] { AddLikeWaiter("b1").action = [this] { Add("q", kDelayedCallFrame, 0.0f); }; AddLikeWaiter("b2");
                  // q is due at 1.02, within the current pass's time. TakeNextWaiter then gives
                  // null, the walk starts a second resume at b2, and q itself waits for the pass
                  // after "|late".
                  AddLikeWaiter("b3"); },
         nextFrame, {"|update", "[", "b1", "~b1", "[", "b2", "~b2", "b3", "~b3", "|late", "q", "~q"}},
        {"waiters queued again keep their order among the calls added between them",
         [this] {
             AddLikeWaiter("b1", true);
             Call& b2 = AddLikeWaiter("b2", true);
             // b2 adds n on its first run only, before it is queued again, so the second frame's
             // order is b1, n, b2, b3 with n splitting the stretch. Clearing the action destroys
             // the lambda being executed, so this must stay its last statement, with no use of a
             // capture after it.
             b2.action = [this, &b2] { Add("n", kNext, 0.0f); b2.action = nullptr; };
             AddLikeWaiter("b3", true); },
         twoFramesThenCancel,
         {"|update", "[", "b1", "b2", "b3", "|late", "|update", "[", "b1", "n", "~n", "[", "b2", "b3", "|late",
          "~b1", "~b2", "~b3"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        RunAfresh(c.schedule, c.run);
        EXPECT_EQ(log, c.expected);
        EXPECT_EQ(manager->GetCallCount(), 0u);
    }
}

namespace
{
Object* gLiveTarget = nullptr;  // the object a test's calls expect

// Logs which object the call was given. Any object other than the expected one, null included,
// gives "@other".
void RunCallOnObject(Object* object, void* userData)
{
    Call& call = *static_cast<Call*>(userData);
    call.log->push_back(call.name + (object == gLiveTarget ? "@target" : "@other"));
}
}

// A next-frame call that names its object's pointer takes the object from
// there while the pointer is set and the object still has the call's ID;
// otherwise it looks the ID up as every other call does.
TEST_F(DelayedCallTest, NextFrameCallsTakeTheirObjectFromTheOwnersPointer)
{
    struct Case
    {
        const char* name;
        // The change gets the pointer by reference, so it alters the very variable whose address
        // the manager was given. A null function leaves everything as it was.
        std::function<void(Object*& pointer, Object& other)> change;  // after adding
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"pointer set", nullptr, {"n@target", "~n"}},
        {"pointer cleared, object alive: the look-up finds it", [](Object*& pointer, Object&) { pointer = nullptr; },
         {"n@target", "~n"}},
        {"pointer cleared, object destroyed: the clean-up only",
         [this](Object*& pointer, Object&) {
             // Both ways to the object are closed, the pointer and the ID, so the callback must
             // not run and only the data is released.
             pointer = nullptr;
             DestroyObjectByInstanceID(target->GetInstanceID());
         },
         {"~n"}},
        {"pointer at an object of another ID: the ID decides",
         [](Object*& pointer, Object& other) { pointer = &other; }, {"n@target", "~n"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        Object& other = New<TestTexture>();
        // Each set-up creates a new target, so the expected object has to be set again for every
        // case.
        gLiveTarget = target;
        // The manager gets the address of this variable and reads it only when the call's turn
        // comes. The variable and the call below therefore have to live until the frame has run.
        Object* pointer = target;
        Call call{"n", nullptr, &log};
        Time().SetFrameTime(1.0);
        Time().SetFrameCount(0);
        manager->AddNextFrameCall(RunCallOnObject, target->GetInstanceID(), &call, CleanupCall, &pointer);
        if (c.change)
            c.change(pointer, other);
        Frame(1.02, 1);
        // The markers are dropped because these cases ask which object a call gets and not in
        // which pass it runs.
        log.erase(std::remove(log.begin(), log.end(), "|update"), log.end());
        log.erase(std::remove(log.begin(), log.end(), "|late"), log.end());
        EXPECT_EQ(log, c.expected);
        EXPECT_EQ(manager->GetCallCount(), 0u);
        // This loop does its own set-up instead of using RunAfresh, so it also has to empty the
        // log for the next case.
        log.clear();
    }
    // The global outlives the fixture, so it is reset to avoid pointing at a target that the
    // teardown destroys.
    gLiveTarget = nullptr;
}
