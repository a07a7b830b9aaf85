// The Animator's frame update driven as the player loop drives the
// director: the frame clocks, each fixed step's clock and stages 0 and 1,
// then stages 2, 3 and 4. Covers the update modes and their deltas, the
// culling modes (a humanoid's IK among what culling leaves out), the flags
// that "OnAnimatorMove" and "OnAnimatorIK" see while they run, the
// root-motion step with its script and physics receivers and the read-back
// of a crowd's roots, object-reference curves, the write jobs of many
// Animators (nested ones too) on seven workers, the controllers' updates in
// the prepare jobs, written changes reaching listeners on the main thread,
// the catch-up of an Animator whose renderer became visible, and the skin
// matrices of an optimized rig against its transform-driven twin.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "Runtime/Animation/Animator/Animator.h"
#include "Runtime/Animation/Animator/AnimatorBindingConstant.h"
#include "Runtime/Animation/Animator/Avatar.h"
#include "Runtime/Animation/Animator/AvatarTransformBinding.h"
#include "Runtime/Animation/Animator/TorvaneAnimation.h"
#include "Runtime/Animation/Clips/PropertyBindingCache.h"
#include "Runtime/Animation/Playables/AnimationClipPlayable.h"
#include "Runtime/Animation/Playables/AnimatorControllerPlayable.h"
#include "Runtime/Animation/Runtime/AnimationMemory.h"
#include "Runtime/Animation/Tests/ClipCompiler/AvatarCompiler.h"
#include "Runtime/Animation/Tests/Animator/AnimatorMessageRecorder.h"
#include "Runtime/Animation/Tests/Animator/AnimatorTestSupport.h"
#include "Runtime/Foundation/Jobs/JobScheduler.h"
#include "Runtime/Foundation/Threads/Thread.h"
#include "Runtime/GfxDevice/Tests/TestGfxDevice.h"
#include "Runtime/Meshes/Skinning/SkinMeshInfo.h"
#include "Runtime/Objects/AnimatorMoveData.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Managers/TimeManager.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Player/GameObjects/DestroyObject.h"
#include "Runtime/Player/GameObjects/GameObjectUtility.h"
#include "Runtime/Player/Transform/RectTransform.h"
#include "Runtime/Player/Transform/Transform.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Renderers/BoneMatrixJob.h"
#include "Runtime/Renderers/MeshRenderer.h"
#include "Runtime/Renderers/SkinnedMeshRenderer.h"
#include "Runtime/Renderers/SkinnedMeshUpdate.h"

namespace animatorupdatetest
{
using namespace torvane;
using animatortest::ClipExtras;
using animatortest::IKHumanoid;
using animatortest::MakeClip;
using playabletest::ClipPtr;

float MoveCurve(float t)
{
    return 2.0f * t + 1.0f;
}

// Root (the Animator) > Arm > Hand, played by a one-state controller whose
// looping one-second clip drives Arm and Hand along x = 2t + 1.
struct AnimatedHierarchy
{
    AnimatedHierarchy(int updateMode, int cullingMode, const char* armClass = "Transform")
    {
        root = &CreateGameObject("Root", "Transform", "Animator", nullptr);
        arm = CreateGameObject("Arm", armClass, nullptr).QueryComponent<Transform>();
        arm->SetParent(root->QueryComponent<Transform>());
        hand = CreateGameObject("Hand", "Transform", nullptr).QueryComponent<Transform>();
        hand->SetParent(arm);
        animator = root->QueryComponent<Animator>();
        animator->SetUpdateMode(updateMode);
        animator->SetCullingMode(cullingMode);
        clip = MakeClip(MoveCurve, ClipExtras{});
        cliptest::ControllerSource source;
        cliptest::StateSource move{"Move", {}, {}};
        move.motion.clip = 0;
        source.stateMachines.push_back({"Base", {move}, {}, {}, 0});
        source.layers = {{0, 0, kLayerBlendingOverride, 1.0f}};
        controller = playabletest::MakeController(source, {clip.get()});
        animator->SetControllerReference(controller.get());
        animator->Rebind();
    }
    ~AnimatedHierarchy()
    {
        if (root != nullptr)
            DestroyGameObjectHierarchy(*root);
    }
    AnimatedHierarchy(const AnimatedHierarchy&) = delete;
    AnimatedHierarchy& operator=(const AnimatedHierarchy&) = delete;

    // The clip time the state plays at.
    float ClipTime() const
    {
        AnimationPlayable* layerMixer = animator->GetControllerPlayable()->GetAnimationInput(0);
        AnimationPlayable* machineMixer = layerMixer ? layerMixer->GetAnimationInput(0) : nullptr;
        AnimationPlayable* stateMixer = machineMixer ? machineMixer->GetAnimationInput(0) : nullptr;
        auto* playable = stateMixer ? dynamic_cast<AnimationClipPlayable*>(stateMixer->GetAnimationInput(0)) : nullptr;
        return playable != nullptr ? float(playable->GetClipLocalTime()) : -1.0f;
    }
    float ArmX() const { return arm->GetLocalPosition().x; }

    ClipPtr clip;
    TestObjectPtr<AnimatorController> controller;
    Kyvex::GameObject* root = nullptr;
    Transform* arm = nullptr;
    Transform* hand = nullptr;
    Animator* animator = nullptr;
};

using Crowd = std::vector<std::unique_ptr<AnimatedHierarchy>>;

// `count` hierarchies updated in the normal mode and always animated.
Crowd MakeCrowd(int count)
{
    Crowd crowd;
    for (int i = 0; i < count; ++i)
        crowd.push_back(std::make_unique<AnimatedHierarchy>(Animator::kUpdateNormal, Animator::kCullingAlwaysAnimate));
    return crowd;
}

// Each hierarchy's arm x, in the crowd's order.
std::vector<float> ArmXs(const Crowd& crowd)
{
    std::vector<float> x;
    for (const auto& scene : crowd)
        x.push_back(scene->ArmX());
    return x;
}

// The rig of AnimatedHierarchy's nodes, Root > Arm > Hand.
TestObjectPtr<Avatar> MakeHierarchyRig()
{
    auto avatar = MakeTestObject<Avatar>(Avatar::kClassID);
    cliptest::RigSource rig;
    rig.nodes = {{"Root", -1, {}}, {"Arm", 0, {}}, {"Hand", 1, {}}};
    cliptest::CompileAvatar(*avatar, rig);
    return avatar;
}

// The animation module's interface and skin-matrix job, installed for a scope.
struct InstalledSkinning
{
    InstalledSkinning()
    {
        SetIAnimation(&animation);
        SetBoneMatrixCallback(ComputeSkinMatricesFromPose);
    }
    ~InstalledSkinning()
    {
        SetBoneMatrixCallback(nullptr);
        SetIAnimation(nullptr);
    }
    InstalledSkinning(const InstalledSkinning&) = delete;
    InstalledSkinning& operator=(const InstalledSkinning&) = delete;
    TorvaneAnimation animation;
};

class AnimatorUpdateTest : public AnimatorMessagesTest
{
protected:
    static void SetUpTestSuite()
    {
        CreateMessageHandler();
        Animator::InitializeClass();
        animatortest::RegisterRootMotionStandInMessages();
        AnimatorMessageRecorder::RegisterHandlers();
        InitializeMessageForwarders();
    }

    void TearDown() override
    {
        GetDirectorManager().FlushGraphRemovals();
    }

