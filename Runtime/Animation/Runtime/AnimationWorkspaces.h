#pragma once
// Run-time workspaces of the animation evaluation: input, output and
// scratch records sized for an avatar, a controller and the clips it plays,
// made when an owner (an Animator, an animation playable, a controller's
// clip binding set) binds and freed when it unbinds.
//
//   AvatarEvalInput/Output/Workspace  per Animator: the time step and
//                           flags, the bound values, the skeleton pose, the
//                           motion output, the human poses, scratch poses;
//   PlayableEvalOutput      per animation playable: values, mask, motion
//                           output, human poses;
//   ControllerEvalInput/Workspace  per controller playable: per layer
//                           entries and goto requests, per state machine its
//                           workspace and output, per motion set its mixer
//                           and weight, the trigger bytes;
//   AnimationClipSet        the clip table of a clip binding set: per clip
//                           the maps from value slots to the clip's curves,
//                           the value slots, per-layer masks, the parameter
//                           map, the gravity-weight slot and whether any clip
//                           drives root motion;
//   AnimationClipSetMemory  per clip its sampling state and one sample
//                           buffer sized for the largest clip.
//
// Every create takes the allocator to use and every destroy the same one;
// a destroy given null does nothing; sub-records are freed before their
// record.
//
// Threading: made and freed on the main thread; read by evaluation jobs in
// between.
#include "Runtime/Animation/Runtime/AvatarConstant.h"
#include "Runtime/Animation/Runtime/ClipSampling.h"
#include "Runtime/Animation/Runtime/ControllerConstant.h"
#include "Runtime/Animation/Runtime/PlayableMotionOutput.h"
#include "Runtime/Animation/Runtime/Skeleton.h"
#include "Runtime/Animation/Runtime/StateMachineRecords.h"
#include "Runtime/Animation/Runtime/ValueArray.h"

class AnimationClip;

