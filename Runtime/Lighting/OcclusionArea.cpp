/*
 * Registers and serializes a box component whose single Transfer template handles every direction,
 * storing version 2 data as size, centre and view-volume flag.
 */
#include "Runtime/Lighting/OcclusionArea.h"

#include "Runtime/Objects/ClassRegistration.h"

void OcclusionArea::RegisterClass()
{
    RegisterClassAfterBase<OcclusionArea, Kyvex::Component>("OcclusionArea", false);
}

template<class TransferFunction>
void OcclusionArea::Transfer(TransferFunction& transfer)
{
    Kyvex::Component::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_Size, "m_Size");
    transfer.Transfer(m_Center, "m_Center");
    transfer.Transfer(m_IsViewVolume, "m_IsViewVolume");
    // Pads after the lone bool so that data stored behind it starts aligned.
    transfer.Align();
}

KYVEX_IMPLEMENT_OBJECT_TRANSFERS(OcclusionArea)

void OcclusionArea::ResetToDefaults()
{
    m_Size = Vector3f::one;
    m_Center = Vector3f::zero;
    m_IsViewVolume = true;
}
