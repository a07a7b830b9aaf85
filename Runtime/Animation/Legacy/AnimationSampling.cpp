// The blend of Animation: keeping the curve targets bound, choosing the
// states that take part, blending their sampled values per target with
// layer precedence, adding the additive states, and telling the animated
// transforms.
#include <cmath>
#include <vector>

#include "Runtime/Animation/Legacy/Animation.h"
#include "Runtime/Animation/Legacy/AnimationState.h"
#include "Runtime/Animation/Legacy/LayeredBlendWeights.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/InstanceIDMap.h"
#include "Runtime/Player/Transform/Transform.h"

namespace legacysampling
{
constexpr SInt32 kTransformClass = 4;
constexpr unsigned kMovedByPhysicsAnimation = 0x10;
constexpr float kParticipationWeight = 1e-4f;

// One target's blended value while its states are summed.
struct BlendedValue
{
    Vector3f vector{0, 0, 0};
    Quaternionf rotation{0, 0, 0, 0};
    float scalar = 0.0f;
    bool any = false;

    // Adds one state's weighted value; the caller must have checked the curve with CurveFits,
    // since the pointer for the kind is used unchecked.
    void Add(CurveTargetKind kind, const LegacyBoundCurve& curve, float time, float weight)
    {
        any = true;
        if (kind == kCurveTargetPosition || kind == kCurveTargetScale)
            vector = vector + curve.vector3->EvaluateClamp(time) * weight;
        else if (kind == kCurveTargetRotation)
        {
            const Quaternionf value = curve.quaternion->EvaluateClamp(time);
            // q and -q are the same rotation, but summing them cancels out, so a value on the
            // opposite side is negated first. For the first state the sum is still zero, the dot
            // product is 0 and the value goes in unchanged.
            rotation = rotation + (Dot(rotation, value) < 0.0f ? value * -weight : value * weight);
        }
        else
            scalar += curve.scalar->Evaluate(time) * weight;
    }
};

// A weighted sum of quaternions is not of unit length, and with tiny weights it can be close to
// zero, where normalising has no usable direction.
Quaternionf NormalizedOrIdentity(const Quaternionf& q)
{
    return Magnitude(q) < 1e-5f ? Quaternionf(0, 0, 0, 1) : Normalize(q);
}

bool CurveFits(CurveTargetKind kind, const LegacyBoundCurve& curve)
{
    if (kind == kCurveTargetPosition || kind == kCurveTargetScale)
        return curve.vector3 != nullptr;
    if (kind == kCurveTargetRotation)
        return curve.quaternion != nullptr;
    return kind != kCurveTargetNone && curve.scalar != nullptr;
}

// Writes blended values; float and bool targets get one AwakeAfterLoad(0)
// per run of consecutive targets on one object, so that the object applies
// the new values.
class TargetWriter
{
public:
    // Without this the last object written to would never be told, since Write only flushes when
    // the object changes.
    ~TargetWriter() { FlushAwake(); }
    void Write(const CurveTarget& target, const BlendedValue& value)
    {
        switch (target.Kind())
        {
        case kCurveTargetPosition: AsTransform(target).SetLocalPositionDeferred(value.vector); break;
        case kCurveTargetScale:
            AsTransform(target).SetLocalScaleDeferred(value.vector);
            AsTransform(target).UpdateScaleType();
            break;
        case kCurveTargetRotation: AsTransform(target).SetLocalRotationDeferred(NormalizedOrIdentity(value.rotation)); break;
        case kCurveTargetNone: break;
        default:
            LegacyBinder::WriteFloat(target, value.scalar);
            if (target.Kind() == kCurveTargetFloat || target.Kind() == kCurveTargetBool)
            {
                // Three float targets in a row on one object lead to a single awake, after the
                // third value is in place.
                if (m_PendingAwake != target.targetObject)
                    FlushAwake();
                m_PendingAwake = target.targetObject;
            }
        }
    }

private:
    static Transform& AsTransform(const CurveTarget& target) { return *static_cast<Transform*>(target.targetObject); }
    void FlushAwake()
    {
        if (m_PendingAwake != nullptr)
            m_PendingAwake->AwakeAfterLoad(0);
        m_PendingAwake = nullptr;
    }
    Object* m_PendingAwake = nullptr;
};
} // namespace legacysampling

