// Animation events reaching scripts over the embedded runtime: the windows
// of one Animator time step, every handler signature, component order,
// handlers that destroy or change the clip being swept (EventScripts.cs),
// and the events of playing legacy states (LegacyEventScripts.cs).
// Shares the runtime environment of the script playable tests.
#include <gtest/gtest.h>

#include "Runtime/Animation/Clips/AnimationClip.h"
#include "Runtime/Animation/Clips/AnimationEvents.h"
#include "Runtime/Animation/Legacy/LegacyAnimationUpdater.h"
#include "Runtime/Animation/Module/AnimationModule.h"
#include "Runtime/Animation/Tests/Legacy/LegacyTestSupport.h"
#include "Runtime/Animation/Tests/AnimationTestSupport.h"
#include "Runtime/Animation/Tests/Scripts/ScriptTestClasses.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ScriptingBindings.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingMetadata.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/InstanceIDMap.h"
#include "Runtime/Player/GameObjects/DestroyObject.h"
#include "Runtime/Player/Transform/Transform.h"

namespace
{
constexpr const char* kEventTestAssembly = "KyvexAnimationTests.dll";

// Returns the handlers' entries joined by "|" and empties the journal, so each call yields only
// what was written since the one before. A test that fires twice therefore has to take the journal
// in between to tell the two apart.
std::string TakeEventJournal()
{
    ScriptingClassPtr journal = ScriptingFindClass(kEventTestAssembly, "KyvexAnimationTests", "Journal");
    ScriptingMethodPtr take = ScriptingFindMethod(journal, "Take", 0, 0);
    ScriptingExceptionPtr exception = nullptr;
    return ScriptingStringToUTF8(ScriptingMethodInvokeRaw(take, nullptr, nullptr, &exception));
}

// What EventHooks.Spoil does to the clip being swept.
enum class Spoil
{
    kNothing,
    kDestroyClip,
    kDropEvents,
};
// Chosen by a test before it fires events. The hook below takes no arguments, so this and
// gSweptClip are its only input.
Spoil gSpoil = Spoil::kNothing;
// The clip under test, and the one record of whether it still exists: null after a handler has
// destroyed it. The fixture and the tests reach the clip through this pointer, because m_Clip is
// not cleared then.
AnimationClip* gSweptClip = nullptr;

// Runs as an internal call from inside a handler, that is, while FireAnimationEvents is still
// walking the clip's events.
void SpoilTheClip()
{
    if (gSpoil == Spoil::kDestroyClip && gSweptClip != nullptr)
    {
        DeleteSingleObject(gSweptClip);
        // Cleared at once, so that neither a further Spoil event nor TearDown deletes the clip a
        // second time.
        gSweptClip = nullptr;
    }
    else if (gSpoil == Spoil::kDropEvents && gSweptClip != nullptr)
    {
        gSweptClip->m_Events.clear();
        // clear() alone keeps the buffer, and a sweep still reading the old events could go
        // unnoticed. Asking for the storage to be released as well makes such a read show up.
        gSweptClip->m_Events.shrink_to_fit();
    }
}

class AnimationEventTest : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        RegisterScriptTestClassesOnce();
        // This setup runs for this suite and again through LegacyEventTest, which calls it. The
        // function-local static keeps the hook registered once per process.
        static const bool hooked = [] {
            ScriptingAddInternalCall("KyvexAnimationTests.EventHooks::Spoil", reinterpret_cast<const void*>(&SpoilTheClip));
            return true;
        }();
        (void)hooked;
        FillCommonScriptingClasses(GetCommonScriptingClasses());
        GetScriptingClassIDTable().Rebuild();
    }
    void SetUp() override
    {
        // The journal lives in the scripting runtime and outlasts a test, so entries left by an
        // earlier test are dropped here.
        TakeEventJournal();
        gSpoil = Spoil::kNothing;
        m_GameObject = static_cast<Kyvex::GameObject*>(Object::CreateByClassID(kClassID_GameObject, 0, kMemBaseObject));
        m_GameObject->ResetToDefaults();
        m_Transform = static_cast<Transform*>(Object::CreateByClassID(kClassID_Transform, 0, kMemBaseObject));
        m_Transform->ResetToDefaults();
        m_GameObject->AddComponentInternal(m_Transform);
        m_Handlers = &AddScript("EventHandlers");
        // Activated once the transform and the first script are in place. LegacyEventTest adds its
        // own components later, to the object that is already active.
        m_GameObject->Activate();
        m_Clip = static_cast<AnimationClip*>(Object::CreateByClassID(AnimationClip::kClassID, 0, kMemBaseObject));
        m_Clip->SetName("Steps");
        gSweptClip = m_Clip;
    }
    void TearDown() override
    {
        // Null means that a handler has already destroyed the clip. The clip goes before the game
        // object, so in the legacy tests the Animation component is still there when its clip is
        // deleted.
        if (gSweptClip != nullptr)
            DeleteSingleObject(gSweptClip);
        gSweptClip = nullptr;
        DestroyObjectWithChecks(m_GameObject);
    }

    // Sets the script class before the behaviour joins the game object. The order of calls is the
    // component order, which decides which handler hears an event first.
    MonoBehaviour& AddScript(const char* className)
    {
        auto* behaviour = static_cast<MonoBehaviour*>(Object::CreateByClassID(kClassID_MonoBehaviour, 0, kMemBaseObject));
        behaviour->ResetToDefaults();
        behaviour->SetClass(ScriptingFindClass(kEventTestAssembly, "KyvexAnimationTests", className));
        m_GameObject->AddComponentInternal(behaviour);
        return *behaviour;
    }
    // Appends without sorting, so the tests add events in ascending time. The time doubles as the
    // float parameter, which lets an entry such as "hit 0.5" be traced to its event.
    void AddEvent(float time, const char* function = "Hit")
    {
        AnimationEvent event;
        event.time = time;
        event.functionName = function;
        event.floatParameter = time;
        gSweptClip->m_Events.push_back(event);
    }
    // Fires one window without state or clip info and returns what it wrote. The clip must still
    // exist, and the journal must have been empty before for the result to belong to this sweep
    // alone.
    std::string Sweep(float from, float to, bool reverse)
    {
        gSweptClip->FireAnimationEvents(*m_Handlers, nullptr, nullptr, from, to, reverse);
        return TakeEventJournal();
    }

    Kyvex::GameObject* m_GameObject = nullptr;
    Transform* m_Transform = nullptr;
    MonoBehaviour* m_Handlers = nullptr;
    AnimationClip* m_Clip = nullptr;
};
} // namespace

