/*
 * Turns a list of clips into playing states and moves them forward on each update. Loading or
 * activation reaches PlayDefault, which builds the states on demand and starts one through
 * CrossFade, the path that immediate and queued plays share. UpdateAnimation then synchronises
 * layers, advances the states, deletes finished clones, starts queued entries and ends in
 * SampleAndApply. Changes that affect bindings or order only set bits in m_DirtyMask, and the next
 * blend acts on them. Culling feeds in from the side: renderer events set m_Visible, and
 * AddToManager decides from it and other conditions whether the component sits in an updater list.
 */
#include "Runtime/Animation/Legacy/Animation.h"

#include <algorithm>
#include <limits>

#include "Runtime/Animation/Clips/AnimationClip.h"
#include "Runtime/Animation/Legacy/AnimationState.h"
#include "Runtime/Animation/Legacy/LegacyAnimationUpdater.h"
#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/Objects/ClassRegistration.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Managers/ManagerContext.h"
#include "Runtime/Player/Transform/Transform.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Serialize/Transfer/FieldRenames.h"
#include "Runtime/Serialize/Transfer/SafeReadTransfer.h"

namespace legacyanimation
{
constexpr UInt32 kStrongReferenceFlag = 0x800;
constexpr int kAwakeModesThatPlay = 0xD;  // every awake but creation from code
constexpr int kRendererClassID = 25;
constexpr int kRendererBecameVisible = 0, kRendererBecameInvisible = 1, kRendererDestroyed = 2;
constexpr float kInstantFade = 0.001f;
} // namespace legacyanimation

template<class TransferFunction>
void Animation::Transfer(TransferFunction& transfer)
{
    using namespace legacyanimation;
    Behaviour::Transfer(transfer);
    transfer.SetVersion(3);
    transfer.Transfer(m_Animation, "m_Animation", kStrongReferenceFlag);
    transfer.Transfer(m_Animations, "m_Animations", kStrongReferenceFlag);
    transfer.Transfer(m_WrapMode, "m_WrapMode");
    transfer.Transfer(m_PlayAutomatically, "m_PlayAutomatically", kStrongReferenceFlag);
    transfer.Transfer(m_AnimatePhysics, "m_AnimatePhysics");
    transfer.Align();
    bool culledByOldFlag = false;
    // Only SafeReadTransfer has this branch; every other transfer type goes straight to
    // m_CullingType. Data of version 2 or lower carries a bool instead of the type, so true
    // becomes culling type 1 and false becomes 0, and the newer field is then not read.
    if constexpr (std::is_same_v<TransferFunction, SafeReadTransfer>)
    {
        if (transfer.IsVersionSmallerOrEqual(2))
        {
            bool onlyIfVisible = false;
            transfer.Transfer(onlyIfVisible, "m_AnimateOnlyIfVisible");
            m_CullingType = onlyIfVisible ? kCullingBasedOnRenderers : kCullingAlwaysAnimate;
            culledByOldFlag = true;
        }
    }
    if (!culledByOldFlag)
        transfer.Transfer(m_CullingType, "m_CullingType");
    // Culling by bounds (2, 3) is not offered: such components cull by renderers.
    if (transfer.IsReading() && (m_CullingType == 2 || m_CullingType == 3))
        m_CullingType = kCullingBasedOnRenderers;
}
KYVEX_IMPLEMENT_OBJECT_TRANSFERS(Animation)

Animation::Animation(MemLabelIdentifier label, int mode) : Behaviour(label, mode) {}

Animation::~Animation()
{
    // Renderers hold `this` as callback data, so the registrations must be gone before the memory
    // is.
    ReleaseAll();
}

void Animation::RegisterClass()
{
    RegisterClassAfterBase<Animation, Behaviour>("Animation", false);
}

void Animation::InitializeClass()
{
    CreateLegacyAnimationUpdater();
    // Data saved under the first name is read into the field that Transfer asks for by the second.
    RegisterFieldRename("Animation", "m_PlayFixedFrameRate", "m_AnimatePhysics");
    RegisterFieldRename("Animation", "m_AnimateIfVisible", "m_AnimateOnlyIfVisible");
    AnimationClip::SetLegacyStateHook(AnimationState::OnClipChanged);
}

