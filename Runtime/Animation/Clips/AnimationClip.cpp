/*
 * Stores a clip's curves, events and compiled muscle clip, and derives its time range, speeds and
 * due events from them. Transfer moves the flags first, since m_Compressed decides how rotations
 * are stored, then the curves, the muscle clip and its bindings; on reading, CheckMuscleClip
 * finally decides whether the muscle clip may be used. AwakeAfterLoad tells the users, drops the
 * cached range and hands the legacy state list to the hook. CleanupBeforeDestroy lets the hook see
 * that list once more before unlinking it and announcing the deletion. FireAnimationEvents runs
 * handlers that may destroy the clip, so it finds the clip again after each event.
 */
#include "Runtime/Animation/Clips/AnimationClip.h"

#include <algorithm>
#include <limits>
#include <type_traits>

#include "Runtime/Animation/Clips/AnimationEvents.h"
#include "Runtime/Animation/Runtime/AnimatorAttributeNames.h"
#include "Runtime/Animation/Runtime/RootBlob.h"
#include "Runtime/Foundation/Hash/CRC32.h"
#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/Meshes/CompressedAnimationCurve.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Objects/ClassRegistration.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Serialize/Transfer/FieldRenames.h"

namespace
{
constexpr float kInfinity = std::numeric_limits<float>::infinity();
// The motion and root channels that open the animator's attribute table.
constexpr int kLastRootAttributeIndex = 13;
constexpr UInt16 kAnimatorClassID = 95;

// Called with the clip after a load and with a null clip before destruction, both times with the
// clip's legacy state list. One hook serves all clips; null means none is set.
AnimationClip::LegacyStateHook gLegacyStateHook = nullptr;

void Widen(std::pair<float, float>& range, float first, float last)
{
    range.first = std::min(range.first, first);
    range.second = std::max(range.second, last);
}

// Looks at the first and last key only, so it relies on keys being in time order. A curve without
// keys leaves the range alone.
template<class Curves>
void WidenByKeys(std::pair<float, float>& range, const Curves& curves)
{
    for (const auto& record : curves)
        if (record.curve.GetKeyCount() > 0)
            Widen(range, record.curve.GetKey(0).time, record.curve.GetKey(record.curve.GetKeyCount() - 1).time);
}

// Stored clips up to version 4 named the root channels "Motion".
void RenameMotionChannelsToRoot(dynamic_array<ClipFloatCurve>& curves)
{
    static const char* const kRenames[][2] = {
        {"MotionT.x", "RootT.x"}, {"MotionT.y", "RootT.y"}, {"MotionT.z", "RootT.z"}, {"MotionQ.x", "RootQ.x"},
        {"MotionQ.y", "RootQ.y"}, {"MotionQ.z", "RootQ.z"}, {"MotionQ.w", "RootQ.w"},
    };
    for (ClipFloatCurve& curve : curves)
    {
        // Only the Animator's curves are renamed; a property of the same name on another component
        // keeps its name.
        if (curve.classID != kAnimatorClassID)
            continue;
        for (const auto& rename : kRenames)
            if (curve.attribute == rename[0])
            {
                curve.attribute = rename[1];
                break;
            }
    }
}
} // namespace

AnimationClip::AnimationClip(MemLabelIdentifier label, int mode) : Motion(label, mode)
{
    // The list is circular with the member itself as head: a head that points to itself is an
    // empty list.
    m_LegacyStates.previous = m_LegacyStates.next = &m_LegacyStates;
}

AnimationClip::~AnimationClip()
{
    // The pointer goes before the allocator is reset, so it does not outlive the memory
    // TransferRootBlob obtained there.
    m_MuscleClip = nullptr;
    m_MuscleClipSize = 0;
    m_ClipAllocator.Reset();
    m_LegacyStates.previous = m_LegacyStates.next = nullptr;
}

