#pragma once
// What an Animator's graph is evaluated into once its controller's bindings
// are bound to the hierarchy: the value slots of the evaluation (the clip
// binding set's float and object-reference slots, then the transform slots
// the binding kept, dropped constant transforms left out), a value array
// of their defaults, and per controller layer whether the layer's skeleton
// mask lets the root-motion bone through (a layer without mask does).
// The defaults are what the bound targets hold when the Animator binds
// (ReadDefaultValues): unanimated values keep them, and writing them back
// restores the scene.
//
// Ownership: everything from the allocator given to Create, given back by
// Destroy (null is ignored). The avatar, controller constant and clip set
// are referenced, not owned.
// Threading: made and freed on the main thread; read by evaluation jobs.
#include "Runtime/Animation/Animator/AnimatorBindingConstant.h"
#include "Runtime/Animation/Clips/ClipBindingSet.h"
#include "Runtime/Animation/Runtime/AvatarConstant.h"
#include "Runtime/Animation/Runtime/ControllerConstant.h"
#include "Runtime/Animation/Runtime/ValueArray.h"

struct AnimatorEvaluationWorkspace
{
    torvane::ValueArrayConstant* values = nullptr;
    torvane::ValueArray* defaultValues = nullptr;
    UInt32 layerCount = 0;
    bool* layerTakesRootMotion = nullptr;  // per controller layer; null without a controller constant
    const torvane::AvatarConstant* avatar = nullptr;
    const torvane::ControllerConstant* controller = nullptr;
    const torvane::AnimationClipSet* clipSet = nullptr;

    // Null when the set has no value slots or the allocator gives nothing.
    static AnimatorEvaluationWorkspace* Create(const ClipBindingSet& set, UInt32 keptTransformCount,
                                               const torvane::AvatarConstant& avatar,
                                               const torvane::ControllerConstant* controller,
                                               torvane::memory::Allocator& allocator);
    static void Destroy(AnimatorEvaluationWorkspace* workspace, torvane::memory::Allocator& allocator);
};

// Whether a layer with `mask` evaluates the root-motion bone of `avatar`:
// an empty mask lets everything through, else an element naming the bone
// must have a weight above 0.
bool LayerMaskTakesRootMotion(const torvane::SkeletonMask* mask, const torvane::AvatarConstant& avatar);

// The bound targets' current values into `defaults`: each bound transform
// target's local position (w 0), rotation or scale (w 1) at its kind's
// running index, each bound float target's value and each bound object
// reference's instance ID at its own index. Unbound targets keep theirs.
void ReadDefaultValues(const AnimatorBindingConstant& constant, torvane::ValueArray& defaults);
