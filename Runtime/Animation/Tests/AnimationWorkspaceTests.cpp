// The evaluation workspaces of an Animator, a playable and a controller,
// sized by the avatar, the controller and the clips.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Runtime/Animation/Clips/ClipBindingSet.h"
#include "Runtime/Animation/Runtime/AnimationWorkspaces.h"
#include "Runtime/Animation/Runtime/HumanPoseOperations.h"
#include "Runtime/Animation/Tests/AnimationTestSupport.h"
#include "Runtime/Animation/Tests/ClipCompiler/AvatarCompiler.h"
#include "Runtime/Animation/Tests/ClipCompiler/ClipCompiler.h"
#include "Runtime/Animation/Tests/ClipCompiler/ControllerCompiler.h"
#include "Runtime/Objects/CreateObjectFromCode.h"

namespace workspaces
{
using namespace torvane;

// T and classID are given separately, so a caller has to pair them, as in
// Make<Avatar>(Avatar::kClassID).
template<class T>
TestObjectPtr<T> Make(int classID)
{
    return MakeTestObject<T>(classID);
}

// Root, Hips, Spine; human when asked, else with Hips as root-motion node or none.
TestObjectPtr<Avatar> Rig(bool human, bool rootMotion)
{
    auto avatar = Make<Avatar>(Avatar::kClassID);
    // Each node gives its name, its parent's index and its local transform: -1 marks the root, 0
    // puts Hips under Root and 1 puts Spine under Hips.
    cliptest::RigSource source;
    source.nodes = {{"Root", -1, {}}, {"Hips", 0, {}}, {"Spine", 1, {}}};
    // The human flag wins: with both flags set the rig gets its human bones and no root-motion
    // node.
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
    // The records under test come from this heap and are given back one by one. The constants of
    // the later tests come from a ChainedAllocator local to each test, and the tests do not free
    // those singly.
    memory::TorvaneAllocator heap{kMemAnimation};
};

TEST_F(AnimationWorkspaceTest, AvatarRecordsFollowTheRig)
{
    const AvatarConstant empty;
    struct Case
    {
        // The first three fields are the input and the rest is what must exist afterwards: pose,
        // motion and humanPoses in the output, workspacePoses in the workspace.
        const AvatarConstant* constant;
        bool hierarchy, withMotion;
        bool pose, motion, humanPoses, workspacePoses;
    };
    // The cases below hold raw pointers from GetAsset, so these three handles have to outlive the
    // loop.
    auto human = Rig(true, false), generic = Rig(false, true), plain = Rig(false, false);
    // The plain rig gets a skeleton pose only with hierarchy false, the human rig even with it
    // true, and the empty constant has no skeleton to make one for. Motion comes from withMotion,
    // from a root-motion node or from a human rig, each enough by itself.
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
        {
            // One transform for each of Root, Hips and Spine.
            EXPECT_EQ(output->skeletonPose->m_X.size(), 3u);
        }
        EXPECT_EQ(output->motion != nullptr, c.motion);
        if (output->motion)
        {
            EXPECT_EQ(output->motion->motionX, math::xform());
        }
        // The two human poses come as a pair, so one expectation serves both.
        EXPECT_EQ(output->humanPose != nullptr, c.humanPoses);
        EXPECT_EQ(output->auxiliaryHumanPose != nullptr, c.humanPoses);
        // The creating call is given no value array, so values starts null for every kind of rig.
        EXPECT_EQ(output->values, nullptr);
        DestroyAvatarEvalOutput(output, heap);

        AvatarEvalWorkspace* workspace = CreateAvatarEvalWorkspace(*c.constant, heap);
        // The workspace's pose slots are either all filled or all null, depending on whether the
        // avatar is human.
        for (SkeletonPose* pose : workspace->humanPoses)
            EXPECT_EQ(pose != nullptr, c.workspacePoses);
        EXPECT_EQ(workspace->scratch, math::xform());
        DestroyAvatarEvalWorkspace(workspace, heap);
    }
    AvatarEvalInput* input = CreateAvatarEvalInput(empty, heap);
    EXPECT_EQ(input->timeStep, 0.0f);
    // Not every default is zero: the target index starts at -1 and the factor at 1, so a record
    // that was merely cleared would fail here.
    EXPECT_EQ(input->targetIndex, -1);
    EXPECT_EQ(input->factors[1], 1.0f);
    // The input is one plain block that goes straight back to the heap, while outputs and
    // workspaces have Destroy functions for the records they point to.
    heap.Deallocate(input);
    // Both Destroy functions have to accept null, so a caller can tear down something it has not
    // created yet.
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
    // A human output has motion even with kinds 0, and kinds 1 brings motion without any human
    // pose. The second human pose is there for a human with layers 0 and gone with layers 1.
    for (const Case& c : {Case{0, false, 0, false, false, false}, Case{1, false, 0, true, false, false},
                          Case{0, true, 0, true, true, true}, Case{0, true, 1, true, true, false}})
    {
        PlayableEvalOutput* output = CreatePlayableEvalOutput(*values, c.kinds, c.human, c.layers, heap);
        ASSERT_NE(output, nullptr);
        // Values and mask are sized by the value constant alone, two floats here, whatever the
        // flags say.
        EXPECT_EQ(output->values->m_FloatValues.size(), 2u);
        EXPECT_EQ(output->mask->m_FloatValues.size(), 2u);
        EXPECT_EQ(output->motion != nullptr, c.motion);
        EXPECT_EQ(output->humanPose != nullptr, c.first);
        EXPECT_EQ(output->secondHumanPose != nullptr, c.second);
        DestroyPlayableEvalOutput(output, heap);
    }
}

