/*
 * Keeps three things in step: the component's LOD list, its slot in the LOD group manager, and the
 * renderers it has claimed. m_GroupIndex holds the state: -1 is unregistered, 0 is registered
 * without a manager slot because the group is disabled, and above 0 is a manager slot. Register
 * takes the slot and then stamps each renderer with the index and its LOD mask; Unregister undoes
 * both. Loading, deactivation and destruction go through this pair, while transform changes only
 * update the slot's data.
 */
#include "Runtime/Renderers/LOD/LODGroup.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/Foundation/Strings/FormatString.h"
#include "Runtime/Renderers/LOD/LODGroupManager.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Objects/ClassRegistration.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/ObjectTransfer.h"
#include "Runtime/Player/Transform/Transform.h"

namespace
{
void OnTransformChanged(Object* receiver, int, MessageData& data)
{
    static_cast<LODGroup*>(receiver)->TransformChanged(data.data.intValue);
}
} // namespace

void LODGroup::RegisterClass()
{
    RegisterClassAfterBase<LODGroup, Kyvex::Component>("LODGroup", false);
}

void LODGroup::InitializeClass()
{
    RegisterMessageCallback(kClassID, kOnTransformChanged, OnTransformChanged, 0);
}

template<class TransferFunction>
void LODGroup::Transfer(TransferFunction& transfer)
{
    Kyvex::Component::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_LocalReferencePoint, "m_LocalReferencePoint", 0x200000);
    transfer.Transfer(m_Size, "m_Size");
    transfer.Transfer(m_FadeMode, "m_FadeMode");
    transfer.Transfer(m_AnimateCrossFading, "m_AnimateCrossFading");
    transfer.Align();
    // Version 1 data keeps the fade mode in each LOD element. The first element's value decides
    // for the group, and 1 and 2 trade places: a stored 1 becomes 3 - 1 = 2. With another value or
    // an empty list, m_FadeMode stays as read above.
    if (transfer.IsReading() && transfer.IsVersionSmallerOrEqual(1))
    {
        std::vector<LODStruct50> old;
        transfer.Transfer(old, "m_LODs");
        m_LODs.clear();
        for (LODStruct50& element : old)
            m_LODs.push_back(LOD{element.screenRelativeHeight, element.fadeTransitionWidth, std::move(element.renderers)});
        // The older files numbered the two fade modes the other way round.
        if (!old.empty() && (old[0].fadeMode == 1 || old[0].fadeMode == 2))
            m_FadeMode = 3 - old[0].fadeMode;
    }
    else
        transfer.Transfer(m_LODs, "m_LODs");
    // Masks hold one bit per LOD: a longer stored list is cut when read.
    if (transfer.IsReading() && m_LODs.size() > size_t(kMaximumLODs))
        m_LODs.resize(size_t(kMaximumLODs));
    transfer.Transfer(m_Enabled, "m_Enabled", 1);
    transfer.Align();
}

KYVEX_IMPLEMENT_OBJECT_TRANSFERS(LODGroup)

void LODGroup::AwakeAfterLoad(int mode)
{
    Kyvex::Component::AwakeAfterLoad(mode);
    // The LOD list may have just been replaced by loading. Unregister works from the cached
    // renderers, not from that list, so those claimed under the old list are still released.
    Unregister();
    if (GetGameObject() != nullptr && GetGameObject()->IsActive())
        Register();
    RefreshRegistration();
}

void LODGroup::CheckConsistency()
{
    Kyvex::Component::CheckConsistency();
    if (m_LODs.size() > size_t(kMaximumLODs))
        m_LODs.resize(size_t(kMaximumLODs));
}

void LODGroup::ResetToDefaults()
{
    m_LocalReferencePoint = Vector3f::zero;
    m_Size = 1.0f;
    m_LODs.clear();
}

void LODGroup::ResetUsingContext()
{
    Kyvex::Component::ResetUsingContext();
    // These levels are appended, without renderers; the list is not cleared here.
    for (float height : {0.6f, 0.3f, 0.1f})
    {
        LOD level;
        level.screenRelativeHeight = height;
        m_LODs.push_back(level);
    }
}

void LODGroup::Deactivate(int mode)
{
    Kyvex::Component::Deactivate(mode);
    Unregister();
}

void LODGroup::CleanupBeforeDestroy()
{
    // Claimed renderers hold a plain pointer to this group, so they must be released before it
    // goes away.
    Unregister();
    Kyvex::Component::CleanupBeforeDestroy();
}

Vector3f LODGroup::GetWorldReferencePoint() const
{
    const auto* transform = GetGameObject() != nullptr ? static_cast<Transform*>(GetGameObject()->QueryTransform()) : nullptr;
    return transform != nullptr ? transform->TransformPoint(m_LocalReferencePoint) : m_LocalReferencePoint;
}

float LODGroup::GetWorldSpaceScale() const
{
    const auto* transform = GetGameObject() != nullptr ? static_cast<Transform*>(GetGameObject()->QueryTransform()) : nullptr;
    if (transform == nullptr)
        return 1.0f;
    const Vector3f scale = transform->GetWorldScaleLossy();
    // The largest axis by magnitude counts, so mirroring has no effect: a scale of (1, -3, 2)
    // gives 3.
    return std::max({std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)});
}

