/*
 * Resolves the bindings of a clip set against a Transform hierarchy or an avatar skeleton, then
 * copies evaluated value arrays into the resolved targets. BindHierarchy and BindOptimized build
 * the record and both finish in CompleteBinding. Values and targets are matched by position alone:
 * position, rotation and scale each have a running index counted in binding order, while floats
 * and object references use their binding index. The transform writes leave change bits pending,
 * so a flush has to follow them; WriteRootTransform ends with one. When a target is destroyed,
 * OnTargetDestroyed drops every pointer to it without shifting those indices.
 */
#include "Runtime/Animation/Animator/AnimatorBindingConstant.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Animation/Animator/AnimatorPoseValues.h"
#include "Runtime/Animation/Animator/AnimatorTransformPaths.h"
#include "Runtime/Animation/Animator/AvatarTransformBinding.h"
#include "Runtime/Objects/HierarchyStructureVersion.h"
#include "Runtime/Player/Transform/QuietNotification.h"
#include "Runtime/Player/Transform/RectTransform.h"
#include "Runtime/Player/Transform/Transform.h"

namespace animatorbinding
{
// Number of floats one value of the attribute takes in the constant data. 0 stands for an
// attribute that is not position, rotation or scale; code that uses attribute - 1 as an index into
// the three counters (position, rotation, scale) must rule it out first.
inline UInt32 ValueWidth(UInt32 attribute)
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
    // Whatever is neither rotation nor position reads as scale here, so callers check the width
    // first. Only three floats are set: out[3] stays uninitialised, and ReadTransformDefaults
    // supplies its own w for that reason.
    const Vector3f& v = attribute == kTransformAttributePosition ? transform.GetLocalPosition() : transform.GetLocalScale();
    out[0] = v.x, out[1] = v.y, out[2] = v.z;
}

constexpr int kAwakeFromAnimation = 16;

// Linear search in which the first entry wins if two share a hash. The result points into `walk`,
// so it is valid only while that vector is alive and unchanged.
const TransformPathEntry* FindPath(const std::vector<TransformPathEntry>& walk, UInt32 path)
{
    for (const TransformPathEntry& entry : walk)
        if (entry.pathHash == path)
            return &entry;
    return nullptr;
}

// A skeleton node of a humanoid that the human pose drives.
bool IsHumanNode(const torvane::AvatarConstant& avatar, bool humanoid, SInt32 node)
{
    const auto& reverse = avatar.m_HumanSkeletonReverseIndexArray;
    // A node of -1 (a path that matched nothing) and a node past the end of the array both count
    // as not human, as does every node of an avatar that is not humanoid.
    return humanoid && node >= 0 && UInt32(node) < reverse.size() && reverse[node] != -1;
}

// Null gives false, so unbound targets can be passed in directly.
bool IsRectTransform(const Object* object)
{
    return object != nullptr && object->IsDerivedFromClassID(UI::RectTransform::kClassID);
}

// The avatar skeleton node whose ID is `path`, -1 when none.
SInt32 NodeOfPath(const torvane::AvatarConstant& avatar, UInt32 path)
{
    return avatar.m_AvatarSkeleton.IsNull() ? -1 : torvane::FindSkeletonNode(*avatar.m_AvatarSkeleton, path);
}

void PoseValue(const torvane::math::xform& x, UInt32 attribute, float out[4])
{
    // All four lanes are copied whatever the attribute. For positions and scales out[3] is then
    // just the w lane, which CountTransformsToWrite does not compare because it stops at the
    // attribute's width.
    const torvane::math::float4& v = attribute == kTransformAttributePosition ? x.t : attribute == kTransformAttributeRotation ? x.q : x.s;
    out[0] = v.x, out[1] = v.y, out[2] = v.z, out[3] = v.w;
}

// Per exposed transform: whether a scale binding animates its node or an
// ancestor (a node the human pose drives breaks the chain).
std::vector<bool> ExposedScaleAnimated(const ClipBindingSet& set, const torvane::AvatarConstant& avatar, const AvatarTransformBinding& exposed)
{
    const UInt32 nodeCount = avatar.GetAvatarNodeCount();
    std::vector<bool> marked(nodeCount, false);
    // All scale bindings count here, including constant ones that the binding may have dropped
    // from the written range.
    for (UInt32 i = 0; i < set.transformBindingCount; ++i)
    {
        const SInt32 node = NodeOfPath(avatar, set.transformBindings[i].path);
        if (set.transformBindings[i].attribute == kTransformAttributeScale && node >= 0)
            marked[node] = true;
    }
    const bool humanoid = avatar.IsHuman();
    // A single pass in index order is enough as long as a parent has a lower index than its
    // children, since its mark must be final when they read it. In a chain 0-1-2-3 with scale
    // bound on 1 and node 2 human, 1 stays marked, 2 is cleared, and 3 inherits the cleared mark.
    // Node 0 keeps whatever its own binding gave it.
    for (UInt32 node = 1; node < nodeCount; ++node)
    {
        const SInt32 parent = avatar.m_AvatarSkeleton->m_Node[node].m_ParentId;
        if (IsHumanNode(avatar, humanoid, SInt32(node)))
            marked[node] = false;
        else if (parent >= 0 && UInt32(parent) < nodeCount)
            marked[node] = marked[node] || marked[parent];
    }
    std::vector<bool> result;
    // One result per exposed transform, in the same order, so both lists can be read with one
    // index. A record without a valid skeleton node gives false rather than being left out.
    for (const AvatarTransformBinding::ExposedTransform& record : exposed.GetExposedTransforms())
        result.push_back(record.nameIndex >= 0 && UInt32(record.nameIndex) < nodeCount && marked[record.nameIndex]);
    return result;
}

