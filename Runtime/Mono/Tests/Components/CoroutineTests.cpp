// Coroutines of script components, stepped through the frame's real
// behaviour and delayed-call passes.
#include "Runtime/Mono/Tests/Components/MonoBehaviourTestSupport.h"

#include <thread>

#include "Runtime/Assets/BatchDelete.h"
#include "Runtime/Assets/PreloadManager.h"
#include "Runtime/Assets/UnloadUnusedAssets.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/ScriptingWrappers.h"

namespace
{
struct ResumeCase
{
    const char* coroutine;
    int frames;
    const char* expected;  // fN starts frame N; fixed, update, late and end follow those passes
};
}

TEST_F(MonoBehaviourTest, Coroutine_ResumesInTheFrameAndPassOfItsYield)
{
    const ResumeCase cases[] = {
        // Three consecutive frames, each after the Update calls.
        {"YieldNullThrice", 4,
         "f1 fixed a0 update late end f2 fixed a1 update late end f3 fixed a2 update late end f4 fixed a3 update late end"},
        // Zero seconds still waits for the next frame.
        {"WaitZeroSeconds", 2, "f1 fixed a0 update late end f2 fixed a1 update late end"},
        // The same frame, in its end pass after rendering.
        {"WaitEndOfFrame", 2, "f1 fixed a0 update late a1 end f2 fixed update late end"},
        // After the next fixed step.
        {"WaitFixedUpdate", 2, "f1 fixed a0 update late end f2 a1 fixed update late end"},
        // A finished first step: A waits for the next frame like a null yield.
        {"WaitsForQuick", 2, "f1 fixed a0 b0 update late end f2 fixed a1 update late end"},
        // A goes on inside B's last MoveNext.
        {"WaitsForSlow", 3, "f1 fixed a0 b0 update late end f2 fixed b1 a1 update late end f3 fixed update late end"},
        // The handle of a finished coroutine: A goes on at once.
        {"WaitsForFinished", 4,
         "f1 fixed b0 update late end f2 fixed b1 update late end f3 fixed a0 a1 update late end f4 fixed update late end"},
        // Enumerators of a generic class and of a value type step like any other.
        {"StartsGenericAndValueEnumerators", 3,
         "f1 fixed g0 v0 update late end f2 fixed g1 v1 update late end f3 fixed update late end"},
    };
    for (const ResumeCase& row : cases)
    {
        SCOPED_TRACE(row.coroutine);
        gSteps.clear();
        m_Frame = 0;
        MonoBehaviour& probe = NewProbe();
        EXPECT_EQ(RunFrames(row.coroutine, row.frames), row.expected);
        EXPECT_TRUE(probe.GetCoroutines().empty());
        EXPECT_EQ(m_DelayedCalls->GetCallCount(), 0u);
        DestroyMade();
        EXPECT_EQ(Coroutine::GetLiveCount(), 0);
    }
}

// Frames are 20 ms of game time apart: the wait ends at least half a second
// after it began, never sooner, and within a frame or two of that (the
// clocks' rounding decides which).
TEST_F(MonoBehaviourTest, Coroutine_WaitForSecondsResumesNoEarlierThanItsGameTime)
{
    NewProbe();
    const std::string steps = RunFrames("WaitHalfSecond", 30);
    const size_t start = steps.find("a0@"), resume = steps.find("a1@");
    ASSERT_NE(start, std::string::npos) << steps;
    ASSERT_NE(resume, std::string::npos) << steps;
    const int started = std::stoi(steps.substr(start + 3)), resumed = std::stoi(steps.substr(resume + 3));
    EXPECT_GE(resumed - started, 500) << steps;
    EXPECT_LE(resumed - started, 540) << steps;
}

TEST_F(MonoBehaviourTest, Coroutine_ACoroutineThatEndsAtOnceHasNoHandleAndNoRecord)
{
    MonoBehaviour& probe = NewProbe();
    EXPECT_EQ(probe.StartCoroutineByName("EndsAtOnce", nullptr), nullptr);  // no handle
    EXPECT_EQ(Joined(gSteps), "a0");
    EXPECT_EQ(Coroutine::GetLiveCount(), 0);
    EXPECT_EQ(m_DelayedCalls->GetCallCount(), 0u);
}