template<class TransferFunction>
void AnimationClip::TransferRotationCurves(TransferFunction& transfer)
{
    dynamic_array<CompressedAnimationCurve> packed(kMemTempAlloc);
    if (!m_Compressed)
    {
        transfer.Transfer(m_RotationCurves, "m_RotationCurves", 1);
        // `packed` is empty here; it is transferred all the same so that both kinds of clip have
        // the same fields in the same order.
        transfer.Transfer(packed, "m_CompressedRotationCurves", 1);
        return;
    }
    // A compressed clip stores its rotations only in packed form.
    dynamic_array<ClipQuaternionCurve> noRotations(kMemTempAlloc);
    // Writes an empty list in place of the real curves; when reading, plain rotations stored in a
    // compressed clip are dropped with this temporary.
    transfer.Transfer(noRotations, "m_RotationCurves", 1);
    // The walk for unused assets ends here, before any curve is packed for it.
    if (transfer.GetFlags() & kReferenceWalkForUnusedAssets)
        return;
    // Packing is done only where the packed data is consumed; a plain read starts from an empty
    // list and fills it.
    if (transfer.IsWriting() || transfer.IsRemapPPtrTransfer())
        CompressRotationCurves(packed);
    transfer.Transfer(packed, "m_CompressedRotationCurves", 1);
    if constexpr (std::is_same_v<TransferFunction, SafeReadTransfer>)
    {
        // Without this test a missing field would leave `packed` empty, and decompressing it would
        // resize m_RotationCurves to nothing.
        if (transfer.DidReadLastField())
            DecompressRotationCurves(packed);
    }
    else if (transfer.IsReading())
        DecompressRotationCurves(packed);
}

template<class TransferFunction>
void AnimationClip::Transfer(TransferFunction& transfer)
{
    Motion::Transfer(transfer);
    transfer.SetVersion(6);
    transfer.Transfer(m_Legacy, "m_Legacy");
    // Must come before TransferRotationCurves, which branches on the value just read.
    transfer.Transfer(m_Compressed, "m_Compressed", 0x10);
    transfer.Transfer(m_UseHighQualityCurve, "m_UseHighQualityCurve", 0x10);
    transfer.Align();
    TransferRotationCurves(transfer);
    transfer.Transfer(m_PositionCurves, "m_PositionCurves", 1);
    transfer.Transfer(m_ScaleCurves, "m_ScaleCurves", 1);
    transfer.Transfer(m_FloatCurves, "m_FloatCurves", 1);
    transfer.Transfer(m_PPtrCurves, "m_PPtrCurves", 1);
    transfer.Transfer(m_SampleRate, "m_SampleRate");
    transfer.Transfer(m_WrapMode, "m_WrapMode");
    StoredBounds bounds{&m_Bounds};
    transfer.Transfer(bounds, "m_Bounds");
    if constexpr (std::is_same_v<TransferFunction, SafeReadTransfer>)
    {
        // Runs once m_FloatCurves is read, since it both tests and renames those curves. A clip
        // with humanoid curves keeps its Motion channels under their own names.
        if (transfer.IsVersionSmallerOrEqual(4) && !HasHumanoidCurves())
            RenameMotionChannelsToRoot(m_FloatCurves);
        if (transfer.IsVersionSmallerOrEqual(5))
        {
            // Replaces the m_Legacy read above for clips up to version 5. The preset 1 makes a
            // clip that lacks the field legacy; a stored 2 makes it not legacy.
            SInt32 animationType = 1;
            transfer.Transfer(animationType, "m_AnimationType");
            m_Legacy = animationType == 1;
        }
    }
    torvane::TransferRootBlob(transfer, m_ClipAllocator, m_MuscleClipSize, m_MuscleClip, "m_MuscleClipSize",
                              "m_MuscleClip");
    transfer.Transfer(m_ClipBindingConstant, "m_ClipBindingConstant");
    std::string problem;
    // Needs the muscle clip and the stored bindings, so it follows both. Other transfers leave
    // `problem` empty and rely on the validation in CheckMuscleClip alone.
    if constexpr (std::is_same_v<TransferFunction, SafeReadTransfer>)
        problem = DeriveBindingsFromValues();
    transfer.Transfer(m_Events, "m_Events", 1);
    if (transfer.IsReading())
        CheckMuscleClip(std::move(problem));
}