// Whether a layer's skeleton mask lets the avatar's root motion bone
// through: an empty mask does, otherwise an element of the bone's ID with
// a weight above 0.
bool MaskHasRootMotionBone(const torvane::LayerConstant& layer, const torvane::AvatarConstant& avatar)
{
    if (layer.m_SkeletonMask.IsNull() || layer.m_SkeletonMask->m_Data.size() == 0)
        return true;
    // With a non-empty mask, an avatar that has no usable root motion bone gets false: there is no
    // ID that an element could match.
    const SInt32 bone = avatar.m_RootMotionBoneIndex;
    if (avatar.m_AvatarSkeleton.IsNull() || bone < 0 || UInt32(bone) >= avatar.m_AvatarSkeleton->m_ID.size())
        return false;
    const UInt32 id = avatar.m_AvatarSkeleton->m_ID[bone];
    for (const torvane::SkeletonMaskElement& element : layer.m_SkeletonMask->m_Data)
        if (element.m_PathHash == id && element.m_Weight > 0.0f)
            return true;
    return false;
}

// Tells each object whose fields a write changed, once, after its last one.
class ChangedObjects
{
public:
    // Only consecutive calls for the same object are merged. A, A, B notifies A when B arrives and
    // leaves B to the destructor; A, B, A would notify A twice. Targets of one object should
    // therefore be adjacent in the target list.
    void Changed(Object* object)
    {
        if (m_Last != nullptr && m_Last != object)
            m_Last->AwakeAfterLoad(kAwakeFromAnimation);
        m_Last = object;
    }
    // The last object has no successor to trigger its notification, so it is sent when the writing
    // method's scope ends.
    ~ChangedObjects()
    {
        if (m_Last != nullptr)
            m_Last->AwakeAfterLoad(kAwakeFromAnimation);
    }

private:
    Object* m_Last = nullptr;
};
} // namespace animatorbinding

// Returns the length of the leading run of bindings that must be written. Animated bindings come
// first and always count; behind them the count reaches up to the last constant that differs from
// the current value. With 5 animated bindings out of 8 and only binding 6 differing, the result is
// 7: binding 5 stays although it is equal, and binding 7 is dropped. Cutting only the tail keeps
// all value indices in front of it unchanged.
UInt32 AnimatorBindingConstant::CountTransformsToWrite(const ClipBindingSet& set, const CurrentTransformValue& current)
{
    UInt32 count = set.animatedTransformCount;
    UInt32 offset = 0;
    for (UInt32 i = set.animatedTransformCount; i < set.transformBindingCount; ++i)
    {
        const UInt32 attribute = set.transformBindings[i].attribute;
        const UInt32 width = animatorbinding::ValueWidth(attribute);
        // Constants are packed back to back, so the offset must advance for skipped bindings too.
        // A position, a rotation and a scale start at 0, 3 and 7, and the next constant at 10.
        const float* constant = set.constantValues + offset;
        // Other transform attributes store one constant each.
        offset += width == 0 ? 1 : width;
        float value[4];
        // A binding without a current value, such as one with no target, has nothing to differ
        // from and never extends the count by itself.
        if (width == 0 || !current(i, value))
            continue;
        // Components are compared one by one, so a rotation stored as -q differs from q although
        // both turn the same way; that only costs a write. The break leaves this inner loop alone,
        // since a later binding can still raise the count.
        for (UInt32 k = 0; k < width; ++k)
            if (std::fabs(constant[k] - value[k]) > kConstantTolerance)
            {
                count = i + 1;
                break;
            }
    }
    return count;
}