void Animation::SampleAndApply()
{
    // Must come first: it can drop the targets and request the rebinding that the next step
    // carries out.
    ValidateCurveTargets();
    if (m_DirtyMask & kRebindCurves)
        RebuildCurveBindings();
    if (m_DirtyMask & kSortStates)
    {
        SortAnimationStates(m_AnimationStates);
        m_DirtyMask &= ~UInt32(kSortStates);
        // Bit k of a target's stateMask means slot k of m_ActiveStates, so a new order makes the
        // masks meaningless.
        m_ActiveStateCount = 0;
    }
    if (m_CurveTargets.empty())
        return;
    // False means there are more states than the 32 mask bits can be relied on for, and the slower
    // blend without masks takes over. True with a count of 0 leaves only the additive states to
    // apply.
    if (!RebuildActiveStates())
        BlendAllStates();
    else if (m_ActiveStateCount > 0)
        BlendActiveStates();
    // Adds onto what the transforms hold now, so it has to follow the normal blend.
    BlendAdditiveStates();
    SendTransformChanged();
}

void Animation::ValidateCurveTargets()
{
    for (const CurveTarget& target : m_CurveTargets)
    {
        // Compares the stored pointer with what the ID map returns and never dereferences it, as
        // the object may be gone. One mismatch drops all targets, because the indices of the bound
        // curves depend on the complete list.
        if (FindInInstanceIDMap(target.targetInstanceID) != target.targetObject)
        {
            ClearCurveTargets();
            m_DirtyMask |= kRebindCurves;
            return;
        }
    }
}

namespace legacysampling
{
// Calls visit(id, curve) for every curve of the clip: rotations, positions,
// scales, then floats, each group in stored order; hashes are computed once
// per curve record.
template<class Visit>
void ForEachCurve(AnimationClip& clip, Visit visit)
{
    // `member` selects which pointer of LegacyBoundCurve is filled, so one lambda serves the
    // quaternion and both vector groups. The id and the curve point into the clip's own records
    // and hold only while those stay in place.
    auto transformCurves = [&](auto& curves, const char* attribute, auto member) {
        for (auto& record : curves)
        {
            CurvePropertyId id;
            id.path = record.path.c_str();
            id.classID = kTransformClass;
            id.attribute = attribute;
            // Zero stands for "not computed yet"; a hash that really is 0 is just computed again
            // each time.
            if (record.cachedHash == 0)
                record.cachedHash = SInt32(CurvePropertyId::ComputeHash(id.path, id.attribute));
            id.hash = UInt32(record.cachedHash);
            LegacyBoundCurve curve;
            curve.*member = &record.curve;
            visit(id, curve, record.curve.GetKeyCount());
        }
    };
    transformCurves(clip.m_RotationCurves, "m_LocalRotation", &LegacyBoundCurve::quaternion);
    transformCurves(clip.m_PositionCurves, "m_LocalPosition", &LegacyBoundCurve::vector3);
    transformCurves(clip.m_ScaleCurves, "m_LocalScale", &LegacyBoundCurve::vector3);
    for (ClipFloatCurve& record : clip.m_FloatCurves)
    {
        CurvePropertyId id;
        id.path = record.path.c_str();
        id.classID = record.classID;
        id.attribute = record.attribute.c_str();
        id.scriptInstanceID = record.script.GetInstanceID();
        if (record.cachedHash == 0)
            record.cachedHash = SInt32(CurvePropertyId::ComputeHash(id.path, id.attribute));
        id.hash = UInt32(record.cachedHash);
        LegacyBoundCurve curve;
        curve.scalar = &record.curve;
        visit(id, curve, record.curve.GetKeyCount());
    }
}
} // namespace legacysampling

