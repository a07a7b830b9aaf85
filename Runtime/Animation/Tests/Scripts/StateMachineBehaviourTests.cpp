// State machine behaviour messages over the embedded runtime: argument
// lists by method signature, ranges and missing keys, unknown message IDs,
// throwing behaviours, shared and cloned instances, a behaviour that takes
// the controller away while it runs (BehaviourScripts.cs), and the refusal
// of any call off the main thread; with no and with seven workers.
#include <gtest/gtest.h>

#include <thread>

#include "Runtime/Animation/Animator/Animator.h"
#include "Runtime/Animation/Animator/AnimatorController.h"
#include "Runtime/Animation/Clips/AnimationEvents.h"
#include "Runtime/Animation/Playables/AnimatorControllerPlayable.h"
#include "Runtime/Animation/Tests/AnimationTestSupport.h"
#include "Runtime/Animation/Tests/ClipCompiler/ControllerCompiler.h"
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
#include "Runtime/Objects/Managers/DelayedCallManager.h"
#include "Runtime/Objects/Managers/ManagerContext.h"

namespace
{
constexpr const char* kBehaviourTestAssembly = "KyvexAnimationTests.dll";
// Keys that the ranges are filed under: Enter puts kStateID into the state info and the
// shared-instance test sends kMachineID, so the journal shows them as 77 and 88.
constexpr UInt32 kStateID = 77;
constexpr UInt32 kMachineID = 88;

// Fetches the text the C# behaviours wrote, through the static method Journal.Take. The tests
// count on a call emptying the journal: SetUp throws one result away so that entries of an earlier
// test cannot turn up in the next expectation.
std::string TakeBehaviourJournal()
{
    ScriptingClassPtr journal = ScriptingFindClass(kBehaviourTestAssembly, "KyvexAnimationTests", "Journal");
    ScriptingMethodPtr take = ScriptingFindMethod(journal, "Take", 0, 0);
    ScriptingExceptionPtr exception = nullptr;
    return ScriptingStringToUTF8(ScriptingMethodInvokeRaw(take, nullptr, nullptr, &exception));
}

// The playable DropController works on, held in a global because the internal call passes no
// arguments. TearDown clears it before the playable is destroyed.
AnimatorControllerPlayable* gDropTarget = nullptr;

// What EnterDropping does: the Animator losing its controller mid-message.
void DropController()
{
    // Without a target the hook does nothing, so a behaviour that calls it is harmless in a test
    // that set none.
    if (gDropTarget == nullptr)
        return;
    // This runs inside the message method of one of the behaviours being destroyed, which is why
    // that instance has to outlive the call.
    gDropTarget->DestroyStateMachineBehaviours();
    gDropTarget->SetController(nullptr);
}

// The test parameter is the worker count handed to WorkerScope. A test calls Describe first and
// Play second, because Play creates the behaviour instances from the list and ranges that Describe
// has filed on the controller.
class StateMachineBehaviourTest : public testing::TestWithParam<int>
{
protected:
    static void SetUpTestSuite()
    {
        RegisterScriptTestClassesOnce();
        // The static's initializer runs once per process, so a repeated suite set-up does not
        // register the internal call and the class callbacks again.
        static const bool hooked = [] {
            ScriptingAddInternalCall("KyvexAnimationTests.BehaviourHooks::DropController",
                                     reinterpret_cast<const void*>(&DropController));
            RegisterClassCallbacks(DelayedCallManager::kClassID, DelayedCallManager::RegisterClass, nullptr, nullptr,
                                   nullptr);
            return true;
        }();
        (void)hooked;
        FillCommonScriptingClasses(GetCommonScriptingClasses());
        GetScriptingClassIDTable().Rebuild();
    }
    void SetUp() override
    {
        TakeBehaviourJournal();
        workers = std::make_unique<WorkerScope>(GetParam());
        // Destruction that cannot happen during a message is left to this manager, so it has to be
        // in its slot before a behaviour runs.
        delayedCalls = static_cast<DelayedCallManager*>(
            Object::CreateByClassID(DelayedCallManager::kClassID, 0, kMemBaseObject));
        GetManagerContext().SetManager(kDelayedCallManagerSlot, delayedCalls);
        animator = static_cast<Animator*>(Object::CreateByClassID(Animator::kClassID, 0, kMemBaseObject));
        animator->ResetToDefaults();
        controller = MakeTestObject<AnimatorController>(AnimatorController::kClassID);
        // The smallest controller that plays: one machine with the state Idle and one layer over
        // it. Idle's own ID plays no part, since the tests pass their key to the message functions
        // directly.
        cliptest::ControllerSource source;
        source.stateMachines.push_back({"Base", {{"Idle", {}, {}}}, {}, {}, 0});
        source.layers = {{0}};
        cliptest::CompiledController compiled = cliptest::CompileController(source, controller->GetAllocator());
        controller->SetController(compiled.constant, compiled.byteSize, compiled.names, AnimationClipVector());
    }
    // Playables go first, so that their clones are destroyed while the source behaviours and the
    // controller still exist. The delayed call manager goes after all objects whose destruction
    // might need it.
    void TearDown() override
    {
        gDropTarget = nullptr;
        for (AnimatorControllerPlayable* playable : playables)
        {
            // Some tests have already made this call on the same playable, so it must accept a
            // playable with no behaviours left.
            playable->DestroyStateMachineBehaviours();
            playable->DestroyWithAllocator(heap);
        }
        for (MonoBehaviour* behaviour : behaviours)
            DeleteSingleObject(behaviour);
        controller.reset();
        DeleteSingleObject(animator);
        // The slot is emptied before the manager is deleted, so the context does not point at a
        // dead object in between.
        GetManagerContext().SetManager(kDelayedCallManagerSlot, nullptr);
        // Null when a test has deleted the manager itself to run the pending destroy.
        if (delayedCalls != nullptr)
            DeleteSingleObject(delayedCalls);
        workers.reset();
    }