namespace torvane
{
struct AvatarEvalInput
{
    float timeStep = 0.0f;      // speed x delta time, or a recorded value in playback
    SInt32 targetIndex = -1;
    float factors[2] = {1.0f, 1.0f};
    bool stabilizeFeet = false;    // read by the foot stabilisation
    bool keepAuxiliaryPose = false;  // the auxiliary human pose is not handed to the graph
    bool animatorSetting = false;  // copied from the Animator before every evaluation
    bool feetPass = false;         // the IK pass's feet switch, set before every evaluation
};
// Given back with a plain Deallocate.
AvatarEvalInput* CreateAvatarEvalInput(const AvatarConstant& constant, memory::Allocator& allocator);

struct AvatarEvalOutput
{
    ValueArray* values = nullptr;     // filled in by the Animator after creation
    ValueArrayMask* mask = nullptr;   // likewise
    SkeletonPose* skeletonPose = nullptr;  // of the avatar skeleton
    PlayableMotionOutput* motion = nullptr;
    HumanPose* auxiliaryHumanPose = nullptr;
    HumanPose* humanPose = nullptr;
};
// A skeleton pose when the Animator has no transform hierarchy of its own
// or the avatar is human (and the avatar skeleton has nodes); a motion
// output for a human avatar, one with a root-motion node, or when asked;
// the two human poses for a human avatar.
AvatarEvalOutput* CreateAvatarEvalOutput(const AvatarConstant& constant, bool hasTransformHierarchy, bool withMotion,
                                         memory::Allocator& allocator);
void DestroyAvatarEvalOutput(AvatarEvalOutput* output, memory::Allocator& allocator);

struct AvatarEvalWorkspace
{
    SkeletonPose* humanPoses[3] = {};  // of the human skeleton; null unless human
    math::xform scratch;       // the avatar's transform after this evaluation's root motion
    bool flags[3] = {};        // indexed by AvatarPassFlag
};
// The pose pass's flags of an avatar workspace.
enum AvatarPassFlag
{
    kAvatarFirstPass = 0,        // no IK layer has run yet this frame
    kAvatarIKPending = 1,        // the human pose still has to become the skeleton pose
    kAvatarPoseWritePending = 2, // the pose still has to be written to the scene
};
AvatarEvalWorkspace* CreateAvatarEvalWorkspace(const AvatarConstant& constant, memory::Allocator& allocator);
void DestroyAvatarEvalWorkspace(AvatarEvalWorkspace* workspace, memory::Allocator& allocator);

struct PlayableEvalOutput
{
    ValueArray* values = nullptr;
    ValueArrayMask* mask = nullptr;
    PlayableMotionOutput* motion = nullptr;
    HumanPose* humanPose = nullptr;
    HumanPose* secondHumanPose = nullptr;
};
// Values and mask for the constant; a motion output with bit 0 of
// `kindFlags` or with human poses; a human pose, and a second one unless
// bit 0 of `layerFlags` is set.
PlayableEvalOutput* CreatePlayableEvalOutput(const ValueArrayConstant& values, UInt32 kindFlags, bool withHuman,
                                             UInt32 layerFlags, memory::Allocator& allocator);
void DestroyPlayableEvalOutput(PlayableEvalOutput* output, memory::Allocator& allocator);
// The source's values, then its mask, then the motion output (with the
// root-motion and human flags and the mask); with `withHuman` the human
// pose under the mask, and the second one when the source has one.
void CopyPlayableEvalOutput(PlayableEvalOutput& destination, const PlayableEvalOutput& source, bool rootMotion,
                            bool withHuman, const HumanPoseMask& humanMask);

struct ControllerEvalInput
{
    float speed = 1.0f;
    UInt64 words[2] = {};
    UInt32* layerEntries = nullptr;  // one zeroed entry per layer
};
ControllerEvalInput* CreateControllerEvalInput(const ControllerConstant& constant, memory::Allocator& allocator);
void DestroyControllerEvalInput(ControllerEvalInput* input, memory::Allocator& allocator);

// The controller's per-frame records, made in one go so that with a chained
// allocator the record and its small arrays share a few lines: a settled
// frame reads the record's first two lines (its first line, then the
// bools and the small arrays after the record) and the outputs right
// after them, no line of which depends on another's contents. Each state
// machine's workspace is given the trigger bytes, and its output its slice
// of `stateMixers`, once here: they hold for the workspace's life.
struct ControllerEvalWorkspace
{
    UInt32 stateMachineCount = 0;
    // Per layer, the weight the owner last gave its layer mixer's layer,
    // for the first `givenLayerWeightCount` layers (see the owner's
    // SetLayerMixerWeights); null without layers.
    UInt32 givenLayerWeightCount = 0;
    float* givenLayerWeights = nullptr;
    // Per state machine, side by side, each on a line of its own; null
    // without machines.
    StateMachineOutput* stateMachineOutputs = nullptr;
    // From the constant's layers: per state machine its main layer (the
    // first layer on its motion set 0; -1 for none: the update skips the
    // machine), and per motion set where its weight for the state
    // durations comes from (kMotionSetWeightOne, kMotionSetWeightZero, or
    // the layer whose weight it is); null without machines or motion sets.
    SInt32* mainLayers = nullptr;
    SInt32* motionSetWeightSources = nullptr;
    // One mixer per motion set (null until the owner builds its graph) and
    // the motion-set weights of the last update, both laid out machine by
    // machine; null without motion sets.
    PlayableHandle* stateMixers = nullptr;
    float* motionSetWeights = nullptr;
    GotoStateRequest* gotoRequests = nullptr;  // one per layer; null without layers

