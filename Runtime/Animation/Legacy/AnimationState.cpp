/*
 * Turns global time into clip time, event calls and a blend weight for one legacy animation state.
 * UpdateAnimationState converts the clock difference into a step, AdvanceTime wraps it by mode and
 * fires events through FireEventsUpTo, and UpdateFading then moves the weight and may call Stop.
 * Two times run side by side: m_Time is unwrapped, while m_WrappedTime is the position inside the
 * clip. SetTime and Stop mark the event cursor in m_Flags for reseek, and FireEventsUpTo reads
 * that mark after a handler returns to learn that the state was moved. A state bound to a clip
 * sits in a circular list headed by the clip, through which OnClipChanged refreshes or detaches
 * it.
 */
#include "Runtime/Animation/Legacy/AnimationState.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "Runtime/Animation/Clips/AnimationEvents.h"
#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/ScriptingLayout.h"
#include "Runtime/Mono/ScriptingThreads.h"
#include "Runtime/Objects/Component.h"
#include "Runtime/Objects/Managers/TimeManager.h"
#include "Runtime/Player/Transform/Transform.h"

namespace legacystate
{
constexpr float kInfinity = std::numeric_limits<float>::infinity();

// Zero has a sign of its own, so a handler that sets the speed to 0 counts as a change of
// direction in FireEventsUpTo.
int Sign(float value)
{
    return value > 0.0f ? 1 : value < 0.0f ? -1 : 0;
}

bool IsKnownWrapMode(int mode)
{
    return mode == kWrapDefault || mode == kWrapOnce || mode == kWrapLoop || mode == kWrapPingPong ||
           mode == kWrapClampForever;
}
} // namespace legacystate

double CurrentAnimationTime()
{
    const TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetCurTime() : 0.0;
}

// Loop and ping-pong divide by the range length, so it must be positive for them; AnimationState
// passes its effective mode, which turns an empty range into once.
float WrapTime(float start, float stop, int mode, float t)
{
    const float len = stop - start;
    switch (mode)
    {
    case kWrapOnce:
    case kWrapClampForever:
        return t < start ? start : t >= stop ? stop : t;
    case kWrapLoop:
        if (t >= start && t < stop)
            return t;
        // Floor, unlike truncation, also brings times before the start into range: for [1, 3] and
        // t = -0.5 it gives 1 - 1.5 + 2 = 1.5. A time equal to stop maps back to start.
        return start + (t - start) - len * std::floor((t - start) / len);
    case kWrapPingPong:
        if (t >= start && t < stop)
            return t;
        // Folds a period of two lengths into a triangle: for [0, 2], t = 3 gives 2 - |3 - 2| = 1,
        // on the way back, and t = -0.5 gives 2 - |3.5 - 2| = 0.5.
        return start + len - std::fabs(((t - start) - 2 * len * std::floor((t - start) / (2 * len))) - len);
    default:
        return t;
    }
}

AnimationState::AnimationState()
{
    // OnClipChanged walks nodes, not states, and needs this pointer to get back to the state.
    m_ClipNode.state = this;
}

AnimationState::~AnimationState()
{
    m_MixingTransforms.clear();
    FreeBoundCurves();
    UnlinkFromClip();
    ReleaseScriptingObject();
}

void AnimationState::LinkToClip(AnimationClip& clip)
{
    // The node has one pair of links, so it must leave its present list before it joins another.
    // It is then inserted just before the head, which is the tail of the circular list.
    UnlinkFromClip();
    AnimationClipStateNode& head = clip.GetLegacyStates();
    m_ClipNode.next = &head;
    m_ClipNode.previous = head.previous;
    head.previous->next = &m_ClipNode;
    head.previous = &m_ClipNode;
}