void Animation::CleanupClass()
{
    AnimationClip::SetLegacyStateHook(nullptr);
    DestroyLegacyAnimationUpdater();
}

void Animation::ReleaseAll()
{
    ClearCachedRenderers();
    DeleteAllStates();
    if (!m_CurveTargets.empty())
    {
        ClearCurveTargets();
        m_DirtyMask |= kRebindCurves;
    }
}

void Animation::DeleteAllStates()
{
    // Queued clones sit in m_AnimationStates too, so this loop frees them as well. The queue holds
    // plain pointers to them and is only emptied; deleting through it would free a clone twice.
    for (AnimationState* state : m_AnimationStates)
        delete state;
    m_AnimationStates.clear();
    m_QueuedAnimations.clear();
    // m_ActiveStates still holds the deleted pointers. A count of zero keeps them from being used
    // until RebuildActiveStates fills the slots again.
    m_ActiveStateCount = 0;
}

// Leaves the states' bound curves alone, and these are indexed by the old targets. Callers that
// keep their states therefore also set kRebindCurves, so that the next blend binds both sides
// anew.
void Animation::ClearCurveTargets()
{
    m_CurveTargets.clear();
    m_AnimatedTransformRoots.clear();
    m_AnimatedChannelMask = 0;
    m_ActiveStateCount = 0;
}

void Animation::AwakeAfterLoad(int mode)
{
    Behaviour::AwakeAfterLoad(mode);
    ClearCachedRenderers();
    // Without states there is nothing to cull yet; BuildAnimationStates collects the renderers
    // once it has made them.
    if (m_CullingType == kCullingBasedOnRenderers && !m_AnimationStates.empty())
        RecomputeCulling();
    Kyvex::GameObject* gameObject = GetGameObject();
    // Mode 0 has none of these bits, so the AwakeAfterLoad(0) that a blend sends to objects it has
    // written to does not start the default clip again.
    if ((mode & legacyanimation::kAwakeModesThatPlay) != 0 && m_PlayAutomatically && gameObject != nullptr &&
        gameObject->IsActive() && IsInPlayMode())
        PlayDefault(kPlayAllLayers);
}

void Animation::CleanupBeforeDestroy()
{
    m_UpdateNode.RemoveFromList();
    Behaviour::CleanupBeforeDestroy();
}

void Animation::Deactivate(int mode)
{
    // Clones that were still waiting are only flagged here. They are deleted by the state loop of
    // a later UpdateAnimation, or with all other states.
    StopAllAndClearQueue();
    if (!m_CurveTargets.empty())
    {
        ClearCurveTargets();
        m_DirtyMask |= kRebindCurves;
    }
    Behaviour::Deactivate(mode);
}

void Animation::AddToManager()
{
    // Leaving first keeps the component in one list at most and makes this call usable as a
    // refresh: after any change to its conditions, it moves the node to the right list or leaves
    // it out.
    m_UpdateNode.RemoveFromList();
    LegacyAnimationUpdater* updater = GetLegacyAnimationUpdater();
    const Kyvex::GameObject* gameObject = GetGameObject();
    if (updater == nullptr || !GetEnabled() || (!m_Visible && m_CullingType != kCullingAlwaysAnimate) ||
        gameObject == nullptr || !gameObject->IsActive() || m_AnimationStates.empty())
        return;
    (m_AnimatePhysics ? updater->fixedList : updater->normalList).push_back(m_UpdateNode);
}

void Animation::RemoveFromManager()
{
    m_UpdateNode.RemoveFromList();
}

void Animation::SetAnimatePhysics(bool animatePhysics)
{
    m_AnimatePhysics = animatePhysics;
    if (m_UpdateNode.IsInList())
        AddToManager();
}

void Animation::SetCullingType(int type)
{
    // Any value but 0 turns into culling by renderers, so 3 is stored as 1, in line with what
    // Transfer does on reading.
    m_CullingType = type == kCullingAlwaysAnimate ? kCullingAlwaysAnimate : kCullingBasedOnRenderers;
    if (m_CullingType == kCullingBasedOnRenderers)
        RecomputeCulling();
    else
        ClearCachedRenderers();
    // Needed for both branches: without culling m_Visible no longer counts, and outside play mode
    // SetVisible does not refresh the list itself.
    AddToManager();
}

