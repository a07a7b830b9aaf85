#pragma once
// The module object that updates every legacy Animation component that may
// animate: components join its normal list (updated once per frame) or its
// fixed list (those that animate physics, updated in every fixed step). The
// player loop runs it through hook 10, in each fixed step after FixedUpdate
// and director stage 0, and once per frame between director stages 3 and 4;
// hook 9 holds the same function and is not called.
//
// Made by the Animation class's initialisation, freed at its clean-up.
// Threading: main thread.
#include "Runtime/Objects/ListNode.h"

class Animation;

struct LegacyAnimationUpdater
{
    List<Animation> normalList;
    List<Animation> fixedList;

    // The fixed list during a fixed step, else the normal one: each of its
    // components once, in joining order, at the time manager's time. One
    // that leaves during the pass is not updated again; one that joins is
    // updated from the next pass on.
    void Update();
};

// Makes the updater, fills hooks 9 and 10, then makes the network state provider.
void CreateLegacyAnimationUpdater();
// Empties its lists, frees it, then destroys the network state provider.
void DestroyLegacyAnimationUpdater();
LegacyAnimationUpdater* GetLegacyAnimationUpdater();  // null outside the two
