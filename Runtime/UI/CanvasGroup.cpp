/*
 * Passes group changes down the hierarchy and gathers alpha up it. Waking after a load, a new
 * alpha and a change of parent lead to NotifyCanvasGroupChanged, whose message carries no values.
 * ComputeInheritedAlpha walks the parents afresh on each call, so no inherited result is kept here
 * that could go stale.
 */
#include "Runtime/UI/CanvasGroup.h"

#include <algorithm>

#include "Runtime/Objects/ClassRegistration.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Player/Transform/Transform.h"

namespace UI
{
namespace
{
constexpr UInt32 kHiddenInInspectorFlag = 0x800;
// Awake modes: loaded from a file (1) together with bit 4 need no notification.
constexpr int kQuietAwakeModes = 1 | 4;

float ClampAlpha(float alpha) { return std::clamp(alpha, 0.0f, 1.0f); }
} // namespace

void CanvasGroup::RegisterClass() { RegisterClassAfterBase<CanvasGroup, Behaviour>("CanvasGroup", false); }

void CanvasGroup::InitializeClass()
{
    // A new parent can put other groups above this one, so the sub-tree's inherited values may
    // differ though no field here changed.
    RegisterMessageMethod<CanvasGroup, &CanvasGroup::OnTransformParentChanged>(kClassID, kOnTransformParentChanged,
                                                                               kMessageParameterNone);
}

template<class TransferFunction>
void CanvasGroup::Transfer(TransferFunction& transfer)
{
    Behaviour::Transfer(transfer);
    transfer.Transfer(m_Alpha, "m_Alpha", kHiddenInInspectorFlag);
    transfer.Transfer(m_Interactable, "m_Interactable", kHiddenInInspectorFlag);
    transfer.Transfer(m_BlocksRaycasts, "m_BlocksRaycasts", kHiddenInInspectorFlag);
    transfer.Transfer(m_IgnoreParentGroups, "m_IgnoreParentGroups", kHiddenInInspectorFlag);
    transfer.Align();
}

KYVEX_IMPLEMENT_OBJECT_TRANSFERS(CanvasGroup)

void CanvasGroup::AwakeAfterLoad(int mode)
{
    Behaviour::AwakeAfterLoad(mode);
    // Both bits must be set to stay quiet: mode 5 skips the message, while mode 1 or 4 alone still
    // sends it.
    if ((mode & kQuietAwakeModes) != kQuietAwakeModes)
        NotifyCanvasGroupChanged();
}

void CanvasGroup::CheckConsistency()
{
    Behaviour::CheckConsistency();
    // Transfer writes the field directly, past the clamp in SetAlpha.
    m_Alpha = ClampAlpha(m_Alpha);
}

void CanvasGroup::SetAlpha(float alpha)
{
    if (alpha == m_Alpha)
        return;
    m_Alpha = ClampAlpha(alpha);
    NotifyCanvasGroupChanged();
}

void CanvasGroup::NotifyCanvasGroupChanged()
{
    Kyvex::GameObject* gameObject = GetGameObject();
    if (gameObject == nullptr || !gameObject->IsActive())
        return;
    if (auto* transform = static_cast<Transform*>(gameObject->QueryTransform()))
    {
        MessageData data;
        transform->SendMessageToHierarchy(kOnCanvasGroupChanged, data);
    }
}

float CanvasGroup::ComputeInheritedAlpha(Transform& start, const Transform* stop, float factor)
{
    float alpha = 1.0f;
    for (Transform* transform = &start; transform && transform != stop; transform = transform->GetParent())
    {
        Kyvex::GameObject* gameObject = transform->GetGameObject();
        auto* group = gameObject ? static_cast<CanvasGroup*>(gameObject->QueryComponentExact(kClassID)) : nullptr;
        // A disabled group is passed over whole, so its ignore flag does not end the walk either.
        if (group == nullptr || !group->GetEnabled())
            continue;
        // The group's own alpha counts before its flag is tested: with 0.5 here, 0.8 on the parent
        // and factor 0.5 the result is 0.2, or 0.5 if this group ignores its parents.
        alpha *= group->m_Alpha;
        if (group->m_IgnoreParentGroups)
            return alpha;
    }
    return alpha * factor;
}
}
