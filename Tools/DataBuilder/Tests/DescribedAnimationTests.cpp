// The description's clip, avatar and controller lines: the assets read back
// through their own transfers, from files of either byte order, hold what
// the lines say (the clip's curves sampled, the rig's names, the
// controller's layers, states, blend trees, transitions and clip list), and
// bad lines are refused
// with their line's error.
#include "Runtime/Animation/Animator/Animator.h"
#include "Runtime/Animation/Animator/AnimatorController.h"
#include "Runtime/Animation/Animator/Avatar.h"
#include "Runtime/Animation/Clips/AnimationClip.h"
#include "Runtime/Animation/Clips/ClipBindingSet.h"
#include "Runtime/Animation/Legacy/AnimationState.h"
#include "Runtime/Animation/Runtime/Float4Math.h"
#include "Runtime/Animation/Runtime/GenericBindings.h"
#include "Runtime/Animation/Runtime/HumanNames.h"
#include "Runtime/Animation/Runtime/HumanPoseOperations.h"
#include "Runtime/Animation/Runtime/HumanRetargeting.h"
#include "Runtime/Animation/Runtime/Allocators.h"
#include "Runtime/Animation/Runtime/BlendTree.h"
#include "Runtime/Animation/Runtime/ClipMuscle.h"
#include "Runtime/Animation/Runtime/ClipSampling.h"
#include "Runtime/Animation/Runtime/ControllerConstant.h"
#include "Runtime/Foundation/Hash/CRC32.h"
#include "Runtime/Objects/ObjectMemory.h"
#include "Runtime/Objects/ObjectTransfer.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Renderers/RendererAnimationBindings.h"
#include "Runtime/Serialize/Cache/MemoryCacher.h"
#include "Runtime/Serialize/SerializedFile/SerializedFile.h"
#include "Tools/AnimationImport/AnimationAssetWriter.h"
#include "Tools/DataBuilder/DataDescription.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace describedanimationtest
{
// The three writers are what lets BuildDescribedFile compile clip, avatar and controller lines.
// Called without this context, as WithoutTheCommandsWritersTheLinesAreRefused does, it refuses a
// clip line, so a test that builds animation assets has to go through here.
DataBuildContext AnimationContext()
{
    DataBuildContext context;
    context.writeClip = WriteAnimationClip;
    context.writeAvatar = WriteAvatar;
    context.writeController = WriteAnimatorController;
    return context;
}

// Compiles the first file of a description in two stages, parse then build, and leaves the failing
// stage's message in error. The bad-line tests depend on both stages reporting through the same
// string, since some of their lines parse well and fail later.
bool Build(const std::string& text, std::vector<UInt8>& bytes, std::string& error)
{
    DataDescription description;
    // The && matters: files[0] is read after a successful parse, never after a failed one. Further
    // files in the text would be parsed but not built.
    return ParseDataDescription(text, description, error) &&
           BuildDescribedFile(description.files[0], bytes, error, AnimationContext());
}

// One description serves all the DescribedAnimationTest cases, which find objects by the local IDs
// 50 to 56 given here and check numbers worked out from these keys, so changing a key, a length or
// the order of options means changing the expectations too. A trailing backslash carries a line on
// to the next. The text must begin with "file assets", because SetUp rewrites exactly that prefix
// for the big-endian run.
const char* const kAssets =
    "file assets\n"
    "clip 50 Idle length 0.33333334 position Cube 0,-1,0,0 0.33333334,-1,0,0\n"
    "clip 51 Move length 1 loop on position Cube 0,-1,0,0 0.5,0.5,0,0 1,1,0,0 \\\n"
    "  turn Cube y 0,0 1,90\n"
    "avatar 52 Rig Mover node Cube Mover -1,0,0\n"
    "controller 53 Cubes parameter Go trigger 0 state Idle 50 state Move 51 speed 2 \\\n"
    "  transition Idle Move duration 0 exit-time 1 transition Move Idle duration 0.25 when Go if 0\n"
    "clip 54 Glow material Quad material._EmissionColor.b 0,0 2,1\n"
    "clip 55 Swing legacy on loop on position Cube 0,0,0,0 2,2,0,0 turn Cube z 0,0 2,90 \\\n"
    "  event 0.5 OnStep float 2.5 event 1 OnStep string left\n"
    "clip 56 Walk length 2 root-motion \"\" position \"\" 0,0,0,0 2,4,0,0 position Cube 0,0,1,0 2,0,1,0 \\\n"
    "  muscle 42 0,0 2,1 event 1 OnStep int 3\n";

struct Deleter
{
    // Objects made by NewObject go back through DestroyAndFreeObject, not through plain delete, so
    // a unique_ptr holding one needs this deleter.
    void operator()(Object* object) const { DestroyAndFreeObject(object); }
};

// The object of the file read back into a fresh T.
template<class T>
std::unique_ptr<T, Deleter> ReadBack(SerializedFile& file, SInt64 localIdentifier)
{
    // The object starts out fresh and gets its contents from the file's bytes, so what a test sees
    // has been through both the writer and the reader. T has to be the class that was written
    // under the local ID; the caller picks the pair, such as AnimationClip with 51.
    std::unique_ptr<T, Deleter> object(NewObject<T>(kMemDefault, 0));
    // The target refers to the object rather than owning it: ReadObjectData fills the object
    // through it, and the unique_ptr then hands the same object to the caller.
    ObjectTransferTarget target(*object);
    bool safeRead = false;
    file.ReadObjectData(localIdentifier, 1, true, nullptr, &safeRead, target);
    return object;
}

// Each test in both byte orders of the file.
class DescribedAnimationTest : public testing::TestWithParam<bool>
{
protected:
    // Builds and opens the file afresh for each test. The ASSERTs end SetUp at the first failure,
    // in which case googletest skips the test body but still runs TearDown.
    void SetUp() override
    {
        std::string text = kAssets;
        // Swaps the 11 characters of the header for the longer header and leaves the rest of the
        // text alone, so both runs describe identical assets and may share their expected values.
        if (GetParam())
            text.replace(0, std::string("file assets").size(), "file assets big-endian");
        std::string error;
        ASSERT_TRUE(Build(text, bytes, error)) << error;
        file = new SerializedFile();
        ASSERT_EQ(file->OpenForReading(std::make_unique<OwningMemoryCacheReader>(bytes), 0), kSerializedFileOpened);
    }
    // Runs even after a failed SetUp, when file may still be null because Build was refused before
    // the SerializedFile was created.
    void TearDown() override
    {
        if (file != nullptr)
            file->Release();
    }
    std::vector<UInt8> bytes;
    // Created in SetUp and given up by Release in TearDown, not by delete. Objects from ReadBack
    // are separate and belong to the test that read them.
    SerializedFile* file = nullptr;
};

TEST_P(DescribedAnimationTest, TheAssetsComeInLocalIDOrderWithTheirClasses)
{
    std::vector<std::pair<SInt64, int>> objects;
    // Collects ID and class in the order the file lists its objects, so the vector comparison
    // below fails on a wrong order, a wrong class, or an object too many or too few.
    for (const SerializedObjectEntry& entry : file->GetObjects())
        objects.emplace_back(entry.localIdentifier, int(entry.classID));
    const std::vector<std::pair<SInt64, int>> expected = {
        {50, AnimationClip::kClassID}, {51, AnimationClip::kClassID}, {52, Avatar::kClassID},
        {53, AnimatorController::kClassID}, {54, AnimationClip::kClassID}, {55, AnimationClip::kClassID},
        {56, AnimationClip::kClassID}};
    EXPECT_EQ(objects, expected);
}

TEST_P(DescribedAnimationTest, ClipCurvesFollowTheirKeys)
{
    // Clip 51 has both a position and a turn, so it shows how two kinds of curve share one clip:
    // two bindings, one per animated attribute, over seven float curves laid end to end.
    auto clip = ReadBack<AnimationClip>(*file, 51);
    ASSERT_NE(clip->m_MuscleClip, nullptr);
    EXPECT_EQ(clip->GetName(), std::string("Move"));
    EXPECT_FLOAT_EQ(clip->m_MuscleClip->m_StopTime, 1.0f);
    EXPECT_TRUE(clip->m_MuscleClip->m_LoopTime);
    const auto& bindings = clip->m_ClipBindingConstant.genericBindings;
    ASSERT_EQ(bindings.size(), 2u);
    // A binding carries the hash of the path, not its text. The avatar's name table is keyed by
    // the same hash, as AvatarNamesItsRig checks.
    EXPECT_EQ(bindings[0].path, CRC32OfText("Cube"));
    EXPECT_EQ(bindings[0].attribute, UInt32(kTransformAttributePosition));
    EXPECT_EQ(bindings[1].attribute, UInt32(kTransformAttributeRotation));
    const torvane::Clip& curves = *clip->m_MuscleClip->m_Clip;
    // Three position curves come first, so the quaternion takes indices 3 to 6. Its y is curve 4
    // and its w curve 6, which are the two that a turn about y changes and that the loop samples.
    // The ASSERT also guards those indices.
    ASSERT_EQ(curves.GetCurveCount(), 7); // x, y, z; then the quaternion's x, y, z, w
    torvane::memory::TorvaneAllocator allocator(kMemAnimation);
    // The sampling state has to be given back to the allocator it came from. The checks between
    // here and the destroy call are EXPECTs, which carry on after a failure, so the destroy call
    // is still reached.
    torvane::ClipSamplingState* state = torvane::CreateClipSamplingState(curves, 7, allocator);
    // (time, x, the turn's angle in degrees)
    const float cases[][3] = {{0.0f, -1.0f, 0.0f}, {0.25f, -0.25f, 22.5f}, {0.5f, 0.5f, 45.0f},
                              {0.8f, 0.8f, 72.0f}, {1.0f, 1.0f, 90.0f}};
    // The expected x lies on the straight line between keys. At 0.25 it is halfway from -1 to 0.5,
    // giving -0.25; at 0.8 it is three fifths of the way from 0.5 to 1, giving 0.8. The turn runs
    // from 0 to 90 degrees over one second, so 0.8 gives 72.
    for (const auto& c : cases)
    {
        EXPECT_NEAR(torvane::SampleClipCurve(curves, c[0], *state, 0), c[1], 1e-5f) << c[0];
        EXPECT_NEAR(torvane::SampleClipCurve(curves, c[0], *state, 1), 0.0f, 1e-6f) << c[0];
        // A quaternion holds the sine and cosine of half the angle, and degrees to radians is pi
        // over 180, hence the division by 360. For 90 degrees, half is pi / 4, and both y and w
        // come to about 0.7071.
        const float half = c[2] * float(M_PI) / 360.0f;
        EXPECT_NEAR(torvane::SampleClipCurve(curves, c[0], *state, 4), std::sin(half), 2e-3f) << c[0];
        EXPECT_NEAR(torvane::SampleClipCurve(curves, c[0], *state, 6), std::cos(half), 2e-3f) << c[0];
    }
    torvane::DestroyClipSamplingState(state, allocator);
}

TEST_P(DescribedAnimationTest, MaterialCurveBindsTheRendererMaterialProperty)
{
    // Clip 54 has no length option and a single curve, so one binding must stand for one float,
    // unlike a position binding, which covers three curves.
    auto clip = ReadBack<AnimationClip>(*file, 54);
    ASSERT_NE(clip->m_MuscleClip, nullptr);
    const auto& bindings = clip->m_ClipBindingConstant.genericBindings;
    ASSERT_EQ(bindings.size(), 1u);
    EXPECT_EQ(bindings[0].path, CRC32OfText("Quad"));
    // The binding aims at the Renderer class with a custom type, which together with the attribute
    // says how the value is applied. All three have to agree for the curve to reach the material
    // property.
    EXPECT_EQ(bindings[0].classID, UInt16(Renderer::kClassID));
    EXPECT_EQ(bindings[0].customType, UInt8(kRendererMaterialPropertyBinding));
    UInt32 attribute = 0;
    // The expected attribute comes from the renderer's own binding code, not from a number written
    // here. The test therefore holds the writer to whatever encoding the runtime uses for this
    // property name, and keeps holding if that encoding changes on both sides.
    ASSERT_TRUE(RendererMaterialAnimationBinding().GenerateBinding("material._EmissionColor.b", false, attribute));
    EXPECT_EQ(bindings[0].attribute, attribute);
    const torvane::Clip& curves = *clip->m_MuscleClip->m_Clip;
    ASSERT_EQ(curves.GetCurveCount(), 1);
    torvane::memory::TorvaneAllocator allocator(kMemAnimation);
    torvane::ClipSamplingState* state = torvane::CreateClipSamplingState(curves, 1, allocator);
    // The keys are 0 at time 0 and 1 at time 2, so the straight line between them is t / 2: 0.25
    // at 0.5 and the last key's 1 at 2.
    for (const float t : {0.0f, 0.5f, 1.0f, 2.0f})
        EXPECT_NEAR(torvane::SampleClipCurve(curves, t, *state, 0), t / 2.0f, 1e-5f) << t;
    torvane::DestroyClipSamplingState(state, allocator);
}

// A legacy clip holds the curves the legacy Animation component samples
// (keys joined by straight lines, a turn sampled at the rate), its events
// and its wrap mode.
TEST_P(DescribedAnimationTest, ALegacyClipKeepsItsCurvesAndEvents)
{
    // Clip 55 is marked "legacy on", which sends its keys to m_PositionCurves and
    // m_RotationCurves. The other clips are checked through m_MuscleClip instead. "loop on" shows
    // up here as the wrap mode, where clip 51 shows it as m_LoopTime.
    auto clip = ReadBack<AnimationClip>(*file, 55);
    EXPECT_TRUE(clip->m_Legacy);
    EXPECT_EQ(clip->m_WrapMode, int(kWrapLoop));
    ASSERT_EQ(clip->m_PositionCurves.size(), 1u);
    // Legacy curves keep the path as text, in contrast to the hashed paths of the generic
    // bindings.
    EXPECT_EQ(clip->m_PositionCurves[0].path, "Cube");
    const auto& position = clip->m_PositionCurves[0].curve;
    ASSERT_EQ(position.GetKeyCount(), 2);
    EXPECT_FLOAT_EQ(position.GetKey(1).value.x, 2.0f);
    // From x 0 at time 0 to x 2 at time 2 the slope is 2 / 2 = 1. A slope of 0 at the keys would
    // ease in and out while passing through the same two key values, so checking the values alone
    // would not notice it.
    EXPECT_FLOAT_EQ(position.GetKey(0).outSlope.x, 1.0f);  // the straight line to the next key
    ASSERT_EQ(clip->m_RotationCurves.size(), 1u);
    const auto& rotation = clip->m_RotationCurves[0].curve;
    // Two seconds at 30 samples a second make 60 steps, and a sample at both ends makes 61 keys.
    // The position above keeps its two keys because straight lines already carry it.
    ASSERT_EQ(rotation.GetKeyCount(), 61);  // 2 s at 30 samples a second
    // Key 30 falls at 30 / 30 = 1 s, halfway through the turn of 90 degrees. The half angle is
    // then 22.5 degrees, which is pi / 8, for a z of about 0.3827 and a w of about 0.9239.
    const Quaternionf half = rotation.GetKey(30).value;
    EXPECT_NEAR(half.z, std::sin(float(M_PI) / 8.0f), 1e-5f);  // 45 degrees about z at 1 s
    EXPECT_NEAR(half.w, std::cos(float(M_PI) / 8.0f), 1e-5f);
    ASSERT_EQ(clip->m_Events.size(), 2u);
    EXPECT_FLOAT_EQ(clip->m_Events[0].time, 0.5f);
    EXPECT_EQ(clip->m_Events[0].functionName, "OnStep");
    // The word after the function name picks the field that receives the value: float goes to
    // floatParameter, string to data, and int, as in clip 56, to intParameter.
    EXPECT_FLOAT_EQ(clip->m_Events[0].floatParameter, 2.5f);
    EXPECT_EQ(clip->m_Events[1].data, "left");
}

// The root-motion path's position becomes the motion curves (and drives no
// transform itself), after the other transforms' curves; a muscle curve
// feeds the Animator's channel of its index, and a clip of muscles that
// does not key the body's height holds it at 1 (the avatar's own height);
// events go with the clip.
TEST_P(DescribedAnimationTest, RootMotionAndMuscleCurvesAreTheAnimatorsChannels)
{
    // Clip 56 mixes an ordinary transform, a muscle and root motion, so it pins the order in which
    // their curves are laid out. The curve indices further down follow from that order.
    auto clip = ReadBack<AnimationClip>(*file, 56);
    ASSERT_NE(clip->m_MuscleClip, nullptr);
    const auto& bindings = clip->m_ClipBindingConstant.genericBindings;
    // Six bindings cover eight curves, because the cube's position is one binding with three
    // curves while each Animator channel is a binding with one. The curves are 0 to 2 for the
    // cube, 3 for the muscle, 4 to 6 for MotionT and 7 for RootT.y. From the muscle on, a
    // binding's index and its curve's index differ by two.
    ASSERT_EQ(bindings.size(), 6u);  // the cube's position, the muscle, MotionT.x, .y, .z, RootT.y
    EXPECT_EQ(bindings[0].path, CRC32OfText("Cube"));
    // Starts at 1 because binding 0 is the cube's transform; the other five drive channels of the
    // Animator itself.
    for (size_t i = 1; i < bindings.size(); ++i)
    {
        EXPECT_EQ(bindings[i].classID, UInt16(Animator::kClassID)) << i;
        EXPECT_EQ(bindings[i].customType, kAnimatorNoSlotCustomType) << i;
    }
    const torvane::ClipMuscleConstant& muscle = *clip->m_MuscleClip;
    // m_IndexArray goes from an Animator channel to the curve that feeds it. The line's attribute
    // 42 is the first body muscle, and its curve is number 3, right after the cube's three.
    EXPECT_EQ(muscle.m_IndexArray[size_t(torvane::kBindingBodyMuscleFirst)], 3);
    EXPECT_EQ(muscle.m_IndexArray[size_t(torvane::kBindingMotionT)], 4);
    EXPECT_EQ(muscle.m_IndexArray[size_t(torvane::kBindingMotionT + 2)], 6);
    // An entry of -1 means no curve feeds the channel. RootT.x was neither keyed nor added, while
    // RootT.y next to it has curve 7, the constant height.
    EXPECT_EQ(muscle.m_IndexArray[size_t(torvane::kBindingRootT)], -1);
    EXPECT_EQ(muscle.m_IndexArray[size_t(torvane::kBindingRootT + 1)], 7);
    EXPECT_FLOAT_EQ(muscle.m_StartX.t.y, 1.0f);  // the body's motion is measured from its start
    const torvane::Clip& curves = *muscle.m_Clip;
    torvane::memory::TorvaneAllocator allocator(kMemAnimation);
    torvane::ClipSamplingState* state = torvane::CreateClipSamplingState(curves, curves.GetCurveCount(), allocator);
    // The state is sized for the clip's full curve count, so the curves may be sampled in any
    // order. At 1 s of 2, motion x is halfway from 0 to 4, giving 2, and the muscle halfway from 0
    // to 1, giving 0.5.
    EXPECT_NEAR(torvane::SampleClipCurve(curves, 1.0f, *state, 4), 2.0f, 1e-5f);  // MotionT.x halfway
    EXPECT_NEAR(torvane::SampleClipCurve(curves, 1.0f, *state, 3), 0.5f, 1e-5f);  // the muscle halfway
    EXPECT_NEAR(torvane::SampleClipCurve(curves, 1.0f, *state, 7), 1.0f, 1e-5f);  // the body's height
    torvane::DestroyClipSamplingState(state, allocator);
    ASSERT_EQ(clip->m_Events.size(), 1u);
    EXPECT_EQ(clip->m_Events[0].intParameter, 3);
}

TEST_P(DescribedAnimationTest, AvatarNamesItsRig)
{
    // The avatar line gives Mover as the root and Cube below it. The table's key is the hash of
    // "Cube" and not of "Mover/Cube": paths are relative to the root, just as the clip lines write
    // them.
    auto avatar = ReadBack<Avatar>(*file, 52);
    ASSERT_NE(avatar->GetAsset(), nullptr);
    const Avatar::NameTable& names = avatar->GetNameTable();
    const auto cube = names.find(CRC32OfText("Cube"));
    // Has to stop the test rather than just record a failure, because the next line dereferences
    // the iterator.
    ASSERT_NE(cube, names.end());
    EXPECT_EQ(cube->second, "Cube");
}

TEST_P(DescribedAnimationTest, ControllerHoldsItsStatesTransitionsAndClips)
{
    // States, transitions and clips refer to one another by index, and the indices follow the
    // order of the controller line: Idle is state 0 and Move state 1, clip 50 is entry 0 of the
    // clip list and clip 51 entry 1.
    auto controller = ReadBack<AnimatorController>(*file, 53);
    const torvane::ControllerConstant* constant = controller->GetControllerConstant();
    ASSERT_NE(constant, nullptr);
    // A state's full name is its layer's name, a dot and its own name. The states that come before
    // any layer option belong to a layer called Base, so the line's Move is found under
    // "Base.Move".
    EXPECT_EQ(controller->StringFromID(CRC32OfText("Base.Move")), "Base.Move");
    const torvane::StateMachineConstant& machine = *constant->m_StateMachineArray[0];
    ASSERT_EQ(machine.m_StateConstantArray.size(), 2u);
    const torvane::StateConstant& idle = *machine.m_StateConstantArray[0];
    const torvane::StateConstant& move = *machine.m_StateConstantArray[1];
    EXPECT_FLOAT_EQ(move.m_Speed, 2.0f);
    ASSERT_EQ(idle.m_TransitionConstantArray.size(), 1u);
    // The two transitions cover the two ways of leaving a state. This one has an exit time and no
    // condition, so it fires on time alone; the one back has a condition and no exit time, so it
    // waits for the trigger.
    const torvane::TransitionConstant& toMove = *idle.m_TransitionConstantArray[0];
    EXPECT_EQ(toMove.m_DestinationState, 1u);
    EXPECT_FLOAT_EQ(toMove.m_TransitionDuration, 0.0f);
    EXPECT_FLOAT_EQ(toMove.m_ExitTime, 1.0f);
    EXPECT_TRUE(toMove.m_HasExitTime);
    EXPECT_EQ(toMove.m_ConditionConstantArray.size(), 0u);
    ASSERT_EQ(move.m_TransitionConstantArray.size(), 1u);
    const torvane::TransitionConstant& back = *move.m_TransitionConstantArray[0];
    EXPECT_FALSE(back.m_HasExitTime);
    // The description's duration is seconds of blending, not a fraction of Move's length.
    EXPECT_FLOAT_EQ(back.m_TransitionDuration, 0.25f);
    EXPECT_TRUE(back.m_HasFixedDuration);
    ASSERT_EQ(back.m_ConditionConstantArray.size(), 1u);
    // The word "if" in the line is stored as condition mode 1.
    EXPECT_EQ(back.m_ConditionConstantArray[0]->m_ConditionMode, 1u);
    // Idle's leaf plays its clip at its own pace (its clip's length is the state's).
    const torvane::BlendTreeConstant& idleTree = *idle.m_BlendTreeConstantArray[0];
    // The 1 here is not the clip's length, which is 0.33333334 for Idle. One is what a leaf holds
    // when its clip plays at its own pace, and clip 51 of the blend tests, two seconds long, gets
    // the same value.
    EXPECT_FLOAT_EQ(idleTree.m_NodeArray[0]->m_Duration, 1.0f);
    const AnimationClipVector& clips = controller->GetAnimationClipList();
    // The list holds the clips that the controller's states play, not the clips of the file: 54,
    // 55 and 56 are absent. Each reference reads back with the clip's local ID as its instance ID.
    ASSERT_EQ(clips.size(), 2u);
    EXPECT_EQ(clips[0].GetInstanceID(), 50);
    EXPECT_EQ(clips[1].GetInstanceID(), 51);
}
// Runs the whole suite once per header. The name function makes a failure read as BigEndian or
// LittleEndian instead of a bare parameter index; googletest needs these names unique and without
// spaces.
INSTANTIATE_TEST_SUITE_P(ByteOrders, DescribedAnimationTest, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "BigEndian" : "LittleEndian"; });
} // namespace describedanimationtest

