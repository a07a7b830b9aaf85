// The Animator component: its stored form (with the former fixed-step flag),
// defaults, clock and stage per update mode, the messages that clear its
// run-time data, the avatar binding's lifecycle, and the visibility culling
// from the renderers under it.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "Runtime/Animation/Animator/Animator.h"
#include "Runtime/Animation/Tests/Animator/AnimatorTestSupport.h"
#include "Runtime/Animation/Animator/Avatar.h"
#include "Runtime/Animation/Animator/AvatarTransformBinding.h"
#include "Runtime/Animation/Tests/ClipCompiler/AvatarCompiler.h"
#include "Runtime/Animation/Tests/AnimationTestSupport.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Player/GameObjects/DestroyObject.h"
#include "Runtime/Player/GameObjects/GameObjectUtility.h"
#include "Runtime/Player/Transform/Transform.h"
#include "Runtime/Renderers/MeshRenderer.h"
#include "Runtime/Serialize/Transfer/TypeTreeBuilder.h"

namespace
{
// An Animator as stored before version 3: the fixed-step update was a flag.
struct StoredAnimatorV2
{
    SInt32 updateMode = 0;
    bool animatePhysics = true;
    bool storesAnimatePhysics = true; // false: the flag is absent from the stored form

    // The legacy struct presents itself under the component's own type name, so the tree built
    // from it describes an Animator and the real class can read it.
    static const char* GetTypeString() { return "Animator"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The real class writes version 3, so marking this form as 2 is what makes the reader
        // treat the data as the older layout.
        transfer.SetVersion(2);
        transfer.Transfer(updateMode, "m_UpdateMode");
        // Tree and bytes both come from this function, so skipping the field here removes it from
        // both. The switch must not change between building the tree and writing the bytes, or the
        // two would disagree.
        if (storesAnimatePhysics)
            transfer.Transfer(animatePhysics, "m_AnimatePhysics");
        transfer.Align();
    }
};

// The user data must be the std::vector<int> given to AddEvent, since the cast is unchecked, and
// that vector has to live until the callback is removed.
void RecordAnimatorEvent(void* userData, Object*, int event)
{
    static_cast<std::vector<int>*>(userData)->push_back(event);
}

// Holds one hierarchy per test. Tests that need messages or children call MakeAnimator once, as a
// second call would overwrite the pointers to the first hierarchy; the others use a lone Animator
// from MakeTestObject and leave the pointers null.
class AnimatorComponentTest : public AnimatorMessagesTest
{
protected:
    void TearDown() override
    {
        // Destroying from the root takes Body and whatever was parented under it along, so tests
        // need no cleanup for the objects they add there.
        if (m_Root != nullptr)
            DestroyGameObjectHierarchy(*m_Root);
    }

    // Root (with the Animator) and a child Body; the Animator culls by `mode`.
    Animator& MakeAnimator(int cullingMode)
    {
        // The component names form a variable argument list that ends at the nullptr.
        m_Root = &CreateGameObject("Root", "Transform", "Animator", nullptr);
        m_Body = &CreateGameObject("Body", "Transform", nullptr);
        // Body joins the hierarchy only after the Animator exists, so a test that needs the
        // Animator to notice something below the root has to ask for it, with
        // InitializeVisibilityCulling or Rebind.
        m_Body->QueryComponent<Transform>()->SetParent(m_Root->QueryComponent<Transform>());
        Animator& animator = *m_Root->QueryComponent<Animator>();
        animator.SetCullingMode(cullingMode);
        return animator;
    }
    Renderer& AddRenderer(Kyvex::GameObject& gameObject)
    {
        // The downcast holds because the class ID requested is that of MeshRenderer, which is a
        // Renderer.
        return *static_cast<Renderer*>(AddComponentWithChecks(gameObject, MeshRenderer::kClassID));
    }

    Kyvex::GameObject* m_Root = nullptr;
    Kyvex::GameObject* m_Body = nullptr;
};
} // namespace

