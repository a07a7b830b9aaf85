#pragma once
// The base of the Animator's test fixtures: the message handler with the
// Animator's and the controllers' messages (and the Animator's class
// set-up) for the suite; and the test clips, which animate the local
// positions of "Arm" and "Arm/Hand".
#include <gtest/gtest.h>


#include "Runtime/Animation/Animator/Animator.h"
#include "Runtime/Animation/Animator/Avatar.h"
#include "Runtime/Animation/Tests/ClipCompiler/AvatarCompiler.h"
#include "Runtime/Player/GameObjects/DestroyObject.h"
#include "Runtime/Renderers/MeshRenderer.h"
#include "Runtime/Animation/Tests/Playables/PlayableTestSupport.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Animation/Animator/AnimatorController.h"
#include "Runtime/Animation/Animator/AnimatorOverrideController.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Player/GameObjects/GameObjectUtility.h"
#include "Runtime/Renderers/BlendshapePropertyBinding.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Renderers/SkinnedMeshRenderer.h"

namespace animatortest
{
using namespace torvane;
using playabletest::ClipPtr;

inline GenericBinding Binding(const char* path, UInt32 attribute, UInt16 classID = 4, UInt8 customType = 0)
{
    GenericBinding binding;
    binding.path = CRC32OfText(path);
    binding.attribute = attribute;
    binding.classID = classID;
    binding.customType = customType;
    return binding;
}

// What the test clips animate besides the positions.
struct ClipExtras
{
    float constantScale = 0.0f;     // above 0: "Arm" held at this scale, a constant binding
    bool materialProperty = false;  // a renderer material property of "Arm", driven by x(t)
    bool blendShape = false;        // the weight of the blend shape "smile" of "Arm", driven by x(t)
};

constexpr UInt32 kColorRed = 0xC0102EDu; // any attribute the material binding accepts

// A one-second looping clip setting the local position of "Arm" and
// "Arm/Hand" to (x(t), 0, 0), with the extras.
template<class Function>
ClipPtr MakeClip(Function x, const ClipExtras& extras)
{
    ClipPtr clip = MakeTestObject<AnimationClip>(AnimationClip::kClassID);
    cliptest::MuscleClipSource source;
    auto& bindings = clip->m_ClipBindingConstant.genericBindings;
    for (const char* path : {"Arm", "Arm/Hand"})
    {
        bindings.push_back(Binding(path, kTransformAttributePosition));
        source.dense.resize(source.dense.size() + 3);
    }
    if (extras.materialProperty)
    {
        bindings.push_back(Binding("Arm", kColorRed, Renderer::kClassID, 22));
        source.dense.resize(source.dense.size() + 1);
    }
    if (extras.blendShape)
    {
        bindings.push_back(Binding("Arm", CRC32OfText("smile"), SkinnedMeshRenderer::kClassID, kBlendShapeBinding));
        source.dense.resize(source.dense.size() + 1);
    }
    for (int frame = 0; frame <= 30; ++frame)
        for (size_t curve = 0; curve < source.dense.size(); ++curve)
            source.dense[curve].push_back(curve % 3 == 0 ? x(float(frame) / 30.0f) : 0.0f);
    if (extras.constantScale > 0.0f)
    {
        bindings.push_back(Binding("Arm", kTransformAttributeScale));
        source.constants.assign(3, extras.constantScale);
    }
    source.stopTime = 1.0f;
    source.loopTime = true;
    cliptest::CompileMuscleClip(*clip, source);
    return clip;
}

// One layer: "Idle" plays `idle`, the trigger "Go" moves it at once (no
// blend) to "Move", which plays `move`.
inline TestObjectPtr<AnimatorController> MakeIdleMoveController(AnimationClip* idle, AnimationClip* move)
{
    cliptest::ControllerSource source;
    source.parameters = {{"Go", kTriggerType}};
    cliptest::TransitionSource go;
    go.destination = 1;
    go.conditions = {{1, "Go", 0.0f}};
    go.duration = 0.0f;
    cliptest::StateSource moveState{"Move", {}, {}};
    moveState.motion.clip = 1;
    source.stateMachines.push_back({"Base", {{"Idle", {}, {go}}, moveState}, {}, {}, 0});
    source.layers = {{0, 0, kLayerBlendingOverride, 1.0f}};
    return playabletest::MakeController(source, {idle, move});
}

// A rigid body's stand-in: consumes every "OnAnimatorMoveBuiltin".
class RootMotionBodyStandIn : public Kyvex::Component
{
public:
    static constexpr int kClassID = 54;
    using Kyvex::Component::Component;
    int GetClassID() const override { return kClassID; }
    static void RegisterClass();