// Binds to the Transforms below `root`. Each binding is looked up by path hash, the constant tail
// is cut, and the kept bindings become targets and merged pose writes. The record comes from
// `allocator`, as do its value arrays, so Destroy must be given the same one.
AnimatorBindingConstant* AnimatorBindingConstant::BindHierarchy(const ClipBindingSet& set, Transform& root,
                                                                const torvane::AvatarConstant& avatar,
                                                                const torvane::ControllerConstant* controller,
                                                                bool allowConstantOptimisation, torvane::memory::Allocator& allocator)
{
    auto* constant = torvane::memory::NewRecord<AnimatorBindingConstant>(allocator);
    std::vector<TransformPathEntry> walk;
    CollectTransformPaths(root, avatar, true, walk);
    const bool humanoid = avatar.IsHuman();
    // Two parallel lists are needed because a human-driven transform has a node but no write
    // target: its values still map to the skeleton, yet are not stored into the scene.
    std::vector<Transform*> bound(set.transformBindingCount, nullptr);
    std::vector<SInt32> nodes(set.transformBindingCount, -1);
    for (UInt32 i = 0; i < set.transformBindingCount; ++i)
    {
        const TransformPathEntry* found = animatorbinding::FindPath(walk, set.transformBindings[i].path);
        if (found == nullptr)
            continue;
        nodes[i] = found->nodeIndex;
        // A transform the human pose drives is not written by curves.
        if (!animatorbinding::IsHumanNode(avatar, humanoid, found->nodeIndex))
            bound[i] = found->transform;
    }
    // Returning false for an unbound transform tells CountTransformsToWrite to ignore its
    // constant, so bindings without a target can be dropped from the tail.
    const auto sceneValue = [&](UInt32 i, float value[4]) {
        if (bound[i] == nullptr)
            return false;
        animatorbinding::CurrentValue(*bound[i], set.transformBindings[i].attribute, value);
        return true;
    };
    const UInt32 kept = allowConstantOptimisation ? CountTransformsToWrite(set, sceneValue) : set.transformBindingCount;
    // Also true when the set has no constant transform bindings at all, because the kept count
    // then equals the animated count.
    constant->m_AllConstantsSkipped = allowConstantOptimisation && kept == set.animatedTransformCount;
    // The root counts even if no curve is bound to it. One RectTransform among the root and the
    // bound transforms switches the whole record to the threshold setters.
    constant->m_HasRectTransform = animatorbinding::IsRectTransform(&root);
    SInt32 running[3] = {0, 0, 0};
    PoseWriteEntries latestEntries;
    for (UInt32 i = 0; i < kept; ++i)
    {
        const UInt32 attribute = set.transformBindings[i].attribute;
        GenericCurveTarget target;
        // The attribute is stored as the kind even when the target is null, so that
        // ReadTransformDefaults can recount the value indices from this list alone.
        target.kind = SInt32(attribute);
        target.targetObject = bound[i];
        constant->m_TransformTargets.push_back(target);
        if (animatorbinding::ValueWidth(attribute) == 0)
            continue;
        // Index into this attribute's own value array. Bindings position, rotation, position get
        // the indices 0, 0 and 1.
        SInt32& index = running[attribute - 1];
        if (bound[i] != nullptr)
        {
            constant->AddTransformWrite(*bound[i], attribute, index, latestEntries);
            constant->m_TransformChannelMask |= attribute == kTransformAttributeScale ? 3u | 8u : 3u;
            constant->m_HasRectTransform = constant->m_HasRectTransform || animatorbinding::IsRectTransform(bound[i]);
            // The root's index is remembered separately because WriteRootTransform writes the root
            // on its own, partly depending on root motion. If the root is bound twice for one
            // attribute, the later index stays.
            if (bound[i] == &root)
                constant->m_RootIndex[attribute - 1] = index;
        }
        // Advances for unbound transforms too, as the value array holds a slot for each such
        // binding; skipping it would shift every later target onto a wrong value.
        ++index;
    }
    // Must run after the last AddTransformWrite, because the slot-order lists are derived from the
    // complete pose writes.
    constant->FindSlotOrder();
    constant->BindValueTargets(set, [&](UInt32 path) {
        const TransformPathEntry* found = animatorbinding::FindPath(walk, path);
        return found ? found->transform : nullptr;
    });
    constant->CompleteBinding(set, avatar, controller, nodes, kept, allocator);
    return constant;
}

// Binds to the avatar's skeleton nodes instead of scene Transforms. No transform targets or pose
// writes are added, so WriteTransforms has nothing to store for such a record; transform values
// are found through m_Workspace.nodeValueIndices. Float and object reference curves still bind to
// objects below the root.
AnimatorBindingConstant* AnimatorBindingConstant::BindOptimized(const ClipBindingSet& set, Transform& root,
                                                                const torvane::AvatarConstant& avatar,
                                                                const torvane::ControllerConstant* controller,
                                                                const AvatarTransformBinding& exposed, bool allowConstantOptimisation,
                                                                torvane::memory::Allocator& allocator)
{
    auto* constant = torvane::memory::NewRecord<AnimatorBindingConstant>(allocator);
    constant->m_FullHierarchy = false;
    std::vector<TransformPathEntry> walk;
    CollectTransformPaths(root, avatar, false, walk);
    std::vector<SInt32> nodes(set.transformBindingCount, -1);
    for (UInt32 i = 0; i < set.transformBindingCount; ++i)
        nodes[i] = animatorbinding::NodeOfPath(avatar, set.transformBindings[i].path);
    const torvane::SkeletonPose* pose = avatar.m_AvatarSkeletonPose.IsNull() ? nullptr : avatar.m_AvatarSkeletonPose.Get();
    // Constants are compared with the avatar's skeleton pose, since a node may have no Transform
    // to read. A missing pose or node gives false, and the constant then does not extend the kept
    // range.
    const auto poseValue = [&](UInt32 i, float value[4]) {
        if (pose == nullptr || nodes[i] < 0 || UInt32(nodes[i]) >= pose->m_X.size())
            return false;
        animatorbinding::PoseValue(pose->m_X[nodes[i]], set.transformBindings[i].attribute, value);
        return true;
    };
    const UInt32 kept = allowConstantOptimisation ? CountTransformsToWrite(set, poseValue) : set.transformBindingCount;
    constant->m_AllConstantsSkipped = allowConstantOptimisation && kept == set.animatedTransformCount;
    constant->m_HasRectTransform = animatorbinding::IsRectTransform(&root);
    // The path is first turned into a skeleton node and then into the walked Transform standing
    // for that node.
    constant->BindValueTargets(set, [&](UInt32 path) -> Transform* {
        const SInt32 node = animatorbinding::NodeOfPath(avatar, path);
        for (const TransformPathEntry& entry : walk)
            if (node >= 0 && entry.nodeIndex == node)
                return entry.transform;
        return nullptr;
    });
    constant->m_ExposedScaleAnimated = animatorbinding::ExposedScaleAnimated(set, avatar, exposed);
    constant->CompleteBinding(set, avatar, controller, nodes, kept, allocator);
    return constant;
}