void AnimationState::UnlinkFromClip()
{
    // Null links mean the state is in no list, either never linked or detached by OnClipChanged,
    // so the destructor can call this in any case.
    if (m_ClipNode.next == nullptr)
        return;
    m_ClipNode.previous->next = m_ClipNode.next;
    m_ClipNode.next->previous = m_ClipNode.previous;
    m_ClipNode.previous = m_ClipNode.next = nullptr;
}

void AnimationState::Init(const std::string& name, AnimationClip* clip, int wrapMode, double globalTime)
{
    m_Clip = clip;
    if (clip != nullptr)
    {
        std::tie(m_ClipStart, m_ClipStop) = clip->GetRange();
        LinkToClip(*clip);
        m_Flags = UInt16(clip->m_Events.empty() ? m_Flags & ~kHasEvents : m_Flags | kHasEvents);
    }
    else
        m_Flags = UInt16(m_Flags & ~kHasEvents);
    m_Name = name;
    m_BlendMode = 0;
    m_Weight = 0.0f;
    m_FadeOutLength = 0.0f;
    m_WrappedTime = 0.0f;
    m_EventIndex = -1;
    m_Time = 0.0;
    m_LastGlobalTime = globalTime;
    m_Layer = 0;
    m_Speed = 1.0f;
    m_SyncedSpeed = 1.0f;
    // The bound-curve ownership bit must survive because the table itself is kept and still has to
    // be deleted later; the event bit was set from the clip just above. All other flags, such as
    // enabled and fading, are dropped.
    m_Flags = UInt16(m_Flags & (kOwnsBoundCurves | kHasEvents));
    SetEventCursor(kEventCursorReseek);
    // Comes after the clip range and the speed are set, since the stop time is derived from both.
    SetWrapMode(wrapMode);
    m_Time = 0.0;
    m_WrappedTime = Wrap(0.0);
    m_DirtyMask = 3;
}

int AnimationState::GetEffectiveWrapMode() const
{
    const bool cyclic = m_WrapMode == kWrapLoop || m_WrapMode == kWrapPingPong;
    // The negated comparison also sends a NaN length to once, which a test for <= 0 would let
    // through.
    return cyclic && !(m_ClipStop - m_ClipStart > 0.0f) ? int(kWrapOnce) : m_WrapMode;
}

void AnimationState::SetWrapMode(int mode)
{
    // Must run again whenever the range or the sign of m_Speed changes. For a range [0, 2] a once
    // state stops at 2 with speed 1 and at 0 with speed -1; a mode that does not end gets an
    // infinity in the playing direction.
    m_WrapMode = mode;
    m_WrappedTime = Wrap(m_Time);
    if (!EndsAtStopTime())
        m_StopTime = m_Speed >= 0.0f ? legacystate::kInfinity : -legacystate::kInfinity;
    else
        m_StopTime = m_Speed < 0.0f ? m_ClipStart : m_ClipStop;
}

void AnimationState::SetSpeed(float speed)
{
    m_Speed = speed;
    m_SyncedSpeed = speed;
    SetWrapMode(m_WrapMode);
}

void AnimationState::SetEnabled(bool enable)
{
    // Without the new clock value the first update would step over the whole disabled period:
    // disabled at 10 s and enabled at 25 s, it would jump 15 s. Enabling an already enabled state
    // leaves the clock alone.
    if (enable && !IsEnabled())
        m_LastGlobalTime = CurrentAnimationTime();
    m_Flags = UInt16(enable ? m_Flags | kEnabled : m_Flags & ~kEnabled);
}

void AnimationState::SetTime(double time)
{
    m_Time = time;
    m_WrappedTime = Wrap(time);
    // The event index belongs to the old position. Inside an event handler this mark also ends the
    // firing in progress.
    SetEventCursor(kEventCursorReseek);
}

void AnimationState::SetWeight(float weight)
{
    m_Weight = weight;
    m_Flags = UInt16(m_Flags & ~(kFading | kAutoFadeStarted | kStopWhenFaded));
}