namespace describedanimationtest
{
// A controller of blend trees on two layers; each test reads it back from
// a file of either byte order.
class DescribedBlendTest : public testing::TestWithParam<bool>
{
protected:
    // Builds the file, reads the controller and fetches its constant once, in that order, so that
    // the tests can go straight to the constant. The ASSERT on the constant spares them a null
    // check.
    void SetUp() override
    {
        // Options apply to what was named last: "speed 1.5" belongs to Walk, and the states after
        // "layer Arms" belong to Arms. State indices start again in each layer, so Walk and Aim
        // are 0 and 1 of machine 0, while Raise, Steer, Turn and Mix are 0 to 3 of machine 1. Root
        // and the transition checks rely on that numbering.
        const std::string text =
            std::string(GetParam() ? "file assets big-endian\n" : "file assets\n") +
            "clip 50 Left length 1 position Cube 0,-1,0,0 1,-1,0,0\n"
            "clip 51 Right length 2 position Cube 0,1,0,0 2,1,0,0\n"
            "clip 52 Up length 1 position Cube 0,0,1,0 1,0,1,0\n"
            "controller 53 Walker parameter Speed float 0.5 parameter X float 0 parameter Y float 0 \\\n"
            "  parameter A float 0 parameter Go trigger 0 \\\n"
            "  state Walk blend Speed child 50 0 child 51 2 speed 1.5 \\\n"
            "  state Aim blend2d freeform-cartesian X Y child 50 0,0 child 51 1,0 child 52 0,1 \\\n"
            "  transition Walk Aim duration 0.25 when Go if 0 \\\n"
            "  layer Arms weight 0.4 blending additive state Raise 52 \\\n"
            "    state Steer blend2d freeform-directional X Y child 50 0,0 child 51 1,0 child 52 0,1 child 51 -1,0 \\\n"
            "    state Turn blend2d simple-directional X Y child 51 1,0 child 52 0,1 \\\n"
            "    state Mix direct normalized on child 50 A child 52 Speed \\\n"
            "    transition Raise Mix exit-time 1\n";
        std::vector<UInt8> bytes;
        std::string error;
        ASSERT_TRUE(Build(text, bytes, error)) << error;
        file = new SerializedFile();
        ASSERT_EQ(file->OpenForReading(std::make_unique<OwningMemoryCacheReader>(bytes), 0), kSerializedFileOpened);
        controller = ReadBack<AnimatorController>(*file, 53);
        constant = controller->GetControllerConstant();
        ASSERT_NE(constant, nullptr);
    }
    void TearDown() override
    {
        // Lets go of the controller before the file. The constant was obtained from the
        // controller, so it must not be used from here on.
        controller.reset();
        if (file != nullptr)
            file->Release();
    }
    // Node 0 of a state's first blend tree is the tree's root, and the remaining nodes are reached
    // through its child indices. Root(1, 2), for example, is the root of Turn, the third state of
    // the Arms layer. Neither index is checked, so callers pass states that the description names.
    const torvane::BlendTreeNodeConstant& Root(size_t machine, size_t state) const
    {
        return *constant->m_StateMachineArray[machine]->m_StateConstantArray[state]->m_BlendTreeConstantArray[0]
                    ->m_NodeArray[0];
    }
    // The engine's child weights of a 2D root at (x, y).
    std::vector<float> Weights(const torvane::BlendTreeNodeConstant& node, float x, float y) const
    {
        torvane::memory::TorvaneAllocator allocator(kMemAnimation);
        torvane::BlendTreeWorkspace* workspace = torvane::CreateBlendTreeWorkspace(8, allocator);
        // Room for one weight per child, since the engine writes through the bare pointer passed
        // below. The weights come out in the order of the children on the line. A 1D root can be
        // passed as well, with any y, as OneDimensionalTreeBlendsByItsThresholds does.
        std::vector<float> weights(node.m_ChildIndices.size());
        torvane::ComputeBlendTreeChildWeights(node, *workspace, weights.data(), x, y);
        torvane::DestroyBlendTreeWorkspace(workspace, allocator);
        return weights;
    }
    SerializedFile* file = nullptr;
    // Kept as a member so that the controller outlives the pointer taken from it, for as long as a
    // test runs.
    std::unique_ptr<AnimatorController, Deleter> controller;
    const torvane::ControllerConstant* constant = nullptr;
};

// Each layer runs a state machine of its own, named after it, with its
// weight and blending; the base layer is laid at full weight, overriding.
TEST_P(DescribedBlendTest, LayersHoldTheirMachinesWeightsAndBlending)
{
    // Layers and state machines pair up one to one here, and each layer names its machine by
    // index. The sizes are asserted first because what follows indexes both arrays.
    ASSERT_EQ(constant->m_LayerArray.size(), 2u);
    ASSERT_EQ(constant->m_StateMachineArray.size(), 2u);
    const torvane::LayerConstant& base = *constant->m_LayerArray[0];
    const torvane::LayerConstant& arms = *constant->m_LayerArray[1];
    EXPECT_EQ(base.m_StateMachineIndex, 0u);
    EXPECT_FLOAT_EQ(base.m_DefaultWeight, 1.0f);
    EXPECT_EQ(base.m_LayerBlendingMode, torvane::kLayerBlendingOverride);
    EXPECT_EQ(arms.m_StateMachineIndex, 1u);
    EXPECT_FLOAT_EQ(arms.m_DefaultWeight, 0.4f);
    EXPECT_EQ(arms.m_LayerBlendingMode, torvane::kLayerBlendingAdditive);
    EXPECT_EQ(controller->StringFromID(CRC32OfText("Arms.Mix")), "Arms.Mix");
    const torvane::StateMachineConstant& second = *constant->m_StateMachineArray[1];
    ASSERT_EQ(second.m_StateConstantArray.size(), 4u);
    // The first state named in a layer is where its machine starts, Raise for Arms.
    EXPECT_EQ(second.m_DefaultState, 0u);
    // Transitions stay inside their layer: Raise (0) to Mix (3).
    ASSERT_EQ(second.m_StateConstantArray[0]->m_TransitionConstantArray.size(), 1u);
    // The destination is an index within the machine that holds the transition. Mix is the fourth
    // state of Arms, so it is 3, even though Walk and Aim precede it on the line.
    EXPECT_EQ(second.m_StateConstantArray[0]->m_TransitionConstantArray[0]->m_DestinationState, 3u);
    const torvane::StateConstant& walk = *constant->m_StateMachineArray[0]->m_StateConstantArray[0];
    ASSERT_EQ(walk.m_TransitionConstantArray.size(), 1u);
    EXPECT_EQ(walk.m_TransitionConstantArray[0]->m_DestinationState, 1u);
    // The clip list: the clips in order of first use over the layers.
    const AnimationClipVector& clips = controller->GetAnimationClipList();
    // Walk brings in 50 and 51 and Aim adds 52. The Arms states reuse these three, so a clip with
    // several uses still has one entry.
    ASSERT_EQ(clips.size(), 3u);
    EXPECT_EQ(clips[0].GetInstanceID(), 50);
    EXPECT_EQ(clips[2].GetInstanceID(), 52);
}

// A 1D tree: its root blends by the parameter's ID, one leaf per child
// (clip-list index, playing at its own pace), the thresholds in order; the
// engine's weights between and beyond them.
TEST_P(DescribedBlendTest, OneDimensionalTreeBlendsByItsThresholds)
{
    const torvane::StateConstant& walk = *constant->m_StateMachineArray[0]->m_StateConstantArray[0];
    EXPECT_FLOAT_EQ(walk.m_Speed, 1.5f);
    const torvane::BlendTreeConstant& tree = *walk.m_BlendTreeConstantArray[0];
    // One root and two leaves. The root's child indices point into this same node array, and each
    // leaf then points on to a clip.
    ASSERT_EQ(tree.m_NodeArray.size(), 3u);
    const torvane::BlendTreeNodeConstant& root = *tree.m_NodeArray[0];
    EXPECT_EQ(root.m_BlendType, UInt32(torvane::kBlendTreeSimple1D));
    EXPECT_EQ(root.m_BlendEventID, CRC32OfText("Speed"));
    ASSERT_EQ(root.m_ChildIndices.size(), 2u);
    ASSERT_EQ(root.m_Blend1dData->m_ChildThresholdArray.size(), 2u);
    EXPECT_FLOAT_EQ(root.m_Blend1dData->m_ChildThresholdArray[1], 2.0f);
    for (UInt32 i = 0; i < 2; ++i)
    {
        const torvane::BlendTreeNodeConstant& leaf = *tree.m_NodeArray[root.m_ChildIndices[i]];
        // A leaf names its clip by position in the controller's clip list, not by local ID: leaf 0
        // means clip 50 and leaf 1 means clip 51. Reordering that list would make the leaves play
        // other clips.
        EXPECT_EQ(leaf.m_ClipID, i);
        EXPECT_FLOAT_EQ(leaf.m_Duration, 1.0f);
    }
    // The thresholds are 0 and 2. An input of 0.5 is a quarter of the way, so the right child gets
    // 0.25 and the left 0.75. Inputs of -1 and 5 lie outside the range and give the nearest child
    // the whole weight instead of extrapolating.
    const struct
    {
        float x, left, right;
    } cases[] = {{0.5f, 0.75f, 0.25f}, {-1.0f, 1.0f, 0.0f}, {5.0f, 0.0f, 1.0f}};
    for (const auto& c : cases)
    {
        const std::vector<float> w = Weights(root, c.x, 0.0f);
        EXPECT_NEAR(w[0], c.left, 1e-6f) << c.x;
        EXPECT_NEAR(w[1], c.right, 1e-6f) << c.x;
    }
}

// The 2D trees: the children's points with the pair data derived from them
// give, through the engine's own weights, the whole weight to a child whose
// point the input reaches and the gradient bands' shares between children.
TEST_P(DescribedBlendTest, PlaneTreesWeighTheirChildrenByPosition)
{
    // The three roots cover the three kinds of 2D tree: Aim is state 1 of the base layer, Steer
    // and Turn are states 1 and 2 of Arms.
    const torvane::BlendTreeNodeConstant& aim = Root(0, 1);
    const torvane::BlendTreeNodeConstant& steer = Root(1, 1);
    const torvane::BlendTreeNodeConstant& turn = Root(1, 2);
    EXPECT_EQ(aim.m_BlendType, UInt32(torvane::kBlendTreeFreeformCartesian2D));
    EXPECT_EQ(steer.m_BlendType, UInt32(torvane::kBlendTreeFreeformDirectional2D));
    EXPECT_EQ(turn.m_BlendType, UInt32(torvane::kBlendTreeSimpleDirectional2D));
    EXPECT_EQ(aim.m_BlendEventID, CRC32OfText("X"));
    EXPECT_EQ(aim.m_BlendEventYID, CRC32OfText("Y"));
    ASSERT_EQ(aim.m_Blend2dData->m_ChildPositionArray.size(), 3u);
    EXPECT_FLOAT_EQ(aim.m_Blend2dData->m_ChildPositionArray[2].y, 1.0f);
    // For Aim at (0.6, 0.4), a child's raw weight is the least of 1 minus how far the input has
    // gone toward each other child. The child at (0, 0) gets min(0.4, 0.6) = 0.4, the one at (1,
    // 0) min(0.6, 0.6) = 0.6 and the one at (0, 1) min(0.4, 0.4) = 0.4. Dividing by their sum of
    // 1.4 gives 2/7, 3/7 and 2/7. Turn at (0.6, 0.6) points midway between its two directions, so
    // each child gets half.
    const struct
    {
        const torvane::BlendTreeNodeConstant* node;
        float x, y;
        // One weight per child, not per clip. Steer plays clip 51 both at (1, 0) and at (-1, 0),
        // and the input (-1, 0) must raise the fourth entry and leave the second at 0.
        std::vector<float> weights;
    } cases[] = {
        {&aim, 0.0f, 0.0f, {1, 0, 0}},
        {&aim, 1.0f, 0.0f, {0, 1, 0}},
        {&aim, 0.5f, 0.0f, {0.5f, 0.5f, 0}},
        {&aim, 0.0f, 0.5f, {0.5f, 0, 0.5f}},
        // Inside: (0.4, 0.6, 0.4) before they are normalized, the child at
        // (1, 0) held by its band toward (0, 1) as much as toward (0, 0).
        {&aim, 0.6f, 0.4f, {2.0f / 7.0f, 3.0f / 7.0f, 2.0f / 7.0f}},
        {&steer, 0.0f, 0.0f, {1, 0, 0, 0}},
        {&steer, 0.0f, 1.0f, {0, 0, 1, 0}},
        {&steer, -1.0f, 0.0f, {0, 0, 0, 1}},
        {&steer, 0.5f, 0.0f, {0.5f, 0.5f, 0, 0}},
        {&turn, 0.6f, 0.6f, {0.5f, 0.5f}},
        {&turn, 0.0f, 1.0f, {0, 1}},
    };
    for (const auto& c : cases)
    {
        const std::vector<float> w = Weights(*c.node, c.x, c.y);
        // Stops before the loop when the counts differ, because the loop indexes both vectors with
        // one counter.
        ASSERT_EQ(w.size(), c.weights.size());
        for (size_t i = 0; i < w.size(); ++i)
            EXPECT_NEAR(w[i], c.weights[i], 1e-4f) << c.x << ", " << c.y << " child " << i;
    }
}

// A direct tree weighs each child by its own float parameter, normalized
// when the line says so.
TEST_P(DescribedBlendTest, DirectTreeNamesAParameterPerChild)
{
    // Unlike the other kinds, whose root blends by one or two parameters, a direct tree keeps a
    // list of parameter hashes in step with its children: clip 50 goes with A and clip 52 with
    // Speed.
    const torvane::BlendTreeNodeConstant& mix = Root(1, 3);
    EXPECT_EQ(mix.m_BlendType, UInt32(torvane::kBlendTreeDirect));
    const torvane::BlendDirectDataConstant& direct = *mix.m_BlendDirectData;
    ASSERT_EQ(direct.m_ChildBlendEventIDArray.size(), 2u);
    EXPECT_EQ(direct.m_ChildBlendEventIDArray[0], CRC32OfText("A"));
    EXPECT_EQ(direct.m_ChildBlendEventIDArray[1], CRC32OfText("Speed"));
    EXPECT_TRUE(direct.m_NormalizedBlendValues);
}
// Same naming as the suite above, so a failure tells which byte order it came from.
INSTANTIATE_TEST_SUITE_P(ByteOrders, DescribedBlendTest, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "BigEndian" : "LittleEndian"; });
} // namespace describedanimationtest