TEST_F(AnimationEventTest, EachTimeStepFiresTheEventsOfItsWindow)
{
    struct Case
    {
        float from, to;
        bool reverse;
        const char* fired;
    };
    // A plain window leaves out its start and includes its end: 0.2 to 0.5 fires 0.5 but not 0.2,
    // and 0.5 back to 0.2 fires 0.2 but not 0.5. A window that wraps runs to the clip's edge and
    // on from the other one, and leaves out both ends: 0.9 to 0.1 fires 0.95, 1, 0 and 0.05, but
    // neither 0.9 nor 0.1. An empty window fires nothing, even with an event right on it.
    const Case cases[] = {
        {0.5f, 0.5f, false, ""},
        {0.2f, 0.5f, false, "hit 0.5"},
        {0.0f, 1.0f, false, "hit 0.05|hit 0.1|hit 0.2|hit 0.5|hit 0.9|hit 0.95|hit 1"},
        {0.9f, 0.1f, false, "hit 0.95|hit 1|hit 0|hit 0.05"},
        {0.5f, 0.2f, true, "hit 0.2"},
        {0.1f, 0.9f, true, "hit 0.05|hit 0|hit 1|hit 0.95"},
    };
    for (float time : {0.0f, 0.05f, 0.1f, 0.2f, 0.5f, 0.9f, 0.95f, 1.0f})
        AddEvent(time);
    for (const Case& c : cases)
        EXPECT_EQ(Sweep(c.from, c.to, c.reverse), c.fired) << c.from << " -> " << c.to << (c.reverse ? " reverse" : "");
}