    // One player-loop frame of `seconds` as the director sees it.
    void Frame(double seconds)
    {
        RunDirectorFrame(clock, seconds, [&] { ++fixedSteps; });
    }

    ManualClock clock;
    int fixedSteps = 0;
};

TEST_F(AnimatorUpdateTest, TheUpdateModeChoosesTheStagesOfBothPasses)
{
    for (auto [mode, controllerStage, poseStage] : {std::tuple{0, 3, 4}, {1, 0, 1}, {2, 3, 4}})
    {
        SCOPED_TRACE(mode);
        AnimatedHierarchy scene(mode, Animator::kCullingAlwaysAnimate);
        DirectorArray<DirectorStageRequest> requests;
        scene.animator->CollectStageCallbacks(requests);
        ASSERT_EQ(requests.size(), 2u);
        EXPECT_EQ(requests[0].function, &Animator::UpdateControllerStage);
        EXPECT_EQ(requests[0].stage, controllerStage);
        EXPECT_EQ(requests[1].function, &Animator::UpdatePoseStage);
        EXPECT_EQ(requests[1].stage, poseStage);
    }
}

// Update mode 1 runs inside the fixed-step loop: each fixed step advances
// the graph by the fixed delta and writes the pose.
TEST_F(AnimatorUpdateTest, AnimatePhysicsAdvancesByTheFixedDeltaPerFixedStep)
{
    AnimatedHierarchy scene(Animator::kUpdateAnimatePhysics, Animator::kCullingAlwaysAnimate);
    const float fixedDelta = clock.Time().GetFixedDeltaTime();
    Frame(0.0);
    Frame(0.1);
    ASSERT_GT(fixedSteps, 2);
    EXPECT_FLOAT_EQ(scene.animator->GetAvatarInput()->timeStep, fixedDelta);
    const float time = scene.ClipTime();
    EXPECT_NEAR(time, fixedSteps * fixedDelta, 1e-4f);
    EXPECT_NEAR(scene.ArmX(), MoveCurve(time), 1e-4f);
    EXPECT_NEAR(scene.hand->GetLocalPosition().x, MoveCurve(time), 1e-4f);
}

// One stage list holds a scaled and an unscaled Animator. At time scale 0
// the unscaled one moves by the real frame delta and the scaled one stands
// still, whichever comes first in the list.
TEST_F(AnimatorUpdateTest, AtTimeScaleZeroOnlyTheUnscaledAnimatorMovesInEitherOrder)
{
    for (bool unscaledFirst : {true, false})
    {
        SCOPED_TRACE(unscaledFirst);
        std::unique_ptr<AnimatedHierarchy> first, second;
        first = std::make_unique<AnimatedHierarchy>(unscaledFirst ? Animator::kUpdateUnscaledTime : Animator::kUpdateNormal,
                                                    Animator::kCullingAlwaysAnimate);
        second = std::make_unique<AnimatedHierarchy>(unscaledFirst ? Animator::kUpdateNormal : Animator::kUpdateUnscaledTime,
                                                     Animator::kCullingAlwaysAnimate);
        AnimatedHierarchy& unscaled = unscaledFirst ? *first : *second;
        AnimatedHierarchy& scaled = unscaledFirst ? *second : *first;
        ASSERT_EQ(GetDirectorManager().GetStageCallbacks(3).size(), 1u);
        ASSERT_EQ(GetDirectorManager().GetStageCallbacks(3)[0].bindings.size(), 2u);
        Frame(0.0);
        Frame(0.1);
        const float unscaledStart = unscaled.ClipTime();
        ASSERT_GT(unscaledStart, 0.0f);
        const float scaledStart = scaled.ClipTime();
        const float scaledX = scaled.ArmX();
        clock.Time().SetTimeScale(0.0f);
        for (int i = 0; i < 3; ++i)
            Frame(0.1);
        clock.Time().SetTimeScale(1.0f);
        EXPECT_NEAR(unscaled.ClipTime(), unscaledStart + 0.3f, 1e-4f);
        EXPECT_NEAR(unscaled.ArmX(), MoveCurve(unscaled.ClipTime()), 1e-4f);
        EXPECT_EQ(scaled.ClipTime(), scaledStart);
        EXPECT_EQ(scaled.ArmX(), scaledX);
        EXPECT_EQ(scaled.animator->GetAvatarInput()->timeStep, 0.0f);
    }
}

// Invisible in culling mode 1 the state machines, the evaluation and the
// root motion go on, the pose is not written; in mode 2 without a renderer the first
// evaluation never ends, so the controller pass runs every frame, still
// without a pose write.
TEST_F(AnimatorUpdateTest, InvisibleAnimatorsEvaluateWithoutWritingThePose)
{
    for (int culling : {Animator::kCullingUpdateTransformsWhileVisible, Animator::kCullingCompletely})
    {
        SCOPED_TRACE(culling);
        AnimatedHierarchy scene(Animator::kUpdateNormal, culling);
        if (culling == Animator::kCullingUpdateTransformsWhileVisible)
        {
            auto& renderer = *static_cast<Renderer*>(AddComponentWithChecks(*scene.arm->GetGameObject(), MeshRenderer::kClassID));
            scene.animator->InitializeVisibilityCulling();
            ASSERT_EQ(scene.animator->GetCullingRenderers(), std::vector<Renderer*>{&renderer});
        }
        ASSERT_FALSE(scene.animator->IsVisible());
        scene.animator->SetApplyRootMotion(true);
        const float before = scene.ArmX();
        Frame(0.0);
        // Where the evaluation left the avatar's root: the root motion still applies.
        scene.animator->GetAvatarMemory()->m_AvatarX.t = math::float4{0.0f, 0.0f, 7.0f, 0.0f};
        for (int i = 0; i < 4; ++i)
            Frame(0.1);
        EXPECT_NEAR(scene.ClipTime(), 0.4f, 1e-4f);
        EXPECT_EQ(scene.ArmX(), before);
        EXPECT_EQ(scene.root->QueryComponent<Transform>()->GetPosition(), Vector3f(0.0f, 0.0f, 7.0f));
        EXPECT_TRUE(scene.animator->GetAvatarMemory()->m_FirstEval);
    }
}

TEST_F(AnimatorUpdateTest, AVisibleAnimatorEndsItsFirstEvaluationOnceTimeMoves)
{
    AnimatedHierarchy scene(Animator::kUpdateNormal, Animator::kCullingAlwaysAnimate);
    EXPECT_TRUE(scene.animator->GetAvatarMemory()->m_FirstEval);
    Frame(0.1);
    EXPECT_FALSE(scene.animator->GetAvatarMemory()->m_FirstEval);
    EXPECT_NEAR(scene.ArmX(), MoveCurve(0.1f), 1e-4f);
}

// On the main thread alone and on seven workers, with the Animator whose
// hand has a transform listener (announced on the main thread) first or
// last, one recording and one slowed down just before the frame: a frame
// that moves time gives each evaluation its step at its own speed, ends
// every first evaluation once, and the recorder takes that frame.
TEST_F(AnimatorUpdateTest, EachFrameStepsEndsTheFirstEvaluationAndRecordsBesideAHeardHierarchy)
{
    for (int count : {0, 7})
        for (bool heardFirst : {true, false})
        {
            SCOPED_TRACE(std::to_string(count) + " workers" + (heardFirst ? ", heard first" : ", heard last"));
            WorkerScope workers(count);
            std::unique_ptr<AnimatedHierarchy> scenes[3];
            const int heard = heardFirst ? 0 : 2;
            for (auto& scene : scenes)
                scene = std::make_unique<AnimatedHierarchy>(Animator::kUpdateNormal, Animator::kCullingAlwaysAnimate);
            Animator& recording = *scenes[1]->animator;
            recording.SetRecorderMode(Animator::kRecorderRecord);
            recording.GetRecorder().SetFrameCapacity(8);
            AnimatorMessageRecorder& listener =
                AnimatorMessageRecorder::On(*scenes[heard]->hand->GetGameObject(), Kyvex::kTransformChangedListener);
            Frame(0.0);
            Frame(0.1);
            for (auto& scene : scenes)
                scene->animator->GetAvatarMemory()->m_FirstEval = true; // as a rebind leaves it
            const int recorded = recording.GetRecorder().GetStopIndex();
            listener.ownLines.clear();
            const int slowed = heardFirst ? 2 : 0;
            scenes[slowed]->animator->SetSpeed(0.5f);
            Frame(0.1);
            for (int i = 0; i < 3; ++i)
            {
                SCOPED_TRACE(i);
                const float speed = i == slowed ? 0.5f : 1.0f;
                EXPECT_FALSE(scenes[i]->animator->GetAvatarMemory()->m_FirstEval);
                EXPECT_NEAR(scenes[i]->animator->GetAvatarInput()->timeStep, speed * 0.1f, 1e-6f);
                if (i != slowed)
                {
                    EXPECT_NEAR(scenes[i]->ArmX(), MoveCurve(0.2f), 1e-4f);
                }
            }
            EXPECT_EQ(recording.GetRecorder().GetStopIndex(), recorded + 1);
            EXPECT_EQ(listener.ownLines.size(), 1u);
        }
}

// The built-in move puts the Animator's transform where the avatar's root
// went; a script handling "OnAnimatorMove" replaces it and what the script
// did becomes the root; a body consuming "OnAnimatorMoveBuiltin" moves
// itself; a bound RectTransform without velocities is left alone.
TEST_F(AnimatorUpdateTest, RootMotionGoesToTheFirstReceiverThatTakesIt)
{
    using animatortest::RootMotionBodyStandIn;
    struct Case
    {
        const char* name;
        int standInClass;          // 0: none; else the script's or the body's
        const char* armClass;
        Vector3f expected;         // the root's position after the frame
    };
    const Vector3f rootMotion(1.0f, 2.0f, 3.0f);
    const Vector3f scripted(5.0f, 0.0f, 0.0f);
    for (const Case& row : {Case{"built-in", 0, "Transform", rootMotion},
                            Case{"script", AnimatorMessageRecorder::kClassID, "Transform", scripted},
                            Case{"body", RootMotionBodyStandIn::kClassID, "Transform", Vector3f::zero},
                            Case{"rect", 0, "RectTransform", Vector3f::zero}})
    {
        SCOPED_TRACE(row.name);
        AnimatedHierarchy scene(Animator::kUpdateNormal, Animator::kCullingAlwaysAnimate, row.armClass);
        scene.animator->SetApplyRootMotion(true);
        Transform& root = *scene.root->QueryComponent<Transform>();
        bool destructionDeferred = false;
        if (row.standInClass == AnimatorMessageRecorder::kClassID)
            AnimatorMessageRecorder::On(*scene.root, Kyvex::kHasOnAnimatorMove).onMessage = [&](const std::string&) {
                destructionDeferred = IsDestroyImmediateForbidden();
                root.SetPosition(scripted);
            };
        else if (row.standInClass != 0)
            AddComponentWithChecks(*scene.root, row.standInClass);
        Frame(0.0);
        RootMotionBodyStandIn::received = 0;
        ASSERT_TRUE(scene.animator->EnsureBound());
        EXPECT_EQ(scene.animator->GetBindingConstant()->HasRectTransform(), std::string(row.armClass) == "RectTransform");
        // Where the evaluation left the avatar's root.
        scene.animator->GetAvatarMemory()->m_AvatarX.t = math::float4{rootMotion.x, rootMotion.y, rootMotion.z, 0.0f};
        Frame(0.1);
        const Vector3f position = root.GetPosition();
        EXPECT_NEAR(Magnitude(position - row.expected), 0.0f, 1e-5f);
        const math::float4& read = scene.animator->GetAvatarMemory()->m_AvatarX.t;
        EXPECT_NEAR(Magnitude(Vector3f(read.x, read.y, read.z) - position), 0.0f, 1e-5f) << "read back";
        EXPECT_EQ(RootMotionBodyStandIn::received, row.standInClass == RootMotionBodyStandIn::kClassID ? 1 : 0);
        EXPECT_EQ(destructionDeferred, row.standInClass == AnimatorMessageRecorder::kClassID) << "while the script runs";
        EXPECT_NEAR(scene.ArmX(), MoveCurve(0.1f), 1e-4f) << "the pose is written either way";
    }
}

// A renderer's referenced object as a custom binding: records each object
// the write-back gives it.
struct ObjectReferenceRecorder : IAnimationBinding
{
    float GetFloatValue(const AnimationBoundCurve&) const override { return 0.0f; }
    void SetFloatValue(const AnimationBoundCurve&, float) const override {}
    void SetObjectReferenceValue(const AnimationBoundCurve&, int instanceID) const override { written.push_back(instanceID); }
    bool GenerateBinding(const char*, bool, uint32_t&) const override { return false; }
    int BindValue(Object&, uint32_t attribute, uint32_t& bound) const override
    {
        bound = attribute;
        return AnimationClip::kClassID;
    }
    mutable std::vector<int> written;
};

// An object-reference curve played by one layer or by the second of two:
// its samples (entry 0 of the clip's referenced objects for the first half
// second, then entry 1) reach the renderer as those objects.
TEST_F(AnimatorUpdateTest, AnObjectReferenceCurveWritesTheObjectsItsClipRefersTo)
{
    constexpr int kReferenceBinding = 21;
    ObjectReferenceRecorder recorder;
    GetPropertyBindingCache()->RegisterCustomBinding(Renderer::kClassID, kReferenceBinding, &recorder);
    ClipPtr first = MakeClip(MoveCurve, ClipExtras{});
    ClipPtr second = MakeClip(MoveCurve, ClipExtras{});
    ClipPtr swap = MakeTestObject<AnimationClip>(AnimationClip::kClassID);
    GenericBinding reference = animatortest::Binding("Arm", 0, Renderer::kClassID, kReferenceBinding);
    reference.isPPtrCurve = 1;
    swap->m_ClipBindingConstant.genericBindings.push_back(reference);
    swap->m_ClipBindingConstant.pptrCurveMapping.push_back(PPtr<Object>(first.get()));
    swap->m_ClipBindingConstant.pptrCurveMapping.push_back(PPtr<Object>(second.get()));
    cliptest::MuscleClipSource source;
    source.dense.resize(1);
    for (int frame = 0; frame <= 30; ++frame)
        source.dense[0].push_back(frame < 15 ? 0.0f : 1.0f);
    source.loopTime = true;
    cliptest::CompileMuscleClip(*swap, source);
    for (int layers : {1, 2})
    {
        SCOPED_TRACE(layers);
        AnimatedHierarchy scene(Animator::kUpdateNormal, Animator::kCullingAlwaysAnimate);
        AddComponentWithChecks(*scene.arm->GetGameObject(), MeshRenderer::kClassID);
        cliptest::ControllerSource controllerSource;
        cliptest::StateSource play{"Swap", {}, {}};
        play.motion.clip = 0;
        controllerSource.stateMachines.push_back({"Base", {play}, {}, {}, 0});
        controllerSource.layers = {{0, 0, kLayerBlendingOverride, 1.0f}};
        if (layers == 2)
        {
            controllerSource.stateMachines.push_back({"Upper", {play}, {}, {}, 0});
            controllerSource.layers.push_back({1, 0, kLayerBlendingOverride, 1.0f});
        }
        scene.controller = playabletest::MakeController(controllerSource, {swap.get()});
        scene.animator->SetControllerReference(scene.controller.get());
        scene.animator->Rebind();
        recorder.written.clear();
        Frame(0.0);
        Frame(0.1);
        Frame(0.3);
        Frame(0.3);
        ASSERT_GE(recorder.written.size(), 3u);
        EXPECT_EQ(recorder.written[recorder.written.size() - 3], first->GetInstanceID()); // at 0.1 s
        EXPECT_EQ(recorder.written.back(), second->GetInstanceID()); // at 0.7 s
    }
    GetPropertyBindingCache()->RegisterCustomBinding(Renderer::kClassID, kReferenceBinding, nullptr);
}

// The humanoid in culling mode 1: while its renderer is invisible the pose
// pass, IK included, does not run (the first evaluation never ends); once
// visible each frame's pose pass sends "OnAnimatorIK" once, with layer
// index 1.
TEST_F(AnimatorUpdateTest, AnInvisibleHumanoidRunsNoIKUntilItIsSeen)
{
    IKHumanoid humanoid;
    Animator& animator = *humanoid.animator;
    animator.SetCullingMode(Animator::kCullingUpdateTransformsWhileVisible);
    ASSERT_TRUE(animator.EnsureBound());
    ASSERT_TRUE(animator.IsHuman());
    animator.InitializeVisibilityCulling();
    humanoid.renderer->BecameInvisible();
    ASSERT_FALSE(animator.IsVisible());
    AnimatorMessageRecorder& script = AnimatorMessageRecorder::On(*humanoid.root, Kyvex::kHasOnAnimatorIK);
    Frame(0.0);
    for (int i = 0; i < 3; ++i)
        Frame(0.1);
    EXPECT_TRUE(script.ownLines.empty());
    EXPECT_TRUE(animator.GetAvatarMemory()->m_FirstEval) << "no pose pass ran";

    humanoid.renderer->BecameVisible();
    Animator::RunQueuedCatchUps();
    script.ownLines.clear();
    Frame(0.1);
    EXPECT_EQ(script.ownLines, std::vector<std::string>{"OnAnimatorIK 1"});
    EXPECT_FALSE(animator.GetAvatarMemory()->m_FirstEval);
}

// A script handling both messages sees, in each, the flag of the step that
// calls it (the root-motion step's in "OnAnimatorMove", the IK callback's
// in "OnAnimatorIK"), and neither after the frame.
TEST_F(AnimatorUpdateTest, EachCallbackSeesTheFlagOfItsStep)
{
    IKHumanoid humanoid;
    Animator& animator = *humanoid.animator;
    AnimatorMessageRecorder& script =
        AnimatorMessageRecorder::On(*humanoid.root, Kyvex::kHasOnAnimatorMove | Kyvex::kHasOnAnimatorIK);
    std::vector<std::string> seen;
    script.onMessage = [&](const std::string& line) {
        seen.push_back(line + " flags " + std::to_string(animator.GetInternalFlags()));
    };
    Frame(0.0);
    seen.clear();
    Frame(0.1);
    EXPECT_EQ(seen, (std::vector<std::string>{"OnAnimatorMove flags 2", "OnAnimatorIK 1 flags 4"}));
    EXPECT_EQ(animator.GetInternalFlags(), 0u);
}

// Without a transform hierarchy the values drive the avatar's skeleton:
// the exposed transform (Arm, a child of the Animator's) takes its node's
// world pose, and the global pose (Hand's node too) is there for the
// skinning.
TEST_F(AnimatorUpdateTest, AnOptimizedHierarchyWritesItsExposedTransformsFromTheGlobalPose)
{
    AnimatedHierarchy scene(Animator::kUpdateNormal, Animator::kCullingAlwaysAnimate);
    TestObjectPtr<Avatar> avatar = MakeHierarchyRig();
    Transform& root = *scene.root->QueryComponent<Transform>();
    root.SetPosition(Vector3f(0.0f, 3.0f, 0.0f));
    scene.animator->SetAvatarReference(avatar.get());
    scene.animator->SetHasTransformHierarchy(false);
    scene.animator->Rebind();
    ASSERT_TRUE(scene.animator->EnsureBound());
    ASSERT_EQ(scene.animator->GetTransformBinding()->GetExposedTransforms().size(), 1u); // Arm
    Frame(0.0);
    Frame(0.1);
    const float x = MoveCurve(scene.ClipTime());
    EXPECT_NEAR(Magnitude(scene.arm->GetPosition() - Vector3f(x, 3.0f, 0.0f)), 0.0f, 1e-4f);
    EXPECT_EQ(scene.hand->GetLocalPosition(), Vector3f::zero) << "not exposed";
    EXPECT_TRUE(scene.animator->GetAvatarMemory()->m_SkeletonPoseOutputReady);
    SkeletonPose* temporary = nullptr;
    const SkeletonPose* pose = scene.animator->ComputeGlobalSkeletonPose(temporary);
    ASSERT_NE(pose, nullptr);
    EXPECT_EQ(temporary, nullptr) << "the evaluated pose is already global";
    EXPECT_NEAR(pose->m_X[2].t.x, 2.0f * x, 1e-4f);
    EXPECT_NEAR(pose->m_X[2].t.y, 3.0f, 1e-4f);
    // Before an evaluation the default pose at the root is handed out.
    scene.animator->GetAvatarMemory()->m_SkeletonPoseOutputReady = false;
    pose = scene.animator->ComputeGlobalSkeletonPose(temporary);
    ASSERT_NE(temporary, nullptr);
    EXPECT_EQ(pose, temporary);
    EXPECT_NEAR(pose->m_X[2].t.y, 3.0f, 1e-5f);
    Animator::ReleaseGlobalSkeletonPose(temporary);
    scene.animator->ClearRuntime(); // before the avatar goes
}

// The rig Root > Arm > Hand animated twice, once through its transforms and
// once optimized (the values drive the avatar's skeleton), its root turned
// and moved: after a frame the skin matrices of a renderer on each agree.
TEST_F(AnimatorUpdateTest, AnOptimizedRigsSkinMatricesEqualTheTransformDrivenRigs)
{
    InstalledSkinning skinning;
    TestObjectPtr<Avatar> avatar = MakeHierarchyRig();
    TestObjectPtr<Mesh> mesh = MakeTestObject<Mesh>(Mesh::kClassID);
    mesh->GetBoneNameHashes() = {CRC32OfText("Arm"), CRC32OfText("Arm/Hand")};
    Matrix4x4f bindArm, bindHand;
    bindArm.SetTRS(Vector3f(-1.0f, 0.0f, 0.0f), Quaternionf(), Vector3f(1, 1, 1));
    bindHand.SetTRS(Vector3f(0.0f, -2.0f, 0.5f), AxisAngleToQuaternion(Vector3f(1, 0, 0), 0.3f), Vector3f(1, 1, 1));
    mesh->SetBindPoses({bindArm, bindHand});

    AnimatedHierarchy driven(Animator::kUpdateNormal, Animator::kCullingAlwaysAnimate);
    AnimatedHierarchy optimized(Animator::kUpdateNormal, Animator::kCullingAlwaysAnimate);
    std::vector<SkinnedMeshRenderer*> renderers;
    for (AnimatedHierarchy* scene : {&driven, &optimized})
    {
        Transform& root = *scene->root->QueryComponent<Transform>();
        root.SetPosition(Vector3f(1.0f, 3.0f, -2.0f));
        root.SetRotation(AxisAngleToQuaternion(Normalize(Vector3f(0, 1, 1)), 0.7f));
        scene->animator->SetAvatarReference(avatar.get());
        scene->animator->SetHasTransformHierarchy(scene == &driven);
        scene->animator->Rebind();
        auto* renderer = static_cast<SkinnedMeshRenderer*>(AddComponentWithChecks(*scene->root, SkinnedMeshRenderer::kClassID));
        renderer->SetMesh(mesh.get());
        renderers.push_back(renderer);
    }
    renderers[0]->SetBones({PPtr<Transform>(driven.arm), PPtr<Transform>(driven.hand)});
    Frame(0.0);
    Frame(0.1);
    Frame(0.15);
    ASSERT_NEAR(driven.ClipTime(), optimized.ClipTime(), 1e-6f);
    ASSERT_GT(driven.ClipTime(), 0.0f);

    Matrix4x4f expected[2], actual[2];
    const Matrix4x4f rootMatrix = driven.root->QueryComponent<Transform>()->GetWorldToLocalMatrixNoScale();
    ASSERT_TRUE(renderers[0]->CalculateSkinMatrices(rootMatrix, expected, 2));
    BoneMatrixJobData* record = renderers[1]->CreateBoneMatrixJobData(actual, 2, true);
    ASSERT_NE(record, nullptr);
    ComputeSkinMatricesFromPose(record);
    for (int bone = 0; bone < 2; ++bone)
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR(actual[bone].m_Data[i], expected[bone].m_Data[i], 1e-5f) << "bone " << bone << " element " << i;
    for (SkinnedMeshRenderer* renderer : renderers)
        renderer->SetMesh(nullptr);
    optimized.animator->ClearRuntime(); // before the avatar goes
    driven.animator->ClearRuntime();
}

// Recording is driven natively (nothing in the engine starts one): in
// record mode every pose pass takes a frame (times 0, 0.1, 0.2, 0.3 here).
// A seek restores the first frame after the time and plays the difference
// back, so the next pose write equals the one recorded at that time; in
// record mode a negative speed plays back from the cursor.
TEST_F(AnimatorUpdateTest, PlaybackWritesTheRecordedPose)
{
    struct Case
    {
        const char* name;
        int mode;          // the recorder mode after recording
        float speed;
        float seekTo;      // below 0: no seek
        float playedTime;  // the clip time the next pose write shows
    };
    for (const Case& row : {Case{"seek in playback mode", Animator::kRecorderPlayback, 1.0f, 0.1f, 0.1f},
                            Case{"negative speed from the cursor", Animator::kRecorderRecord, -1.0f, -1.0f, 0.2f}})
    {
        SCOPED_TRACE(row.name);
        AnimatedHierarchy scene(Animator::kUpdateNormal, Animator::kCullingAlwaysAnimate);
        Animator& animator = *scene.animator;
        animator.SetRecorderMode(Animator::kRecorderRecord);
        animator.GetRecorder().SetFrameCapacity(8);
        Frame(0.0);
        Frame(0.1);
        const float recordedX = scene.ArmX();
        ASSERT_NEAR(recordedX, MoveCurve(0.1f), 1e-4f);
        Frame(0.1);
        Frame(0.1);
        ASSERT_EQ(animator.GetRecorder().GetStopIndex(), 3);
        EXPECT_NEAR(animator.GetRecorder().GetCursorTime(), 0.3f, 1e-5f);

        animator.SetRecorderMode(row.mode);
        animator.SetSpeed(row.speed);
        if (row.seekTo >= 0.0f)
        {
            animator.SeekPlayback(row.seekTo, 0.0f);
            EXPECT_NEAR(animator.GetPlaybackDelta(), -0.1f, 1e-5f) << "from the frame at 0.2";
            ASSERT_NE(animator.GetControllerPlayable(), nullptr);
            EXPECT_TRUE(animator.GetControllerPlayable()->GetControllerMemory()->m_InPlayback);
        }
        Frame(0.1);
        EXPECT_NEAR(scene.ArmX(), MoveCurve(row.playedTime), 1e-4f);
        EXPECT_NEAR(scene.hand->GetLocalPosition().x, MoveCurve(row.playedTime), 1e-4f);
        if (row.seekTo >= 0.0f)
        {
            EXPECT_NEAR(scene.ArmX(), recordedX, 1e-5f) << "the recorded pose";
        }
        EXPECT_EQ(animator.GetRecorder().GetStopIndex(), 3) << "playing back records nothing";
    }
}

// Sixteen Animators written on the main thread alone and by seven workers,
// one of them holding a nested Animator in its hierarchy: each writes only
// its own transforms.
TEST_F(AnimatorUpdateTest, ManyAnimatorsAreWrittenByTheWorkersEachItsOwnTransforms)
{
    for (int count : {0, 7})
    {
        WorkerScope workers(count);
        Crowd scenes = MakeCrowd(16);
        // The last one's root moves under the first one's hand.
        scenes.back()->root->QueryComponent<Transform>()->SetParent(scenes.front()->hand);
        for (auto& scene : scenes)
            scene->animator->Rebind();
        Frame(0.0);
        for (int i = 0; i < 3; ++i)
            Frame(0.1);
        for (auto& scene : scenes)
        {
            EXPECT_NEAR(scene->ArmX(), MoveCurve(0.3f), 1e-4f) << count << " workers";
            EXPECT_NEAR(scene->hand->GetLocalPosition().x, MoveCurve(0.3f), 1e-4f) << count << " workers";
        }
        // The nested one's world position follows both hierarchies' poses.
        EXPECT_NEAR(scenes.back()->hand->GetPosition().x, 4.0f * MoveCurve(0.3f), 1e-4f) << count << " workers";
        DestroyGameObjectHierarchy(*scenes.front()->root); // with the nested one
        scenes.front()->root = nullptr;
        scenes.back()->root = nullptr;
    }
}

// Each Animator's root is read back into its avatar memory after every
// move of the root motion step, a crowd with nothing to run there (read
// back on the workers) or with a move script on its first Animator that
// moves the second's root (read back in order on the main thread). The
// roots sit under a turned and moved holder, so the world pose differs
// from the local one.
TEST_F(AnimatorUpdateTest, TheRootMotionStepReadsEveryRootBackAfterItsMoves)
{
    for (int count : {0, 7})
        for (bool mover : {false, true})
        {
            SCOPED_TRACE(std::to_string(count) + " workers" + (mover ? ", a move script" : ""));
            WorkerScope workers(count);
            Kyvex::GameObject& holder = CreateGameObject("Holder", "Transform", nullptr);
            Transform& holderTransform = *holder.QueryComponent<Transform>();
            holderTransform.SetPositionAndRotation(Vector3f(3.0f, -1.0f, 2.0f), AxisAngleToQuaternion(Vector3f(0.0f, 1.0f, 0.0f), 0.7f));
            std::vector<std::unique_ptr<AnimatedHierarchy>> scenes;
            for (int i = 0; i < 12; ++i)
            {
                scenes.push_back(std::make_unique<AnimatedHierarchy>(Animator::kUpdateNormal, Animator::kCullingAlwaysAnimate));
                scenes.back()->root->QueryComponent<Transform>()->SetParent(&holderTransform);
            }
            const Vector3f moved(-4.0f, 5.0f, 6.0f);
            int moves = 0;
            if (mover)
                AnimatorMessageRecorder::On(*scenes[0]->root, Kyvex::kHasOnAnimatorMove).onMessage = [&](const std::string&) {
                    scenes[1]->root->QueryComponent<Transform>()->SetPosition(moved);
                    ++moves;
                };
            Frame(0.0);
            moves = 0;
            // Where a script left the roots between the frames, and where an
            // evaluation could leave the avatars' roots.
            for (size_t i = 0; i < scenes.size(); ++i)
            {
                scenes[i]->root->QueryComponent<Transform>()->SetLocalPosition(Vector3f(float(i), 1.0f, -float(i)));
                scenes[i]->animator->GetAvatarMemory()->m_AvatarX.t = math::float4{9.0f, 9.0f, 9.0f, 0.0f};
                scenes[i]->animator->GetAvatarMemory()->m_AvatarX.q = math::float4{1.0f, 0.0f, 0.0f, 0.0f};
            }
            Frame(0.1);
            EXPECT_EQ(moves > 0, mover);
            for (size_t i = 0; i < scenes.size(); ++i)
            {
                const Transform& root = *scenes[i]->root->QueryComponent<Transform>();
                const math::xform& read = scenes[i]->animator->GetAvatarMemory()->m_AvatarX;
                EXPECT_NEAR(Magnitude(Vector3f(read.t.x, read.t.y, read.t.z) - root.GetPosition()), 0.0f, 1e-5f) << i;
                const Quaternionf rotation = root.GetRotation();
                EXPECT_NEAR(std::fabs(read.q.x * rotation.x + read.q.y * rotation.y + read.q.z * rotation.z + read.q.w * rotation.w),
                            1.0f, 1e-5f) << i;
                EXPECT_NEAR(scenes[i]->ArmX(), MoveCurve(0.1f), 1e-4f) << i;
            }
            if (mover)
            {
                EXPECT_NEAR(Magnitude(scenes[1]->root->QueryComponent<Transform>()->GetPosition() - moved), 0.0f, 1e-5f);
            }
            scenes.clear();
            DestroyGameObjectHierarchy(holder);
        }
}

// A RectTransform taking the place of the Animator's Transform between two
// frames is the one the next frame reads the root back from and writes the
// pose below (its children are moved over to it first, then back).
TEST_F(AnimatorUpdateTest, TheRootIsTheRectTransformThatReplacedTheTransform)
{
    for (int count : {0, 7})
    {
        SCOPED_TRACE(std::to_string(count) + " workers");
        WorkerScope workers(count);
        AnimatedHierarchy scene(Animator::kUpdateNormal, Animator::kCullingAlwaysAnimate);
        Frame(0.0);
        Frame(0.1);
        scene.arm->SetParent(nullptr);
        ASSERT_NE(AddComponentWithChecks(*scene.root, UI::RectTransform::kClassID), nullptr);
        Transform* rect = scene.root->QueryComponent<Transform>();
        ASSERT_EQ(rect->GetCachedClassID(), UI::RectTransform::kClassID);
        scene.arm->SetParent(rect);
        rect->SetLocalPosition(Vector3f(4.0f, -2.0f, 7.0f));
        Frame(0.1);
        ASSERT_TRUE(scene.animator->EnsureBound());
        scene.animator->GetAvatarMemory()->m_AvatarX.t = math::float4{9.0f, 9.0f, 9.0f, 0.0f};
        Frame(0.1);
        const math::float4& read = scene.animator->GetAvatarMemory()->m_AvatarX.t;
        EXPECT_NEAR(Magnitude(Vector3f(read.x, read.y, read.z) - Vector3f(4.0f, -2.0f, 7.0f)), 0.0f, 1e-5f) << "read back";
        EXPECT_NEAR(scene.ArmX(), MoveCurve(0.3f), 1e-4f);
    }
}

// A script the controller pass runs after the evaluations (a move script
// on the first Animator) sees every Animator's pose as the last frame left
// it: the poses are written in the pose pass then, and without it in the
// evaluation jobs.
TEST_F(AnimatorUpdateTest, AScriptAfterTheEvaluationsSeesTheLastFramesPoses)
{
    for (int count : {0, 7})
        for (bool mover : {false, true})
        {
            SCOPED_TRACE(std::to_string(count) + " workers" + (mover ? ", a move script" : ""));
            WorkerScope workers(count);
            Crowd scenes = MakeCrowd(12);
            const auto arms = [&] { return ArmXs(scenes); };
            std::vector<float> seen;
            if (mover)
                AnimatorMessageRecorder::On(*scenes[0]->root, Kyvex::kHasOnAnimatorMove).onMessage = [&](const std::string&) {
                    seen = arms();
                };
            Frame(0.0);
            for (int frame = 1; frame <= 3; ++frame)
            {
                const std::vector<float> before = arms();
                seen.clear();
                Frame(0.1);
                EXPECT_EQ(seen, mover ? before : std::vector<float>{}) << "frame " << frame;
                EXPECT_NE(arms(), before) << "frame " << frame;
            }
            for (const auto& scene : scenes)
                EXPECT_EQ(scene->animator->GetPosesWrittenWithEvaluation(), mover ? 0u : 4u);
        }
}

// One Animator of a crowd that the pass's own checks must leave out, or
// for which they must leave the whole pass to the main thread's loop, at
// the crowd's start, middle or end, on no workers and on seven (the checks
// then on several threads): the rest of the crowd is evaluated and written
// each frame, its poses written in the evaluation jobs only in the frames
// no Animator of the pass runs anything after its evaluation.
struct OddAnimatorCase
{
    enum Act
    {
        kMoveScript, // a move script that reads every arm
        kDisable,
        kCullCompletely, // invisible: evaluated (its first evaluation never ends) but not written
        kClearOnce,      // its bindings released before the first frame: bound again by the loop
    };
    const char* name;
    Act act;
    int oddFramesBehind; // its arm follows the clip this many frames late; -1: it stays
    int joinedFrames;    // of the three, those the others' poses are written in their evaluation jobs
};

const OddAnimatorCase kOddAnimatorCases[] = {
    {"AMoveScript", OddAnimatorCase::kMoveScript, 0, 0},
    {"Disabled", OddAnimatorCase::kDisable, -1, 3},
    {"CulledCompletely", OddAnimatorCase::kCullCompletely, -1, 3},
    // Bound again with its state at the start, it plays from the next frame on.
    {"ClearedOnce", OddAnimatorCase::kClearOnce, 1, 2},
};

class OddAnimatorInACrowdTest : public AnimatorUpdateTest, public testing::WithParamInterface<OddAnimatorCase>
{
};

TEST_P(OddAnimatorInACrowdTest, LeavesTheRestOfTheCrowdEvaluatedAndWritten)
{
    const OddAnimatorCase& row = GetParam();
    constexpr int kCrowd = 40;
    for (int count : {0, 7})
        for (int at : {0, kCrowd / 2, kCrowd - 1})
        {
            SCOPED_TRACE(std::to_string(count) + " workers, the odd one at " + std::to_string(at));
            WorkerScope workers(count);
            Crowd scenes = MakeCrowd(kCrowd);
            AnimatedHierarchy& odd = *scenes[size_t(at)];
            const auto arms = [&] { return ArmXs(scenes); };
            std::vector<float> seen;
            Frame(0.0);
            switch (row.act)
            {
            case OddAnimatorCase::kMoveScript:
                AnimatorMessageRecorder::On(*odd.root, Kyvex::kHasOnAnimatorMove).onMessage = [&](const std::string&) {
                    seen = arms();
                };
                break;
            case OddAnimatorCase::kDisable:
                odd.animator->SetEnabled(false);
                break;
            case OddAnimatorCase::kCullCompletely:
                odd.animator->SetCullingMode(Animator::kCullingCompletely);
                break;
            case OddAnimatorCase::kClearOnce:
                odd.animator->ClearRuntime();
                break;
            }
            const float oddBefore = odd.ArmX();
            std::vector<UInt32> written;
            for (const auto& scene : scenes)
                written.push_back(scene->animator->GetPosesWrittenWithEvaluation());
            for (int frame = 1; frame <= 3; ++frame)
            {
                const std::vector<float> before = arms();
                seen.clear();
                Frame(0.1);
                EXPECT_EQ(seen, row.act == OddAnimatorCase::kMoveScript ? before : std::vector<float>{}) << "frame " << frame;
                for (int i = 0; i < kCrowd; ++i)
                    if (i != at)
                    {
                        EXPECT_NEAR(scenes[size_t(i)]->ArmX(), MoveCurve(0.1f * float(frame)), 1e-4f) << i << ", frame " << frame;
                    }
                if (row.oddFramesBehind >= 0)
                    EXPECT_NEAR(odd.ArmX(), MoveCurve(0.1f * float(frame - row.oddFramesBehind)), 1e-4f) << "frame " << frame;
                else
                    EXPECT_EQ(odd.ArmX(), oddBefore) << "frame " << frame;
            }
            for (int i = 0; i < kCrowd; ++i)
                if (i != at)
                {
                    EXPECT_EQ(scenes[size_t(i)]->animator->GetPosesWrittenWithEvaluation() - written[size_t(i)],
                              UInt32(row.joinedFrames)) << i;
                }
        }
}

INSTANTIATE_TEST_SUITE_P(Acts, OddAnimatorInACrowdTest, testing::ValuesIn(kOddAnimatorCases),
                         [](const testing::TestParamInfo<OddAnimatorCase>& info) { return std::string(info.param.name); });

// Controllers without state machine behaviours update in the director's
// prepare jobs: eight Animators on seven workers leave Idle for Move on a
// trigger in those jobs, the new state's playables join each graph there,
// and each Animator rebinds them on the main thread before its evaluation.
TEST_F(AnimatorUpdateTest, ControllerUpdatesRunInThePrepareJobs)
{
    WorkerScope workers(7);
    ClipPtr idle = MakeClip([](float) { return 0.5f; }, ClipExtras{});
    ClipPtr move = MakeClip(MoveCurve, ClipExtras{});
    TestObjectPtr<AnimatorController> controller = animatortest::MakeIdleMoveController(idle.get(), move.get());
    std::vector<std::unique_ptr<AnimatedHierarchy>> scenes;
    for (int i = 0; i < 8; ++i)
    {
        scenes.push_back(std::make_unique<AnimatedHierarchy>(Animator::kUpdateNormal, Animator::kCullingAlwaysAnimate));
        scenes.back()->animator->SetControllerReference(controller.get());
        scenes.back()->animator->Rebind();
    }
    Frame(0.0);
    Frame(0.1);
    const PlayableBindingList& jobs = GetDirectorManager().GetPrepareInJobList(2);
    for (auto& scene : scenes)
    {
        EXPECT_TRUE(std::any_of(jobs.begin(), jobs.end(),
                                [&](const PlayableBinding& b) { return b.player == scene->animator; }));
        EXPECT_NEAR(scene->ArmX(), 0.5f, 1e-4f);
        scene->animator->SetTriggerString("Go");
    }
    Frame(0.1);  // the transition: Move starts at 0
    Frame(0.1);
    for (auto& scene : scenes)
        EXPECT_NEAR(scene->ArmX(), MoveCurve(0.1f), 1e-4f);
    EXPECT_EQ(GetDirectorManager().GetPrepareInJobList(2).size(), scenes.size());
}

// On seven workers, whether another Animator lives below an Animator's root
// follows the hierarchy through frames: one added to a hand and destroyed,
// another Animator's root moved under an arm and out again. Every frame
// each Animator still writes its own pose and the nested one's world
// position follows both; neither writes it in its evaluation job while
// nested.
TEST_F(AnimatorUpdateTest, AnotherAnimatorBelowTheRootIsFoundAsTheHierarchyChanges)
{
    WorkerScope workers(7);
    AnimatedHierarchy outer(Animator::kUpdateNormal, Animator::kCullingAlwaysAnimate);
    AnimatedHierarchy inner(Animator::kUpdateNormal, Animator::kCullingAlwaysAnimate);
    Transform& innerRoot = *inner.root->QueryComponent<Transform>();
    Kyvex::Component* added = nullptr;
    struct Step
    {
        const char* change;
        std::function<void()> apply;
        bool outerHolds;
        bool innerUnderArm;
    };
    const Step steps[] = {
        {"as bound", [] {}, false, false},
        {"an Animator added to the hand",
         [&] { added = AddComponentWithChecks(*outer.hand->GetGameObject(), Animator::kClassID); }, true, false},
        {"that Animator destroyed", [&] { DestroyObjectWithChecks(added); }, false, false},
        {"the inner root moved under the arm", [&] { innerRoot.SetParent(outer.arm); }, true, true},
        {"the inner root moved out", [&] { innerRoot.SetParent(nullptr); }, false, false},
    };
    Frame(0.0);
    float time = 0.0f;
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.change);
        step.apply();
        for (int frame = 0; frame < 2; ++frame)
        {
            const UInt32 outerJoined = outer.animator->GetPosesWrittenWithEvaluation();
            const UInt32 innerJoined = inner.animator->GetPosesWrittenWithEvaluation();
            Frame(0.05);
            time += 0.05f;
            EXPECT_EQ(outer.animator->GetPosesWrittenWithEvaluation() - outerJoined, step.outerHolds ? 0u : 1u);
            EXPECT_EQ(inner.animator->GetPosesWrittenWithEvaluation() - innerJoined, step.innerUnderArm ? 0u : 1u);
            EXPECT_EQ(outer.animator->HoldsAnotherAnimator(), step.outerHolds);
            EXPECT_FALSE(inner.animator->HoldsAnotherAnimator());
            for (AnimatedHierarchy* scene : {&outer, &inner})
                EXPECT_NEAR(scene->hand->GetLocalPosition().x, MoveCurve(time), 1e-4f);
            // The outer arm's x (its root stays at the origin), the inner
            // root's own, then the inner arm's and hand's.
            const float innerRootX = (step.innerUnderArm ? MoveCurve(time) : 0.0f) + innerRoot.GetLocalPosition().x;
            EXPECT_NEAR(inner.hand->GetPosition().x, innerRootX + 2.0f * MoveCurve(time), 1e-4f);
        }
    }
}

