/*
 * Turns numbered clip curve values into a human pose. One template, FillPose, walks the bindings
 * and asks a reader for each curve's value; the public functions differ just in the reader or
 * array they supply: plain floats, the first of each value pair, or the clip's own delta array.
 * The caller's pose is written in place, and no state is kept between calls.
 */
#include "Runtime/Animation/Runtime/GenericBindings.h"

#include "Runtime/Animation/Runtime/Float4Math.h"

namespace torvane
{
namespace
{
// v(k): the value of binding k's curve, or `missing` without one.
template<class Read>
struct BindingValues
{
    const ClipMuscleConstant& constant;
    Read read;

    float operator()(int binding, float missing = 0.0f) const
    {
        // Binding numbers and curve numbers differ: m_IndexArray maps one to the other, and the -1
        // of a binding without a curve must not reach read as an index.
        const SInt32 curve = constant.m_IndexArray[size_t(binding)];
        return curve == -1 ? missing : read(curve);
    }
    math::float4 Translation(int first) const
    {
        return math::float4{(*this)(first), (*this)(first + 1), (*this)(first + 2), 0.0f};
    }
    math::float4 Rotation(int first) const
    {
        return math::QuatNormalize(math::float4{(*this)(first), (*this)(first + 1), (*this)(first + 2),
                                                (*this)(first + 3, 1.0f)});
    }
};

template<class Read>
void FillPose(const BindingValues<Read>& v, HumanPose& pose)
{
    pose.m_RootX.t = v.Translation(kBindingRootT);
    pose.m_RootX.q = v.Rotation(kBindingRootQ);
    pose.m_RootX.s = math::float4{1.0f, 1.0f, 1.0f, 1.0f};
    for (int g = 0; g < kGoalCount; ++g)
    {
        // Translation comes first, then rotation: goal 2 starts at 14 + 7 * 2 = 28 and its
        // rotation at 31.
        const int first = kBindingGoalFirst + 7 * g;
        pose.m_GoalArray[size_t(g)].m_X.t = v.Translation(first);
        pose.m_GoalArray[size_t(g)].m_X.q = v.Rotation(first + 3);
    }
    for (int j = 0; j < kBodyMuscleCount; ++j)
        pose.m_DoFArray[size_t(j)] = v(kBindingBodyMuscleFirst + j);
    for (int j = 0; j < kHandMuscleCount; ++j)
    {
        pose.m_LeftHandPose.m_DoFArray[size_t(j)] = v(kBindingLeftHandFirst + j);
        pose.m_RightHandPose.m_DoFArray[size_t(j)] = v(kBindingRightHandFirst + j);
    }
    for (int m = 0; m < kTDoFBoneCount; ++m)
        pose.m_TDoFArray[size_t(m)] = v.Translation(kBindingTDoFFirst + 3 * m);
}

// Lets the compiler deduce Read, since the type of a lambda cannot be written out.
template<class Read>
BindingValues<Read> Bind(const ClipMuscleConstant& constant, Read read)
{
    return BindingValues<Read>{constant, read};
}
} // namespace

void HumanPoseFromValues(const ClipMuscleConstant& muscleConstant, const float* values, HumanPose& pose)
{
    FillPose(Bind(muscleConstant, [values](SInt32 curve) { return values[curve]; }), pose);
}

void HumanPoseFromValuePairs(const ClipMuscleConstant& muscleConstant, const ValueDelta* pairs, HumanPose& pose)
{
    FillPose(Bind(muscleConstant, [pairs](SInt32 curve) { return pairs[curve].m_Start; }), pose);
}

void HumanPoseFromDeltaStarts(const ClipMuscleConstant& muscleConstant, HumanPose& pose)
{
    HumanPoseFromValuePairs(muscleConstant, muscleConstant.m_ValueArrayDelta.data(), pose);
}
} // namespace torvane
