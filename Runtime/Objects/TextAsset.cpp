/*
 * Stores a text asset's two strings after the base fields and gives the default hooks that
 * subclasses override.
 */
#include "Runtime/Objects/TextAsset.h"

#include "Runtime/Objects/ClassRegistration.h"

namespace
{
// The stored text may hold any bytes, so tools show it as binary data.
constexpr UInt32 kTextMayHoldBytesMetaFlag = 0x4000000;
}

template<class TransferFunction>
void TextAsset::Transfer(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
    // Both fields are plain strings without object references, so a remapping pass needs just the
    // base.
    if (transfer.IsRemapPPtrTransfer())
        return;
    transfer.Transfer(m_Script, "m_Script", kTextMayHoldBytesMetaFlag | kHideInEditorMask);
    transfer.Transfer(m_PathName, "m_PathName", kHideInEditorMask);
}
KYVEX_IMPLEMENT_OBJECT_TRANSFERS(TextAsset)

bool TextAsset::SetScript(const std::string& text, bool)
{
    m_Script = text;
    return true;
}

const std::string& TextAsset::GetScriptClassName() const
{
    // Static because the caller gets a reference that must outlive the call.
    static const std::string empty;
    return empty;
}

void TextAsset::RegisterClass()
{
    RegisterClassAfterBase<TextAsset, NamedObject>("TextAsset", false);
}
