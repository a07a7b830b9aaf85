// The controller side of the Animator: a two-state controller bound to the
// hierarchy and played frame by frame through the director, the graph's
// life with the Animator's, the user links through which its avatar and
// controller clear it, a root playable bound from elsewhere, and the avatar
// memory following the Animator's transform.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Runtime/Animation/Animator/Animator.h"
#include "Runtime/Animation/Tests/Animator/AnimatorTestSupport.h"
#include "Runtime/Animation/Animator/AnimatorBindingConstant.h"
#include "Runtime/Animation/Animator/Avatar.h"
#include "Runtime/Animation/Playables/AnimationClipPlayable.h"
#include "Runtime/Animation/Runtime/AnimationMemory.h"
#include "Runtime/Animation/Tests/AnimationTestSupport.h"
#include "Runtime/Animation/Tests/ClipCompiler/AvatarCompiler.h"
#include "Runtime/Animation/Tests/Playables/PlayableTestSupport.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Player/GameObjects/DestroyObject.h"
#include "Runtime/Player/GameObjects/GameObjectUtility.h"
#include "Runtime/Player/Transform/Transform.h"
#include "Runtime/Renderers/BlendshapePropertyBinding.h"
#include "Runtime/Renderers/MeshRenderer.h"
#include "Runtime/Renderers/SkinnedMeshRenderer.h"
#include "Runtime/Animation/Animator/TorvaneAnimation.h"
#include "Runtime/Meshes/Mesh.h"

namespace animatorcontrollertest
{
using namespace torvane;
using playabletest::ClipPtr;

void RecordEvent(void* userData, Object*, int event)
{
    static_cast<std::vector<int>*>(userData)->push_back(event);
}

using animatortest::Binding;
using animatortest::ClipExtras;
using animatortest::kColorRed;
using animatortest::MakeClip;

// Renderer material properties as a custom binding: binds any attribute.
struct MaterialPropertyBinding : IAnimationBinding
{
    float GetFloatValue(const AnimationBoundCurve&) const override { return 0.0f; }
    void SetFloatValue(const AnimationBoundCurve&, float) const override {}
    bool GenerateBinding(const char*, bool, uint32_t&) const override { return false; }
    int BindValue(Object&, uint32_t attribute, uint32_t& bound) const override
    {
        bound = attribute;
        return kValueTypeFloat;
    }
};

// The binding above registered for renderers' attribute 22 while it lives.
struct MaterialPropertyBindingRegistered
{
    MaterialPropertyBinding binding;
    MaterialPropertyBindingRegistered() { GetPropertyBindingCache()->RegisterCustomBinding(Renderer::kClassID, 22, &binding); }
    ~MaterialPropertyBindingRegistered() { GetPropertyBindingCache()->RegisterCustomBinding(Renderer::kClassID, 22, nullptr); }
};

class AnimatorControllerTest : public AnimatorMessagesTest
{
protected:

    // Root (the Animator) > Arm > Hand.
    void SetUp() override
    {
        const animatortest::ArmAndHand rig = animatortest::MakeArmAndHand();
        root = rig.root;
        arm = rig.arm;
        hand = rig.hand;
        animator = rig.animator;
        idle = MakeClip([](float) { return 0.5f; }, ClipExtras{});
        move = MakeClip([](float t) { return 2.0f * t + 1.0f; }, ClipExtras{});
    }
    // Idle holds Arm and Hand at x 0.5, Move (after the trigger "Go")
    // drives them by 2t + 1.
    void MakeController(const ClipExtras& extras)
    {
        idle = MakeClip([](float) { return 0.5f; }, extras);
        move = MakeClip([](float t) { return 2.0f * t + 1.0f; }, extras);
        controller = animatortest::MakeIdleMoveController(idle.get(), move.get());
    }
    void TearDown() override
    {
        DestroyGameObjectHierarchy(*root);
        GetDirectorManager().FlushGraphRemovals();
        EXPECT_TRUE(GetDirectorManager().GetFrameTimeGraphs().empty());
    }