TEST_F(MonoBehaviourTest, Coroutine_ASecondWaiterForACoroutineIsLoggedAndNeverResumed)
{
    MonoBehaviour& probe = NewProbe();
    LogCapture log;
    const std::string steps = RunFrames("TwoWaiters", 3);
    EXPECT_EQ(steps, "f1 fixed b0 update late end f2 fixed b1 w1 update late end f3 fixed update late end");
    auto plain = log.WithMode(kScriptingLogPlain);
    ASSERT_EQ(plain.size(), 1u);
    EXPECT_EQ(plain[0].text.rfind("Another coroutine is already waiting for this coroutine!\nCurrently only one "
                                  "coroutine can wait for another coroutine!",
                                  0),
              0u);
    EXPECT_EQ(plain[0].instanceID, probe.GetInstanceID());
    // The handle's mark keeps the finished coroutine's record; its finaliser would drop it.
    CallStatic("CoroutineProbe", "ReleaseShared");
}

TEST_F(MonoBehaviourTest, Coroutine_ASecondYieldOfOneOperationIsLoggedAndResumesNextFrame)
{
    NewProbe();
    LogCapture log;
    EXPECT_EQ(RunFrames("TwoOperationWaiters", 2), "f1 fixed x0 y0 update late end f2 fixed y1 update late end");
    auto errors = log.WithMode(kScriptingLogError);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].text.rfind("This asynchronous operation is already being yielded from another coroutine. An "
                                   "asynchronous operation can only be yielded once.",
                                   0),
              0u);
    EXPECT_EQ(errors[0].instanceID, 0);
    EXPECT_TRUE(PendingOperation::Get().HasCompletionCallback());  // x still waits; destroying the probe ends it
}

namespace
{
// An operation with nothing to load; reports when it is freed.
class EmptyOperation : public PreloadManagerOperation
{
public:
    explicit EmptyOperation(bool& freed) : m_Freed(freed) {}
    ~EmptyOperation() override { m_Freed = true; }
    void Perform() override {}

private:
    bool& m_Freed;
};
}

// Two coroutines yield one operation queued on the preload manager: the
// first resumes inside its completion, the second is told off and goes on
// next frame. A destroyed behaviour gets only the clean-up: nothing resumes
// and no continuation fails.
TEST_F(MonoBehaviourTest, Coroutine_AQueuedOperationResumesItsWaiterWhenItCompletes)
{
    for (bool destroyed : {false, true})
    {
        SCOPED_TRACE(destroyed ? "behaviour destroyed" : "behaviour alive");
        gSteps.clear();
        m_Frame = 0;
        bool freed = false;
        PreloadManager preload;
        auto* operation = new EmptyOperation(freed);
        gQueuedOperation = operation;
        preload.Enqueue(operation);
        NewProbe();
        LogCapture log;
        EXPECT_EQ(RunFrames("TwoQueuedWaiters", 2), "f1 fixed x0 y0 update late end f2 fixed y1 update late end");
        auto errors = log.WithMode(kScriptingLogError);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0].text.rfind("This asynchronous operation is already being yielded from another coroutine. "
                                       "An asynchronous operation can only be yielded once.",
                                       0),
                  0u);
        EXPECT_TRUE(operation->HasCompletionCallback());
        if (destroyed)
            DestroyMade();
        gSteps.clear();

        preload.WaitForAllOperations();

        EXPECT_EQ(Joined(gSteps), destroyed ? "" : "x1");
        EXPECT_FALSE(operation->HasCompletionCallback());
        EXPECT_EQ(log.WithMode(kScriptingLogError).size(), 1u) << "no continuation failure";
        ForgetOperationHandles();
        operation->Release();
        gQueuedOperation = nullptr;
        EXPECT_TRUE(freed) << "the waiter gives the completed operation up";
        if (!destroyed)
        {
            EXPECT_EQ(RunFrames(1), "x1 f3 fixed y2 x2 update late end");
        }
        DestroyMade();
        EXPECT_EQ(Coroutine::GetLiveCount(), 0);
    }
}

