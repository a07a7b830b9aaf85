/*
 * Keeps a process-wide list of raw group pointers, which AddToManager and RemoveFromManager edit
 * and GetLightProbeGroups exposes by reference, so a caller sees later changes and must not add or
 * remove groups while iterating.
 */
#include "Runtime/Lighting/LightProbeGroup.h"

#include <algorithm>

#include "Runtime/Objects/ClassRegistration.h"

namespace
{
std::vector<LightProbeGroup*>& Groups()
{
    static std::vector<LightProbeGroup*> groups;
    return groups;
}

void Unlink(LightProbeGroup* group)
{
    std::vector<LightProbeGroup*>& groups = Groups();
    groups.erase(std::remove(groups.begin(), groups.end(), group), groups.end());
}
} // namespace

void LightProbeGroup::RegisterClass()
{
    RegisterClassAfterBase<LightProbeGroup, Behaviour>("LightProbeGroup", false);
}

template<class TransferFunction>
void LightProbeGroup::Transfer(TransferFunction& transfer)
{
    Behaviour::Transfer(transfer);
}

KYVEX_IMPLEMENT_OBJECT_TRANSFERS(LightProbeGroup)

void LightProbeGroup::AddToManager()
{
    // Removing first keeps a group from being listed twice: with B, A listed, adding A gives A, B.
    Unlink(this);
    Groups().insert(Groups().begin(), this);
}

void LightProbeGroup::RemoveFromManager()
{
    Unlink(this);
}

const std::vector<LightProbeGroup*>& GetLightProbeGroups()
{
    return Groups();
}
