// The Animator's parameters, triggers and state jumps on a bound
// controller with a float "Speed", a trigger "Go", a float "Blend" a clip
// curve drives, and the states "Idle" and "Move"; the name hash; the
// warnings of a failed parameter operation.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Animation/Animator/Animator.h"
#include "Runtime/Animation/Tests/Animator/AnimatorTestSupport.h"
#include "Runtime/Animation/Tests/Playables/PlayableTestSupport.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Player/GameObjects/DestroyObject.h"
#include "Runtime/Player/GameObjects/GameObjectUtility.h"
#include "Runtime/Player/Transform/Transform.h"

namespace animatorparameterstest
{
using namespace torvane;
using playabletest::ClipPtr;

// Fixture with a bound Animator whose graph is never advanced by these tests, so parameters,
// triggers and requested jumps stay as the last call left them. The clips are declared before the
// controller, so they are destroyed after it.
class AnimatorParametersTest : public AnimatorMessagesTest
{
protected:
    // Root (the Animator) > Arm; the controller is bound.
    void SetUp() override
    {
        root = &CreateGameObject("Root", "Transform", "Animator", nullptr);
        Transform* arm = CreateGameObject("Arm", "Transform", nullptr).QueryComponent<Transform>();
        arm->SetParent(root->QueryComponent<Transform>());
        animator = root->QueryComponent<Animator>();
        idle = playabletest::HoldPositionClip("Arm", 0.5f);
        move = playabletest::HoldPositionClip("Arm", 2.0f);
        // The curve is bound to the Animator class under the name "Blend", which ties it to the
        // parameter of that name and makes that parameter refuse writes from outside.
        blend = playabletest::RampClip([](float t) { return t; }, true, 1.0f,
                                       {playabletest::FloatBinding("Blend", Animator::kClassID)});
        cliptest::ControllerSource source;
        source.parameters = {{"Speed", kFloatType, 1.5f}, {"Go", kTriggerType}, {"Blend", kFloatType}};
        cliptest::StateSource moveState{"Move", {}, {}};
        // An index into the clip list passed to MakeController: 1 is `move`. "Idle" keeps the
        // default motion and plays the first clip; index 2, `blend`, belongs to no state.
        moveState.motion.clip = 1;
        source.stateMachines.push_back({"Base", {{"Idle", {}, {}}, moveState}, {}, {}, 0});
        source.layers = {{0, 0, kLayerBlendingOverride, 1.0f}};
        controller = playabletest::MakeController(source, {idle.get(), move.get(), blend.get()});
        animator->SetControllerReference(controller.get());
        // Has to come after the controller is set: rebinding is what gives the Animator its root
        // playable, and without one every parameter call fails.
        animator->Rebind();
    }
    // The hierarchy goes first, while the controller and clips its Animator uses are still alive
    // as members; the pending graph removals are then flushed so that none reaches the next test.
    void TearDown() override
    {
        DestroyGameObjectHierarchy(*root);
        GetDirectorManager().FlushGraphRemovals();
    }
    ClipPtr idle, move;
    ClipPtr blend;  // no state plays it; its curve drives "Blend"
    TestObjectPtr<AnimatorController> controller;
    Kyvex::GameObject* root = nullptr;
    Animator* animator = nullptr;
};

// Null and empty text both hash to 0. The result is the CRC's 32 bits taken as a signed int, so
// hashes with bit 31 set are negative: 0xCBF43926 comes out as -873187034. Code that receives an
// ID must not treat a negative one as invalid.
TEST(AnimatorStringToHash, IsTheCrc32OfTheUtf8Bytes)
{
    struct Case
    {
        const char* text;
        UInt32 hash;
    } cases[] = {
        {nullptr, 0u},
        {"", 0u},
        {"123456789", 0xCBF43926u},      // the standard check value, bit 31 set
        {"a", 0xE8B7BE43u},
        {"Speed", CRC32OfText("Speed")},
        {"\xC3\xA9t\xC3\xA9", CRC32OfText("\xC3\xA9t\xC3\xA9")},  // "été" as UTF-8
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text ? c.text : "null");
        EXPECT_EQ(Animator::StringToHash(c.text), int(c.hash));
    }
    EXPECT_LT(Animator::StringToHash("123456789"), 0);
}