// An operation that completed before it was yielded calls nothing back: its
// waiter goes on in the next frame, as after a null yield.
TEST_F(MonoBehaviourTest, Coroutine_AnOperationDoneBeforeItsYieldResumesItsWaiterNextFrame)
{
    bool freed = false;
    PreloadManager preload;
    auto* operation = new EmptyOperation(freed);
    gQueuedOperation = operation;
    preload.Enqueue(operation);
    preload.WaitForAllOperations();
    ASSERT_TRUE(operation->IsDone());
    NewProbe();
    EXPECT_EQ(RunFrames("WaitsForTheQueuedOperation", 3),
              "f1 fixed x0 update late end f2 fixed x1 update late end f3 fixed x2 update late end");
    EXPECT_FALSE(operation->HasCompletionCallback());
    ForgetOperationHandles();
    operation->Release();
    gQueuedOperation = nullptr;
    EXPECT_TRUE(freed);
    DestroyMade();
    EXPECT_EQ(Coroutine::GetLiveCount(), 0);
}

// An asset that only a running coroutine's enumerator refers to is kept by
// the unused-asset collection; once the coroutine has ended it goes.
TEST_F(MonoBehaviourTest, Coroutine_ARunningCoroutinesEnumeratorKeepsItsAssetsLoaded)
{
    auto* asset = static_cast<MonoBehaviour*>(Object::CreateByClassID(kClassID_MonoBehaviour, 0, kMemBaseObject));
    asset->SetClass(TestClass("AssetProbe"));
    InitializeCreatedObject(*asset);
    const int assetID = asset->GetInstanceID();
    m_Made.push_back(assetID);
    MonoBehaviour& probe = NewProbe();
    ScriptingObjectPtr handle = probe.StartCoroutineByName("HoldsAsset", ScriptingWrapperForInstanceID(assetID));
    ASSERT_NE(handle, nullptr);
    auto collect = [] {
        UnloadUnusedAssets(true);
        ShutdownBatchDelete();  // what was unloaded is freed
    };

    collect();
    EXPECT_NE(FindLoadedObject(assetID), nullptr) << "held by the running coroutine";

    RunFrame();
    EXPECT_TRUE(probe.GetCoroutines().empty());
    collect();
    EXPECT_EQ(FindLoadedObject(assetID), nullptr) << "the ended coroutine holds nothing";
    EXPECT_EQ(Joined(gSteps), "Awake OnEnable Update held");
    ReleaseCoroutineHandle(handle);  // as the handle's finaliser would
}

TEST_F(MonoBehaviourTest, Coroutine_StoppingAnotherBehavioursCoroutineFailsItsPendingContinuation)
{
    MonoBehaviour& owner = NewProbe();
    MonoBehaviour& other = NewProbe();
    owner.InvokeMethodOrCoroutineChecked(owner.FindMessageMethod("StartByEnumerator"), nullptr);
    other.InvokeMethodOrCoroutineChecked(other.FindMessageMethod("StopShared"), nullptr);
    EXPECT_TRUE(owner.GetCoroutines().empty());
    LogCapture log;
    RunFrame();
    auto errors = log.WithMode(kScriptingLogError);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].text.rfind("Coroutine continue failure", 0), 0u);
    EXPECT_EQ(Joined(gSteps), "a0 Update Update");
    CallStatic("CoroutineProbe", "ReleaseShared");
}