TEST_F(AnimationWorkspaceTest, PlayableOutputsCopyWhatTheFlagsAndTheMaskSelect)
{
    memory::ChainedAllocator constants;
    ValueArrayConstant* values = CreateValueArrayConstant(kFloatType, 1, constants);
    // Both outputs are made with the same arguments, so each field set in the source has its
    // counterpart in the destination.
    PlayableEvalOutput* source = CreatePlayableEvalOutput(*values, 1, true, 0, heap);
    PlayableEvalOutput* destination = CreatePlayableEvalOutput(*values, 1, true, 0, heap);
    source->values->m_FloatValues[0] = 4.0f;
    source->mask->m_FloatValues[0] = true;
    PlayableMotionOutput& motion = *source->motion;
    // The values differ from field to field and from the defaults, so a field that was skipped or
    // taken from its neighbour shows up below.
    motion.deltaTime = 0.5f;
    motion.linearVelocity = {1, 2, 3, 0};
    motion.motionX.t = {9, 9, 9, 0};
    motion.previousMotionX.t = {7, 7, 7, 0};
    motion.previousLeftFootX.t = {5, 0, 0, 0};
    motion.previousRightFootX.t = {6, 0, 0, 0};
    motion.footSpeeds[3] = 2.0f;
    HumanPose& pose = *source->humanPose;
    pose.m_RootX.t = {1, 0, 0, 0};
    pose.m_DoFArray[0] = 0.5f;
    pose.m_DoFArray[1] = 0.25f;
    pose.m_GoalArray[0].m_X.t = {0, 1, 0, 0};
    pose.m_LeftHandPose.m_DoFArray[3] = 0.75f;
    pose.m_TDoFArray[2] = {0, 0, 1, 0};
    // These two are set beforehand to tell a reset from a field left alone: after the first copy
    // the muscle must be back at 0 and the goal's weight still 0.3.
    destination->humanPose->m_DoFArray[1] = 9.0f;
    destination->humanPose->m_GoalArray[0].m_WeightT = 0.3f;

    // Human, no root motion; the root, the first muscle and the right foot.
    const HumanPoseMask mask{1u | 2u, 0u, 0u};
    HumanPoseMask withRightFoot = mask;
    // Bit 54 of the whole mask lies in its second 32-bit word, at 54 - 32 = 22.
    withRightFoot.word1 = 1u << (54 - 32);
    CopyPlayableEvalOutput(*destination, *source, false, true, withRightFoot);
    EXPECT_EQ(destination->values->m_FloatValues[0], 4.0f);
    EXPECT_TRUE(destination->mask->m_FloatValues[0]);
    const PlayableMotionOutput& copied = *destination->motion;
    // The source holds 0.5 here and a moved previousMotionX, yet without root motion the
    // destination keeps its defaults for both, while the velocity is copied.
    EXPECT_EQ(copied.deltaTime, 0.0f);
    EXPECT_EQ(copied.previousMotionX, math::xform());
    EXPECT_EQ(copied.linearVelocity, (math::float4{1, 2, 3, 0}));
    EXPECT_EQ(copied.motionX, math::xform());  // root motion only
    // Each foot follows its own bit: the left one is clear and stays at the default, the right one
    // is set and brings x = 6.
    EXPECT_EQ(copied.previousLeftFootX, math::xform());
    EXPECT_EQ(copied.previousRightFootX.t.x, 6.0f);
    EXPECT_EQ(copied.footSpeeds[3], 2.0f);
    const HumanPose& copiedPose = *destination->humanPose;
    EXPECT_EQ(copiedPose.m_RootX.t.x, 1.0f);
    EXPECT_EQ(copiedPose.m_DoFArray[0], 0.5f);
    EXPECT_EQ(copiedPose.m_DoFArray[1], 0.0f);  // reset: its bit is clear
    EXPECT_EQ(copiedPose.m_GoalArray[0].m_X, math::xform());
    // The goal is not selected, and its weight survives the copy, unlike the unselected muscle
    // above, which is cleared.
    EXPECT_EQ(copiedPose.m_GoalArray[0].m_WeightT, 0.3f);
    EXPECT_EQ(copiedPose.m_LeftHandPose.m_DoFArray[3], 0.0f);
    EXPECT_EQ(copiedPose.m_TDoFArray[2], (math::float4{}));

    // With root motion and every bit: all of it.
    CopyPlayableEvalOutput(*destination, *source, true, true, FullHumanPoseMask());
    // The same destination is used again, so the fields held back by the first copy must now
    // arrive over what it left there.
    EXPECT_EQ(destination->motion->motionX.t.x, 9.0f);
    EXPECT_EQ(destination->motion->previousLeftFootX.t.x, 5.0f);
    EXPECT_EQ(destination->humanPose->m_DoFArray[1], 0.25f);
    EXPECT_EQ(destination->humanPose->m_GoalArray[0].m_X.t.y, 1.0f);
    EXPECT_EQ(destination->humanPose->m_LeftHandPose.m_DoFArray[3], 0.75f);
    EXPECT_EQ(destination->humanPose->m_TDoFArray[2].z, 1.0f);
    EXPECT_TRUE(MaskHasLeftFootGoal(FullHumanPoseMask()) && !MaskHasLeftFootGoal(mask));
    DestroyPlayableEvalOutput(source, heap);
    DestroyPlayableEvalOutput(destination, heap);
}