// Runs each line through the same Build as the good descriptions and compares the start of the
// message. The expected texts pin the line number and also which complaint wins when a line has
// more than one thing wrong with it.
TEST(DescribedAnimation, BadLinesNameTheLine)
{
    // Several controller cases play clip 50 without a clip line and still expect a complaint about
    // a transition, a parameter or a layer. That fixes the order of the checks: whether a played
    // clip exists is looked at after those. Where clip 50 alone is at stake, the message says it
    // is no clip line; where 50 exists and 51 does not, it names 51.
    const struct
    {
        std::string text;
        // A prefix of the message, which may stop partway through a sentence, as the "is no state
        // of layer 'Base'" case does. Wording after that point may change without breaking the
        // test.
        std::string error;
    } cases[] = {
        {"clip 50", "line 2: clip needs: local ID, name"},
        {"clip 50 A length 0", "line 2: clip option length has a bad value (seconds above 0)"},
        {"clip 50 A loop maybe", "line 2: clip option loop has a bad value (on or off)"},
        {"clip 50 A position Cube 0,1,2", "line 2: clip option position has a bad value (a path, then keys <t>,<x>,<y>,<z>, their times from 0 rising)"},
        {"clip 50 A position Cube 0.5,0,0,0 0.5,1,0,0", "line 2: clip option position has a bad value (a path, then keys <t>,<x>,<y>,<z>, their times from 0 rising)"},
        {"clip 50 A turn Cube w 0,0", "line 2: clip option turn has a bad value (a path, x, y or z, then keys <t>,<degrees>, their times from 0 rising)"},
        {"clip 50 A speed 2", "line 2: clip has no option 'speed'"},
        {"clip 50 A material Quad 0,1", "line 2: clip option material has a bad value (a path and a property, then keys <t>,<value>, their times from 0 rising)"},
        {"clip 50 A muscle 155 0,1", "line 2: clip option muscle has a bad value (an attribute 0..154, then keys <t>,<value>, their times from 0 rising)"},
        {"clip 50 A event 1", "line 2: clip option event has a bad value (<t> <function> [float <v>|int <n>|string <text>], the events in time order)"},
        {"clip 50 A event 1 OnStep int x", "line 2: clip option event has a bad value (<t> <function> [float <v>|int <n>|string <text>], the events in time order)"},
        {"clip 50 A event 1 OnStep event 0.5 OnStep", "line 2: clip option event has a bad value (<t> <function> [float <v>|int <n>|string <text>], the events in time order)"},
        {"clip 50 A root-motion Cube root-motion Cube", "line 2: clip option root-motion has a bad value (one path, given once)"},
        {"clip 50 A legacy on muscle 42 0,1", "line 2: a legacy clip takes position and turn curves and events"},
        {"clip 50 A material Quad _EmissionColor.b 0,1",
         "line 2: clip 'A': '_EmissionColor.b' is no material property a renderer animates"},
        {"avatar 52 Rig", "line 2: avatar needs: local ID, name, root node"},
        {"avatar 52 Rig Root node Arm Hand 0,0,0", "line 2: avatar option node has a bad value"},
        {"avatar 52 Rig Root bone -1 Root", "line 2: avatar option bone has a bad value"},
        {"avatar 52 Rig Root bone 24 Root", "line 2: avatar 'Rig': human bone 24 is not one of 0..23"},
        {"avatar 52 Rig Root node Hips Root 0,1,0 bone 0 Hipz",
         "line 2: avatar bone 0 names 'Hipz', which is no node of the avatar (give its node line before the bone)"},
        {"avatar 52 Rig Root node Hips Root 0,1,0 node Leg Hips 0,-1,0 bone 0 Hips bone 0 Leg",
         "line 2: avatar 'Rig': human bone 0 (Hips) is mapped twice, to 'Hips' and 'Leg'"},
        {"avatar 52 Rig Root node Hips Root 0,1,0 bone 0 Hips bone 7 Hips",
         "line 2: avatar 'Rig': node 'Hips' is mapped to two human bones, 0 (Hips) and 7 (Spine)"},
        {"avatar 52 Rig Root node Hips Root 0,1,0 node Leg Hips 0,-1,0 bone 1 Leg",
         "line 2: avatar 'Rig': a humanoid needs its hips: map bone 0 (Hips) to the node its legs and spine hang from"},
        {"avatar 52 Rig Root node Arm", "line 2: avatar option node lacks its values"},
        {"controller 53 C", "line 2: controller 'C' has no state"},
        {"controller 53 C state Idle 50 state Idle 50", "line 2: controller option state has a bad value"},
        {"controller 53 C state Idle 50 transition Idle Run",
         "line 2: controller 'C': transition Idle Run: 'Run' is no state of layer 'Base' (states are named before "
         "their transitions"},
        {"controller 53 C state Idle 50 transition Idle Idle when Go if 0",
         "line 2: controller 'C': transition Idle Idle tests 'Go', which is no parameter of the controller"},
        {"controller 53 C parameter Go trigger 0 state Idle 50 transition Idle Idle when Go is 0",
         "line 2: controller option when has a bad value"},
        {"controller 53 C parameter S float 0 state Idle 50 transition Idle Idle when S if 0",
         "line 2: controller 'C': transition Idle Idle tests float parameter 'S' by if, which never holds: if and "
         "if-not test a bool or trigger (a float takes greater or less)"},
        {"controller 53 C parameter S float 0 state Idle 50 transition Idle Idle when S equals 1",
         "line 2: controller 'C': transition Idle Idle tests float parameter 'S' by equals, which never holds: "
         "equals and not-equal test an integer"},
        {"controller 53 C parameter Go trigger 0 state Idle 50 transition Idle Idle when Go greater 0",
         "line 2: controller 'C': transition Idle Idle tests trigger parameter 'Go' by greater, which never holds: "
         "greater and less test a float or integer (a bool or trigger takes if or if-not)"},
        {"controller 53 C parameter On bool 0 state Idle 50 transition Idle Idle when On not-equal 0",
         "line 2: controller 'C': transition Idle Idle tests bool parameter 'On' by not-equal"},
        {"controller 53 C parameter Go vector 0 state Idle 50", "line 2: controller option parameter has a bad value"},
        {"controller 53 C parameter Go trigger state Idle 50",
         "line 2: controller 'C': parameter 'Go' needs its default after its kind, a number ('state' is none; a bool "
         "or trigger takes 0 or 1)"},
        {"controller 53 C state Idle 50 blend x", "line 2: controller has no option 'blend'"},
        {"controller 53 C state Walk blend Speed child 50 0",
         "line 2: controller 'C': state 'Walk' blends by 'Speed', which is no parameter of the controller"},
        {"controller 53 C parameter Go bool 0 state Walk blend Go child 50 0",
         "line 2: controller 'C': state 'Walk' blends by 'Go', which is not a float parameter"},
        {"controller 53 C parameter X float 0 parameter Go int 0 state Aim blend2d freeform-cartesian X Go",
         "line 2: controller 'C': state 'Aim' blends by 'Go', which is not a float parameter"},
        {"controller 53 C parameter X float 0 state Aim blend2d radial X X", "line 2: controller option state has a bad value"},
        {"controller 53 C parameter Speed float 0 state Walk blend Speed",
         "line 2: controller 'C': state 'Walk' blends no child"},
        {"controller 53 C parameter Speed float 0 state Walk blend Speed child 50 1 child 51 0",
         "line 2: controller 'C': state 'Walk': child thresholds rise"},
        {"controller 53 C parameter X float 0 state Aim blend2d freeform-directional X X child 50 0,1 child 51 0,1",
         "line 2: controller 'C': state 'Aim': two children at 0,1"},
        {"controller 53 C parameter X float 0 state Aim blend2d simple-directional X X child 50 1",
         "line 2: controller option child has a bad value"},
        {"controller 53 C state Mix direct child 50 Weight",
         "line 2: controller 'C': state 'Mix' weighs a child by 'Weight', which is no parameter"},
        {"controller 53 C state Idle 50 child 51 0", "line 2: controller 'C': child follows a state that plays a blend tree"},
        {"controller 53 C state Idle 50 normalized on", "line 2: controller option normalized has a bad value"},
        {"controller 53 C parameter Speed float 0 state Walk blend Speed child 50 0 child 51 1\nclip 50 A length 1",
         "line 2: controller 'C': state 'Walk' plays 51, which is no clip line"},
        {"controller 53 C state Idle 50 weight 0.5", "line 2: controller option weight has a bad value"},
        {"controller 53 C state Idle 50 layer Arms weight 2 state Up 50", "line 2: controller option weight has a bad value"},
        {"controller 53 C state Idle 50 layer Arms blending multiply state Up 50",
         "line 2: controller option blending has a bad value"},
        {"controller 53 C state Idle 50 layer Base state Up 50", "line 2: controller option layer has a bad value"},
        {"controller 53 C state Idle 50 layer Arms", "line 2: controller 'C': layer 'Arms' has no state"},
        {"controller 53 C state Idle 50 layer Arms state Up 50 transition Up Idle",
         "line 2: controller 'C': transition Up Idle: 'Idle' is no state of layer 'Arms'"},
        {"controller 53 C state Idle 50", "line 2: controller 'C': state 'Idle' plays 50, which is no clip line"},
        {"clip 50 A length 1\nclip 50 B length 1", "line 3: local ID 50 is used twice in file 'f'"},
    };
    for (const auto& c : cases)
    {
        std::vector<UInt8> bytes;
        std::string error;
        EXPECT_FALSE(describedanimationtest::Build("file f\n" + c.text + "\n", bytes, error)) << c.text;
        // rfind with position 0 tries a match at the very start and nowhere else, so 0 means that
        // error begins with the expected text. Any other outcome, an empty error included, gives
        // npos and fails.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.text << "\n" << error;
    }
}