// Common end of both binding paths, and its order matters: MapSkeletonNodes needs the workspace's
// avatar, ReadDefaultValues needs the node indices and the default arrays, and WatchTargets needs
// the finished target lists.
void AnimatorBindingConstant::CompleteBinding(const ClipBindingSet& set, const torvane::AvatarConstant& avatar,
                                              const torvane::ControllerConstant* controller, std::vector<SInt32>& bindingNodes,
                                              UInt32 keptTransforms, torvane::memory::Allocator& allocator)
{
    // Cuts the node list to the kept bindings, so that MapSkeletonNodes hands out no index for a
    // value that CreateWorkspace leaves out of the arrays.
    bindingNodes.resize(keptTransforms);
    CreateWorkspace(set, avatar, controller, keptTransforms, allocator);
    MapSkeletonNodes(set, bindingNodes);
    WatchTargets();
    ReadDefaultValues(set);
}

// Both lists get one entry per binding even if its path resolves to nothing. Such an entry stays
// default-constructed, so index i still means binding i and value i when reading and writing.
void AnimatorBindingConstant::BindValueTargets(const ClipBindingSet& set, const std::function<Transform*(UInt32 path)>& transformOfPath)
{
    PropertyBindingCache& cache = *GetPropertyBindingCache();
    m_FloatTargets.resize(set.floatBindingCount);
    for (UInt32 i = 0; i < set.floatBindingCount; ++i)
        if (Transform* transform = transformOfPath(set.floatBindings[i].path))
            cache.BindValue(set.floatBindings[i], *transform, m_FloatTargets[i]);
    m_ObjectReferenceTargets.resize(set.objectReferenceBindingCount);
    for (UInt32 i = 0; i < set.objectReferenceBindingCount; ++i)
        if (Transform* transform = transformOfPath(set.objectReferenceBindings[i].path))
            cache.BindObjectReference(set.objectReferenceBindings[i], *transform, m_ObjectReferenceTargets[i]);
}

void AnimatorBindingConstant::CreateWorkspace(const ClipBindingSet& set, const torvane::AvatarConstant& avatar,
                                              const torvane::ControllerConstant* controller, UInt32 keptTransforms,
                                              torvane::memory::Allocator& allocator)
{
    AnimatorEvaluationWorkspace& workspace = m_Workspace;
    workspace.avatar = &avatar;
    workspace.controller = controller;
    workspace.clipSet = set.clipSet;
    if (set.clipSet != nullptr && set.clipSet->values != nullptr)
    {
        // The transform values come last, in binding order: the dropped
        // constant bindings are the tail.
        UInt32 dropped = 0;
        // Only bindings with a width have a transform value to drop. If the tail holds a position,
        // a scale and one other attribute, 2 values go, and 10 values become 8.
        for (UInt32 i = keptTransforms; i < set.transformBindingCount; ++i)
            dropped += animatorbinding::ValueWidth(set.transformBindings[i].attribute) != 0 ? 1 : 0;
        const torvane::ValueArrayConstant& all = *set.clipSet->values;
        // The min keeps the unsigned subtraction from wrapping: 5 dropped out of 3 gives 0 rather
        // than a huge count.
        const UInt32 count = all.m_ValueArray.size() - std::min<UInt32>(dropped, all.m_ValueArray.size());
        workspace.values = torvane::CloneValueArrayConstant(all, count, allocator);
        workspace.defaultValues = workspace.values ? torvane::CreateValueArray(*workspace.values, allocator) : nullptr;
        if (const torvane::ValueArray* defaults = workspace.defaultValues)
            workspace.valueCounts = {defaults->m_BoolValues.size(),     defaults->m_IntValues.size(),
                                     defaults->m_FloatValues.size(),    defaults->m_PositionValues.size(),
                                     defaults->m_QuaternionValues.size(), defaults->m_ScaleValues.size()};
    }
    // One flag per layer in the controller's layer order; without a controller the list gains no
    // entries.
    if (controller != nullptr)
        for (const auto& layer : controller->m_LayerArray)
            workspace.layerHasRootMotionBone.push_back(animatorbinding::MaskHasRootMotionBone(*layer, avatar));
}

void AnimatorBindingConstant::MapSkeletonNodes(const ClipBindingSet& set, const std::vector<SInt32>& bindingNodes)
{
    auto& indices = m_Workspace.nodeValueIndices;
    // -1 means that no kept binding supplies this part of the node. The three columns are
    // position, rotation and scale, which ReadSkeletonDefaults relies on.
    indices.assign(m_Workspace.avatar->GetAvatarNodeCount(), {-1, -1, -1});
    SInt32 running[3] = {0, 0, 0};
    for (UInt32 i = 0; i < bindingNodes.size(); ++i)
    {
        const UInt32 attribute = set.transformBindings[i].attribute;
        if (animatorbinding::ValueWidth(attribute) == 0)
            continue;
        // The count advances before the node is checked, in step with the numbering in
        // BindHierarchy, so a binding without a node still uses up its slot. If two bindings name
        // the same node and attribute, the later index replaces the earlier one.
        const SInt32 index = running[attribute - 1]++;
        if (bindingNodes[i] >= 0 && UInt32(bindingNodes[i]) < indices.size())
            indices[bindingNodes[i]][attribute - 1] = index;
    }
}

