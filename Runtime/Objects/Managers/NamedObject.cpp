/*
 * Keeps an object's name in a reference-counted string and passes it through a temporary
 * std::string when it is transferred.
 */
#include "Runtime/Objects/Managers/NamedObject.h"

#include <cstring>
#include <string>

#include "Runtime/Objects/ClassRegistration.h"

void NamedObject::SetName(const char* name)
{
    if (std::strcmp(m_Name.c_str(), name) != 0)
        m_Name.Set(name, GetMemoryLabel());
}

template<class TransferFunction>
void NamedObject::Transfer(TransferFunction& transfer)
{
    EditorExtension::Transfer(transfer);
    // A remap pass ends here, after the base class has had its turn, so the name is left out of
    // it.
    if (transfer.IsRemapPPtrTransfer())
        return;
    std::string name = m_Name.c_str();
    transfer.Transfer(name, "m_Name", 1);
    // Only a read that brings a different name replaces the string; this path uses kMemString, not
    // the object's own label.
    if (transfer.IsReading() && name != m_Name.c_str())
        m_Name.Set(name.c_str(), kMemString);
}
KYVEX_IMPLEMENT_OBJECT_TRANSFERS(NamedObject)

void NamedObject::RegisterClass()
{
    RegisterClassAfterBase<NamedObject, EditorExtension>("NamedObject", true);
}
