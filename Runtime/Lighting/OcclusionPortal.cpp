/*
 * Keeps one visibility gate of the renderer scene in step with a portal's stored flag and its game
 * object's state. Awake and SetOpen push what IsPortalOpen computes, and deactivation pushes open
 * outright. While the gate index is -1, the pushes are skipped.
 */
#include "Runtime/Lighting/OcclusionPortal.h"

#include "Runtime/Lighting/RendererScene.h"
#include "Runtime/Objects/ClassRegistration.h"
#include "Runtime/Objects/GameObject.h"

void OcclusionPortal::RegisterClass()
{
    RegisterClassAfterBase<OcclusionPortal, Kyvex::Component>("OcclusionPortal", false);
}

template<class TransferFunction>
void OcclusionPortal::Transfer(TransferFunction& transfer)
{
    Kyvex::Component::Transfer(transfer);
    transfer.Transfer(m_Open, "m_Open");
    // The padding follows the bool directly, before the vectors; stored data depends on this
    // order.
    transfer.Align();
    transfer.Transfer(m_Center, "m_Center");
    transfer.Transfer(m_Size, "m_Size");
}

KYVEX_IMPLEMENT_OBJECT_TRANSFERS(OcclusionPortal)

void OcclusionPortal::AwakeAfterLoad(int mode)
{
    Kyvex::Component::AwakeAfterLoad(mode);
    if (m_GateIndex != -1)
        GetRendererScene().SetPortalState(m_GateIndex, IsPortalOpen(*this));
}

void OcclusionPortal::Deactivate(int mode)
{
    Kyvex::Component::Deactivate(mode);
    // Passes true whatever m_Open holds, so a closed portal that leaves stops hiding cells.
    if (m_GateIndex != -1)
        GetRendererScene().SetPortalState(m_GateIndex, true);
}

void OcclusionPortal::SetOpen(bool open)
{
    m_Open = open;
    if (m_GateIndex != -1)
        GetRendererScene().SetPortalState(m_GateIndex, IsPortalOpen(*this));
}

bool IsPortalOpen(const OcclusionPortal& portal)
{
    const Kyvex::GameObject* gameObject = portal.GetGameObject();
    return gameObject == nullptr || !gameObject->IsActive() || portal.GetOpen();
}
