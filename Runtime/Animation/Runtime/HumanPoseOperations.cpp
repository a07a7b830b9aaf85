/*
 * Copies, masks, blends, adds, subtracts and mirrors human poses part by part: root, goal
 * transforms, body muscles, fingers and translations. Most operations pass small lambdas to
 * VisitPoseParts, which pairs each part with its mask bit. A weighted blend of several poses runs
 * ClearHumanPose, then AccumulateHumanPose per input, then FinishHumanPoseBlend; the layer
 * functions instead change a finished pose in place. Goal weights, hints and look-at data are not
 * touched by any operation here.
 */
#include "Runtime/Animation/Runtime/HumanPoseOperations.h"

#include <algorithm>
#include <tuple>

#include "Runtime/Animation/Runtime/Float4Math.h"
#include "Runtime/Animation/Runtime/HumanNames.h"

namespace torvane
{
namespace
{
// These counts mirror those in HumanNames.h, as int for the loops and bit arithmetic here, and
// must change together with them.
constexpr int kGoals = 4;
constexpr int kBodyMuscles = 52;
constexpr int kFingerValues = 20;
constexpr int kTranslations = 7;

using math::float4;
using math::xform;

// Calls transform(bit, out, a, b) for each pose transform and
// muscle(bit, out, a, b) for each muscle float (a translation's four
// lanes share its bit), with the inputs by value so that `out` may alias
// them.
template<class Transform, class Muscle>
void VisitPoseParts(HumanPose& out, const HumanPose& a, const HumanPose& b, Transform transform, Muscle muscle)
{
    transform(kHumanPoseMaskRootBit, out.m_RootX, a.m_RootX, b.m_RootX);
    for (size_t g = 0; g < size_t(kGoals); ++g)
        transform(kHumanPoseMaskFirstGoalBit + int(g), out.m_GoalArray[g].m_X, a.m_GoalArray[g].m_X,
                  b.m_GoalArray[g].m_X);
    for (size_t j = 0; j < size_t(kBodyMuscles); ++j)
        muscle(kHumanPoseMaskFirstMuscleBit + int(j), out.m_DoFArray[j], a.m_DoFArray[j], b.m_DoFArray[j]);
    // All 20 values of a hand share one mask bit, so a hand is taken or left as a whole.
    for (size_t j = 0; j < size_t(kFingerValues); ++j)
    {
        muscle(kHumanPoseMaskLeftHandBit, out.m_LeftHandPose.m_DoFArray[j], a.m_LeftHandPose.m_DoFArray[j],
               b.m_LeftHandPose.m_DoFArray[j]);
        muscle(kHumanPoseMaskRightHandBit, out.m_RightHandPose.m_DoFArray[j], a.m_RightHandPose.m_DoFArray[j],
               b.m_RightHandPose.m_DoFArray[j]);
    }
    // The lanes are reached by indexing from x, which relies on the four floats of a float4 lying
    // next to each other.
    for (size_t m = 0; m < size_t(kTranslations); ++m)
        for (int lane = 0; lane < 4; ++lane)
            muscle(kHumanPoseMaskFirstTDoFBit + int(m), (&out.m_TDoFArray[m].x)[lane], (&a.m_TDoFArray[m].x)[lane],
                   (&b.m_TDoFArray[m].x)[lane]);
}

// The same over one pose read and written.
template<class Transform, class Muscle>
void VisitPoseParts(HumanPose& pose, Transform transform, Muscle muscle)
{
    // The pose is passed as output and both inputs; the input copies are dropped and the callback
    // edits the part in place.
    VisitPoseParts(
        pose, pose, pose, [&transform](int bit, xform& out, xform, xform) { transform(bit, out); },
        [&muscle](int bit, float& out, float, float) { muscle(bit, out); });
}

const float4 kUnitScale{1.0f, 1.0f, 1.0f, 1.0f};

} // namespace

bool HumanPoseMaskHas(const HumanPoseMask& mask, int bit)
{
    const UInt32 words[3] = {mask.word0, mask.word1, mask.word2};
    // Bit 40, for example, is bit 8 of word1. The range test comes first, so a negative or too
    // large bit yields false without indexing the words.
    return bit >= 0 && bit < kHumanPoseMaskBitCount && ((words[bit / 32] >> (bit % 32)) & 1u) != 0;
}

HumanPoseMask FullHumanPoseMask()
{
    // 32 + 32 + 2 = 66 bits: the root, 4 goals, 52 muscles, 2 hands and 7 translations.
    return HumanPoseMask{0xFFFFFFFFu, 0xFFFFFFFFu, 3u};
}

const HumanPoseMask& HumanPoseMaskOrFull(const HumanPoseMask* mask)
{
    // Being static, the full mask outlives the call, so the returned reference stays valid;
    // otherwise it refers to the caller's own mask and lives only as long as that does.
    static const HumanPoseMask full = FullHumanPoseMask();
    return mask ? *mask : full;
}

bool MaskHasLeftFootGoal(const HumanPoseMask& mask)
{
    return HumanPoseMaskHas(mask, kHumanPoseMaskFirstGoalBit);
}

bool MaskHasRightFootGoal(const HumanPoseMask& mask)
{
    return HumanPoseMaskHas(mask, kHumanPoseMaskFirstGoalBit + 1);
}

void CopyHumanPose(HumanPose& destination, const HumanPose& source, bool musclesOnly)
{
    // With musclesOnly the destination keeps its root and goals, but fingers and translations are
    // still copied along with the body muscles.
    if (!musclesOnly)
    {
        destination.m_RootX = source.m_RootX;
        for (int g = 0; g < kGoals; ++g)
            destination.m_GoalArray[size_t(g)].m_X = source.m_GoalArray[size_t(g)].m_X;
    }
    destination.m_DoFArray = source.m_DoFArray;
    destination.m_LeftHandPose.m_DoFArray = source.m_LeftHandPose.m_DoFArray;
    destination.m_RightHandPose.m_DoFArray = source.m_RightHandPose.m_DoFArray;
    destination.m_TDoFArray = source.m_TDoFArray;
}

void CopyHumanPoseMasked(HumanPose& destination, const HumanPose& source, const HumanPoseMask& mask)
{
    const HumanPoseMask full = FullHumanPoseMask();
    // Only the two low bits of word2 carry meaning, so stray higher bits do not prevent the plain
    // copy.
    if (mask.word0 == full.word0 && mask.word1 == full.word1 && (mask.word2 & 3u) == 3u)
    {
        CopyHumanPose(destination, source, false);
        return;
    }
    auto has = [&mask](int bit) { return HumanPoseMaskHas(mask, bit); };
    // Parts outside the mask are overwritten with defaults, not kept; BlendHumanPoseLayer is the
    // one that leaves them as they were.
    destination.m_RootX = has(kHumanPoseMaskRootBit) ? source.m_RootX : math::xform();
    for (int j = 0; j < kBodyMuscles; ++j)
        destination.m_DoFArray[size_t(j)] = has(kHumanPoseMaskFirstMuscleBit + j) ? source.m_DoFArray[size_t(j)] : 0.0f;
    for (int g = 0; g < kGoals; ++g)
        destination.m_GoalArray[size_t(g)].m_X =
            has(kHumanPoseMaskFirstGoalBit + g) ? source.m_GoalArray[size_t(g)].m_X : math::xform();
    for (auto [bit, to, from] : {std::tuple{kHumanPoseMaskLeftHandBit, &destination.m_LeftHandPose, &source.m_LeftHandPose},
                                 std::tuple{kHumanPoseMaskRightHandBit, &destination.m_RightHandPose, &source.m_RightHandPose}})
        for (int j = 0; j < kFingerValues; ++j)
            to->m_DoFArray[size_t(j)] = has(bit) ? from->m_DoFArray[size_t(j)] : 0.0f;
    for (int m = 0; m < kTranslations; ++m)
        destination.m_TDoFArray[size_t(m)] =
            has(kHumanPoseMaskFirstTDoFBit + m) ? source.m_TDoFArray[size_t(m)] : math::float4{};
}

void ResetHumanPose(HumanPose& pose)
{
    VisitPoseParts(
        pose, [](int, xform& x) { x = xform(); }, [](int, float& value) { value = 0.0f; });
}

void ClearHumanPose(HumanPose& pose)
{
    // Unlike ResetHumanPose this leaves an all-zero quaternion, which is no rotation but the empty
    // start of a sum. The unit scale set here survives the blend, since AccumulateHumanPose does
    // not write scales.
    VisitPoseParts(
        pose, [](int, xform& x) { x = xform{float4{}, float4{}, kUnitScale}; },
        [](int, float& value) { value = 0.0f; });
}

void AccumulateHumanPose(HumanPose& sum, const HumanPose& pose, float weight)
{
    VisitPoseParts(
        sum, sum, pose,
        [weight](int, xform& out, xform total, xform x) {
            out.t = total.t + x.t * weight;
            // q and -q are the same rotation, so each input is flipped to the sum's side first;
            // otherwise opposite signs would cancel out.
            out.q = total.q + math::QuatAlign(x.q, total.q) * weight;
        },
        [weight](int, float& out, float total, float value) { out = total + weight * value; });
}

void FinishHumanPoseBlend(HumanPose& sum, float totalWeight)
{
    // Weight missing up to 1 is filled with the identity rotation: a total of 0.6 adds 0.4 to w,
    // and a total of 0 ends as identity. Translations and muscles are not rescaled, so they lean
    // towards 0 by the same share. A total above 1 adds nothing.
    const float missing = std::clamp(1.0f - totalWeight, 0.0f, 1.0f);
    VisitPoseParts(
        sum, [missing](int, xform& x) { x.q = math::QuatNormalize(x.q + float4{0.0f, 0.0f, 0.0f, missing}); },
        [](int, float&) {});
}

void MaskHumanPose(HumanPose& pose, const HumanPoseMask& mask)
{
    VisitPoseParts(
        pose, [&mask](int bit, xform& x) { x = HumanPoseMaskHas(mask, bit) ? x : xform(); },
        [&mask](int bit, float& value) { value = HumanPoseMaskHas(mask, bit) ? value : 0.0f; });
}

void BlendHumanPoseLayer(HumanPose& pose, const HumanPose& layer, const HumanPoseMask& mask, float weight)
{
    // Also returns for a NaN weight.
    if (!(weight > 0.0f))
        return;
    // From weight 1 on the layer is copied exactly, so larger weights do not extrapolate. Below
    // that a muscle of 0.2 under a layer value of 0.6 at weight 0.25 becomes 0.15 + 0.15 = 0.3.
    const bool copy = weight >= 1.0f;
    VisitPoseParts(
        pose, pose, layer,
        [&](int bit, xform& out, xform x, xform l) {
            if (!HumanPoseMaskHas(mask, bit))
                return;
            if (copy)
            {
                out = l;
                return;
            }
            out.t = x.t + (l.t - x.t) * weight;
            out.s = x.s + (l.s - x.s) * weight;
            out.q = math::QuatNormalize(x.q + (math::QuatAlign(l.q, x.q) - x.q) * weight);
        },
        [&](int bit, float& out, float value, float l) {
            if (HumanPoseMaskHas(mask, bit))
                out = copy ? l : (1.0f - weight) * value + weight * l;
        });
}

void AddHumanPoseLayer(HumanPose& pose, const HumanPose& layer, const HumanPoseMask& mask, float weight)
{
    if (!(weight > 0.0f))
        return;
    VisitPoseParts(
        pose, pose, layer,
        [&](int bit, xform& out, xform x, xform l) {
            if (!HumanPoseMaskHas(mask, bit))
                return;
            // The layer's offset is scaled and turned into the base pose's frame before it is
            // added, and its rotation is applied on the right, in that same frame. The base scale
            // stays, and a weight above 1 is not clamped: it exaggerates the layer.
            out.t = math::Vector3(x.t + math::QuatMulVec(x.q, l.t * weight * x.s));
            out.q = math::QuatNormalize(math::QuatMul(x.q, math::QuatWeight(l.q, weight)));
        },
        [&](int bit, float& out, float value, float l) {
            if (HumanPoseMaskHas(mask, bit))
                out = value + weight * l;
        });
}

void AddHumanPose(HumanPose& out, const HumanPose& a, const HumanPose& b)
{
    // The order matters for transforms: b is applied within a's frame.
    VisitPoseParts(
        out, a, b, [](int, xform& result, xform x, xform y) { result = math::XformMul(x, y); },
        [](int, float& result, float x, float y) { result = x + y; });
}

void SubtractHumanPose(HumanPose& out, const HumanPose& a, const HumanPose& b)
{
    VisitPoseParts(
        out, a, b,
        [](int, xform& result, xform x, xform y) {
            // Expresses a in b's frame, so adding the result onto b with AddHumanPose gives a back
            // when b has unit scale. The conjugate stands in for the inverse, which requires b's
            // rotation to be normalized.
            result.t = math::QuatMulVec(math::QuatConj(y.q), x.t - y.t);
            result.q = math::QuatNormalize(math::QuatMul(math::QuatConj(y.q), x.q));
            result.s = kUnitScale;
        },
        [](int, float& result, float x, float y) { result = x - y; });
}

void WeightHumanPose(HumanPose& out, const HumanPose& pose, float weight)
{
    VisitPoseParts(
        out, pose, pose,
        [weight](int, xform& result, xform x, xform) {
            // Scales the pose as a difference: weight 0 gives no offset, no rotation and zero
            // muscles. Scale is set to one whatever the input had.
            result.t = x.t * weight;
            result.q = math::QuatWeight(x.q, weight);
            result.s = kUnitScale;
        },
        [weight](int, float& result, float x, float) { result = weight * x; });
}

xform MirrorGoalX(const xform& x, int goal)
{
    // A goal's frame turns a half turn about y (feet) or z (hands) in the mirror.
    const float4 turn = goal < 2 ? float4{0.0f, 1.0f, 0.0f, 0.0f} : float4{0.0f, 0.0f, 1.0f, 0.0f};
    xform result = math::XformMirror(x);
    // Multiplying on the right applies the half turn in the goal's own frame.
    result.q = math::QuatNormalize(math::QuatMul(result.q, turn));
    return result;
}

void MirrorHumanPose(HumanPose& pose)
{
    // Muscles 0-17 have no partner to exchange with, so they mirror by sign; the limb runs below
    // swap sides with their signs unchanged.
    for (size_t j = 0; j < std::size(human::kMirrorMuscleSign); ++j)
        pose.m_DoFArray[j] *= human::kMirrorMuscleSign[j];
    // Entry by entry: 21, the left lower leg stretch, trades with 29, the right one.
    std::swap_ranges(&pose.m_DoFArray[human::kLeftLegFirstMuscle],
                     &pose.m_DoFArray[human::kLeftLegFirstMuscle] + human::kLegMuscleCount,
                     &pose.m_DoFArray[human::kRightLegFirstMuscle]);
    std::swap_ranges(&pose.m_DoFArray[human::kLeftArmFirstMuscle],
                     &pose.m_DoFArray[human::kLeftArmFirstMuscle] + human::kArmMuscleCount,
                     &pose.m_DoFArray[human::kRightArmFirstMuscle]);
    for (int left : {0, 2})
    {
        xform& a = pose.m_GoalArray[size_t(left)].m_X;
        xform& b = pose.m_GoalArray[size_t(left) + 1].m_X;
        // a and b are references, so after the swap a holds the old right goal, now stored as the
        // left, and both are then mirrored in place. Both indices of a pair lie on the same side
        // of 2 and get the same half turn.
        std::swap(a, b);
        a = MirrorGoalX(a, left);
        b = MirrorGoalX(b, left + 1);
    }
    pose.m_RootX = math::XformMirror(pose.m_RootX);
    std::swap(pose.m_LeftHandPose.m_DoFArray, pose.m_RightHandPose.m_DoFArray);
    for (float4& translation : pose.m_TDoFArray)
        translation.x = -translation.x;
    // In kTranslationDoF, 3 and 4 are the upper legs, 5 and 6 the shoulders. Spine, chest and neck
    // stay in place with x negated.
    std::swap(pose.m_TDoFArray[3], pose.m_TDoFArray[4]);
    std::swap(pose.m_TDoFArray[5], pose.m_TDoFArray[6]);
}
} // namespace torvane