TEST_F(AnimationEventTest, HandlersGetTheArgumentTheirParameterAsksFor)
{
    AnimationLog log;
    const char* const functions[] = {"NoArguments", "TakesFloat", "TakesInt", "TakesString", "TakesEnum",
                                     "TakesTransform", "TakesEvent", "Routine", "TwoParameters", "Missing"};
    // The ten events lie about 0.1 apart, from 0.1 to 1.0, so each has its own time and the order
    // of the calls is fixed. TakesEvent is the seventh, hence the 0.7 in its entry.
    float time = 0.1f;
    for (const char* function : functions)
    {
        AnimationEvent event;
        event.time = time;
        time += 0.1f;
        event.functionName = function;
        event.floatParameter = 2.5f;
        event.intParameter = 7;
        event.data = "left";
        gSweptClip->m_Events.push_back(event);
    }
    // Unlike Sweep, this call passes both records. The weight 0.75 comes back at the end of the
    // TakesEvent entry, which shows that the clip info reached the script.
    AnimatorClipInfo clipInfo{m_Clip->GetInstanceID(), 0.75f};
    AnimatorStateInfo stateInfo;
    // The window ends at 2, well past the last event, so rounding in the summed times cannot push
    // one out of it.
    gSweptClip->FireAnimationEvents(*m_Handlers, &stateInfo, &clipInfo, 0.0f, 2.0f, false);
    // Ten events leave eight entries. TwoParameters is refused with the error checked below, while
    // Missing shows up neither here nor in the log. The transform is null because the event refers
    // to no object yet.
    EXPECT_EQ(TakeEventJournal(), "none|float 2.5|int 7|string left|enum Run|transform null|"
                                  "event TakesEvent left 7 0.7 True 0.75|routine");
    EXPECT_EQ(log.Texts(), std::vector<std::string>{
                               "Failed to call AnimationEvent TwoParameters of class EventHandlers.\nThe function must "
                               "have either 0 or 1 parameters and the parameter can only be: string, float, int, "
                               "enum, Object and AnimationEvent."});

    // A Transform parameter gets the object the event refers to.
    gSweptClip->m_Events.clear();
    AddEvent(0.5f, "TakesTransform");
    gSweptClip->m_Events[0].objectReferenceParameter = PPtr<Object>(m_Transform);
    EXPECT_EQ(Sweep(0.0f, 1.0f, false), "transform set");
}

TEST_F(AnimationEventTest, EveryScriptOfTheGameObjectGetsTheEventInComponentOrder)
{
    // Joins after the EventHandlers script from SetUp. The sweep is given only that first script,
    // yet both must answer.
    AddScript("SecondHandlers");
    AddEvent(0.5f, "Both");
    EXPECT_EQ(Sweep(0.0f, 1.0f, false), "first|second");
}

// A handler that destroys the clip, or empties its events, ends the sweep
// without touching the clip again.
TEST_F(AnimationEventTest, AHandlerThatDestroysOrChangesTheClipEndsTheSweep)
{
    for (Spoil spoil : {Spoil::kDestroyClip, Spoil::kDropEvents})
    {
        // The first round destroys the clip, so the second needs a new one. m_Clip follows it so
        // as not to point at the deleted clip.
        if (gSweptClip == nullptr)
        {
            gSweptClip = static_cast<AnimationClip*>(Object::CreateByClassID(AnimationClip::kClassID, 0, kMemBaseObject));
            m_Clip = gSweptClip;
        }
        gSpoil = spoil;
        AddEvent(0.2f, "Spoil");
        // This event and the one at 0.6 lie in the same window and must stay silent: only "spoil
        // 0.2" may appear.
        AddEvent(0.4f, "Spoil");
        AddEvent(0.6f);
        // The hook may set gSweptClip to null during the call. This copy must not be used after
        // it.
        AnimationClip* clip = gSweptClip;
        clip->FireAnimationEvents(*m_Handlers, nullptr, nullptr, 0.0f, 1.0f, false);
        EXPECT_EQ(TakeEventJournal(), "spoil 0.2") << int(spoil);
        // Holds only in the round that drops the events. The clip's list is empty by then, so the
        // two events added here are its only ones.
        if (gSweptClip != nullptr)
        {
            // Wrapped and reverse sweeps stop the same way.
            AddEvent(0.9f, "Spoil");
            AddEvent(0.95f, "Spoil");
            // Going forward from 0.8 to 0.1 wraps. The event at 0.9 empties the list, so the one
            // at 0.95 must not fire, nor may the part after the wrap touch the clip's events.
            gSweptClip->FireAnimationEvents(*m_Handlers, nullptr, nullptr, 0.8f, 0.1f, false);
            EXPECT_EQ(TakeEventJournal(), "spoil 0.9");
        }
    }
}

