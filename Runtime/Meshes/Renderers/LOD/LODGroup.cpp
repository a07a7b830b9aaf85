/*
 * Registers LODGroup as a Component subclass and walks its fields in one fixed order, base class
 * first, for whichever transfer function is given.
 */
#include "Runtime/Meshes/Renderers/LOD/LODGroup.h"

#include "Runtime/Meshes/Renderers/Renderer.h"
#include "Runtime/Objects/ClassRegistration.h"
#include "Runtime/Objects/ObjectTransfer.h"

void LODGroup::RegisterClass()
{
    RegisterClassAfterBase<LODGroup, Kyvex::Component>("LODGroup", false);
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
    // A bool does not fill a word, so the stream is realigned before the level array; m_Enabled is
    // followed by the same step.
    transfer.Align();
    transfer.Transfer(m_LODs, "m_LODs");
    transfer.Transfer(m_Enabled, "m_Enabled", 1);
    transfer.Align();
}

KYVEX_IMPLEMENT_OBJECT_TRANSFERS(LODGroup)