void AnimationState::SetWeightTarget(float target, float length, bool stopWhenFaded)
{
    // Weight per second: from 0.25 to 1 over 0.5 s gives 1.5. For very short lengths the large
    // factor lets an ordinary frame overshoot the target, and StepFade then snaps to it.
    const float speed = double(length) > 0.001 ? (target - m_Weight) / length : (target - m_Weight) * 100000.0f;
    const bool keepRunning = HasFlag(kFading) && std::fabs(m_TargetWeight - target) <= 1e-4f &&
                             std::fabs(m_FadeSpeed) > std::fabs(speed);
    if (!keepRunning)
        m_FadeSpeed = speed;
    // A weight already at its target gives speed 0 and would never pass the target, so the fade
    // would not finish and a requested stop would not happen. The large speed makes the next step
    // with a positive delta complete it.
    if (std::fabs(m_FadeSpeed) <= 1e-4f)
        m_FadeSpeed = 100000.0f;
    m_TargetWeight = target;
    // The stop request always follows the latest call, even when the faster running fade keeps its
    // speed.
    m_Flags = UInt16((m_Flags | kFading) & ~(kAutoFadeStarted | kStopWhenFaded));
    if (stopWhenFaded)
        SetFlag(kStopWhenFaded);
}

void AnimationState::Stop()
{
    // Tested before kEnabled is cleared below, so a queued clone is marked for deletion only when
    // it was really running.
    if (HasFlag(kEnabled) && HasFlag(kQueuedClone))
        SetFlag(kDeleteWhenStopped);
    m_Flags = UInt16(m_Flags & ~(kEnabled | kFading | kStopWhenFaded));
    m_Time = 0.0;
    m_WrappedTime = Wrap(0.0);
    SetEventCursor(kEventCursorReseek);
}

bool AnimationState::UpdateAnimationState(double globalTime, Kyvex::Component& owner)
{
    // The same delta serves both parts, but only the time step is scaled by the synced speed. A
    // fade therefore takes its length in global seconds, even for a state at speed 0.
    const float delta = float(globalTime - m_LastGlobalTime);
    m_LastGlobalTime = globalTime;
    const float step = m_SyncedSpeed * delta;
    if (step != 0.0f)
        AdvanceTime(step, owner);
    return UpdateFading(delta);
}

void AnimationState::AdvanceTime(float step, Kyvex::Component& owner)
{
    const double oldTime = m_Time;
    const double newTime = m_Time + step;
    // Written before any event fires, so handlers read the new time, while m_WrappedTime keeps the
    // old position until the end. ReseekEvents depends on that: it searches from where the step
    // began.
    m_Time = newTime;
    const float oldWrapped = m_WrappedTime;
    float wrapped = oldWrapped + step;
    const bool events = HasFlag(kHasEvents);
    const bool forward = m_SyncedSpeed >= 0.0f;
    if (!legacystate::IsKnownWrapMode(m_WrapMode))
        ErrorString("Unknown wrapMode");
    else
    {
        switch (GetEffectiveWrapMode())
        {
        case kWrapDefault:
            // Base and offset are equal, so a turn at an event puts m_Time at exactly the event's
            // time.
            if (events)
                FireEventsUpTo(owner, forward, wrapped, m_ClipStart, m_ClipStart, false);
            break;
        case kWrapOnce:
        case kWrapClampForever:
            // Only the wrapped time is clamped. m_Time runs on past the clip end, which is what
            // lets UpdateFading see an overshoot.
            wrapped = newTime < m_ClipStart ? m_ClipStart : newTime > m_ClipStop ? m_ClipStop : float(newTime);
            if (events)
                FireEventsUpTo(owner, forward, float(newTime), m_ClipStart, m_ClipStart, false);
            break;
        case kWrapLoop:
            AdvanceLooping(newTime, wrapped, owner);
            break;
        case kWrapPingPong:
            AdvancePingPong(oldTime, newTime, wrapped, owner);
            break;
        }
    }
    // A handler that moved the state, or a turn at an event, has changed m_WrappedTime already,
    // and that value wins over the computed one.
    if (m_WrappedTime == oldWrapped)
        m_WrappedTime = wrapped;
}