// Rebuilds the binding list from the compiled clip's value array, one binding per animated
// property, and uses it when none is stored. Returns what is wrong, or an empty string when the
// bindings can be used or there are no values.
std::string AnimationClip::DeriveBindingsFromValues()
{
    const torvane::Clip* compiled = m_MuscleClip ? m_MuscleClip->m_Clip.Get() : nullptr;
    const torvane::ValueArrayConstant* values = compiled ? compiled->m_Binding.Get() : nullptr;
    if (values == nullptr || values->m_ValueArray.empty())
        return {};
    static const UInt32 kPosition = CRC32OfText("PositionX");
    static const UInt32 kQuaternion = CRC32OfText("QuaternionX");
    static const UInt32 kScale = CRC32OfText("ScaleX");
    constexpr UInt16 kTransformClassID = 4;
    dynamic_array<GenericBinding> derived(kMemDynamicArray);
    const UInt32 count = values->m_ValueArray.size();
    // Steps by whole properties. Eight values starting with PositionX at 0, QuaternionX at 3 and a
    // plain float at 7 give three bindings, with groups of 3, 4 and 1.
    for (UInt32 i = 0; i < count;)
    {
        const torvane::ValueConstant& value = values->m_ValueArray[i];
        GenericBinding binding;
        UInt32 group = 1;
        if (value.m_TypeID == kPosition || value.m_TypeID == kQuaternion || value.m_TypeID == kScale)
        {
            // For a transform value the ID is the path and the type picks the attribute; for other
            // values the ID is itself the attribute, on the Animator.
            binding.path = value.m_ID;
            binding.classID = kTransformClassID;
            binding.attribute = value.m_TypeID == kPosition ? 1 : value.m_TypeID == kQuaternion ? 2 : 3;
            group = value.m_TypeID == kQuaternion ? 4 : 3;
        }
        else
        {
            binding.attribute = value.m_ID;
            binding.classID = kAnimatorClassID;
        }
        // `i` is below `count` here, so the unsigned difference cannot wrap. With 5 values and a
        // QuaternionX at 3, the group of 4 exceeds the 2 left and the derivation stops.
        if (group > count - i)
            break; // a transform group cut off by the end of the values
        derived.push_back(binding);
        i += group;
    }
    dynamic_array<GenericBinding>& stored = m_ClipBindingConstant.genericBindings;
    if (stored.empty())
    {
        stored = derived;
        return {};
    }
    // Stored bindings are kept when they are the ones the values imply (a
    // clip this engine wrote back); others would number the curves twice.
    if (stored.size() != derived.size())
        return "its stored bindings disagree with its binding values";
    return {};
}

void AnimationClip::CheckMuscleClip(std::string problem)
{
    // A stored size of 0 means the clip has no muscle clip (legacy clips):
    // nothing is offered, so nothing needs checking.
    if (m_MuscleClip == nullptr || m_MuscleClipSize == 0)
        return;
    // A problem found while deriving the bindings is reported as it is; the constant is validated
    // only when there was none.
    if (problem.empty())
        problem = torvane::ValidateClipMuscleConstant(*m_MuscleClip);
    // An unusable muscle clip is an error but does not fail the load: the clip keeps its curves
    // and events.
    m_MuscleClipUsable = problem.empty();
    if (!m_MuscleClipUsable)
        ErrorStringObject(std::string("Animation Clip ") + GetName() + " has an invalid muscle clip (" + problem +
                              "); the clip is used without it.",
                          GetInstanceID());
}
KYVEX_IMPLEMENT_OBJECT_TRANSFERS(AnimationClip)

