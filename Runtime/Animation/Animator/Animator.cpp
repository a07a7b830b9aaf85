#include "Runtime/Animation/Animator/Animator.h"

#include <algorithm>
#include <type_traits>

#include "Runtime/Animation/Animator/Avatar.h"
#include "Runtime/Animation/Animator/AvatarRootSearch.h"
#include "Runtime/Animation/Animator/AvatarTransformBinding.h"
#include "Runtime/Animation/Animator/RuntimeAnimatorController.h"
#include "Runtime/Animation/Runtime/AnimatorAttributeNames.h"
#include "Runtime/Animation/Runtime/ConstantRenames.h"
#include "Runtime/Foundation/Jobs/JobScheduler.h"
#include "Runtime/Objects/ClassRegistration.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Player/Transform/Transform.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Serialize/Transfer/FieldRenames.h"

namespace animatorcomponent
{
constexpr int kRendererClassID = 25;
constexpr int kGraphStageFixed = 0;
constexpr int kGraphStageFrame = 2;

void HandleClearRuntime(Object* receiver, int, MessageData&) { static_cast<Animator*>(receiver)->ClearRuntime(); }

void HandleDidAddComponent(Object* receiver, int, MessageData& data)
{
    if (data.data.object != nullptr && data.data.object->IsDerivedFromClassID(kRendererClassID))
        static_cast<Animator*>(receiver)->InitializeVisibilityCulling();
}

void CollectRenderers(Transform& transform, std::vector<Renderer*>& renderers)
{
    if (Kyvex::GameObject* gameObject = transform.GetGameObject())
        if (auto* renderer = static_cast<Renderer*>(gameObject->QueryComponentOfClass(kRendererClassID)))
            renderers.push_back(renderer);
    for (Transform* child : transform.GetChildren())
        CollectRenderers(*child, renderers);
}
} // namespace animatorcomponent

template<class TransferFunction>
void Animator::Transfer(TransferFunction& transfer)
{
    DirectorPlayer::Transfer(transfer);
    transfer.SetVersion(3);
    transfer.Transfer(m_Avatar, "m_Avatar");
    transfer.Transfer(m_Controller, "m_Controller");
    transfer.Transfer(m_CullingMode, "m_CullingMode");
    transfer.Transfer(m_UpdateMode, "m_UpdateMode");
    transfer.Transfer(m_ApplyRootMotion, "m_ApplyRootMotion", kNeverBindableFlag);
    transfer.Transfer(m_LinearVelocityBlending, "m_LinearVelocityBlending", kNeverBindableFlag);
    if constexpr (std::is_same_v<TransferFunction, SafeReadTransfer>)
    {
        // Before version 3 the fixed-step update was a flag of its own.
        if (transfer.IsVersionSmallerOrEqual(2))
        {
            bool animatePhysics = m_UpdateMode == kUpdateAnimatePhysics; // kept when absent
            transfer.Transfer(animatePhysics, "m_AnimatePhysics");
            m_UpdateMode = animatePhysics ? kUpdateAnimatePhysics : kUpdateNormal;
        }
    }
    transfer.Align();
    transfer.Transfer(m_HasTransformHierarchy, "m_HasTransformHierarchy", kNeverBindableFlag);
    transfer.Transfer(m_AllowConstantClipSamplingOptimization, "m_AllowConstantClipSamplingOptimization", kNeverBindableFlag);
    transfer.Align();
}
KYVEX_IMPLEMENT_OBJECT_TRANSFERS(Animator)

Animator::~Animator()
{
    ReleaseAvatarBinding();
}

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
    for (const MessageIdentifier* message : {&kOnDidModifyAnimatorController, &kOnDidModifyMotion, &kOnDidDeleteMotion, &kOnDidModifyAvatar})
        RegisterMessageCallback(kClassID, *message, animatorcomponent::HandleClearRuntime, 0);
    RegisterMessageCallback(kClassID, kOnDidAddComponent, animatorcomponent::HandleDidAddComponent, Kyvex::Component::kClassID);
}

void Animator::CleanupClass()
{
    torvane::ClearAnimatorAttributeTable();
}

void Animator::ResetToDefaults()
{
    m_CullingMode = kCullingAlwaysAnimate;
    m_ApplyRootMotion = false;
    m_UpdateMode = kUpdateNormal;
    m_HasTransformHierarchy = true;
}

void Animator::AwakeAfterLoad(int mode)
{
    DirectorPlayer::AwakeAfterLoad(mode);
    Rebind();
    InitializeVisibilityCulling();
}

void Animator::Deactivate(int mode)
{
    DirectorPlayer::Deactivate(mode);
    ClearRuntime();
    RemoveRendererEvents();
}

void Animator::CleanupBeforeDestroy()
{
    ClearRuntime();
    RemoveRendererEvents();
    DirectorPlayer::CleanupBeforeDestroy();
}

void Animator::AddToManager()
{
    DirectorPlayer::AddToManager();
    Rebind();
}

void Animator::RemoveFromManager()
{
    DirectorPlayer::RemoveFromManager();
    ClearRuntime();
}

