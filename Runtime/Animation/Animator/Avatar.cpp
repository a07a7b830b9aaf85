#include "Runtime/Animation/Animator/Avatar.h"

#include "Runtime/Objects/ClassRegistration.h"

template<class TransferFunction>
void Avatar::Transfer(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
}
KYVEX_IMPLEMENT_OBJECT_TRANSFERS(Avatar)

void Avatar::RegisterClass()
{
    RegisterClassAfterBase<Avatar, NamedObject>("Avatar", false);
}