TEST_F(MonoBehaviourTest, Coroutine_StopsEndTheCoroutineForGood)
{
    struct StopCase
    {
        const char* name;
        const char* coroutine;
        std::function<void(MonoBehaviour&)> afterFirstFrame;
        const char* expected;
    };
    const StopCase cases[] = {
        {"StopAllCoroutines inside a step ends it after that step", "StopsAll", nullptr,
         "f1 fixed a0 a1 update late end f2 fixed update late end f3 fixed update late end"},
        {"deactivation stops, reactivation does not resume", "YieldNullThrice",
         [](MonoBehaviour& probe) {
             probe.GetGameObject()->Deactivate(Kyvex::kNormalDeactivate);
             probe.GetGameObject()->Activate();
         },
         "f1 fixed a0 update late end f2 fixed update late end f3 fixed update late end"},
        {"deactivation while waiting for seconds stops, reactivation does not resume", "WaitSeconds",
         [](MonoBehaviour& probe) {
             probe.GetGameObject()->Deactivate(Kyvex::kNormalDeactivate);
             probe.GetGameObject()->Activate();
         },
         "f1 fixed a0 update late end f2 fixed update late end f3 fixed update late end"},
        {"StopCoroutine by enumerator", "StartByEnumerator",
         [](MonoBehaviour& probe) { probe.InvokeMethodOrCoroutineChecked(probe.FindMessageMethod("StopByEnumerator"), nullptr); },
         "f1 fixed a0 update late end f2 fixed update late end f3 fixed update late end"},
    };
    for (const StopCase& row : cases)
    {
        SCOPED_TRACE(row.name);
        gSteps.clear();
        m_Frame = 0;
        MonoBehaviour& probe = NewProbe();
        RunFrames(row.coroutine, 1);
        if (row.afterFirstFrame)
            row.afterFirstFrame(probe);
        EXPECT_TRUE(probe.GetCoroutines().empty());
        EXPECT_EQ(RunFrames(2), row.expected);
        CallStatic("CoroutineProbe", "ReleaseShared");
        DestroyMade();
        EXPECT_EQ(Coroutine::GetLiveCount(), 0);
    }
}

// Stopped by the getter of a resumed step's null yield: the wait queued
// after that step names no object, so it ends without a failed continuation.
TEST_F(MonoBehaviourTest, Coroutine_StoppedInTheYieldedValuesGetterLeavesNoContinuation)
{
    MonoBehaviour& probe = NewProbe();
    LogCapture log;
    EXPECT_EQ(RunFrames("StopsInItsCurrent", 3),
              "f1 fixed c0 update late end f2 fixed c1 update late end f3 fixed update late end");
    EXPECT_TRUE(probe.GetCoroutines().empty());
    EXPECT_TRUE(log.WithMode(kScriptingLogError).empty());
    EXPECT_EQ(m_DelayedCalls->GetCallCount(), 0u);
    EXPECT_EQ(Coroutine::GetLiveCount(), 0);
}

// A coroutine ended while it waits later in the same pass: its wait is
// given up and its record freed before the pass gets to it.
TEST_F(MonoBehaviourTest, Coroutine_EndedLaterInThePassThatWouldResumeIt)
{
    for (const char* killer : {"StopsVictim", "DestroysVictim", "DeactivatesVictim"})
    {
        SCOPED_TRACE(killer);
        gSteps.clear();
        m_Frame = 0;
        MonoBehaviour& first = NewProbe();
        MonoBehaviour& victim = NewProbe();
        first.InvokeMethodOrCoroutineChecked(first.FindMessageMethod(killer), nullptr);
        victim.InvokeMethodOrCoroutineChecked(victim.FindMessageMethod("BeVictim"), nullptr);
        LogCapture log;
        EXPECT_EQ(RunFrames(2), "k0 v0 f1 fixed k1 update late end f2 fixed update late end");
        EXPECT_TRUE(log.WithMode(kScriptingLogError).empty());
        EXPECT_EQ(m_DelayedCalls->GetCallCount(), 0u);
        EXPECT_EQ(Coroutine::GetLiveCount(), 0);
        DestroyMade();
    }
}

TEST_F(MonoBehaviourTest, Coroutine_AThrowingStepIsLoggedOnceAndNeverResumed)
{
    const ResumeCase cases[] = {
        {"Throws", 3, "f1 fixed a0 update late end f2 fixed update late end f3 fixed update late end"},
        // A coroutine waiting for one that throws is let go of, never resumed.
        {"WaitsForThrowing", 3, "f1 fixed a0 b0 update late end f2 fixed update late end f3 fixed update late end"},
    };
    for (const ResumeCase& row : cases)
    {
        SCOPED_TRACE(row.coroutine);
        gSteps.clear();
        m_Frame = 0;
        MonoBehaviour& probe = NewProbe();
        LogCapture log;
        EXPECT_EQ(RunFrames(row.coroutine, row.frames), row.expected);
        auto exceptions = log.WithMode(kScriptingLogException);
        ASSERT_EQ(exceptions.size(), 1u);
        EXPECT_NE(exceptions[0].text.find("step failed"), std::string::npos);
        EXPECT_EQ(exceptions[0].instanceID, probe.GetInstanceID());
        CallStatic("CoroutineProbe", "ReleaseShared");
        EXPECT_EQ(Coroutine::GetLiveCount(), 0);
        DestroyMade();
    }
}