int Animator::GetTimeUpdateMode() const
{
    return m_UpdateMode == kUpdateUnscaledTime ? PlayableGraphState::kUnscaledTime : PlayableGraphState::kFrameTime;
}

void Animator::ApplyUpdateStage()
{
    if (PlayableGraphState* graph = GetGraphState())
        graph->SetStage(m_UpdateMode == kUpdateAnimatePhysics ? animatorcomponent::kGraphStageFixed : animatorcomponent::kGraphStageFrame);
}

void Animator::ClearRuntime()
{
    InvokeEvent(kObjectEventAnimatorCleared);
    if (m_EvaluationFence.HasGroup())
        SyncJobFence(m_EvaluationFence);
    ReleaseAvatarBinding();
    if (!IsAddedToManager())
        Stop();
}

void Animator::ReleaseAvatarBinding()
{
    AvatarTransformBinding::Destroy(m_TransformBinding, m_BindingAllocator);
    if (m_OwnsDefaultConstant)
        torvane::DestroyAvatarConstant(const_cast<torvane::AvatarConstant*>(m_AvatarConstant), m_BindingAllocator);
    m_TransformBinding = nullptr;
    m_AvatarConstant = nullptr;
    m_AvatarRoot = nullptr;
    m_OwnsDefaultConstant = false;
    m_Bound = false;
}

void Animator::Rebind()
{
    Kyvex::GameObject* gameObject = GetGameObject();
    if (gameObject == nullptr || !gameObject->IsActive())
        return;
    ClearRuntime();
    Avatar* avatar = m_Avatar.Resolve();
    BindAvatar(avatar != nullptr ? avatar->GetAsset() : nullptr);
}

void Animator::BindAvatar(const torvane::AvatarConstant* constant)
{
    Transform* own = GetGameObject() ? GetGameObject()->QueryComponent<Transform>() : nullptr;
    if (own == nullptr)
        return;
    if (constant == nullptr)
    {
        constant = torvane::CreateAvatarConstant(nullptr, nullptr, nullptr, nullptr, nullptr, -1, torvane::math::xform(),
                                                 m_BindingAllocator);
        m_OwnsDefaultConstant = true;
    }
    m_AvatarConstant = constant;
    m_AvatarRoot = own;
    if (!m_OwnsDefaultConstant && !constant->m_AvatarSkeleton.IsNull())
        if (Transform* found = avatarroot::FindAvatarRoot(*constant->m_AvatarSkeleton, constant->m_SkeletonNameIDArray.begin(), *own,
                                                          m_HasTransformHierarchy))
            m_AvatarRoot = found;
    m_TransformBinding = m_HasTransformHierarchy ? AvatarTransformBinding::BindHierarchy(*m_AvatarRoot, *constant, m_BindingAllocator)
                                                 : AvatarTransformBinding::BindExposedTransforms(*own, *constant, m_BindingAllocator);
    m_Bound = true;
}

bool Animator::EnsureBound()
{
    if (!m_Bound)
        Rebind();
    return m_Bound;
}

// --- Visibility culling ---

void Animator::SetCullingMode(int mode)
{
    m_CullingMode = mode;
    InitializeVisibilityCulling();
}

void Animator::RemoveRendererEvents()
{
    for (Renderer* renderer : m_Renderers)
        renderer->RemoveEvent(OnRendererEvent, this);
    m_Renderers.clear();
}

void Animator::InitializeVisibilityCulling()
{
    Kyvex::GameObject* gameObject = GetGameObject();
    if (gameObject == nullptr || !gameObject->IsActive())
        return;
    RemoveRendererEvents();
    if (m_CullingMode == kCullingAlwaysAnimate)
    {
        m_Visible = true;
        return;
    }
    if (Transform* transform = gameObject->QueryComponent<Transform>())
        animatorcomponent::CollectRenderers(*transform, m_Renderers);
    for (Renderer* renderer : m_Renderers)
        renderer->AddEvent(OnRendererEvent, this);
    if (m_Renderers.empty())
        m_Visible = false;
}

bool Animator::AnyRendererVisible() const
{
    return std::any_of(m_Renderers.begin(), m_Renderers.end(),
                       [](const Renderer* renderer) { return renderer->GetSceneHandle() != -1 && renderer->IsVisibleInScene(); });
}

void Animator::OnRendererEvent(void* userData, Object* sender, int event)
{
    auto& animator = *static_cast<Animator*>(userData);
    if (event == kObjectEventBecameVisible)
        animator.SetVisibleRenderers(true);
    else if (event == kObjectEventBecameInvisible)
        animator.SetVisibleRenderers(animator.AnyRendererVisible());
    else if (event == kObjectEventWillDestroy)
    {
        std::vector<Renderer*>& renderers = animator.m_Renderers;
        auto found = std::find(renderers.begin(), renderers.end(), static_cast<Renderer*>(sender));
        if (found != renderers.end())
        {
            *found = renderers.back();
            renderers.pop_back();
        }
        animator.SetVisibleRenderers(animator.AnyRendererVisible());
    }
}

void Animator::SetVisibleRenderers(bool visible)
{
    m_Visible = visible;
}
