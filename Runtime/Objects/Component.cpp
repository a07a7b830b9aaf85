/*
 * Implements the component's side of its link to the owning game object. Names, messages and the
 * owner's ID are answered through that reference, with a fallback while detached. The reference is
 * stored with the object but left out of in-memory copies, and the repair step restores the game
 * object's list entry when the two disagree.
 */
#include "Runtime/Objects/Component.h"

#include "Runtime/Objects/ClassRegistration.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/ObjectLog.h"
#include "Runtime/Serialize/Transfer/PPtrRemapTransfer.h"

namespace Kyvex
{
void Component::RegisterClass()
{
    RegisterClassAfterBase<Component, EditorExtension>("Component", false);
}

// Detached counts as listed, so a false answer also guarantees that m_GameObject is not null;
// RepairOwnerListing relies on that.
bool Component::IsListedByItsGameObject() const
{
    return !m_GameObject || m_GameObject->GetComponentIndex(this) >= 0;
}

void Component::CheckConsistency()
{
    RepairOwnerListing();
}

void Component::RepairOwnerListing()
{
    if (IsListedByItsGameObject())
        return;
    ObjectLogError(ObjectFormat("CheckConsistency: GameObject does not reference component %s. Fixing.", GetClassName()),
                   m_GameObject->GetInstanceID());
    m_GameObject->AddComponentInternal(this);
}

template<class TransferFunction>
void Component::Transfer(TransferFunction& transfer)
{
    EditorExtension::Transfer(transfer);
    // Copies in memory keep their own owner; cloning sets it.
    if (transfer.GetFlags() & kPerformCopy)
        return;
    TransferObjectPointer(transfer, m_GameObject, "m_GameObject", kOwnerReferenceMetaFlags);
    // Reading may have replaced the owner without passing through SetGameObjectInternal, so
    // remembered component lookups must be invalidated here too.
    BumpComponentLookupVersion();
}

KYVEX_IMPLEMENT_OBJECT_TRANSFERS(Component)

const char* Component::GetName() const
{
    return m_GameObject ? m_GameObject->GetName() : GetClassName();
}

// Renames the whole game object, so its other components report the new name as well; while
// detached the name is dropped.
void Component::SetName(const char* name)
{
    if (m_GameObject)
        m_GameObject->SetName(name);
}

int Component::GetGameObjectInstanceID() const
{
    return m_GameObject ? m_GameObject->GetInstanceID() : 0;
}

void Component::SendMessage(const MessageIdentifier& message, MessageData& data)
{
    if (m_GameObject)
        m_GameObject->SendMessage(message, data);
}

void Component::ReportGameObjectToCollector(GenerateIDFunctor& collector) const
{
    collector.GenerateInstanceID(GetGameObjectInstanceID(), kNoTransferFlags);
}
}
