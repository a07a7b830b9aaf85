// The script side of animation over the embedded runtime
// (AnimatorScriptApiScripts.cs): name hashes, animation events, the state
// and transition records, and the Animator's calls on a bound controller
// with a float "Speed", a trigger "Go" and two layers of "Idle" and "Move",
// on an Animator without controller, and on a destroyed one.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Runtime/Animation/Animator/Animator.h"
#include "Runtime/Animation/Animator/AnimatorBindings.h"
#include "Runtime/Animation/Tests/Animator/AnimatorTestSupport.h"
#include "Runtime/Animation/Tests/Playables/PlayableTestSupport.h"
#include "Runtime/Animation/Tests/Scripts/ScriptTestClasses.h"
#include "Runtime/Mono/ScriptingBindings.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingMetadata.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Player/GameObjects/DestroyObject.h"
#include "Runtime/Player/GameObjects/GameObjectUtility.h"

namespace animatorscriptapitest
{
using namespace torvane;
constexpr const char* kAssembly = "KyvexAnimationTests.dll";

// Calls a static case method; `raised` (when given) tells whether it raised.
ScriptingObjectPtr Call(const char* method, std::vector<void*> arguments, bool* raised = nullptr)
{
    ScriptingClassPtr klass = ScriptingFindClass(kAssembly, "KyvexAnimationTests", "AnimatorScriptApiCases");
    // The method is looked up by name and argument count, so a case's argument list must match its
    // managed signature in length.
    ScriptingMethodPtr found = ScriptingFindMethod(klass, method, int(arguments.size()), 0);
    // An ASSERT cannot be used in a function that returns a value, so a missing method is reported
    // here and does not end the test.
    EXPECT_NE(found, nullptr) << method;
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObjectPtr result = ScriptingMethodInvokeRaw(found, nullptr, arguments.data(), &exception);
    if (raised != nullptr)
        *raised = exception != nullptr;
    return result;
}

// A table's report: empty when every case held.
std::string RunTable(const char* method)
{
    bool raised = false;
    const std::string report = ScriptingStringToUTF8(Call(method, {}, &raised));
    // A table that raised must not pass for one without failures, so it gets a text of its own.
    return raised ? std::string("raised") : report;
}

class AnimatorScriptApiTest : public AnimatorMessagesTest
{
protected:
    static void SetUpTestSuite()
    {
        RegisterScriptTestClassesOnce();
        // The calls are registered before the class ID table is rebuilt and the base suite is set
        // up.
        RegisterAnimatorBindings();
        GetScriptingClassIDTable().Rebuild();
        AnimatorMessagesTest::SetUpTestSuite();
    }
    void SetUp() override
    {
        root = &CreateGameObject("Root", "Transform", "Animator", nullptr);
        animator = root->QueryComponent<Animator>();
        clip = playabletest::HoldPositionClip("", 1.0f);
        cliptest::ControllerSource source;
        source.parameters = {{"Speed", kFloatType, 1.5f}, {"Go", kTriggerType}};
        // Both machines own the same state names, and so the same hashes. Only the layer can tell
        // a request for one "Move" from a request for the other.
        for (int machine = 0; machine < 2; ++machine)
        {
            cliptest::StateSource move{"Move", {}, {}};
            // Index into the clip list given to MakeController below. "Idle" has no motion.
            move.motion.clip = 0;
            source.stateMachines.push_back({machine == 0 ? "Base" : "Upper", {{"Idle", {}, {}}, move}, {}, {}, 0});
        }
        source.layers = {{0, 0, kLayerBlendingOverride, 1.0f}, {1, 0, kLayerBlendingOverride, 1.0f}};
        controller = playabletest::MakeController(source, {clip.get()});
    }
    void TearDown() override
    {
        // Null when the test has already destroyed the hierarchy itself.
        if (root != nullptr)
            DestroyGameObjectHierarchy(*root);
        // Runs after the Animator is gone and before the fixture's members release the controller
        // and the clip.
        GetDirectorManager().FlushGraphRemovals();
    }
    // Kept out of SetUp because some tests need the Animator without a controller. Tests that use
    // the controller playable call this first.
    void Bind()
    {
        animator->SetControllerReference(controller.get());
        animator->Rebind();
        ASSERT_NE(animator->GetControllerPlayable(), nullptr);
    }
    // Expects the lookup itself to succeed, so a false result means a cleared trigger and not a
    // missing one.
    bool Trigger()
    {
        bool go = false;
        EXPECT_EQ(animator->GetBoolString("Go", go), UInt32(kParameterSucceeded));
        return go;
    }
    ScriptingObjectPtr Self()
    {
        ScriptingObjectPtr self = ScriptingWrapperFor(animator);
        EXPECT_NE(self, nullptr);
        return self;
    }

    // Declared before the controller, so it is destroyed after the controller that uses it.
    playabletest::ClipPtr clip;
    TestObjectPtr<AnimatorController> controller;
    Kyvex::GameObject* root = nullptr;
    Animator* animator = nullptr;
};

TEST_F(AnimatorScriptApiTest, RegistersTheFiveAnimatorCalls)
{
    // Counts the registrations under this prefix, so adding or removing an Animator call means
    // changing this number.
    EXPECT_EQ(ScriptingInternalCallCount("KyvexEngine.Animator::"), 5u);
}

TEST_F(AnimatorScriptApiTest, NameHashesEventsAndRecords)
{
    EXPECT_EQ(RunTable("Hashes"), "");
    EXPECT_EQ(RunTable("Events"), "");
    EXPECT_EQ(RunTable("Records"), "");
}

TEST_F(AnimatorScriptApiTest, ReadingTheStateOfAnEventFiredByNobodyLogsOneError)
{
    AnimationLog log;
    EXPECT_EQ(RunTable("NewEvent"), "");
    // The table's own report is empty, so the error can be seen only in the log. Exactly one is
    // expected.
    const std::vector<std::string> errors = log.Texts(kLogTypeError);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("AnimationEvent.animatorStateInfo is only set for events fired by an Animator."),
              std::string::npos);
}