void AnimatorBindingConstant::WatchTargets()
{
    // An object can appear in several lists or many times in one; Watch takes care of repeats and
    // of null targets.
    for (const auto* targets : {&m_TransformTargets, &m_FloatTargets, &m_ObjectReferenceTargets})
        for (const GenericCurveTarget& target : *targets)
            Watch(target.targetObject);
}

// Fills the default arrays with what the targets hold at binding time. Unbound entries keep the
// value CreateValueArray gave them. Without a clip set or its values there are no arrays and
// nothing is read.
void AnimatorBindingConstant::ReadDefaultValues(const ClipBindingSet& set)
{
    if (m_Workspace.defaultValues == nullptr)
        return;
    torvane::ValueArray& defaults = *m_Workspace.defaultValues;
    if (m_FullHierarchy)
        ReadTransformDefaults(defaults);
    else
        ReadSkeletonDefaults(defaults);
    for (UInt32 i = 0; i < m_FloatTargets.size() && i < defaults.m_FloatValues.size(); ++i)
        if (m_FloatTargets[i].kind != kTargetUnbound)
            defaults.m_FloatValues[i] = m_FloatTargets[i].ReadFloat();
    // Object references live in the int array, at the index of their binding.
    for (UInt32 i = 0; i < m_ObjectReferenceTargets.size() && i < defaults.m_IntValues.size(); ++i)
        if (m_ObjectReferenceTargets[i].kind != kTargetUnbound)
            defaults.m_IntValues[i] = m_ObjectReferenceTargets[i].ReadObjectReference();
    // A controller parameter that a float curve drives starts at its own default.
    const torvane::ControllerConstant* controller = m_Workspace.controller;
    if (controller == nullptr || set.clipSet == nullptr || controller->m_Values.IsNull() || controller->m_DefaultValues.IsNull())
        return;
    const auto& parameters = controller->m_Values->m_ValueArray;
    const torvane::ValueArray& parameterDefaults = *controller->m_DefaultValues;
    for (UInt32 p = 0; p < set.clipSet->parameterCount && p < parameters.size(); ++p)
    {
        // The slot is a float binding index, negative when no float curve drives the parameter.
        // This runs after the targets were read, so the parameter's default replaces it: with slot
        // 5 and m_Index 1, float default 5 becomes parameter default 1. Parameters that are not
        // floats are passed over.
        const SInt32 slot = set.clipSet->parameterToFloatBinding[p];
        const torvane::ValueConstant& parameter = parameters[p];
        if (slot >= 0 && UInt32(slot) < defaults.m_FloatValues.size() && parameter.m_Type == torvane::kFloatType &&
            parameter.m_Index < parameterDefaults.m_FloatValues.size())
            defaults.m_FloatValues[slot] = parameterDefaults.m_FloatValues[parameter.m_Index];
    }
}

void AnimatorBindingConstant::ReadTransformDefaults(torvane::ValueArray& defaults) const
{
    SInt32 running[3] = {0, 0, 0};
    for (const GenericCurveTarget& target : m_TransformTargets)
    {
        const UInt32 attribute = UInt32(target.kind);
        if (animatorbinding::ValueWidth(attribute) == 0)
            continue;
        // Counted before the null test: with positions bound for A, nothing and B, B's value must
        // land at index 2, not 1.
        const UInt32 index = UInt32(running[attribute - 1]++);
        const auto* transform = static_cast<const Transform*>(target.targetObject);
        if (transform == nullptr)
            continue;
        float value[4];
        animatorbinding::CurrentValue(*transform, attribute, value);
        auto& array = attribute == kTransformAttributePosition   ? defaults.m_PositionValues
                      : attribute == kTransformAttributeRotation ? defaults.m_QuaternionValues
                                                                 : defaults.m_ScaleValues;
        // Positions carry w 0, scales w 1, as the runtime's defaults do.
        const float w = attribute == kTransformAttributeRotation ? value[3] : attribute == kTransformAttributeScale ? 1.0f : 0.0f;
        if (index < array.size())
            array[index] = {value[0], value[1], value[2], w};
    }
}

// Counterpart of ReadTransformDefaults for records without Transform targets. It goes by node
// rather than by binding, using the indices from MapSkeletonNodes, so it must run after that.
void AnimatorBindingConstant::ReadSkeletonDefaults(torvane::ValueArray& defaults) const
{
    const torvane::AvatarConstant& avatar = *m_Workspace.avatar;
    if (avatar.m_DefaultPose.IsNull())
        return;
    const auto& pose = avatar.m_DefaultPose->m_X;
    const auto& indices = m_Workspace.nodeValueIndices;
    for (UInt32 node = 0; node < indices.size() && node < pose.size(); ++node)
    {
        const SInt32 position = indices[node][0], rotation = indices[node][1], scale = indices[node][2];
        if (position >= 0 && UInt32(position) < defaults.m_PositionValues.size())
            defaults.m_PositionValues[position] = pose[node].t;
        if (rotation >= 0 && UInt32(rotation) < defaults.m_QuaternionValues.size())
            defaults.m_QuaternionValues[rotation] = pose[node].q;
        if (scale >= 0 && UInt32(scale) < defaults.m_ScaleValues.size())
            defaults.m_ScaleValues[scale] = pose[node].s;
    }
}

// Registers at most once per object, which is what lets Destroy remove exactly one event for each
// entry of m_Watched.
void AnimatorBindingConstant::Watch(Object* object)
{
    if (object != nullptr && std::find(m_Watched.begin(), m_Watched.end(), object) == m_Watched.end())
    {
        object->AddEvent(OnTargetDestroyed, this);
        m_Watched.push_back(object);
    }
}

