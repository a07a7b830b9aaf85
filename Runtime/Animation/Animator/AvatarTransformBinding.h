#pragma once
// Which Transform stands for which node of an avatar's skeleton. A full
// hierarchy binds the nodes a humanoid's pose drives (the human skeleton's
// nodes and the ancestors of its first one) by path, and keeps their local
// pose at binding time so the scene can be restored. An optimized hierarchy
// has only its exposed transforms (children of the Animator's transform),
// each bound to the node of its name, or to the root bone of the skinned
// mesh it carries. Bound transforms are watched: a destroyed one becomes a
// null entry that the writes skip.
//
// Threading: binding, destruction and WriteExposedTransforms on the main
// thread; WriteSkeletonPose inside the Animator's write job, touching only
// the transforms this binding holds and notifying nobody.
#include <vector>

#include "Runtime/Animation/Runtime/Allocators.h"
#include "Runtime/Animation/Runtime/AvatarConstant.h"

class Object;
class Transform;

class AvatarTransformBinding
{
public:
    struct ExposedTransform
    {
        Transform* transform;
        SInt32 nameIndex; // in the avatar's m_SkeletonNameIDArray, -1 for a skinned mesh's name
        SInt32 nodeIndex; // avatar skeleton node it follows
    };

    static AvatarTransformBinding* BindHierarchy(Transform& root, const torvane::AvatarConstant& avatar,
                                                 torvane::memory::Allocator& allocator);
    static AvatarTransformBinding* BindExposedTransforms(Transform& root, const torvane::AvatarConstant& avatar,
                                                         torvane::memory::Allocator& allocator);
    // Stops watching the transforms, then frees the pose.
    static void Destroy(AvatarTransformBinding* binding, torvane::memory::Allocator& allocator);

    // Every bound node from `firstNode` on stores the pose's local position
    // and normalised rotation and marks pending-change bits 1 and 2 (no
    // threshold; announced by the main thread's flush); the scale is
    // untouched. After an evaluation the root node (0) is left to
    // root motion: first node 1.
    void WriteSkeletonPose(const torvane::SkeletonPose& localPose, UInt32 firstNode) const;
    // Each exposed transform takes the world position and rotation of its
    // node in `globalPose`; where `scaleAnimated[i]` is set (the binding
    // constant's GetExposedScaleAnimated), exposed
    // transform i also takes the pose scale over its parent's local scale
    // (a zero parent component keeps the transform's own component).
    void WriteExposedTransforms(const torvane::SkeletonPose& globalPose, const std::vector<bool>& scaleAnimated) const;

    UInt32 GetNodeCount() const { return UInt32(m_NodeTransforms.size()); }
    Transform* GetNodeTransform(UInt32 node) const { return m_NodeTransforms[node]; }
    UInt32 GetBoundMask() const { return m_BoundMask; } // 3 when a node is bound
    const std::vector<ExposedTransform>& GetExposedTransforms() const { return m_Exposed; }
    // Full hierarchy: the bound nodes' local pose at binding time.
    const torvane::SkeletonPose* GetPose() const { return m_Pose; }

private:
    static void OnTransformDestroyed(void* userData, Object* sender, int event);
    void Watch();

    std::vector<Transform*> m_NodeTransforms; // per skeleton node, null when unbound
    UInt32 m_BoundMask = 0;
    SInt32 m_RootInstanceID = 0;
    std::vector<ExposedTransform> m_Exposed;
    torvane::SkeletonPose* m_Pose = nullptr;
    std::vector<Transform*> m_Watched; // distinct transforms carrying the destroy callback
};
