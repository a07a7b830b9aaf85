#pragma once
// Run-time workspaces of the animation evaluation: records sized for the
// clips a controller plays, made when an owner (a controller's clip binding
// set, an Animator) binds and freed when it unbinds.
//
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
#include "Runtime/Animation/Runtime/ClipSampling.h"
#include "Runtime/Animation/Runtime/ValueArray.h"

class AnimationClip;

namespace torvane
{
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
