#pragma once
// The avatar steps an Animator runs around its graph's evaluation: the feet
// pivot and the avatar's next root transform, the integration of root
// motion into the avatar's world transform, the humanoid IK pass with its
// foot stabilisation and feet spacing, and the human pose turned into the
// human and avatar skeleton poses. Beside them, the value transfers that
// clip sampling and the bindings use: value arrays to skeleton poses and
// back (whole, or one chain of nodes) and a clip's start and stop values.
// The numeric work (retargeting, IK, pose conversions) is the humanoid
// runtime's; these steps decide what is read, written and skipped.
//
// A generic avatar (no human, or a human without skeleton nodes) is left
// alone by the humanoid steps. Goals are indexed left foot, right foot,
// left hand, right hand; the motion output's feet speeds serve as the
// per-foot stabilisation biases (left translation, left rotation, right
// translation, right rotation) and its horizontal weight as the feet-pivot
// weight.
//
// Threading: pure functions over the records of one Animator, run by its
// evaluation and pose jobs; the avatar constant is only read.
#include <array>

#include "Runtime/Animation/Runtime/AnimationMemory.h"
#include "Runtime/Animation/Runtime/AnimationWorkspaces.h"

namespace torvane
{
struct ClipMuscleConstant;

enum AvatarFoot
{
    kRightFoot = 0,
    kLeftFoot = 1,
};

// The avatar's human scale: the human's m_Scale, 1 for a generic avatar.
float AvatarHumanScale(const AvatarConstant& constant);

// The controller parameters that clip curves drive: each parameter whose
// entry in the clip set's parameter map names an evaluated value of the
// same kind takes that value into the controller memory's values. Nothing
// without a map, or when the map is not one entry per parameter.
void ApplyCurveDrivenControllerValues(const AnimationClipSet& set, const ValueArray& values,
                                      const ControllerConstant& controller, ControllerMemory& memory);
// Humanoid only: corrects the motion output's root delta by the drift of
// the previous pivot (not on the first evaluation), sets m_Pivot and
// m_PivotWeight from the two feet goals and their speeds (0.5 when both
// stand still), and puts m_AvatarX composed with the root delta into the
// workspace transform.
void ComputeFeetPivot(const AvatarConstant& constant, const AvatarEvalInput& input, AvatarMemory& memory,
                      AvatarEvalWorkspace& workspace, AvatarEvalOutput& output);
// m_AvatarX moved by the motion output's root delta (its translation in
// human scale for a humanoid, in m_AvatarX's frame and scale).
void IntegrateRootMotion(const AvatarConstant& constant, const AvatarEvalOutput& output, AvatarMemory& memory);
// Humanoid only: the output human pose retargeted (its goals now in the
// avatar's space; with `basePoseOnly` the pose is first copied into the
// auxiliary pose and nothing else is handed on), then every goal and
// look-at weight cleared and, when the input's feet pass is on, both feet
// stabilised (left first).
void EvaluateAvatarIK(const AvatarConstant& constant, const AvatarEvalInput& input, AvatarEvalOutput& output,
                      AvatarMemory& memory, AvatarEvalWorkspace& workspace, bool basePoseOnly);
// One foot's goal held at full weight; with the input's stabilise switch
// (after the first evaluation) the memory foot follows the goal only as
// fast as the body moves and turns (a body slower than 0.1 per second or
// 10 degrees per second leaves it in place), and the goal takes the
// memory foot. Then the goal moves sideways by the human's feet spacing.
void StabilizeFoot(AvatarFoot foot, const AvatarConstant& constant, const AvatarEvalInput& input,
                   AvatarEvalOutput& output, AvatarMemory& memory, const AvatarEvalWorkspace& workspace);
// Humanoid only: the human pose into the workspace's human skeleton pose
// (its first pose, local) when IK is active or `recomputeGoals` is set;
// with `recomputeGoals` the goals' positions come from that pose, with IK
// active the goal IK runs. The feet goals go to `feetGoals` (two entries,
// may be null), then every goal and look-at weight is cleared.
void HumanPoseToHumanSkeleton(const AvatarConstant& constant, AvatarEvalOutput& output, math::xform* feetGoals,
                              AvatarEvalWorkspace& workspace, bool recomputeGoals);
// Humanoid only: `pose` (of the avatar skeleton) from the avatar's own
// pose with node 0 = `root` and every human node placed where the
// workspace's human skeleton pose puts it: the human root (node 0) is the
// body's transform in the avatar's space, so each human node keeps its
// place under it, whatever avatar node is its parent. The workspace's
// second human pose is scratch (the human pose's global form).
void HumanSkeletonToAvatarSkeleton(const AvatarConstant& constant, SkeletonPose& pose, const math::xform& root,
                                   const AvatarEvalWorkspace& workspace);

// A skeleton node's value indices {position, rotation, scale} in a value
// array; -1 where the node has no such value.
using NodeValueIndices = std::array<SInt32, 3>;
// Every node from `firstNode` on that is not a human node (`humanIndex`
// null, or its entry -1) takes its bound components from `values` and the
// others from `defaultPose`; human nodes are left as they are.
void ValuesToSkeletonPose(const Skeleton& skeleton, const SkeletonPose& defaultPose, const ValueArrayConstant& constant,
                          const ValueArray& values, const NodeValueIndices* table, const SInt32* humanIndex,
                          UInt32 firstNode, SkeletonPose& pose);
// Every bound component of every node of `pose` into its value.
void SkeletonPoseToValues(const Skeleton& skeleton, const SkeletonPose& pose, const ValueArrayConstant& constant,
                          const NodeValueIndices* table, ValueArray& values);

// The chain variants of the two above: only the nodes from `node` up its
// parents to, not including, `ancestor` (-1: up to the root), written from
// the top of the chain down, so that where two nodes share a target the
// one nearest `node` stands. `entryOf` maps a node to its entry of the
// binding table and of the default pose (null: the node's own); a node it
// maps to -1 is left alone. A `node` outside the skeleton writes nothing,
// and a walk ends after as many steps as the skeleton has nodes.
void ValuesToSkeletonPoseChain(const Skeleton& skeleton, const SkeletonPose& defaultPose,
                               const ValueArrayConstant& constant, const ValueArray& values,
                               const NodeValueIndices* table, const SInt32* entryOf, const SInt32* humanIndex,
                               SInt32 node, SInt32 ancestor, SkeletonPose& pose);
void SkeletonPoseToValuesChain(const Skeleton& skeleton, const SkeletonPose& pose, const ValueArrayConstant& constant,
                               const NodeValueIndices* table, const SInt32* entryOf, SInt32 node, SInt32 ancestor,
                               ValueArray& values);

// A clip's first and last values: every position, quaternion, scale and
// float slot that `mask` marks and `entry` maps to a clip curve takes that
// curve's start value into `start` and its stop value into `stop` (a vector
// from consecutive curves: a position's w 0, a scale's w 1). Other slots,
// and a slot whose curves lie past the clip's table, are left as they are.
void ClipStartStopValues(const ClipMuscleConstant& clip, const AnimationClipSetEntry& entry,
                         const ValueArrayMask& mask, ValueArray& start, ValueArray& stop);
} // namespace torvane
