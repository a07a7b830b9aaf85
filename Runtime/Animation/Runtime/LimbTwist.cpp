/*
 * Redistributes rotation between a limb bone and its child while working in the space of the
 * bone's parent. The two main operations share one pattern: rebuild the rotations below the
 * parent, remember the bone's old rotation and the child's orientation, change the bone, turn it
 * back to its old direction, and let the child's local rotation absorb the difference. Goal
 * rotations use the twist transfer with a single pass. The remembered values must be read after
 * the rebuild and before the first change.
 */
#include "Runtime/Animation/Runtime/LimbTwist.h"

#include <cmath>

#include "Runtime/Animation/Runtime/Float4Math.h"
#include "Runtime/Animation/Runtime/HumanNames.h"
#include "Runtime/Animation/Runtime/MuscleSpace.h"

namespace torvane
{
using math::float4;

namespace limb_twist
{
constexpr float kDegreesPerRadian = 57.29578f;

// The x axis of normalize(q x PostQ).
float4 BoneDirection(const Axes& axes, const float4& rotation)
{
    // The formula below is the first column of a unit quaternion's matrix, hence the
    // normalisation. A quarter turn about z, (0, 0, 0.7071, 0.7071), gives (0, 1, 0).
    const float4 q = math::QuatNormalize(math::QuatMul(rotation, axes.m_PostQ));
    return float4{1.0f - 2.0f * (q.y * q.y + q.z * q.z), 2.0f * (q.x * q.y + q.w * q.z), 2.0f * (q.x * q.z - q.w * q.y),
                  0.0f};
}

// The bone and child nodes when both exist, the bone has axes and, when
// asked, the child too.
bool LimbNodes(const Human& human, int bone, int child, bool childAxes, SInt32& boneNode, SInt32& childNode)
{
    boneNode = human.m_HumanBoneIndex[size_t(bone)];
    childNode = human.m_HumanBoneIndex[size_t(child)];
    const Skeleton& skeleton = *human.m_Skeleton;
    return boneNode >= 0 && childNode >= 0 && NodeAxes(skeleton, boneNode) != nullptr &&
           (!childAxes || NodeAxes(skeleton, childNode) != nullptr);
}

// Global rotations relative to the bone's parent: the parent at identity,
// then the bone and the child.
void RotationsBelowParent(const Skeleton& skeleton, const SkeletonPose& local, SkeletonPose& global, SInt32 boneNode,
                          SInt32 childNode)
{
    // With the parent at identity, the bone's global rotation equals its local one, which lets
    // callers multiply parent-space corrections straight into the local rotation.
    const SInt32 parent = skeleton.m_Node[boneNode].m_ParentId;
    if (parent >= 0)
        global.m_X[parent].q = math::QuatIdentity();
    ChainLocalToGlobalRotation(skeleton, local, global, childNode, boneNode);
}

// The child keeps the global rotation `keep` after the bone changed.
void KeepChildRotation(const Skeleton& skeleton, SkeletonPose& local, SkeletonPose& global, SInt32 boneNode,
                       SInt32 childNode, const float4& keep)
{
    ChainLocalToGlobalRotation(skeleton, local, global, childNode, boneNode);
    global.m_X[childNode].q = keep;
    ChainGlobalToLocalRotation(skeleton, global, local, childNode, childNode);
}
} // namespace limb_twist

void KeepBoneDirection(const Skeleton& skeleton, const float4& oldRotation, float4& rotation, SInt32 node)
{
    const Axes* axes = NodeAxes(skeleton, node);
    if (axes == nullptr)
        return;
    // The arc runs from the new direction to the old and multiplies on the left, as both
    // directions lie in the space that the rotation maps into. Twist about the bone's own axis is
    // not undone.
    const float4 arc =
        math::QuatArc(limb_twist::BoneDirection(*axes, rotation), limb_twist::BoneDirection(*axes, oldRotation));
    rotation = math::QuatNormalize(math::QuatMul(arc, rotation));
}

void RestrictBoneRotation(const Human& human, SkeletonPose& local, SkeletonPose& global, int bone, int child)
{
    SInt32 boneNode, childNode;
    if (!limb_twist::LimbNodes(human, bone, child, false, boneNode, childNode))
        return;
    const Skeleton& skeleton = *human.m_Skeleton;
    limb_twist::RotationsBelowParent(skeleton, local, global, boneNode, childNode);
    const float4 old = local.m_X[boneNode].q;
    const float4 keep = global.m_X[childNode].q;
    MusclesToBoneRotation(skeleton, local, BoneRotationToMuscles(skeleton, local, boneNode), boneNode);
    KeepBoneDirection(skeleton, old, local.m_X[boneNode].q, boneNode);
    limb_twist::KeepChildRotation(skeleton, local, global, boneNode, childNode, keep);
}

void RestrictLimbRotations(const Human& human, SkeletonPose& local, SkeletonPose& global)
{
    using enum human::HumanBone;
    constexpr int kPairs[][2] = {{kLeftLowerArm, kLeftHand},   {kLeftUpperArm, kLeftLowerArm},
                                 {kRightLowerArm, kRightHand}, {kRightUpperArm, kRightLowerArm},
                                 {kLeftLowerLeg, kLeftFoot},   {kLeftUpperLeg, kLeftLowerLeg},
                                 {kRightLowerLeg, kRightFoot}, {kRightUpperLeg, kRightLowerLeg}};
    // Limbs share no bones, so order matters only within one: the upper bone's step rewrites the
    // lower bone's local rotation to hold its orientation.
    for (const auto& pair : kPairs)
        RestrictBoneRotation(human, local, global, pair[0], pair[1]);
}

void MoveTwistToParentBone(const Human& human, SkeletonPose& local, SkeletonPose& global, int bone, int child,
                           int iterations, float toleranceDegrees)
{
    SInt32 boneNode, childNode;
    if (!limb_twist::LimbNodes(human, bone, child, true, boneNode, childNode))
        return;
    const Skeleton& skeleton = *human.m_Skeleton;
    const Axes& boneAxes = *NodeAxes(skeleton, boneNode);
    const Axes& childAxes = *NodeAxes(skeleton, childNode);
    limb_twist::RotationsBelowParent(skeleton, local, global, boneNode, childNode);
    const float4 old = local.m_X[boneNode].q;
    const float4 keep = global.m_X[childNode].q;
    float previous = 360.0f;
    for (int pass = 0; pass < iterations; ++pass)
    {
        // The child's twist and swing in its axes space, read as swing x twist.
        const float4 q = math::QuatNormalize(
            math::QuatMul(math::QuatMul(math::QuatConj(childAxes.m_PreQ), local.m_X[childNode].q), childAxes.m_PostQ));
        const float w = q.w == 0.0f ? 0.000001f : q.w;
        const float u0 = q.x / w, u1 = q.y / w, u2 = q.z / w;
        const float twist = std::fabs(2.0f * atanf(u0) * limb_twist::kDegreesPerRadian);
        // Growth counts only from the third pass, because the first pass resets both bones and so
        // its twist is no baseline for the second.
        if (twist < toleranceDegrees || (pass > 1 && twist > previous))
            break;
        previous = twist;
        if (pass == 0)
        {
            // Starting both bones from zero muscles makes the correction below load the whole
            // remaining rotation onto the bone, before its direction is restored.
            local.m_X[boneNode].q = ZeroMuscleRotation(boneAxes);
            local.m_X[childNode].q = ZeroMuscleRotation(childAxes);
            ChainLocalToGlobalRotation(skeleton, local, global, childNode, boneNode);
        }
        else
        {
            // This solves q = swing x twist for a swing without an x part. With u = (1, 0.5, -0.5)
            // the factor is 2 and the swing (0, 0.5, 0, 1) before normalising.
            const float twistFactor = 1.0f + u0 * u0;
            const float4 swing =
                math::QuatNormalize(float4{0.0f, (u1 - u0 * u2) / twistFactor, (u2 + u0 * u1) / twistFactor, 1.0f});
            local.m_X[childNode].q = math::QuatNormalize(
                math::QuatMul(math::QuatMul(childAxes.m_PreQ, swing), math::QuatConj(childAxes.m_PostQ)));
            ChainLocalToGlobalRotation(skeleton, local, global, childNode, childNode);
        }
        // The delta turns the child's present orientation into the kept one. Applied to the bone,
        // it would satisfy the child alone; restoring the bone's direction disturbs that, so the
        // child's local rotation is then recomputed.
        const float4 delta = math::QuatMul(keep, math::QuatConj(global.m_X[childNode].q));
        local.m_X[boneNode].q = math::QuatNormalize(math::QuatMul(delta, local.m_X[boneNode].q));
        KeepBoneDirection(skeleton, old, local.m_X[boneNode].q, boneNode);
        limb_twist::KeepChildRotation(skeleton, local, global, boneNode, childNode, keep);
    }
}

void ApplyGoalRotation(const Human& human, const float4& rotation, int goal, SkeletonPose& local, SkeletonPose& global)
{
    const human::Limb& limb = human::kGoalLimb[goal];
    const SInt32 end = human.m_HumanBoneIndex[size_t(limb.end)];
    if (end < 0)
        return;
    const SInt32 parent = human.m_Skeleton->m_Node[end].m_ParentId;
    // The parent's global rotation must be read before the twist transfer, which overwrites global
    // rotations along the limb.
    const float4 parentRotation = parent >= 0 ? global.m_X[parent].q : math::QuatIdentity();
    local.m_X[end].q = math::QuatNormalize(math::QuatMul(math::QuatConj(parentRotation), rotation));
    // One pass means the twist is measured once and any remainder stays in the end bone. If the
    // middle bone or either bone's axes are missing, the end bone simply keeps the rotation just
    // set.
    MoveTwistToParentBone(human, local, global, limb.middle, limb.end, 1, 0.05f);
}
} // namespace torvane
