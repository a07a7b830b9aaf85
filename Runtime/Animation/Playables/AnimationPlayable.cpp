/*
 * Gives animation playables their shared behaviour: an operation called on a node, such as
 * collecting clips or setting a parameter, is handed to its connected animation inputs in port
 * order, so a call on the root travels down the graph. Node types with work of their own override
 * the virtual methods. Rebinding and event collection share one traversal, WalkBeforeEvaluation,
 * and differ only in which fields of the walk record are set. The connections-changed mark links
 * wiring to binding: SetInputConnection sets it, NeedsBindingRebuild searches for it, and a walk
 * that carries a constant clears it. The free functions at the end bracket an evaluation, with the
 * mask cleared before it and used after it to fill in defaults.
 */
#include "Runtime/Animation/Playables/AnimationPlayable.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "Runtime/Animation/Runtime/Float4Math.h"
#include "Runtime/Animation/Runtime/HumanPoseOperations.h"

using namespace torvane;

namespace animplayable
{
// Copies the source's value wherever the mask is clear. The flags are
// tested eight at a time first: in a fully animated output every one is
// set, and the source (the defaults, a record per Animator) is not read.
template<class T>
void CopyWhereClear(const OffsetPtrArray<T>& source, OffsetPtrArray<T>& target, const OffsetPtrArray<bool>& mask)
{
    constexpr uint64_t kEightSet = 0x0101010101010101ull;  // eight bools, each true
    // Only entries that both the target and the mask have are considered, so neither array is read
    // or written past its end.
    const UInt32 flagCount = std::min(target.size(), mask.size());
    const bool* flags = mask.data();
    UInt32 first = 0;
    for (; first + 8 <= flagCount; first += 8)
    {
        uint64_t eight;
        // memcpy reads the eight flags without alignment or aliasing trouble. As all eight bytes
        // are the same in the constant, the comparison does not depend on byte order.
        std::memcpy(&eight, flags + first, sizeof eight);
        if (eight != kEightSet)
            break;
    }
    // Finishes the block that failed the test, or a tail of fewer than eight flags. With 19 flags
    // of which only number 17 is clear, the loop above stops at 16 and this one at 17.
    while (first < flagCount && flags[first])
        ++first;
    // Must come before the next statement, which already reads the source's size.
    if (first == flagCount)
        return;
    // Target entries beyond the source's end keep what they hold, as there is no default to copy.
    const UInt32 count = std::min(flagCount, source.size());
    for (UInt32 i = first; i < count; ++i)
        if (!flags[i])
            target[i] = source[i];
}

void CopyUnanimated(const ValueArray& defaults, ValueArray& values, const ValueArrayMask& mask)
{
    CopyWhereClear(defaults.m_IntValues, values.m_IntValues, mask.m_IntValues);
    CopyWhereClear(defaults.m_FloatValues, values.m_FloatValues, mask.m_FloatValues);
    CopyWhereClear(defaults.m_PositionValues, values.m_PositionValues, mask.m_PositionValues);
    CopyWhereClear(defaults.m_QuaternionValues, values.m_QuaternionValues, mask.m_QuaternionValues);
    CopyWhereClear(defaults.m_ScaleValues, values.m_ScaleValues, mask.m_ScaleValues);
}
} // namespace animplayable

void AnimationPlayable::ReleaseResources()
{
    // Clears the flag only and frees nothing. An override that depends on the flag has to test it
    // before calling this base method, as AnimatorControllerPlayable does.
    m_MemoryAllocated = false;
    Playable::ReleaseResources();
}

bool AnimationPlayable::SetInputConnection(Playable* value, int port)
{
    const bool connected = Playable::SetInputConnection(value, port);
    // Set whatever the base call returned. Code that must not cause a rebind uses Connect, or
    // clears the mark itself afterwards.
    m_ConnectionsChanged = true;
    return connected;
}

// Marks this node alone; AllocateAnimationMemoryRecursive is what takes the call through the
// graph.
void AnimationPlayable::AllocateAnimationMemory(const AnimationEvaluationConstant&)
{
    m_MemoryAllocated = true;
}

void AnimationPlayable::ProcessAnimation(const AnimationEvaluationConstant& constant,
                                         const AnimationEvaluationInput& input, PlayableEvalOutput& output)
{
    // This node's input weights play no part: each child gets the caller's input record as it
    // came. A node that blends has to override the method.
    for (int port = 0; port < GetInputCount(); ++port)
        if (AnimationPlayable* child = GetAnimationInput(port))
            child->ProcessAnimation(constant, input, output);
}

