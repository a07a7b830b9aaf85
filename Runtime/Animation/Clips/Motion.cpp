/*
 * Registers Motion as an abstract class, passes its serialized data straight to NamedObject, and
 * unlinks its users before the base cleanup runs.
 */
#include "Runtime/Animation/Clips/Motion.h"

#include "Runtime/Objects/ClassRegistration.h"

template<class TransferFunction>
void Motion::Transfer(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
}
KYVEX_IMPLEMENT_OBJECT_TRANSFERS(Motion)

void Motion::RegisterClass()
{
    RegisterClassAfterBase<Motion, NamedObject>("Motion", true);
}

void Motion::CleanupBeforeDestroy()
{
    m_Users.Clear();
    NamedObject::CleanupBeforeDestroy();
}
