/*
 * Fills a skeleton pose from evaluated values by handing FillSkeletonPose a lookup that goes from
 * node and component to an index, and from there to a value of the matching kind.
 */
#include "Runtime/Animation/Runtime/SkeletonPoseValues.h"

namespace torvane
{
namespace skeletonposevalues
{
// Null stands for "not bound" and makes the caller fall back to the default pose. The sign is
// tested before the cast, which would turn -1 into a huge index.
const math::float4* Pick(const OffsetPtrArray<math::float4>& values, SInt32 index)
{
    return index >= 0 && UInt32(index) < values.size() ? &values[UInt32(index)] : nullptr;
}
} // namespace skeletonposevalues

void ValuesToSkeletonPoseByKind(const Skeleton& skeleton, const SkeletonPose& defaultPose, const ValueArray& values,
                          const std::vector<std::array<SInt32, 3>>& nodeValueIndices, const SInt32* humanIndices,
                          UInt32 firstNode, SkeletonPose& pose)
{
    // The order must match the component numbers of FillSkeletonPose: 0 position, 1 rotation, 2
    // scale.
    const OffsetPtrArray<math::float4>* kinds[3] = {&values.m_PositionValues, &values.m_QuaternionValues,
                                                    &values.m_ScaleValues};
    FillSkeletonPose(skeleton, defaultPose, humanIndices, firstNode,
                     [&](UInt32 node, int component) -> const math::float4* {
                         if (node >= nodeValueIndices.size())
                             return nullptr;
                         return skeletonposevalues::Pick(*kinds[component], nodeValueIndices[node][size_t(component)]);
                     },
                     pose);
}
} // namespace torvane
