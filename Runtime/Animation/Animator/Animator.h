#pragma once
// Animator: the component that animates a game object's hierarchy from an
// animator controller and, optionally, a rig description (class 95, base
// DirectorPlayer). Here its stored settings, its lifecycle towards the
// update managers, the binding of its avatar's skeleton to the hierarchy
// (lazy: clearing only frees, the next user rebinds), and the visibility
// culling that decides from the
// renderers under it whether it needs updating at all; the evaluation fence
// that readers of its pose synchronise on; and the class set-up (the renames
// of the constant blobs it reads, the curve attribute names, its messages).
//
// Threading: main thread; the fence is handed to the skinning jobs that
// read the pose.
#include <vector>

#include "Runtime/Animation/Director/DirectorPlayer.h"
#include "Runtime/Foundation/Jobs/JobTypes.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Serialize/Transfer/BlobAllocator.h"

class Avatar;
class AvatarTransformBinding;
class Renderer;
class RuntimeAnimatorController;
class Transform;
namespace torvane { struct AvatarConstant; }

class Animator : public DirectorPlayer
{
public:
    static constexpr int kClassID = kClassID_Animator;

    enum CullingMode
    {
        kCullingAlwaysAnimate = 0,
        kCullingUpdateTransformsWhileVisible = 1, // invisible: state machines, events and root motion only
        kCullingCompletely = 2,                   // invisible: nothing after the first evaluation
    };
    enum UpdateMode
    {
        kUpdateNormal = 0,        // frame time
        kUpdateAnimatePhysics = 1, // fixed step
        kUpdateUnscaledTime = 2,
    };

    Animator(MemLabelIdentifier label, int mode) : DirectorPlayer(label, mode) {}
    ~Animator() override;
    int GetClassID() const override { return kClassID; }
    KYVEX_DECLARE_OBJECT_TRANSFERS
    static void RegisterClass();
    // The renames of the avatar and controller constants, of "StateConstant"
    // ("m_ID" is now "m_PathID"), the curve attribute names and the
    // Animator's message handlers.
    static void InitializeClass();
    // Empties the curve attribute names.
    static void CleanupClass();

    // Culling mode 0, no root motion, normal update, a transform hierarchy;
    // the velocity blending and the constant-clip optimisation are kept.
    void ResetToDefaults() override;
    void AwakeAfterLoad(int mode) override;
    void CheckConsistency() override {}
    void Deactivate(int mode) override;
    void CleanupBeforeDestroy() override;
    void FixedUpdate() override {}
    void AddToManager() override;
    // Leaving the managers clears the run-time data, which stops the graph.
    void RemoveFromManager() override;
    // 2 (unscaled clock) for update mode 2, else 1 (frame clock).
    int GetTimeUpdateMode() const override;
    // Stage 0 for update mode 1, else stage 2; nothing without a graph.
    void ApplyUpdateStage() override;

    // Tells the event listeners (kind kObjectEventAnimatorCleared), waits
    // for the jobs reading the pose, releases the avatar binding (and the
    // empty constant made for a missing avatar), and stops the graph while
    // the Animator is not in the update managers. The stored settings are
    // untouched.
    void ClearRuntime();
    // Clears, then binds the avatar again; nothing on an inactive game object.
    void Rebind();
    // The avatar's constant, or an empty one owned by this Animator when
    // there is none: its skeleton is bound from the transform the root
    // search finds (the Animator's own when none), by path in a full
    // hierarchy, by exposed transform in an optimized one.
    void BindAvatar(const torvane::AvatarConstant* constant);
    // Rebinds when not bound; whether the avatar binding exists.
    bool EnsureBound();
    bool IsBound() const { return m_Bound; }
    bool OwnsDefaultConstant() const { return m_OwnsDefaultConstant; }
    const torvane::AvatarConstant* GetBoundAvatarConstant() const { return m_AvatarConstant; }
    const AvatarTransformBinding* GetTransformBinding() const { return m_TransformBinding; }
    // The transform standing for the skeleton's root, null while unbound.
    Transform* GetAvatarRoot() const { return m_AvatarRoot; }

    // Re-collects the renderers the visibility is taken from: the first
    // renderer of every game object of the hierarchy, pre-order. Culling
    // mode 0 is always visible and registers no events; no renderer at all
    // makes the Animator invisible. Nothing on an inactive game object.
    void InitializeVisibilityCulling();
    void SetVisibleRenderers(bool visible);
    bool IsVisible() const { return m_Visible; }
    const std::vector<Renderer*>& GetCullingRenderers() const { return m_Renderers; }

    // A job that reads this Animator's pose depends on this fence and stores
    // its own fence here, so the next evaluation waits for it.
    JobFence& GetEvaluationFence() { return m_EvaluationFence; }

    int GetCullingMode() const { return m_CullingMode; }
    void SetCullingMode(int mode);
    int GetUpdateMode() const { return m_UpdateMode; }
    void SetUpdateMode(int mode) { m_UpdateMode = mode; }
    bool GetApplyRootMotion() const { return m_ApplyRootMotion; }
    void SetApplyRootMotion(bool apply) { m_ApplyRootMotion = apply; }
    bool GetLinearVelocityBlending() const { return m_LinearVelocityBlending; }
    void SetLinearVelocityBlending(bool blend) { m_LinearVelocityBlending = blend; }
    // False: the Animator drives an optimized hierarchy without transforms.
    bool HasTransformHierarchy() const { return m_HasTransformHierarchy; }
    void SetHasTransformHierarchy(bool has) { m_HasTransformHierarchy = has; }
    bool GetAllowConstantClipSamplingOptimization() const { return m_AllowConstantClipSamplingOptimization; }
    void SetAllowConstantClipSamplingOptimization(bool allow) { m_AllowConstantClipSamplingOptimization = allow; }
    PPtr<Avatar> GetAvatarReference() const { return m_Avatar; }
    void SetAvatarReference(PPtr<Avatar> avatar) { m_Avatar = avatar; }
    PPtr<RuntimeAnimatorController> GetControllerReference() const { return m_Controller; }
    void SetControllerReference(PPtr<RuntimeAnimatorController> controller) { m_Controller = controller; }

private:
    static void OnRendererEvent(void* userData, Object* sender, int event);
    void RemoveRendererEvents();
    bool AnyRendererVisible() const;
    void ReleaseAvatarBinding();

    JobFence m_EvaluationFence;
    bool m_Visible = false;
    int m_CullingMode = kCullingAlwaysAnimate;
    int m_UpdateMode = kUpdateNormal;
    PPtr<Avatar> m_Avatar;
    PPtr<RuntimeAnimatorController> m_Controller;
    bool m_ApplyRootMotion = false;
    bool m_LinearVelocityBlending = false;
    std::vector<Renderer*> m_Renderers; // each carries this Animator's event callback
    bool m_AllowConstantClipSamplingOptimization = true;
    bool m_HasTransformHierarchy = true;

    // Run-time data, all from the binding allocator (animation label).
    torvane::memory::TorvaneAllocator m_BindingAllocator{kMemAnimation};
    const torvane::AvatarConstant* m_AvatarConstant = nullptr;
    bool m_OwnsDefaultConstant = false;
    AvatarTransformBinding* m_TransformBinding = nullptr;
    Transform* m_AvatarRoot = nullptr;
    bool m_Bound = false;
};