// Appends to the list without clearing it, and does not filter out a clip that is reached along
// two paths.
void AnimationPlayable::CollectAnimationClips(std::vector<const AnimationClip*>& clips)
{
    for (int port = 0; port < GetInputCount(); ++port)
        if (AnimationPlayable* child = GetAnimationInput(port))
            child->CollectAnimationClips(clips);
}

void AnimationPlayable::WalkBeforeEvaluation(const AnimationEvaluationWalk& walk, const PlayableEvalOutput* reference,
                                             float weight)
{
    // A walk without a constant must leave the mark alone, or collecting events would swallow a
    // pending request to rebind.
    if (walk.constant != nullptr)
        ClearConnectionsChanged();
    WalkInputsBeforeEvaluation(walk, reference, weight);
}

void AnimationPlayable::WalkInputsBeforeEvaluation(const AnimationEvaluationWalk& walk,
                                                   const PlayableEvalOutput* reference, float weight)
{
    // Weights multiply on the way down: a walk started at 1 through input weights 0.5 and 0.4
    // arrives at 0.2. Inputs of weight 0 are walked too, since they still need their rebinding
    // step.
    for (int port = 0; port < GetInputCount(); ++port)
        if (AnimationPlayable* child = GetAnimationInput(port))
            child->WalkBeforeEvaluation(walk, reference, weight * GetInputWeight(port));
}

void AnimationPlayable::OnBindingsRebuilt(const AnimationEvaluationConstant& constant,
                                          const PlayableEvalOutput* reference)
{
    AnimationEvaluationWalk walk;
    walk.constant = &constant;
    WalkBeforeEvaluation(walk, reference, 1.0f);
}

void AnimationPlayable::CollectAnimationEvents(std::vector<AnimationClipEventInfo>& events, float weight,
                                               std::vector<AnimatorControllerPlayable*>* controllers)
{
    // The constant stays null, so the walk leaves the marks alone and can do without a reference
    // output.
    AnimationEvaluationWalk walk;
    walk.events = &events;
    walk.controllers = controllers;
    WalkBeforeEvaluation(walk, nullptr, weight);
}

void AnimationPlayable::CollectControllerPlayables(std::vector<AnimatorControllerPlayable*>& playables)
{
    for (int port = 0; port < GetInputCount(); ++port)
        if (AnimationPlayable* child = GetAnimationInput(port))
            child->CollectControllerPlayables(playables);
}

void AnimationPlayable::CreateStateMachineBehaviours(Object* owner)
{
    for (int port = 0; port < GetInputCount(); ++port)
        if (AnimationPlayable* child = GetAnimationInput(port))
            child->CreateStateMachineBehaviours(owner);
}

void AnimationPlayable::DestroyStateMachineBehaviours()
{
    for (int port = 0; port < GetInputCount(); ++port)
        if (AnimationPlayable* child = GetAnimationInput(port))
            child->DestroyStateMachineBehaviours();
}

bool AnimationPlayable::NeedsBindingRebuild() const
{
    // Asking does not clear the mark, so the answer stays true until something else does. The
    // search ends at the first marked node.
    if (m_ConnectionsChanged)
        return true;
    for (int port = 0; port < GetInputCount(); ++port)
        if (const AnimationPlayable* child = GetAnimationInput(port); child && child->NeedsBindingRebuild())
            return true;
    return false;
}

void AnimationPlayable::DeallocateAnimationMemory()
{
    for (int port = 0; port < GetInputCount(); ++port)
        if (AnimationPlayable* child = GetAnimationInput(port))
            child->DeallocateAnimationMemory();
}

void AnimationPlayable::RegisterUsers(ObjectUserList& users)
{
    for (int port = 0; port < GetInputCount(); ++port)
        if (AnimationPlayable* child = GetAnimationInput(port))
            child->RegisterUsers(users);
}

// Runs the operation on each animation input and ORs the answers. As the result starts from
// success, one input answering kParameterNotFound (4) gives 1 | 4 = 5, so callers must test bits
// instead of comparing for equality. A node without animation inputs reports plain success, and a
// getter then leaves the caller's value untouched.
template<class Operation>
UInt32 AnimationPlayable::ForwardParameter(Operation operation)
{
    UInt32 status = kParameterSucceeded;
    for (int port = 0; port < GetInputCount(); ++port)
        if (AnimationPlayable* child = GetAnimationInput(port))
            status |= operation(*child);
    return status;
}

