#include "Runtime/Animation/Clips/AnimationClip.h"

#include <algorithm>
#include <limits>
#include <type_traits>

#include "Runtime/Animation/Runtime/AnimatorAttributeNames.h"
#include "Runtime/Foundation/Hash/CRC32.h"
#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/Meshes/CompressedAnimationCurve.h"
#include "Runtime/Objects/ClassRegistration.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Serialize/Transfer/FieldRenames.h"

namespace
{
constexpr float kInfinity = std::numeric_limits<float>::infinity();
// The motion and root channels that open the animator's attribute table.
constexpr int kLastRootAttributeIndex = 13;
constexpr UInt16 kAnimatorClassID = 95;

AnimationClip::LegacyStateHook gLegacyStateHook = nullptr;

void Widen(std::pair<float, float>& range, float first, float last)
{
    range.first = std::min(range.first, first);
    range.second = std::max(range.second, last);
}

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
    m_LegacyStates.previous = m_LegacyStates.next = &m_LegacyStates;
}

AnimationClip::~AnimationClip()
{
    m_MuscleClip = nullptr;
    m_MuscleClipSize = 0;
    m_LegacyStates.previous = m_LegacyStates.next = nullptr;
}

template<class TransferFunction>
void AnimationClip::TransferRotationCurves(TransferFunction& transfer)
{
    dynamic_array<CompressedAnimationCurve> packed(kMemTempAlloc);
    if (!m_Compressed)
    {
        transfer.Transfer(m_RotationCurves, "m_RotationCurves", 1);
        transfer.Transfer(packed, "m_CompressedRotationCurves", 1);
        return;
    }
    // A compressed clip stores its rotations only in packed form.
    dynamic_array<ClipQuaternionCurve> noRotations(kMemTempAlloc);
    transfer.Transfer(noRotations, "m_RotationCurves", 1);
    if (transfer.GetFlags() & kReferenceWalkForUnusedAssets)
        return;
    if (transfer.IsWriting() || transfer.IsRemapPPtrTransfer())
        CompressRotationCurves(packed);
    transfer.Transfer(packed, "m_CompressedRotationCurves", 1);
    if constexpr (std::is_same_v<TransferFunction, SafeReadTransfer>)
    {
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
    transfer.Transfer(m_Bounds, "m_Bounds");
    if constexpr (std::is_same_v<TransferFunction, SafeReadTransfer>)
    {
        if (transfer.IsVersionSmallerOrEqual(4) && !HasHumanoidCurves())
            RenameMotionChannelsToRoot(m_FloatCurves);
        if (transfer.IsVersionSmallerOrEqual(5))
        {
            SInt32 animationType = 1;
            transfer.Transfer(animationType, "m_AnimationType");
            m_Legacy = animationType == 1;
        }
    }
    transfer.Transfer(m_ClipBindingConstant, "m_ClipBindingConstant");
    transfer.Transfer(m_Events, "m_Events", 1);
}
KYVEX_IMPLEMENT_OBJECT_TRANSFERS(AnimationClip)

void AnimationClip::RegisterClass()
{
    RegisterClassAfterBase<AnimationClip, Motion>("AnimationClip", false);
}

void AnimationClip::InitializeClass()
{
    RegisterFieldRename("AnimationClip", "m_UseCompression", "m_Compressed");
    RegisterFieldRename("AnimationClip", "m_MuscleClipInfo", "m_AnimationClipSettings");
}

void AnimationClip::SetLegacyStateHook(LegacyStateHook hook) { gLegacyStateHook = hook; }

void AnimationClip::AwakeAfterLoad(int mode)
{
    Motion::AwakeAfterLoad(mode);
    SendMessageToUsers(kOnDidModifyMotion);
    m_CachedRange = {kInfinity, -kInfinity};
    if (gLegacyStateHook)
        gLegacyStateHook(this, m_LegacyStates);
}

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
    if (gLegacyStateHook)
        gLegacyStateHook(nullptr, m_LegacyStates);
    UnlinkLegacyStates();
    SendMessageToUsers(kOnDidDeleteMotion);
    Motion::CleanupBeforeDestroy();
}

void AnimationClip::SetName(const char* name)
{
    const bool changed = std::string(GetName()) != (name ? name : "");
    Motion::SetName(name);
    if (changed)
        SendMessageToUsers(kOnDidModifyMotion);
}

std::pair<float, float> AnimationClip::GetRange()
{
    if (m_CachedRange.first != kInfinity || m_CachedRange.second != -kInfinity)
        return m_CachedRange;
    std::pair<float, float> range{kInfinity, -kInfinity};
    WidenByKeys(range, m_RotationCurves);
    WidenByKeys(range, m_PositionCurves);
    WidenByKeys(range, m_ScaleCurves);
    WidenByKeys(range, m_FloatCurves);
    // An object reference holds for one frame after its last key; a rate
    // that is not a positive number counts as 60 frames a second.
    const float rate = std::isfinite(m_SampleRate) && m_SampleRate > 0.0f ? m_SampleRate : 60.0f;
    for (const ClipPPtrCurve& record : m_PPtrCurves)
        if (!record.curve.empty())
            Widen(range, record.curve.front().time, record.curve.back().time + 1.0f / rate);
    if (!m_Events.empty())
        Widen(range, m_Events.front().time, m_Events.back().time);
    if (range.first == kInfinity && range.second == -kInfinity)
        range = {0.0f, 1.0f};
    m_CachedRange = range;
    return range;
}

const ClipMuscleConstant* AnimationClip::GetRuntimeMuscleClip() const
{
    return m_MuscleClip != nullptr && m_MuscleClipSize != 0 ? m_MuscleClip : nullptr;
}

bool AnimationClip::HasHumanoidCurves() const
{
    for (const ClipFloatCurve& curve : m_FloatCurves)
        if (curve.classID == kAnimatorClassID &&
            torvane::FindAnimatorAttributeIndex(CRC32OfText(curve.attribute.c_str())) > kLastRootAttributeIndex)
            return true;
    if (m_MuscleClip == nullptr)
        return false;
    for (const GenericBinding& binding : m_ClipBindingConstant.genericBindings)
        if (binding.classID == kAnimatorClassID)
            return true;
    return false;
}

void AnimationClip::CompressRotationCurves(dynamic_array<CompressedAnimationCurve>& out) const
{
    out.resize_initialized(m_RotationCurves.size());
    bool reported = false;
    for (size_t i = 0; i < m_RotationCurves.size(); ++i)
    {
        const ClipQuaternionCurve& record = m_RotationCurves[i];
        out[i].Compress(record.curve, record.path);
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
        if (in[i].Decompress(record.curve, record.path))
            continue;
        record.curve.Assign(nullptr, nullptr);
        record.path = in[i].m_Path;
        if (!reported)
            ErrorStringObject(std::string("Animation Clip ") + GetName() +
                                  " has a malformed compressed rotation curve; it is read without keys.",
                              GetInstanceID());
        reported = true;
    }
}
