#pragma once
// AnimationClip: the animation clip asset (class 74, base Motion). It holds
// sampled curves (rotation, position, scale, float, object reference), the
// animation events in ascending time, the sample rate, wrap mode, bounds,
// the legacy and compression flags, and the generic bindings of its
// compiled curves. Users hear of changes two ways: the asset users linked
// through Motion get "OnDidModifyMotion"/"OnDidDeleteMotion"; the legacy
// states that play the clip sit in an intrusive list and are told through
// one process-wide clip-changed hook, which the legacy Animation class
// installs.
//
// At run time rotation curves are never held compressed: a compressed clip
// is unpacked while read and packed again whenever written.
//
// Threading: main thread; the curves are only read while animation
// evaluates.
#include "Runtime/Animation/Clips/AnimationClipCurves.h"
#include "Runtime/Animation/Clips/Motion.h"
#include "Runtime/Animation/Runtime/Allocators.h"
#include "Runtime/Animation/Runtime/ClipMuscle.h"
#include "Runtime/Foundation/Geometry/AABB.h"
#include "Runtime/Meshes/CompressedAnimationCurve.h"

class AnimationState;
struct AnimatorStateInfo;
struct AnimatorClipInfo;
namespace Kyvex
{
class Component;
}

// One entry of a clip's list of legacy states (embedded in the state).
struct AnimationClipStateNode
{
    AnimationClipStateNode* previous = nullptr;
    AnimationClipStateNode* next = nullptr;
    AnimationState* state = nullptr;
};

// The compiled curve's target: path and attribute hashes (for class 4,
// Transform, attribute 1 position, 2 rotation, 3 scale), the script, the
// class, a custom binding type, and whether it is an object-reference curve.
struct GenericBinding
{
    UInt32 path = 0;
    UInt32 attribute = 0;
    PPtr<Object> script;
    UInt16 classID = 0;
    UInt8 customType = 0;
    UInt8 isPPtrCurve = 0;

    static const char* GetTypeString() { return "GenericBinding"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(path, "path");
        transfer.Transfer(attribute, "attribute");
        transfer.Transfer(script, "script");
        transfer.Transfer(classID, "classID");
        transfer.Transfer(customType, "customType");
        transfer.Transfer(isPPtrCurve, "isPPtrCurve");
    }
};

// The bindings of the compiled curves and the objects that the
// object-reference bindings refer to ("AnimationClipBindingConstant").
struct AnimationClipBindingConstant
{
    dynamic_array<GenericBinding> genericBindings{kMemDynamicArray};
    dynamic_array<PPtr<Object>> pptrCurveMapping{kMemDynamicArray};

    static const char* GetTypeString() { return "AnimationClipBindingConstant"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(genericBindings, "genericBindings");
        transfer.Transfer(pptrCurveMapping, "pptrCurveMapping");
    }
};

class AnimationClip : public Motion
{
public:
    static constexpr int kClassID = 74;
    // hook(clip, states): clip is null when the clip is being destroyed.
    typedef void (*LegacyStateHook)(AnimationClip* clip, AnimationClipStateNode& states);

    AnimationClip(MemLabelIdentifier label, int mode);
    ~AnimationClip() override;
    int GetClassID() const override { return kClassID; }
    KYVEX_DECLARE_OBJECT_TRANSFERS
    static void RegisterClass();
    // "m_UseCompression" is now "m_Compressed", "m_MuscleClipInfo" is now "m_AnimationClipSettings".
    static void InitializeClass();
    static void CleanupClass() {}

    // Tells the users and the legacy states; the range is recomputed on next use.
    void AwakeAfterLoad(int mode) override;
    // The legacy states drop the clip, then the users hear "OnDidDeleteMotion".
    void CleanupBeforeDestroy() override;
    void CheckConsistency() {}
    // A different name sends "OnDidModifyMotion" to the users.
    void SetName(const char* name) override;

    // (start, stop) in seconds over the keys of every curve (object-reference
    // curves hold their last key for one frame) and the events; (0, 1) when
    // there is nothing; (0, 0) before the first awake. Cached until the next awake.
    std::pair<float, float> GetRange();

