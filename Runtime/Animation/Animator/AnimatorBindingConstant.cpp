#include "Runtime/Animation/Animator/AnimatorBindingConstant.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Animation/Animator/AnimatorPoseValues.h"
#include "Runtime/Animation/Animator/AnimatorTransformPaths.h"
#include "Runtime/Player/Transform/RectTransform.h"
#include "Runtime/Player/Transform/Transform.h"

namespace animatorbinding
{
UInt32 ValueWidth(UInt32 attribute)
{
    switch (attribute)
    {
    case kTransformAttributePosition:
    case kTransformAttributeScale: return 3;
    case kTransformAttributeRotation: return 4;
    default: return 0;
    }
}

// The transform's current local value of `attribute`, as stored constants are.
void CurrentValue(const Transform& transform, UInt32 attribute, float out[4])
{
    if (attribute == kTransformAttributeRotation)
    {
        const Quaternionf& q = transform.GetLocalRotation();
        out[0] = q.x, out[1] = q.y, out[2] = q.z, out[3] = q.w;
        return;
    }
    const Vector3f& v = attribute == kTransformAttributePosition ? transform.GetLocalPosition() : transform.GetLocalScale();
    out[0] = v.x, out[1] = v.y, out[2] = v.z;
}

constexpr int kAwakeFromAnimation = 16;

const TransformPathEntry* FindPath(const std::vector<TransformPathEntry>& walk, UInt32 path)
{
    for (const TransformPathEntry& entry : walk)
        if (entry.pathHash == path)
            return &entry;
    return nullptr;
}

// Tells each object whose fields a write changed, once, after its last one.
class ChangedObjects
{
public:
    void Changed(Object* object)
    {
        if (m_Last != nullptr && m_Last != object)
            m_Last->AwakeAfterLoad(kAwakeFromAnimation);
        m_Last = object;
    }
    ~ChangedObjects()
    {
        if (m_Last != nullptr)
            m_Last->AwakeAfterLoad(kAwakeFromAnimation);
    }

private:
    Object* m_Last = nullptr;
};
} // namespace animatorbinding

UInt32 AnimatorBindingConstant::CountTransformsToWrite(const ClipBindingSet& set, const std::vector<Transform*>& boundTransforms)
{
    UInt32 count = set.animatedTransformCount;
    UInt32 offset = 0;
    for (UInt32 i = set.animatedTransformCount; i < set.transformBindingCount; ++i)
    {
        const UInt32 attribute = set.transformBindings[i].attribute;
        const UInt32 width = animatorbinding::ValueWidth(attribute);
        const float* constant = set.constantValues + offset;
        offset += width;
        if (width == 0 || boundTransforms[i] == nullptr)
            continue;
        float current[4];
        animatorbinding::CurrentValue(*boundTransforms[i], attribute, current);
        for (UInt32 k = 0; k < width; ++k)
            if (std::fabs(constant[k] - current[k]) > kConstantTolerance)
            {
                count = i + 1;
                break;
            }
    }
    return count;
}

AnimatorBindingConstant* AnimatorBindingConstant::BindHierarchy(const ClipBindingSet& set, Transform& root,
                                                                const torvane::AvatarConstant& avatar, bool allowConstantOptimisation)
{
    auto* constant = new AnimatorBindingConstant();
    std::vector<TransformPathEntry> walk;
    CollectTransformPaths(root, avatar, true, walk);
    const bool humanoid = avatar.IsHuman();
    std::vector<Transform*> bound(set.transformBindingCount, nullptr);
    for (UInt32 i = 0; i < set.transformBindingCount; ++i)
    {
        const TransformPathEntry* found = animatorbinding::FindPath(walk, set.transformBindings[i].path);
        if (found == nullptr)
            continue;
        // A transform the human pose drives is not written by curves.
        const bool humanNode = humanoid && found->nodeIndex >= 0 && UInt32(found->nodeIndex) < avatar.m_HumanSkeletonReverseIndexArray.size() &&
                               avatar.m_HumanSkeletonReverseIndexArray[found->nodeIndex] != -1;
        if (!humanNode)
            bound[i] = found->transform;
    }
    const UInt32 kept = allowConstantOptimisation ? CountTransformsToWrite(set, bound) : set.transformBindingCount;
    constant->m_AllConstantsSkipped = allowConstantOptimisation && kept == set.animatedTransformCount;
    SInt32 running[3] = {0, 0, 0};
    for (UInt32 i = 0; i < kept; ++i)
    {
        const UInt32 attribute = set.transformBindings[i].attribute;
        GenericCurveTarget target;
        target.kind = SInt32(attribute);
        target.targetObject = bound[i];
        constant->m_TransformTargets.push_back(target);
        if (animatorbinding::ValueWidth(attribute) == 0)
            continue;
        SInt32& index = running[attribute - 1];
        if (bound[i] != nullptr)
        {
            constant->m_TransformChannelMask |= attribute == kTransformAttributeScale ? 3u | 8u : 3u;
            if (bound[i] == &root)
                constant->m_RootIndex[attribute - 1] = index;
            constant->Watch(bound[i]);
        }
        ++index;
    }
    PropertyBindingCache& cache = *GetPropertyBindingCache();
    constant->m_FloatTargets.resize(set.floatBindingCount);
    for (UInt32 i = 0; i < set.floatBindingCount; ++i)
        if (const TransformPathEntry* found = animatorbinding::FindPath(walk, set.floatBindings[i].path))
            cache.BindValue(set.floatBindings[i], *found->transform, constant->m_FloatTargets[i]);
    constant->m_ObjectReferenceTargets.resize(set.objectReferenceBindingCount);
    for (UInt32 i = 0; i < set.objectReferenceBindingCount; ++i)
        if (const TransformPathEntry* found = animatorbinding::FindPath(walk, set.objectReferenceBindings[i].path))
            cache.BindObjectReference(set.objectReferenceBindings[i], *found->transform, constant->m_ObjectReferenceTargets[i]);
    for (const auto* targets : {&constant->m_FloatTargets, &constant->m_ObjectReferenceTargets})
        for (const GenericCurveTarget& target : *targets)
            constant->Watch(target.targetObject);
    return constant;
}

