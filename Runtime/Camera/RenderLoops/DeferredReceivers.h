#pragma once
// The shadow receivers a deferred geometry pass collects while it draws:
// the bounds of the objects that receive shadows within the shadow
// distance (the light pass fits its shadow maps to them), and whether any
// object handed back to the forward loop receives shadows.
//
// Threading: main thread. Ownership: a value of the pass's state.
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Foundation/Geometry/AABB.h"

struct DeferredReceivers
{
    MinMaxAABB bounds;
    bool leftoversReceive = false;

    void Add(const AABB& box);
    // Hands `object` back to `leftovers` (the forward loop draws it),
    // counting it as a receiver when `receives`.
    void HandBack(RenderObjectDataList& leftovers, const RenderObjectData& object, bool receives);
    // The bounds grown by 0.01 on every side; empty bounds stay empty.
    MinMaxAABB Padded() const;
};
