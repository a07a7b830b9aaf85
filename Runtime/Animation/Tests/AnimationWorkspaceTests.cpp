// The evaluation workspaces of an Animator, a playable and a controller,
// sized by the avatar, the controller and the clips.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Runtime/Animation/Clips/ClipBindingSet.h"
#include "Runtime/Animation/Runtime/AnimationWorkspaces.h"
#include "Runtime/Animation/Tests/AnimationTestSupport.h"
#include "Runtime/Animation/Tests/ClipCompiler/AvatarCompiler.h"
#include "Runtime/Animation/Tests/ClipCompiler/ClipCompiler.h"
#include "Runtime/Animation/Tests/ClipCompiler/ControllerCompiler.h"
#include "Runtime/Objects/CreateObjectFromCode.h"

namespace workspaces
{
using namespace torvane;

template<class T>
TestObjectPtr<T> Make(int classID)
{
    return MakeTestObject<T>(classID);
}

// Root, Hips, Spine; human when asked, else with Hips as root-motion node or none.
TestObjectPtr<Avatar> Rig(bool human, bool rootMotion)
{
    auto avatar = Make<Avatar>(Avatar::kClassID);
    cliptest::RigSource source;
    source.nodes = {{"Root", -1, {}}, {"Hips", 0, {}}, {"Spine", 1, {}}};
    if (human)
        source.humanBones = {{0, "Hips"}, {7, "Spine"}};
    else if (rootMotion)
        source.rootMotionNode = "Hips";
    cliptest::CompileAvatar(*avatar, source);
    return avatar;
}

class AnimationWorkspaceTest : public testing::Test
{
protected:
    memory::TorvaneAllocator heap{kMemAnimation};
};

TEST_F(AnimationWorkspaceTest, AvatarRecordsFollowTheRig)
{
    const AvatarConstant empty;
    struct Case
    {
        const AvatarConstant* constant;
        bool hierarchy, withMotion;
        bool pose, motion, humanPoses, workspacePoses;
    };
    auto human = Rig(true, false), generic = Rig(false, true), plain = Rig(false, false);
    for (const Case& c : {Case{&empty, true, false, false, false, false, false},
                          Case{&empty, false, false, false, false, false, false},
                          Case{&empty, true, true, false, true, false, false},
                          Case{plain->GetAsset(), true, false, false, false, false, false},
                          Case{plain->GetAsset(), false, false, true, false, false, false},
                          Case{generic->GetAsset(), true, false, false, true, false, false},
                          Case{human->GetAsset(), true, false, true, true, true, true}})
    {
        SCOPED_TRACE(testing::Message() << (c.constant == &empty ? "empty" : "rig") << " " << c.hierarchy << c.withMotion);
        AvatarEvalOutput* output = CreateAvatarEvalOutput(*c.constant, c.hierarchy, c.withMotion, heap);
        ASSERT_NE(output, nullptr);
        EXPECT_EQ(output->skeletonPose != nullptr, c.pose);
        if (output->skeletonPose)
            EXPECT_EQ(output->skeletonPose->m_X.size(), 3u);
        EXPECT_EQ(output->motion != nullptr, c.motion);
        if (output->motion)
            EXPECT_EQ(output->motion->motionX, math::xform());
        EXPECT_EQ(output->humanPose != nullptr, c.humanPoses);
        EXPECT_EQ(output->auxiliaryHumanPose != nullptr, c.humanPoses);
        EXPECT_EQ(output->values, nullptr);
        DestroyAvatarEvalOutput(output, heap);

        AvatarEvalWorkspace* workspace = CreateAvatarEvalWorkspace(*c.constant, heap);
        for (SkeletonPose* pose : workspace->humanPoses)
            EXPECT_EQ(pose != nullptr, c.workspacePoses);
        EXPECT_EQ(workspace->scratch, math::xform());
        DestroyAvatarEvalWorkspace(workspace, heap);
    }
    AvatarEvalInput* input = CreateAvatarEvalInput(empty, heap);
    EXPECT_EQ(input->timeStep, 0.0f);
    EXPECT_EQ(input->targetIndex, -1);
    EXPECT_EQ(input->factors[1], 1.0f);
    heap.Deallocate(input);
    DestroyAvatarEvalOutput(nullptr, heap);
    DestroyAvatarEvalWorkspace(nullptr, heap);
}

TEST_F(AnimationWorkspaceTest, PlayableOutputsHoldWhatTheirFlagsAsk)
{
    memory::ChainedAllocator constants;
    ValueArrayConstant* values = CreateValueArrayConstant(kFloatType, 2, constants);
    struct Case
    {
        UInt32 kinds;
        bool human;
        UInt32 layers;
        bool motion, first, second;
    };
    for (const Case& c : {Case{0, false, 0, false, false, false}, Case{1, false, 0, true, false, false},
                          Case{0, true, 0, true, true, true}, Case{0, true, 1, true, true, false}})
    {
        PlayableEvalOutput* output = CreatePlayableEvalOutput(*values, c.kinds, c.human, c.layers, heap);
        ASSERT_NE(output, nullptr);
        EXPECT_EQ(output->values->m_FloatValues.size(), 2u);
        EXPECT_EQ(output->mask->m_FloatValues.size(), 2u);
        EXPECT_EQ(output->motion != nullptr, c.motion);
        EXPECT_EQ(output->humanPose != nullptr, c.first);
        EXPECT_EQ(output->secondHumanPose != nullptr, c.second);
        DestroyPlayableEvalOutput(output, heap);
    }
}

TEST_F(AnimationWorkspaceTest, ControllerRecordsFollowTheConstant)
{
    memory::ChainedAllocator constants;
    cliptest::ControllerSource source;
    cliptest::MotionSource blend;
    blend.kind = cliptest::MotionSource::kBlend1D;
    blend.parameter = "Speed";
    blend.childClips = {0, 1, 2};
    blend.thresholds = {0, 0.5f, 1};
    source.parameters = {{"Speed", kFloatType, 0}};
    source.stateMachines.push_back({"Base", {{"Idle", {}}, {"Move", blend}}, {}, {}, 0});
    source.layers = {{0}, {0, 1}};
    const ControllerConstant* floatsOnly = cliptest::CompileController(source, constants).constant;
    source.parameters.push_back({"Jump", kTriggerType, 0});
    source.parameters.push_back({"Grounded", kBoolType, 1});
    const ControllerConstant* withBools = cliptest::CompileController(source, constants).constant;

    ControllerEvalWorkspace* workspace = CreateControllerEvalWorkspace(*floatsOnly, heap);
    ASSERT_NE(workspace, nullptr);
    EXPECT_EQ(workspace->triggerBytes, nullptr);
    ASSERT_EQ(workspace->stateMachineCount, 1u);
    ASSERT_NE(workspace->motionSetIntegers, nullptr);  // two motion sets
    const StateMachineWorkspace& machine = *workspace->stateMachineWorkspaces[0];
    ASSERT_EQ(machine.blendTrees->count, 2u);
    EXPECT_EQ(LargestBlendTreeNodeCount(*floatsOnly->m_StateMachineArray[0]), 4u);  // the 1D root and three leaves
    EXPECT_EQ(machine.blendTrees->outputs[1]->capacity, 4u);
    EXPECT_NE(machine.blendTrees->workspaces[0]->nodeWeights, nullptr);
    EXPECT_EQ(machine.blendTrees->outputs[0]->leaves[3].speed, 1.0f);
    EXPECT_EQ(machine.valueConstant, nullptr);
    const StateMachineOutput& output = *workspace->stateMachineOutputs[0];
    EXPECT_EQ(output.currentStateMessages, 128);
    EXPECT_EQ(output.nextStateMessages, 128);
    EXPECT_FALSE(output.ikOnFeet || output.interrupted);
    DestroyControllerEvalWorkspace(workspace, heap);

    workspace = CreateControllerEvalWorkspace(*withBools, heap);
    ASSERT_NE(workspace->triggerBytes, nullptr);
    EXPECT_EQ(workspace->triggerBytes[0] + workspace->triggerBytes[1], 0);
    DestroyControllerEvalWorkspace(workspace, heap);

    ControllerEvalInput* input = CreateControllerEvalInput(*withBools, heap);
    EXPECT_EQ(input->speed, 1.0f);
    EXPECT_EQ(input->layerEntries[0] + input->layerEntries[1], 0u);
    DestroyControllerEvalInput(input, heap);
    DestroyControllerEvalWorkspace(nullptr, heap);
    DestroyControllerEvalInput(nullptr, heap);
}

TEST_F(AnimationWorkspaceTest, ClipMemoriesAreMadeForTheClipsThereAre)
{
    auto small = Make<AnimationClip>(AnimationClip::kClassID), large = Make<AnimationClip>(AnimationClip::kClassID);
    cliptest::MuscleClipSource two, five;
    two.dense.assign(2, {0.0f, 1.0f});
    five.dense.assign(5, {0.0f, 1.0f});
    cliptest::CompileMuscleClip(*small, two);
    cliptest::CompileMuscleClip(*large, five);
    ClipBindingSet* set = ClipBindingSet::BuildForClips({small.get(), nullptr, large.get()}, heap);
    ASSERT_NE(set, nullptr);
    for (bool stored : {false, true})
    {
        AnimationClipSetMemory* memory = CreateAnimationClipSetMemory(*set->clipSet, stored, heap);
        ASSERT_NE(memory, nullptr);
        ASSERT_EQ(memory->clipCount, 3u);
        EXPECT_NE(memory->clipMemories[0], nullptr);
        EXPECT_EQ(memory->clipMemories[1], nullptr);
        ASSERT_NE(memory->clipMemories[2], nullptr);
        ASSERT_NE(memory->outputBuffer, nullptr);
        if (!stored)  // the largest clip samples into the one buffer (five floats; bounds are the sanitizer's)
        {
            SampleClip(*large->GetRuntimeMuscleClip()->m_Clip, 0.5f, *memory->clipMemories[2], *memory->outputBuffer);
            EXPECT_EQ(memory->outputBuffer->values[4], 1.0f);  // past the last of the two frames
        }
        DestroyAnimationClipSetMemory(memory, heap);
    }
    // Without bindings no curve is evaluated: the stored sizes are 0.
    EXPECT_EQ(set->clipSet->entries[2].curveCount, 0u);
    ClipBindingSet::Destroy(set, heap);
    DestroyAnimationClipSetMemory(nullptr, heap);
    DestroyAnimationClipSet(nullptr, heap);
}
} // namespace workspaces