TEST_F(AnimatorComponentTest, AVersion2AnimatorWithAnimatePhysicsReadsUpdateMode1)
{
    // A flag that is present overrides the stored mode in both directions: with mode 2 stored,
    // true gives 1 and false gives 0. Only when the flag is missing does the 2 survive.
    struct Case
    {
        bool stored;         // whether the flag is in the stored form
        bool animatePhysics; // its value
        int updateMode;      // the update mode read
    } cases[] = {
        {true, true, 1},
        {true, false, 0},
        {false, false, 2}, // an absent flag keeps the update mode
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.stored << c.animatePhysics);
        StoredAnimatorV2 stored;
        // Neither value of the flag yields 2, so reading 2 back can only mean that the stored mode
        // was kept.
        stored.updateMode = 2;
        stored.animatePhysics = c.animatePhysics;
        stored.storesAnimatePhysics = c.stored;
        TypeTree tree;
        // The tree is rebuilt for each case because the set of fields depends on
        // storesAnimatePhysics; it must match the bytes written from the same object below.
        BuildTypeTreeOf(stored, "Animator", tree, 0);
        auto animator = MakeTestObject<Animator>(Animator::kClassID);
        SafeReadValue(tree, WriteObjectBytes<false>(stored), *animator, "Animator");
        EXPECT_EQ(animator->GetUpdateMode(), c.updateMode);
    }
}

TEST_F(AnimatorComponentTest, TheStoredFormRoundTripsAndMarksTheFlagsUnbindable)
{
    auto source = MakeTestObject<Animator>(Animator::kClassID);
    // Update mode, root motion and the hierarchy flag are set to values other than those
    // ResetToDefaults gives, so a field dropped on the way would show up as a mismatch.
    source->SetUpdateMode(2);
    source->SetApplyRootMotion(true);
    source->SetLinearVelocityBlending(true);
    source->SetHasTransformHierarchy(false);
    source->SetAllowConstantClipSamplingOptimization(false);
    TypeTree tree;
    BuildTypeTreeOf(*source, "Animator", tree, 0);
    EXPECT_EQ(tree.GetNode(0).m_Version, 3);
    for (const char* flag : {"m_ApplyRootMotion", "m_LinearVelocityBlending", "m_HasTransformHierarchy",
                             "m_AllowConstantClipSamplingOptimization"})
        EXPECT_TRUE(tree.GetNode(FindNode(tree, flag)).m_MetaFlag & kNeverBindableFlag) << flag;
    // The culling mode is the counterexample: it shows that the flag marks chosen fields and is
    // not simply put on the whole component.
    EXPECT_FALSE(tree.GetNode(FindNode(tree, "m_CullingMode")).m_MetaFlag & kNeverBindableFlag);
    auto read = MakeTestObject<Animator>(Animator::kClassID);
    SafeReadValue(tree, WriteObjectBytes<false>(*source), *read, "Animator");
    EXPECT_EQ(read->GetUpdateMode(), 2);
    EXPECT_TRUE(read->GetApplyRootMotion());
    EXPECT_TRUE(read->GetLinearVelocityBlending());
    EXPECT_FALSE(read->HasTransformHierarchy());
    EXPECT_FALSE(read->GetAllowConstantClipSamplingOptimization());
}

// The frame update's checks read the enabled flag from the Animator's loop
// line: its copy there follows each set and each read of the flag.
TEST_F(AnimatorComponentTest, TheLoopLinesEnabledFlagFollowsEachSetAndRead)
{
    auto disabledSource = MakeTestObject<Animator>(Animator::kClassID);
    disabledSource->SetEnabled(false);
    auto enabledSource = MakeTestObject<Animator>(Animator::kClassID);
    TypeTree tree;
    // One tree serves both sources, since they share a layout and differ only in the values
    // written.
    BuildTypeTreeOf(*enabledSource, "Animator", tree, 0);
    auto animator = MakeTestObject<Animator>(Animator::kClassID);
    // Reads into the same Animator each time, so a read has to replace the state left by the step
    // before it.
    const auto readFrom = [&](Animator& source) { SafeReadValue(tree, WriteObjectBytes<false>(source), *animator, "Animator"); };
    struct Step
    {
        const char* change;
        std::function<void()> apply;
        bool enabled;
    };
    // From the second step on, each step reverses the enabled state of the one before, so a loop
    // line copy that was not refreshed would be stale and fail the check. The order therefore
    // matters.
    const Step steps[] = {
        {"disabled", [&] { animator->SetEnabled(false); }, false},
        {"enabled", [&] { animator->SetEnabled(true); }, true},
        {"read as disabled", [&] { readFrom(*disabledSource); }, false},
        {"read as enabled", [&] { readFrom(*enabledSource); }, true},
    };
    for (const Step& step : steps)
    {
        step.apply();
        EXPECT_EQ(animator->GetEnabled(), step.enabled) << step.change;
        EXPECT_TRUE(animator->EnabledOnLoopLineIsCurrent()) << step.change;
    }
}