// A loop yielding a finished coroutine goes on at once each time; the
// continuation loops instead of recursing, so the stack stays flat.
TEST_F(MonoBehaviourTest, Coroutine_YieldingAFinishedCoroutineOverAndOverDoesNotGrowTheStack)
{
    NewProbe();
    EXPECT_EQ(RunFrames("YieldsFinishedForever", 3),
              "f1 fixed b0 update late end f2 fixed b1 update late end f3 fixed a1 update late end");
}

TEST_F(MonoBehaviourTest, Coroutine_ReleasingTheHandleOfAListedRecordIsReportedAndUnlinksIt)
{
    List<Coroutine> list;
    auto* coroutine = new Coroutine;
    coroutine->refCount = 0;
    coroutine->done = true;
    coroutine->managedRef = true;
    list.push_back(coroutine->node);
    LogCapture log;
    Coroutine::ReleaseFromManaged(coroutine);
    EXPECT_TRUE(list.empty());
    auto asserts = log.WithMode(kLogModeAssert);
    ASSERT_EQ(asserts.size(), 1u);
    EXPECT_EQ(asserts[0].text.rfind("coroutine->IsInList()", 0), 0u);
}

// The handle's finaliser runs on the runtime's finaliser thread: for a record
// still running it only lets go, and the record's end on the main thread frees it.
TEST_F(MonoBehaviourTest, Coroutine_AHandleFinalisedOnAnotherThreadLeavesTheEndToTheMainThread)
{
    auto* coroutine = new Coroutine;
    coroutine->managedRef = true;
    const int live = Coroutine::GetLiveCount();
    std::thread finaliser([coroutine] { Coroutine::ReleaseFromManaged(coroutine); });
    finaliser.join();
    EXPECT_EQ(Coroutine::GetLiveCount(), live);
    Coroutine::Release(coroutine);
    EXPECT_EQ(Coroutine::GetLiveCount(), live - 1);
}

// Every coroutine of one iterator class calls through one pair of kept
// calls, so a frame of many keeps them in the first-level cache; another
// class has a pair of its own.
TEST_F(MonoBehaviourTest, Coroutine_CoroutinesOfOneIteratorClassShareItsCalls)
{
    MonoBehaviour& probe = NewProbe();
    const auto callsOf = [&](const char* method) -> const EnumeratorCalls* {
        probe.InvokeMethodOrCoroutineChecked(probe.FindMessageMethod(method), nullptr);
        ListNode<Coroutine>* last = probe.GetCoroutines().end()->GetPrev();
        return last != probe.GetCoroutines().end() ? last->GetData()->calls : nullptr;
    };
    const EnumeratorCalls* first = callsOf("YieldNullThrice");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(callsOf("YieldNullThrice"), first);
    const EnumeratorCalls* other = callsOf("WaitEndOfFrame");
    ASSERT_NE(other, nullptr);
    EXPECT_NE(other, first);
    EXPECT_NE(other->moveNext.method, first->moveNext.method);
}

// A frame resumes its coroutines in the order they were made; their records
// are packed one after another, so the walk reads consecutive lines. Made
// after every earlier free record is taken again, a slab's worth is one run
// at the record's size, broken at most where one slab ends.
TEST(CoroutineRecords, RecordsMadeOneAfterAnotherArePackedInAddressOrder)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "each record is an allocation of its own under AddressSanitizer";
#endif
    constexpr size_t kSlab = 256;  // records a slab holds
    std::vector<Coroutine*> records;
    for (size_t i = 0; i < 3 * kSlab; ++i)
        records.push_back(new Coroutine);
    int breaks = 0;
    for (size_t i = records.size() - kSlab + 1; i < records.size(); ++i)
    {
        EXPECT_EQ(reinterpret_cast<uintptr_t>(records[i]) % alignof(Coroutine), 0u);
        breaks += reinterpret_cast<char*>(records[i]) - reinterpret_cast<char*>(records[i - 1]) != sizeof(Coroutine);
    }
    EXPECT_LE(breaks, 1);
    Coroutine* last = records.back();
    delete last;
    records.back() = new Coroutine;
    EXPECT_EQ(records.back(), last);  // the freed record is the next one handed out
    for (Coroutine* record : records)
        delete record;
}