    void BindController(const ClipExtras& extras = {})
    {
        animator->ClearRuntime(); // lets go of the controller and clips made before
        MakeController(extras);
        animator->SetControllerReference(controller.get());
        animator->Rebind();
    }

    // One frame of `seconds`: the director's stage 2 prepares the graph (the
    // state machines), then what the Animator's evaluation and write-back
    // do with its records.
    void Frame(float seconds)
    {
        Prepare(seconds);
        if (!HasFatalFailure())
            Evaluate();
    }
    void Prepare(float seconds)
    {
        PlayableGraphState* graph = animator->GetGraphState();
        ASSERT_NE(graph, nullptr);
        graph->AdvanceTime(seconds);
        GetDirectorManager().ExecuteStage(2);
    }
    void Evaluate()
    {
        ASSERT_TRUE(animator->EnsureBound());
        AvatarEvalOutput& output = *animator->GetEvaluationOutput();
        PlayableEvalOutput view;
        view.values = output.values;
        view.mask = output.mask;
        view.motion = output.motion;
        const AnimationEvaluationConstant& constant = animator->GetEvaluationConstant();
        AnimationEvaluationInput input;
        AnimationPlayable& graphRoot = *animator->GetRootPlayable();
        graphRoot.OnBindingsRebuilt(constant, nullptr);
        ClearAnimationOutput(constant, view);
        graphRoot.ProcessAnimation(constant, input, view);
        FinishAnimationOutput(constant, input, view);
        if (animator->GetControllerPlayable() != nullptr)
            animator->GetControllerPlayable()->MarkEvaluated();
        animator->GetBindingConstant()->WriteTransforms(*output.values, nullptr);
        FlushTransformChanges(*root->QueryComponent<Transform>());
    }
    AnimationClipPlayable* CurrentClip() const
    {
        AnimationPlayable* layerMixer = animator->GetControllerPlayable()->GetAnimationInput(0);
        AnimationPlayable* machineMixer = layerMixer ? layerMixer->GetAnimationInput(0) : nullptr;
        AnimationPlayable* stateMixer = machineMixer ? machineMixer->GetAnimationInput(0) : nullptr;
        return stateMixer ? dynamic_cast<AnimationClipPlayable*>(stateMixer->GetAnimationInput(0)) : nullptr;
    }
    void ExpectAt(float x) const
    {
        for (const Transform* transform : {arm, hand})
        {
            EXPECT_NEAR(transform->GetLocalPosition().x, x, 1e-4f) << transform->GetName();
            EXPECT_EQ(transform->GetLocalPosition().y, 0.0f);
        }
    }

