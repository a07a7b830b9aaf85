#include "Runtime/Animation/Animator/AnimatorController.h"

#include "Runtime/Objects/ClassRegistration.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/MessageIdentifiers.h"

namespace
{
void TellUsersTheControllerChanged(Object* receiver, int, MessageData&)
{
    static_cast<RuntimeAnimatorController*>(receiver)->SendMessageToUsers(kOnDidModifyAnimatorController);
}
} // namespace

template<class TransferFunction>
void AnimatorController::Transfer(TransferFunction& transfer)
{
    RuntimeAnimatorController::Transfer(transfer);
}
KYVEX_IMPLEMENT_OBJECT_TRANSFERS(AnimatorController)

void AnimatorController::RegisterClass()
{
    RegisterClassAfterBase<AnimatorController, RuntimeAnimatorController>("AnimatorController", false);
}

void AnimatorController::InitializeClass()
{
    RegisterMessageCallback(kClassID, kOnDidModifyMotion, TellUsersTheControllerChanged, 0);
    RegisterMessageCallback(kClassID, kOnDidDeleteMotion, TellUsersTheControllerChanged, 0);
}
