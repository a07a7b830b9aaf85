#pragma once
// Animation: the legacy animation component (class 111, base Behaviour). It
// plays legacy clips on its game object and the descendants: one
// AnimationState per clip of its clip list, played by cross-fading, queued
// behind others, optionally time-synchronised per layer, and each update
// blended into the bound properties (LegacyBinder) with layer precedence.
// With culling type 1 it animates only while one of the renderers below it
// is visible.
//
// The legacy updater calls UpdateAnimation once per frame, or per fixed
// step for components that animate physics. A component joins an updater
// list only while it is enabled, active, has states and (with culling) is
// visible. No script binding drives it here: it plays on load (its default
// clip), through activation, visibility and legacy networking; Play,
// CrossFade and PlayQueued are the interface for such callers.
//
// Threading: main thread. Ownership: the component owns its states (queued
// clones included) and its curve targets; renderers and transforms are
// only pointed at, and dropped when they go away.
#include <vector>

#include "Runtime/Animation/Legacy/LegacyBinder.h"
#include "Runtime/Objects/Behaviour.h"
#include "Runtime/Objects/ListNode.h"
#include "Runtime/Objects/PPtr.h"

class AnimationClip;
class AnimationState;
class Renderer;
class Transform;

class Animation : public Behaviour
{
public:
    static constexpr int kClassID = 111;
    static constexpr int kMaxActiveStates = 32;
    // Play modes: bit 2 acts on every layer; Play takes 1 as "queue".
    static constexpr int kPlayQueuedMode = 1;
    static constexpr int kPlayAllLayers = 4;
    enum CullingType
    {
        kCullingAlwaysAnimate = 0,
        kCullingBasedOnRenderers = 1,
    };
    enum DirtyBits
    {
        kRebindCurves = 1,
        kSortStates = 2,
    };

    Animation(MemLabelIdentifier label, int mode);
    ~Animation() override;
    int GetClassID() const override { return kClassID; }
    KYVEX_DECLARE_OBJECT_TRANSFERS
    static void RegisterClass();
    // The updater (and the network state provider), the field renames and
    // the clips' legacy-state hook.
    static void InitializeClass();
    static void CleanupClass();

    // Joins the updater; with culling, collects the renderers; every awake
    // but creation from code plays the default clip when asked to.
    void AwakeAfterLoad(int mode) override;
    void CleanupBeforeDestroy() override;
    // Stops every state and empties the queue, then leaves the updater.
    void Deactivate(int mode) override;
    // Leaves any updater list; joins the fixed list (animating physics) or
    // the normal one when enabled, active, with states and not culled.
    void AddToManager() override;
    void RemoveFromManager() override;

    // --- Playing ---
    // Makes the states of the clip list when there are none.
    void BuildAnimationStates();
    AnimationState* GetStateWithClip(const AnimationClip* clip);
    bool PlayDefault(int mode);
    void Play(AnimationState& state, int mode);
    void CrossFade(AnimationState& state, float fadeLength, int playMode, bool dropQueued);
    // The queued clone (null when `state` is not this component's).
    AnimationState* PlayQueued(AnimationState& state, bool now, int playMode, float fadeLength);
    void StopAllAndClearQueue();
    // One update of the states at `globalTime` (seconds), then the blend.
    void UpdateAnimation(double globalTime);

    // --- Culling ---
    void RecomputeCulling();
    void SetVisible(bool visible);

    // --- Blending (AnimationSampling.cpp) ---
    void SampleAndApply();

    // --- Accessors and the setters callers may use ---
    ListNode<Animation>& GetUpdateNode() { return m_UpdateNode; }
    bool GetAnimatePhysics() const { return m_AnimatePhysics; }
    void SetAnimatePhysics(bool animatePhysics);
    int GetCullingType() const { return m_CullingType; }
    void SetCullingType(int type);
    bool GetPlayAutomatically() const { return m_PlayAutomatically; }
    void SetPlayAutomatically(bool play) { m_PlayAutomatically = play; }
    int GetWrapMode() const { return m_WrapMode; }
    void SetWrapMode(int mode) { m_WrapMode = mode; }
    bool IsVisible() const { return m_Visible; }
    void SetClip(AnimationClip* clip);
    // Replaces the clip list; the states are made again on next use.
    void SetClips(const std::vector<AnimationClip*>& clips);
    void SetSyncedLayers(const std::vector<int>& layers) { m_SyncedLayers = layers; }
    size_t GetStateCount();
    AnimationState* GetStateAt(size_t index);
    size_t GetQueuedCount() const { return m_QueuedAnimations.size(); }
    const std::vector<CurveTarget>& GetCurveTargets() const { return m_CurveTargets; }
    const std::vector<Transform*>& GetAnimatedTransformRoots() const { return m_AnimatedTransformRoots; }
    SInt32 GetAnimatedChannelMask() const { return m_AnimatedChannelMask; }
    const std::vector<Renderer*>& GetCachedRenderers() const { return m_CachedRenderers; }
    UInt32 GetDirtyMask() const { return m_DirtyMask; }
    // Marks the states to be sorted (and rebound) at the next blend.
    void MarkStatesChanged() { m_DirtyMask |= kSortStates | kRebindCurves; }

private:
    struct QueuedAnimation
    {
        int playMode = 0;
        float fadeLength = 0.0f;  // seconds
        AnimationState* clone = nullptr;
    };

    void ReleaseAll();
    void DeleteAllStates();
    void ClearCurveTargets();
    void ClearCachedRenderers();
    void CollectRenderers(Transform& transform);
    void CheckRendererVisibility();
    static void OnRendererEvent(void* userData, Object* sender, int event);
    AnimationState* CloneStateForQueue(AnimationState& state);
    bool OwnsState(const AnimationState& state) const;
    bool InScope(const AnimationState& state, const AnimationState& played, int playMode) const;
    void SyncLayerTime(int layer);
    void UpdateQueuedAnimations(bool& needsSample);
    // (all layers, the given layer): the longest time the enabled states
    // have left to play; infinity for states that do not end.
    std::pair<float, float> GetRemainingPlayTime(int layer) const;
    void LogNotAttached(const AnimationState& state) const;

    // Blending steps (AnimationSampling.cpp).
    void ValidateCurveTargets();
    void RebuildCurveBindings();
    bool RebuildActiveStates();
    void BlendActiveStates();
    void BlendAllStates();
    void BlendAdditiveStates();
    void SendTransformChanged();

    SInt32 m_WrapMode = 0;
    bool m_PlayAutomatically = true;
    bool m_AnimatePhysics = false;
    bool m_Visible = false;
    SInt32 m_CullingType = kCullingAlwaysAnimate;
    std::vector<Transform*> m_AnimatedTransformRoots;
    SInt32 m_AnimatedChannelMask = 0;
    std::vector<Renderer*> m_CachedRenderers;
    std::vector<CurveTarget> m_CurveTargets;
    std::vector<AnimationState*> m_AnimationStates;  // owned, in blend order
    AnimationState* m_ActiveStates[kMaxActiveStates] = {};
    int m_ActiveStateCount = 0;  // 0 forces a recount
    UInt32 m_DirtyMask = 0;
    ListNode<Animation> m_UpdateNode{this};
    std::vector<int> m_SyncedLayers;
    PPtr<AnimationClip> m_Animation;
    std::vector<PPtr<AnimationClip>> m_Animations;
    std::vector<QueuedAnimation> m_QueuedAnimations;
};