// Every test a condition can make of each kind of parameter still builds:
// the refusals above are of the pairs the engine never finds true.
TEST(DescribedAnimation, ConditionsThatFitTheirParameterBuild)
{
    // The ten pairs that fit: a float takes greater and less, an integer those two and also equals
    // and not-equal, and a bool or trigger takes if and if-not. The last two still need a number
    // after the test word, written here as 0.
    const char* const cases[] = {
        "F greater 0.5", "F less 0.5", "I greater 1", "I less 1", "I equals 2", "I not-equal 2",
        "B if 0",        "B if-not 0", "T if 0",      "T if-not 0",
    };
    for (const char* condition : cases)
    {
        std::vector<UInt8> bytes;
        std::string error;
        // One controller declares a parameter of each kind, so just the condition differs between
        // cases. Both states play clip 50, which is allowed, and its clip line is there because a
        // missing clip would be refused as well.
        EXPECT_TRUE(describedanimationtest::Build(
            std::string("file f\nclip 50 A length 1\ncontroller 53 C parameter F float 0 parameter I int 0 "
                        "parameter B bool 0 parameter T trigger 0 state Idle 50 state Run 50 "
                        "transition Idle Run when ") + condition + "\n",
            bytes, error))
            << condition << ": " << error;
    }
}

