#pragma once
// AnimationState: one playing slot of a legacy Animation component. It
// couples a clip with a play position, a speed, a weight, a layer and a
// wrap mode. Each update advances the time by the global clock, wraps it
// into the clip range, fires the clip's events crossed on the way (with a
// cursor that survives between updates) and moves the weight along a fade.
// The component owns its states and blends their curves afterwards.
//
// A clip whose range has no length plays as a once clip whatever its wrap
// mode (looping or ping-ponging over nothing would give no time at all).
//
// Also here: the clip-changed hook that keeps the states of a clip in step
// with it, and the 12-byte network record of a state.
//
// Threading: main thread. Ownership: the component owns its states; a state
// owns its bound-curve table unless it shares its source's (queued clones).
#include <map>
#include <string>
#include <vector>

#include "Runtime/Animation/Clips/AnimationClip.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Objects/PPtr.h"

class Transform;
namespace Kyvex
{
class Component;
}

// Wrap modes of a legacy state.
enum LegacyWrapMode
{
    kWrapDefault = 0,
    kWrapOnce = 1,
    kWrapLoop = 2,
    kWrapPingPong = 4,
    kWrapClampForever = 8,
};

// The global time legacy animation runs on: the time manager's current
// time (the fixed-step time during a fixed step), 0 without one.
double CurrentAnimationTime();

// `t` mapped into [start, stop] by the wrap mode, in single precision; an
// unknown mode leaves it unchanged.
float WrapTime(float start, float stop, int mode, float t);

// One curve of a clip as a state drives it: exactly one pointer is set.
struct LegacyBoundCurve
{
    const Vector3Curve* vector3 = nullptr;
    const QuaternionCurve* quaternion = nullptr;
    const AnimationCurve* scalar = nullptr;
    explicit operator bool() const { return vector3 || quaternion || scalar; }
};

// The network form of a state: 12 bytes in native order.
constexpr size_t kAnimationStateNetRecordSize = 12;

class AnimationState
{
public:
    enum Flags : UInt16
    {
        kFading = 0x1,
        kEnabled = 0x2,
        kStopWhenFaded = 0x4,
        kQueuedClone = 0x8,
        kOwnsBoundCurves = 0x10,
        kAutoFadeStarted = 0x20,
        kDeleteWhenStopped = 0x40,
        kHasEvents = 0x80,
        kEventCursorMask = 0x600,
    };
    enum EventCursor : UInt16
    {
        kEventCursorValid = 0,
        kEventCursorReseek = 0x200,
        kEventCursorNotFound = 0x400,
        kEventCursorHeld = 0x600,  // a handler set the speed to 0 during the event at m_EventIndex
    };
    static constexpr float kFinalSampleWeight = 1.0010000551e-4f;

    AnimationState();
    ~AnimationState();
    AnimationState(const AnimationState&) = delete;
    AnimationState& operator=(const AnimationState&) = delete;

    // Binds the clip (null allowed), resets time, weight, layer and speed,
    // wraps by `wrapMode`; marks the state new and its curves dirty.
    void Init(const std::string& name, AnimationClip* clip, int wrapMode, double globalTime);

    void SetWrapMode(int mode);
    int GetWrapMode() const { return m_WrapMode; }
    // A speed of the other sign moves the stop time to the other clip end.
    void SetSpeed(float speed);
    float GetSpeed() const { return m_Speed; }
    void SetSyncedSpeed(float speed) { m_SyncedSpeed = speed; }
    // Enabling a disabled state restarts its clock at the current global time.
    void SetEnabled(bool enable);
    bool IsEnabled() const { return (m_Flags & kEnabled) != 0; }
    void SetTime(double time);
    double GetTime() const { return m_Time; }
    float GetWrappedTime() const { return m_WrappedTime; }
    float GetStoppedWrappedTime() const { return m_StoppedWrappedTime; }
    // Sets the weight at once, ending any fade.
    void SetWeight(float weight);
    float GetWeight() const { return m_Weight; }
    // Starts a fade toward `target` over `length` seconds (0.001 s or less:
    // at once); a running fade toward the same target that is faster stays.
    void SetWeightTarget(float target, float length, bool stopWhenFaded);
    float GetFadeSpeed() const { return m_FadeSpeed; }
    void SetFadeOutLength(float length) { m_FadeOutLength = length; }
    // Disables the state and rewinds it; the weight stays.
    void Stop();

    // One update at `globalTime` (seconds) for `owner`: time, wrap, events,
    // fade. True when a fade stopped the state in this update.
    bool UpdateAnimationState(double globalTime, Kyvex::Component& owner);
    // Fires the clip's events up to `limit` in the direction; false when a
    // handler changed the state's time (the update's firing ends there).
    bool FireEventsUpTo(Kyvex::Component& owner, bool forward, float limit, float base, float offset, bool mirror);