    ClipPtr idle, move;
    TestObjectPtr<AnimatorController> controller;
    playabletest::PlayableArena arena; // playables bound from elsewhere; outlive the hierarchy
    Kyvex::GameObject* root = nullptr;
    Transform* arm = nullptr;
    Transform* hand = nullptr;
    Animator* animator = nullptr;
};

// The evaluation job's one walk finds the events and the controller
// playables the two separate walks find, in their order; so does the walk
// that rebinds before the evaluation when it collects them too.
TEST_F(AnimatorControllerTest, OneWalkGivesTheEventsAndControllerPlayablesOfTwo)
{
    BindController();
    idle->m_Events.push_back(AnimationEvent{});
    Frame(0.0f);
    Frame(0.1f);
    AnimationPlayable& graphRoot = *animator->GetRootPlayable();
    std::vector<AnimationClipEventInfo> apart, together, rebinding;
    std::vector<AnimatorControllerPlayable*> controllersApart, controllersTogether, controllersRebinding;
    graphRoot.CollectAnimationEvents(apart, 1.0f);
    graphRoot.CollectControllerPlayables(controllersApart);
    graphRoot.CollectAnimationEvents(together, 1.0f, &controllersTogether);
    AnimationEvaluationWalk walk;
    walk.constant = &animator->GetEvaluationConstant();
    walk.events = &rebinding;
    walk.controllers = &controllersRebinding;
    graphRoot.WalkBeforeEvaluation(walk, nullptr, 1.0f);
    EXPECT_EQ(controllersApart, (std::vector<AnimatorControllerPlayable*>{animator->GetControllerPlayable()}));
    EXPECT_EQ(controllersTogether, controllersApart);
    EXPECT_EQ(controllersRebinding, controllersApart);
    ASSERT_EQ(apart.size(), 1u);  // Idle's clip
    for (const std::vector<AnimationClipEventInfo>* events : {&together, &rebinding})
    {
        ASSERT_EQ(events->size(), apart.size());
        EXPECT_EQ((*events)[0].clip, apart[0].clip);
        EXPECT_EQ((*events)[0].time, apart[0].time);
        EXPECT_EQ((*events)[0].previousTime, apart[0].previousTime);
        EXPECT_EQ((*events)[0].weight, apart[0].weight);
    }
}

TEST_F(AnimatorControllerTest, ATwoStateControllerBindsByPathAndPlaysFrameByFrame)
{
    BindController();
    ASSERT_TRUE(animator->EnsureBound());
    const AnimatorBindingConstant& binding = *animator->GetBindingConstant();
    std::vector<Object*> bound;
    for (const GenericCurveTarget& target : binding.GetTransformTargets())
        bound.push_back(target.targetObject);
    EXPECT_EQ(bound, (std::vector<Object*>{arm, hand})); // in the set's order (by path hash)
    EXPECT_EQ(animator->GetRootPlayable(), animator->GetControllerPlayable());
    EXPECT_EQ(animator->GetControllerPlayable()->GetBehaviourDispatcher().animator, animator);
    const AnimationEvaluationConstant& constant = animator->GetEvaluationConstant();
    EXPECT_EQ(constant.clipSet, animator->GetClipBindingSet()->clipSet);
    EXPECT_EQ(constant.values, animator->GetEvaluationWorkspace()->values);
    EXPECT_FALSE(constant.rootMotion);
    EXPECT_FALSE(constant.humanoid);
    ASSERT_NE(animator->GetClipSetMemory(), nullptr);
    EXPECT_EQ(animator->GetClipSetMemory()->clipCount, 2u);
    // Having no skeleton mask, the layer takes the root motion, and its value
    // mask in the set keeps every value, so the layer does without one.
    const AnimationLayerInfo& layer = animator->GetControllerPlayable()->GetLayerMixer()->GetLayer(0);
    ASSERT_NE(constant.clipSet->layerMasks, nullptr);
    EXPECT_TRUE(torvane::IsValueArrayMaskFull(*constant.clipSet->layerMasks[0]));
    EXPECT_EQ(layer.valueMask, nullptr);
    EXPECT_TRUE(layer.takeRootMotion);
    EXPECT_EQ(layer.humanMask, nullptr);

    Frame(0.0f);
    Frame(0.1f);
    ExpectAt(0.5f);
    EXPECT_EQ(animator->GetControllerPlayable()->SetTrigger(CRC32OfText("Go")), UInt32(kParameterSucceeded));
    Frame(0.1f); // the transition (of no duration) is taken
    EXPECT_EQ(animator->GetControllerPlayable()->GetLayerStateMachineMemory(0)->m_CurrentStateIndex, 1u);
    for (int i = 0; i < 4; ++i)
    {
        Frame(0.1f);
        AnimationClipPlayable* clip = CurrentClip();
        ASSERT_NE(clip, nullptr);
        EXPECT_EQ(clip->GetClip(), move.get());
        ExpectAt(2.0f * float(clip->GetClipLocalTime()) + 1.0f);
    }
    // A bound child destroyed while playing is skipped by the next write.
    DestroyObjectWithChecks(hand->GetGameObject());
    hand = nullptr;
    EXPECT_EQ(animator->GetBindingConstant()->GetTransformTargets()[1].targetObject, nullptr);
    Frame(0.1f);
    EXPECT_NEAR(arm->GetLocalPosition().x, 2.0f * float(CurrentClip()->GetClipLocalTime()) + 1.0f, 1e-4f);
}

TEST_F(AnimatorControllerTest, ConstantTransformsTheSceneHoldsAreLeftOutOfTheEvaluation)
{
    for (auto [scale, kept] : {std::pair{1.0f, 2u}, {1.5f, 3u}})
    {
        SCOPED_TRACE(scale);
        BindController(ClipExtras{scale});
        ASSERT_TRUE(animator->EnsureBound());
        const ClipBindingSet& set = *animator->GetClipBindingSet();
        ASSERT_EQ(set.transformBindingCount, 3u);
        EXPECT_EQ(set.animatedTransformCount, 2u);
        EXPECT_EQ(animator->GetBindingConstant()->GetTransformTargets().size(), kept);
        const AnimatorEvaluationWorkspace& workspace = *animator->GetEvaluationWorkspace();
        EXPECT_EQ(workspace.values->m_ValueArray.size(), kept);
        EXPECT_EQ(animator->GetEvaluationOutput()->values->m_ScaleValues.size(), kept - 2);
        EXPECT_EQ(animator->GetEvaluationOutput()->mask->m_ScaleValues.size(), kept - 2);
        ASSERT_EQ(workspace.layerHasRootMotionBone.size(), 1u);
        EXPECT_TRUE(workspace.layerHasRootMotionBone[0]); // a layer without skeleton mask
    }
}

TEST_F(AnimatorControllerTest, MaterialPropertyRenderersAreCollectedAndReleasedOnDeactivation)
{
    const MaterialPropertyBindingRegistered registered;
    auto& renderer = *static_cast<Renderer*>(AddComponentWithChecks(*arm->GetGameObject(), MeshRenderer::kClassID));
    BindController(ClipExtras{0.0f, true});
    EXPECT_EQ(animator->GetMaterialPropertyRenderers(), std::vector<Renderer*>{&renderer});
    renderer.GetOrCreateCustomProperties();
    root->SetActive(false);
    EXPECT_EQ(renderer.GetCustomProperties(), nullptr);
    EXPECT_TRUE(animator->GetMaterialPropertyRenderers().empty());
    EXPECT_FALSE(animator->IsBound());
    root->SetActive(true);
}

// A renderer whose material property the Animator animates is destroyed;
// then the Animator's game object is deactivated, or destroyed: the
// Animator forgets the renderer and touches nothing of it.
TEST_F(AnimatorControllerTest, ADestroyedMaterialPropertyRendererIsForgotten)
{
    const MaterialPropertyBindingRegistered registered;
    for (bool destroyAnimator : {false, true})
    {
        SCOPED_TRACE(destroyAnimator ? "the Animator's game object destroyed" : "the Animator's game object deactivated");
        auto& renderer = *static_cast<Renderer*>(AddComponentWithChecks(*arm->GetGameObject(), MeshRenderer::kClassID));
        BindController(ClipExtras{0.0f, true});
        ASSERT_EQ(animator->GetMaterialPropertyRenderers(), std::vector<Renderer*>{&renderer});
        renderer.GetOrCreateCustomProperties();
        DestroyObjectWithChecks(&renderer);
        EXPECT_TRUE(animator->GetMaterialPropertyRenderers().empty());
        if (!destroyAnimator)
        {
            root->SetActive(false);
            root->SetActive(true);
            continue;
        }
        DestroyGameObjectHierarchy(*root);
        const animatortest::ArmAndHand rig = animatortest::MakeArmAndHand();  // for the tear-down
        root = rig.root;
        arm = rig.arm;
        hand = rig.hand;
        animator = rig.animator;
    }
}

// A generic avatar with a root-motion bone evaluates root motion; without
// an avatar nothing asks for it and there is no motion record.
TEST_F(AnimatorControllerTest, ARootMotionBoneAsksForRootMotion)
{
    auto avatar = MakeTestObject<Avatar>(Avatar::kClassID);
    cliptest::RigSource rig;
    rig.nodes = {{"Root", -1, {}}, {"Arm", 0, {}}};
    rig.rootMotionNode = "Arm";
    cliptest::CompileAvatar(*avatar, rig);
    for (bool withAvatar : {false, true})
    {
        SCOPED_TRACE(withAvatar);
        animator->SetAvatarReference(withAvatar ? avatar.get() : nullptr);
        BindController();
        ASSERT_TRUE(animator->EnsureBound());
        EXPECT_EQ(animator->GetEvaluationConstant().rootMotion, withAvatar);
        EXPECT_EQ(animator->GetEvaluationConstant().rootMotionNode, withAvatar);
        EXPECT_FALSE(animator->GetEvaluationConstant().humanoid);
        EXPECT_EQ(animator->GetEvaluationOutput()->motion != nullptr, withAvatar);
    }
}

// Without a transform hierarchy the values drive the avatar's skeleton
// pose: no transform targets, the positions mapped to their nodes.
TEST_F(AnimatorControllerTest, AnOptimizedHierarchyIsBoundThroughTheSkeleton)
{
    auto avatar = MakeTestObject<Avatar>(Avatar::kClassID);
    cliptest::RigSource rig;
    rig.nodes = {{"Root", -1, {}}, {"Arm", 0, {}}, {"Hand", 1, {}}};
    cliptest::CompileAvatar(*avatar, rig);
    animator->SetAvatarReference(avatar.get());
    animator->SetHasTransformHierarchy(false);
    BindController();
    ASSERT_TRUE(animator->EnsureBound());
    EXPECT_TRUE(animator->GetBindingConstant()->GetTransformTargets().empty());
    EXPECT_NE(animator->GetEvaluationOutput()->skeletonPose, nullptr);
    const AnimatorEvaluationWorkspace& workspace = *animator->GetEvaluationWorkspace();
    ASSERT_EQ(workspace.nodeValueIndices.size(), 3u);
    EXPECT_NE(workspace.nodeValueIndices[1][0], -1); // Arm's position
    EXPECT_NE(workspace.nodeValueIndices[2][0], -1); // Hand's position
    EXPECT_EQ(animator->GetEvaluationConstant().values, workspace.values);
}

TEST_F(AnimatorControllerTest, DisablingStopsTheGraphAndEnablingPlaysItAgain)
{
    BindController();
    ASSERT_NE(animator->GetGraphState(), nullptr);
    animator->SetEnabled(false);
    EXPECT_FALSE(animator->IsBound());
    EXPECT_EQ(animator->GetGraphState(), nullptr);
    EXPECT_EQ(animator->GetBindingConstant(), nullptr);
    EXPECT_EQ(animator->GetControllerPlayable()->GetController(), nullptr);
    EXPECT_EQ(animator->GetEvaluationConstant().values, nullptr);
    animator->SetEnabled(true);
    EXPECT_TRUE(animator->IsBound());
    ASSERT_NE(animator->GetGraphState(), nullptr);
    EXPECT_EQ(animator->GetControllerPlayable()->GetController(), controller.get());
    Frame(0.0f);
    Frame(0.1f);
    ExpectAt(0.5f);
}

// Each asset tells its users once; the Animator is bound again at its next
// use, once, and linked to the asset once more (not twice).
TEST_F(AnimatorControllerTest, OneAssetChangeCausesOneRebindAtTheNextUse)
{
    auto avatar = MakeTestObject<Avatar>(Avatar::kClassID);
    animator->SetAvatarReference(avatar.get());
    BindController();
    struct Case
    {
        const char* name;
        ObjectUserList& users;
        const MessageIdentifier& message;
    };
    for (const Case& c : {Case{"avatar", avatar->GetUsers(), kOnDidModifyAvatar},
                          Case{"controller", controller->GetUsers(), kOnDidModifyAnimatorController}})
    {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(animator->EnsureBound());
        EXPECT_EQ(c.users.size(), 1u);
        std::vector<int> events;
        animator->AddEvent(RecordEvent, &events);
        c.users.SendMessage(c.message);
        EXPECT_FALSE(animator->IsBound());
        EXPECT_EQ(c.users.size(), 0u);
        EXPECT_TRUE(animator->EnsureBound());
        EXPECT_TRUE(animator->EnsureBound());
        EXPECT_EQ(events, (std::vector<int>{kObjectEventAnimatorCleared, kObjectEventAnimatorCleared}));
        EXPECT_EQ(c.users.size(), 1u);
        animator->RemoveEvent(RecordEvent, &events);
    }
}

TEST_F(AnimatorControllerTest, WithoutBindingsTheAnimatorRetriesAtEveryUse)
{
    std::vector<int> events;
    animator->AddEvent(RecordEvent, &events);
    EXPECT_FALSE(animator->EnsureBound()); // no controller, no root playable: no clip binding set
    EXPECT_FALSE(animator->EnsureBound());
    EXPECT_EQ(events.size(), 2u);
    EXPECT_EQ(animator->GetGraphState(), nullptr);
    animator->RemoveEvent(RecordEvent, &events);
}

TEST_F(AnimatorControllerTest, ARootPlayableFromElsewhereIsBoundFromItsClips)
{
    AnimationClipPlayable* clip = arena.Make<AnimationClipPlayable>();
    clip->SetClip(move.get());
    animator->SetRootPlayable(clip);
    EXPECT_EQ(animator->GetRootPlayable(), clip);
    ASSERT_TRUE(animator->EnsureBound());
    EXPECT_EQ(animator->GetAnimationClips(), std::vector<const AnimationClip*>{move.get()});
    ASSERT_NE(animator->GetClipBindingSet(), nullptr);
    EXPECT_EQ(animator->GetClipBindingSet()->transformBindingCount, 2u);
    EXPECT_EQ(animator->GetBindingConstant()->GetTransformTargets().size(), 2u);
    EXPECT_EQ(move->GetUsers().size(), 1u); // a change of the clip clears the Animator
    animator->ClearRuntime();
    EXPECT_EQ(animator->GetClipBindingSet(), nullptr); // its own set is destroyed
    EXPECT_EQ(move->GetUsers().size(), 0u);
}

// A mixer of clips played by someone else: a connection made from outside
// asks for new bindings, so the scene gets its bound defaults back before
// the Animator binds the new graph's clips.
TEST_F(AnimatorControllerTest, ANewConnectionWritesTheDefaultsBackAndRebinds)
{
    arm->SetLocalPosition(Vector3f(7.0f, 0.0f, 0.0f));
    struct Graph
    {
        Animator& animator;
        memory::TorvaneAllocator& heap;
        AnimationMixerPlayable* mixer = CreateAnimationPlayable<AnimationMixerPlayable>(heap);
        ~Graph()
        {
            animator.Stop();
            animator.SetRootPlayable(nullptr);
            ReleaseResourcesRecursive(mixer);
            mixer->DestroyTree(heap);
        }
        AnimationClipPlayable* Add(AnimationClip& clip, float weight)
        {
            AnimationClipPlayable* input = CreateAnimationPlayable<AnimationClipPlayable>(heap);
            input->SetClip(&clip);
            ConnectPlayables(input, mixer, 0, -1);
            mixer->SetInputWeight(mixer->GetInputCount() - 1, weight);
            return input;
        }
    } graph{*animator, arena.heap};
    AnimationClipPlayable* moving = graph.Add(*move, 1.0f);
    animator->SetRootPlayable(graph.mixer);
    animator->Play(graph.mixer, nullptr); // the player's stage binding
    Frame(0.0f);
    Frame(0.25f);
    ExpectAt(2.0f * float(moving->GetClipLocalTime()) + 1.0f);
    graph.Add(*idle, 0.0f);
    EXPECT_TRUE(graph.mixer->NeedsBindingRebuild());
    Prepare(0.1f);
    EXPECT_EQ(arm->GetLocalPosition().x, 7.0f);
    EXPECT_EQ(hand->GetLocalPosition().x, 0.0f);
    EXPECT_EQ(animator->GetAnimationClips(), (std::vector<const AnimationClip*>{move.get(), idle.get()}));
    EXPECT_TRUE(animator->EnsureBound());
}

TEST_F(AnimatorControllerTest, PlayingTheControllerFromElsewhereDropsTheReference)
{
    BindController();
    auto* playable = arena.Make<AnimatorControllerPlayable>();
    playable->SetController(controller.get());
    animator->SetRootPlayable(playable);
    EXPECT_EQ(animator->GetControllerReference().GetInstanceID(), 0);
    EXPECT_EQ(animator->GetRootPlayable(), playable);
    EXPECT_FALSE(animator->IsBound());
    animator->SetRootPlayable(playable); // the same root again changes nothing
    EXPECT_EQ(animator->GetRootPlayable(), playable);
}

TEST_F(AnimatorControllerTest, TheAvatarMemoryFollowsTheAnimatorsTransform)
{
    Transform& own = *root->QueryComponent<Transform>();
    own.SetPosition(Vector3f(3.0f, 0.0f, 0.0f));
    BindController();
    const math::xform& x = animator->GetAvatarMemory()->m_AvatarX;
    EXPECT_EQ(x.t.x, 3.0f); // taken at binding
    own.SetPosition(Vector3f(5.0f, 1.0f, 0.0f));
    EXPECT_EQ(x.t.x, 5.0f);
    EXPECT_EQ(x.t.y, 1.0f);
    own.SetLocalScale(Vector3f(2.0f, 2.0f, 2.0f));
    EXPECT_EQ(x.s.x, 2.0f);
    EXPECT_EQ(x.s.w, 1.0f);
    EXPECT_EQ(x.t.x, 5.0f);
}
} // namespace animatorcontrollertest