// Works in two passes over the same curves: the first collects the distinct properties of all
// clips and binds them to targets, the second files each state's curves under the index of its
// target. Two clips animating the same property thus share one target.
void Animation::RebuildCurveBindings()
{
    CurvePropertyIdSet set;
    for (AnimationState* state : m_AnimationStates)
        if (AnimationClip* clip = state->GetClip())
            legacysampling::ForEachCurve(*clip, [&](const CurvePropertyId& id, const LegacyBoundCurve&, int) { set.Insert(id); });
    Kyvex::GameObject* gameObject = GetGameObject();
    Transform* root = gameObject ? gameObject->QueryComponent<Transform>() : nullptr;
    if (root != nullptr)
        LegacyBinder::BindAllPropertyIds(set, *root, m_CurveTargets, m_AnimatedTransformRoots, m_AnimatedChannelMask);
    else
        ClearCurveTargets();
    for (AnimationState* state : m_AnimationStates)
    {
        // Every state gets one slot per target, so index j means the same property in
        // m_CurveTargets and in each state's array. Slots the state does not animate stay unset.
        state->FreeBoundCurves();
        state->AllocateBoundCurves(m_CurveTargets.size());
        AnimationClip* clip = state->GetClip();
        if (clip == nullptr || m_CurveTargets.empty())
            continue;
        legacysampling::ForEachCurve(*clip, [&](const CurvePropertyId& id, const LegacyBoundCurve& curve, int keys) {
            // Curves without keys are left out; BlendAdditiveStates relies on this when it reads
            // key 0.
            if (keys == 0)
                return;
            const SInt32 index = set.Find(id);
            if (index < 0)
                return;
            const CurveTarget& target = m_CurveTargets[size_t(index)];
            const CurveTargetKind kind = target.Kind();
            // The state's transform mixing can exclude position, rotation and scale targets; float
            // curves are not subject to it.
            if ((kind == kCurveTargetPosition || kind == kCurveTargetRotation || kind == kCurveTargetScale) &&
                !state->ShouldMixTransform(*static_cast<Transform*>(target.targetObject)))
                return;
            if (legacysampling::CurveFits(kind, curve) || kind == kCurveTargetNone)
                state->GetBoundCurves()[index] = curve;
        });
    }
    // The targets were replaced, so their state masks must be made again even if the same states
    // are active.
    m_ActiveStateCount = 0;
    m_DirtyMask &= ~UInt32(kRebindCurves);
}

// Picks the normal states that take part, in blend order, and refreshes the targets' masks only if
// the selection differs from the last one. Returns false when the slots are full while states
// remain, whether or not those would blend: 32 blending states out of 32 fit, but with a 33rd
// behind them the answer is false.
bool Animation::RebuildActiveStates()
{
    int count = 0;
    bool changed = false;
    for (size_t i = 0; i < m_AnimationStates.size(); ++i)
    {
        AnimationState* state = m_AnimationStates[i];
        if (!IsBlendingState(*state, 0))
            continue;
        changed = changed || m_ActiveStates[count] != state;
        m_ActiveStates[count++] = state;
        if (count == kMaxActiveStates && i + 1 < m_AnimationStates.size())
        {
            // The slots now hold other states than the masks were made for.
            m_ActiveStateCount = 0;
            return false;
        }
    }
    // The slot comparison misses states that dropped off the end: going from A, B to A changes no
    // slot, only the count from 2 to 1.
    if (!changed && count == m_ActiveStateCount)
        return true;
    m_ActiveStateCount = count;
    for (size_t j = 0; j < m_CurveTargets.size(); ++j)
    {
        UInt32 mask = 0;
        for (int k = 0; k < count; ++k)
        {
            LegacyBoundCurve* curves = m_ActiveStates[k]->GetBoundCurves();
            if (curves != nullptr && curves[j])
                mask |= 1u << k;
        }
        m_CurveTargets[j].stateMask = mask;
    }
    return true;
}

// Relies on stateMask to skip targets that no active state animates. A set bit means a bound
// curve, and RebuildCurveBindings binds only fitting ones to targets of a real kind, so each value
// written has at least one contribution.
void Animation::BlendActiveStates()
{
    float weights[kMaxActiveStates] = {};
    UInt32 weightsMask = 0;
    bool weightsValid = false;
    legacysampling::TargetWriter writer;
    for (size_t j = 0; j < m_CurveTargets.size(); ++j)
    {
        const CurveTarget& target = m_CurveTargets[j];
        if (target.stateMask == 0 || target.Kind() == kCurveTargetNone)
            continue;
        // Weights depend only on the set of states that animate a target. Neighbouring targets
        // often share it, for instance the bones of one clip, and then reuse the last result.
        if (!weightsValid || target.stateMask != weightsMask)
        {
            ComputeLayeredBlendWeights(m_ActiveStates, size_t(m_ActiveStateCount), target.stateMask, weights);
            weightsMask = target.stateMask;
            weightsValid = true;
        }
        legacysampling::BlendedValue value;
        for (int k = 0; k < m_ActiveStateCount; ++k)
        {
            if ((target.stateMask >> k & 1u) == 0)
                continue;
            AnimationState& state = *m_ActiveStates[k];
            const LegacyBoundCurve& curve = state.GetBoundCurves()[j];
            if (legacysampling::CurveFits(target.Kind(), curve))
                value.Add(target.Kind(), curve, state.GetWrappedTime(), weights[k]);
        }
        writer.Write(target, value);
    }
}