    static int received;
};

// The body stand-in's handler; before the message forwarders are built.
void RegisterRootMotionStandInMessages();

// Root (the Animator) > Arm > Hand: the rig the controller tests animate.
struct ArmAndHand
{
    Kyvex::GameObject* root = nullptr;
    Transform* arm = nullptr;
    Transform* hand = nullptr;
    Animator* animator = nullptr;
};

inline ArmAndHand MakeArmAndHand()
{
    ArmAndHand rig;
    rig.root = &CreateGameObject("Root", "Transform", "Animator", nullptr);
    rig.arm = CreateGameObject("Arm", "Transform", nullptr).QueryComponent<Transform>();
    rig.arm->SetParent(rig.root->QueryComponent<Transform>());
    rig.hand = CreateGameObject("Hand", "Transform", nullptr).QueryComponent<Transform>();
    rig.hand->SetParent(rig.arm);
    rig.animator = rig.root->QueryComponent<Animator>();
    return rig;
}

// Root (the Animator) > Hips > Spine as a humanoid, and Prop (with a
// renderer) beside Hips, bound to a controller of two layers, each playing
// a clip that holds Prop, of which only the second has an IK pass. The
// hierarchy goes with the rig, the Animator's runtime first (before the
// avatar goes).
struct IKHumanoid
{
    IKHumanoid()
    {
        root = &CreateGameObject("Root", "Transform", "Animator", nullptr);
        Transform& rootTransform = *root->QueryComponent<Transform>();
        Transform& hips = *CreateGameObject("Hips", "Transform", nullptr).QueryComponent<Transform>();
        hips.SetParent(&rootTransform);
        CreateGameObject("Spine", "Transform", nullptr).QueryComponent<Transform>()->SetParent(&hips);
        Transform& prop = *CreateGameObject("Prop", "Transform", nullptr).QueryComponent<Transform>();
        prop.SetParent(&rootTransform);
        renderer = static_cast<Renderer*>(AddComponentWithChecks(*prop.GetGameObject(), MeshRenderer::kClassID));
        avatar = MakeTestObject<Avatar>(Avatar::kClassID);
        cliptest::RigSource rig;
        rig.nodes = {{"Root", -1, {}}, {"Hips", 0, {}}, {"Spine", 1, {}}, {"Prop", 0, {}}};
        rig.humanBones = {{0, "Hips"}, {7, "Spine"}};
        cliptest::CompileAvatar(*avatar, rig);
        clip = playabletest::HoldPositionClip("Prop", 0.5f);
        cliptest::ControllerSource source;
        cliptest::StateSource hold{"Hold", {}, {}};
        hold.motion.clip = 0;
        source.stateMachines.push_back({"Base", {hold}, {}, {}, 0});
        source.stateMachines.push_back({"Upper", {hold}, {}, {}, 0});
        source.layers = {{0, 0, kLayerBlendingOverride, 1.0f}, {1, 0, kLayerBlendingOverride, 1.0f}};
        controller = playabletest::MakeController(source, {clip.get()});
        auto& layers = const_cast<ControllerConstant*>(controller->GetControllerConstant())->m_LayerArray;
        layers[0]->m_IKPass = false;
        layers[1]->m_IKPass = true;
        animator = root->QueryComponent<Animator>();
        animator->SetAvatarReference(avatar.get());
        animator->SetControllerReference(controller.get());
        animator->Rebind();
    }
    ~IKHumanoid()
    {
        animator->ClearRuntime();
        DestroyGameObjectHierarchy(*root);
    }
    IKHumanoid(const IKHumanoid&) = delete;
    IKHumanoid& operator=(const IKHumanoid&) = delete;

    Kyvex::GameObject* root = nullptr;
    Renderer* renderer = nullptr;
    Animator* animator = nullptr;
    TestObjectPtr<Avatar> avatar;
    ClipPtr clip;
    TestObjectPtr<AnimatorController> controller;
};
} // namespace animatortest

class AnimatorMessagesTest : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        CreateMessageHandler();
        Animator::InitializeClass();
        AnimatorController::InitializeClass();
        AnimatorOverrideController::InitializeClass();
        InitializeMessageForwarders();
    }
    static void TearDownTestSuite() { CleanupMessageHandler(); }
};
