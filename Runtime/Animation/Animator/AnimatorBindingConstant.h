#pragma once
// The scene targets of a controller's bindings in an Animator's full
// hierarchy (transforms, float fields, object references), and their
// write-back. Each transform binding of the clip
// binding set is bound by path hash to a transform of the hierarchy (not to
// one a humanoid's pose drives). With the constant-clip optimisation,
// trailing constant bindings whose values the scene already holds (within
// 1e-5) are dropped, so neither the evaluation nor the write touches them.
// Targets of a destroyed object become unbound; writes skip them.
//
// Threading: binding, destruction, the destroy callback, WriteFloats,
// WriteObjectReferences and WriteRootTransform on the main thread; WriteTransforms inside the
// Animator's write job, storing values and pending-change bits of its own
// transforms only, notifying nobody.
#include <vector>

#include "Runtime/Animation/Clips/ClipBindingSet.h"
#include "Runtime/Animation/Clips/PropertyBindingCache.h"
#include "Runtime/Animation/Runtime/AvatarConstant.h"
#include "Runtime/Animation/Runtime/ValueArray.h"

class Transform;

class AnimatorBindingConstant
{
public:
    static constexpr float kConstantTolerance = 1e-5f;

    static AnimatorBindingConstant* BindHierarchy(const ClipBindingSet& set, Transform& root, const torvane::AvatarConstant& avatar,
                                                  bool allowConstantOptimisation);
    // Stops watching the transforms, then frees the constant.
    static void Destroy(AnimatorBindingConstant* constant);

    // The transform bindings to keep: the animated ones, then the constant
    // ones up to the last whose value differs from the scene's.
    static UInt32 CountTransformsToWrite(const ClipBindingSet& set, const std::vector<Transform*>& boundTransforms);

    // Positions, normalised rotations and scales into the bound transforms
    // (per-kind running indices into `values`), except `excluded`, through
    // the transforms' deferred setters: a change sets the pending-change
    // bit, one within 1e-5 of the current value is not made.
    void WriteTransforms(const torvane::ValueArray& values, const Transform* excluded) const;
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
    SInt32 GetRootPositionIndex() const { return m_RootIndex[0]; }
    SInt32 GetRootRotationIndex() const { return m_RootIndex[1]; }
    SInt32 GetRootScaleIndex() const { return m_RootIndex[2]; }
    UInt32 GetTransformChannelMask() const { return m_TransformChannelMask; }
    bool AllConstantsSkipped() const { return m_AllConstantsSkipped; }

private:
    static void OnTargetDestroyed(void* userData, Object* sender, int event);
    void Watch(Object* object);
    void WriteTarget(Transform& transform, UInt32 attribute, const torvane::ValueArray& values, SInt32 index) const;

    std::vector<GenericCurveTarget> m_TransformTargets; // kind = transform attribute; target object the Transform
    std::vector<GenericCurveTarget> m_FloatTargets;     // one per float binding of the set
    std::vector<GenericCurveTarget> m_ObjectReferenceTargets;
    SInt32 m_RootIndex[3] = {-1, -1, -1};                // per attribute, the value index targeting the root
    UInt32 m_TransformChannelMask = 0;                   // 3 with a bound transform, + 8 with a bound scale
    bool m_AllConstantsSkipped = false;
    std::vector<Object*> m_Watched; // distinct objects carrying the destroy callback
};

// Announces the pending transform changes of `transform`'s subtree.
void FlushTransformChanges(Transform& transform);
