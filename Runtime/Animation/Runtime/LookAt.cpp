/*
 * Turns the spine, chest, neck, head and eyes of a humanoid towards a target, working down from
 * the spine. Both poses are shared state: LookAtNodes::Apply writes a node's global rotation and
 * derives its local one, while the globals beneath it stay old until ChainToGlobal rebuilds them.
 * SolveLookAt therefore rebuilds from the spine before it turns the chest, the neck and each eye.
 * LookAtRotation supplies the weighted turn for each bone, and ClampTarget may move the target
 * before any bone has turned.
 */
#include "Runtime/Animation/Runtime/LookAt.h"

#include <algorithm>

#include "Runtime/Animation/Runtime/Float4Math.h"
#include "Runtime/Animation/Runtime/HumanNames.h"
#include "Runtime/Animation/Runtime/MuscleSpace.h"

namespace torvane
{
using math::float4;

namespace look_at
{
// Both constants point backwards: LookAtRotation subtracts the rotated direction from the pivot,
// so +y here makes the gaze run along -y.
const float4 kHeadDirection{0.0f, 1.0f, 0.0f, 0.0f}; // looks along -y
const float4 kEyeDirection{-1.0f, 0.0f, 0.0f, 0.0f}; // looks along +x

struct LookAtNodes
{
    const Human& human;
    SkeletonPose& local;
    SkeletonPose& global;

