// Coroutines of script components, stepped through the frame's real
// behaviour and delayed-call passes.
#include "Runtime/Mono/Tests/Components/MonoBehaviourTestSupport.h"

namespace
{
class CoroutineTest : public MonoBehaviourTest
{
protected:
    void TearDown() override
    {
        MonoBehaviourTest::TearDown();
        EXPECT_EQ(Coroutine::GetLiveCount(), 0) << "a coroutine record outlived its behaviour";
        EXPECT_FALSE(PendingOperation::Get().HasCompletionCallback());
    }

    MonoBehaviour& NewProbe(const char* className = "CoroutineProbe")
    {
        return NewBehaviour(className, &NewGameObject(true));
    }

    // Starts the named coroutine from the probe's first Update, then runs
    // marked frames; the answer leaves out the probe's own Update steps.
    std::string RunFrames(MonoBehaviour& probe, const char* coroutine, int frames)
    {
        bool started = false;
        gActions["Update"] = [&started, coroutine](MonoBehaviour& behaviour) {
            // As a sent message would: the returned enumerator becomes a coroutine.
            if (!std::exchange(started, true))
                behaviour.InvokeMethodOrCoroutineChecked(behaviour.FindMessageMethod(coroutine), nullptr);
            return false;
        };
        for (int frame = 0; frame < frames; ++frame)
            RunFrame(true);
        std::vector<std::string> steps;
        for (const std::string& step : gSteps)
        {
            if (step != "Update")
                steps.push_back(step);
        }
        return Joined(steps);
    }
};

struct ResumeCase
{
    const char* coroutine;
    int frames;
    const char* expected;  // fN starts frame N; fixed, update, late and end follow those passes
};
}

TEST_F(CoroutineTest, ResumesInTheFrameAndPassOfItsYield)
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
        EXPECT_EQ(RunFrames(probe, row.coroutine, row.frames), row.expected);
        EXPECT_TRUE(probe.GetCoroutines().empty());
        EXPECT_EQ(m_DelayedCalls->GetCallCount(), 0u);
        DestroyMade();
        EXPECT_EQ(Coroutine::GetLiveCount(), 0);
    }
}

TEST_F(CoroutineTest, ACoroutineThatEndsAtOnceHasNoHandleAndNoRecord)
{
    MonoBehaviour& probe = NewProbe();
    EXPECT_EQ(probe.StartCoroutineByName("EndsAtOnce", nullptr), nullptr);  // no handle
    EXPECT_EQ(Joined(gSteps), "a0");
    EXPECT_EQ(Coroutine::GetLiveCount(), 0);
    EXPECT_EQ(m_DelayedCalls->GetCallCount(), 0u);
}

TEST_F(CoroutineTest, ASecondWaiterForACoroutineIsLoggedAndNeverResumed)
{
    MonoBehaviour& probe = NewProbe();
    LogCapture log;
    const std::string steps = RunFrames(probe, "TwoWaiters", 3);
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

TEST_F(CoroutineTest, ASecondYieldOfOneOperationIsLoggedAndResumesNextFrame)
{
    MonoBehaviour& probe = NewProbe();
    LogCapture log;
    EXPECT_EQ(RunFrames(probe, "TwoOperationWaiters", 2), "f1 fixed x0 y0 update late end f2 fixed y1 update late end");
    auto errors = log.WithMode(kScriptingLogError);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].text.rfind("This asynchronous operation is already being yielded from another coroutine. An "
                                   "asynchronous operation can only be yielded once.",
                                   0),
              0u);
    EXPECT_EQ(errors[0].instanceID, 0);
    EXPECT_TRUE(PendingOperation::Get().HasCompletionCallback());  // x still waits; destroying the probe ends it
}