void AnimationState::AdvanceLooping(double newTime, float& wrapped, Kyvex::Component& owner)
{
    const float start = m_ClipStart, stop = m_ClipStop, len = stop - start;
    const bool forward = m_SyncedSpeed >= 0.0f;
    const bool events = HasFlag(kHasEvents);
    const bool passedEnd = wrapped >= stop, passedStart = wrapped < start;
    // Inside the range the running sum is kept; the wrapped time is recomputed from the unwrapped
    // time only when an end is crossed.
    if (passedEnd || passedStart)
        wrapped = float(start + (newTime - start) - len * std::floor((newTime - start) / len));
    if (!events)
        return;
    if (passedEnd)
    {
        // Unwrapped time at which the finished cycle began. With range [0, 2] and a step from 3.5
        // to 4.5, wrapped is 0.5 and the offset is 4.5 - 0.5 - 2 = 2, so a turn at an event at 1.8
        // gives m_Time 3.8. The second leg adds one length, so an event at 0.3 gives 4.3.
        const float offset = float(newTime - (wrapped - start) - len);
        if (FireEventsUpTo(owner, forward, stop, start, offset, false))
        {
            // The first leg ran off the end of the list, so the new cycle starts again at the
            // first event. This is skipped when a handler moved the state, because the rest of the
            // step no longer applies.
            m_EventIndex = 0;
            SetEventCursor(kEventCursorValid);
            FireEventsUpTo(owner, forward, wrapped, start, offset + len, false);
        }
    }
    else if (passedStart)
    {
        // Playing backwards from 2.2 to 1.7 in [0, 2], wrapped is 1.7 and the offset is 1.7 + 0.3
        // = 2, the time at which the start was crossed. The leg after the wrap lies one length
        // earlier.
        const float offset = float(newTime + (stop - wrapped));
        if (FireEventsUpTo(owner, forward, start, start, offset, false))
        {
            m_EventIndex = EventCount() - 1;
            SetEventCursor(kEventCursorValid);
            FireEventsUpTo(owner, forward, wrapped, start, offset - len, false);
        }
    }
    else
        FireEventsUpTo(owner, forward, wrapped, start, float(newTime - (wrapped - start)), false);
}

void AnimationState::AdvancePingPong(double oldTime, double newTime, float& wrapped, Kyvex::Component& owner)
{
    const float start = m_ClipStart, stop = m_ClipStop, len = stop - start;
    const float t = float(newTime);
    wrapped = start + len - std::fabs((t - start) - 2 * len * std::floor((t - start) / (2 * len)) - len);
    if (!HasFlag(kHasEvents))
        return;
    // Cycles are single passes over the clip, numbered from the start. Even ones run with the sign
    // of the speed and odd ones against it; the absolute value below keeps this true for negative
    // cycles. From 1.5 to 2.5 in [0, 2] the cycle goes from 0 to 1, so the state now moves
    // backwards and has bounced at the stop.
    const float oldCycle = std::floor(float((oldTime - start) / len));
    const float newCycle = std::floor(float((newTime - start) / len));
    const bool speedForward = m_SyncedSpeed >= 0.0f;
    const bool odd = std::fmod(std::fabs(newCycle), 2.0f) == 1.0f;
    const bool d = odd ? !speedForward : speedForward;
    if (oldCycle == newCycle)
    {
        FireEventsUpTo(owner, d, wrapped, start, float(newTime - (wrapped - start)), false);
        return;
    }
    const int count = EventCount();
    if (d)
    {
        // Bounced at the start.
        const float offset = float(m_SyncedSpeed < 0.0f ? newTime + (wrapped - start) : newTime - (wrapped - start));
        if (FireEventsUpTo(owner, false, start, start, offset, speedForward))
        {
            // An event exactly at the start was fired by the leg that arrived there, so the leg
            // leaving it begins with the next one.
            m_EventIndex = count > 0 && m_Clip->m_Events[0].time == start ? 1 : 0;
            SetEventCursor(kEventCursorValid);
            FireEventsUpTo(owner, true, wrapped, stop, offset, !speedForward);
        }
    }
    else
    {
        // Bounced at the stop.
        const float offset = float(m_SyncedSpeed < 0.0f ? newTime + (stop - wrapped) : newTime - (stop - wrapped));
        if (FireEventsUpTo(owner, true, stop, stop, offset, !speedForward))
        {
            // The same holds at the stop: its event was just fired. With no events the index
            // becomes -1, and FireEventsUpTo returns at once.
            m_EventIndex = count > 0 && m_Clip->m_Events[size_t(count - 1)].time == stop ? count - 2 : count - 1;
            SetEventCursor(kEventCursorValid);
            FireEventsUpTo(owner, false, wrapped, start, offset, speedForward);
        }
    }
}