// Changes only which clip PlayDefault looks for. Nothing starts or stops, and the clip must also
// be in the clip list to be playable.
void Animation::SetClip(AnimationClip* clip)
{
    m_Animation.SetInstanceID(clip != nullptr ? clip->GetInstanceID() : 0);
}

void Animation::SetClips(const std::vector<AnimationClip*>& clips)
{
    DeleteAllStates();
    m_Animations.clear();
    for (AnimationClip* clip : clips)
    {
        PPtr<AnimationClip> reference;
        // A null clip keeps its place in the list as instance ID 0; BuildAnimationStates passes
        // over references that do not resolve.
        reference.SetInstanceID(clip != nullptr ? clip->GetInstanceID() : 0);
        m_Animations.push_back(reference);
    }
    ClearCurveTargets();
    m_DirtyMask |= kRebindCurves;
    // There are no states at this point, so this takes the component out of its updater list until
    // BuildAnimationStates puts it back.
    AddToManager();
}

size_t Animation::GetStateCount()
{
    BuildAnimationStates();
    return m_AnimationStates.size();
}

AnimationState* Animation::GetStateAt(size_t index)
{
    BuildAnimationStates();
    return index < m_AnimationStates.size() ? m_AnimationStates[index] : nullptr;
}

// --- States and playing ---

void Animation::BuildAnimationStates()
{
    // Existing states are never topped up; a new clip list counts only after DeleteAllStates. If
    // no clip yields a state, the list stays empty and the next call walks the clips again,
    // warnings included.
    if (!m_AnimationStates.empty() || m_Animations.empty())
        return;
    for (const PPtr<AnimationClip>& reference : m_Animations)
    {
        AnimationClip* clip = reference.Resolve();
        if (clip == nullptr)
            continue;
        if (!clip->IsLegacy())
        {
            WarningStringObject(std::string("The AnimationClip '") + clip->GetName() + "' used by the Animation component '" +
                                    GetName() + "' must be marked as Legacy.",
                                clip->GetInstanceID());
            continue;
        }
        auto* state = new AnimationState();
        // The clip's own wrap mode wins unless it is 0. With a component mode of 2, a clip with 0
        // gets 2 and a clip with 1 keeps 1.
        state->Init(clip->GetName(), clip, clip->m_WrapMode != 0 ? clip->m_WrapMode : m_WrapMode, CurrentAnimationTime());
        m_AnimationStates.push_back(state);
    }
    if (m_CullingType == kCullingBasedOnRenderers)
        RecomputeCulling();
    m_DirtyMask |= kRebindCurves;
    AddToManager();
}

// Returns the first match in the current state order, so a clip listed twice is found through one
// of its states only.
AnimationState* Animation::GetStateWithClip(const AnimationClip* clip)
{
    BuildAnimationStates();
    for (AnimationState* state : m_AnimationStates)
        if (state->GetClip() == clip)
            return state;
    return nullptr;
}

bool Animation::PlayDefault(int mode)
{
    AnimationClip* clip = m_Animation.Resolve();
    if (clip == nullptr)
        return false;
    if (AnimationState* state = GetStateWithClip(clip))
    {
        Play(*state, mode);
        return true;
    }
    LogMessage("Default clip could not be found in attached animations list.", 0, __FILE__, __LINE__, kLogModeLog,
               GetInstanceID());
    return false;
}

void Animation::Play(AnimationState& state, int mode)
{
    // The queued form waits for the state's own layer (play mode 0) and then starts without a
    // fade. Other modes start at once as a zero-length cross-fade, which also drops the queued
    // entries in scope.
    if (mode == kPlayQueuedMode)
        PlayQueued(state, false, 0, 0.0f);
    else
        CrossFade(state, 0.0f, mode, true);
}

bool Animation::OwnsState(const AnimationState& state) const
{
    // Compares addresses only and never looks inside `state`.
    return std::find(m_AnimationStates.begin(), m_AnimationStates.end(), &state) != m_AnimationStates.end();
}

bool Animation::InScope(const AnimationState& state, const AnimationState& played, int playMode) const
{
    return (playMode & kPlayAllLayers) != 0 || state.GetLayer() == played.GetLayer();
}

