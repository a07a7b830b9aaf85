// Playables backed by scripts, over the embedded runtime with the engine
// assembly and the test scripts (PlayableScripts.cs). Main thread only.
#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/Animation/Tests/AnimationTestSupport.h"
#include "Runtime/Animation/Tests/DirectorTestSupport.h"
#include "Runtime/Foundation/Init/GlobalCallbacks.h"
#include "Runtime/Foundation/Testing/BuildTreePath.h"
#include "Runtime/Mono/Bindings/CoreBindingRegistration.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/ScriptingAssemblies.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingMetadata.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "Runtime/Mono/ScriptingThreads.h"
#include "Runtime/Mono/Testing/ManagedCaseTables.h"

// The collector scans stacks conservatively and keeps its memory until the
// process ends: no fake stacks, no leak checks.
extern "C" const char* __asan_default_options()
{
    // AddressSanitizer's runtime finds this function by its exact, unmangled name, hence the C
    // linkage. It is called while the process starts, so it should only return the constant.
    return "detect_leaks=0:detect_stack_use_after_return=0";
}

namespace
{
constexpr const char* kTestAssembly = "KyvexAnimationTests.dll";

// Brings the managed runtime up once before the first test. The steps build on each other: the
// runtime starts before assemblies are loaded, the engine image is bound before the common classes
// are filled from it. A failed ASSERT ends the set-up, and googletest then runs no tests.
class ManagedRuntimeEnvironment : public testing::Environment
{
public:
    void SetUp() override
    {
        const std::string managed = BuildTreePath(KYVEX_MANAGED_DIR);
        ASSERT_TRUE(ScriptingStartRuntime(managed));
        RegisterAllInternalCalls();
        ScriptingImagePtr engine = LoadTestAssembly(managed, "KyvexEngine.dll");
        ScriptingImagePtr tests = LoadTestAssembly(managed, kTestAssembly);
        ScriptingSetLoadedImages({engine, tests});
        ASSERT_TRUE(ScriptingBindEngineImage(engine));
        FillCommonScriptingClasses(GetCommonScriptingClasses());
        ASSERT_NE(GetCommonScriptingClasses().playable, nullptr);
    }
};

// Registered during static initialization, before the tests are run. googletest owns the
// environment and deletes it, so nothing else may. The variable is there only to have the call
// made.
testing::Environment* const gRuntime = testing::AddGlobalTestEnvironment(new ManagedRuntimeEnvironment);

// Uses EXPECT because a fatal assertion cannot be used in a function that returns a value. A
// missing class is reported by name and null is still returned.
ScriptingClassPtr ScriptClass(const char* name)
{
    ScriptingClassPtr klass = ScriptingFindClass(kTestAssembly, "KyvexAnimationTests", name);
    EXPECT_NE(klass, nullptr) << name;
    return klass;
}

// The script calls journaled since the last call, joined by "|".
std::string TakeJournal()
{
    ScriptingMethodPtr take = ScriptingFindMethod(ScriptClass("Journal"), "Take", 0, 0);
    ScriptingExceptionPtr exception = nullptr;
    return ScriptingStringToUTF8(ScriptingMethodInvokeRaw(take, nullptr, nullptr, &exception));
}

// Looks the field up on the base Playable class, so it works for an object of any script class
// derived from it. The offset already includes the object header.
void* NativePointerOf(ScriptingObjectPtr object)
{
    ScriptingFieldPtr field = ScriptingClassGetFieldFromName(GetCommonScriptingClasses().playable, "m_Ptr");
    void* pointer = nullptr;
    std::memcpy(&pointer, reinterpret_cast<char*>(object) + ScriptingFieldGetOffset(field), sizeof pointer);
    return pointer;
}

class ScriptPlayableTest : public testing::Test
{
protected:
    // Empties the journal of calls left by an earlier test, since the tests compare its whole
    // text.
    void SetUp() override { TakeJournal(); }
    void TearDown() override
    {
        // Script playables go first, while the players that may be playing them still exist. The
        // flush comes last so that it also covers removals queued by the two steps before it.
        GetDirectorManager().DestroyScriptPlayables();
        for (RecordingPlayer* player : m_Players)
            DeleteSingleObject(player);
        GetDirectorManager().FlushGraphRemovals();
    }
    // The caller does not delete the result: script playables are destroyed together through the
    // director in TearDown.
    Playable* NewScript(const char* className) { return Playable::CreateScriptPlayable(ScriptClass(className)); }
    // The fixture deletes the player in TearDown. The reference stays good when more players are
    // made, because the vector holds pointers and only those move.
    RecordingPlayer& NewPlayer()
    {
        m_Players.push_back(RecordingPlayer::Make());
        return *m_Players.back();
    }

    std::vector<RecordingPlayer*> m_Players;
};
} // namespace

