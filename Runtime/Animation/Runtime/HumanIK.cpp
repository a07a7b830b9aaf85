/*
 * Pulls a humanoid's local pose towards look-at and limb goals, working on a local and a global
 * form of the same pose. SolveHumanIK drives the steps: for each fully mapped limb it stretches,
 * bends and swings the joints, and a second pass then turns the limb ends. The limb helpers read
 * positions from the global pose and leave their result in the local one, with some globals out of
 * date. The chain therefore has to be rebuilt with ChainLocalToGlobal before the next step reads
 * positions from it.
 */
#include "Runtime/Animation/Runtime/HumanIK.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Animation/Runtime/Float4Math.h"
#include "Runtime/Animation/Runtime/HumanNames.h"
#include "Runtime/Animation/Runtime/LimbTwist.h"
#include "Runtime/Animation/Runtime/LookAt.h"
#include "Runtime/Animation/Runtime/MuscleSpace.h"

namespace torvane
{
using math::float4;

namespace human_ik
{
// With this fraction a hint starts to act once the middle joint stands off the limb's line by 5%
// of the limb's length, and acts fully above 10%.
constexpr float kHintBendFraction = 0.05f;

// acos as 1.5707964 - S(x), S the odd polynomial in sqrt(1 - |x|).
float PolyAcos(float x)
{
    // x must lie in [-1, 1], or the square root yields NaN; SolveLimb clamps before calling. The
    // fit is slightly off at the ends: x = 1 gives about 0.0003, not 0.
    const float a = std::fabs(x);
    const float s = 1.57046f - std::sqrt(1.0f - a) * (1.57046f - 0.202755f * a + 0.0472596f * x * x);
    return 1.5707964f - (x < 0.0f ? -s : s);
}

const float4& Position(const SkeletonPose& global, SInt32 node)
{
    return global.m_X[node].t;
}

bool AnyLookAtWeight(const HumanPose& pose)
{
    // One positive lane is enough to run the look-at; a NaN lane compares false and counts as no
    // weight.
    const float4& w = pose.m_LookAtWeight;
    return w.x > 0.0f || w.y > 0.0f || w.z > 0.0f || w.w > 0.0f;
}
} // namespace human_ik

void StretchLimb(const Skeleton&, SInt32 upper, SInt32 middle, SInt32 end, const float4& target, float stretch,
                 SkeletonPose& local, SkeletonPose& global)
{
    const float length = math::Length3(human_ik::Position(global, middle) - human_ik::Position(global, upper)) +
                         math::Length3(human_ik::Position(global, end) - human_ik::Position(global, middle));
    // The negated comparison also rejects a NaN length, and it keeps the division below away from
    // zero.
    if (!(length >= math::kVectorEpsilon))
        return;
    const float reach = math::Length3(target - human_ik::Position(global, upper)) / length;
    if (!(reach > 1.0f - stretch))
        return;
    // k ramps from 0 at reach 1 - stretch to 1 at 1 + stretch, and squaring it makes the
    // lengthening start smoothly. With stretch 0.05 and reach 1.0, k is 0.5 and scale 1 + 0.05 *
    // 0.25 = 1.0125.
    const float k = stretch > 0.0f ? std::clamp((reach - (1.0f - stretch)) / (2.0f * stretch), 0.0f, 1.0f) : 0.0f;
    const float scale = 1.0f + stretch * k * k;
    // Only the local translations grow; the globals show the old length until the caller rebuilds
    // the chain.
    local.m_X[middle].t = local.m_X[middle].t * scale;
    local.m_X[end].t = local.m_X[end].t * scale;
}

void SolveLimb(const Skeleton& skeleton, SInt32 upper, SInt32 middle, SInt32 end, const float4& goal,
               SkeletonPose& local, SkeletonPose& global, float weight)
{
    // Kept as the other end of the weight blends, because the steps below overwrite both joints.
    const float4 oldUpper = local.m_X[upper].q;
    const float4 oldMiddle = local.m_X[middle].q;
    // Relax the middle joint: keep the twist, drop the side bend, bend to 90%.
    const float4 muscles = BoneRotationToMuscles(skeleton, local, middle);
    MusclesToBoneRotation(skeleton, local, float4{muscles.x, 0.0f, 0.9f * muscles.z, 0.0f}, middle);
    ChainLocalToGlobal(skeleton, local, global, end, middle);

    const float4 a = human_ik::Position(global, middle) - human_ik::Position(global, upper);
    const float4 b = human_ik::Position(global, end) - human_ik::Position(global, middle);
    // Normal of the bending plane. A straight limb has none, so the check below skips the bend and
    // leaves the upper joint's swing to do the work.
    const float4 axis = math::Normalize3(math::Cross(a, b));
    const float l1 = math::Length3(a), l2 = math::Length3(b);
    if (l1 >= math::kVectorEpsilon && l2 >= math::kVectorEpsilon && math::Length3(axis) > 0.0f)
    {
        const float now = math::Length3(human_ik::Position(global, end) - human_ik::Position(global, upper));
        const float wanted = math::Length3(goal - human_ik::Position(global, upper));
        auto cosine = [l1, l2](float d)
        { return std::clamp((l1 * l1 + l2 * l2 - d * d) / (2.0f * l1 * l2), -1.0f, 1.0f); };
        // The law of cosines gives the angle at the middle joint for a distance d, and the joint
        // turns by the difference. With both segments 1 long, now 1.414 and wanted 1, the angles
        // are 90 and 60 degrees, so half is 15. An unreachable distance is clamped to a straight
        // or fully folded limb.
        const float half = 0.5f * (human_ik::PolyAcos(cosine(now)) - human_ik::PolyAcos(cosine(wanted)));
        const float sine = math::PolySin(half);
        const float4 bend{axis.x * sine, axis.y * sine, axis.z * sine, math::PolyCos(half)};
        global.m_X[middle].q = math::QuatNormalize(math::QuatMul(bend, global.m_X[middle].q));
        ChainGlobalToLocal(skeleton, global, local, middle, middle);
    }
    const float4 solvedMiddle = local.m_X[middle].q;
    local.m_X[middle].q =
        math::QuatNormalize(oldMiddle + (math::QuatAlign(solvedMiddle, oldMiddle) - oldMiddle) * weight);

    // The end has to be placed with the blended middle joint before the arc is measured, or the
    // upper joint would aim a limb shape that is not the final one.
    ChainLocalToGlobal(skeleton, local, global, end, middle);
    const float4 reach = human_ik::Position(global, end) - human_ik::Position(global, upper);
    const float4 wanted = goal - human_ik::Position(global, upper);
    global.m_X[upper].q = math::QuatNormalize(math::QuatMul(math::QuatArc(reach, wanted), global.m_X[upper].q));
    ChainGlobalToLocal(skeleton, global, local, upper, upper);
    const float4 solvedUpper = local.m_X[upper].q;
    // rest * rest is the share of the old rotation: at weight 0.5 it is 0.0625, so the upper joint
    // is already 94% solved. The global rotation keeps the full solve; only the local one is
    // blended.
    const float rest = (1.0f - weight) * (1.0f - weight);
    local.m_X[upper].q =
        math::QuatNormalize(solvedUpper + (math::QuatAlign(oldUpper, solvedUpper) - solvedUpper) * (rest * rest));
}

void ApplyLimbHint(const Skeleton& skeleton, SInt32 upper, SInt32 middle, SInt32 end, const float4& hint,
                   SkeletonPose& local, SkeletonPose& global, float weight, float bendFraction)
{
    const float4& top = human_ik::Position(global, upper);
    const float4 line = math::Normalize3(human_ik::Position(global, end) - top);
    if (math::Length3(line) == 0.0f)
        return;
    // Removes the part along the limb's line. Both directions are then perpendicular to it, so the
    // swing turns about the line and leaves the end in place.
    auto offLine = [&line, &top](const float4& point)
    {
        const float4 v = math::Vector3(point - top);
        return v - line * math::Dot3(v, line);
    };
    const float4 bend = offLine(human_ik::Position(global, middle));
    const float4 toward = offLine(hint);
    const float bendLength = math::Length3(bend), towardLength = math::Length3(toward);
    if (!(bendLength >= math::kVectorEpsilon) || !(towardLength >= math::kVectorEpsilon))
        return;
    const float e = (math::Length3(human_ik::Position(global, middle) - top) +
                     math::Length3(human_ik::Position(global, end) - human_ik::Position(global, middle))) *
                    bendFraction;
    if (!(bendLength > e))
        return;
    // Rises linearly from 0 at e to 1 at 2e: with e = 0.05 and a bend of 0.075, k is half the
    // weight.
    const float k = (bendLength > 2.0f * e ? 1.0f : 1.0f - (2.0f * e - bendLength) / e) * weight;
    const float4 axis = math::Cross(bend, toward) * k;
    // Cross product and dot plus lengths form an unnormalized half-angle quaternion. Scaling only
    // the axis shrinks the angle: for 90 degrees and k 0.5, the turn is about 53 degrees.
    const float4 q{axis.x, axis.y, axis.z, math::Dot3(bend, toward) + bendLength * towardLength};
    global.m_X[upper].q = math::QuatNormalize(math::QuatMul(q, global.m_X[upper].q));
    ChainGlobalToLocal(skeleton, global, local, upper, upper);
}

float4 DefaultGoalHint(const Human& human, const SkeletonPose& global, int goal)
{
    // goal must be 0-3 with its middle bone mapped, and for a leg the foot too, since the indices
    // are used unchecked.
    const human::Limb& limb = human::kGoalLimb[goal];
    const float4& knee = human_ik::Position(global, human.m_HumanBoneIndex[size_t(limb.middle)]);
    if (goal >= 2)
        return knee;
    const SInt32 foot = human.m_HumanBoneIndex[size_t(limb.end)];
    const float4 up = math::QuatMulVec(ToAxesFrame(human, foot, global.m_X[foot].q), float4{0.0f, 1.0f, 0.0f, 0.0f});
    return math::Vector3(knee - up * (0.25f * human.m_Scale));
}

void SolveHumanIK(const Human& human, const HumanPose& pose, SkeletonPose& local, SkeletonPose& global)
{
    const Skeleton& skeleton = *human.m_Skeleton;
    const SInt32 hips = human.m_HumanBoneIndex[human::kHips];
    // The chains below are rebuilt from the hips, so without them even the look-at is skipped.
    if (hips < 0)
        return;
    if (human_ik::AnyLookAtWeight(pose))
        SolveLookAt(human, pose, local, global);
    auto nodeOf = [&human](int bone) { return human.m_HumanBoneIndex[size_t(bone)]; };
    for (size_t i = 0; i < human::kGoalCount; ++i)
    {
        const HumanGoal& goal = pose.m_GoalArray[i];
        const human::Limb& limb = human::kGoalLimb[i];
        const SInt32 upper = nodeOf(limb.upper), middle = nodeOf(limb.middle), end = nodeOf(limb.end);
        if (upper < 0 || middle < 0 || end < 0)
            continue;
        if (goal.m_WeightT > 0.0f)
        {
            const float w = std::min(goal.m_WeightT, 1.0f);
            ChainLocalToGlobal(skeleton, local, global, end, hips);
            // The stretch sees a target moved by the weight, while SolveLimb gets the full goal
            // and applies the weight to its rotations.
            const float4 target = human_ik::Position(global, end) + (goal.m_X.t - human_ik::Position(global, end)) * w;
            StretchLimb(skeleton, upper, middle, end, target, w * (i < 2 ? human.m_LegStretch : human.m_ArmStretch),
                        local, global);
            ChainLocalToGlobal(skeleton, local, global, end, upper);
            SolveLimb(skeleton, upper, middle, end, goal.m_X.t, local, global, w);
        }
        if (goal.m_HintWeightT > 0.0f)
        {
            ChainLocalToGlobal(skeleton, local, global, end, upper);
            ApplyLimbHint(skeleton, upper, middle, end, goal.m_HintT, local, global, std::min(goal.m_HintWeightT, 1.0f),
                          human_ik::kHintBendFraction);
        }
    }
    // Rotations wait for a second pass because solving a limb's position also turns its end. Here
    // only the end bone has to be mapped.
    for (size_t i = 0; i < human::kGoalCount; ++i)
    {
        const HumanGoal& goal = pose.m_GoalArray[i];
        const SInt32 end = nodeOf(human::kGoalLimb[i].end);
        if (!(goal.m_WeightR > 0.0f) || end < 0)
            continue;
        ChainLocalToGlobal(skeleton, local, global, end, hips);
        const float4 current = ToAxesFrame(human, end, global.m_X[end].q);
        const float4 wanted = math::QuatAlign(goal.m_X.q, current);
        const float4 q = math::QuatNormalize(current + (wanted - current) * std::min(goal.m_WeightR, 1.0f));
        ApplyGoalRotation(human, FromAxesFrame(human, end, q), int(i), local, global);
    }
}
} // namespace torvane