void AnimatorBindingConstant::Destroy(AnimatorBindingConstant* constant, torvane::memory::Allocator& allocator)
{
    if (constant == nullptr)
        return;
    // The events carry the record as user data, so they must be removed before its memory goes;
    // otherwise a later destruction of a target would call into freed memory.
    for (Object* object : constant->m_Watched)
        object->RemoveEvent(OnTargetDestroyed, constant);
    torvane::DestroyValueArray(constant->m_Workspace.defaultValues, allocator);
    torvane::DestroyValueArrayConstant(constant->m_Workspace.values, allocator);
    // The record lives in allocator memory, so its destructor is called by hand and the memory
    // returned afterwards. The value arrays go first, while the workspace pointers can still be
    // read.
    constant->~AnimatorBindingConstant();
    allocator.Deallocate(constant);
}

// Callback for any event of a watched object; only the coming destruction matters. It must remove
// each raw pointer to the sender, as the write methods follow them without checking.
void AnimatorBindingConstant::OnTargetDestroyed(void* userData, Object* sender, int event)
{
    if (event != kObjectEventWillDestroy)
        return;
    auto& constant = *static_cast<AnimatorBindingConstant*>(userData);
    // A transform target keeps its kind: the running value indices count it.
    for (GenericCurveTarget& target : constant.m_TransformTargets)
        if (target.targetObject == sender)
            target.targetObject = nullptr;
    auto forget = [sender](auto& writes) {
        writes.erase(std::remove_if(writes.begin(), writes.end(), [&](const auto& write) { return write.transform == sender; }),
                     writes.end());
    };
    forget(constant.m_PoseWrites);
    forget(constant.m_ScaleWrites);
    // The slot-order lists hold pointers of their own and have to be rebuilt. If entry 1 of 3 went
    // away, the former entry 2 now sits at position 1 but still uses value 2, so the order no
    // longer holds and writing falls back to m_PoseWrites. Losing the last entry keeps it.
    constant.FindSlotOrder();
    for (auto* targets : {&constant.m_FloatTargets, &constant.m_ObjectReferenceTargets})
        for (GenericCurveTarget& target : *targets)
            if (target.targetObject == sender)
                target = GenericCurveTarget{};
    auto& watched = constant.m_Watched;
    // The object leaves the watch list too, or Destroy would call RemoveEvent on a dead object.
    watched.erase(std::remove(watched.begin(), watched.end(), sender), watched.end());
}

// Inline: the pose write calls it for every bound transform value.
inline void AnimatorBindingConstant::WriteTarget(Transform& transform, UInt32 attribute, const torvane::ValueArray& values,
                                                 SInt32 index) const
{
    // UI layouts are written through the threshold setters, so that an
    // unchanged one is not marked dirty; other transforms are stored as is.
    if (attribute == kTransformAttributePosition)
    {
        // The index is not checked: it must come from the binding and the array must hold at least
        // the kept bindings' values.
        const Vector3f position = PoseVector(values.m_PositionValues[index]);
        m_HasRectTransform ? transform.SetLocalPositionDeferred(position) : transform.SetLocalPositionPending(position);
    }
    else if (attribute == kTransformAttributeRotation)
    {
        const Quaternionf rotation = PoseRotation(values.m_QuaternionValues[index]);
        m_HasRectTransform ? transform.SetLocalRotationDeferred(rotation) : transform.SetLocalRotationPending(rotation);
    }
    else
    {
        const Vector3f scale = PoseVector(values.m_ScaleValues[index]);
        m_HasRectTransform ? transform.SetLocalScaleDeferred(scale) : transform.SetLocalScalePending(scale);
    }
}