namespace animatorcontrollertest
{
// An override controller on an override controller: the Animator plays the
// base's state machine with the last replacement's values.
TEST_F(AnimatorControllerTest, AnAnimatorPlayingAnOverrideChainSamplesTheLastReplacement)
{
    MakeController(ClipExtras{});
    ClipPtr last = MakeClip([](float) { return 3.0f; }, ClipExtras{});
    auto overrideOn = [](RuntimeAnimatorController* base, AnimationClip* original, AnimationClip* replacement) {
        auto result = MakeTestObject<AnimatorOverrideController>(AnimatorOverrideController::kClassID);
        AnimationClipOverrideVector pairs(kMemDynamicArray);
        pairs.push_back({PPtr<AnimationClip>(original), PPtr<AnimationClip>(replacement)});
        result->SetControllerReference(base);
        result->SetClipOverrides(pairs);
        result->AwakeAfterLoad(0);
        return result;
    };
    auto first = overrideOn(controller.get(), idle.get(), move.get());
    auto second = overrideOn(first.get(), move.get(), last.get());
    animator->SetControllerReference(second.get());
    animator->Rebind();
    ASSERT_TRUE(animator->EnsureBound());
    EXPECT_EQ(animator->GetClipBindingSet(), second->GetClipBindingSet());
    Frame(0.0f);
    Frame(0.1f);
    ExpectAt(3.0f);

    // A new base (here the same one, read again) tells the Animator.
    EXPECT_EQ(second->GetUsers().size(), 1u);
    second->AwakeAfterLoad(0);
    EXPECT_FALSE(animator->IsBound());
    animator->ClearRuntime();
}

// Without a base the Animator has nothing to bind and says nothing about it.
TEST_F(AnimatorControllerTest, AnOverrideWithoutABaseBindsNothingAndLogsNothing)
{
    AnimationLog log;
    auto empty = MakeTestObject<AnimatorOverrideController>(AnimatorOverrideController::kClassID);
    empty->AwakeAfterLoad(0);
    animator->SetControllerReference(empty.get());
    animator->Rebind();
    for (int frame = 0; frame < 3; ++frame)
        EXPECT_FALSE(animator->EnsureBound());
    EXPECT_EQ(animator->GetBindingConstant(), nullptr);
    EXPECT_TRUE(log.Texts(kLogTypeError).empty());
    EXPECT_TRUE(log.Texts(kLogTypeWarning).empty());
    animator->ClearRuntime();
}
} // namespace animatorcontrollertest

