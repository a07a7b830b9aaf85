// Coroutines of script components, stepped through the frame's real
// behaviour and delayed-call passes.
#include "Runtime/Mono/Tests/Components/MonoBehaviourTestSupport.h"

#include "Runtime/Mono/CommonScriptingClasses.h"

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
    MonoBehaviour& probe = NewProbe();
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

TEST_F(MonoBehaviourTest, Coroutine_AThrowingStepIsLoggedOnceAndNeverResumed)
{
    MonoBehaviour& probe = NewProbe();
    LogCapture log;
    EXPECT_EQ(RunFrames("Throws", 3), "f1 fixed a0 update late end f2 fixed update late end f3 fixed update late end");
    auto exceptions = log.WithMode(kScriptingLogException);
    ASSERT_EQ(exceptions.size(), 1u);
    EXPECT_NE(exceptions[0].text.find("step failed"), std::string::npos);
    EXPECT_EQ(exceptions[0].instanceID, probe.GetInstanceID());
    EXPECT_EQ(Coroutine::GetLiveCount(), 0);
}

// A loop yielding a finished coroutine goes on at once each time; the
// continuation loops instead of recursing, so the stack stays flat.
TEST_F(MonoBehaviourTest, Coroutine_YieldingAFinishedCoroutineOverAndOverDoesNotGrowTheStack)
{
    MonoBehaviour& probe = NewProbe();
    EXPECT_EQ(RunFrames("YieldsFinishedForever", 3),
              "f1 fixed b0 update late end f2 fixed b1 update late end f3 fixed a1 update late end");
}

TEST_F(MonoBehaviourTest, Coroutine_ReleasingTheHandleOfAListedRecordIsReportedAndUnlinksIt)
{
    List<Coroutine> list;
    auto* coroutine = new Coroutine;
    coroutine->refCount = 0;
    coroutine->managedRef = true;
    list.push_back(coroutine->node);
    LogCapture log;
    Coroutine::ReleaseFromManaged(coroutine);
    EXPECT_TRUE(list.empty());
    auto asserts = log.WithMode(kLogModeAssert);
    ASSERT_EQ(asserts.size(), 1u);
    EXPECT_EQ(asserts[0].text.rfind("coroutine->IsInList()", 0), 0u);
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
