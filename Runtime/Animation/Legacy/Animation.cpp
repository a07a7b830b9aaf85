#include "Runtime/Animation/Legacy/Animation.h"

#include "Runtime/Animation/Legacy/LegacyAnimationUpdater.h"
#include "Runtime/Objects/ClassRegistration.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Serialize/Transfer/FieldRenames.h"

template<class TransferFunction>
void Animation::Transfer(TransferFunction& transfer)
{
    Behaviour::Transfer(transfer);
}
KYVEX_IMPLEMENT_OBJECT_TRANSFERS(Animation)

void Animation::RegisterClass()
{
    RegisterClassAfterBase<Animation, Behaviour>("Animation", false);
}

void Animation::InitializeClass()
{
    CreateLegacyAnimationUpdater();
    RegisterFieldRename("Animation", "m_PlayFixedFrameRate", "m_AnimatePhysics");
    RegisterFieldRename("Animation", "m_AnimateIfVisible", "m_AnimateOnlyIfVisible");
}

void Animation::CleanupClass()
{
    DestroyLegacyAnimationUpdater();
}

void Animation::AddToManager()
{
    m_UpdateNode.RemoveFromList();
    LegacyAnimationUpdater* updater = GetLegacyAnimationUpdater();
    const bool active = GetGameObject() != nullptr && GetGameObject()->IsActive();
    if (updater == nullptr || !GetEnabled() || !active || GetStateCount() == 0)
        return;
    (m_AnimatePhysics ? updater->fixedList : updater->normalList).push_back(m_UpdateNode);
}

void Animation::RemoveFromManager()
{
    m_UpdateNode.RemoveFromList();
}

void Animation::UpdateAnimation(double)
{
    // A component without states has nothing to advance or sample.
}