namespace animatorcontrollertest
{
// Frames recorded while Idle plays and after the switch to Move; seeking
// back to the first restores Idle's state and the avatar transform of then.
TEST_F(AnimatorControllerTest, SeekingRestoresTheRecordedMemories)
{
    BindController();
    animator->GetRecorder().SetFrameCapacity(0);
    animator->SetRecorderMode(Animator::kRecorderRecord);
    root->QueryComponent<Transform>()->SetLocalPosition(Vector3f(4.0f, 0.0f, 0.0f));
    Frame(0.0f);
    Frame(0.1f);
    animator->RecordFrame(0.1f); // at 0: Idle, the Animator at x 4
    ASSERT_EQ(animator->GetAvatarMemory()->m_AvatarX.t.x, 4.0f);
    animator->GetControllerPlayable()->SetTrigger(CRC32OfText("Go"));
    root->QueryComponent<Transform>()->SetLocalPosition(Vector3f(6.0f, 0.0f, 0.0f));
    for (int i = 0; i < 3; ++i)
    {
        Frame(0.1f);
        animator->RecordFrame(0.1f);
    }
    ASSERT_EQ(animator->GetControllerPlayable()->GetLayerStateMachineMemory(0)->m_CurrentStateIndex, 1u);
    EXPECT_NEAR(animator->GetRecorder().GetCursorTime(), 0.3f, 1e-6f);

    // While it plays back nothing more is recorded.
    animator->SetSpeed(-1.0f);
    EXPECT_TRUE(animator->IsPlayingBack());
    animator->RecordFrame(0.1f);
    EXPECT_EQ(animator->GetRecorder().GetFrames().size(), 4u);

    animator->SeekPlayback(-0.05f, -0.1f);
    EXPECT_FLOAT_EQ(animator->GetPlaybackTime(), -0.05f);
    EXPECT_FLOAT_EQ(animator->GetPlaybackDelta(), -0.05f);
    EXPECT_EQ(animator->GetAvatarMemory()->m_AvatarX.t.x, 4.0f);
    EXPECT_NE(animator->GetAvatarMemorySize(), 0u);
    const torvane::ControllerMemory* memory = animator->GetControllerPlayable()->GetControllerMemory();
    ASSERT_NE(memory, nullptr);
    EXPECT_TRUE(memory->m_InPlayback);
    EXPECT_EQ(animator->GetControllerPlayable()->GetLayerStateMachineMemory(0)->m_CurrentStateIndex, 0u);

    // The same frame again reuses the avatar memory's block.
    const torvane::AvatarMemory* block = animator->GetAvatarMemory();
    animator->SeekPlayback(-0.05f, -0.1f);
    EXPECT_EQ(animator->GetAvatarMemory(), block);
    animator->GetRecorder().Clear();
    animator->SeekPlayback(0.0f, 0.0f);
    EXPECT_EQ(animator->GetPlaybackTime(), 0.0f);
    EXPECT_EQ(animator->GetPlaybackDelta(), 0.0f);
}
} // namespace animatorcontrollertest

