/*
 * Builds, copies and searches skeletons and poses, and converts poses between parent-relative and
 * skeleton space. Whole-pose conversion walks the node array once and leans on parents coming
 * before their children; the chain conversions follow parent indices between two nodes through
 * skeleton_chain::Downward and Upward. The direction matters: going to global space needs the
 * parent finished first, going to local space needs the parent's global transform still in place.
 * ValidateSkeleton checks the index rules that these walks take for granted and do not test
 * themselves.
 */
#include "Runtime/Animation/Runtime/Skeleton.h"

#include <algorithm>
#include <new>

#include "Runtime/Animation/Runtime/Allocators.h"
#include "Runtime/Animation/Runtime/Float4Math.h"

namespace torvane
{
Skeleton* CreateSkeleton(UInt32 nodeCount, UInt32 axesCount, memory::Allocator& allocator)
{
    // The record and its three arrays come from the same allocator, so they share one lifetime.
    void* memory = allocator.Allocate(sizeof(Skeleton), alignof(Skeleton));
    if (memory == nullptr)
        return nullptr;
    Skeleton* skeleton = new (memory) Skeleton();
    if (!skeleton->m_Node.Resize(nodeCount, allocator) || !skeleton->m_ID.Resize(nodeCount, allocator) ||
        !skeleton->m_AxesArray.Resize(axesCount, allocator))
        return nullptr;
    return skeleton;
}

// Each array is cut to the shorter of the two counts, and the destination is never resized: 5
// source nodes copied into 3 fill those 3 and drop the rest.
void CopySkeleton(const Skeleton& source, Skeleton& destination)
{
    std::copy_n(source.m_Node.begin(), std::min(source.m_Node.size(), destination.m_Node.size()), destination.m_Node.begin());
    std::copy_n(source.m_ID.begin(), std::min(source.m_ID.size(), destination.m_ID.size()), destination.m_ID.begin());
    std::copy_n(source.m_AxesArray.begin(), std::min(source.m_AxesArray.size(), destination.m_AxesArray.size()),
                destination.m_AxesArray.begin());
}

SkeletonPose* CreateSkeletonPose(const Skeleton& skeleton, memory::Allocator& allocator)
{
    void* memory = allocator.Allocate(sizeof(SkeletonPose), alignof(SkeletonPose));
    if (memory == nullptr)
        return nullptr;
    SkeletonPose* pose = new (memory) SkeletonPose();
    if (!pose->m_X.Resize(skeleton.GetNodeCount(), allocator))
        return nullptr;
    return pose;
}

// Accepts null. The transform array goes first, because its address is read from the pose record,
// which must still exist at that point.
void DestroySkeletonPose(SkeletonPose* pose, memory::Allocator& allocator)
{
    if (pose == nullptr)
        return;
    allocator.Deallocate(pose->m_X.data());
    allocator.Deallocate(pose);
}

void CopySkeletonPose(const SkeletonPose& source, SkeletonPose& destination)
{
    std::copy_n(source.m_X.begin(), std::min(source.m_X.size(), destination.m_X.size()), destination.m_X.begin());
}

// A linear search, so the lowest index wins when two nodes share an ID.
SInt32 FindSkeletonNode(const Skeleton& skeleton, UInt32 id)
{
    for (UInt32 i = 0; i < skeleton.m_ID.size(); ++i)
        if (skeleton.m_ID[i] == id)
            return SInt32(i);
    return -1;
}

// Runs one linear search per source node, so the cost grows with the product of both node counts.
// Entries of the result past the source's IDs are left as they were.
void BuildNodeIndexMap(OffsetPtrArray<SInt32>& result, const Skeleton& source, const Skeleton& destination)
{
    for (UInt32 i = 0; i < result.size() && i < source.m_ID.size(); ++i)
        result[i] = FindSkeletonNode(destination, source.m_ID[i]);
}

// With map {2, -1, 2} and a result of 3 entries, the fill gives {-1, -1, -1}; node 0 then writes 0
// to entry 2 and node 2 overwrites it, leaving {-1, -1, 2}.
void InvertNodeIndexMap(OffsetPtrArray<SInt32>& result, const OffsetPtrArray<SInt32>& map)
{
    std::fill(result.begin(), result.end(), -1);
    for (UInt32 i = 0; i < map.size(); ++i)
        if (map[i] >= 0 && UInt32(map[i]) < result.size())
            result[map[i]] = SInt32(i);
}

void ScatterSkeletonPose(const SkeletonPose& source, SkeletonPose& destination, UInt32 count, const SInt32* index)
{
    for (UInt32 i = 0; i < count && i < source.m_X.size(); ++i)
        if (index[i] >= 0 && UInt32(index[i]) < destination.m_X.size())
            destination.m_X[index[i]] = source.m_X[i];
}

// One forward pass is enough because a parent's index is below its child's, so its global
// transform is ready. For the same reason the conversion works in place: entry i is still local
// when it is read, and its parent is already global.
void SkeletonPoseLocalToGlobal(const Skeleton& skeleton, const SkeletonPose& local, SkeletonPose& global)
{
    for (UInt32 i = 0; i < skeleton.GetNodeCount(); ++i)
    {
        const SInt32 parent = skeleton.m_Node[i].m_ParentId;
        global.m_X[i] = parent < 0 ? local.m_X[i] : math::XformMul(global.m_X[parent], local.m_X[i]);
    }
}

namespace skeleton_chain
{
// visit(n, parent of n) for the chain from `top` down to `node`.
template<class Visit>
void Downward(const Skeleton& skeleton, SInt32 node, SInt32 top, Visit visit)
{
    // Recurses to the top before visiting anything, so parents are visited before children. It
    // also ends at a root when `top` is not on the chain; the depth is the chain's length.
    const SInt32 parent = skeleton.m_Node[node].m_ParentId;
    if (node != top && parent >= 0)
        Downward(skeleton, parent, top, visit);
    visit(node, parent);
}

// visit(n, parent of n) for the chain from `node` up to `top`.
template<class Visit>
void Upward(const Skeleton& skeleton, SInt32 node, SInt32 top, Visit visit)
{
    // Visits a child before its parent, so a conversion in place still finds the parent's global
    // transform unchanged.
    for (SInt32 n = node; n >= 0; n = skeleton.m_Node[n].m_ParentId)
    {
        visit(n, skeleton.m_Node[n].m_ParentId);
        if (n == top)
            break;
    }
}
} // namespace skeleton_chain

// The parent of `top` is not visited: its entry in `global` is read as it stands and must be up to
// date before the call.
void ChainLocalToGlobal(const Skeleton& skeleton, const SkeletonPose& local, SkeletonPose& global, SInt32 node,
                        SInt32 top)
{
    skeleton_chain::Downward(skeleton, node, top, [&](SInt32 n, SInt32 parent) {
        global.m_X[n] = parent < 0 ? local.m_X[n] : math::XformMul(global.m_X[parent], local.m_X[n]);
    });
}

void ChainLocalToGlobalRotation(const Skeleton& skeleton, const SkeletonPose& local, SkeletonPose& global, SInt32 node,
                                SInt32 top)
{
    skeleton_chain::Downward(skeleton, node, top, [&](SInt32 n, SInt32 parent) {
        const math::float4& rotation = local.m_X[n].q;
        // Normalized at each step so that rounding errors do not build up along the chain.
        global.m_X[n].q =
            parent < 0 ? rotation : math::QuatNormalize(math::QuatMul(global.m_X[parent].q, rotation));
    });
}

void ChainGlobalToLocal(const Skeleton& skeleton, const SkeletonPose& global, SkeletonPose& local, SInt32 node,
                        SInt32 top)
{
    skeleton_chain::Upward(skeleton, node, top, [&](SInt32 n, SInt32 parent) {
        local.m_X[n] = parent < 0 ? global.m_X[n] : math::XformInvMul(global.m_X[parent], global.m_X[n]);
    });
}

void ChainGlobalToLocalRotation(const Skeleton& skeleton, const SkeletonPose& global, SkeletonPose& local, SInt32 node,
                                SInt32 top)
{
    skeleton_chain::Upward(skeleton, node, top, [&](SInt32 n, SInt32 parent) {
        const math::float4& rotation = global.m_X[n].q;
        // For unit quaternions the conjugate is the inverse, so this takes the parent's rotation
        // off the node's global one.
        local.m_X[n].q =
            parent < 0 ? rotation : math::QuatNormalize(math::QuatMul(math::QuatConj(global.m_X[parent].q), rotation));
    });
}

Axes* CreateAxesArray(UInt32 count, memory::Allocator& allocator, UInt32 alignment)
{
    return memory::NewFilledArray(count, Axes(), allocator, alignment);
}

std::string ValidateSkeleton(const Skeleton& skeleton)
{
    if (skeleton.m_ID.size() != skeleton.m_Node.size())
        return "a skeleton holds " + std::to_string(skeleton.m_Node.size()) + " nodes and " +
               std::to_string(skeleton.m_ID.size()) + " node IDs";
    for (UInt32 i = 0; i < skeleton.m_Node.size(); ++i)
    {
        const Node& node = skeleton.m_Node[i];
        // A parent below its own node also rules out cycles, which the parent walks need in order
        // to end. Node 0 can therefore only be a root.
        if (node.m_ParentId < -1 || node.m_ParentId >= SInt32(i))
            return "node " + std::to_string(i) + " has the parent index " + std::to_string(node.m_ParentId);
        if (node.m_AxesId < -1 || (node.m_AxesId >= 0 && UInt32(node.m_AxesId) >= skeleton.m_AxesArray.size()))
            return "node " + std::to_string(i) + " has the axes index " + std::to_string(node.m_AxesId);
    }
    return {};
}
} // namespace torvane
