#include "Runtime/Animation/Animator/RuntimeAnimatorController.h"

#include "Runtime/Objects/ClassRegistration.h"

template<class TransferFunction>
void RuntimeAnimatorController::Transfer(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
}
KYVEX_IMPLEMENT_OBJECT_TRANSFERS(RuntimeAnimatorController)

void RuntimeAnimatorController::RegisterClass()
{
    RegisterClassAfterBase<RuntimeAnimatorController, NamedObject>("RuntimeAnimatorController", true);
}

void RuntimeAnimatorController::CleanupBeforeDestroy()
{
    m_Users.Clear();
    NamedObject::CleanupBeforeDestroy();
}

void RuntimeAnimatorController::SendMessageToUsers(const MessageIdentifier& message)
{
    m_Users.SendMessage(message);
}
