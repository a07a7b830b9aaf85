#pragma once
// Notifying a transform of its pending changes when no message would be
// sent: no component of its game object listens for transform changes and
// it has no parent or sibling-order change pending. Such a notification is
// clearing its pending bits and its world-matrix cache, read and written on
// the pose record alone. One rule for the transforms' silent flush and for
// pose writers that flush hierarchies they know the shape of.
// Threading: the caller's (a record is written by one thread at a time).
#include "Runtime/Player/Transform/Transform.h"

namespace quietnotification
{
// Whether notifying the transform whose record this is sends no message.
inline bool IsQuiet(const TransformPose& pose)
{
    // Without branches: a pose writer asks it of every bone.
    return !(pose.hasTransformChangedListener | ((pose.pendingChanges & (kParentChanged | kSiblingOrderChanged)) != 0));
}

// That notification, for a record IsQuiet answered true for.
inline void Notify(TransformPose& pose)
{
    pose.pendingChanges = 0;
    pose.worldCache = 0;
}
} // namespace quietnotification