// Finds the next event in the playing direction, counting one exactly at the current position.
// With events at 0.2 and 0.8 and a wrapped time of 0.5, forward gives index 1 and backward index
// 0. The search relies on the events being sorted by time.
void AnimationState::ReseekEvents(bool forward)
{
    const int count = EventCount();
    int found = -1;
    if (forward)
    {
        for (int i = 0; i < count && found < 0; ++i)
            if (m_Clip->m_Events[size_t(i)].time >= m_WrappedTime)
                found = i;
    }
    else
    {
        for (int i = count - 1; i >= 0 && found < 0; --i)
            if (m_Clip->m_Events[size_t(i)].time <= m_WrappedTime)
                found = i;
    }
    if (found >= 0)
    {
        m_EventIndex = found;
        SetEventCursor(kEventCursorValid);
    }
    else
        SetEventCursor(kEventCursorNotFound);
}

bool AnimationState::FireEventsUpTo(Kyvex::Component& owner, bool forward, float limit, float base, float offset,
                                    bool mirror)
{
    if (GetEventCursor() == kEventCursorReseek)
        ReseekEvents(forward);
    // A backward run has passed the first event; nothing is left until a reseek or a wrap sets the
    // index again.
    if (m_EventIndex < 0)
        return true;
    const float speedBefore = m_SyncedSpeed;
    const float wrappedBefore = m_WrappedTime;
    // Handlers run scripts that may change or destroy the clip: its events
    // are looked up again at every step.
    while (m_EventIndex < EventCount())
    {
        // A copy, because the handler may change the event list while event.time is still needed
        // below. When the clip is gone EventCount gives 0, which ends the loop.
        const AnimationEvent event = m_Clip->m_Events[size_t(m_EventIndex)];
        if (forward ? event.time > limit : event.time < limit)
            return true;
        FireAnimationEvent(event, owner, this, nullptr, nullptr);
        if (GetEventCursor() == kEventCursorReseek)
        {
            // The handler's own time stands if it moved the state or kept the direction; the
            // caller must not fire the remaining events of the step.
            if (legacystate::Sign(m_SyncedSpeed) == legacystate::Sign(speedBefore) || m_WrappedTime != wrappedBefore)
                return false;
            // The handler reversed the direction without moving the time:
            // the state turns at the event.
            const float local = event.time - base;
            m_Time = (mirror ? -local : local) + offset;
            m_WrappedTime = event.time;
            if (m_SyncedSpeed == 0.0f)
                SetEventCursor(kEventCursorHeld);
            else
            {
                // Steps past the event just fired, in the new direction, so that it does not fire
                // again at once.
                m_EventIndex += forward ? -1 : 1;
                SetEventCursor(kEventCursorValid);
            }
            return false;
        }
        m_EventIndex += forward ? 1 : -1;
        // Checked before the loop test, since -1 is below the count and would index the list as a
        // huge unsigned number.
        if (m_EventIndex < 0)
            return true;
    }
    return true;
}

