#pragma once
// ClipBindingSet: the merged bindings of the clips a controller (or an
// Animator's plain clip list) plays. Every distinct animated property is
// listed once and given a slot in the runtime's value arrays (floats,
// object references as ints, transform positions, rotations and scales),
// and the AnimationClipSet beside it maps, for every clip, those slots to
// the clip's own curve numbers. Transform bindings that every clip holds
// at one constant value come after the animated ones, with their values,
// so an evaluation can stop at animatedTransformCount.
//
// Clips that are missing, have no muscle clip, or whose bindings need more
// curves than the muscle clip holds (or 65,535 and more, which 16-bit curve
// numbers cannot tell from "none") take no part: their entry has no maps.
//
// Ownership: everything comes from the allocator the caller passes and goes
// back to it with Destroy. The set keeps pointers to the clips and their
// object-reference mappings: an owner drops it when one of its clips
// changes or goes away.
// Threading: built and destroyed on the main thread; read-only in between.
#include <vector>

#include "Runtime/Animation/Clips/AnimationClip.h"
#include "Runtime/Animation/Runtime/AnimationWorkspaces.h"
#include "Runtime/Animation/Runtime/ControllerConstant.h"

// The custom type of an Animator (class 95) binding whose curve the muscle
// clip's index array reads (a motion, root, goal or muscle channel): it
// feeds nothing in the value arrays.
constexpr UInt8 kAnimatorNoSlotCustomType = 8;

// Transform attributes of class 4 bindings.
enum TransformAttribute : UInt32
{
    kTransformAttributePosition = 1,  // 3 curves
    kTransformAttributeRotation = 2,  // 4 curves: x, y, z, w
    kTransformAttributeScale = 3,     // 3 curves
};

struct ClipBindingSet
{
    struct TransformBinding
    {
        UInt32 path;       // CRC-32 of the transform path
        UInt32 attribute;  // TransformAttribute, or another class-4 attribute (no slot)
    };

    UInt32 floatBindingCount = 0;
    GenericBinding* floatBindings = nullptr;  // float slot i = element i
    UInt32 objectReferenceBindingCount = 0;
    GenericBinding* objectReferenceBindings = nullptr;  // int slot i = element i
    UInt32 animatedTransformCount = 0;  // leading transform bindings some clip animates
    UInt32 transformBindingCount = 0;
    TransformBinding* transformBindings = nullptr;
    UInt32 constantValueCount = 0;
    float* constantValues = nullptr;  // of the constant transform bindings: 3 per position or scale, 4 per rotation
    torvane::AnimationClipSet* clipSet = nullptr;

    // The clips of a controller's list (null where a reference does not
    // resolve), with the controller's layers and parameters, then one value
    // mask per layer from its skeleton mask. Null for a null constant.
    static ClipBindingSet* BuildForController(const torvane::ControllerConstant* constant,
                                              const dynamic_array<PPtr<AnimationClip>>& clips,
                                              torvane::memory::Allocator& allocator);
    // One layer, no parameters, no layer masks.
    static ClipBindingSet* BuildForClips(const std::vector<const AnimationClip*>& clips,
                                         torvane::memory::Allocator& allocator);
    static ClipBindingSet* Build(const std::vector<const AnimationClip*>& clips, UInt32 layerCount,
                                 const torvane::ValueArrayConstant* parameters, torvane::memory::Allocator& allocator);
    // Null is ignored.
    static void Destroy(ClipBindingSet* set, torvane::memory::Allocator& allocator);
};

// The order of distinct bindings: transforms (class 4) first by attribute
// then path; the rest by class ID, object-reference flag, custom type, path,
// script and attribute.
bool GenericBindingOrder(const GenericBinding& a, const GenericBinding& b);