// Parsing needs no writers, so the description is accepted first, and the refusal comes from
// building it with the default context. The whole message is compared here, not a prefix.
TEST(DescribedAnimation, WithoutTheCommandsWritersTheLinesAreRefused)
{
    DataDescription description;
    std::string error;
    ASSERT_TRUE(ParseDataDescription("file f\nclip 50 A length 1\n", description, error)) << error;
    std::vector<UInt8> bytes;
    EXPECT_FALSE(BuildDescribedFile(description.files[0], bytes, error));
    EXPECT_EQ(error, "line 2: clip 'A': clip lines need the data builder command, which compiles animation assets");
}

namespace describedhumanoidtest
{
using namespace torvane;
using math::float4;

// A humanoid as the manual's avatar line maps it: the character faces +z,
// its left at -x, in a T-pose with the hips at 1.
const char* const kHumanoid =
    "file assets\n"
    "avatar 60 Body Hero node Hips Hero 0,1,0 \\\n"
    "  node LeftUpperLeg Hips -0.1,-0.05,0 node LeftLowerLeg LeftUpperLeg 0,-0.45,0 \\\n"
    "  node LeftFoot LeftLowerLeg 0,-0.42,0 node RightUpperLeg Hips 0.1,-0.05,0 \\\n"
    "  node RightLowerLeg RightUpperLeg 0,-0.45,0 node RightFoot RightLowerLeg 0,-0.42,0 \\\n"
    "  node Spine Hips 0,0.1,0 node Chest Spine 0,0.2,0 node Neck Chest 0,0.2,0 node Head Neck 0,0.1,0 \\\n"
    "  node LeftUpperArm Chest -0.18,0.15,0 node LeftLowerArm LeftUpperArm -0.27,0,0 \\\n"
    "  node LeftHand LeftLowerArm -0.25,0,0 node RightUpperArm Chest 0.18,0.15,0 \\\n"
    "  node RightLowerArm RightUpperArm 0.27,0,0 node RightHand RightLowerArm 0.25,0,0 \\\n"
    "  node Prop Hero 0.5,0,0 \\\n"
    "  bone 0 Hips bone 1 LeftUpperLeg bone 3 LeftLowerLeg bone 5 LeftFoot bone 2 RightUpperLeg \\\n"
    "  bone 4 RightLowerLeg bone 6 RightFoot bone 7 Spine bone 8 Chest bone 9 Neck bone 10 Head \\\n"
    "  bone 13 LeftUpperArm bone 15 LeftLowerArm bone 17 LeftHand bone 14 RightUpperArm \\\n"
    "  bone 16 RightLowerArm bone 18 RightHand\n"
    "clip 61 Stand length 1 muscle 78 0,0 1,0\n"
    "controller 62 Moves state Stand 61 layer Arms weight 0.5 state Wave 61\n";

class DescribedHumanoidTest : public testing::Test
{
protected:
    // The steps depend on each other. The avatar is read first, IsHuman is asserted before the
    // human part is taken from its asset, and the two poses are made from that human's skeleton so
    // that they have a slot for each of its nodes.
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(describedanimationtest::Build(kHumanoid, bytes, error)) << error;
        file = new SerializedFile();
        ASSERT_EQ(file->OpenForReading(std::make_unique<OwningMemoryCacheReader>(bytes), 0), kSerializedFileOpened);
        avatar = describedanimationtest::ReadBack<Avatar>(*file, 60);
        ASSERT_NE(avatar->GetAsset(), nullptr);
        ASSERT_TRUE(avatar->IsHuman());
        human = avatar->GetAsset()->m_Human.Get();
        local = CreateSkeletonPose(*human->m_Skeleton, heap);
        global = CreateSkeletonPose(*human->m_Skeleton, heap);
    }
    void TearDown() override
    {
        // Both poses go back to the heap that made them. They are destroyed here by hand because a
        // SkeletonPose is held by plain pointer.
        DestroySkeletonPose(local, heap);
        DestroySkeletonPose(global, heap);
        if (file != nullptr)
            file->Release();
    }
    // Global positions of the human bones for a pose of these muscles
    // (body muscle index, value) with the body at its standing height.
    void Pose(std::initializer_list<std::pair<int, float>> muscles)
    {
        // Poses the body in two steps: the muscles become local bone transforms, then these are
        // chained down the skeleton into the global pose that At reads. Muscles not listed keep
        // HumanPose's initial value, and Pose({}) is expected to give the rig's own stance. The
        // output pose is required by the call but not read.
        HumanPose pose, output;
        pose.m_RootX.t = float4{0.0f, 1.0f, 0.0f, 0.0f};
        // The index is that of the body muscle in m_DoFArray. It is not the attribute number of a
        // clip line's muscle option, where 42 is the first body muscle.
        for (const auto& [muscle, value] : muscles)
            pose.m_DoFArray[size_t(muscle)] = value;
        HumanPoseToSkeletonPose(*human, pose, nullptr, math::xform(), output, *local, *global);
        // Without this step the global pose would not follow from the local one just computed, and
        // At would read positions that belong to another pose.
        SkeletonPoseLocalToGlobal(*human->m_Skeleton, *local, *global);
    }
    // Goes from the human bone number to the skeleton node that plays it, then to that node's
    // global position. The bone has to be one that the avatar line maps. The reference points into
    // the shared global pose, so the next call of Pose changes what it shows.
    const float4& At(int bone) const { return global->m_X[size_t(human->m_HumanBoneIndex[size_t(bone)])].t; }