TEST_F(ScriptPlayableTest, AClassIsLookedUpOnceAndOnlyBelowPlayable)
{
    DirectorManager& director = GetDirectorManager();
    const int16_t none = director.GetScriptCallbacksIndex(ScriptClass("NoMethods"));
    EXPECT_EQ(none, -1);
    EXPECT_EQ(director.GetScriptCallbacksIndex(ScriptClass("NoMethods")), -1);  // cached
    const int16_t prepare = director.GetScriptCallbacksIndex(ScriptClass("OnlyPrepare"));
    const int16_t all = director.GetScriptCallbacksIndex(ScriptClass("AllFour"));
    const int16_t derived = director.GetScriptCallbacksIndex(ScriptClass("DerivedFromAllFour"));
    // Indices start at 1, and GetScriptCallbacks(0) gives null. A class with none of the four
    // methods gets -1 and uses up no index, so the three classes with methods get consecutive
    // ones.
    EXPECT_GE(prepare, 1);
    EXPECT_EQ(all, prepare + 1);
    EXPECT_EQ(derived, all + 1);
    EXPECT_EQ(director.GetScriptCallbacksIndex(ScriptClass("AllFour")), all);
    const PlayableScriptCallbacks* onlyPrepare = director.GetScriptCallbacks(prepare);
    ASSERT_NE(onlyPrepare, nullptr);
    EXPECT_NE(onlyPrepare->methods[PlayableScriptCallbacks::kPrepareFrame], nullptr);
    for (int slot : {1, 2, 3})
        EXPECT_EQ(onlyPrepare->methods[slot], nullptr);
    // A derived class has an index and a table entry of its own, although each method in it is the
    // very one found for its base class.
    const PlayableScriptCallbacks* inherited = director.GetScriptCallbacks(derived);
    for (int slot = 0; slot < PlayableScriptCallbacks::kSlotCount; ++slot)
        EXPECT_EQ(inherited->methods[slot], director.GetScriptCallbacks(all)->methods[slot]);
    // The script Playable class itself declares none.
    EXPECT_EQ(director.GetScriptCallbacksIndex(GetCommonScriptingClasses().playable), -1);
    EXPECT_EQ(director.GetScriptCallbacks(0), nullptr);

    // A native playable is never looked up.
    RecordingPlayable native;
    EXPECT_EQ(native.GetScriptCallbacksIndex(), -1);
    // With no script callbacks there is nothing that ties a playable to the main thread, so native
    // playables and scripts without methods may be prepared in a job. AllFour in the next test may
    // not.
    EXPECT_TRUE(native.CanPrepareInJob());
    Playable* script = NewScript("NoMethods");
    EXPECT_EQ(script->GetScriptCallbacksIndex(), -1);
    EXPECT_TRUE(script->CanPrepareInJob());
    EXPECT_EQ(NativePointerOf(script->GetManagedObject()), script);
}

// The frame reaches the script as four 8-byte words; the bytes the clock
// does not fill are zero.
TEST_F(ScriptPlayableTest, TheScriptGetsTheFrameWithClearedPadding)
{
    Playable* script = NewScript("AllFour");
    EXPECT_FALSE(script->CanPrepareInJob());
    FrameData frame;
    frame.frameID = 7;
    frame.time = 1.5;
    frame.lastTime = 1.0;
    frame.timeScale = 0.5f;
    // These two fields get non-zero bits on purpose: copied along into the managed frame's unused
    // bytes, they would show up in the values checked below.
    frame.jobSafe = 0xAB;
    frame.flags = 0xFFFFFFFF;
    script->PrepareFrame(frame, nullptr);
    // 1.5 and 1.0 as doubles; 0.5f in the low half of the last word.
    EXPECT_EQ(TakeJournal(), "AllFour prepare 7 3ff8000000000000 3ff0000000000000 3f000000");

    ScriptingObjectPtr data = ScriptingStringNew("the player's data");
    frame.playerData = data;
    script->ProcessFrame(0, frame, nullptr, nullptr);
    EXPECT_EQ(TakeJournal(), "AllFour process 7 the player's data");
    // Checks the conversion directly too, so that the padding is tested without relying on how the
    // script prints its words.
    const ManagedFrameData value = ToManagedFrameData(frame);
    EXPECT_EQ(value.padding0, 0u);
    EXPECT_EQ(value.padding1, 0u);
}

