#pragma once
// The root motion an Animator hands to its game object with
// "OnAnimatorMoveBuiltin" (parameter type 100006): where the animation moved
// the root this frame. A receiver that applies it (a rigid body) sets
// `handled`; when nobody does, the Animator moves the Transform itself.
// Threading: main thread; the record lives on the sender's stack.
#include "Runtime/Foundation/Math/Quaternion.h"
#include "Runtime/Foundation/Math/Vector3.h"

struct AnimatorMoveData
{
    Vector3f deltaPosition;  // world metres this frame
    Quaternionf rotation;    // the new world rotation, unit (identity when none)
    float gravityWeight = 1.0f;  // 1: the body keeps its own vertical motion; 0: the animation's
    bool handled = false;
};
