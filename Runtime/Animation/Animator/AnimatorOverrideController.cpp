#include "Runtime/Animation/Animator/AnimatorOverrideController.h"

#include "Runtime/Objects/ClassRegistration.h"

template<class TransferFunction>
void AnimatorOverrideController::Transfer(TransferFunction& transfer)
{
    RuntimeAnimatorController::Transfer(transfer);
}
KYVEX_IMPLEMENT_OBJECT_TRANSFERS(AnimatorOverrideController)

void AnimatorOverrideController::RegisterClass()
{
    RegisterClassAfterBase<AnimatorOverrideController, RuntimeAnimatorController>("AnimatorOverrideController", false);
}