    // Negative for a bone the avatar lacks. The other members index the poses unchecked, so test
    // the result first.
    SInt32 Node(int bone) const { return human.m_HumanBoneIndex[size_t(bone)]; }
    const float4& Position(SInt32 node) const { return global.m_X[node].t; }
    float4 Frame(SInt32 node) const { return ToAxesFrame(human, node, global.m_X[node].q); }
    // Turns the node's global rotation by q and takes its local rotation from it.
    void Apply(SInt32 node, const float4& q) const
    {
        global.m_X[node].q = math::QuatNormalize(math::QuatMul(q, global.m_X[node].q));
        ChainGlobalToLocalRotation(*human.m_Skeleton, global, local, node, node);
    }
    void ChainToGlobal(SInt32 node, SInt32 top) const
    {
        ChainLocalToGlobal(*human.m_Skeleton, local, global, node, top);
    }
};

// The target moved onto the cone of half angle (1 - clamp) x 90 degrees
// about the present gaze, unless already inside it.
float4 ClampTarget(const LookAtNodes& nodes, const float4& target, float clamp)
{
    const float4 eye = EyeCentre(nodes.human, nodes.global);
    const float4 gazeFrame = nodes.Frame(nodes.Node(human::kHead));
    // The w of a unit quaternion is the cosine of half its turn, so k is the smallest h.w that
    // passes unchanged. With clamp 0.5, k is cos 45 degrees, about 0.707.
    const float k = math::PolyCos((1.0f - clamp) * 180.0f * 0.017453292f * 0.5f);
    const float4 m = math::Vector3(target - eye);
    // The gaze is given the target's own distance, so swinging f yields a point about as far from
    // the eye as the target was.
    const float4 f = math::QuatMulVec(gazeFrame, float4{0.0f, -math::Length3(m), 0.0f, 0.0f});
    float4 h = math::QuatNormalize(math::QuatArc(f, m));
    // q and -q are the same turn. With w at least 0, passing the next test means k is above 0,
    // which the division by k needs.
    if (h.w < 0.0f)
        h = -h;
    if (!(k > h.w))
        return target;
    // j is 0 at the limit and nears 1 as h.w falls to 0, pulling the target back towards the gaze.
    // With k 0.707 and h.w 0.5 (120 degrees), j is about 0.293 and the new w about 0.793, a turn
    // of about 76 degrees.
    const float j = (k - h.w) / k;
    h = float4{h.x * (1.0f - j), h.y * (1.0f - j), h.z * (1.0f - j), k + (1.0f - k) * j};
    const float4 axis{h.x, h.y, h.z, 0.0f};
    const float4 t = math::Cross(axis, f) * 2.0f;
    return math::Vector3(eye + (f + t * h.w + math::Cross(axis, t)));
}
} // namespace look_at

float4 LookAtRotation(const float4& bone, const float4& pivot, const float4& frame, const float4& direction,
                      const float4& target, float weight)
{
    const float distance = math::Length3(target - pivot);
    // The point on the present line of sight that is as far from the pivot as the target.
    const float4 point = pivot - math::QuatMulVec(frame, direction * distance);
    const float4 q = math::QuatArc(point - bone, target - bone);
    // Scaling only the vector part keeps the axis and scales the tangent of the half angle: a 90
    // degree arc at weight 0.5 becomes about 53 degrees, not 45.
    return math::QuatNormalize(float4{weight * q.x, weight * q.y, weight * q.z, q.w});
}

float4 EyeCentre(const Human& human, const SkeletonPose& global)
{
    const math::xform& head = global.m_X[human.m_HumanBoneIndex[human::kHead]];
    const SInt32 left = human.m_HumanBoneIndex[human::kLeftEye];
    const SInt32 right = human.m_HumanBoneIndex[human::kRightEye];
    if (left < 0 || right < 0)
        return math::Vector3(head.t);
    const SkeletonPose& defaults = *human.m_SkeletonPose;
    // Default translations are used, so the eyes' present rotations do not move the centre.
    const float4 midpoint = (defaults.m_X[left].t + defaults.m_X[right].t) * 0.5f;
    return math::Vector3(head.t + math::QuatMulVec(head.q, head.s * midpoint));
}

void SolveLookAt(const Human& human, const HumanPose& pose, SkeletonPose& local, SkeletonPose& global)
{
    using enum human::HumanBone;
    auto weight = [](float value) { return std::clamp(value, 0.0f, 1.0f); };
    const float clamp = weight(pose.m_LookAtWeight.x);
    const float body = weight(pose.m_LookAtWeight.y);
    const float headWeight = weight(pose.m_LookAtWeight.z);
    const float eyes = weight(pose.m_LookAtWeight.w);
    const look_at::LookAtNodes nodes{human, local, global};
    const SInt32 head = nodes.Node(kHead), spine = nodes.Node(kSpine), chest = nodes.Node(kChest),
                 neck = nodes.Node(kNeck);
    // Each step measures from the head or rebuilds from the spine, so both are required; chest,
    // neck and eyes are tested where they are used.
    if (head < 0 || spine < 0)
        return;
    const float4 target =
        clamp > 0.0f ? look_at::ClampTarget(nodes, pose.m_LookAtPosition, clamp) : pose.m_LookAtPosition;
    if (body > 0.0f)
    {
        // With a chest present the spine takes half the weight and leaves the rest of the turn to
        // the chest.
        nodes.Apply(spine, LookAtRotation(nodes.Position(spine), nodes.Position(head), nodes.Frame(head),
                                          look_at::kHeadDirection, target, chest >= 0 ? body * 0.5f : body));
        if (chest >= 0)
        {
            nodes.ChainToGlobal(head, spine);
            nodes.Apply(chest, LookAtRotation(nodes.Position(chest), nodes.Position(head), nodes.Frame(head),
                                              look_at::kHeadDirection, target, body));
        }
    }
    if (headWeight > 0.0f)
    {
        nodes.ChainToGlobal(head, spine);
        if (neck >= 0)
            nodes.Apply(neck, LookAtRotation(nodes.Position(neck), EyeCentre(human, global), nodes.Frame(head),
                                             look_at::kHeadDirection, target, headWeight * 0.5f));
        for (int pass = 0; pass < 3; ++pass)
        {
            // Turning the head swings the eye centre around it, so each pass aims again from the
            // moved centre. The squared weight softens a single pass: 0.5 acts as 0.25.
            nodes.Apply(head, LookAtRotation(nodes.Position(head), EyeCentre(human, global), nodes.Frame(head),
                                             look_at::kHeadDirection, target, headWeight * headWeight));
            nodes.ChainToGlobal(head, head);
        }
    }
    if (eyes > 0.0f)
        for (int bone : {kLeftEye, kRightEye})
            if (const SInt32 eye = nodes.Node(bone); eye >= 0)
            {
                nodes.ChainToGlobal(eye, spine);
                // An eye is its own pivot, so its turn does not shift the start of its line of
                // sight and one pass is enough.
                nodes.Apply(eye, LookAtRotation(nodes.Position(eye), nodes.Position(eye), nodes.Frame(eye),
                                                look_at::kEyeDirection, target, eyes));
            }
}
} // namespace torvane