// On the main thread alone and on seven workers a hierarchy whose changes
// nobody listens to is announced by its write job (its world positions
// follow every frame), while one with a listener below the root is
// announced on the main thread, where the listener hears every frame's
// change.
TEST_F(AnimatorUpdateTest, WrittenChangesReachListenersOnTheMainThread)
{
    for (int count : {0, 7})
    {
        WorkerScope workers(count);
        AnimatedHierarchy quiet(Animator::kUpdateNormal, Animator::kCullingAlwaysAnimate);
        AnimatedHierarchy heard(Animator::kUpdateNormal, Animator::kCullingAlwaysAnimate);
        AnimatorMessageRecorder& listener = AnimatorMessageRecorder::On(*heard.hand->GetGameObject(), Kyvex::kTransformChangedListener);
        bool offMainThread = false;
        listener.onMessage = [&](const std::string&) { offMainThread |= !Thread::CurrentThreadIsMainThread(); };
        Frame(0.0);
        for (int frame = 1; frame <= 3; ++frame)
        {
            listener.ownLines.clear();
            Frame(0.1);
            const float x = MoveCurve(0.1f * float(frame));
            for (AnimatedHierarchy* scene : {&quiet, &heard})
            {
                EXPECT_NEAR(scene->hand->GetPosition().x, 2.0f * x, 1e-4f) << count << " workers"; // Arm's x plus Hand's
                EXPECT_EQ(scene->hand->GetPendingChanges(), 0u) << count << " workers";
            }
            EXPECT_EQ(listener.ownLines.size(), 1u) << count << " workers";
        }
        EXPECT_FALSE(offMainThread);
    }
}

