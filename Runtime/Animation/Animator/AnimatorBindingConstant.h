#pragma once
// The scene targets of a controller's bindings in an Animator's hierarchy
// (transforms, float fields, object references), the evaluation workspace
// sized for the kept values, and the write-back.
//
// A full hierarchy binds each transform binding of the clip binding set by
// path hash to a transform (not to one a humanoid's pose drives). An
// optimized hierarchy has no transform targets: its values drive the
// skeleton pose, and only the exposed transforms follow it (with their
// scale where a scale binding animates their node or an ancestor). With the
// constant-clip optimisation, trailing constant bindings whose values the
// scene (or the avatar's skeleton pose) already holds within 1e-5 are
// dropped, so neither the evaluation nor the write touches them. The
// default values are read from the bound targets at binding time. Targets
// of a destroyed object become unbound; writes skip them.
//
// Ownership: the constant, the workspace's value constant and default
// values come from the allocator given to Bind* and go back with Destroy.
// The workspace keeps pointers to the avatar, the controller constant and
// the clip set: the owner rebinds when any of them changes.
// Threading: binding, destruction, the destroy callback, WriteFloats,
// WriteObjectReferences and WriteRootTransform on the main thread;
// WriteTransforms and WriteTransformsAndFlushIfSilent inside the Animator's
// write job, storing values and pending-change bits of its own transforms
// only (the latter also the kept child-list answer below), notifying nobody.
#include <array>
#include <functional>
#include <unordered_map>
#include <vector>

#include "Runtime/Animation/Animator/PoseRecordList.h"
#include "Runtime/Animation/Clips/ClipBindingSet.h"
#include "Runtime/Animation/Clips/PropertyBindingCache.h"
#include "Runtime/Animation/Runtime/Allocators.h"
#include "Runtime/Animation/Runtime/AvatarConstant.h"
#include "Runtime/Animation/Runtime/ValueArray.h"

class AvatarTransformBinding;
class Transform;
struct TransformPathEntry;
struct TransformPose;

struct AnimatorEvaluationWorkspace
{
    // The set's values without the dropped constant transform bindings, and
    // their defaults; null without a clip set.
    torvane::ValueArrayConstant* values = nullptr;
    torvane::ValueArray* defaultValues = nullptr;
    // Elements of each of the values' six arrays, in ValueArray's order.
    std::array<UInt32, 6> valueCounts{};
    // Per avatar skeleton node, the value index of its {position, rotation,
    // scale} among the kept values; -1 when none.
    std::vector<std::array<SInt32, 3>> nodeValueIndices;
    // Per controller layer: whether its skeleton mask lets the root motion
    // bone through (an empty mask does).
    std::vector<bool> layerHasRootMotionBone;
    const torvane::AvatarConstant* avatar = nullptr;
    const torvane::ControllerConstant* controller = nullptr;  // may be null
    const torvane::AnimationClipSet* clipSet = nullptr;
};

class AnimatorBindingConstant
{
public:
    static constexpr float kConstantTolerance = 1e-5f;

    // `controller` may be null (no layers, no parameter defaults).
    static AnimatorBindingConstant* BindHierarchy(const ClipBindingSet& set, Transform& root, const torvane::AvatarConstant& avatar,
                                                  const torvane::ControllerConstant* controller, bool allowConstantOptimisation,
                                                  torvane::memory::Allocator& allocator);
    // For an Animator without a transform hierarchy: `exposed` is its
    // avatar transform binding.
    static AnimatorBindingConstant* BindOptimized(const ClipBindingSet& set, Transform& root, const torvane::AvatarConstant& avatar,
                                                  const torvane::ControllerConstant* controller, const AvatarTransformBinding& exposed,
                                                  bool allowConstantOptimisation, torvane::memory::Allocator& allocator);
    // Stops watching the targets, then frees the workspace and the
    // constant; null is ignored.
    static void Destroy(AnimatorBindingConstant* constant, torvane::memory::Allocator& allocator);

    // The scene's current value of transform binding `binding` (3 or 4
    // floats); false when the binding has nothing to compare with.
    using CurrentTransformValue = std::function<bool(UInt32 binding, float value[4])>;
    // The transform bindings to keep: the animated ones, then the constant
    // ones up to the last whose value differs from the scene's.
    static UInt32 CountTransformsToWrite(const ClipBindingSet& set, const CurrentTransformValue& current);

