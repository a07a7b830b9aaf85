/*
 * Keeps one mesh connection in step with two transforms. Awake and Update both go through
 * UpdateConnection, which removes the old connection before creating a new one, so two never exist
 * at once. An m_Connection of 0 means there is none. The cached end points and radius from the
 * last attempt are what EndpointsMoved compares against.
 */
#include "Runtime/Navigation/OffMeshLink.h"

#include "Runtime/Navigation/NavMeshRuntimeManager.h"
#include "Runtime/Navigation/Runtime/NavMeshTile.h"
#include "Runtime/Objects/ClassRegistration.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Managers/ManagerContext.h"
#include "Runtime/Player/Transform/Transform.h"

namespace
{
// An infinite distance exceeds every finite radius, so a link that was never attempted counts as
// moved.
const Vector3f kNeverConnected(std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity(),
                               std::numeric_limits<float>::infinity());
}  // namespace

OffMeshLink::OffMeshLink(MemLabelIdentifier label, int mode)
    : Behaviour(label, mode), m_CachedEnd(kNeverConnected), m_CachedStart(kNeverConnected)
{
}

void OffMeshLink::RegisterClass()
{
    RegisterClassAfterBase<OffMeshLink, Behaviour>("OffMeshLink", false);
}

template<class TransferFunction>
void OffMeshLink::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(kSerializedVersion);
    Behaviour::Transfer(transfer);
    // Version 2 data stores the area under another name; both names fill the same field.
    if (transfer.IsVersion(2))
        transfer.Transfer(m_AreaIndex, "m_NavMeshLayer");
    else
        transfer.Transfer(m_AreaIndex, "m_AreaIndex");
    transfer.Transfer(m_Start, "m_Start");
    transfer.Transfer(m_End, "m_End");
    transfer.Transfer(m_CostOverride, "m_CostOverride");
    transfer.Align();
    transfer.Transfer(m_BiDirectional, "m_BiDirectional");
    transfer.Transfer(m_Activated, "m_Activated");
    transfer.Transfer(m_AutoUpdatePositions, "m_AutoUpdatePositions");
}
KYVEX_IMPLEMENT_OBJECT_TRANSFERS(OffMeshLink)

void OffMeshLink::AwakeAfterLoad(int mode)
{
    Behaviour::AwakeAfterLoad(mode);
    UpdateConnection();
}

void OffMeshLink::AddToManager()
{
    if (m_ManagerIndex != -1)
        return;
    if (NavMeshRuntimeManager* manager = GetNavMeshRuntimeManager())
        manager->RegisterOffMeshLink(*this, m_ManagerIndex);
    // Adding does not connect at once. The flag makes the next Update do it, and it stays set
    // while the object is inactive or disabled, because UpdateConnection then returns early.
    m_NeedsUpdate = true;
}

void OffMeshLink::RemoveFromManager()
{
    // Done before the index test, so the connection goes even if the component was never
    // registered.
    RemoveConnection();
    if (NavMeshRuntimeManager* manager = GetNavMeshRuntimeManager(); manager && m_ManagerIndex != -1)
        manager->UnregisterOffMeshLink(m_ManagerIndex);
}

void OffMeshLink::RemoveConnection()
{
    if (m_Connection == 0)
        return;
    if (NavMeshRuntimeManager* manager = GetNavMeshRuntimeManager())
        manager->RemoveOffMeshConnection(m_Connection);
    // Cleared even when the manager is gone, so a stale reference is never passed to a later
    // manager.
    m_Connection = 0;
}

void OffMeshLink::UpdateConnection()
{
    Kyvex::GameObject* gameObject = GetGameObject();
    if (!gameObject || !gameObject->IsActive() || !GetEnabled())
        return;
    RemoveConnection();
    CreateConnection();
    m_NeedsUpdate = false;
}

void OffMeshLink::CreateConnection()
{
    Transform* start = m_Start;
    Transform* end = m_End;
    NavMeshRuntimeManager* manager = GetNavMeshRuntimeManager();
    // Area 1 is "Not Walkable"; past 31 no query filter holds a cost.
    if (!start || !end || !manager || m_AreaIndex == kNotWalkableArea || m_AreaIndex >= kNavAreaCount)
        return;
    const Vector3f startPosition = start->GetPosition();
    const Vector3f endPosition = end->GetPosition();
    m_Connection = manager->AddOffMeshConnection(startPosition, endPosition, uint32_t(GetInstanceID()),
                                                 m_BiDirectional, int(m_AreaIndex));
    // The requested positions are remembered on failure too. Otherwise the ends would still count
    // as moved and a failing link would be tried again at each auto-update.
    if (m_Connection == 0)
    {
        m_CachedStart = startPosition;
        m_CachedEnd = endPosition;
        return;
    }
    manager->SetOffMeshConnectionCost(m_Connection, m_CostOverride);
    manager->SetOffMeshConnectionActive(m_Connection, m_Activated);
    // The cache takes the end points and radius as the mesh holds them, so later movement is
    // measured from the real link.
    manager->GetOffMeshConnection(m_Connection, m_CachedStart, m_CachedEnd, m_Radius);
}

bool OffMeshLink::EndpointsMoved() const
{
    const Transform* start = m_Start;
    const Transform* end = m_End;
    if (!start || !end)
        return false;
    // Squares are compared to avoid a root. With radius 0.5 the limit is 0.25: a move of 0.4 gives
    // 0.16 and keeps the link, one of 0.6 gives 0.36 and rebuilds it.
    const float radiusSquared = m_Radius * m_Radius;
    return SqrMagnitude(start->GetPosition() - m_CachedStart) > radiusSquared ||
           SqrMagnitude(end->GetPosition() - m_CachedEnd) > radiusSquared;
}

void OffMeshLink::Update()
{
    // Outside play mode the link is rebuilt at every update; in play mode only when flagged or, if
    // auto-update is on, when an end has moved.
    if (!IsInPlayMode() || m_NeedsUpdate || (m_AutoUpdatePositions && EndpointsMoved()))
        UpdateConnection();
}