TEST_F(AnimatorParametersTest, ParametersByNameAndIdAnswerTheControllersStatuses)
{
    // Stops here when binding failed, since each call below would then answer
    // kParameterNoRootPlayable and hide the real cause.
    ASSERT_NE(animator->GetRootPlayable(), nullptr);
    float speed = 0.0f;
    EXPECT_EQ(animator->GetFloatString("Speed", speed), UInt32(kParameterSucceeded));
    // The default value given to "Speed" in the controller source, before anything has set it.
    EXPECT_EQ(speed, 1.5f);
    EXPECT_EQ(animator->SetFloat(Animator::StringToHash("Speed"), 3.0f), UInt32(kParameterSucceeded));
    EXPECT_EQ(animator->GetFloat(Animator::StringToHash("Speed"), speed), UInt32(kParameterSucceeded));
    EXPECT_EQ(speed, 3.0f);
    bool go = true;
    EXPECT_EQ(animator->SetTriggerString("Go"), UInt32(kParameterSucceeded));
    // A trigger is read with the bool getters: true once set, false once reset. No update runs in
    // between that could consume it.
    EXPECT_EQ(animator->GetBoolString("Go", go), UInt32(kParameterSucceeded));
    EXPECT_TRUE(go);
    EXPECT_EQ(animator->ResetTrigger(Animator::StringToHash("Go")), UInt32(kParameterSucceeded));
    EXPECT_EQ(animator->GetBool(Animator::StringToHash("Go"), go), UInt32(kParameterSucceeded));
    EXPECT_FALSE(go);

}

TEST_F(AnimatorParametersTest, AFailedOperationByNameWarnsWithTheName)
{
    struct Case
    {
        const char* what;
        // A plain function pointer is enough because the lambdas capture nothing; the Animator
        // comes in as the argument.
        UInt32 (*operation)(Animator&);
        UInt32 status;
        // The complete list of expected warnings; an empty one means that the call stays silent.
        // The last case fails with the same status as the first but goes by ID, and calls by ID do
        // not warn.
        std::vector<std::string> warnings;
    } cases[] = {
        {"trigger on a float", [](Animator& a) { return a.SetTriggerString("Speed"); }, kParameterTypeMismatch,
         {"Parameter type 'Speed' does not match."}},
        {"int on a float", [](Animator& a) { return a.SetIntegerString("Speed", 2); }, kParameterTypeMismatch,
         {"Parameter type 'Speed' does not match."}},
        {"missing", [](Animator& a) { return a.ResetTriggerString("Jump"); }, kParameterNotFound,
         {"Parameter 'Jump' does not exist."}},
        {"driven by a curve", [](Animator& a) { return a.SetFloatString("Blend", 0.5f); }, kParameterDrivenByCurve,
         {"Parameter 'Blend' is controlled by a curve."}},
        {"by id says nothing", [](Animator& a) { return a.SetTrigger(Animator::StringToHash("Speed")); },
         kParameterTypeMismatch, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A new log for each case, so that one case's warnings are not counted in the next.
        AnimationLog log;
        EXPECT_EQ(c.operation(*animator), c.status);
        EXPECT_EQ(log.Texts(kLogTypeWarning), c.warnings);
    }
}

TEST_F(AnimatorParametersTest, WithoutAControllerEveryOperationAnswers64Silently)
{
    Kyvex::GameObject& bareObject = CreateGameObject("Bare", "Transform", "Animator", nullptr);
    Animator& bare = *bareObject.QueryComponent<Animator>();
    // Rebinding without a controller leaves the root playable null, which is the state under test.
    bare.Rebind();
    ASSERT_EQ(bare.GetRootPlayable(), nullptr);
    // Opened after the rebind, so it covers just the calls below.
    AnimationLog log;
    float value = 0.0f;
    EXPECT_EQ(bare.SetTriggerString("Go"), UInt32(kParameterNoRootPlayable));
    EXPECT_EQ(bare.ResetTriggerString("Go"), UInt32(kParameterNoRootPlayable));
    EXPECT_EQ(bare.GetFloatString("Speed", value), UInt32(kParameterNoRootPlayable));
    // Play has no status to check, so its silence is proved by the empty log.
    bare.Play(Animator::StringToHash("Move"), 0, 0.0f);
    EXPECT_EQ(bare.GetRuntimeAnimatorController(), nullptr);
    EXPECT_TRUE(log.Entries().empty());
    // TearDown destroys just the fixture's own hierarchy, so this one has to go here.
    DestroyGameObjectHierarchy(bareObject);
}

// The status is compared as a whole value and not bit by bit: a mismatch combined with a missing
// parameter matches none of the three texts and gives no warning.
TEST(AnimatorReportParameterStatus, WarnsOnlyForMismatchMissingAndCurveDriven)
{
    struct Case
    {
        UInt32 status;
        std::vector<std::string> warnings;
    } cases[] = {
        {kParameterTypeMismatch, {"Parameter type 'Speed' does not match."}},
        {kParameterNotFound, {"Parameter 'Speed' does not exist."}},
        {kParameterDrivenByCurve, {"Parameter 'Speed' is controlled by a curve."}},
        {kParameterControllerInvalid, {}},
        {kParameterNoRootPlayable, {}},
        {kParameterTypeMismatch | kParameterNotFound, {}},
    };
    // Built without a game object or controller, as reporting needs no more than the status and
    // the name.
    Animator animator(kMemBaseObject, 0);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.status);
        AnimationLog log;
        animator.ReportParameterStatus(c.status, "Speed");
        EXPECT_EQ(log.Texts(kLogTypeWarning), c.warnings);
        // Counts entries of every log type, so a message logged as something other than a warning
        // would fail here too.
        EXPECT_EQ(log.Entries().size(), c.warnings.size());
    }
}