void AnimationClip::RegisterClass()
{
    RegisterClassAfterBase<AnimationClip, Motion>("AnimationClip", false);
}

void AnimationClip::InitializeClass()
{
    // Lets data stored under the older field name reach the m_Compressed that Transfer asks for.
    RegisterFieldRename("AnimationClip", "m_UseCompression", "m_Compressed");
    RegisterFieldRename("AnimationClip", "m_MuscleClipInfo", "m_AnimationClipSettings");
}

void AnimationClip::SetLegacyStateHook(LegacyStateHook hook) { gLegacyStateHook = hook; }

void AnimationClip::AwakeAfterLoad(int mode)
{
    Motion::AwakeAfterLoad(mode);
    SendMessageToUsers(kOnDidModifyMotion);
    // This inverted range means "not computed": the next GetRange measures the curves just loaded.
    m_CachedRange = {kInfinity, -kInfinity};
    if (gLegacyStateHook)
        gLegacyStateHook(this, m_LegacyStates);
}

// Detaches the nodes without freeing them. Each node's `next` is read before it is cleared, and
// the null test also ends the walk on a list whose links were already nulled, as the destructor
// leaves them.
void AnimationClip::UnlinkLegacyStates()
{
    AnimationClipStateNode* node = m_LegacyStates.next;
    while (node != nullptr && node != &m_LegacyStates)
    {
        AnimationClipStateNode* next = node->next;
        node->previous = node->next = nullptr;
        node = next;
    }
    m_LegacyStates.previous = m_LegacyStates.next = &m_LegacyStates;
}

void AnimationClip::CleanupBeforeDestroy()
{
    // Comes before the unlinking, while the hook can still walk the states; the null clip tells it
    // the clip is going away.
    if (gLegacyStateHook)
        gLegacyStateHook(nullptr, m_LegacyStates);
    UnlinkLegacyStates();
    SendMessageToUsers(kOnDidDeleteMotion);
    Motion::CleanupBeforeDestroy();
}

void AnimationClip::SetName(const char* name)
{
    // Compared before the base class replaces the name. A null name counts as empty, so setting
    // null on an unnamed clip sends no message.
    const bool changed = std::string(GetName()) != (name ? name : "");
    Motion::SetName(name);
    if (changed)
        SendMessageToUsers(kOnDidModifyMotion);
}

// Gives the first and last time covered by curves and events. The result is kept until
// m_CachedRange is set back to its inverted value, so code that changes keys or events has to do
// that for the change to show.
std::pair<float, float> AnimationClip::GetRange()
{
    if (m_CachedRange.first != kInfinity || m_CachedRange.second != -kInfinity)
        return m_CachedRange;
    // Starting inverted lets the first Widen set both ends.
    std::pair<float, float> range{kInfinity, -kInfinity};
    WidenByKeys(range, m_RotationCurves);
    WidenByKeys(range, m_PositionCurves);
    WidenByKeys(range, m_ScaleCurves);
    WidenByKeys(range, m_FloatCurves);
    // An object reference holds for one frame after its last key; a rate
    // that is not a positive number counts as 60 frames a second.
    const float rate = std::isfinite(m_SampleRate) && m_SampleRate > 0.0f ? m_SampleRate : 60.0f;
    // With a last key at 1.0 and a rate of 50, the range reaches 1.02.
    for (const ClipPPtrCurve& record : m_PPtrCurves)
        if (!record.curve.empty())
            Widen(range, record.curve.front().time, record.curve.back().time + 1.0f / rate);
    // As with the keys, only the first and last event are read, which relies on events being
    // sorted by time.
    if (!m_Events.empty())
        Widen(range, m_Events.front().time, m_Events.back().time);
    // A clip without keys and events gets a length of one second, not an infinite or inverted
    // range.
    if (range.first == kInfinity && range.second == -kInfinity)
        range = {0.0f, 1.0f};
    m_CachedRange = range;
    return range;
}

