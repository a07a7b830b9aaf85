#pragma once
// The pose a Rigidbody had before the last fixed step, for smoothing its
// Transform between steps. Made, linked into the physics manager's list and
// freed by its Rigidbody; present while the body interpolates or
// extrapolates and is in the scene.
// Threading: main thread.
#include "Runtime/Foundation/Math/Quaternion.h"
#include "Runtime/Foundation/Math/Vector3.h"
#include "Runtime/Objects/ListNode.h"

class Rigidbody;

struct RigidbodyInterpolationRecord
{
    explicit RigidbodyInterpolationRecord(Rigidbody& owner) : body(&owner) {}

    ListNode<RigidbodyInterpolationRecord> node{this};
    Vector3f position;      // world, before the step
    Quaternionf rotation;   // world, before the step
    Rigidbody* body;
    int skip = 1;  // non-zero: not smoothed this frame (new, or teleported)
};