    // Whether this state may drive `transform` (no mixing transforms: all).
    bool ShouldMixTransform(Transform& transform) const;
    void AddMixingTransform(Transform& transform, bool recursive);

    void AllocateBoundCurves(size_t count);
    void FreeBoundCurves();
    // Uses other's table without owning it.
    void ShareBoundCurves(AnimationState& other);
    LegacyBoundCurve* GetBoundCurves() { return m_BoundCurves; }

    // Bracket the one blend that applies a just-stopped state at its stop time.
    void BeginFinalSample();
    void EndFinalSample();

    // The clip-changed hook (AnimationClip::SetLegacyStateHook).
    static void OnClipChanged(AnimationClip* clip, AnimationClipStateNode& states);

    // The managed twin handed to event handlers, made on first need.
    ScriptingObjectPtr GetScriptingWrapper();

    // The 12-byte network record: enabled byte, 3 zero bytes, weight, time.
    void WriteNetRecord(UInt8* record) const;
    // Enabled, weight (no fade started or stopped) and time from a record.
    void ReadNetRecord(const UInt8* record);

    AnimationClip* GetClip() const { return m_Clip; }
    const std::string& GetName() const { return m_Name; }
    int GetLayer() const { return m_Layer; }
    void SetLayer(int layer) { m_Layer = layer; }
    int GetBlendMode() const { return m_BlendMode; }
    void SetBlendMode(int mode) { m_BlendMode = mode; }
    float GetClipStart() const { return m_ClipStart; }
    float GetClipStop() const { return m_ClipStop; }
    UInt16 GetFlags() const { return m_Flags; }
    bool HasFlag(UInt16 flag) const { return (m_Flags & flag) != 0; }
    void SetFlag(UInt16 flag) { m_Flags = UInt16(m_Flags | flag); }
    int GetEventIndex() const { return m_EventIndex; }
    // The dirty bits (1 curves changed, 2 new), cleared as they are taken.
    int TakeDirtyMask()
    {
        const int mask = m_DirtyMask;
        m_DirtyMask = 0;
        return mask;
    }
    void SetDirtyMask(int mask) { m_DirtyMask = mask; }
    // Wrap mode as played: loop and ping-pong over an empty range play once.
    int GetEffectiveWrapMode() const;
    // Default and once states end at their stop time.
    bool EndsAtStopTime() const { return GetEffectiveWrapMode() <= kWrapOnce; }

private:
    void SetEventCursor(EventCursor cursor) { m_Flags = UInt16((m_Flags & ~kEventCursorMask) | cursor); }
    EventCursor GetEventCursor() const { return EventCursor(m_Flags & kEventCursorMask); }
    float Wrap(double time) const { return WrapTime(m_ClipStart, m_ClipStop, GetEffectiveWrapMode(), float(time)); }
    void LinkToClip(AnimationClip& clip);
    void UnlinkFromClip();
    // Time, wrapped time and events of a step of `step` seconds.
    void AdvanceTime(float step, Kyvex::Component& owner);
    void AdvanceLooping(double newTime, float& wrapped, Kyvex::Component& owner);
    void AdvancePingPong(double oldTime, double newTime, float& wrapped, Kyvex::Component& owner);
    bool UpdateFading(float delta);
    bool StepFade(bool immediate, float dt);
    int EventCount() const { return m_Clip != nullptr ? int(m_Clip->m_Events.size()) : 0; }
    void ReseekEvents(bool forward);
    void ReleaseScriptingObject();

    // The managed twin's handle first: the twin's pointer field names this record.
    ScriptingHandleRecord m_ScriptingObject;
    LegacyBoundCurve* m_BoundCurves = nullptr;
    float m_Weight = 0.0f;
    float m_WrappedTime = 0.0f;          // seconds inside the clip range
    double m_Time = 0.0;                 // unwrapped play time, seconds
    double m_LastGlobalTime = 0.0;       // seconds
    int m_Layer = 0;
    float m_Speed = 1.0f;
    float m_SyncedSpeed = 1.0f;          // advances the time; m_Speed unless the layer is synced
    float m_StopTime = 0.0f;
    float m_FadeOutLength = 0.0f;        // seconds
    float m_TargetWeight = 0.0f;
    UInt16 m_Flags = 0;
    int m_EventIndex = -1;
    int m_DirtyMask = 0;
    int m_WrapMode = kWrapDefault;
    int m_BlendMode = 0;                 // 0 blend, 1 additive
    float m_FadeSpeed = 0.0f;            // weight per second
    float m_StoppedWrappedTime = 0.0f;
    float m_SavedWeight = 0.0f;
    float m_ClipStart = 0.0f;
    float m_ClipStop = 0.0f;
    AnimationClip* m_Clip = nullptr;
    AnimationClipStateNode m_ClipNode;
    std::string m_Name;
    // Transforms this state may drive (true: with descendants); empty: all.
    std::map<PPtr<Transform>, bool> m_MixingTransforms;
};
