#include "Runtime/Animation/Runtime/PlayableMotionOutput.h"

#include <algorithm>

#include "Runtime/Animation/Runtime/HumanPoseOperations.h"

namespace torvane
{
void InitPlayableMotionOutput(PlayableMotionOutput& output)
{
    output.deltaTime = 0.0f;
    output.linearVelocity = math::float4{};
    output.angularVelocity = math::float4{};
    for (math::xform* x : {&output.motionX, &output.motionStartX, &output.motionStopX, &output.previousRootX,
                           &output.previousLeftFootX, &output.previousRightFootX, &output.targetX})
        *x = math::xform();
    output.verticalBakeWeight = 0.0f;
    output.horizontalMotionWeight = 0.0f;
}

void CopyPlayableMotionOutput(PlayableMotionOutput& destination, const PlayableMotionOutput& source, bool rootMotion,
                              bool human, const HumanPoseMask& mask)
{
    const bool root = HumanPoseMaskHas(mask, kHumanPoseMaskRootBit);
    if (rootMotion || (human && root))
    {
        destination.linearVelocity = source.linearVelocity;
        destination.angularVelocity = source.angularVelocity;
        destination.verticalBakeWeight = source.verticalBakeWeight;
        if (rootMotion)
        {
            destination.motionX = source.motionX;
            destination.motionStartX = source.motionStartX;
            destination.motionStopX = source.motionStopX;
        }
    }
    if (!human)
        return;
    if (root)
    {
        destination.previousRootX = source.previousRootX;
        destination.targetX = source.targetX;
    }
    if (MaskHasLeftFootGoal(mask))
        destination.previousLeftFootX = source.previousLeftFootX;
    if (MaskHasRightFootGoal(mask))
        destination.previousRightFootX = source.previousRightFootX;
    destination.horizontalMotionWeight = source.horizontalMotionWeight;
    std::copy_n(source.footSpeeds, 4, destination.footSpeeds);
}
} // namespace torvane
