#include "Runtime/Animation/Animator/Animator.h"

#include "Runtime/Animation/Runtime/AnimatorAttributeNames.h"
#include "Runtime/Animation/Runtime/ConstantRenames.h"
#include "Runtime/Objects/ClassRegistration.h"
#include "Runtime/Serialize/Transfer/FieldRenames.h"

template<class TransferFunction>
void Animator::Transfer(TransferFunction& transfer)
{
    DirectorPlayer::Transfer(transfer);
}
KYVEX_IMPLEMENT_OBJECT_TRANSFERS(Animator)

void Animator::RegisterClass()
{
    RegisterClassAfterBase<Animator, DirectorPlayer>("Animator", false);
}

void Animator::InitializeClass()
{
    torvane::RegisterAvatarConstantRenames();
    torvane::RegisterControllerConstantRenames();
    RegisterFieldRename("StateConstant", "m_ID", "m_PathID");
    torvane::InitializeAnimatorAttributeTable();
}

void Animator::CleanupClass()
{
    torvane::ClearAnimatorAttributeTable();
}
