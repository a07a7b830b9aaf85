/*
 * Runs the per-frame and fixed-step passes over the joined Animation components, and ties the
 * updater's lifetime to that of the network state provider. The player loop enters through a plain
 * function that forwards to the single global updater.
 */
#include "Runtime/Animation/Legacy/LegacyAnimationUpdater.h"

#include "Runtime/Animation/Legacy/Animation.h"
#include "Runtime/Animation/Legacy/AnimationStateNetworkProvider.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Objects/Managers/TimeManager.h"
#include "Runtime/Player/PlayerLoop.h"

namespace
{
LegacyAnimationUpdater* gUpdater = nullptr;

void LegacyAnimationUpdateHook()
{
    // The hook slots stay filled after the updater is destroyed, so a later call must find null
    // and do nothing.
    if (gUpdater != nullptr)
        gUpdater->Update();
}
} // namespace

void LegacyAnimationUpdater::Update()
{
    const TimeManager* time = GetTimeManagerPtr();
    const double now = time ? time->GetCurTime() : 0.0;
    List<Animation>& chosen = time && time->IsInsideFixedStep() ? fixedList : normalList;
    List<Animation> pending;
    pending.splice_back(chosen);
    while (ListNode<Animation>* node = pending.front())
    {
        // Each node returns to its list before its component runs, so a component that leaves
        // during UpdateAnimation is not put back afterwards. The loop ends because this push takes
        // the node out of `pending`.
        chosen.push_back(*node);
        node->GetData()->UpdateAnimation(now);
    }
}

void CreateLegacyAnimationUpdater()
{
    gUpdater = KYVEX_NEW(LegacyAnimationUpdater, kMemAnimation)();
    PlayerLoopHooks& hooks = GetPlayerLoopHooks();
    hooks.slots[kHookLegacyAnimationUnused] = LegacyAnimationUpdateHook;
    hooks.slots[kHookLegacyAnimationUpdate] = LegacyAnimationUpdateHook;
    CreateAnimationStateNetworkProvider();
}

void DestroyLegacyAnimationUpdater()
{
    if (gUpdater != nullptr)
    {
        gUpdater->normalList.clear();
        gUpdater->fixedList.clear();
        KYVEX_DELETE(gUpdater, kMemAnimation);
        gUpdater = nullptr;
    }
    DestroyAnimationStateNetworkProvider();
}

LegacyAnimationUpdater* GetLegacyAnimationUpdater()
{
    return gUpdater;
}
