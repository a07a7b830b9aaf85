/*
 * Poses the avatar's skeleton from the main pose's muscles to learn where that body's centre of
 * mass and body frame lie relative to the Hips. The segment centres feed the centre of mass, the
 * upper leg and upper arm positions feed the body rotation, and the two together fix the Hips'
 * local transform. A separate muscle pose, when given, then has its muscles applied over the
 * result. Translations follow, reusing the global pose as working space, and the root is written
 * last.
 */
#include "Runtime/Animation/Runtime/HumanRetargeting.h"

#include "Runtime/Animation/Runtime/Float4Math.h"
#include "Runtime/Animation/Runtime/HumanNames.h"
#include "Runtime/Animation/Runtime/HumanPoseOperations.h"
#include "Runtime/Animation/Runtime/MuscleSpace.h"

namespace torvane
{
using math::float4;
using math::xform;

namespace retargeting
{
using enum human::HumanBone;

// Holds references only, so it must not outlive the human and pose it was built from.
struct BodyPositions
{
    const Human& human;
    const SkeletonPose& global;

    bool Has(int bone) const { return human.m_HumanBoneIndex[size_t(bone)] >= 0; }
    // A bone the human lacks (a rig without legs, say) reads the hips' place,
    // never a node before or past the pose.
    float4 operator()(int bone) const
    {
        SInt32 index = human.m_HumanBoneIndex[size_t(bone)];
        if (index < 0)
            index = human.m_HumanBoneIndex[size_t(human::kHips)];
        return index >= 0 && size_t(index) < global.m_X.size() ? global.m_X[size_t(index)].t : float4();
    }
    float4 Mid(int a, int b) const { return ((*this)(a) + (*this)(b)) * 0.5f; }
};

// The weights in each case sum to 1, so a centre follows the skeleton wherever it moves. Bones
// without a case stand for their own segment. Without a Chest, a Spine at height 1.0 and upper
// arms at 1.4 give 0.1 + 1.26 = 1.36.
float4 SegmentCentre(const BodyPositions& p, int bone)
{
    switch (bone)
    {
    case kHips:
        return (p(kLeftUpperLeg) + p(kRightUpperLeg) + p(kSpine)) * 0.33333334f;
    case kLeftUpperLeg:
        return p.Mid(kLeftUpperLeg, kLeftLowerLeg);
    case kRightUpperLeg:
        return p.Mid(kRightUpperLeg, kRightLowerLeg);
    case kLeftLowerLeg:
        return p.Mid(kLeftLowerLeg, kLeftFoot);
    case kRightLowerLeg:
        return p.Mid(kRightLowerLeg, kRightFoot);
    case kSpine:
        return p.Has(kChest) ? p.Mid(kSpine, kChest)
                             : p(kSpine) * 0.1f + (p(kLeftUpperArm) + p(kRightUpperArm)) * 0.45f;
    case kChest:
        if (p.Has(kNeck) && p.Has(kLeftShoulder) && p.Has(kRightShoulder))
            return (p(kChest) + p(kNeck) + p(kLeftShoulder) + p(kRightShoulder)) * 0.25f;
        return (p(kChest) + p(kLeftUpperArm) + p(kRightUpperArm)) * 0.33333334f;
    case kNeck:
        return p.Mid(kNeck, kHead);
    case kLeftShoulder:
        return p.Mid(kLeftShoulder, kLeftUpperArm);
    case kRightShoulder:
        return p.Mid(kRightShoulder, kRightUpperArm);
    case kLeftUpperArm:
        return p.Mid(kLeftUpperArm, kLeftLowerArm);
    case kRightUpperArm:
        return p.Mid(kRightUpperArm, kRightLowerArm);
    case kLeftLowerArm:
        return p.Mid(kLeftLowerArm, kLeftHand);
    case kRightLowerArm:
        return p.Mid(kRightLowerArm, kRightHand);
    default:
        return p(bone);
    }
}

// The quaternion of the rotation matrix with columns x, y, z, by the branch
// on its diagonal (m[row][column]).
float4 MatrixToQuat(const float4& x, const float4& y, const float4& z)
{
    const float m00 = x.x, m10 = x.y, m20 = x.z;
    const float m01 = y.x, m11 = y.y, m21 = y.z;
    const float m02 = z.x, m12 = z.y, m22 = z.z;
    float4 q;
    // Each branch yields the quaternion scaled by four times one of its components, and for a
    // rotation matrix the tests pick one whose entry is at least 1, so normalising never meets a
    // tiny length. A half turn about x has the diagonal (1, -1, -1): the w entry would be 0, but
    // the second branch gives (4, 0, 0, 0), hence (1, 0, 0, 0).
    if (m00 >= 0.0f)
        q = m11 + m22 >= 0.0f ? float4{m21 - m12, m02 - m20, m10 - m01, 1.0f + m00 + m11 + m22}
                              : float4{1.0f + m00 - m11 - m22, m01 + m10, m02 + m20, m21 - m12};
    else
        q = m11 - m22 >= 0.0f ? float4{m01 + m10, 1.0f - m00 + m11 - m22, m12 + m21, m02 - m20}
                              : float4{m02 + m20, m12 + m21, 1.0f - m00 - m11 + m22, m10 - m01};
    return math::QuatNormalize(q);
}

// The avatar transform applied to a body or goal transform in units of m_Scale.
xform ToAvatarSpace(const xform& avatarX, const xform& x, float scale)
{
    xform result;
    // The scale argument stretches the translation only, before the avatar's own scale: height 1
    // with scale 0.9 and avatar scale 2 becomes 1.8.
    result.t = math::Vector3(avatarX.t + math::QuatMulVec(avatarX.q, avatarX.s * (x.t * scale)));
    result.q = math::QuatNormalize(math::QuatMul(avatarX.q, x.q));
    result.s = avatarX.s * x.s;
    return result;
}

void ApplyMuscles(const Human& human, HumanPose& output, SkeletonPose& local)
{
    // Folding edits the output's muscles in place and must come first, since the bone rotations
    // are made from the folded values.
    FoldMissingBoneMuscles(human, output);
    ApplyBodyMuscles(human, output, local);
}
} // namespace retargeting

float4 BodyCenterOfMass(const Human& human, const SkeletonPose& global)
{
    const retargeting::BodyPositions positions{human, global};
    float4 sum;
    float massSum = 0.0f;
    for (int bone = 0; bone < int(kHumanBoneCount); ++bone)
        if (positions.Has(bone))
        {
            sum = sum + retargeting::SegmentCentre(positions, bone) * human.m_HumanBoneMass[size_t(bone)];
            massSum += human.m_HumanBoneMass[size_t(bone)];
        }
    // Dividing by the mass actually summed keeps a missing bone from pulling the centre towards
    // the origin: masses 2 and 1 at x = 0 and 3 give 3 / 3 = 1. The negated test also catches a
    // NaN sum.
    if (!(massSum > 0.0f))
        return math::Vector3(positions(human::kHips));
    return math::Vector3(sum * (1.0f / massSum));
}

float4 BodyRotation(const Human& human, const SkeletonPose& global)
{
    const retargeting::BodyPositions p{human, global};
    const float4 up = math::Normalize3(p.Mid(human::kLeftUpperArm, human::kRightUpperArm) -
                                       p.Mid(human::kLeftUpperLeg, human::kRightUpperLeg));
    const float4 side = math::Normalize3((p(human::kRightUpperLeg) - p(human::kLeftUpperLeg)) +
                                         (p(human::kRightUpperArm) - p(human::kLeftUpperArm)));
    // The up direction is kept and the x column rebuilt perpendicular to it, so a tilted side only
    // sets the facing. Side (1, 0, 0) and up (0, 1, 0) give z (0, 0, 1) and the identity frame.
    const float4 z = math::Cross(side, up);
    const float4 frame = math::Length3(z) >= math::kVectorEpsilon ? retargeting::MatrixToQuat(math::Cross(up, z), up, z)
                                                                  : math::QuatIdentity();
    return math::QuatNormalize(math::QuatMul(frame, math::QuatConj(human.m_RootX.q)));
}

void ApplyTranslationDoF(const Human& human, const HumanPose& pose, SkeletonPose& local, SkeletonPose& global)
{
    const Skeleton& skeleton = *human.m_Skeleton;
    for (size_t i = 0; i < human::kTranslationDoFCount; ++i)
    {
        const SInt32 bone = human.m_HumanBoneIndex[size_t(human::kTranslationDoF[i].bone)];
        const SInt32 reference = human.m_HumanBoneIndex[size_t(human::kTranslationDoF[i].reference)];
        if (bone < 0 || reference < 0)
            continue;
        // An identity parent makes the reference's global transform equal its local one, so the
        // step needs no current global pose and each entry sees the local changes of earlier ones.
        const SInt32 referenceParent = skeleton.m_Node[reference].m_ParentId;
        if (referenceParent >= 0)
            global.m_X[referenceParent] = xform();
        global.m_X[reference] = local.m_X[reference];
        ChainLocalToGlobal(skeleton, local, global, bone, reference);
        const float4 frame = ToAxesFrame(human, reference, global.m_X[reference].q);
        // A value of 0.1 with m_Scale 0.9 and unit bone scale moves the bone by 0.09 along that
        // axis of the frame.
        const float4 offset = global.m_X[reference].s * pose.m_TDoFArray[i] * human.m_Scale;
        global.m_X[bone].t = math::Vector3(global.m_X[bone].t + math::QuatMulVec(frame, offset));
        ChainGlobalToLocal(skeleton, global, local, bone, bone);
    }
}

void HumanPoseToSkeletonPose(const Human& human, const HumanPose& pose, const HumanPose* musclePose,
                             const xform& avatarX, HumanPose& output, SkeletonPose& local, SkeletonPose& global)
{
    const Skeleton& skeleton = *human.m_Skeleton;
    const float scale = human.m_Scale;
    const HumanPose& goalSource = musclePose != nullptr ? *musclePose : pose;
    // The root and goals are taken before the output is written, so the output may be the same
    // record as `pose`. The goals follow the muscle pose when there is one.
    const xform rootX = pose.m_RootX;
    xform goals[human::kGoalCount];
    for (size_t i = 0; i < human::kGoalCount; ++i)
        goals[i] = goalSource.m_GoalArray[i].m_X;

    CopyHumanPose(output, pose, false);
    output.m_RootX = retargeting::ToAvatarSpace(avatarX, rootX, scale);
    for (size_t i = 0; i < human::kGoalCount; ++i)
    {
        xform goal = retargeting::ToAvatarSpace(avatarX, goals[i], scale);
        const SInt32 foot = i < 2 ? human.m_HumanBoneIndex[size_t(human::kGoalLimb[i].end)] : -1;
        // Foot goals move back along their own x axis by the foot's axis length, which takes the
        // avatar's and the goal's x scale but not m_Scale. Hand goals stay put.
        if (const Axes* axes = foot >= 0 ? NodeAxes(skeleton, foot) : nullptr)
            goal.t = math::Vector3(goal.t - math::QuatMulVec(goal.q, float4{avatarX.s.x * goals[i].s.x * axes->m_Length,
                                                                            0.0f, 0.0f, 0.0f}));
        output.m_GoalArray[i].m_X = goal;
    }

    CopySkeletonPose(*human.m_SkeletonPose, local);
    retargeting::ApplyMuscles(human, output, local);
    SkeletonPoseLocalToGlobal(skeleton, local, global);
    const SInt32 hips = human.m_HumanBoneIndex[human::kHips];
    if (hips >= 0)
    {
        // A rotation or shift of the root cancels out here, because the Hips and the body frame
        // both carry it. What remains is the Hips seen from the body frame, ready to hang under
        // the root.
        const float4 centre = BodyCenterOfMass(human, global);
        const float4 inverse = math::QuatConj(BodyRotation(human, global));
        local.m_X[hips].t = math::QuatMulVec(inverse, global.m_X[hips].t - centre);
        local.m_X[hips].q = math::QuatNormalize(math::QuatMul(inverse, global.m_X[hips].q));
        local.m_X[hips].s = global.m_X[hips].s;
    }
    if (musclePose != nullptr)
    {
        // Muscles only, so the converted root and goals survive. The copy brings in unfolded
        // muscles, hence the second fold; the Hips placement computed above is not recomputed.
        CopyHumanPose(output, *musclePose, true);
        retargeting::ApplyMuscles(human, output, local);
    }
    if (human.m_HasTDoF)
        ApplyTranslationDoF(human, output, local, global);
    if (local.m_X.size() > 0)
        local.m_X[0] = output.m_RootX;
}
} // namespace torvane