    // Fires the events one Animator time step crosses on the component's
    // scripts, the times in the clip's seconds as its events are: forward
    // (previous, current], or when wrapped first those after previous,
    // then those before current; reverse [current, previous), or when
    // wrapped first those before previous, then those after current
    // (descending). A handler may change or destroy the clip:
    // the clip and its events are looked up again after each delivery.
    void FireAnimationEvents(Kyvex::Component& component, const AnimatorStateInfo* stateInfo,
                             const AnimatorClipInfo* clipInfo, float previousTime, float currentTime, bool reverse);

    // The compiled muscle clip, or null when none is held, its stored size
    // is 0 or its compiled data was refused when read. Inline (and the
    // duration final): every frame's state and clip playables ask it.
    const torvane::ClipMuscleConstant* GetRuntimeMuscleClip() const
    {
        return m_MuscleClip != nullptr && m_MuscleClipSize != 0 && m_MuscleClipUsable ? m_MuscleClip : nullptr;
    }
    // Of the muscle clip, 0 (or zeros) without one.
    float GetMuscleClipDuration() const final
    {
        const torvane::ClipMuscleConstant* muscle = GetRuntimeMuscleClip();
        return muscle ? muscle->m_StopTime - muscle->m_StartTime : 0.0f;
    }
    float GetAverageAngularSpeed() const override;
    Vector3f GetAverageSpeed() const override;
    // |average speed| x ((average angular speed / 2)^2 + 1).
    float GetEffectiveSpeed() const override;
    bool IsLoopTime() const override;
    // A new array holding this clip.
    dynamic_array<PPtr<AnimationClip>> CollectAnimationClips();
    // Animator curves beyond the motion and root channels, or a muscle clip
    // whose bindings drive the Animator.
    bool HasHumanoidCurves() const override;
    bool IsLegacy() const override { return m_Legacy; }

    // Packs the rotation curves (and logs once when a curve begins before 0).
    void CompressRotationCurves(dynamic_array<CompressedAnimationCurve>& out) const;
    // Replaces the rotation curves by the unpacked `in`; a malformed curve
    // comes back without keys, with one error naming the clip.
    void DecompressRotationCurves(const dynamic_array<CompressedAnimationCurve>& in);

    static void SetLegacyStateHook(LegacyStateHook hook);
    AnimationClipStateNode& GetLegacyStates() { return m_LegacyStates; }

    float m_SampleRate = 60.0f;
    bool m_Compressed = false;
    bool m_UseHighQualityCurve = true;
    SInt32 m_WrapMode = 0;
    dynamic_array<ClipQuaternionCurve> m_RotationCurves{kMemAnimation};
    dynamic_array<ClipVector3Curve> m_PositionCurves{kMemAnimation};
    dynamic_array<ClipVector3Curve> m_ScaleCurves{kMemAnimation};
    dynamic_array<ClipFloatCurve> m_FloatCurves{kMemAnimation};
    dynamic_array<ClipPPtrCurve> m_PPtrCurves{kMemAnimation};
    dynamic_array<AnimationEvent> m_Events{kMemAnimation};
    bool m_Legacy = false;
    AABB m_Bounds{Vector3f(0, 0, 0), Vector3f(0, 0, 0)};
    AnimationClipBindingConstant m_ClipBindingConstant;
    // The compiled muscle clip in the clip's own allocator, and its stored byte size.
    torvane::memory::ChainedAllocator m_ClipAllocator;
    torvane::ClipMuscleConstant* m_MuscleClip = nullptr;
    UInt32 m_MuscleClipSize = 0;

private:
    template<class TransferFunction>
    void TransferRotationCurves(TransferFunction& transfer);
    void UnlinkLegacyStates();
    // Appends the bindings the muscle clip's value array implies when none
    // were stored; what disagrees with stored ones, else empty.
    std::string DeriveBindingsFromValues();
    // Refuses a muscle clip whose compiled data breaks its invariants.
    void CheckMuscleClip(std::string problem);

    bool m_MuscleClipUsable = true;

    AnimationClipStateNode m_LegacyStates;
    std::pair<float, float> m_CachedRange{0.0f, 0.0f};
};
