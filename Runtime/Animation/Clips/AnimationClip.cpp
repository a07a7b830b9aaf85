#include "Runtime/Animation/Clips/AnimationClip.h"

#include "Runtime/Objects/ClassRegistration.h"
#include "Runtime/Serialize/Transfer/FieldRenames.h"

template<class TransferFunction>
void AnimationClip::Transfer(TransferFunction& transfer)
{
    Motion::Transfer(transfer);
}
KYVEX_IMPLEMENT_OBJECT_TRANSFERS(AnimationClip)

void AnimationClip::RegisterClass()
{
    RegisterClassAfterBase<AnimationClip, Motion>("AnimationClip", false);
}

void AnimationClip::InitializeClass()
{
    RegisterFieldRename("AnimationClip", "m_UseCompression", "m_Compressed");
    RegisterFieldRename("AnimationClip", "m_MuscleClipInfo", "m_AnimationClipSettings");
}