TEST_F(AnimatorComponentTest, ResetToDefaultsKeepsVelocityBlendingAndTheConstantClipOptimisation)
{
    auto animator = MakeTestObject<Animator>(Animator::kClassID);
    // Every property is first moved to a known value. The first four must then return to 0, 0,
    // false and true, while the last two must still hold the values set here.
    animator->SetCullingMode(2);
    animator->SetUpdateMode(1);
    animator->SetApplyRootMotion(true);
    animator->SetHasTransformHierarchy(false);
    animator->SetLinearVelocityBlending(true);
    animator->SetAllowConstantClipSamplingOptimization(false);
    animator->ResetToDefaults();
    EXPECT_EQ(animator->GetCullingMode(), 0);
    EXPECT_EQ(animator->GetUpdateMode(), 0);
    EXPECT_FALSE(animator->GetApplyRootMotion());
    EXPECT_TRUE(animator->HasTransformHierarchy());
    EXPECT_TRUE(animator->GetLinearVelocityBlending());
    EXPECT_FALSE(animator->GetAllowConstantClipSamplingOptimization());
}

TEST_F(AnimatorComponentTest, TheUpdateModeChoosesTheClock)
{
    auto animator = MakeTestObject<Animator>(Animator::kClassID);
    // Modes 0 and 1 share clock 1 and only mode 2 switches to clock 2. The first element names
    // std::pair so that the plain braces after it have a type to convert to.
    for (auto [mode, clock] : {std::pair{0, 1}, {1, 1}, {2, 2}})
    {
        animator->SetUpdateMode(mode);
        EXPECT_EQ(animator->GetTimeUpdateMode(), clock) << mode;
    }
}

TEST_F(AnimatorComponentTest, AssetMessagesClearTheRuntimeOnce)
{
    Animator& animator = MakeAnimator(0);
    std::vector<int> events;
    // Registered after MakeAnimator, so events raised while the hierarchy is set up are not
    // recorded.
    animator.AddEvent(RecordAnimatorEvent, &events);
    for (const MessageIdentifier* message : {&kOnDidModifyAvatar, &kOnDidModifyAnimatorController, &kOnDidModifyMotion,
                                             &kOnDidDeleteMotion})
    {
        // Emptied for each message so that the comparison below counts one message alone: a
        // missing clear and a doubled one both fail it.
        events.clear();
        MessageData data;
        SendMessageToObject(animator, *message, data);
        EXPECT_EQ(events, std::vector<int>{kObjectEventAnimatorCleared}) << message->name;
    }
    // The vector dies with this test body, but the Animator lives until TearDown; a callback left
    // registered could then write through a dangling pointer.
    animator.RemoveEvent(RecordAnimatorEvent, &events);
}

TEST_F(AnimatorComponentTest, CullingMode0IsVisibleWithoutRendererEvents)
{
    Animator& animator = MakeAnimator(2);
    Renderer& renderer = AddRenderer(*m_Body);
    animator.InitializeVisibilityCulling(); // the child's renderer is not announced to the root
    // The list has to be filled first, otherwise finding it empty after the mode change would
    // prove nothing.
    ASSERT_EQ(animator.GetCullingRenderers().size(), 1u);
    // Switching to mode 0 drops the collected renderers and makes the Animator visible at once,
    // although no renderer has reported itself visible. The later BecameInvisible then has no
    // effect on it.
    animator.SetCullingMode(0);
    EXPECT_TRUE(animator.IsVisible());
    EXPECT_TRUE(animator.GetCullingRenderers().empty());
    renderer.BecameInvisible();
    EXPECT_TRUE(animator.IsVisible());
}

TEST_F(AnimatorComponentTest, CullingMode2WithoutARendererIsInvisible)
{
    Animator& animator = MakeAnimator(0);
    EXPECT_TRUE(animator.IsVisible());
    // Neither Root nor Body has a renderer, so in mode 2 nothing can make the Animator visible and
    // the result changes with the mode alone.
    animator.SetCullingMode(2);
    EXPECT_FALSE(animator.IsVisible());
}