    // The controller's behaviour list and the range of (key, layer 0).
    void Describe(const std::vector<const char*>& classes, UInt32 key = kStateID, std::vector<UInt32> indices = {})
    {
        for (const char* name : classes)
        {
            auto* behaviour =
                static_cast<MonoBehaviour*>(Object::CreateByClassID(kClassID_MonoBehaviour, 0, kMemBaseObject));
            behaviour->ResetToDefaults();
            behaviour->SetClass(ScriptingFindClass(kBehaviourTestAssembly, "KyvexAnimationTests", name));
            behaviours.push_back(behaviour);
            // The list refers to a behaviour by instance ID and does not own it. The fixture keeps
            // the pointer in `behaviours` and deletes it in TearDown.
            controller->GetBehaviourList().push_back(PPtr<MonoBehaviour>::FromInstanceID(behaviour->GetInstanceID()));
        }
        // Default indices count from 0 and so name the first behaviours of the list. They fit the
        // first Describe of a test; a second one would have to pass its own indices.
        if (indices.empty())
            for (UInt32 i = 0; i < classes.size(); ++i)
                indices.push_back(i);
        // A range is a start and a count into the shared index array, so the start must be read
        // before the indices are appended. Describe({"EnterPlain"}, kStateID, {5, 0}) on a new
        // controller files the range {0, 2} and the indices 5, 0.
        StateMachineBehaviourVectorDescription& description = controller->GetDescription();
        description.m_StateMachineBehaviourRanges[StateKey{key, 0}] =
            StateRange{UInt32(description.m_StateMachineBehaviourIndices.size()), UInt32(indices.size())};
        for (UInt32 index : indices)
            description.m_StateMachineBehaviourIndices.push_back(index);
    }
    // The controller has to be set before the behaviours are created from it. Calling Play twice
    // gives two playables over the same controller, which is how sharing and cloning are compared.
    AnimatorControllerPlayable& Play()
    {
        playables.push_back(CreateAnimationPlayable<AnimatorControllerPlayable>(heap));
        AnimatorControllerPlayable& playable = *playables.back();
        playable.SetController(controller.get());
        playable.CreateStateMachineBehaviours(animator);
        // The dispatcher gets a managed playable made by hand, so that methods taking the playable
        // as their fourth argument have an object to receive.
        playable.GetBehaviourDispatcher().controllerPlayableObject = ScriptingObjectNew(
            ScriptingFindClass("KyvexEngine.dll", "KyvexEngine.Experimental.Director", "AnimatorControllerPlayable"));
        return playable;
    }
    // Sends a state message for layer 0, the layer Describe files its ranges under. The result is
    // the dispatcher's own: the tests get false for a key without a range, an unknown message ID
    // and a call from another thread, but true when a behaviour throws.
    bool Enter(AnimatorControllerPlayable& playable, UInt32 state = kStateID, SInt32 message = kOnStateEnter)
    {
        AnimatorStateInfo info;
        info.fullPath = SInt32(state);
        info.normalizedTime = 0.25f;
        return SendStateMachineBehaviourStateMessage(playable.GetBehaviourDispatcher(), info, 0, message);
    }