TEST_F(AnimationEventTest, AnInactiveGameObjectGetsNothing)
{
    AddEvent(0.5f);
    m_GameObject->Deactivate(Kyvex::kNormalDeactivate);
    // Fires a copy directly, without a window, so the silence can come only from the inactive game
    // object. The false result says that no script was reached.
    AnimationEvent event = gSweptClip->m_Events[0];
    EXPECT_FALSE(FireAnimationEvent(event, *m_Handlers, nullptr, nullptr, nullptr));
    EXPECT_EQ(TakeEventJournal(), "");
}

// --- Events of legacy states ---

namespace
{
// Targets of the two legacy hooks. While one is null its hook does nothing, though the handler
// that calls it still writes its journal entry.
AnimationState* gRewoundState = nullptr;
Animation* gDisabledComponent = nullptr;

void RewindTheState()
{
    // Lies before the event at 0.1 that triggers the hook, so the next update passes that event
    // again.
    if (gRewoundState != nullptr)
        gRewoundState->SetTime(0.05);
}

void DisableTheComponent()
{
    if (gDisabledComponent != nullptr)
        gDisabledComponent->SetEnabled(false);
}

class LegacyEventTest : public AnimationEventTest
{
protected:
    static void SetUpTestSuite()
    {
        // This function hides the base one and the framework calls only this, so the base setup
        // has to be called by hand.
        AnimationEventTest::SetUpTestSuite();
        static const bool hooked = [] {
            ScriptingAddInternalCall("KyvexAnimationTests.LegacyHooks::Rewind", reinterpret_cast<const void*>(&RewindTheState));
            ScriptingAddInternalCall("KyvexAnimationTests.LegacyHooks::Disable",
                                     reinterpret_cast<const void*>(&DisableTheComponent));
            return true;
        }();
        (void)hooked;
    }
    void SetUp() override
    {
        AnimationEventTest::SetUp();
        AddScript("LegacyHandlers");
        m_Animation = AddAnimation(*m_GameObject);
        // The swept clip, legacy and looping over [0, 1].
        m_Clip->m_Legacy = true;
        m_Clip->m_WrapMode = kWrapLoop;
        m_Clip->m_PositionCurves.push_back(legacytest::PositionCurve("", {{0.0f, 0.0f}, {1.0f, 1.0f}}));
    }
    void TearDown() override
    {
        // The hook targets are dropped before the base teardown deletes the objects they point
        // into.
        gRewoundState = nullptr;
        gDisabledComponent = nullptr;
        AnimationEventTest::TearDown();
    }
    static Animation* AddAnimation(Kyvex::GameObject& gameObject)
    {
        auto* animation = static_cast<Animation*>(Object::CreateByClassID(Animation::kClassID, 0, kMemBaseObject));
        animation->ResetToDefaults();
        gameObject.AddComponentInternal(animation);
        return animation;
    }
    // Wakes the clip and starts it on the given component at time 0. Tests add their events
    // beforehand, so the clip wakes with them already in its list. Later updates pass absolute
    // times, not steps.
    AnimationState& PlayClip(Animation& animation)
    {
        m_Clip->AwakeAfterLoad(kDidLoadFromFile);
        animation.SetClips({m_Clip});
        AnimationState& state = *animation.GetStateWithClip(m_Clip);
        animation.Play(state, 0);
        animation.UpdateAnimation(0.0);
        return state;
    }

