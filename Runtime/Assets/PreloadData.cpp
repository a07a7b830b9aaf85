#include "Runtime/Assets/PreloadData.h"

#include "Runtime/Objects/ClassRegistration.h"

// The name, then the objects, then the bundle names; a reference remap
// visits the objects only.
template<class TransferFunction>
void PreloadData::Transfer(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
    transfer.Transfer(m_Assets, "m_Assets");
    if (!transfer.IsRemapPPtrTransfer())
        transfer.Transfer(m_Dependencies, "m_Dependencies");
}
KYVEX_IMPLEMENT_OBJECT_TRANSFERS(PreloadData)

void PreloadData::RegisterClass()
{
    RegisterClassAfterBase<PreloadData, NamedObject>("PreloadData", false);
}

void RegisterAssetsClasses()
{
    // Entered once, however many installers ask.
    static const bool entered =
        (RegisterClassCallbacks(PreloadData::kClassID, PreloadData::RegisterClass, nullptr, nullptr, nullptr), true);
    (void)entered;
}