// The runtime's finaliser thread frees records while the main thread makes
// them: no record is ever handed to both.
TEST(CoroutineRecords, RecordsMadeAndFreedOnTwoThreadsAreNeverShared)
{
    constexpr int kRounds = 200;
    constexpr int kBatch = 64;
    auto churn = [](int mark, bool* intact) {
        std::vector<Coroutine*> mine;
        for (int round = 0; round < kRounds; ++round)
        {
            for (int i = 0; i < kBatch; ++i)
            {
                mine.push_back(new Coroutine);
                mine.back()->contextInstanceID = mark;
            }
            for (Coroutine* record : mine)
                *intact = *intact && record->contextInstanceID == mark;
            for (Coroutine* record : mine)
                delete record;
            mine.clear();
        }
    };
    const int live = Coroutine::GetLiveCount();
    bool mainIntact = true;
    bool otherIntact = true;
    std::thread other(churn, 2, &otherIntact);
    churn(1, &mainIntact);
    other.join();
    EXPECT_TRUE(mainIntact);
    EXPECT_TRUE(otherIntact);
    EXPECT_EQ(Coroutine::GetLiveCount(), live);
}

namespace
{
std::string CallApi(ScriptingObjectPtr target, const char* what)
{
    return CallStaticForString("CoroutineApiProbe", "Call", {target, ScriptingStringNew(what)});
}
}

TEST_F(MonoBehaviourTest, Coroutine_BindingsCheckTheArgumentThenTheReceiver)
{
    MonoBehaviour& doomed = NewBehaviour("CoroutineApiProbe", &NewGameObject(true));
    ScriptingObjectPtr dead = doomed.GetInstance();
    DestroyObjectWithChecks(&doomed);
    EXPECT_EQ(CallApi(dead, "start null"), "NullReferenceException '(null)'");
    EXPECT_EQ(CallApi(dead, "stop null handle"), "NullReferenceException '(null)'");
    EXPECT_EQ(CallApi(dead, "stop null"), "NullReferenceException '(null)'");
    EXPECT_EQ(CallApi(dead, "stop empty handle"), "NullReferenceException '(null)'");

    Kyvex::GameObject& gameObject = NewGameObject(true);
    ScriptingObjectPtr impostor = ScriptingObjectNew(GetCommonScriptingClasses().monoBehaviour);
    ScriptingObjectSetCachedPtr(impostor, &gameObject);
    EXPECT_EQ(CallApi(impostor, "start"), "ArgumentException 'Coroutines can only be started from a MonoBehaviour'");
    EXPECT_EQ(CallApi(impostor, "stop"), "ArgumentException 'Coroutines can only be stopped on a MonoBehaviour'");
    ScriptingObjectSetCachedPtr(impostor, nullptr);

    MonoBehaviour& sleeping = NewBehaviour("CoroutineApiProbe", &NewGameObject(false));
    LogCapture log;
    EXPECT_EQ(CallApi(sleeping.GetInstance(), "start"), "null");
    auto errors = log.WithMode(kScriptingLogError);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].text.rfind("Coroutine couldn't be started because the the game object 'Probe' is inactive!", 0), 0u);
    EXPECT_EQ(CallApi(sleeping.GetInstance(), "active and enabled"), "false");

    MonoBehaviour& awake = NewBehaviour("CoroutineApiProbe", &NewGameObject(true));
    EXPECT_EQ(CallApi(awake.GetInstance(), "active and enabled"), "true");
    gSteps.clear();
    EXPECT_EQ(CallApi(awake.GetInstance(), "enable"), "ok");
    EXPECT_TRUE(gSteps.empty());  // already enabled: no OnEnable
}
