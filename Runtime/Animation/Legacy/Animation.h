#pragma once
// Animation: the legacy animation component (class 111, base Behaviour),
// which plays clips through animation states, updated by the legacy
// animation updater. Here the component as the module registers it, with
// its class set-up: the updater with its player-loop hooks and the network
// state provider, and the renames of its stored fields. A component joins
// an updater list only while it is enabled, active and has states; states,
// playing and sampling belong to the component's own code.
//
// Threading: main thread.
#include "Runtime/Objects/Behaviour.h"
#include "Runtime/Objects/ListNode.h"

class Animation : public Behaviour
{
public:
    static constexpr int kClassID = 111;

    Animation(MemLabelIdentifier label, int mode) : Behaviour(label, mode) {}
    int GetClassID() const override { return kClassID; }
    KYVEX_DECLARE_OBJECT_TRANSFERS
    static void RegisterClass();
    // The legacy updater (and through it the network state provider), then
    // "m_PlayFixedFrameRate" now "m_AnimatePhysics" and "m_AnimateIfVisible"
    // now "m_AnimateOnlyIfVisible".
    static void InitializeClass();
    // Destroys the updater (and the provider).
    static void CleanupClass();

    // Leaves any updater list; joins the fixed list (animating physics) or
    // the normal one when enabled, active and with states.
    void AddToManager() override;
    void RemoveFromManager() override;
    // One update of the states at `globalTime` (seconds).
    void UpdateAnimation(double globalTime);

    ListNode<Animation>& GetUpdateNode() { return m_UpdateNode; }
    bool GetAnimatePhysics() const { return m_AnimatePhysics; }
    size_t GetStateCount() const { return 0; }

private:
    ListNode<Animation> m_UpdateNode{this};
    bool m_AnimatePhysics = false;
};