    std::vector<UInt8> bytes;
    SerializedFile* file = nullptr;
    std::unique_ptr<Avatar, describedanimationtest::Deleter> avatar;
    // Points into the avatar's asset, so it is good for as long as the avatar member holds that
    // avatar.
    const Human* human = nullptr;
    memory::TorvaneAllocator heap{kMemAnimation};
    // The local and global poses are reused by each call of Pose, so a test may call it
    // repeatedly, as the muscle test does, but must read its positions before the next call.
    SkeletonPose* local = nullptr;
    SkeletonPose* global = nullptr;
};

// A layer without a mask moves the whole humanoid: an empty body mask would
// keep every muscle of its clips from the pose.
TEST_F(DescribedHumanoidTest, LayersMoveTheWholeBody)
{
    auto controller = describedanimationtest::ReadBack<AnimatorController>(*file, 62);
    const ControllerConstant* constant = controller->GetControllerConstant();
    ASSERT_NE(constant, nullptr);
    ASSERT_EQ(constant->m_LayerArray.size(), 2u);
    // The mask is three words, compared one by one. Both layers have to match: the base layer,
    // which the line does not name, and Arms with its weight of 0.5. Neither is given a mask on
    // the line.
    const HumanPoseMask full = FullHumanPoseMask();
    for (UInt32 layer = 0; layer < 2; ++layer)
    {
        const HumanPoseMask& mask = constant->m_LayerArray[layer]->m_BodyMask;
        EXPECT_EQ(mask.word0, full.word0) << layer;
        EXPECT_EQ(mask.word1, full.word1) << layer;
        EXPECT_EQ(mask.word2, full.word2) << layer;
    }
}