TEST_F(AnimatorScriptApiTest, PlayExchangesHashAndLayerAndPlayByNameTakesTheDefaults)
{
    Bind();
    AnimatorControllerPlayable& playable = *animator->GetControllerPlayable();
    Call("PlayOnLayer", {Self()});
    // Layer 0 has a "Move" too, so its silence shows that the layer index arrived and was not
    // mixed up with the hash.
    EXPECT_FALSE(playable.GetLayerStateMachineMemory(0)->m_ActiveGotoState);
    ASSERT_TRUE(playable.GetLayerStateMachineMemory(1)->m_ActiveGotoState);
    const GotoStateRequest& request = playable.GetGotoRequest(1);
    EXPECT_EQ(request.stateID, UInt32(Animator::StringToHash("Move")));
    EXPECT_EQ(request.normalizedTime, 0.5f);
    EXPECT_EQ(request.transitionDuration, 0.0f);
    EXPECT_EQ(request.transitionTime, 0.0f);

    // Negative infinity keeps a state that is already playing and starts
    // another from 0; layer -1 finds the first layer owning the state.
    Call("PlayByName", {Self(), ScriptingStringNew("Idle")});
    // Layer 0 is already in "Idle", so playing it by name leaves no request behind.
    EXPECT_FALSE(playable.GetLayerStateMachineMemory(0)->m_ActiveGotoState);
    Call("PlayByName", {Self(), ScriptingStringNew("Move")});
    ASSERT_TRUE(playable.GetLayerStateMachineMemory(0)->m_ActiveGotoState);
    EXPECT_EQ(playable.GetGotoRequest(0).stateID, UInt32(Animator::StringToHash("Move")));
    // The default time of negative infinity must have become 0 by the time it is stored in the
    // request.
    EXPECT_EQ(playable.GetGotoRequest(0).normalizedTime, 0.0f);
}

TEST_F(AnimatorScriptApiTest, TriggersByNameSetAndClearAndFailuresSayNothing)
{
    Bind();
    AnimationLog log;
    // Starts as true, so the first EXPECT_FALSE also shows that Call wrote the flag.
    bool raised = true;
    Call("SetTrigger", {Self(), ScriptingStringNew("Go")}, &raised);
    EXPECT_FALSE(raised);
    EXPECT_TRUE(Trigger());
    Call("ResetTrigger", {Self(), ScriptingStringNew("Go")}, &raised);
    EXPECT_FALSE(raised);
    EXPECT_FALSE(Trigger());
    // "Missing" names no parameter, and "Speed" names one of another type. Both calls must take
    // such names without raising.
    for (const char* name : {"Missing", "Speed", ""})
    {
        SCOPED_TRACE(name);
        Call("SetTrigger", {Self(), ScriptingStringNew(name)}, &raised);
        EXPECT_FALSE(raised);
        Call("ResetTrigger", {Self(), ScriptingStringNew(name)}, &raised);
        EXPECT_FALSE(raised);
    }
    Call("SetTrigger", {Self(), nullptr}, &raised);
    EXPECT_FALSE(raised);
    float speed = 0.0f;
    EXPECT_EQ(animator->GetFloatString("Speed", speed), UInt32(kParameterSucceeded));
    // Still the default from SetUp, so setting and resetting a trigger under this name did not
    // touch the float.
    EXPECT_EQ(speed, 1.5f);
    // The log was opened after Bind and is checked for entries of every type, so a mere warning
    // would fail the test as well.
    EXPECT_TRUE(log.Entries().empty());
}

TEST_F(AnimatorScriptApiTest, TheControllerGetterAnswersTheWrapperOrNull)
{
    EXPECT_EQ(Call("Controller", {Self()}), nullptr);
    Bind();
    ScriptingObjectPtr wrapper = Call("Controller", {Self()});
    EXPECT_NE(wrapper, nullptr);
    // The same wrapper object is expected, not just another one for the same controller.
    EXPECT_EQ(wrapper, ScriptingWrapperFor(controller.get()));
}

TEST_F(AnimatorScriptApiTest, WithoutAControllerEveryCallDoesNothingAndLogsNothing)
{
    AnimationLog log;
    // The case answers one word per call: "none" when it raised nothing, otherwise the name of the
    // exception type, as the next test shows.
    EXPECT_EQ(ScriptingStringToUTF8(Call("EveryCall", {Self()})), "none none none none none");
    EXPECT_TRUE(log.Entries().empty());
}

TEST_F(AnimatorScriptApiTest, ANullOrDestroyedAnimatorRaisesNullReference)
{
    const std::string expected = "System.NullReferenceException System.NullReferenceException "
                                 "System.NullReferenceException System.NullReferenceException "
                                 "System.NullReferenceException";
    EXPECT_EQ(ScriptingStringToUTF8(Call("EveryCall", {nullptr})), expected);
    Bind();
    // Fetched while the Animator exists. After the destruction `animator` dangles, so Self() can
    // no longer be called, but the managed wrapper can still be passed on.
    ScriptingObjectPtr self = Self();
    DestroyGameObjectHierarchy(*root);
    // Keeps TearDown from destroying the hierarchy again.
    root = nullptr;
    AnimationLog log;
    EXPECT_EQ(ScriptingStringToUTF8(Call("EveryCall", {self})), expected);
    EXPECT_TRUE(log.Texts(kLogTypeError).empty());
}
} // namespace animatorscriptapitest