// Four optimized Animators with three skinned renderers each on seven
// workers: each frame the renderers' bone-matrix jobs are left running
// while the next frame evaluates, which must first wait for them (the
// Animator's evaluation fence names the last reader), and each job reads
// the pose only after the evaluation that wrote it. Clean under
// ThreadSanitizer; the last frame's matrices hold the last pose.
TEST_F(AnimatorUpdateTest, BoneMatrixJobsAndTheNextEvaluationWaitForEachOther)
{
    WorkerScope workers(7);
    InstalledSkinning skinning;
    TestObjectPtr<Avatar> avatar = MakeHierarchyRig();
    TestObjectPtr<Mesh> mesh = MakeTestObject<Mesh>(Mesh::kClassID);
    const Vector3f positions[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    mesh->SetVertices(positions, 3);
    mesh->SetSubMeshCount(1);
    const UInt32 triangle[3] = {0, 1, 2};
    mesh->SetIndices(triangle, 3, 0, kPrimitiveTriangles, 0);
    mesh->GetBoneNameHashes() = {CRC32OfText("Arm"), CRC32OfText("Arm/Hand")};
    mesh->SetBindPoses(std::vector<Matrix4x4f>(2, Matrix4x4f().SetIdentity()));
    std::vector<BoneInfluence> weights(3);
    for (BoneInfluence& weight : weights)
        weight.weight[0] = 1.0f;
    mesh->SetBoneWeights(weights);

    std::vector<std::unique_ptr<AnimatedHierarchy>> scenes;
    std::vector<SkinnedMeshRenderer*> renderers;
    for (int i = 0; i < 4; ++i)
    {
        scenes.push_back(std::make_unique<AnimatedHierarchy>(Animator::kUpdateNormal, Animator::kCullingAlwaysAnimate));
        AnimatedHierarchy& scene = *scenes.back();
        scene.animator->SetAvatarReference(avatar.get());
        scene.animator->SetHasTransformHierarchy(false);
        scene.animator->Rebind();
        // One renderer on each node: its skin matrices are relative to it.
        for (Kyvex::GameObject* node : {scene.root, scene.arm->GetGameObject(), scene.hand->GetGameObject()})
        {
            renderers.push_back(static_cast<SkinnedMeshRenderer*>(AddComponentWithChecks(*node, SkinnedMeshRenderer::kClassID)));
            renderers.back()->SetMesh(mesh.get());
        }
    }
    TestGfxDevice device;
    std::vector<SkinMeshInfo*> running;
    auto finish = [&] {
        for (SkinMeshInfo* info : running)
        {
            SyncJobFence(info->skinMatrixFence);
            ReleaseSkinMeshInfo(info);
        }
        running.clear();
    };
    Frame(0.0);
    for (int frame = 0; frame < 6; ++frame)
    {
        Frame(0.05);
        finish(); // the evaluation above already waited for these
        for (SkinnedMeshRenderer* renderer : renderers)
        {
            SkinMeshInfo* info = PrepareSkin(device, *renderer, kSkinNoVertexBuffer, nullptr);
            ASSERT_NE(info, nullptr);
            running.push_back(info);
        }
    }
    const float x = MoveCurve(scenes.front()->ClipTime());
    for (size_t i = 0; i < running.size(); ++i)
    {
        SyncJobFence(running[i]->skinMatrixFence);
        const float depth = float(i % 3); // root, Arm, Hand
        EXPECT_NEAR(running[i]->skinMatrices[0].GetPosition().x, (1.0f - depth) * x, 1e-4f) << i;
        EXPECT_NEAR(running[i]->skinMatrices[1].GetPosition().x, (2.0f - depth) * x, 1e-4f) << i;
    }
    finish();
    for (SkinnedMeshRenderer* renderer : renderers)
        renderer->SetMesh(nullptr);
    for (auto& scene : scenes)
        scene->animator->ClearRuntime(); // before the avatar goes
}

// A renderer becoming visible (inside a camera's culling) queues the
// catch-up; it runs at the next stage callback, not at once.
TEST_F(AnimatorUpdateTest, BecomingVisibleQueuesTheCatchUpForTheNextStage)
{
    AnimatedHierarchy scene(Animator::kUpdateNormal, Animator::kCullingCompletely);
    auto& renderer = *static_cast<Renderer*>(AddComponentWithChecks(*scene.arm->GetGameObject(), MeshRenderer::kClassID));
    scene.animator->InitializeVisibilityCulling();
    Frame(0.0);
    Frame(0.1);
    const float before = scene.ArmX();
    const float clipTime = scene.ClipTime();
    renderer.BecameVisible();
    ASSERT_TRUE(scene.animator->IsVisible());
    EXPECT_EQ(Animator::QueuedCatchUpCount(), 1u);
    EXPECT_EQ(scene.ArmX(), before) << "nothing ran inside the visibility event";
    EXPECT_EQ(scene.ClipTime(), clipTime);
    Animator::RunQueuedCatchUps();
    EXPECT_EQ(Animator::QueuedCatchUpCount(), 0u);
    EXPECT_GT(scene.ClipTime(), clipTime);
    EXPECT_NEAR(scene.ArmX(), MoveCurve(scene.ClipTime()), 1e-4f);

    // A frame of no game time (time scale 0) asks for no catch-up.
    renderer.BecameInvisible();
    clock.Time().SetTimeScale(0.0f);
    Frame(0.1);
    renderer.BecameVisible();
    EXPECT_EQ(Animator::QueuedCatchUpCount(), 0u);
    clock.Time().SetTimeScale(1.0f);
    Frame(0.1);

    // An Animator destroyed before its catch-up runs is skipped.
    renderer.BecameInvisible();
    renderer.BecameVisible();
    EXPECT_EQ(Animator::QueuedCatchUpCount(), 1u);
    DestroyGameObjectHierarchy(*scene.root);
    scene.root = nullptr;
    Animator::RunQueuedCatchUps();
    EXPECT_EQ(Animator::QueuedCatchUpCount(), 0u);
}
} // namespace animatorupdatetest