// The human skeleton is the bones and the root above them (the prop beside
// them stays the rig's), and the body standing at height 1 with no muscle
// puts every bone where the rig has it.
TEST_F(DescribedHumanoidTest, TheStandingBodyIsTheRigsPose)
{
    // Seventeen mapped bones and Hero above them make 18. Prop hangs from Hero but is neither a
    // bone nor above one, so counting it would give 19.
    EXPECT_EQ(human->m_Skeleton->GetNodeCount(), 18u);
    Pose({});
    // The positions are sums of the node offsets down each chain. The left foot's height is 1 -
    // 0.05 - 0.45 - 0.42 = 0.08, the head's 1 + 0.1 + 0.2 + 0.2 + 0.1 = 1.6, and the left hand's x
    // is -0.18 - 0.27 - 0.25 = -0.7 at height 1 + 0.1 + 0.2 + 0.15 = 1.45.
    const struct
    {
        int bone;
        float4 rig;
    } bones[] = {{human::kHips, {0, 1, 0, 0}},           {human::kLeftFoot, {-0.1f, 0.08f, 0, 0}},
                 {human::kRightFoot, {0.1f, 0.08f, 0, 0}}, {human::kHead, {0, 1.6f, 0, 0}},
                 {human::kLeftHand, {-0.7f, 1.45f, 0, 0}}, {human::kRightHand, {0.7f, 1.45f, 0, 0}}};
    // Steps through x, y and z as consecutive floats starting at x. The fourth lane carries no
    // position and is left out.
    for (const auto& b : bones)
        for (int lane = 0; lane < 3; ++lane)
            EXPECT_NEAR((&At(b.bone).x)[lane], (&b.rig.x)[lane], 1e-4f) << b.bone << " lane " << lane;
}

