/*
 * Builds a T-pose human from a table of global bone positions. BodyPlacements lists the bones that
 * the options leave, and BuildHumanoid adds a node for each under a root at index 0, storing
 * positions relative to the parent. Parents must come before their children, because a child looks
 * up its parent's node index and global position. Fingers are added last, since they start from
 * the hand nodes, and then the parts are linked into the Human.
 */
#include "Runtime/Animation/Tests/ClipCompiler/HumanoidBuilder.h"

#include <cmath>
#include <vector>

#include "Runtime/Animation/Runtime/Float4Math.h"
#include "Runtime/Animation/Runtime/HumanNames.h"
#include "Runtime/Animation/Runtime/MuscleSpace.h"
#include "Runtime/Foundation/Hash/CRC32.h"

namespace cliptest
{
namespace
{
using namespace torvane;
using enum human::HumanBone;

// Parents are named by human bone, not by node index, because node indices depend on which
// optional bones are present. BuildHumanoid translates them.
struct BonePlacement
{
    int bone;              // human bone, or -1 for a finger node
    int parentBone;        // the parent's human bone (-1: the root node)
    math::float4 position; // global T-pose position
};

// Global T-pose positions of the 24 bones and the parent of each.
std::vector<BonePlacement> BodyPlacements(const HumanoidOptions& options)
{
    // The nearest bones that remain stand in as parents. Without a chest, the neck and shoulders
    // hang from the spine; without chest and neck, so does the head.
    const int chestOrSpine = options.chest ? kChest : kSpine;
    const int neckOrChest = options.neck ? kNeck : chestOrSpine;
    // The order matters: each bone stands after its parent, and node indices follow this order.
    // Positions are global, so dropping a bone leaves the others where they are.
    std::vector<BonePlacement> placements = {
        {kHips, -1, {0.0f, 1.0f, 0.0f, 0.0f}},
        {kLeftUpperLeg, kHips, {-0.1f, 0.95f, 0.0f, 0.0f}},
        {kRightUpperLeg, kHips, {0.1f, 0.95f, 0.0f, 0.0f}},
        {kLeftLowerLeg, kLeftUpperLeg, {-0.1f, 0.5f, 0.0f, 0.0f}},
        {kRightLowerLeg, kRightUpperLeg, {0.1f, 0.5f, 0.0f, 0.0f}},
        {kLeftFoot, kLeftLowerLeg, {-0.1f, 0.08f, 0.0f, 0.0f}},
        {kRightFoot, kRightLowerLeg, {0.1f, 0.08f, 0.0f, 0.0f}},
        {kSpine, kHips, {0.0f, 1.1f, 0.0f, 0.0f}},
        {kChest, kSpine, {0.0f, 1.3f, 0.0f, 0.0f}},
        {kNeck, chestOrSpine, {0.0f, 1.5f, 0.0f, 0.0f}},
        {kHead, neckOrChest, {0.0f, 1.6f, 0.0f, 0.0f}},
        {kLeftShoulder, chestOrSpine, {-0.05f, 1.45f, 0.0f, 0.0f}},
        {kRightShoulder, chestOrSpine, {0.05f, 1.45f, 0.0f, 0.0f}},
        {kLeftUpperArm, options.leftShoulder ? kLeftShoulder : chestOrSpine, {-0.18f, 1.45f, 0.0f, 0.0f}},
        {kRightUpperArm, kRightShoulder, {0.18f, 1.45f, 0.0f, 0.0f}},
        {kLeftLowerArm, kLeftUpperArm, {-0.45f, 1.45f, 0.0f, 0.0f}},
        {kRightLowerArm, kRightUpperArm, {0.45f, 1.45f, 0.0f, 0.0f}},
        {kLeftHand, kLeftLowerArm, {-0.7f, 1.45f, 0.0f, 0.0f}},
        {kRightHand, kRightLowerArm, {0.7f, 1.45f, 0.0f, 0.0f}},
        {kLeftToes, kLeftFoot, {-0.1f, 0.0f, 0.12f, 0.0f}},
        {kRightToes, kRightFoot, {0.1f, 0.0f, 0.12f, 0.0f}},
        {kLeftEye, kHead, {-0.03f, 1.7f, 0.08f, 0.0f}},
        {kRightEye, kHead, {0.03f, 1.7f, 0.08f, 0.0f}},
        {kJaw, kHead, {0.0f, 1.6f, 0.05f, 0.0f}},
    };
    // The parents chosen above already bypass the dropped bones, so no remaining entry refers to
    // an erased one. The order of the rest is kept.
    std::erase_if(placements,
                  [&](const BonePlacement& placement)
                  {
                      return (placement.bone == kChest && !options.chest) || (placement.bone == kNeck && !options.neck) ||
                             (placement.bone == kLeftShoulder && !options.leftShoulder);
                  });
    return placements;
}

// The first three lanes are the rotation axes; the fourth is unused and has a zero range.
// Rotations are left at the defaults of Axes.
Axes BoneAxes(float length)
{
    Axes axes;
    axes.m_Limit.m_Min = {-1.0f, -1.0f, -1.0f, 0.0f};
    axes.m_Limit.m_Max = {1.0f, 1.0f, 1.0f, 0.0f};
    axes.m_Length = length;
    axes.m_Type = kAxesSwingTwist;
    return axes;
}
} // namespace

Human* BuildHumanoid(const HumanoidOptions& options, memory::Allocator& allocator)
{
    const std::vector<BonePlacement> body = BodyPlacements(options);
    const size_t phalanges = options.hands ? 2 * kHandBoneCount : 0;
    // One root, the body bones and the phalanges: 25 nodes for the full body, 55 with hands, 22
    // without chest, neck and left shoulder.
    const UInt32 nodeCount = UInt32(1 + body.size() + phalanges);
    const UInt32 axesCount = nodeCount - 1;
    Human* human = memory::NewRecord<Human>(allocator);
    // Each creation depends on the one before, so the test of pose below also covers the human and
    // the skeleton.
    Skeleton* skeleton = human != nullptr ? CreateSkeleton(nodeCount, axesCount, allocator) : nullptr;
    SkeletonPose* pose = skeleton != nullptr ? CreateSkeletonPose(*skeleton, allocator) : nullptr;
    // Both hand records are made even without hands, and are linked below; the flags tell whether
    // they are filled.
    Hand* hands[2] = {memory::NewRecord<Hand>(allocator), memory::NewRecord<Hand>(allocator)};
    if (pose == nullptr || hands[0] == nullptr || hands[1] == nullptr)
        return nullptr;
    std::vector<math::float4> globals(nodeCount);
    // Adds a node below the root. The parent must have been added before, since its global
    // position is read here, and node must be at least 1, because axes are stored at node - 1, the
    // root having none.
    auto addNode = [&](UInt32 node, SInt32 parent, const math::float4& position, float length)
    {
        skeleton->m_Node[node] = Node{parent, SInt32(node - 1)};
        skeleton->m_ID[node] = CRC32OfText(("node" + std::to_string(node)).c_str());
        skeleton->m_AxesArray[node - 1] = BoneAxes(length);
        globals[node] = position;
        // Plain subtraction is enough because no node of the T-pose is rotated. The left lower leg
        // at y 0.5 under the upper leg at 0.95 gets a local y of -0.45.
        pose->m_X[node].t = position - globals[size_t(parent)];
    };
    UInt32 next = 1;
    for (const BonePlacement& placement : body)
    {
        // A negative parent means the root node. Other parents have had their index written by an
        // earlier pass of this loop.
        const SInt32 parent = placement.parentBone < 0 ? 0 : human->m_HumanBoneIndex[size_t(placement.parentBone)];
        human->m_HumanBoneIndex[size_t(placement.bone)] = SInt32(next);
        addNode(next++, parent, placement.position, placement.bone == kLeftFoot || placement.bone == kRightFoot ? 0.1f : 0.2f);
    }
    if (options.hands)
        for (int side = 0; side < 2; ++side)
        {
            const SInt32 wrist = human->m_HumanBoneIndex[side == 0 ? kLeftHand : kRightHand];
            const float outward = side == 0 ? -1.0f : 1.0f;
            for (size_t finger = 0; finger < human::kFingerCount; ++finger)
                for (size_t phalanx = 0; phalanx < human::kFingerBoneCount; ++phalanx)
                {
                    // The first phalanx hangs from the wrist, each later one from the node added
                    // just before it.
                    const SInt32 parent = phalanx == 0 ? wrist : SInt32(next - 1);
                    // Fingers point away from the body and are spread along z around the wrist.
                    // The first phalanx of finger 0 on the left lies at -0.06 in x and -0.04 in z
                    // from the wrist; each further phalanx is another 0.03 out.
                    const math::float4 position =
                        globals[size_t(wrist)] +
                        math::float4{outward * 0.03f * float(phalanx + 2), 0.0f, 0.02f * (float(finger) - 2.0f), 0.0f};
                    hands[side]->m_HandBoneIndex[human::kFingerBoneCount * finger + phalanx] = SInt32(next);
                    addNode(next++, parent, position, 0.03f);
                }
        }
    // The parts come from the same allocator as the human, so they share its lifetime.
    human->m_Skeleton.Set(skeleton);
    human->m_SkeletonPose.Set(pose);
    human->m_LeftHand.Set(hands[0]);
    human->m_RightHand.Set(hands[1]);
    human->m_HasLeftHand = human->m_HasRightHand = options.hands;
    return human;
}
} // namespace cliptest