void Animation::LogNotAttached(const AnimationState& state) const
{
    ErrorStringObject("The animation state " + state.GetName() +
                          " could not be played because it is not attached to the animation component!\nYou have to "
                          "provide an animation state that is attached to the same animation component.",
                      GetInstanceID());
}

void Animation::CrossFade(AnimationState& state, float fadeLength, int playMode, bool dropQueued)
{
    BuildAnimationStates();
    bool met = false;
    for (AnimationState* q : m_AnimationStates)
    {
        if (!InScope(*q, state, playMode))
            continue;
        if (q == &state)
        {
            met = true;
            q->SetEnabled(true);
            if (fadeLength > legacyanimation::kInstantFade)
                q->SetWeightTarget(1.0f, fadeLength, false);
            else
                q->SetWeight(1.0f);
            q->SetFadeOutLength(fadeLength);
        }
        else if (fadeLength > legacyanimation::kInstantFade)
            q->SetWeightTarget(0.0f, fadeLength, true);
        else
        {
            q->Stop();
            q->SetWeight(0.0f);
        }
    }
    if (dropQueued)
    {
        for (size_t i = 0; i < m_QueuedAnimations.size();)
        {
            AnimationState& clone = *m_QueuedAnimations[i].clone;
            if (!InScope(clone, state, playMode))
            {
                ++i;
                continue;
            }
            clone.Stop();
            // Removal from m_AnimationStates is left to the loop in UpdateAnimation, which can
            // erase an entry without losing its position.
            clone.SetFlag(AnimationState::kQueuedClone | AnimationState::kDeleteWhenStopped);
            // The index stays put because the next entry has moved into this slot.
            m_QueuedAnimations.erase(m_QueuedAnimations.begin() + std::ptrdiff_t(i));
        }
    }
    if (!met)
        LogNotAttached(state);
}

AnimationState* Animation::CloneStateForQueue(AnimationState& state)
{
    if (!OwnsState(state))
        return nullptr;
    auto* clone = new AnimationState();
    clone->Init(state.GetName() + " - Queued Clone", state.GetClip(), state.GetWrapMode(), CurrentAnimationTime());
    clone->SetLayer(state.GetLayer());
    // The clone plays the same clip, so it takes over the source's bindings and needs no
    // rebinding. Clearing its dirty mask afterwards keeps its setup from asking for one through
    // TakeDirtyMask.
    clone->ShareBoundCurves(state);
    clone->SetDirtyMask(0);
    m_AnimationStates.push_back(clone);
    // The clone was appended at the end, whatever its layer, so the order must be restored before
    // the next blend.
    m_DirtyMask |= kSortStates;
    return clone;
}

// Plays a clone, not `state` itself, so a state that is already running can be queued behind
// itself. With `now` the clone fades in at once and never enters the queue.
AnimationState* Animation::PlayQueued(AnimationState& state, bool now, int playMode, float fadeLength)
{
    BuildAnimationStates();
    AnimationState* clone = CloneStateForQueue(state);
    if (clone == nullptr)
    {
        LogNotAttached(state);
        return nullptr;
    }
    clone->SetFlag(AnimationState::kQueuedClone);
    if (now)
        CrossFade(*clone, fadeLength, playMode, true);
    else
        m_QueuedAnimations.push_back({playMode, fadeLength, clone});
    return clone;
}

void Animation::StopAllAndClearQueue()
{
    for (AnimationState* state : m_AnimationStates)
        state->Stop();
    for (QueuedAnimation& queued : m_QueuedAnimations)
        queued.clone->SetFlag(AnimationState::kQueuedClone | AnimationState::kDeleteWhenStopped);
    m_QueuedAnimations.clear();
}

// --- The update ---

std::pair<float, float> Animation::GetRemainingPlayTime(int layer) const
{
    float all = 0.0f, own = 0.0f;
    for (const AnimationState* state : m_AnimationStates)
    {
        if (!state->IsEnabled())
            continue;
        // A state stopping at 3 s that stands at 2.5 s has 0.5 s left. One that does not end gives
        // infinity and so holds back entries queued behind it for as long as it is enabled. With
        // no enabled state the result is 0.
        const float remaining = state->EndsAtStopTime() ? state->GetClipStop() - float(state->GetTime())
                                                        : std::numeric_limits<float>::infinity();
        all = std::max(all, remaining);
        if (state->GetLayer() == layer)
            own = std::max(own, remaining);
    }
    return {all, own};
}