bool AnimationState::UpdateFading(float delta)
{
    bool result = false;
    if (EndsAtStopTime() && !HasFlag(kAutoFadeStarted))
    {
        // How far the time is past the point where the fade-out begins. With stop 2, fade-out 0.5
        // and time 1.7 it is 1.7 - 1.5 = 0.2, so the fade is credited with the part of the update
        // it missed.
        const float overshoot = m_Speed >= 0.0f ? float(m_Time - (double(m_StopTime) - m_FadeOutLength))
                                                : float((double(m_StopTime) + m_FadeOutLength) - m_Time);
        if (overshoot > 0.0f)
        {
            SetWeightTarget(0.0f, m_FadeOutLength, true);
            SetFlag(kAutoFadeStarted);
            // Without a fade-out length the weight drops to 0 and the state stops here. Stop
            // clears kFading, so the test below does not overwrite the true result.
            result = StepFade(m_FadeOutLength == 0.0f, overshoot);
        }
    }
    if (HasFlag(kFading))
        result = StepFade(false, delta);
    return result;
}

bool AnimationState::StepFade(bool immediate, float dt)
{
    m_Weight += m_FadeSpeed * dt;
    // The direction of the fade decides which side of the target counts as passed. Landing exactly
    // on the target is not yet the end; the next step is.
    const bool reached = immediate || (m_FadeSpeed > 0.0f && m_Weight > m_TargetWeight) ||
                         (m_FadeSpeed <= 0.0f && m_Weight < m_TargetWeight);
    if (!reached)
        return false;
    m_Weight = m_TargetWeight;
    const bool stop = HasFlag(kStopWhenFaded);
    m_Flags = UInt16(m_Flags & ~(kFading | kAutoFadeStarted));
    if (!stop)
        return false;
    // Saved before Stop rewinds the position, so that BeginFinalSample can still show the pose at
    // which the state ended.
    m_StoppedWrappedTime = m_WrappedTime;
    Stop();
    return true;
}

bool AnimationState::ShouldMixTransform(Transform& transform) const
{
    if (m_MixingTransforms.empty())
        return true;
    for (const auto& [reference, recursive] : m_MixingTransforms)
    {
        // An exact entry compares ids without loading anything. A recursive entry needs the live
        // transform; if that is gone it matches nothing, yet it still keeps the list from being
        // empty and so from allowing every transform.
        if (!recursive)
        {
            if (reference.GetInstanceID() == transform.GetInstanceID())
                return true;
        }
        else if (Transform* mixed = reference.Resolve(); mixed != nullptr && transform.IsChildOf(*mixed))
            return true;
    }
    return false;
}

void AnimationState::AddMixingTransform(Transform& transform, bool recursive)
{
    PPtr<Transform> reference;
    reference.SetInstanceID(transform.GetInstanceID());
    m_MixingTransforms[reference] = recursive;
    m_DirtyMask |= 1;
}

void AnimationState::AllocateBoundCurves(size_t count)
{
    FreeBoundCurves();
    m_BoundCurves = new LegacyBoundCurve[count]();
    SetFlag(kOwnsBoundCurves);
}

// Must run before m_BoundCurves is replaced. A shared table is only forgotten, since the ownership
// bit is not set for it.
void AnimationState::FreeBoundCurves()
{
    if (HasFlag(kOwnsBoundCurves))
        delete[] m_BoundCurves;
    m_BoundCurves = nullptr;
    m_Flags = UInt16(m_Flags & ~kOwnsBoundCurves);
}

void AnimationState::ShareBoundCurves(AnimationState& other)
{
    FreeBoundCurves();
    // The ownership bit stays clear, so the table must outlive its use here, and the pointer does
    // not follow when the other state allocates a new one.
    m_BoundCurves = other.m_BoundCurves;
}