TEST_F(AnimatorComponentTest, RenderersAddedLaterAreCollectedAndDriveTheVisibility)
{
    Animator& animator = MakeAnimator(2);
    // The Animator's own game object hears "OnDidAddComponent".
    Renderer& own = AddRenderer(*m_Root);
    // No call to InitializeVisibilityCulling is needed here, unlike for a renderer on the child.
    EXPECT_EQ(animator.GetCullingRenderers(), std::vector<Renderer*>{&own});
    own.BecameVisible();
    EXPECT_TRUE(animator.IsVisible());
    own.BecameInvisible();
    EXPECT_FALSE(animator.IsVisible());
    // A destroyed renderer leaves the list before the visibility is taken.
    own.BecameVisible();
    // The renderer was visible just before this, so the invisible result below comes from its
    // removal and not from an earlier event. The reference must not be used after this call.
    DestroyObjectWithChecks(&own);
    EXPECT_TRUE(animator.GetCullingRenderers().empty());
    EXPECT_FALSE(animator.IsVisible());
}

TEST_F(AnimatorComponentTest, WithoutAnAvatarTheAnimatorOwnsAnEmptyConstantUntilCleared)
{
    Animator& animator = MakeAnimator(0);
    // Creation alone has bound the Animator, with no avatar set and no call to Rebind.
    ASSERT_TRUE(animator.IsBound());
    EXPECT_TRUE(animator.OwnsDefaultConstant());
    ASSERT_NE(animator.GetBoundAvatarConstant(), nullptr);
    EXPECT_EQ(animator.GetBoundAvatarConstant()->GetAvatarNodeCount(), 0u);
    // With no avatar nodes to search for, the root is the Transform of the Animator's own game
    // object.
    EXPECT_EQ(animator.GetAvatarRoot(), m_Root->QueryComponent<Transform>());
    animator.ClearRuntime();
    EXPECT_FALSE(animator.IsBound());
    EXPECT_FALSE(animator.OwnsDefaultConstant());
    EXPECT_EQ(animator.GetBoundAvatarConstant(), nullptr);
}

TEST_F(AnimatorComponentTest, TheAvatarIsBoundBelowTheInnerTransformTheRootSearchFinds)
{
    Animator& animator = MakeAnimator(0);
    // Root > Body (the extra level) > Hips > Spine.
    Transform& body = *m_Body->QueryComponent<Transform>();
    Transform& hips = *CreateGameObject("Hips", "Transform", nullptr).QueryComponent<Transform>();
    hips.SetParent(&body);
    Transform& spine = *CreateGameObject("Spine", "Transform", nullptr).QueryComponent<Transform>();
    spine.SetParent(&hips);
    auto avatar = MakeTestObject<Avatar>(Avatar::kClassID);
    cliptest::RigSource rig;
    // Each node gives its name and the index of its parent, -1 for the top one. Body has no node,
    // so the hierarchy has one level more than the rig, and Hips, a child of node 0, is found
    // under Body instead of directly under Root.
    rig.nodes = {{"Root", -1, {}}, {"Hips", 0, {}}, {"Spine", 1, {}}};
    rig.humanBones = {{0, "Hips"}, {7, "Spine"}};
    cliptest::CompileAvatar(*avatar, rig);
    animator.SetAvatarReference(avatar.get());
    // MakeAnimator already bound the Animator without an avatar, so the binding is redone once
    // both the hierarchy and the compiled avatar are complete.
    animator.Rebind();
    ASSERT_TRUE(animator.IsBound());
    EXPECT_FALSE(animator.OwnsDefaultConstant());
    // Body takes the place of rig node 0 although the names differ, because it is the Transform
    // whose child is Hips.
    EXPECT_EQ(animator.GetAvatarRoot(), &body);
    ASSERT_NE(animator.GetTransformBinding(), nullptr);
    // The binding is indexed in the order of rig.nodes: 1 is Hips and 2 is Spine.
    EXPECT_EQ(animator.GetTransformBinding()->GetNodeTransform(1), &hips);
    EXPECT_EQ(animator.GetTransformBinding()->GetNodeTransform(2), &spine);
    // The avatar is a local that goes away when the test returns, before TearDown destroys the
    // Animator, so the runtime bound to it is cleared first.
    animator.ClearRuntime();
}

TEST_F(AnimatorComponentTest, DisablingClearsTheRuntimeAndEnablingRebinds)
{
    Animator& animator = MakeAnimator(0);
    ASSERT_TRUE(animator.IsBound());
    animator.SetEnabled(false);
    EXPECT_FALSE(animator.IsBound());
    // Enabling is enough to bind again; the test makes no call to Rebind.
    animator.SetEnabled(true);
    EXPECT_TRUE(animator.IsBound());
}