    // As a member it is there before SetUp creates the first object and lasts until after
    // TearDown.
    legacytest::LegacyClassScope m_Classes;
    Animation* m_Animation = nullptr;
};
} // namespace

TEST_F(LegacyEventTest, AnEventAtTheStartOfALoopFiresOncePerLoopTheFirstIncluded)
{
    AddEvent(0.0f);
    AddEvent(0.5f, "Sender");
    PlayClip(*m_Animation);
    std::string fired;
    // The updates pass, in turn, the start, 0.5, the second loop's start at 1.0, 1.5 and the third
    // loop's start at 2.0. The journal is not read after the update at 0 in PlayClip, so a start
    // event fired twice would show as two hits in the first entry.
    for (double time : {0.25, 0.75, 1.2, 1.9, 2.3})
    {
        m_Animation->UpdateAnimation(time);
        fired += TakeEventJournal() + ";";
    }
    EXPECT_EQ(fired, "hit 0;legacy True True;hit 0;legacy True True;hit 0;");
}

TEST_F(LegacyEventTest, AHandlerThatSetsTheTimeEndsTheStatesEventsForTheUpdate)
{
    AddEvent(0.1f, "Rewind");
    AddEvent(0.2f);
    AnimationState& state = PlayClip(*m_Animation);
    gRewoundState = &state;
    // The step to 0.5 spans both events, but the rewind at 0.1 keeps the one at 0.2 from firing.
    m_Animation->UpdateAnimation(0.5);
    EXPECT_EQ(TakeEventJournal(), "rewind");
    EXPECT_NEAR(state.GetTime(), 0.05, 1e-6);
    EXPECT_NEAR(state.GetWrappedTime(), 0.05f, 1e-6f) << "the handler's time stands";
    // Without a target the hook no longer rewinds, so the next update can get past 0.1.
    gRewoundState = nullptr;
    // From the handler's 0.05, the 0.2 seconds since the last update lead to 0.25, a window that
    // holds both events.
    m_Animation->UpdateAnimation(0.7);
    EXPECT_EQ(TakeEventJournal(), "rewind|hit 0.2") << "the next update fires from the new time";
}

// The updater visits each component once per pass in joining order; one
// that disables itself from its event leaves the list, the others still run.
TEST_F(LegacyEventTest, AComponentThatDisablesItselfFromAnEventIsNotUpdatedAgain)
{
    AddEvent(0.1f, "Disable");
    // This object has no script, so its copy of the Disable event reaches no handler. That leaves
    // a single "disable" in the journal and this component running.
    Kyvex::GameObject& second = *static_cast<Kyvex::GameObject*>(Object::CreateByClassID(kClassID_GameObject, 0, kMemBaseObject));
    second.ResetToDefaults();
    auto* transform = static_cast<Transform*>(Object::CreateByClassID(kClassID_Transform, 0, kMemBaseObject));
    transform->ResetToDefaults();
    second.AddComponentInternal(transform);
    second.Activate();
    Animation* other = AddAnimation(second);
    AnimationState& disabling = PlayClip(*m_Animation);
    AnimationState& playing = PlayClip(*other);
    // Set only after both components are playing, so that starting them cannot disable anything.
    gDisabledComponent = m_Animation;
    ManualClock clock;
    LegacyAnimationUpdater& updater = *GetLegacyAnimationUpdater();
    clock.Tick(0.5);
    updater.Update();
    EXPECT_EQ(TakeEventJournal(), "disable");
    EXPECT_FALSE(m_Animation->GetUpdateNode().IsInList());
    // Exact times are kept, so the second pass can show that one state stood still while the other
    // moved on.
    const double stopped = disabling.GetTime(), running = playing.GetTime();
    EXPECT_GT(running, 0.0) << "the other component ran in the same pass";
    clock.Tick(0.1);
    updater.Update();
    EXPECT_EQ(disabling.GetTime(), stopped);
    EXPECT_GT(playing.GetTime(), running);
    // Not known to the fixture, so it is destroyed here, while the clip it plays still exists.
    DestroyObjectWithChecks(&second);
}
