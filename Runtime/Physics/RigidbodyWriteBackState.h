#pragma once
// What the fixed step's write-back needs of a Rigidbody to write its pose
// to its Transform: the body keeps it, and a copy sits in the body's depth
// entry in the physics manager, brought up to date by every writer of the
// fields it copies, so that the walk over the awake bodies reads neither
// the body nor its game object.
// Threading: main thread.
#include <atomic>
#include <cstdint>

#include "Runtime/Objects/ComponentLookupVersion.h"

class Transform;

// Who hears of the write-back of a body, beside the body and its colliders
// (whose transform messages the write-back silences).
struct RigidbodyWriteBackListeners
{
    // A component of the game object has a transform-changed handler.
    bool transformChanged : 1 = true;
    // The game object's supported messages ask for the velocity message.
    bool velocityChanged : 1 = true;
};

struct RigidbodyWriteBackState
{
    // The Transform the pose goes to and the component lookup count it and
    // the listeners were worked out at (null: not yet). They are worked out
    // again only after a component list changed somewhere (a listener told
    // of a pose may change one); a change of the game object's supported
    // messages in between reaches the body directly.
    Transform* transform = nullptr;
    int32_t lookupVersion = 0;
    RigidbodyWriteBackListeners listeners;
    bool kinematic : 1 = false;
    // A kinematic body took its target from its Transform: the write-back
    // leaves that Transform alone.
    bool poseFollowsTransform : 1 = false;
    // Some motion constraint is set: the frozen axes are pinned first.
    bool hasConstraints : 1 = false;

    bool IsCurrent() const
    {
        return transform && lookupVersion == Kyvex::g_ComponentLookupVersion.load(std::memory_order_relaxed);
    }
};