    std::unique_ptr<WorkerScope> workers;
    // Play allocates the playables here, and TearDown must hand the same allocator back to
    // DestroyWithAllocator.
    torvane::memory::TorvaneAllocator heap{kMemAnimation};
    DelayedCallManager* delayedCalls = nullptr;
    Animator* animator = nullptr;
    TestObjectPtr<AnimatorController> controller;
    // The original behaviours in the order Describe made them, not the clones that a playable
    // holds.
    std::vector<MonoBehaviour*> behaviours;
    std::vector<AnimatorControllerPlayable*> playables;
};

// Both classes receive the same message. The journal joins their entries with a bar in index
// order, and 77, 0 and 0.25 are the key, layer and time that Enter filled in.
TEST_P(StateMachineBehaviourTest, MethodWithThePlayableGetsFourArgumentsTheOtherThree)
{
    Describe({"EnterWithPlayable", "EnterPlain"});
    EXPECT_TRUE(Enter(Play()));
    EXPECT_EQ(TakeBehaviourJournal(), "four 77 0 0.25 True True|three 77 0");
}

TEST_P(StateMachineBehaviourTest, AbsentKeySendsNothingAndIndicesPastTheListAreSkipped)
{
    // The list holds one behaviour, so index 5 has no target. Index 0 comes after it to show that
    // a bad index is passed over and does not end the loop.
    Describe({"EnterPlain"}, kStateID, {5, 0});
    AnimatorControllerPlayable& playable = Play();
    EXPECT_FALSE(Enter(playable, 12345));
    EXPECT_EQ(TakeBehaviourJournal(), "");
    EXPECT_TRUE(Enter(playable));
    EXPECT_EQ(TakeBehaviourJournal(), "three 77 0");
}

TEST_P(StateMachineBehaviourTest, UnknownMessageWarnsOncePerBehaviour)
{
    Describe({"EnterWithPlayable", "EnterPlain"});
    AnimatorControllerPlayable& playable = Play();
    AnimationLog log;
    // Two behaviours lie in the range, hence two identical warnings. Nothing was delivered, so the
    // result is false and the journal stays empty.
    EXPECT_FALSE(Enter(playable, kStateID, 3));
    EXPECT_EQ(log.Texts(kLogTypeWarning), (std::vector<std::string>{"Unknow Message ID: 3", "Unknow Message ID: 3"}));
    EXPECT_EQ(TakeBehaviourJournal(), "");
}

TEST_P(StateMachineBehaviourTest, ThrowingBehaviourDoesNotStopTheNext)
{
    Describe({"EnterThrowing", "EnterPlain"});
    AnimatorControllerPlayable& playable = Play();
    AnimationLog log;
    // The exception ends up in the log and not in the caller: the message still counts as sent and
    // EnterPlain gets its turn.
    EXPECT_TRUE(Enter(playable));
    EXPECT_EQ(TakeBehaviourJournal(), "throw|three 77 0");
    EXPECT_FALSE(log.Entries().empty());
}

TEST_P(StateMachineBehaviourTest, SharedBehaviourIsOneInstanceTheOthersAreCloned)
{
    Describe({"SharedMachineProbe", "EnterPlain"}, kMachineID);
    AnimatorControllerPlayable& first = Play();
    AnimatorControllerPlayable& second = Play();
    // Both playables hold the original SharedMachineProbe itself, while EnterPlain is cloned anew
    // for each of them.
    EXPECT_EQ(first.GetStateMachineBehaviours()[0], behaviours[0]->GetInstanceID());
    EXPECT_EQ(second.GetStateMachineBehaviours()[0], behaviours[0]->GetInstanceID());
    const int clone = first.GetStateMachineBehaviours()[1];
    EXPECT_NE(clone, behaviours[1]->GetInstanceID());
    EXPECT_NE(clone, second.GetStateMachineBehaviours()[1]);
    ASSERT_NE(InstanceIDToObject(clone), nullptr);
    EXPECT_EQ(InstanceIDToObject(clone)->GetHideFlags(), 61u);
    SendStateMachineBehaviourStateMachineMessage(first.GetBehaviourDispatcher(), kMachineID, 0, kOnStateMachineEnter);
    EXPECT_EQ(TakeBehaviourJournal(), "machine 88");
    // Destroying one playable's behaviours takes its clone along but must leave the shared
    // original, which the second playable still uses.
    first.DestroyStateMachineBehaviours();
    EXPECT_EQ(InstanceIDToObject(clone), nullptr);
    EXPECT_NE(InstanceIDToObject(behaviours[0]->GetInstanceID()), nullptr);
}

TEST_P(StateMachineBehaviourTest, LosingTheControllerMidMessageDelaysTheCleanUp)
{
    Describe({"EnterDropping", "EnterPlain"});
    AnimatorControllerPlayable& playable = Play();
    gDropTarget = &playable;
    // The ID is read before the message, because the drop clears the playable's behaviours.
    const int dropping = playable.GetStateMachineBehaviours()[0];
    EXPECT_TRUE(Enter(playable));
    EXPECT_EQ(TakeBehaviourJournal(), "drop");  // the second behaviour is not reached
    EXPECT_FALSE(playable.IsValid());
    // The ban on immediate destruction must end with the message even though the controller
    // vanished while it was in force.
    EXPECT_FALSE(IsDestroyImmediateForbidden());
    ASSERT_NE(InstanceIDToObject(dropping), nullptr);  // still alive: its method was running
    DeleteSingleObject(delayedCalls);  // its teardown runs the pending destroy
    // Nulled so that TearDown does not delete the manager a second time.
    delayedCalls = nullptr;
    GetManagerContext().SetManager(kDelayedCallManagerSlot, nullptr);
    EXPECT_EQ(InstanceIDToObject(dropping), nullptr);
}

TEST_P(StateMachineBehaviourTest, MessagesOffTheMainThreadAreRefused)
{
    Describe({"EnterPlain"});
    AnimatorControllerPlayable& playable = Play();
    AnimationLog log;
    // Starts as true, so that a false afterwards can have come from the refused call alone.
    bool sent = true;
    std::thread worker([&] { sent = Enter(playable); });
    // The join makes the worker's write to `sent` visible before it is read below.
    worker.join();
    EXPECT_FALSE(sent);
    EXPECT_EQ(log.Texts(kLogTypeError),
              std::vector<std::string>{"State machine behaviour messages can only be sent from the main thread"});
    EXPECT_EQ(TakeBehaviourJournal(), "");
}

// Each of the seven tests runs with no worker and with seven, fourteen runs in all.
INSTANTIATE_TEST_SUITE_P(Workers, StateMachineBehaviourTest, testing::Values(0, 7));
} // namespace