float AnimationClip::GetAverageAngularSpeed() const
{
    const torvane::ClipMuscleConstant* muscle = GetRuntimeMuscleClip();
    return muscle ? muscle->m_AverageAngularSpeed : 0.0f;
}

Vector3f AnimationClip::GetAverageSpeed() const
{
    const torvane::ClipMuscleConstant* muscle = GetRuntimeMuscleClip();
    return muscle ? Vector3f(muscle->m_AverageSpeed.x, muscle->m_AverageSpeed.y, muscle->m_AverageSpeed.z)
                  : Vector3f(0, 0, 0);
}

// Raises the linear speed by the square of half the angular speed. An average velocity of (3, 0,
// 4) has speed 5; with an angular speed of 2 the factor is 1 * 1 + 1 = 2 and the result 10.
// Without turning it is the plain speed, and without a muscle clip 0.
float AnimationClip::GetEffectiveSpeed() const
{
    const Vector3f velocity = GetAverageSpeed();
    const float speed = std::sqrt(velocity.x * velocity.x + velocity.y * velocity.y + velocity.z * velocity.z);
    const double halfAngular = double(GetAverageAngularSpeed()) * 0.5;
    return float(double(speed) * (halfAngular * halfAngular + 1.0));
}

bool AnimationClip::IsLoopTime() const
{
    const torvane::ClipMuscleConstant* muscle = GetRuntimeMuscleClip();
    return muscle != nullptr && muscle->m_LoopTime;
}

// A single clip is its own one-entry list.
dynamic_array<PPtr<AnimationClip>> AnimationClip::CollectAnimationClips()
{
    dynamic_array<PPtr<AnimationClip>> clips(kMemDynamicArray);
    clips.push_back(PPtr<AnimationClip>(this));
    return clips;
}

// Judges the editable float curves first, then the compiled bindings. A float curve counts only
// past the root channels: attribute index 13 does not, 14 does.
bool AnimationClip::HasHumanoidCurves() const
{
    for (const ClipFloatCurve& curve : m_FloatCurves)
        if (curve.classID == kAnimatorClassID &&
            torvane::FindAnimatorAttributeIndex(CRC32OfText(curve.attribute.c_str())) > kLastRootAttributeIndex)
            return true;
    if (GetRuntimeMuscleClip() == nullptr)
        return false;
    // Compiled bindings are judged by class alone, so here a root channel of the Animator is
    // enough.
    for (const GenericBinding& binding : m_ClipBindingConstant.genericBindings)
        if (binding.classID == kAnimatorClassID)
            return true;
    return false;
}

void AnimationClip::CompressRotationCurves(dynamic_array<CompressedAnimationCurve>& out) const
{
    // One packed entry per curve, in the same order, as DecompressRotationCurves sizes the curves
    // by this count.
    out.resize_initialized(m_RotationCurves.size());
    bool reported = false;
    for (size_t i = 0; i < m_RotationCurves.size(); ++i)
    {
        const ClipQuaternionCurve& record = m_RotationCurves[i];
        out[i].Compress(record.curve, record.path);
        // Tests the first key only, with a tolerance: -0.000005 passes as zero, -0.001 is
        // reported. The curve is packed either way, and the message appears once per call however
        // many curves are affected.
        if (!reported && record.curve.GetKeyCount() > 0 && record.curve.GetKey(0).time < -1.0e-5f)
        {
            const std::string text = std::string("Animation Clip ") + GetName() +
                                     " contains negative time keys. This may cause your animation to look wrong, as "
                                     "negative time keys are not supported in compressed animation clips!";
            LogMessage(text.c_str(), 0, __FILE__, __LINE__, kLogModeLog, GetInstanceID());
            reported = true;
        }
    }
}