TEST_F(AnimationWorkspaceTest, ControllerRecordsFollowTheConstant)
{
    memory::ChainedAllocator constants;
    cliptest::ControllerSource source;
    cliptest::MotionSource blend;
    blend.kind = cliptest::MotionSource::kBlend1D;
    blend.parameter = "Speed";
    // The three clips sit at 0, 0.5 and 1 on Speed, which gives a tree of one root and three
    // leaves.
    blend.childClips = {0, 1, 2};
    blend.thresholds = {0, 0.5f, 1};
    source.parameters = {{"Speed", kFloatType, 0}};
    source.stateMachines.push_back({"Base", {{"Idle", {}}, {"Move", blend}}, {}, {}, 0});
    // Both layers run state machine 0, and the second one names motion set 1. That is why one
    // machine and two motion sets are expected below.
    source.layers = {{0}, {0, 1}};
    const ControllerConstant* floatsOnly = cliptest::CompileController(source, constants).constant;
    // The same source is extended and compiled again, so the two controllers differ only in the
    // trigger and the bool, and a difference in triggerBytes can only come from those.
    source.parameters.push_back({"Jump", kTriggerType, 0});
    source.parameters.push_back({"Grounded", kBoolType, 1});
    const ControllerConstant* withBools = cliptest::CompileController(source, constants).constant;

    ControllerEvalWorkspace* workspace = CreateControllerEvalWorkspace(*floatsOnly, heap);
    ASSERT_NE(workspace, nullptr);
    // With float parameters alone there is nothing to reset, so no bytes are allocated.
    EXPECT_EQ(workspace->triggerBytes, nullptr);
    ASSERT_EQ(workspace->stateMachineCount, 1u);
    ASSERT_NE(workspace->motionSetIntegers, nullptr);  // two motion sets
    const StateMachineWorkspace& machine = *workspace->stateMachineWorkspaces[0];
    ASSERT_EQ(machine.blendTrees->count, 2u);
    EXPECT_EQ(LargestBlendTreeNodeCount(*floatsOnly->m_StateMachineArray[0]), 4u);  // the 1D root and three leaves
    // The outputs are sized by the machine's largest tree, four nodes. This is also what makes
    // leaves[3] of output 0 a valid element below.
    EXPECT_EQ(machine.blendTrees->outputs[1]->capacity, 4u);
    EXPECT_NE(machine.blendTrees->workspaces[0]->nodeWeights, nullptr);
    EXPECT_EQ(machine.blendTrees->outputs[0]->leaves[3].speed, 1.0f);
    const StateMachineOutput& output = workspace->stateMachineOutputs[0];
    EXPECT_EQ(reinterpret_cast<uintptr_t>(&output) % 64, 0u);  // each output on a line of its own
    EXPECT_EQ(output.currentStateMessages, 128);
    EXPECT_EQ(output.nextStateMessages, 128);
    EXPECT_FALSE(output.ikOnFeet || output.interrupted);
    // Per layer a clear goto request; per motion set an unset mixer, which
    // the machine's output reads from the start of the workspace's array.
    ASSERT_EQ(workspace->motionSetCount, 2u);
    // These are assertions because the lines below index into the arrays with 1.
    ASSERT_NE(workspace->gotoRequests, nullptr);
    EXPECT_EQ(workspace->gotoRequests[1].stateID, 0u);
    EXPECT_EQ(output.stateMixers, workspace->stateMixers);
    EXPECT_EQ(workspace->stateMixers[0], nullptr);
    EXPECT_EQ(workspace->stateMixers[1], nullptr);
    EXPECT_FALSE(workspace->motionSetWeightsKept);
    DestroyControllerEvalWorkspace(workspace, heap);

    workspace = CreateControllerEvalWorkspace(*withBools, heap);
    ASSERT_NE(workspace->triggerBytes, nullptr);
    EXPECT_EQ(workspace->triggerBytes[0] + workspace->triggerBytes[1], 0);
    // The machine does not have bytes of its own; its flags point at the start of the workspace's
    // array.
    EXPECT_EQ(workspace->stateMachineWorkspaces[0]->triggerResetFlags, workspace->triggerBytes);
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
    // Two curves of two frames each, 0 and then 1. The other clip has five such curves and so
    // needs the larger buffer.
    two.dense.assign(2, {0.0f, 1.0f});
    five.dense.assign(5, {0.0f, 1.0f});
    cliptest::CompileMuscleClip(*small, two);
    cliptest::CompileMuscleClip(*large, five);
    // The null in the middle keeps its place: clipCount is 3, memory 1 is null and the large clip
    // stays at index 2.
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
            // Index 4 is the fifth float. A buffer sized by the first clip would hold two, and the
            // sample would run past its end.
            EXPECT_EQ(memory->outputBuffer->values[4], 1.0f);  // past the last of the two frames
        }
        DestroyAnimationClipSetMemory(memory, heap);
    }
    // Without bindings no curve is evaluated: the stored sizes are 0.
    EXPECT_EQ(set->clipSet->entries[2].curveCount, 0u);
    // The memories were built from set->clipSet and are destroyed inside the loop, before the set
    // itself goes.
    ClipBindingSet::Destroy(set, heap);
    DestroyAnimationClipSetMemory(nullptr, heap);
    DestroyAnimationClipSet(nullptr, heap);
}
} // namespace workspaces
