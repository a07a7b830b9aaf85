#include "Runtime/Animation/Runtime/Skeleton.h"

#include <algorithm>
#include <new>

namespace torvane
{
Skeleton* CreateSkeleton(UInt32 nodeCount, UInt32 axesCount, memory::Allocator& allocator)
{
    void* memory = allocator.Allocate(sizeof(Skeleton), alignof(Skeleton));
    if (memory == nullptr)
        return nullptr;
    Skeleton* skeleton = new (memory) Skeleton();
    if (!skeleton->m_Node.Resize(nodeCount, allocator) || !skeleton->m_ID.Resize(nodeCount, allocator) ||
        !skeleton->m_AxesArray.Resize(axesCount, allocator))
        return nullptr;
    return skeleton;
}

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

SInt32 FindSkeletonNode(const Skeleton& skeleton, UInt32 id)
{
    for (UInt32 i = 0; i < skeleton.m_ID.size(); ++i)
        if (skeleton.m_ID[i] == id)
            return SInt32(i);
    return -1;
}

void BuildSkeletonIndexByID(OffsetPtrArray<SInt32>& result, const Skeleton& from, const Skeleton& to)
{
    for (UInt32 i = 0; i < result.size() && i < from.m_ID.size(); ++i)
        result[i] = FindSkeletonNode(to, from.m_ID[i]);
}

void BuildReverseIndex(OffsetPtrArray<SInt32>& result, const OffsetPtrArray<SInt32>& index)
{
    std::fill(result.begin(), result.end(), -1);
    for (UInt32 i = 0; i < index.size(); ++i)
        if (index[i] >= 0 && UInt32(index[i]) < result.size())
            result[index[i]] = SInt32(i);
}

std::string ValidateSkeleton(const Skeleton& skeleton)
{
    if (skeleton.m_ID.size() != skeleton.m_Node.size())
        return "a skeleton holds " + std::to_string(skeleton.m_Node.size()) + " nodes and " +
               std::to_string(skeleton.m_ID.size()) + " node IDs";
    for (UInt32 i = 0; i < skeleton.m_Node.size(); ++i)
    {
        const Node& node = skeleton.m_Node[i];
        if (node.m_ParentId < -1 || node.m_ParentId >= SInt32(i))
            return "node " + std::to_string(i) + " has the parent index " + std::to_string(node.m_ParentId);
        if (node.m_AxesId < -1 || (node.m_AxesId >= 0 && UInt32(node.m_AxesId) >= skeleton.m_AxesArray.size()))
            return "node " + std::to_string(i) + " has the axes index " + std::to_string(node.m_AxesId);
    }
    return {};
}
} // namespace torvane
