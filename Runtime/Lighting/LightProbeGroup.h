#pragma once
// A group of light probes placed in a scene (class 220): a behaviour with no
// stored fields of its own. While enabled and active it is in the
// process-wide list of light probe groups (the most recently added first);
// the player reads no more of it.
//
// Threading: main thread.
#include <vector>

#include "Runtime/Objects/Behaviour.h"

class LightProbeGroup : public Behaviour
{
public:
    static constexpr int kClassID = 220;

    LightProbeGroup(MemLabelIdentifier label, int mode) : Behaviour(label, mode) {}
    int GetClassID() const override { return kClassID; }
    KYVEX_DECLARE_OBJECT_TRANSFERS
    static void RegisterClass();

    // Puts the group at the front of the list (taking it out first when listed).
    void AddToManager() override;
    void RemoveFromManager() override;
};

// The enabled, active groups, the most recently added first.
const std::vector<LightProbeGroup*>& GetLightProbeGroups();