// Does the same blend for any number of states, at the price of computing weights for every target
// instead of once per run of equal masks.
void Animation::BlendAllStates()
{
    std::vector<float> weights(m_AnimationStates.size());
    legacysampling::TargetWriter writer;
    for (size_t j = 0; j < m_CurveTargets.size(); ++j)
    {
        const CurveTarget& target = m_CurveTargets[j];
        if (target.Kind() == kCurveTargetNone)
            continue;
        ComputeLayeredBlendWeightsForTarget(m_AnimationStates.data(), m_AnimationStates.size(), j, weights.data());
        legacysampling::BlendedValue value;
        for (size_t k = 0; k < m_AnimationStates.size(); ++k)
        {
            // Written as a negated comparison so that a NaN weight is skipped too.
            if (!(weights[k] > legacysampling::kParticipationWeight))
                continue;
            AnimationState& state = *m_AnimationStates[k];
            const LegacyBoundCurve& curve = state.GetBoundCurves()[j];
            if (legacysampling::CurveFits(target.Kind(), curve))
                value.Add(target.Kind(), curve, state.GetWrappedTime(), weights[k]);
        }
        // No mask has ruled out targets without a contributing state here; writing the empty sum
        // would set such a property to zero.
        if (value.any)
            writer.Write(target, value);
    }
}

// Applies each additive state as its difference from the clip's first key, scaled by its weight,
// on top of the transform's current local value. Only position, rotation and scale take part;
// float targets are passed over.
void Animation::BlendAdditiveStates()
{
    std::vector<AnimationState*> additive;
    for (AnimationState* state : m_AnimationStates)
        if (IsBlendingState(*state, 1) && state->GetBoundCurves() != nullptr)
            additive.push_back(state);
    if (additive.empty())
        return;
    for (size_t j = 0; j < m_CurveTargets.size(); ++j)
    {
        const CurveTarget& target = m_CurveTargets[j];
        const CurveTargetKind kind = target.Kind();
        if (kind != kCurveTargetPosition && kind != kCurveTargetScale && kind != kCurveTargetRotation)
            continue;
        auto& transform = *static_cast<Transform*>(target.targetObject);
        Vector3f vector = kind == kCurveTargetScale ? transform.GetLocalScale() : transform.GetLocalPosition();
        Quaternionf rotation = transform.GetLocalRotation();
        bool any = false;
        for (AnimationState* state : additive)
        {
            const LegacyBoundCurve& curve = state->GetBoundCurves()[j];
            if (!legacysampling::CurveFits(kind, curve))
                continue;
            // Additive weights are used as they are, limited to 0..1, and not shared out between
            // layers.
            const float w = std::min(std::max(state->GetWeight(), 0.0f), 1.0f);
            const float time = state->GetWrappedTime();
            any = true;
            if (kind == kCurveTargetRotation)
            {
                const Quaternionf reference = curve.quaternion->GetKey(0).value;
                // The rotation that leads from the first key to the current value. The sign flip
                // below picks the shorter way round, so that partial weights do not turn through
                // more than 180 degrees.
                Quaternionf d = Conjugate(reference) * curve.quaternion->EvaluateClamp(time);
                if (d.w < 0.0f)
                    d = d * -1.0f;
                // Interpolates from identity to d and normalises. With w 0.5 and d a half turn
                // about z, (0, 0, 1, 0), this gives (0, 0, 0.5, 0.5), a quarter turn once
                // normalised. Weight 0 gives identity and weight 1 gives d.
                rotation = rotation * Normalize(Quaternionf(w * d.x, w * d.y, w * d.z, 1 + w * (d.w - 1)));
            }
            else
                vector = vector + (curve.vector3->EvaluateClamp(time) - curve.vector3->GetKey(0).value) * w;
        }
        if (!any)
            continue;
        if (kind == kCurveTargetPosition)
            transform.SetLocalPositionDeferred(vector);
        else if (kind == kCurveTargetScale)
        {
            transform.SetLocalScaleDeferred(vector);
            transform.UpdateScaleType();
        }
        else
            transform.SetLocalRotationDeferred(legacysampling::NormalizedOrIdentity(rotation));
    }
}

// The setters used for blending are the deferred ones, so the change is announced here, once per
// root after all values are written, rather than once per property.
void Animation::SendTransformChanged()
{
    const unsigned mask = unsigned(m_AnimatedChannelMask) | (m_AnimatePhysics ? legacysampling::kMovedByPhysicsAnimation : 0u);
    for (Transform* root : m_AnimatedTransformRoots)
        root->SendTransformChanged(mask);
}