void AnimatorBindingConstant::Watch(Object* object)
{
    if (object != nullptr && std::find(m_Watched.begin(), m_Watched.end(), object) == m_Watched.end())
    {
        object->AddEvent(OnTargetDestroyed, this);
        m_Watched.push_back(object);
    }
}

void AnimatorBindingConstant::Destroy(AnimatorBindingConstant* constant)
{
    if (constant == nullptr)
        return;
    for (Object* object : constant->m_Watched)
        object->RemoveEvent(OnTargetDestroyed, constant);
    delete constant;
}

void AnimatorBindingConstant::OnTargetDestroyed(void* userData, Object* sender, int event)
{
    if (event != kObjectEventWillDestroy)
        return;
    auto& constant = *static_cast<AnimatorBindingConstant*>(userData);
    // A transform target keeps its kind: the running value indices count it.
    for (GenericCurveTarget& target : constant.m_TransformTargets)
        if (target.targetObject == sender)
            target.targetObject = nullptr;
    for (auto* targets : {&constant.m_FloatTargets, &constant.m_ObjectReferenceTargets})
        for (GenericCurveTarget& target : *targets)
            if (target.targetObject == sender)
                target = GenericCurveTarget{};
    auto& watched = constant.m_Watched;
    watched.erase(std::remove(watched.begin(), watched.end(), sender), watched.end());
}

void AnimatorBindingConstant::WriteTarget(Transform& transform, UInt32 attribute, const torvane::ValueArray& values, SInt32 index) const
{
    if (attribute == kTransformAttributePosition)
        transform.SetLocalPositionDeferred(PoseVector(values.m_PositionValues[index]));
    else if (attribute == kTransformAttributeRotation)
        transform.SetLocalRotationDeferred(PoseRotation(values.m_QuaternionValues[index]));
    else
        transform.SetLocalScaleDeferred(PoseVector(values.m_ScaleValues[index]));
}

void AnimatorBindingConstant::WriteFloats(const torvane::ValueArray& values) const
{
    animatorbinding::ChangedObjects changed;
    for (size_t i = 0; i < m_FloatTargets.size(); ++i)
    {
        const GenericCurveTarget& target = m_FloatTargets[i];
        if (target.kind == kTargetUnbound || !target.WriteFloat(values.m_FloatValues[i]))
            continue;
        if (target.targetObject != nullptr && target.targetObject->IsDerivedFromClassID(UI::RectTransform::kClassID))
            static_cast<Transform*>(target.targetObject)->AddPendingChanges(kPositionChanged);
        changed.Changed(target.targetObject);
    }
}

void AnimatorBindingConstant::WriteObjectReferences(const torvane::ValueArray& values) const
{
    animatorbinding::ChangedObjects changed;
    for (size_t i = 0; i < m_ObjectReferenceTargets.size(); ++i)
    {
        const GenericCurveTarget& target = m_ObjectReferenceTargets[i];
        if (target.kind != kTargetUnbound && target.WriteObjectReference(values.m_IntValues[i]))
            changed.Changed(target.targetObject);
    }
}

void AnimatorBindingConstant::WriteTransforms(const torvane::ValueArray& values, const Transform* excluded) const
{
    SInt32 running[3] = {0, 0, 0};
    for (const GenericCurveTarget& target : m_TransformTargets)
    {
        const UInt32 attribute = UInt32(target.kind);
        if (animatorbinding::ValueWidth(attribute) == 0)
            continue;
        const SInt32 index = running[attribute - 1]++;
        auto* transform = static_cast<Transform*>(target.targetObject);
        if (transform != nullptr && transform != excluded)
            WriteTarget(*transform, attribute, values, index);
    }
}

bool AnimatorBindingConstant::IsRootAnimated(bool applyRootMotion) const
{
    if (applyRootMotion || (GetRootPositionIndex() == -1 && GetRootRotationIndex() == -1))
        return GetRootScaleIndex() != -1;
    return true;
}

void AnimatorBindingConstant::WriteRootTransform(const torvane::ValueArray& values, Transform& root, bool applyRootMotion) const
{
    if (!applyRootMotion)
    {
        if (GetRootPositionIndex() != -1)
            WriteTarget(root, kTransformAttributePosition, values, GetRootPositionIndex());
        if (GetRootRotationIndex() != -1)
            WriteTarget(root, kTransformAttributeRotation, values, GetRootRotationIndex());
    }
    if (GetRootScaleIndex() != -1)
        WriteTarget(root, kTransformAttributeScale, values, GetRootScaleIndex());
    FlushTransformChanges(root);
}

void FlushTransformChanges(Transform& transform)
{
    transform.FlushPendingChanges();
}
