/*
 * Copies the frame clock into the fixed layout scripts receive, leaving flags, job safety and
 * player data behind.
 */
#include "Runtime/Animation/Director/FrameData.h"

#include <cstring>

ManagedFrameData ToManagedFrameData(const FrameData& frame)
{
    ManagedFrameData value;
    std::memset(&value, 0, sizeof value);  // no stale bytes reach a script
    value.frameID = frame.frameID;
    value.time = frame.time;
    value.lastTime = frame.lastTime;
    value.timeScale = frame.timeScale;
    return value;
}
