#include "Runtime/Animation/Runtime/SkeletonPoseValues.h"

namespace torvane
{
namespace skeletonposevalues
{
const math::float4& Pick(const OffsetPtrArray<math::float4>& values, SInt32 index, const math::float4& fallback)
{
    return index >= 0 && UInt32(index) < values.size() ? values[UInt32(index)] : fallback;
}
} // namespace skeletonposevalues

void ValuesToSkeletonPoseByKind(const Skeleton& skeleton, const SkeletonPose& defaultPose, const ValueArray& values,
                          const std::vector<std::array<SInt32, 3>>& nodeValueIndices, const SInt32* humanIndices,
                          UInt32 firstNode, SkeletonPose& pose)
{
    for (UInt32 node = firstNode; node < skeleton.GetNodeCount(); ++node)
    {
        if (humanIndices != nullptr && humanIndices[node] != -1)
            continue;
        const math::xform& fallback = defaultPose.m_X[node];
        if (node >= nodeValueIndices.size())
        {
            pose.m_X[node] = fallback;
            continue;
        }
        const std::array<SInt32, 3>& indices = nodeValueIndices[node];
        math::xform& x = pose.m_X[node];
        x.t = skeletonposevalues::Pick(values.m_PositionValues, indices[0], fallback.t);
        x.q = skeletonposevalues::Pick(values.m_QuaternionValues, indices[1], fallback.q);
        x.s = skeletonposevalues::Pick(values.m_ScaleValues, indices[2], fallback.s);
    }
}
} // namespace torvane
