#pragma once
// A controller compiler for tests and fixtures: nothing in the engine
// builds controllers, so tests build their constants here from a plain
// description: parameters with defaults, layers, state machines whose
// states play one clip or a one-dimensional, two-dimensional or direct blend tree,
// transitions with conditions, entry/exit selectors. Names become CRC-32
// IDs (a state's path and full path are "<machine>.<state>"), all listed in
// the returned name table; a state machine gets one motion set per layer
// that plays it. The stored size is the blob writer's image size.
//
// Threading: main thread.
#include <map>
#include <string>
#include <vector>

#include "Runtime/Animation/Runtime/Allocators.h"
#include "Runtime/Animation/Runtime/ControllerConstant.h"
#include "Runtime/Animation/Runtime/HumanPoseOperations.h"

namespace cliptest
{
struct ParameterSource
{
    std::string name;
    UInt32 type = torvane::kFloatType;
    float defaultValue = 0.0f; // a bool or trigger: non-zero is true
};

struct ConditionSource
{
    UInt32 mode = 1;
    std::string parameter;
    float threshold = 0.0f;
};

struct TransitionSource
{
    UInt32 destination = torvane::kNoDestination; // a state index, or 30000 + a selector
    std::vector<ConditionSource> conditions;
    float duration = 0.25f; // of blending: the source state's normalized time, or seconds when fixedDuration
    float exitTime = 0.9f;
    bool hasExitTime = false;
    bool fixedDuration = false;
};

// A state's motion: one clip, or a blend tree over clips.
struct MotionSource
{
    enum Kind
    {
        kClip,
        kBlend1D,
        kDirect,
        kNone,
        kSimpleDirectional2D,
        kFreeformDirectional2D,
        kFreeformCartesian2D,
    } kind = kClip;
    UInt32 clip = 0;
    float duration = 1.0f;
    std::string parameter{};                 // 1D: the blended parameter
    std::vector<UInt32> childClips{};        // blend trees: a leaf per clip
    std::vector<float> thresholds{};         // 1D
    std::vector<std::string> childParameters{}; // direct
    bool normalized = false;                 // direct
    // 2D: the y parameter (x is `parameter`) and a point per child in the
    // plane of the two. The pair data the weights are computed from is
    // derived from the points: the freeform kinds' gradient bands against
    // every other child.
    std::string parameterY{};
    std::vector<Vector2f> positions{};
};

struct StateSource
{
    std::string name;
    MotionSource motion;
    std::vector<TransitionSource> transitions{};
    float speed = 1.0f;
    float cycleOffset = 0.0f;
    // The parameters that scale its speed, mirror it and set its cycle
    // offset; empty for none.
    std::string speedParameter{};
    std::string mirrorParameter{};
    std::string cycleOffsetParameter{};
    bool ikOnFeet = false;
};

struct SelectorSource
{
    bool entry = true;
    std::string fullPath;
    std::vector<TransitionSource> transitions; // destination and conditions only
};

struct StateMachineSource
{
    std::string name;
    std::vector<StateSource> states;
    std::vector<TransitionSource> anyState{};
    std::vector<SelectorSource> selectors{};
    UInt32 defaultState = 0;
};

struct LayerSource
{
    UInt32 stateMachine = 0;
    UInt32 motionSet = 0; // above 0: synchronized with the layer owning the machine
    SInt32 blendingMode = torvane::kLayerBlendingOverride;
    float defaultWeight = 1.0f;
    bool syncedLayerAffectsTiming = false;
    // The humanoid parts the layer moves: a layer without a mask moves the
    // whole body (an empty mask would leave a humanoid standing in its
    // reference pose whatever its clips say).
    torvane::HumanPoseMask bodyMask = torvane::FullHumanPoseMask();
};

struct ControllerSource
{
    std::vector<ParameterSource> parameters;
    std::vector<LayerSource> layers;
    std::vector<StateMachineSource> stateMachines;
};

struct CompiledController
{
    torvane::ControllerConstant* constant = nullptr;
    UInt32 byteSize = 0;
    std::map<UInt32, std::string> names;
};

CompiledController CompileController(const ControllerSource& source, torvane::memory::ChainedAllocator& allocator);
} // namespace cliptest