    // Positions, normalised rotations and scales into the bound transforms
    // (per-kind running indices into `values`), except `excluded`. A change
    // sets the pending-change bit. Where a RectTransform is involved the
    // threshold setters leave values within 1e-5 untouched, so an unchanged
    // layout is not marked dirty.
    void WriteTransforms(const torvane::ValueArray& values, const Transform* excluded) const;
    // WriteTransforms(values, &root) then root.FlushPendingChangesIfSilent(nullptr),
    // with the same values, answer and changes. When the root's children
    // are the slot-order transforms, all of them leaves (the usual animated
    // hierarchy), the transforms the flush would notify are the root and
    // the written bones: they are checked through the records before the
    // write, which then leaves a quiet hierarchy's bones announced, without
    // a walk of the hierarchy or a second pass over the records.
    bool WriteTransformsAndFlushIfSilent(const torvane::ValueArray& values, Transform& root) const;
    // Float value i into float target i; each object whose fields changed
    // is told once per write (AwakeAfterLoad, mode 16) after its last
    // changed field, and a changed RectTransform is marked moved.
    void WriteFloats(const torvane::ValueArray& values) const;
    // The same for the object references, from int value i.
    void WriteObjectReferences(const torvane::ValueArray& values) const;
    // Whether the Animator's own transform is animated here: with root
    // motion applied (or without a bound root position and rotation) only
    // a bound root scale counts.
    bool IsRootAnimated(bool applyRootMotion) const;
    // The root's bound values (position and rotation only without root
    // motion), then the subtree's pending changes announced.
    void WriteRootTransform(const torvane::ValueArray& values, Transform& root, bool applyRootMotion) const;

    const std::vector<GenericCurveTarget>& GetTransformTargets() const { return m_TransformTargets; }
    const std::vector<GenericCurveTarget>& GetFloatTargets() const { return m_FloatTargets; }
    const std::vector<GenericCurveTarget>& GetObjectReferenceTargets() const { return m_ObjectReferenceTargets; }
    // Optimized hierarchy: per exposed transform of the avatar transform binding.
    const std::vector<bool>& GetExposedScaleAnimated() const { return m_ExposedScaleAnimated; }
    SInt32 GetRootPositionIndex() const { return m_RootIndex[0]; }
    SInt32 GetRootRotationIndex() const { return m_RootIndex[1]; }
    SInt32 GetRootScaleIndex() const { return m_RootIndex[2]; }
    UInt32 GetTransformChannelMask() const { return m_TransformChannelMask; }
    bool HasRectTransform() const { return m_HasRectTransform; }
    bool AllConstantsSkipped() const { return m_AllConstantsSkipped; }
    const AnimatorEvaluationWorkspace& GetWorkspace() const { return m_Workspace; }
    // The pose write's transforms in slot order (empty when the list is not
    // in slot order), for the write pass's cache hints.
    const std::vector<Transform*>& GetSlotOrderTransforms() const { return m_SlotOrderTransforms; }
    // Their pose records: what the write without thresholds stores into.
    const PoseRecordList& GetSlotOrderRecords() const { return m_SlotOrderRecords; }

private:
    static void OnTargetDestroyed(void* userData, Object* sender, int event);
    // The workspace, node indices, watches and defaults once the targets
    // are bound; `bindingNodes` holds each transform binding's node.
    void CompleteBinding(const ClipBindingSet& set, const torvane::AvatarConstant& avatar, const torvane::ControllerConstant* controller,
                         std::vector<SInt32>& bindingNodes, UInt32 keptTransforms, torvane::memory::Allocator& allocator);
    void BindValueTargets(const ClipBindingSet& set, const std::function<Transform*(UInt32 path)>& transformOfPath);
    void CreateWorkspace(const ClipBindingSet& set, const torvane::AvatarConstant& avatar, const torvane::ControllerConstant* controller,
                         UInt32 keptTransforms, torvane::memory::Allocator& allocator);
    // Per kept transform binding, its skeleton node (-1 for none).
    void MapSkeletonNodes(const ClipBindingSet& set, const std::vector<SInt32>& bindingNodes);
    void WatchTargets();
    void Watch(Object* object);
    void ReadDefaultValues(const ClipBindingSet& set);
    void ReadTransformDefaults(torvane::ValueArray& defaults) const;
    void ReadSkeletonDefaults(torvane::ValueArray& defaults) const;
    void WriteTarget(Transform& transform, UInt32 attribute, const torvane::ValueArray& values, SInt32 index) const;
    // The pose write list's part of WriteTransforms, through the threshold
    // setters or the pending ones.
    template<bool kThresholdSetters>
    void WritePoses(const torvane::ValueArray& values, const Transform* excluded) const;
    // Writes `count` entries, `entry(k)` giving the k-th PoseWrite; with
    // kEveryEntryBoth each entry has a position and a rotation.
    template<bool kThresholdSetters, bool kEveryEntryBoth, class Entry>
    void WritePoseEntries(size_t count, Entry entry, const torvane::ValueArray& values, const Transform* excluded) const;
    // The pending setters' write of the slot-order list, through its
    // records; with kNotifyQuietly each written transform is also notified
    // as the silent flush would.
    template<bool kNotifyQuietly>
    void WriteSlotOrderRecords(const torvane::ValueArray& values, const Transform* excluded) const;
    // Per transform, its latest entry in the pose write list (binding time only).
    using PoseWriteEntries = std::unordered_map<const Transform*, size_t>;
    // Adds bound value `index` of `attribute` to the write lists.
    void AddTransformWrite(Transform& transform, UInt32 attribute, SInt32 index, PoseWriteEntries& latestEntries);
    // Fills m_SlotOrderTransforms and m_SlotOrderRecords when the pose write
    // list is in slot order, else empties them; called whenever the list
    // changes (a destroyed transform's record, which a new transform may
    // take, leaves with it).
    void FindSlotOrder();
    // Whether `root`'s child list holds the slot-order transforms and
    // nothing else, none of them with children of its own; found again for
    // another root, after the slot order changed or after any change to a
    // hierarchy's shape (HierarchyStructureVersion.h).
    bool SlotOrderIsLeavesOf(const Transform& root) const;

