// The avatar steps around an evaluation (see AvatarEvaluation.h).
#include "Runtime/Animation/Runtime/AvatarEvaluation.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Animation/Runtime/ClipMuscle.h"
#include "Runtime/Animation/Runtime/Float4Math.h"
#include "Runtime/Animation/Runtime/HumanIK.h"
#include "Runtime/Animation/Runtime/HumanPoseOperations.h"
#include "Runtime/Animation/Runtime/HumanRetargeting.h"
#include "Runtime/Animation/Runtime/PlayableMotionOutput.h"

namespace torvane
{
namespace avatarevaluation
{
using namespace math;

// The goal array runs left then right, while AvatarFoot numbers the right foot 0 and the left foot
// 1. An AvatarFoot must therefore be translated to one of these two before it indexes m_GoalArray,
// as StabilizeFoot does.
constexpr int kLeftFootGoal = 0;
constexpr int kRightFootGoal = 1;
constexpr float kFootStillSpeed = 0.1f;            // per second: below, a foot stays planted
constexpr float kFootFastSpeed = 1.0f;             // per second: above, it catches up twice as fast
constexpr float kFootStillTurn = 0.17453292f;      // radians per second (10 degrees)
constexpr float kFootFastTurn = 1.7453293f;        // radians per second (100 degrees)

float4 Rotate(const xform& x, const float4& v) { return QuatMulVec(x.q, v); }

// The point p in the frame of x (translation, rotation and scale undone).
float4 IntoFrame(const xform& x, const float4& p)
{
    // The conjugate undoes the rotation only for a unit quaternion, and the division below needs
    // every scale component to be nonzero.
    const float4 local = QuatMulVec(QuatConj(x.q), Vector3(p - x.t));
    return float4{local.x / x.s.x, local.y / x.s.y, local.z / x.s.z, 0.0f};
}

float FootSpeed(const xform& rootDelta, const xform& goal, const xform& previousFoot, float timeStep)
{
    // The goal is carried through the root delta first, so that it is compared with the previous
    // foot in one frame. A planted foot reads as still: the body advances 0.1, the goal falls back
    // 0.1, and the sum lands on the old place. The distance is in units of the previous foot's
    // scale, and timeStep must not be zero, which ComputeFeetPivot checks.
    const float4 current = rootDelta.t + QuatMulVec(rootDelta.q, goal.t * rootDelta.s);
    return Length3(IntoFrame(previousFoot, current)) / timeStep;
}

// m_AvatarX moved by `delta`, its translation scaled by `scale` first.
xform Advance(const xform& avatar, const xform& delta, float scale)
{
    xform result;
    // The delta is in the avatar's own frame, so it is scaled, then rotated by the avatar, then
    // added. With no rotation, avatar scale 2, `scale` 1.5 and a delta of 0.5 along z, the avatar
    // moves 0.5 * 1.5 * 2 = 1.5 along z.
    result.t = avatar.t + QuatMulVec(avatar.q, Vector3(delta.t * scale * avatar.s));
    // Normalised before and after the product because the result is fed back in on the next step,
    // where rounding errors would otherwise build up.
    result.q = QuatNormalize(QuatMul(QuatNormalize(avatar.q), delta.q));
    result.s = avatar.s * delta.s;
    return result;
}

// Only weights are reset. The goal transforms stay readable, and IsIKActive answers false for the
// pose until a weight is raised again.
void ClearGoalAndLookAtWeights(HumanPose& pose)
{
    for (HumanGoal& goal : pose.m_GoalArray)
        goal.m_WeightT = goal.m_WeightR = goal.m_HintWeightT = 0.0f;
    pose.m_LookAtWeight = float4{0.0f, 0.0f, 0.0f, 0.0f};
}

bool IsIKActive(HumanPose& pose)
{
    const float4& look = pose.m_LookAtWeight;
    // One positive weight is enough, a hint's alone included; zero and negative weights do not
    // count.
    if (look.x > 0.0f || look.y > 0.0f || look.z > 0.0f || look.w > 0.0f)
        return true;
    for (HumanGoal& goal : pose.m_GoalArray)
        if (goal.m_WeightT > 0.0f || goal.m_WeightR > 0.0f || goal.m_HintWeightT > 0.0f)
            return true;
    return false;
}

// A speed limited the way a planted foot follows the body.
float LimitFootSpeed(float speed, float still, float fast)
{
    // With the limits 0.1 and 1, a speed of 0.05 gives 0, 0.5 stays 0.5 and 1.5 becomes 3. A speed
    // exactly on the lower limit still gives 0.
    if (speed <= still)
        return 0.0f;
    return speed > fast ? 2.0f * speed : speed;
}

// The fraction of `distance` a foot may cover in `timeStep` at `speed`.
float FollowFraction(float speed, float distance, float timeStep)
{
    if (timeStep <= 0.0f)
        return 0.0f;  // no time: the foot stays
    // Needs a distance above zero, which both callers check, or the division below would be 0 / 0.
    // For a distance of 0.02 in 0.02 seconds the needed speed is 1: a speed of 0.5 covers half of
    // it, and a speed of 3 is cut to 1, so the foot reaches its goal without passing it.
    const float needed = distance / timeStep;
    return std::min(speed, needed) / needed;
}

// The angle between two rotations, in radians.
float TurnAngle(const float4& a, const float4& b)
{
    // A quaternion and its negative are the same rotation, hence the absolute value. The cap at 1
    // keeps a rounding excess from making acos return NaN.
    const float cosine = std::min(1.0f, std::fabs(Dot(QuatNormalize(a), QuatNormalize(b))));
    return 2.0f * std::acos(cosine);
}

void StabilizeFootMotion(xform& memoryFoot, const xform& goal, float bodySpeed, float bodyTurn,
                         float translationBias, float rotationBias, float timeStep)
{
    // The remaining way is measured in the memory foot's own frame, with its scale divided out;
    // the same rotation and scale are put back when the move is applied at the end.
    float4 move = IntoFrame(memoryFoot, goal.t);
    const float distance = Length3(move);
    if (distance > 0.0f)
    {
        // The bias is added before the limits are tested, so a foot can move under a body at rest:
        // a body speed of 0 with a bias of 0.3 allows 0.3 per second.
        const float speed = LimitFootSpeed(bodySpeed + translationBias, kFootStillSpeed, kFootFastSpeed);
        move = move * FollowFraction(speed, distance, timeStep);
    }
    // The turn as a vector of twice the half-angle arc tangents, limited,
    // then turned back into a rotation.
    float4 turn = QuatAlign(QuatMul(QuatConj(memoryFoot.q), goal.q), QuatIdentity());
    // For a turn about one axis this is the exact angle: 40 degrees about y has y = sin 20 and w =
    // cos 20, so the y angle is 2 * 20 = 40 and the others are 0. Halved by the follow fraction it
    // is 20, and tan 10 over a w of 1 normalises to a 20 degree turn about y.
    float4 angles{2.0f * std::atan2(turn.x, turn.w), 2.0f * std::atan2(turn.y, turn.w),
                  2.0f * std::atan2(turn.z, turn.w), 0.0f};
    const float angle = Length3(angles);
    // Without a remaining angle the turn is left as computed, which also keeps FollowFraction from
    // dividing by zero.
    if (angle > 0.0f)
    {
        const float speed = LimitFootSpeed(bodyTurn + rotationBias, kFootStillTurn, kFootFastTurn);
        angles = angles * FollowFraction(speed, angle, timeStep);
        // A follow fraction of 1 gives back x/w, y/w and z/w, so normalising restores the full
        // turn and the foot ends on the goal's rotation.
        turn = QuatNormalize(float4{std::tan(0.5f * angles.x), std::tan(0.5f * angles.y),
                                    std::tan(0.5f * angles.z), 1.0f});
    }
    // The translation has to come before the rotation update below, since the move was expressed
    // in the frame of the old rotation. The foot's scale is left unchanged.
    memoryFoot.t = memoryFoot.t + QuatMulVec(memoryFoot.q, Vector3(move * memoryFoot.s));
    memoryFoot.q = QuatNormalize(QuatMul(memoryFoot.q, turn));
}

// The slot of value `index` in the array of `kind`, or null when it is
// none, another kind or out of the array.
template<class T>
T* ValueSlot(const ValueArrayConstant& constant, OffsetPtrArray<T>& array, SInt32 index, UInt32 kind)
{
    // The lookup has two steps: `index` picks an entry of the value table, and that entry's
    // m_Index picks the slot in the array of its kind. If entry 7 is a position with m_Index 2,
    // the result is the third position. The kind test below stops a rotation's slot number from
    // being used on the positions.
    if (index < 0 || UInt32(index) >= constant.m_ValueArray.size())
        return nullptr;
    const ValueConstant& value = constant.m_ValueArray[UInt32(index)];
    return value.m_Type == kind && value.m_Index < array.size() ? &array[value.m_Index] : nullptr;
}

// A node's pose from its bound values, `fallback`'s components where unbound.
void NodeFromValues(const ValueArrayConstant& constant, const ValueArray& values, const NodeValueIndices& indices,
                    const xform& fallback, xform& x)
{
    // ValueSlot takes a mutable array so that NodeToValues can write through the same lookup; here
    // its results are held as pointers to const.
    ValueArray& source = const_cast<ValueArray&>(values); // only read
    const float4* t = ValueSlot(constant, source.m_PositionValues, indices[0], kPositionType);
    const float4* q = ValueSlot(constant, source.m_QuaternionValues, indices[1], kQuaternionType);
    const float4* s = ValueSlot(constant, source.m_ScaleValues, indices[2], kScaleType);
    x.t = t != nullptr ? *t : fallback.t;
    x.q = q != nullptr ? *q : fallback.q;
    x.s = s != nullptr ? *s : fallback.s;
}

// A node's bound components into their values.
void NodeToValues(const ValueArrayConstant& constant, const NodeValueIndices& indices, const xform& x,
                  ValueArray& values)
{
    // A component without a matching slot is skipped, so that nothing in `values` changes for it.
    if (float4* t = ValueSlot(constant, values.m_PositionValues, indices[0], kPositionType))
        *t = x.t;
    if (float4* q = ValueSlot(constant, values.m_QuaternionValues, indices[1], kQuaternionType))
        *q = x.q;
    if (float4* s = ValueSlot(constant, values.m_ScaleValues, indices[2], kScaleType))
        *s = x.s;
}

// `visit` for each node from `node` up to, not including, `ancestor`, the
// topmost first; at most `stepsLeft` nodes, so that a parent loop in
// stored data ends.
template<class Visit>
void VisitChainTopDown(const Skeleton& skeleton, SInt32 node, SInt32 ancestor, UInt32 stepsLeft, Visit& visit)
{
    // The recursion climbs first and visits on the way back, which gives the top-down order. For
    // parents 5 -> 3 -> 1 -> 0 and ancestor 0, the visits are 1, 3, 5. If the ancestor is not
    // above the node, the climb goes on until the parent is negative or outside the skeleton.
    if (node < 0 || node == ancestor || UInt32(node) >= skeleton.GetNodeCount() || stepsLeft == 0)
        return;
    VisitChainTopDown(skeleton, skeleton.m_Node[UInt32(node)].m_ParentId, ancestor, stepsLeft - 1, visit);
    visit(UInt32(node));
}

SInt32 ChainEntry(const SInt32* entryOf, UInt32 node)
{
    // A mapped entry is returned unchecked and may be -1, so both chain functions test its sign
    // before using it.
    return entryOf != nullptr ? entryOf[node] : SInt32(node);
}

// For every slot of one kind that `mask` marks and `curves` maps to clip
// curves inside `deltas`: `read` of those curves' start and stop values.
template<class Value, class Read>
void StartStopOfKind(const OffsetPtrArray<ValueDelta>& deltas, const UInt16* curves, UInt32 components,
                     const OffsetPtrArray<bool>& mask, OffsetPtrArray<Value>& start, OffsetPtrArray<Value>& stop,
                     Read read)
{
    if (curves == nullptr)
        return;
    // The shortest of the three arrays sets the range. `curves` carries no length of its own and
    // must have an entry for every slot in that range.
    const UInt32 count = std::min({mask.size(), start.size(), stop.size()});
    for (UInt32 slot = 0; slot < count; ++slot)
    {
        // The curve number is that of the first component, and all components must fit. With 3
        // components and a table of 10, curve 7 is read (7 + 3 = 10) and curve 8 is skipped.
        if (!mask[slot] || curves[slot] == kNoClipCurve || UInt32(curves[slot]) + components > deltas.size())
            continue;
        const ValueDelta* pairs = &deltas[curves[slot]];
        // The member pointer tells `read` which end of each pair to take, so one reader serves
        // both the start and the stop value.
        start[slot] = read(pairs, &ValueDelta::m_Start);
        stop[slot] = read(pairs, &ValueDelta::m_Stop);
    }
}
} // namespace avatarevaluation

void ApplyCurveDrivenControllerValues(const AnimationClipSet& set, const ValueArray& values,
                                      const ControllerConstant& controller, ControllerMemory& memory)
{
    // The map is indexed by controller parameter, so a parameter count that differs from the
    // controller's would pair the wrong values; the memory then stays as it was.
    if (set.parameterToFloatBinding == nullptr || set.values == nullptr || controller.m_Values.IsNull() ||
        memory.m_Values.IsNull() || controller.m_Values->m_ValueArray.size() != set.parameterCount)
        return;
    // The set's and the controller's m_Values describe the layout of the data that follows them in
    // the argument list; the copy writes only into the memory's values.
    CopyValueArrayByTargetMap(*set.values, values, *controller.m_Values, *memory.m_Values,
                              set.parameterToFloatBinding);
}

float AvatarHumanScale(const AvatarConstant& constant)
{
    // IsHuman covers the null human, so m_Human is dereferenced only when there is one.
    return constant.IsHuman() ? constant.m_Human->m_Scale : 1.0f;
}

void ComputeFeetPivot(const AvatarConstant& constant, const AvatarEvalInput&, AvatarMemory& memory,
                      AvatarEvalWorkspace& workspace, AvatarEvalOutput& output)
{
    using namespace avatarevaluation;
    if (!constant.IsHuman() || output.motion == nullptr || output.humanPose == nullptr)
        return;
    PlayableMotionOutput& motion = *output.motion;
    HumanPose& pose = *output.humanPose;
    const xform& left = pose.m_GoalArray[kLeftFootGoal].m_X;
    const xform& right = pose.m_GoalArray[kRightFootGoal].m_X;
    // A working copy: the drift correction below must be written back to the motion output to
    // outlast this call.
    xform delta = MotionDeltaX(motion);
    float leftSpeed = 0.0f;
    float rightSpeed = 0.0f;
    // Without elapsed time both speeds stay 0, and the weight below falls to its middle value.
    if (motion.deltaTime != 0.0f)
    {
        leftSpeed = FootSpeed(delta, left, motion.previousLeftFootX, motion.deltaTime);
        rightSpeed = FootSpeed(delta, right, motion.previousRightFootX, motion.deltaTime);
    }
    // The first evaluation has no stored pivot to compare with. Later ones must read m_Pivot and
    // m_PivotWeight here, before they are overwritten further down.
    if (!memory.m_FirstEval)
    {
        const float4 previousFeet = motion.previousLeftFootX.t +
                                    (motion.previousRightFootX.t - motion.previousLeftFootX.t) * memory.m_PivotWeight;
        // The drift is the gap between the stored pivot and the same weighted point between the
        // previous feet. Feet at x 0 and 0.2 with weight 0.5 give 0.1, so a pivot stored at 0.13
        // yields a drift of 0.03.
        float4 drift = Vector3((memory.m_Pivot - previousFeet) * delta.s);
        // Height is dropped, so the pivot correction does not lift or sink the body in the delta's
        // frame.
        drift.y = 0.0f;
        delta.t = delta.t + QuatMulVec(delta.q, drift);
        // Puts the correction into the motion output, from which IntegrateRootMotion takes its
        // delta.
        SetLinearVelocityFromDelta(motion, delta.t);
    }
    const float speeds = leftSpeed + rightSpeed;
    float weight = 0.5f;
    if (speeds > 0.0f)
        weight = 0.5f + (std::clamp(rightSpeed / speeds, 0.0f, 1.0f) - 0.5f) * motion.horizontalMotionWeight;
    memory.m_PivotWeight = weight;
    // Weight 0 is the left foot, 1 the right foot and 0.5 the point halfway. Pivot and weight are
    // kept together because the next call rebuilds the comparison point with this weight.
    memory.m_Pivot = left.t + (right.t - left.t) * weight;
    // Only the workspace gets the moved transform; m_AvatarX is left for IntegrateRootMotion.
    // StabilizeFoot takes the difference of the two as the body's step.
    workspace.scratch = Advance(memory.m_AvatarX, delta, AvatarHumanScale(constant));
}

void IntegrateRootMotion(const AvatarConstant& constant, const AvatarEvalOutput& output, AvatarMemory& memory)
{
    if (output.motion == nullptr)
        return;
    // Has to run after ComputeFeetPivot to include its drift correction. Each call advances
    // m_AvatarX once more, so it belongs once in an evaluation.
    memory.m_AvatarX = avatarevaluation::Advance(memory.m_AvatarX, MotionDeltaX(*output.motion),
                                                 AvatarHumanScale(constant));
}

void EvaluateAvatarIK(const AvatarConstant& constant, const AvatarEvalInput& input, AvatarEvalOutput& output,
                      AvatarMemory& memory, AvatarEvalWorkspace& workspace, bool basePoseOnly)
{
    if (!constant.IsHuman() || output.humanPose == nullptr || output.auxiliaryHumanPose == nullptr ||
        workspace.humanPoses[0] == nullptr)
        return;
    HumanPose& pose = *output.humanPose;
    HumanPose scratch;
    const HumanPose* musclePose = nullptr;
    if (basePoseOnly)
        CopyHumanPose(*output.auxiliaryHumanPose, pose, false);
    else
    {
        // The retargeting call writes its result into `pose`, so the muscle pose it reads is a
        // separate copy; the auxiliary pose is the base in both cases.
        CopyHumanPose(scratch, pose, false);
        musclePose = &scratch;
    }
    HumanPoseToSkeletonPose(*constant.m_Human, *output.auxiliaryHumanPose, musclePose, memory.m_AvatarX, pose,
                            *workspace.humanPoses[0], *workspace.humanPoses[1]);
    // Must come before the feet: StabilizeFoot raises its goal's weights to 1, and clearing
    // afterwards would undo that. Without the feet pass no goal keeps a weight.
    avatarevaluation::ClearGoalAndLookAtWeights(pose);
    if (input.feetPass)
    {
        StabilizeFoot(kLeftFoot, constant, input, output, memory, workspace);
        StabilizeFoot(kRightFoot, constant, input, output, memory, workspace);
    }
}

void StabilizeFoot(AvatarFoot foot, const AvatarConstant& constant, const AvatarEvalInput& input,
                   AvatarEvalOutput& output, AvatarMemory& memory, const AvatarEvalWorkspace& workspace)
{
    using namespace avatarevaluation;
    const bool left = foot == kLeftFoot;
    HumanGoal& goal = output.humanPose->m_GoalArray[left ? kLeftFootGoal : kRightFootGoal];
    xform& memoryFoot = left ? memory.m_LeftFootX : memory.m_RightFootX;
    goal.m_WeightT = goal.m_WeightR = 1.0f;
    // On the first evaluation the memory foot is only seeded from the goal, as it has no earlier
    // place to follow from. With the switch off later on, the goal keeps the transform the pose
    // gave it.
    if (input.stabilizeFeet && !memory.m_FirstEval)
    {
        const float dt = input.timeStep;
        // m_AvatarX must still be the transform ComputeFeetPivot started from. Once advanced by
        // the same delta it would equal the workspace transform, the body would seem at rest, and
        // only the biases could move the foot.
        const float bodySpeed = dt > 0.0f ? Length3(workspace.scratch.t - memory.m_AvatarX.t) / dt : 0.0f;
        const float bodyTurn = dt > 0.0f ? TurnAngle(workspace.scratch.q, memory.m_AvatarX.q) / dt : 0.0f;
        // Each foot has two consecutive biases, translation then rotation: the left reads entries
        // 0 and 1, the right 2 and 3. Without a motion output both count as 0.
        const float* bias = output.motion != nullptr ? output.motion->footSpeeds + (left ? 0 : 2) : nullptr;
        StabilizeFootMotion(memoryFoot, goal.m_X, bodySpeed, bodyTurn, bias ? bias[0] : 0.0f, bias ? bias[1] : 0.0f,
                            dt);
        goal.m_X = memoryFoot;
    }
    else if (memory.m_FirstEval)
        memoryFoot = goal.m_X;  // the foot is planted where the pose first puts it
    const float spacing = AvatarHumanScale(constant) * constant.m_Human->m_FeetSpacing;
    // The offset runs along the goal's own x axis, negative for the left foot. A spacing of 0.02
    // at human scale 1.5 and avatar scale 2 moves an unrotated left foot by -0.06 in x. It is
    // added after the memory foot was stored, so it does not pile up from one evaluation to the
    // next.
    float4 offset = QuatMulVec(goal.m_X.q, float4{left ? -spacing : spacing, 0.0f, 0.0f, 0.0f}) * memory.m_AvatarX.s;
    // Keeps a tilted foot from being raised or lowered by the spacing.
    offset.y = 0.0f;
    goal.m_X.t = goal.m_X.t + Vector3(offset);
}

void HumanPoseToHumanSkeleton(const AvatarConstant& constant, AvatarEvalOutput& output, math::xform* feetGoals,
                              AvatarEvalWorkspace& workspace, bool recomputeGoals)
{
    using namespace avatarevaluation;
    if (!constant.IsHuman() || output.humanPose == nullptr || workspace.humanPoses[0] == nullptr)
        return;
    const Human& human = *constant.m_Human;
    HumanPose& pose = *output.humanPose;
    SkeletonPose& local = *workspace.humanPoses[0];
    SkeletonPose& global = *workspace.humanPoses[1];
    // Read now because the weights it depends on are cleared at the end.
    const bool ik = IsIKActive(pose);
    // Set even when the block below is skipped; in that case the other nodes keep what the
    // workspace already held.
    local.m_X[0] = pose.m_RootX;
    if (ik || recomputeGoals)
    {
        // Takes the retargeted goals apart from `pose`, whose own goals are still needed as IK
        // targets.
        HumanPose retargeted;
        HumanPoseToSkeletonPose(human, pose, nullptr, xform(), retargeted, local, global);
        // Only positions are replaced; rotations and weights stay. It comes before the solve, so
        // IK then aims at the recomputed positions.
        if (recomputeGoals)
            for (size_t goal = 0; goal < pose.m_GoalArray.size(); ++goal)
                pose.m_GoalArray[goal].m_X.t = retargeted.m_GoalArray[goal].m_X.t;
        if (ik)
        {
            // Brings the global pose into step with the local one before the solver, which is
            // given both.
            SkeletonPoseLocalToGlobal(*human.m_Skeleton, local, global);
            SolveHumanIK(human, pose, local, global);
        }
    }
    // Copied after the recomputation, so that the returned feet include it.
    if (feetGoals != nullptr)
    {
        feetGoals[0] = pose.m_GoalArray[kLeftFootGoal].m_X;
        feetGoals[1] = pose.m_GoalArray[kRightFootGoal].m_X;
    }
    ClearGoalAndLookAtWeights(pose);
}

void HumanSkeletonToAvatarSkeleton(const AvatarConstant& constant, SkeletonPose& pose, const math::xform& root,
                                   const AvatarEvalWorkspace& workspace)
{
    if (!constant.IsHuman() || constant.m_AvatarSkeletonPose.IsNull() || workspace.humanPoses[0] == nullptr)
        return;
    // Nodes without a human counterpart keep this pose, so it must be in place before the parents'
    // transforms are composed from it.
    CopySkeletonPose(*constant.m_AvatarSkeletonPose, pose);
    if (pose.m_X.size() > 0)
        pose.m_X[0] = root;
    const Skeleton* humanSkeleton = constant.m_Human->m_Skeleton.Get();
    const Skeleton* avatarSkeleton = constant.m_AvatarSkeleton.Get();
    if (humanSkeleton == nullptr || avatarSkeleton == nullptr || workspace.humanPoses[1] == nullptr)
        return;
    const SkeletonPose& human = *workspace.humanPoses[0];
    SkeletonPose& humanGlobal = *workspace.humanPoses[1];
    // The global form is rebuilt from the local pose, so whatever an earlier step left in the
    // second workspace pose is overwritten.
    SkeletonPoseLocalToGlobal(*humanSkeleton, human, humanGlobal);
    const OffsetPtrArray<SInt32>& toAvatar = constant.m_HumanSkeletonIndexArray;
    const OffsetPtrArray<SInt32>& toHuman = constant.m_HumanSkeletonReverseIndexArray;
    const UInt32 avatarCount = std::min(avatarSkeleton->GetNodeCount(), UInt32(pose.m_X.size()));
    // The global transform of avatar node `node` as far as `pose` is final:
    // the root's is `root`, a human node's the human pose's, any other node's
    // its parent's times its own.
    const auto avatarGlobal = [&](SInt32 node) {
        math::xform global;
        math::xform below;  // the nodes walked through, composed top-down
        bool walked = false;
        // Climbs to the nearest ancestor with a human transform. If node 8 is unmapped and its
        // parent 7 maps to human node 4, the result for 8 is the global of human 4 times the local
        // of 8. The climb needs a parent table without cycles to end.
        while (node > 0 && UInt32(node) < avatarCount)
        {
            const SInt32 mapped = UInt32(node) < toHuman.size() ? toHuman[UInt32(node)] : -1;
            if (mapped > 0 && UInt32(mapped) < humanGlobal.m_X.size())
            {
                global = humanGlobal.m_X[UInt32(mapped)];
                return walked ? math::XformMul(global, below) : global;
            }
            // The parent goes on the left, as the climb meets the lower nodes first. `walked`
            // spares a product with an empty chain.
            below = walked ? math::XformMul(pose.m_X[UInt32(node)], below) : pose.m_X[UInt32(node)];
            walked = true;
            node = avatarSkeleton->m_Node[UInt32(node)].m_ParentId;
        }
        global = root;
        return walked ? math::XformMul(global, below) : global;
    };
    // The human root (human node 0) stands for the avatar's root transform.
    for (UInt32 node = 1; node < toAvatar.size() && node < human.m_X.size(); ++node)
    {
        const SInt32 target = toAvatar[node];
        // Skips unmapped nodes (-1) and also avatar node 0, which already holds `root`.
        if (target <= 0 || UInt32(target) >= avatarCount)
            continue;
        const SInt32 parent = avatarSkeleton->m_Node[UInt32(target)].m_ParentId;
        // The pose stores local transforms, so the parent's global is divided out. With unrotated,
        // unscaled nodes, a parent at height 1 and a node at 1.3 give a local height of 0.3.
        pose.m_X[UInt32(target)] = math::XformInvMul(avatarGlobal(parent), humanGlobal.m_X[node]);
    }
}

void ValuesToSkeletonPose(const Skeleton& skeleton, const SkeletonPose& defaultPose, const ValueArrayConstant& constant,
                          const ValueArray& values, const NodeValueIndices* table, const SInt32* humanIndex,
                          UInt32 firstNode, SkeletonPose& pose)
{
    // `table` and both poses are indexed by skeleton node and need an entry for each one visited.
    // A `firstNode` at or past the node count writes nothing.
    for (UInt32 node = firstNode; node < skeleton.GetNodeCount(); ++node)
        if (humanIndex == nullptr || humanIndex[node] == -1)
            avatarevaluation::NodeFromValues(constant, values, table[node], defaultPose.m_X[node], pose.m_X[node]);
}

void SkeletonPoseToValues(const Skeleton& skeleton, const SkeletonPose& pose, const ValueArrayConstant& constant,
                          const NodeValueIndices* table, ValueArray& values)
{
    // There is no human filter in this direction: a human node with bound components is written to
    // the values as well.
    for (UInt32 node = 0; node < skeleton.GetNodeCount(); ++node)
        avatarevaluation::NodeToValues(constant, table[node], pose.m_X[node], values);
}

void ValuesToSkeletonPoseChain(const Skeleton& skeleton, const SkeletonPose& defaultPose,
                               const ValueArrayConstant& constant, const ValueArray& values,
                               const NodeValueIndices* table, const SInt32* entryOf, const SInt32* humanIndex,
                               SInt32 node, SInt32 ancestor, SkeletonPose& pose)
{
    using namespace avatarevaluation;
    auto write = [&](UInt32 chainNode) {
        // The entry selects the binding and the default transform, while the human test and the
        // target use the chain node itself. With entryOf[4] = 9, pose node 4 is filled from
        // table[9] and default node 9.
        const SInt32 entry = ChainEntry(entryOf, chainNode);
        if (entry < 0 || UInt32(entry) >= defaultPose.m_X.size() || chainNode >= pose.m_X.size() ||
            (humanIndex != nullptr && humanIndex[chainNode] != -1))
            return;
        NodeFromValues(constant, values, table[entry], defaultPose.m_X[UInt32(entry)], pose.m_X[chainNode]);
    };
    VisitChainTopDown(skeleton, node, ancestor, skeleton.GetNodeCount(), write);
}

void SkeletonPoseToValuesChain(const Skeleton& skeleton, const SkeletonPose& pose, const ValueArrayConstant& constant,
                               const NodeValueIndices* table, const SInt32* entryOf, SInt32 node, SInt32 ancestor,
                               ValueArray& values)
{
    using namespace avatarevaluation;
    auto read = [&](UInt32 chainNode) {
        const SInt32 entry = ChainEntry(entryOf, chainNode);
        // If nodes 2 and 3, with 3 below 2, share entry 6, both write the same values and node 3,
        // visited last, is the one that remains.
        if (entry >= 0 && chainNode < pose.m_X.size())
            NodeToValues(constant, table[entry], pose.m_X[chainNode], values);
    };
    VisitChainTopDown(skeleton, node, ancestor, skeleton.GetNodeCount(), read);
}

void ClipStartStopValues(const ClipMuscleConstant& clip, const AnimationClipSetEntry& entry,
                         const ValueArrayMask& mask, ValueArray& start, ValueArray& stop)
{
    using avatarevaluation::StartStopOfKind;
    using math::float4;
    const OffsetPtrArray<ValueDelta>& deltas = clip.m_ValueArrayDelta;
    // Builds a three-curve reader with a fixed w, since the clip has no curve for that component.
    auto vector = [](float w) {
        return [w](const ValueDelta* pairs, float ValueDelta::*end) {
            return float4{pairs[0].*end, pairs[1].*end, pairs[2].*end, w};
        };
    };
    StartStopOfKind(deltas, entry.positionCurves, 3, mask.m_PositionValues, start.m_PositionValues,
                    stop.m_PositionValues, vector(0.0f));
    // The four components are taken as the clip stores them, without normalising the quaternion
    // here.
    StartStopOfKind(deltas, entry.rotationCurves, 4, mask.m_QuaternionValues, start.m_QuaternionValues,
                    stop.m_QuaternionValues, [](const ValueDelta* pairs, float ValueDelta::*end) {
                        return float4{pairs[0].*end, pairs[1].*end, pairs[2].*end, pairs[3].*end};
                    });
    StartStopOfKind(deltas, entry.scaleCurves, 3, mask.m_ScaleValues, start.m_ScaleValues, stop.m_ScaleValues,
                    vector(1.0f));
    StartStopOfKind(deltas, entry.floatCurves, 1, mask.m_FloatValues, start.m_FloatValues, stop.m_FloatValues,
                    [](const ValueDelta* pairs, float ValueDelta::*end) { return pairs[0].*end; });
}
} // namespace torvane