TEST_F(ScriptPlayableTest, TimeAndPlayStateReachTheInputsOfAScriptWithoutTheMethods)
{
    Playable* script = NewScript("OnlyPrepare");
    RecordingPlayable child;
    ASSERT_TRUE(ConnectPlayables(&child, script, 0, -1));
    // OnlyPrepare has no method for time or play state, so no script call is journaled, yet both
    // values must still be handed on to its input.
    script->SetTime(2.0);
    EXPECT_EQ(child.lastSetTime, 2.0);
    script->SetPlayState(Playable::kPaused);
    EXPECT_EQ(child.GetPlayState(), Playable::kPaused);
    EXPECT_EQ(TakeJournal(), "");

    Playable* all = NewScript("DerivedFromAllFour");
    ASSERT_TRUE(ConnectPlayables(script, all, 0, -1));
    // The change now passes two levels: `all` journals its own calls, `script` passes them on
    // silently and `child` receives them. The journal names the derived class although the methods
    // are inherited.
    all->SetTime(4.0);
    all->SetPlayState(Playable::kPlaying);
    EXPECT_EQ(TakeJournal(), "DerivedFromAllFour time 4|DerivedFromAllFour state Playing");
    EXPECT_EQ(child.lastSetTime, 4.0);
    EXPECT_EQ(child.GetPlayState(), Playable::kPlaying);
}

// A graph whose root has a script PrepareFrame is prepared on the main
// thread; a script that throws is logged and the walk goes on.
TEST_F(ScriptPlayableTest, AScriptGraphIsPreparedOnTheMainThreadAndSurvivesAThrow)
{
    // Worker threads are running, so preparation in a job would really be possible; otherwise
    // staying on the main thread would prove nothing.
    WorkerScope workers(7);
    ManualClock clock;
    Playable* root = NewScript("OnlyPrepare");
    Playable* thrower = NewScript("ThrowsInPrepare");
    RecordingPlayable after;
    // The thrower is connected before `after`, so `after` is reached only if the walk goes on past
    // the exception.
    ASSERT_TRUE(ConnectPlayables(thrower, root, 0, -1));
    ASSERT_TRUE(ConnectPlayables(&after, root, 0, -1));
    RecordingPlayer& player = NewPlayer();
    player.Play(root, nullptr);
    EXPECT_FALSE(GetDirectorManager().GetPrepareOnMainThreadList(2).empty());
    EXPECT_TRUE(GetDirectorManager().GetPrepareInJobList(2).empty());
    // Drops whatever was journaled while Play set the graph up, leaving only the frame below to be
    // compared.
    TakeJournal();

    // Has to exist before the frame runs to catch the message logged for the throwing script.
    AnimationLog log;
    clock.Tick(0.25);
    GetDirectorManager().PrepareFixedFrame();
    GetDirectorManager().ExecuteStage(2);
    EXPECT_EQ(TakeJournal(), "prepare 1 0.25");  // the graph's own clock: frame 1 after one advance
    // This counter is not reset after Play as the journal is, so it includes preparation from
    // before the frame. The journal shows a single prepare for the same frame.
    EXPECT_EQ(after.prepares, 2);
    EXPECT_FALSE(after.preparedOffMainThread);
    ASSERT_FALSE(log.Entries().empty());
    EXPECT_NE(log.Entries()[0].text.find("prepare failed"), std::string::npos);
}

// Leaving play mode (and unloading a scene) destroys every script playable:
// each is disconnected from its neighbours, its managed object no longer
// points at it, and the class table starts over.
TEST_F(ScriptPlayableTest, DestroyingScriptPlayablesDisconnectsThemAndEmptiesTheTable)
{
    DirectorManager& director = GetDirectorManager();
    Playable* first = NewScript("AllFour");
    Playable* second = NewScript("OnlyPrepare");
    RecordingPlayable parent;
    ASSERT_TRUE(ConnectPlayables(first, &parent, 0, -1));
    ScriptingObjectPtr managed = first->GetManagedObject();
    // The handle keeps the managed object from being collected once its playable is gone. It must
    // be freed at the end, or the object would stay alive for the rest of the run.
    const ScriptingGCHandle keep = ScriptingGCHandleNew(managed);  // to look at it afterwards
    // New playables appear in the live list only after the queues are flushed, so the count comes
    // after this.
    director.FlushPlayableQueues();
    EXPECT_EQ(director.GetLiveScriptPlayables().size(), 2u);

    // The first round destroys the two playables made above, the second the one made at the end of
    // the first round, so each callback has something to destroy.
    for (GlobalCallbacks::List list : {GlobalCallbacks::kExitPlayMode, GlobalCallbacks::kSceneUnloaded})
    {
        SCOPED_TRACE(int(list));
        RunGlobalCallbacks(list);
        EXPECT_TRUE(director.GetLiveScriptPlayables().empty());
        // Index 1 is the first one given out, so null here means that the table is empty.
        EXPECT_EQ(director.GetScriptCallbacks(1), nullptr);
        second = NewScript("OnlyPrepare");
        EXPECT_EQ(second->GetScriptCallbacksIndex(), 1);  // looked up again
        // Moves the new playable into the live list before the next round. The one left over from
        // the last round is destroyed in TearDown.
        director.FlushPlayableQueues();
    }
    // The parent is native and outlives the callbacks; its input must be empty and not point at
    // the destroyed playable.
    EXPECT_EQ(parent.GetInput(0), nullptr);
    EXPECT_EQ(NativePointerOf(managed), nullptr);
    ScriptingGCHandleFree(keep);
}