// Starts each entry once the states it waits for have no more time left than its fade needs, so
// that the fade overlaps their end. The remaining times are kept between entries, as each one
// costs a walk over all states.
void Animation::UpdateQueuedAnimations(bool& needsSample)
{
    bool allValid = false, layerValid = false;
    float allRemaining = 0.0f, layerRemaining = 0.0f;
    int layerOfValue = 0;
    for (size_t i = 0; i < m_QueuedAnimations.size();)
    {
        const QueuedAnimation entry = m_QueuedAnimations[i];
        float remaining = 0.0f;
        if (entry.playMode == kPlayAllLayers)
        {
            // The first result covers all layers, so the layer passed here has no influence.
            if (!allValid)
                allRemaining = GetRemainingPlayTime(0).first;
            allValid = true;
            remaining = allRemaining;
        }
        else
        {
            if (!layerValid || layerOfValue != entry.clone->GetLayer())
                layerRemaining = GetRemainingPlayTime(entry.clone->GetLayer()).second;
            layerValid = true;
            layerOfValue = entry.clone->GetLayer();
            remaining = layerRemaining;
        }
        // With a fade of 0.3 s the entry waits while 0.5 s remain and starts at 0.3 s or less. A
        // zero fade starts when nothing remains.
        if (entry.fadeLength < remaining)
        {
            ++i;
            continue;
        }
        // The queue must not be dropped here: that would discard entries still waiting and erase
        // from the vector this loop is indexing.
        CrossFade(*entry.clone, entry.fadeLength, entry.playMode, false);
        m_QueuedAnimations.erase(m_QueuedAnimations.begin() + std::ptrdiff_t(i));
        needsSample = true;
        // The clone just started now counts as playing. A second entry for the same layer is
        // measured against it, so the two run one after the other and not together.
        allValid = layerValid = false;
    }
}

// Gives all enabled states of a layer the same relative position and pace, averaged by weight. Two
// states of equal weight and speed 1, 2 s and 4 s long and both at 1 s, average 0.375 of their
// length: the times become 0.75 s and 1.5 s, the speeds 0.75 and 1.5.
void Animation::SyncLayerTime(int layer)
{
    float total = 0.0f, speedSum = 0.0f, timeSum = 0.0f;
    for (const AnimationState* state : m_AnimationStates)
    {
        const float length = state->GetClipStop();
        // A clip without length has no position to share.
        if (!state->IsEnabled() || state->GetLayer() != layer || !(length > 0.0f))
            continue;
        const float w = std::max(state->GetWeight(), 0.0f);
        total += w;
        speedSum += w * state->GetSpeed() / length;
        timeSum += w * float(state->GetTime() / length);
    }
    // Also avoids a division by zero when no state of the layer carries weight.
    if (!(total > 1e-4f))
        return;
    for (AnimationState* state : m_AnimationStates)
    {
        const float length = state->GetClipStop();
        if (!state->IsEnabled() || state->GetLayer() != layer || !(length > 0.0f))
            continue;
        state->SetSyncedSpeed(speedSum / total * length);
        state->SetTime(timeSum / total * length);
    }
}