    // The bound transform values the pose write stores, their value indices
    // worked out at binding time: a transform's position and rotation share
    // its latest entry (-1 where one is not bound), however far apart they
    // were bound (one transform's stores do not meet another's), and scales
    // have a list of their own. 16 bytes an entry, so that a frame's write
    // over a crowd reads a few cache lines per Animator beside its
    // transforms. A value bound twice keeps its order: the later one wins.
    struct PoseWrite
    {
        Transform* transform;
        SInt32 position; // into the position values, -1 for none
        SInt32 rotation; // into the quaternion values, -1 for none
    };
    struct ScaleWrite
    {
        Transform* transform;
        SInt32 scale; // into the scale values
    };

    // What a frame's pose write reads first: when entry k of m_PoseWrites
    // writes position k and rotation k (a hierarchy bound bone by bone, each
    // position then its rotation), the entries' pose records, which the
    // frame's write without thresholds stores into (kept on the constant's
    // first line), and their transforms, which the threshold setters take;
    // both empty otherwise.
    PoseRecordList m_SlotOrderRecords;
    std::vector<Transform*> m_SlotOrderTransforms;
    std::vector<PoseWrite> m_PoseWrites;                // the bound positions and rotations of m_TransformTargets
    std::vector<ScaleWrite> m_ScaleWrites;              // and their bound scales
    SInt32 m_RootIndex[3] = {-1, -1, -1};                // per attribute, the value index targeting the root
    UInt32 m_TransformChannelMask = 0;                   // 3 with a bound transform, + 8 with a bound scale
    bool m_HasRectTransform = false;
    bool m_FullHierarchy = true;
    bool m_AllConstantsSkipped = false;
    // SlotOrderIsLeavesOf's answer for m_LeavesRoot at hierarchy structure
    // version m_LeavesVersion (0: none kept); written by the write job.
    mutable bool m_SlotOrderIsLeaves = false;
    mutable const Transform* m_LeavesRoot = nullptr;
    mutable uint64_t m_LeavesVersion = 0;
    std::vector<GenericCurveTarget> m_TransformTargets; // kind = transform attribute; target object the Transform
    std::vector<GenericCurveTarget> m_FloatTargets;     // one per float binding of the set
    std::vector<GenericCurveTarget> m_ObjectReferenceTargets;
    std::vector<bool> m_ExposedScaleAnimated;
    AnimatorEvaluationWorkspace m_Workspace;
    std::vector<Object*> m_Watched; // distinct objects carrying the destroy callback
};

// Announces the pending transform changes of `transform`'s subtree.
void FlushTransformChanges(Transform& transform);