// `values` must hold a float for each entry of m_FloatTargets. Where WriteFloat returns false, the
// target gets neither a pending bit nor a notification.
void AnimatorBindingConstant::WriteFloats(const torvane::ValueArray& values) const
{
    animatorbinding::ChangedObjects changed;
    for (size_t i = 0; i < m_FloatTargets.size(); ++i)
    {
        const GenericCurveTarget& target = m_FloatTargets[i];
        if (target.kind == kTargetUnbound || !target.WriteFloat(values.m_FloatValues[i]))
            continue;
        // The position bit is set before Changed takes the object, so it is already pending when
        // the object's own notification goes out.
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

// Stores poses first and scales after them, leaving out `excluded`, which callers use for the root
// that WriteRootTransform handles. Nothing is flushed here.
void AnimatorBindingConstant::WriteTransforms(const torvane::ValueArray& values, const Transform* excluded) const
{
    if (m_HasRectTransform)
        WritePoses<true>(values, excluded);
    else
        WritePoses<false>(values, excluded);
    for (const ScaleWrite& write : m_ScaleWrites)
        if (write.transform != excluded)
            WriteTarget(*write.transform, kTransformAttributeScale, values, write.scale);
}

template<bool kThresholdSetters>
void AnimatorBindingConstant::WritePoses(const torvane::ValueArray& values, const Transform* excluded) const
{
    // The kept records serve only the pending setters; the threshold setters have to go through
    // the Transform itself, so they take one of the two paths below.
    if (!kThresholdSetters && !m_SlotOrderRecords.empty())
    {
        WriteSlotOrderRecords<false>(values, excluded);
        return;
    }
    if (!m_SlotOrderTransforms.empty())
    {
        Transform* const* transforms = m_SlotOrderTransforms.data();
        WritePoseEntries<kThresholdSetters, true>(
            m_SlotOrderTransforms.size(),
            [transforms](size_t k) { return PoseWrite{transforms[k], SInt32(k), SInt32(k)}; }, values, excluded);
        return;
    }
    // The general path: entries may lack a position or a rotation, marked by -1, and may use
    // arbitrary value indices.
    const PoseWrite* const writes = m_PoseWrites.data();
    WritePoseEntries<kThresholdSetters, false>(m_PoseWrites.size(), [writes](size_t k) { return writes[k]; }, values,
                                               excluded);
}

// The positions and rotations as WriteTarget stores them, with what every
// entry would read again (the setter kind, the value arrays: the stores
// into the transforms might alias them for all the compiler knows) read
// once.
template<bool kThresholdSetters, bool kEveryEntryBoth, class Entry>
void AnimatorBindingConstant::WritePoseEntries(size_t count, Entry entry, const torvane::ValueArray& values,
                                               const Transform* excluded) const
{
    const torvane::math::float4* const positions = values.m_PositionValues.data();
    const torvane::math::float4* const rotations = values.m_QuaternionValues.data();
    for (size_t k = 0; k < count; ++k)
    {
        const PoseWrite write = entry(k);
        Transform& transform = *write.transform;
        if (&transform == excluded)
            continue;
        // With kEveryEntryBoth the test is settled at compile time. It may only be set when every
        // entry has both indices, since a -1 would then read in front of the array.
        if (kEveryEntryBoth || write.position >= 0)
        {
            const Vector3f position = PoseVector(positions[write.position]);
            kThresholdSetters ? transform.SetLocalPositionDeferred(position) : transform.SetLocalPositionPending(position);
        }
        if (kEveryEntryBoth || write.rotation >= 0)
        {
            const Quaternionf rotation = PoseRotation(rotations[write.rotation]);
            kThresholdSetters ? transform.SetLocalRotationDeferred(rotation) : transform.SetLocalRotationPending(rotation);
        }
    }
}

// WritePoseEntries' pending stores for a list in slot order, through the
// kept records: the transforms are not read, nor their records' addresses
// worked out. The rotations are made four at a time (PoseRotations), the
// rest one by one. With kNotifyQuietly each written transform is then
// notified as the silent flush would (its pending bits and cache cleared).
template<bool kNotifyQuietly>
void AnimatorBindingConstant::WriteSlotOrderRecords(const torvane::ValueArray& values, const Transform* excluded) const
{
    auto write = [](TransformPose& record, const Vector3f& position, const Quaternionf& rotation) {
        Transform::SetLocalPosePending(record, position, rotation);
        if (kNotifyQuietly)
            quietnotification::Notify(record);
    };
    const torvane::math::float4* const positions = values.m_PositionValues.data();
    const torvane::math::float4* const rotations = values.m_QuaternionValues.data();
    // Records are compared instead of Transforms so that the loop need not touch the latter. Null
    // matches no record, so nothing is excluded then.
    const TransformPose* const excludedRecord = excluded != nullptr ? &excluded->GetPoseRecord() : nullptr;
    const size_t count = m_SlotOrderRecords.size();
    m_SlotOrderRecords.WithRecordAt([&](auto recordAt) {
        size_t k = 0;
        // Ten records take two rounds of four (0 to 7), and the loop below handles 8 and 9. An
        // excluded record still has its rotation computed with its group; only the store is left
        // out.
        for (; k + 4 <= count; k += 4)
        {
            const __m128 lanes[4] = {torvane::math::Load(rotations[k]), torvane::math::Load(rotations[k + 1]),
                                    torvane::math::Load(rotations[k + 2]), torvane::math::Load(rotations[k + 3])};
            __m128 poses[4];
            PoseRotations(lanes, poses);
#pragma GCC unroll 4
            for (size_t i = 0; i < 4; ++i)
                if (TransformPose* record = recordAt(k + i); record != excludedRecord)
                    write(*record, PoseVector(positions[k + i]), PoseRotation(poses[i]));
        }
        for (; k < count; ++k)
            if (TransformPose* record = recordAt(k); record != excludedRecord)
                write(*record, PoseVector(positions[k]), PoseRotation(rotations[k]));
    });
}

// Writes every bound transform but the root, and returns whether the resulting changes were also
// flushed. The values are stored in either case; on false the change bits are still pending and
// the caller has to flush them.
bool AnimatorBindingConstant::WriteTransformsAndFlushIfSilent(const torvane::ValueArray& values, Transform& root) const
{
    // The combined write and notification covers just one layout: pending setters, no scales,
    // entries in slot order, and the written transforms being exactly the root's childless
    // children. Anything else takes the two separate steps.
    if (m_HasRectTransform || !m_ScaleWrites.empty() || m_SlotOrderRecords.empty() || !SlotOrderIsLeavesOf(root))
    {
        WriteTransforms(values, &root);
        return root.FlushPendingChangesIfSilent(nullptr);
    }
    // The flush's rule: a root with pending bits is notified, and with it
    // every transform below; otherwise each child with pending bits is, so
    // here every bone, written. The write changes no bit the rule reads
    // (listeners, parent and sibling-order changes), so it is asked first
    // and a quiet hierarchy's bones are notified as they are written.
    TransformPose& rootPose = root.GetPoseRecord();
    const bool rootNotified = rootPose.pendingChanges != 0;
    // A root without pending bits is not notified, so its listeners have no say. The bones are all
    // tested below, because each of them is about to be written.
    bool someoneLoud = rootNotified && !quietnotification::IsQuiet(rootPose);
    const size_t count = m_SlotOrderRecords.size();
    m_SlotOrderRecords.WithRecordAt([&](auto recordAt) {
        for (size_t k = 0; k < count; ++k)
            someoneLoud |= !quietnotification::IsQuiet(*recordAt(k));
    });
    if (someoneLoud)
    {
        // Once anyone is loud, no bone may be notified quietly, not even a quiet one, so all bits
        // are left for the caller's flush.
        WriteSlotOrderRecords<false>(values, &root);
        return false;
    }
    WriteSlotOrderRecords<true>(values, &root);
    // The bones were notified during the write, so only the root is left, and only if it had
    // pending bits before.
    if (rootNotified)
        quietnotification::Notify(rootPose);
    return true;
}

// Tells whether the written transforms are exactly the children of `root` and have no children
// themselves. The answer is cached per root and hierarchy structure version, so the lists are
// sorted again only after a structural change, another root or a new write list.
bool AnimatorBindingConstant::SlotOrderIsLeavesOf(const Transform& root) const
{
    const uint64_t version = Kyvex::GetHierarchyStructureVersion();
    if (m_LeavesVersion == version && m_LeavesRoot == &root)
        return m_SlotOrderIsLeaves;
    // A child list holds each child once, so equal sorted lists hold the
    // same transforms.
    std::vector<const Transform*> children(root.GetChildren().begin(), root.GetChildren().end());
    std::vector<const Transform*> written(m_SlotOrderTransforms.begin(), m_SlotOrderTransforms.end());
    // Sorting by address makes the comparison independent of order. A transform written twice is
    // caught as well: A, A does not equal the children A, B.
    std::sort(children.begin(), children.end());
    std::sort(written.begin(), written.end());
    // Childless transforms are required because a change to a bone would also concern those below
    // it, which the combined write never visits.
    m_SlotOrderIsLeaves = children == written &&
                          std::none_of(written.begin(), written.end(), [](const Transform* t) { return t->HasChildren(); });
    m_LeavesRoot = &root;
    m_LeavesVersion = version;
    return m_SlotOrderIsLeaves;
}

// Merges the position and rotation of one transform into a single entry. A second binding of the
// same kind opens a new entry, so the later value is still written last: position 0, rotation 0
// and position 1 on A give {A, 0, 0} and {A, 1, -1}, and a following rotation 1 fills the second
// one. Scales are kept in a list of their own.
void AnimatorBindingConstant::AddTransformWrite(Transform& transform, UInt32 attribute, SInt32 index,
                                                PoseWriteEntries& latestEntries)
{
    if (attribute == kTransformAttributeScale)
    {
        m_ScaleWrites.push_back({&transform, index});
        return;
    }
    const bool position = attribute == kTransformAttributePosition;
    const auto latest = latestEntries.find(&transform);
    if (latest != latestEntries.end())
    {
        PoseWrite& write = m_PoseWrites[latest->second];
        SInt32& slot = position ? write.position : write.rotation;
        if (slot == -1)
        {
            slot = index;
            return;
        }
    }
    // An index is stored, not a pointer, because push_back can move the entries.
    latestEntries[&transform] = m_PoseWrites.size();
    m_PoseWrites.push_back({&transform, position ? index : -1, position ? -1 : index});
}

// Fills the fast lists if entry k uses position k and rotation k throughout; otherwise they stay
// empty. Positions of A and B followed by their rotations qualify, while an unbound position
// between A and B gives B index 2 at entry 1 and does not. It must be called after each change to
// m_PoseWrites.
void AnimatorBindingConstant::FindSlotOrder()
{
    m_SlotOrderTransforms.clear();
    m_SlotOrderRecords.Clear();
    // Drops the cached answer of SlotOrderIsLeavesOf. It was made for the old write list, and the
    // hierarchy version alone would not show that the list has changed.
    m_LeavesVersion = 0;
    for (size_t k = 0; k < m_PoseWrites.size(); ++k)
        if (m_PoseWrites[k].position != SInt32(k) || m_PoseWrites[k].rotation != SInt32(k))
            return;
    std::vector<TransformPose*> records;
    for (const PoseWrite& write : m_PoseWrites)
    {
        m_SlotOrderTransforms.push_back(write.transform);
        // The address is kept across writes, so the record must stay where it is until the lists
        // are rebuilt.
        records.push_back(&write.transform->GetPoseRecord());
    }
    m_SlotOrderRecords.Assign(records);
}

// Whether WriteRootTransform would store a value into the root. With root motion only a scale
// curve counts, because position and rotation curves are then not written; without it any of the
// three is enough.
bool AnimatorBindingConstant::IsRootAnimated(bool applyRootMotion) const
{
    if (applyRootMotion || (GetRootPositionIndex() == -1 && GetRootRotationIndex() == -1))
        return GetRootScaleIndex() != -1;
    return true;
}

// Root motion takes over position and rotation, so their curves are skipped with it, but scale is
// written either way.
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
    // Flushes even if the root itself got no value, since transforms below it may hold pending
    // changes from WriteTransforms.
    FlushTransformChanges(root);
}

void FlushTransformChanges(Transform& transform)
{
    transform.FlushPendingChanges();
}