void AnimationState::BeginFinalSample()
{
    m_SavedWeight = m_Weight;
    // Stop has rewound m_WrappedTime, so the swap brings back the stopped position and parks the
    // rewound one; the swap in EndFinalSample reverses it. There is one slot for the saved weight,
    // so the pair cannot be nested.
    std::swap(m_WrappedTime, m_StoppedWrappedTime);
    m_Weight = kFinalSampleWeight;
    // Sets the bit directly instead of through SetEnabled, which would also restart the clock.
    SetFlag(kEnabled);
}

void AnimationState::EndFinalSample()
{
    std::swap(m_WrappedTime, m_StoppedWrappedTime);
    m_Weight = m_SavedWeight;
    m_Flags = UInt16(m_Flags & ~kEnabled);
}

void AnimationState::OnClipChanged(AnimationClip* clip, AnimationClipStateNode& states)
{
    for (AnimationClipStateNode* node = states.next; node != nullptr && node != &states;)
    {
        // Read first, because detaching the state clears the links of its node.
        AnimationClipStateNode* next = node->next;
        AnimationState& state = *node->state;
        if (clip != nullptr)
        {
            std::tie(state.m_ClipStart, state.m_ClipStop) = clip->GetRange();
            state.m_Flags = UInt16(clip->m_Events.empty() ? state.m_Flags & ~kHasEvents : state.m_Flags | kHasEvents);
            state.SetWrapMode(state.m_WrapMode);  // the stop time follows the new range
        }
        else
        {
            state.m_Clip = nullptr;
            state.m_Flags = UInt16(state.m_Flags & ~kHasEvents);
            node->previous = node->next = nullptr;
        }
        state.m_DirtyMask |= 1;
        node = next;
    }
    // The detached nodes no longer point here, so the head becomes an empty circular list again,
    // which LinkToClip needs.
    if (clip == nullptr)
        states.previous = states.next = &states;
}

ScriptingObjectPtr AnimationState::GetScriptingWrapper()
{
    ScriptingClassPtr klass = GetCommonScriptingClasses().animationState;
    return klass != nullptr ? ScriptingGetOrCreateHandleWrapper(&m_ScriptingObject, klass) : nullptr;
}

void AnimationState::ReleaseScriptingObject()
{
    if (m_ScriptingObject.handle == 0)
        return;
    // The managed object can outlive this state, so its pointer to the handle record is cleared
    // before the handle is freed. There is no target to clear if the object has already been
    // collected.
    if (ScriptingObjectPtr twin = ScriptingGCHandleGetTarget(m_ScriptingObject.handle))
        *reinterpret_cast<ScriptingHandleRecord**>(reinterpret_cast<char*>(twin) + kScriptingObjectHeaderSize) = nullptr;
    ScriptingGCHandleFree(m_ScriptingObject.handle);
    m_ScriptingObject.handle = 0;
}

void AnimationState::WriteNetRecord(UInt8* record) const
{
    // Bytes 1 to 3 are padding the reader ignores: they are left as the
    // caller's buffer holds them.
    const float time = float(m_Time);
    // The time is narrowed from double to float, so a long-running state loses precision on the
    // way.
    record[0] = IsEnabled() ? 1 : 0;
    std::memcpy(record + 4, &m_Weight, sizeof(float));
    std::memcpy(record + 8, &time, sizeof(float));
}

void AnimationState::ReadNetRecord(const UInt8* record)
{
    float weight = 0.0f, time = 0.0f;
    // Copied bytewise, so the record needs no float alignment.
    std::memcpy(&weight, record + 4, sizeof(float));
    std::memcpy(&time, record + 8, sizeof(float));
    SetEnabled(record[0] != 0);
    // Assigned directly because SetWeight would cancel a running fade.
    m_Weight = weight;
    // The cursor is reseeked at the received time, so events between the old and new position do
    // not fire.
    SetTime(time);
}