// Each muscle turns its bone in the body's own directions, the name read
// from -1 to 1, a muscle of 1 a quarter turn; the left side mirrors the
// right.
TEST_F(DescribedHumanoidTest, MusclesTurnTheBonesTheWayTheirNamesSay)
{
    using namespace human;
    // A muscle is judged by where the next bone down the chain ends up. The left upper leg hangs
    // straight down at rest, so a quarter turn back puts the knee at (0, 0, -1) from the hip
    // joint, and a quarter turn outward at (-1, 0, 0). The same value on the right leg gives (1,
    // 0, 0), which is the mirroring of the two sides.
    const struct
    {
        const char* what;
        int muscle;
        float value;
        int bone, from;  // the tip bone and the bone it turns about
        float4 direction; // where the tip then lies from that bone, in the hips' frame
    } cases[] = {
        {"left upper leg front-back 1: straight back", 18, 1.0f, kLeftLowerLeg, kLeftUpperLeg, {0, 0, -1, 0}},
        {"right upper leg front-back -1: straight to the front", 26, -1.0f, kRightLowerLeg, kRightUpperLeg, {0, 0, 1, 0}},
        {"left upper leg in-out 1: out to the left", 19, 1.0f, kLeftLowerLeg, kLeftUpperLeg, {-1, 0, 0, 0}},
        {"right upper leg in-out 1: out to the right", 27, 1.0f, kRightLowerLeg, kRightUpperLeg, {1, 0, 0, 0}},
        {"left lower leg stretch -1: the knee bent, the foot behind", 21, -1.0f, kLeftFoot, kLeftLowerLeg, {0, 0, -1, 0}},
        {"left arm down-up -1: the arm down", 36, -1.0f, kLeftLowerArm, kLeftUpperArm, {0, -1, 0, 0}},
        {"right arm down-up 1: the arm up", 45, 1.0f, kRightLowerArm, kRightUpperArm, {0, 1, 0, 0}},
        {"right arm front-back -1: the arm to the front", 46, -1.0f, kRightLowerArm, kRightUpperArm, {0, 0, 1, 0}},
        {"left forearm stretch -1: the elbow bent, the hand in front", 39, -1.0f, kLeftHand, kLeftLowerArm, {0, 0, 1, 0}},
        {"spine front-back -1: bent forward", 0, -1.0f, kChest, kSpine, {0, 0, 1, 0}},
        {"spine left-right 1: bent to the right", 1, 1.0f, kChest, kSpine, {1, 0, 0, 0}},
    };
    for (const auto& c : cases)
    {
        // Adds the case's description to any failure in this pass, since the three EXPECTs below
        // would otherwise show bare numbers.
        SCOPED_TRACE(c.what);
        Pose({{c.muscle, c.value}});
        // In the hips' frame: the body's own turn (kept upright as a whole
        // when the spine bends) is not the muscle's.
        const float4 hips = global->m_X[size_t(human->m_HumanBoneIndex[kHips])].q;
        // The difference of two global positions is turned by the inverse of the hips' rotation
        // and scaled to length 1. Bone lengths such as the 0.45 of the upper leg or the 0.2 from
        // spine to chest drop out, and the result can be compared with a plain direction.
        const float4 toward = math::Normalize3(math::QuatMulVec(math::QuatConj(hips), At(c.bone) - At(c.from)));
        EXPECT_NEAR(toward.x, c.direction.x, 1e-3f);
        EXPECT_NEAR(toward.y, c.direction.y, 1e-3f);
        EXPECT_NEAR(toward.z, c.direction.z, 1e-3f);
    }
}
} // namespace describedhumanoidtest