UInt32 AnimationPlayable::SetFloat(UInt32 id, float value)
{
    return ForwardParameter([&](AnimationPlayable& child) { return child.SetFloat(id, value); });
}
UInt32 AnimationPlayable::GetFloat(UInt32 id, float& value)
{
    // All inputs receive the same reference, so the last one to write it decides what the caller
    // sees.
    return ForwardParameter([&](AnimationPlayable& child) { return child.GetFloat(id, value); });
}
UInt32 AnimationPlayable::SetInteger(UInt32 id, SInt32 value)
{
    return ForwardParameter([&](AnimationPlayable& child) { return child.SetInteger(id, value); });
}
UInt32 AnimationPlayable::GetInteger(UInt32 id, SInt32& value)
{
    return ForwardParameter([&](AnimationPlayable& child) { return child.GetInteger(id, value); });
}
UInt32 AnimationPlayable::SetBool(UInt32 id, bool value)
{
    return ForwardParameter([&](AnimationPlayable& child) { return child.SetBool(id, value); });
}
UInt32 AnimationPlayable::GetBool(UInt32 id, bool& value)
{
    return ForwardParameter([&](AnimationPlayable& child) { return child.GetBool(id, value); });
}
UInt32 AnimationPlayable::ResetTrigger(UInt32 id)
{
    return ForwardParameter([&](AnimationPlayable& child) { return child.ResetTrigger(id); });
}
UInt32 AnimationPlayable::SetTrigger(UInt32 id)
{
    return ForwardParameter([&](AnimationPlayable& child) { return child.SetTrigger(id); });
}

void AnimationPlayable::DestroyTree(memory::Allocator& allocator)
{
    // Children go first, while this node's inputs can still be read.
    for (int port = 0; port < GetInputCount(); ++port)
        if (AnimationPlayable* child = GetAnimationInput(port))
            child->DestroyTree(allocator);
    DestroyWithAllocator(allocator);
}

void AnimationPlayable::DestroyWithAllocator(memory::Allocator& allocator)
{
    // Counterpart of the placement new in CreateAnimationPlayable, so `allocator` must be the one
    // the playable came from. Nothing may touch the object after this.
    this->~AnimationPlayable();
    allocator.Deallocate(this);
}

bool AnimationPlayable::Connect(AnimationPlayable* source, AnimationPlayable* target, int sourceOutputPort,
                                int targetInputPort)
{
    const bool connected = ConnectPlayables(source, target, sourceOutputPort, targetInputPort);
    // Both nodes must be non-null. Clearing comes after the connection, which may have set the
    // marks, and also drops a mark that was already pending.
    source->m_ConnectionsChanged = false;
    target->m_ConnectionsChanged = false;
    return connected;
}

void AnimationPlayable::Disconnect(AnimationPlayable* target, int port)
{
    target->DisconnectInput(port);
    target->m_ConnectionsChanged = false;
}

void ClearAnimationOutput(const AnimationEvaluationConstant& constant, PlayableEvalOutput& output)
{
    // The values themselves are not reset: with their mask entries clear, FinishAnimationOutput
    // overwrites those that nothing has written.
    if (output.mask)
        ClearValueArrayMask(*output.mask);
    if ((constant.rootMotion || constant.humanoid) && output.motion)
        InitPlayableMotionOutput(*output.motion);
    if (constant.humanoid)
        for (HumanPose* pose : {output.humanPose, output.secondHumanPose})
            if (pose)
                ResetHumanPose(*pose);
}

void FinishAnimationOutput(const AnimationEvaluationConstant& constant, const AnimationEvaluationInput& input,
                           PlayableEvalOutput& output)
{
    // Relies on the mask still describing this evaluation. The defaults come from the constant;
    // the input's own defaultValues are not consulted here.
    if (constant.defaultValues && output.values && output.mask)
        animplayable::CopyUnanimated(*constant.defaultValues, *output.values, *output.mask);
    if (!(constant.rootMotion || constant.humanoid) || !output.motion || input.keepMotionUnnormalized)
        return;
    // The velocities are sums over weighted contributions, so dividing by the weight sum gives
    // their average: a sum of 3 at weight 0.5 becomes 6. A weight of zero or below yields no
    // motion instead of a division by zero.
    const float scale = input.weight > 0.0f ? 1.0f / input.weight : 0.0f;
    output.motion->linearVelocity = output.motion->linearVelocity * scale;
    output.motion->angularVelocity = output.motion->angularVelocity * scale;
}

PlayableEvalOutput* CreateAnimationOutput(const AnimationEvaluationConstant& constant, memory::Allocator& allocator)
{
    // The caller must have set constant.values, which is dereferenced here without a test.
    return CreatePlayableEvalOutput(*constant.values, constant.rootMotion ? 1u : 0u, constant.humanoid, 0u,
                                    allocator);
}
