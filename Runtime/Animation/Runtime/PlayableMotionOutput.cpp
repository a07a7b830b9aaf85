#include "Runtime/Animation/Runtime/PlayableMotionOutput.h"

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
} // namespace torvane