void Animation::UpdateAnimation(double globalTime)
{
    // Runs before the states advance, so that they move on from the shared position at the shared
    // speed.
    for (int layer : m_SyncedLayers)
        SyncLayerTime(layer);
    bool needsSample = false;
    std::vector<AnimationState*> stopped;
    for (size_t i = 0; i < m_AnimationStates.size();)
    {
        AnimationState* state = m_AnimationStates[i];
        if (state->IsEnabled())
        {
            if (state->UpdateAnimationState(globalTime, *this) && !state->HasFlag(AnimationState::kDeleteWhenStopped))
                stopped.push_back(state);
            // An event handler may have destroyed or emptied this component's states.
            if (i >= m_AnimationStates.size() || m_AnimationStates[i] != state)
                continue;
            if (state->GetClip() != nullptr && state->IsEnabled() && state->GetWeight() > 1e-4f)
                needsSample = true;
        }
        m_DirtyMask |= UInt32(state->TakeDirtyMask());
        if (state->HasFlag(AnimationState::kDeleteWhenStopped))
        {
            stopped.erase(std::remove(stopped.begin(), stopped.end(), state), stopped.end());
            delete state;
            m_AnimationStates.erase(m_AnimationStates.begin() + std::ptrdiff_t(i));
            m_DirtyMask |= kSortStates;
            // A new state may be allocated at the deleted one's address and look unchanged to
            // RebuildActiveStates; the zero count forces fresh masks anyway.
            m_ActiveStateCount = 0;
            continue;
        }
        ++i;
    }
    // Comes after the loop so that remaining times reflect this update, and before the blend so
    // that a clone started here is already part of it.
    UpdateQueuedAnimations(needsSample);
    if (!stopped.empty())
    {
        // A state that ended in this update gets one more blend, even when no other state needs
        // sampling, so the properties receive its last values.
        for (AnimationState* state : stopped)
            state->BeginFinalSample();
        SampleAndApply();
        for (AnimationState* state : stopped)
            state->EndFinalSample();
    }
    else if (needsSample)
        SampleAndApply();
}

// --- Culling ---

void Animation::ClearCachedRenderers()
{
    // Callback and user data must match what CollectRenderers registered.
    for (Renderer* renderer : m_CachedRenderers)
        renderer->RemoveEvent(OnRendererEvent, this);
    m_CachedRenderers.clear();
}

void Animation::RecomputeCulling()
{
    // Dropping the old registrations first keeps a renderer from being registered twice. Renderers
    // added below this object later are picked up by the next call.
    ClearCachedRenderers();
    if (Kyvex::GameObject* gameObject = GetGameObject())
        if (Transform* transform = gameObject->QueryComponent<Transform>())
            CollectRenderers(*transform);
    CheckRendererVisibility();
}

void Animation::CollectRenderers(Transform& transform)
{
    // Takes at most one renderer per game object, starting with the component's own, and then
    // descends through all children.
    if (Kyvex::GameObject* gameObject = transform.GetGameObject())
        if (auto* renderer = static_cast<Renderer*>(gameObject->QueryComponentOfClass(legacyanimation::kRendererClassID)))
        {
            m_CachedRenderers.push_back(renderer);
            renderer->AddEvent(OnRendererEvent, this);
        }
    for (Transform* child : transform.GetChildren())
        CollectRenderers(*child);
}

void Animation::OnRendererEvent(void* userData, Object* sender, int event)
{
    auto& animation = *static_cast<Animation*>(userData);
    // One visible renderer is enough, so no scan is needed. When one becomes invisible, another
    // may still be visible, and all must be asked.
    if (event == legacyanimation::kRendererBecameVisible)
        animation.SetVisible(true);
    else if (event == legacyanimation::kRendererBecameInvisible)
        animation.CheckRendererVisibility();
    else if (event == legacyanimation::kRendererDestroyed)
    {
        // The sender is going away, so it is only forgotten, without RemoveEvent. Order does not
        // matter in this list, hence the swap with the last entry.
        std::vector<Renderer*>& renderers = animation.m_CachedRenderers;
        auto found = std::find(renderers.begin(), renderers.end(), static_cast<Renderer*>(sender));
        if (found != renderers.end())
        {
            *found = renderers.back();
            renderers.pop_back();
        }
        animation.CheckRendererVisibility();
    }
}

void Animation::CheckRendererVisibility()
{
    // Stays false when there are no renderers, so a culled component with nothing to show is not
    // updated.
    bool visible = false;
    for (const Renderer* renderer : m_CachedRenderers)
        visible = visible || renderer->IsVisibleInScene();
    SetVisible(visible);
}

void Animation::SetVisible(bool visible)
{
    m_Visible = visible;
    if (!IsInPlayMode())
        return;
    // A component that has just joined a list is updated right away, so that it does not appear in
    // the pose it had when it was culled.
    const bool wasListed = m_UpdateNode.IsInList();
    AddToManager();
    if (!wasListed && m_UpdateNode.IsInList())
        UpdateAnimation(CurrentAnimationTime());
}