    bool motionSetWeightsKept = false;  // an update has set motionSetWeights
    // Some machine's output asks for the feet pass (ikOnFeet), as the last
    // update left them: the evaluation reads this, not every output.
    bool ikOnFeet = false;
    UInt32 motionSetCount = 0;  // over all state machines, the first machine's first
    StateMachineWorkspace** stateMachineWorkspaces = nullptr;  // per state machine
    UInt8* triggerBytes = nullptr;  // one per parameter of kind bool or trigger; null without any
    SInt32* motionSetIntegers = nullptr;  // sized by the largest motion set count; null for 0
};
static_assert(offsetof(ControllerEvalWorkspace, motionSetWeightsKept) == 64,
              "what a settled frame reads of the record's first line fills it");
constexpr SInt32 kMotionSetWeightOne = -1;   // the main layer's own motion set
constexpr SInt32 kMotionSetWeightZero = -2;  // no layer, or one whose timing does not count
// Where state machine `machine`'s motion sets start in a controller
// workspace's per-motion-set arrays (the counts of the machines before it).
UInt32 FirstMotionSet(const ControllerConstant& constant, UInt32 machine);
ControllerEvalWorkspace* CreateControllerEvalWorkspace(const ControllerConstant& constant,
                                                       memory::Allocator& allocator);
void DestroyControllerEvalWorkspace(ControllerEvalWorkspace* workspace, memory::Allocator& allocator);

// A record of two blob arrays (a count and an OffsetPtr each), as some of
// an Animator's binding records are: frees both arrays, then the record.
struct TwoArrayRecord
{
    OffsetPtrArray<UInt8> first;
    OffsetPtrArray<UInt8> second;
};
void DestroyTwoArrayRecord(TwoArrayRecord* record, memory::Allocator& allocator);

// The curve number of a value slot a clip does not animate.
constexpr UInt16 kNoClipCurve = 0xFFFF;

struct AnimationClipSetEntry
{
    const AnimationClip* clip = nullptr;  // null for a missing clip
    UInt32 curveCount = 0;                // the clip curves to evaluate
    // Per value slot of each kind, the clip curve of its first component
    // (kNoClipCurve for none); null for a clip that takes no part.
    UInt16* positionCurves = nullptr;
    UInt16* rotationCurves = nullptr;
    UInt16* scaleCurves = nullptr;
    UInt16* floatCurves = nullptr;
    UInt16* intCurves = nullptr;
    const void* objectReferenceMapping = nullptr;  // the clip's pptrCurveMapping
};

struct AnimationClipSet
{
    UInt32 layerCount = 0;
    UInt32 clipCount = 0;
    AnimationClipSetEntry* entries = nullptr;
    UInt32 parameterCount = 0;
    SInt32* parameterToFloatBinding = nullptr;  // per parameter, a float slot or -1
    ValueArrayConstant* values = nullptr;       // every value slot; owned
    ValueArrayMask** layerMasks = nullptr;      // per layer; owned, null until made
    SInt32 gravityWeightIndex = -1;
    SInt32 integerConstant = -1;                // 4 once built by a clip binding set
    UInt32 hasRootMotionCurves = 0;
};

// Zeroed entries, parameters mapped to -1, no values, null masks.
AnimationClipSet* CreateAnimationClipSet(UInt32 clipCount, UInt32 layerCount, UInt32 parameterCount,
                                         memory::Allocator& allocator);
void DestroyAnimationClipSet(AnimationClipSet* set, memory::Allocator& allocator);

struct AnimationClipSetMemory
{
    UInt32 clipCount = 0;
    ClipSamplingState** clipMemories = nullptr;  // per clip; null without a clip or muscle clip
    ClipSampleBuffer* outputBuffer = nullptr;    // sized for the largest clip
};

// Per entry with a clip that has a muscle clip, a sampling state for the
// entry's stored curve count (useStoredSizes) or the clip's own count.
AnimationClipSetMemory* CreateAnimationClipSetMemory(const AnimationClipSet& set, bool useStoredSizes,
                                                     memory::Allocator& allocator);
void DestroyAnimationClipSetMemory(AnimationClipSetMemory* memory, memory::Allocator& allocator);
} // namespace torvane