void LODGroup::Register()
{
    // The index must be set before RegisterRenderers, which copies it into each renderer. A
    // disabled group still claims its renderers, with index 0. A world scale of 3 and a size of 2
    // register as 6.
    m_GroupIndex = m_Enabled
                       ? GetLODGroupManager().AddLODGroup(*this, GetWorldReferencePoint(), GetWorldSpaceScale() * m_Size)
                       : 0;
    RegisterRenderers();
}

void LODGroup::Unregister()
{
    // Makes repeated calls harmless, as when deactivation is followed by destruction.
    if (m_GroupIndex == -1)
        return;
    ClearCachedRenderers();
    if (m_GroupIndex != 0)
        GetLODGroupManager().RemoveLODGroup(m_GroupIndex);
    m_GroupIndex = -1;
}

void LODGroup::RefreshRegistration()
{
    // A group that is not registered stays so; this never registers one for the first time.
    if (m_GroupIndex == -1)
        return;
    Unregister();
    Register();
}

void LODGroup::RegisterRenderers()
{
    const int count = std::min(GetLODCount(), kMaximumLODs);
    for (int i = 0; i < count; ++i)
        for (const LODRenderer& entry : m_LODs[size_t(i)].renderers)
        {
            Renderer* renderer = entry.renderer.Resolve();
            if (renderer == nullptr)
                continue;
            const uint32_t mask = 1u << i;
            // The first group to claim a renderer keeps it; another group only logs a warning. A
            // renderer listed in several levels of this group gathers their bits: in LOD 0 and LOD
            // 2 it gets 1, then 1 | 4 = 5. It is cached only on the first claim, so the cache has
            // no duplicates.
            if (renderer->GetLODGroup() == nullptr)
            {
                renderer->SetLODGroup(this);
                renderer->SetSceneNodeLOD(uint16_t(m_GroupIndex), mask);
                m_CachedRenderers.push_back(renderer);
            }
            else if (renderer->GetLODGroup() != this)
                WarningStringObject(FormatString("Renderer '%s' is registered with more than one LODGroup ('%s' and '%s').",
                                                 renderer->GetName(), GetName(), renderer->GetLODGroup()->GetName()),
                                    renderer->GetInstanceID());
            else
                renderer->SetSceneNodeLOD(uint16_t(m_GroupIndex), renderer->GetSceneNodeLODMask() | mask);
        }
}

void LODGroup::ClearCachedRenderers()
{
    for (Renderer* renderer : m_CachedRenderers)
    {
        renderer->SetLODGroup(nullptr);
        renderer->SetSceneNodeLOD(0, 0);
    }
    m_CachedRenderers.clear();
}

void LODGroup::SetGroupIndex(int index)
{
    // Each renderer carries its own 16-bit copy of the index, which has to follow the slot; the
    // masks are kept.
    m_GroupIndex = index;
    for (Renderer* renderer : m_CachedRenderers)
        renderer->SetSceneNodeLOD(uint16_t(index), renderer->GetSceneNodeLODMask());
}

void LODGroup::GetLODGroupIndexAndMask(const Renderer* renderer, int& groupIndex, uint32_t& mask) const
{
    mask = 0;
    const int count = std::min(GetLODCount(), kMaximumLODs);
    // Compares instance IDs, so no renderer reference has to be resolved. A null or unlisted
    // renderer gives mask 0, but the group index is still returned.
    for (int i = 0; renderer != nullptr && i < count; ++i)
        for (const LODRenderer& entry : m_LODs[size_t(i)].renderers)
            if (entry.renderer.GetInstanceID() == renderer->GetInstanceID())
                mask |= 1u << i;
    groupIndex = m_GroupIndex;
}

void LODGroup::RemoveFromCachedRenderers(Renderer& renderer)
{
    // The last entry fills the gap, so the cache order changes. The renderer's own group pointer
    // and scene node are not touched here.
    auto found = std::find(m_CachedRenderers.begin(), m_CachedRenderers.end(), &renderer);
    if (found == m_CachedRenderers.end())
        return;
    *found = m_CachedRenderers.back();
    m_CachedRenderers.pop_back();
}

void LODGroup::TransformChanged(int changeMask)
{
    // Covers both the unregistered state and the disabled one, neither of which has a manager
    // slot.
    if (m_GroupIndex <= 0)
        return;
    LODGroupManager& manager = GetLODGroupManager();
    // Only a scale change alters the registered size. Moving or rotating needs just the new
    // reference point; rotation shifts it whenever the local point is off the origin.
    if ((changeMask & kScaleChanged) != 0)
        manager.UpdateLODGroupData(m_GroupIndex, *this, GetWorldReferencePoint(), GetWorldSpaceScale() * m_Size);
    else
        manager.UpdateLODGroupReferencePoint(m_GroupIndex, GetWorldReferencePoint());
}