TEST_F(AnimatorParametersTest, PlayJumpsToTheStateAndWarnsForAnUnknownOne)
{
    EXPECT_EQ(animator->GetRuntimeAnimatorController(), controller.get());
    AnimatorControllerPlayable& playable = *animator->GetControllerPlayable();
    {
        // The inner block closes this log before the second one opens, keeping the expected
        // warning out of the silent case.
        AnimationLog log;
        animator->Play(Animator::StringToHash("Nowhere"), -1, 0.0f);
        const std::vector<std::string> warnings = log.Texts(kLogTypeWarning);
        ASSERT_FALSE(warnings.empty());
        // Checks the first warning and leaves room for further ones.
        EXPECT_EQ(warnings[0], "Animator.GotoState: State could not be found");
        // A failed lookup must leave no jump pending on the layer.
        EXPECT_FALSE(playable.GetLayerStateMachineMemory(0)->m_ActiveGotoState);
    }
    AnimationLog log;
    // Layer -1 names no particular layer; the request is found on layer 0, the controller's one
    // layer.
    animator->Play(Animator::StringToHash("Move"), -1, 0.25f);
    EXPECT_TRUE(log.Entries().empty());
    // The jump is a request that waits for the next evaluation, and since none runs here it can
    // still be read back.
    EXPECT_TRUE(playable.GetLayerStateMachineMemory(0)->m_ActiveGotoState);
    EXPECT_EQ(playable.GetGotoRequest(0).stateID, CRC32OfText("Move"));
    EXPECT_EQ(playable.GetGotoRequest(0).normalizedTime, 0.25f);
    // Play is a jump without a blend, so the transition takes no time; 0.25 is where in the state
    // it starts, a quarter of the way through.
    EXPECT_EQ(playable.GetGotoRequest(0).transitionDuration, 0.0f);
}
} // namespace animatorparameterstest