namespace animatorcontrollertest
{
// The renderer module's blend-shape binding, registered through the
// animation interface, lets a clip's curve drive a renderer's weight.
TEST_F(AnimatorControllerTest, ABlendShapeCurveDrivesTheRenderersWeight)
{
    TorvaneAnimation animation;
    SetIAnimation(&animation);
    RegisterBlendshapePropertyBinding();
    auto& renderer =
        *static_cast<SkinnedMeshRenderer*>(AddComponentWithChecks(*arm->GetGameObject(), SkinnedMeshRenderer::kClassID));
    TestObjectPtr<Mesh> mesh = MakeTestObject<Mesh>(Mesh::kClassID);
    MeshBlendShapeChannel channel;
    channel.name = "smile";
    channel.nameHash = CRC32OfText("smile");
    channel.frameCount = 1;
    mesh->GetBlendShapeData().channels.push_back(channel);
    renderer.SetMesh(mesh.get());
    ClipExtras extras;
    extras.blendShape = true;
    BindController(extras);
    Frame(0.0f);
    Frame(0.1f);
    animator->GetBindingConstant()->WriteFloats(*animator->GetEvaluationOutput()->values);
    EXPECT_FLOAT_EQ(renderer.GetBlendShapeWeight(0), 0.5f);

    animator->ClearRuntime();
    renderer.SetMesh(nullptr);
    GetPropertyBindingCache()->RegisterCustomBinding(SkinnedMeshRenderer::kClassID, kBlendShapeBinding, nullptr);
    CleanupBlendshapePropertyBinding();
    SetIAnimation(nullptr);
}
} // namespace animatorcontrollertest