void AnimationClip::DecompressRotationCurves(const dynamic_array<CompressedAnimationCurve>& in)
{
    m_RotationCurves.resize_initialized(in.size());
    bool reported = false;
    for (size_t i = 0; i < in.size(); ++i)
    {
        ClipQuaternionCurve& record = m_RotationCurves[i];
        // A kept record keeps its property hash only while it drives the
        // same path; a hash of another path would bind the wrong property.
        if (record.path != in[i].m_Path)
            record.cachedHash = 0;
        if (in[i].Decompress(record.curve, record.path))
            continue;
        // The record stays in place with its path but without keys, so the other curves keep their
        // indices and GetRange skips this one.
        record.curve.Assign(nullptr, nullptr);
        record.path = in[i].m_Path;
        if (!reported)
            ErrorStringObject(std::string("Animation Clip ") + GetName() +
                                  " has a malformed compressed rotation curve; it is read without keys.",
                              GetInstanceID());
        reported = true;
    }
}

// Fires the events passed between two times, including one exactly at the current time when
// playback did not wrap. With events at 0.5 and 1.0, going from 0.5 to 1.0 fires only the second,
// so an event on the border of two updates is not fired twice. Equal times fire nothing.
void AnimationClip::FireAnimationEvents(Kyvex::Component& component, const AnimatorStateInfo* stateInfo,
                                        const AnimatorClipInfo* clipInfo, float previousTime, float currentTime,
                                        bool reverse)
{
    const float from = previousTime, to = currentTime;
    if (from == to)
        return;
    // Kept by value because a handler may destroy the clip; from then on only the ID can tell
    // whether it still exists.
    const int clipID = GetInstanceID();
    AnimationClip* clip = this;
    auto count = [&clip] { return clip ? int(clip->m_Events.size()) : 0; };
    auto time = [&clip](int index) { return clip->m_Events[size_t(index)].time; };
    // Delivers a copy (the handler may change the array); the clip may be gone afterwards.
    auto deliver = [&](int index) {
        const AnimationEvent event = clip->m_Events[size_t(index)];
        FireAnimationEvent(event, component, nullptr, stateInfo, clipInfo);
        // Looks the clip up again after the handler ran. False stops every pass, as the events can
        // no longer be read.
        clip = dynamic_cast<AnimationClip*>(FindLoadedObject(clipID));
        return clip != nullptr;
    };
    // Ascending from the first event, firing those `fires` accepts, until `ends`.
    auto ascending = [&](auto fires, auto ends) {
        // The count is read afresh on each turn, so events removed by a handler are not accessed.
        for (int i = 0; i < count(); ++i)
        {
            if (ends(time(i)))
                return true;
            if (fires(time(i)) && !deliver(i))
                return false;
        }
        return true;
    };
    // The mirror of `ascending`, from the last event down.
    auto descending = [&](auto fires, auto ends) {
        for (int i = count() - 1; i >= 0; --i)
        {
            // A handler may have shortened the array: if 5 events became 2 while event 4 was
            // delivered, `i` drops from 3 to 1. An emptied array gives -1 and ends the loop.
            i = std::min(i, count() - 1);
            if (i < 0)
                break;
            if (ends(time(i)))
                return true;
            if (fires(time(i)) && !deliver(i))
                return false;
        }
        return true;
    };
    auto never = [](float) { return false; };
    // Time that runs against the playback direction means the clip wrapped, so two passes are
    // needed. Forward from 0.9 to 0.2, an event at 0.95 fires first and one at 0.1 second; in
    // reverse from 0.2 to 0.9 the order is 0.1, then 0.95.
    if (!reverse && from < to)
        ascending([&](float t) { return t > from; }, [&](float t) { return t > to; });
    else if (!reverse)
    {
        // The second pass runs only if the clip survived the first.
        if (ascending([&](float t) { return t > from; }, never))
            ascending([](float) { return true; }, [&](float t) { return t >= to; });
    }
    else if (to < from)
        descending([&](float t) { return t < from; }, [&](float t) { return t < to; });
    else if (descending([&](float t) { return t < from; }, never))
        descending([](float) { return true; }, [&](float t) { return t <= to; });
}
