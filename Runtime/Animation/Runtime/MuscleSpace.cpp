/*
 * Converts humanoid muscle values to local bone rotations and back. AxesMusclesToRotation scales
 * each lane by its limits, wraps the angle, composes the lanes by axes type and places the result
 * between PreQ and PostQ; AxesRotationToMuscles undoes those steps in reverse, so the two must be
 * changed together. ApplyBodyMuscles drives the first for a whole pose, body bones first and then
 * the fingers. Bones that are not mapped are skipped there, so FoldMissingBoneMuscles has to run
 * earlier if their muscles are to count. Only local rotations are written; global poses are left
 * to the caller.
 */
#include "Runtime/Animation/Runtime/MuscleSpace.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "Runtime/Animation/Runtime/Float4Math.h"
#include "Runtime/Animation/Runtime/HumanNames.h"

namespace torvane
{
using math::float4;

namespace muscle_space
{
constexpr float kPi = 3.14159265f;
constexpr float kTwoPi = 6.28318531f;
constexpr float kMaxHalfAngle = 1.5707954f; // just below pi / 2
constexpr float kSmallW = 0.000001f;

// Reads x, y, z and w as consecutive floats, so i must lie in 0 to 3 and the layout of float4 must
// keep that order.
float Lane(const float4& v, int i)
{
    return (&v.x)[i];
}
float& Lane(float4& v, int i)
{
    return (&v.x)[i];
}

// A muscle value scaled by the lane's limit on its side; a limit of 0 on
// that side removes the rotation, a limit of the wrong sign keeps the value.
float MuscleToAngle(float value, float min, float max)
{
    // Each side has its own scale: with min -0.5 and max 1, a value of -0.4 gives -0.2 while +0.4
    // gives 0.4. Values beyond 1 are not clamped and go past the limit.
    if (value < 0.0f)
        return min < 0.0f ? -min * value : (min > 0.0f ? value : 0.0f);
    return max > 0.0f ? max * value : (max < 0.0f ? value : 0.0f);
}

// Inverse of MuscleToAngle, side by side: with min -0.5 an angle of -0.2 gives -0.4 again. A limit
// of 0 yields 0 instead of a division by zero, so an angle on that side is lost.
float AngleToMuscle(float angle, float min, float max)
{
    if (angle < 0.0f)
        return min < 0.0f ? angle / -min : (min > 0.0f ? angle : 0.0f);
    return max > 0.0f ? angle / max : (max < 0.0f ? angle : 0.0f);
}

// Into [-pi, pi]: r = |a| + pi folded by whole turns, minus pi, times sign(a).
float WrapAngle(float angle)
{
    // Adding pi first makes the fold land on the nearest turn: 4 becomes 7.142, loses one turn of
    // 6.283 and then pi, leaving -2.283, which is 4 - 2 pi. An input of -4 gives +2.283.
    float r = std::fabs(angle) + kPi;
    r = r - std::trunc(r / kTwoPi) * kTwoPi - kPi;
    return angle < 0.0f ? -r : r;
}

float HalfAngleTangent(float angle)
{
    // A lane at +-pi has a half angle of pi / 2, where the cosine below would reach 0; the clamp
    // stops just short of it.
    const float half = std::clamp(angle * 0.5f, -kMaxHalfAngle, kMaxHalfAngle);
    return math::PolySin(half) / math::PolyCos(half);
}

// Turns about x first, then y, then z. QuatToEuler relies on exactly this order.
float4 EulerToQuat(const float4& angles)
{
    const float4 rx{std::sin(angles.x * 0.5f), 0.0f, 0.0f, std::cos(angles.x * 0.5f)};
    const float4 ry{0.0f, std::sin(angles.y * 0.5f), 0.0f, std::cos(angles.y * 0.5f)};
    const float4 rz{0.0f, 0.0f, std::sin(angles.z * 0.5f), std::cos(angles.z * 0.5f)};
    return math::QuatMul(rz, math::QuatMul(ry, rx));
}

// The angles (a, b, c) of q = rotZ(c) x rotY(b) x rotX(a); at the poles
// (|x z - w y| >= 0.499999) a is 0 and c carries the whole turn.
float4 QuatToEuler(const float4& q)
{
    // For a unit q this is half the sine of the y angle. Near +-0.5 both arguments of each outer
    // atan2 vanish, so the x and z turns can no longer be told apart. The early return also keeps
    // the argument of asin within its range.
    const float pole = q.w * q.y - q.x * q.z;
    if (std::fabs(pole) >= 0.499999f)
        return float4{0.0f, std::copysign(kPi * 0.5f, pole), 2.0f * std::atan2(q.z, q.w), 0.0f};
    return float4{std::atan2(2.0f * (q.w * q.x + q.y * q.z), 1.0f - 2.0f * (q.x * q.x + q.y * q.y)),
                  std::asin(2.0f * pole),
                  std::atan2(2.0f * (q.w * q.z + q.x * q.y), 1.0f - 2.0f * (q.y * q.y + q.z * q.z)), 0.0f};
}

// A lane's sign reads only the sign bit of m_Sgn: -0 mirrors the lane too.
bool LaneMirrored(const Axes& axes, int i)
{
    return std::signbit(Lane(axes.m_Sgn, i));
}

// Only a w of exactly 0, a half turn, is replaced. A negative w stays, because dividing by it
// gives the same result for q and -q.
float SafeW(float w)
{
    return w == 0.0f ? kSmallW : w;
}

// A negative node marks an unmapped bone, and its muscles are dropped without an error.
void SetBoneRotation(const Skeleton& skeleton, SkeletonPose& local, SInt32 node, const float4& muscles)
{
    if (node >= 0)
        MusclesToBoneRotation(skeleton, local, muscles, node);
}
} // namespace muscle_space

float4 AxesMusclesToRotation(const Axes& axes, const float4& muscles)
{
    float4 angles;
    for (int i = 0; i < 3; ++i)
        muscle_space::Lane(angles, i) = muscle_space::WrapAngle(
            muscle_space::MuscleToAngle(muscle_space::Lane(muscles, i), muscle_space::Lane(axes.m_Limit.m_Min, i),
                                        muscle_space::Lane(axes.m_Limit.m_Max, i)));
    float4 q;
    if (axes.m_Type == kAxesEuler)
        q = muscle_space::EulerToQuat(angles);
    else
    {
        float t[3];
        for (int i = 0; i < 3; ++i)
            t[i] = muscle_space::LaneMirrored(axes, i)
                       ? -muscle_space::HalfAngleTangent(muscle_space::Lane(angles, i))
                       : muscle_space::HalfAngleTangent(muscle_space::Lane(angles, i));
        // This is the product of the swing (0, t1, t2, 1) and the twist (t0, 0, 0, 1) written out;
        // the other order flips the sign of the cross terms. Tangents (0.5, 0.2, 0.4) give (0.5,
        // 0.4, 0.3, 1) here.
        if (axes.m_Type == kAxesSwingTwist)
            q = float4{t[0], t[1] + t[0] * t[2], t[2] - t[0] * t[1], 1.0f};
        else if (axes.m_Type == kAxesTwistSwing)
            q = float4{t[0], t[1] - t[0] * t[2], t[2] + t[0] * t[1], 1.0f};
        else
            q = float4{t[0], t[1], t[2], 1.0f};
    }
    // The tangent forms have w 1 and so are longer than a unit quaternion unless every lane is 0.
    q = math::QuatNormalize(q);
    return math::QuatNormalize(math::QuatMul(math::QuatMul(axes.m_PreQ, q), math::QuatConj(axes.m_PostQ)));
}

float4 AxesRotationToMuscles(const Axes& axes, const float4& rotation)
{
    // Strips PreQ from the left and PostQ from the right. The conjugates act as inverses only
    // while both are unit quaternions.
    const float4 q =
        math::QuatNormalize(math::QuatMul(math::QuatMul(math::QuatConj(axes.m_PreQ), rotation), axes.m_PostQ));
    float4 angles;
    if (axes.m_Type == kAxesEuler)
        angles = muscle_space::QuatToEuler(q);
    else
    {
        const float w = muscle_space::SafeW(q.w);
        const float u[3] = {q.x / w, q.y / w, q.z / w};
        // Solving the two cross-term equations for t1 and t2 leaves this divisor, which is at
        // least 1. For u = (0.5, 0.4, 0.3) it is 1.25, and swing-twist gives (0.4 - 0.15) / 1.25 =
        // 0.2 and (0.3 + 0.2) / 1.25 = 0.4.
        const float twist = 1.0f + u[0] * u[0];
        float t[3] = {u[0], u[1], u[2]};
        if (axes.m_Type == kAxesSwingTwist)
        {
            t[1] = (u[1] - u[0] * u[2]) / twist;
            t[2] = (u[2] + u[0] * u[1]) / twist;
        }
        else if (axes.m_Type == kAxesTwistSwing)
        {
            t[1] = (u[1] + u[0] * u[2]) / twist;
            t[2] = (u[2] - u[0] * u[1]) / twist;
        }
        // The mirror sign comes off before the limits are applied, the reverse of the order in
        // AxesMusclesToRotation, since min and max refer to the unmirrored angle.
        for (int i = 0; i < 3; ++i)
            muscle_space::Lane(angles, i) = 2.0f * atanf(muscle_space::LaneMirrored(axes, i) ? -t[i] : t[i]);
    }
    float4 muscles;
    for (int i = 0; i < 3; ++i)
        muscle_space::Lane(muscles, i) =
            muscle_space::AngleToMuscle(muscle_space::Lane(angles, i), muscle_space::Lane(axes.m_Limit.m_Min, i),
                                        muscle_space::Lane(axes.m_Limit.m_Max, i));
    return muscles;
}

float4 ZeroMuscleRotation(const Axes& axes)
{
    // Zero muscles make the middle rotation the identity for each axes type, so it drops out of
    // the product.
    return math::QuatNormalize(math::QuatMul(axes.m_PreQ, math::QuatConj(axes.m_PostQ)));
}

// The node itself is not range-checked, only its axes index. The pointer refers into the
// skeleton's own array and must not outlive it.
const Axes* NodeAxes(const Skeleton& skeleton, SInt32 node)
{
    const SInt32 axes = skeleton.m_Node[node].m_AxesId;
    return axes >= 0 && UInt32(axes) < skeleton.m_AxesArray.size() ? &skeleton.m_AxesArray[axes] : nullptr;
}

void MusclesToBoneRotation(const Skeleton& skeleton, SkeletonPose& local, const float4& muscles, SInt32 node)
{
    const Axes* axes = NodeAxes(skeleton, node);
    // Without axes the values act as half-angle tangents: (1, 0, 0) becomes (0.707, 0, 0, 0.707),
    // a 90 degree turn. BoneRotationToMuscles divides by w to get them back.
    local.m_X[node].q = axes != nullptr ? AxesMusclesToRotation(*axes, muscles)
                                        : math::QuatNormalize(float4{muscles.x, muscles.y, muscles.z, 1.0f});
}

float4 BoneRotationToMuscles(const Skeleton& skeleton, const SkeletonPose& local, SInt32 node)
{
    const float4& r = local.m_X[node].q;
    if (const Axes* axes = NodeAxes(skeleton, node))
        return AxesRotationToMuscles(*axes, r);
    const float w = muscle_space::SafeW(r.w);
    return float4{r.x / w, r.y / w, r.z / w, 0.0f};
}

void FoldMissingBoneMuscles(const Human& human, HumanPose& pose)
{
    auto missing = [&human](int bone) { return human.m_HumanBoneIndex[size_t(bone)] < 0; };
    // Clearing the source after adding it keeps the motion from counting twice, also when the
    // function runs again on the same pose. The sum is not clamped and may pass 1.
    auto fold = [&pose](int from, int to, float share)
    {
        pose.m_DoFArray[size_t(to)] += share * pose.m_DoFArray[size_t(from)];
        pose.m_DoFArray[size_t(from)] = 0.0f;
    };
    if (missing(human::kNeck))
        for (int i = 0; i < 3; ++i)
            fold(6 + i, 9 + i, 1.0f);
    if (missing(human::kChest))
        for (int i = 0; i < 3; ++i)
            fold(3 + i, i, 1.0f);
    for (auto [shoulder, first] : {std::pair{human::kLeftShoulder, 34}, std::pair{human::kRightShoulder, 43}})
        if (missing(shoulder))
        {
            // The share that is not passed on is dropped: a value of 1 in muscle 34 adds 0.15 to
            // muscle 36 and is then cleared.
            fold(first, first + 2, 0.15f);
            fold(first + 1, first + 3, 0.28125f);
        }
}

void ApplyBodyMuscles(const Human& human, const HumanPose& pose, SkeletonPose& local)
{
    const Skeleton& skeleton = *human.m_Skeleton;
    // Starts at 1 because bone 0 is the hips, which no muscle drives here.
    for (size_t bone = 1; bone < kHumanBoneCount; ++bone)
    {
        float4 muscles;
        for (int lane = 0; lane < 3; ++lane)
        {
            const int muscle = human::kBoneMuscle[bone][lane];
            // A lane with no muscle gets 0, so every mapped bone is overwritten, even one that has
            // no muscles at all.
            muscle_space::Lane(muscles, lane) = muscle < 0 ? 0.0f : pose.m_DoFArray[size_t(muscle)];
        }
        muscle_space::SetBoneRotation(skeleton, local, human.m_HumanBoneIndex[bone], muscles);
    }
    if (human.m_HasLeftHand && !human.m_LeftHand.IsNull())
        ApplyFingerMuscles(*human.m_LeftHand, skeleton, pose.m_LeftHandPose, local);
    if (human.m_HasRightHand && !human.m_RightHand.IsNull())
        ApplyFingerMuscles(*human.m_RightHand, skeleton, pose.m_RightHandPose, local);
}

void ApplyFingerMuscles(const Hand& hand, const Skeleton& skeleton, const HandPose& pose, SkeletonPose& local)
{
    for (size_t finger = 0; finger < human::kFingerCount; ++finger)
        for (size_t phalanx = 0; phalanx < human::kFingerBoneCount; ++phalanx)
        {
            const size_t first = human::kFingerMuscleCount * finger;
            // Only the first phalanx spreads, so the finger fans out at its base while the later
            // joints just bend.
            const float spread = phalanx == 0 ? pose.m_DoFArray[first + human::kFingerSpreadMuscle] : 0.0f;
            const float stretch = pose.m_DoFArray[first + size_t(human::kPhalanxStretchMuscle[phalanx])];
            muscle_space::SetBoneRotation(skeleton, local,
                                          hand.m_HandBoneIndex[human::kFingerBoneCount * finger + phalanx],
                                          float4{0.0f, spread, stretch, 0.0f});
        }
}

// FromAxesFrame cancels this exactly when PostQ is a unit quaternion, up to rounding.
float4 ToAxesFrame(const Human& human, SInt32 node, const float4& rotation)
{
    const Axes* axes = NodeAxes(*human.m_Skeleton, node);
    return axes != nullptr ? math::QuatNormalize(math::QuatMul(rotation, axes->m_PostQ)) : rotation;
}

float4 FromAxesFrame(const Human& human, SInt32 node, const float4& rotation)
{
    const Axes* axes = NodeAxes(*human.m_Skeleton, node);
    return axes != nullptr ? math::QuatNormalize(math::QuatMul(rotation, math::QuatConj(axes->m_PostQ))) : rotation;
}

void InitHumanPose(HumanPose& pose)
{
    pose = HumanPose();
}

void InitHandPose(HandPose& pose)
{
    pose = HandPose();
}

float4 GoalFrameRotation(int goal)
{
    // The goal index is not checked and must be from 0 to kGoalCount - 1.
    static const float4 kRotation[human::kGoalCount] = {{0.5f, -0.5f, 0.5f, 0.5f},
                                                        {0.5f, -0.5f, 0.5f, 0.5f},
                                                        {0.707107f, 0.0f, 0.707107f, 0.0f},
                                                        {0.0f, 0.707107f, 0.0f, 0.707107f}};
    return kRotation[goal];
}
} // namespace torvane
