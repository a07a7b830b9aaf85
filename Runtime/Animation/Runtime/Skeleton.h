#pragma once
// Skeletons and skeleton poses: the node trees an avatar animates. A
// skeleton lists its nodes parents first (a node's parent index is below
// its own; -1 for a root), each with the CRC-32 name ID of its path and an
// optional muscle frame (Axes); a pose holds one local transform per node.
// All of it is blob records (see OffsetPtr.h), built in an owner's
// allocator and freed with it.
//
// In memory m_Node and m_ID each keep their own count; the stored form has
// one count per array as well, and a skeleton whose two counts differ is
// malformed (ValidateSkeleton reports it).
//
// Threading: read-only once built; any number of readers.
#include <string>

#include "Runtime/Animation/Runtime/Xform.h"
#include "Runtime/Serialize/Transfer/OffsetPtr.h"

namespace torvane
{
struct Node
{
    SInt32 m_ParentId = -1; // parent node index, -1 for a root
    SInt32 m_AxesId = -1;   // index in m_AxesArray, -1 for none

    static const char* GetTypeString() { return "Node"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_ParentId, "m_ParentId");
        transfer.Transfer(m_AxesId, "m_AxesId");
    }
};

struct Limit
{
    math::float4 m_Min{1.0f, 1.0f, 1.0f, 1.0f};
    math::float4 m_Max{-1.0f, -1.0f, -1.0f, -1.0f};

    static const char* GetTypeString() { return "Limit"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Min, "m_Min");
        transfer.Transfer(m_Max, "m_Max");
    }
};

// The frame in which a node's rotation is expressed as muscle values.
struct alignas(16) Axes
{
    math::float4 m_PreQ{0.0f, 0.0f, 0.0f, 1.0f};
    math::float4 m_PostQ{0.0f, 0.0f, 0.0f, 1.0f};
    math::float4 m_Sgn{1.0f, 1.0f, 1.0f, 1.0f};
    Limit m_Limit;
    float m_Length = 1.0f;
    UInt32 m_Type = 3;

    static const char* GetTypeString() { return "Axes"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_PreQ, "m_PreQ");
        transfer.Transfer(m_PostQ, "m_PostQ");
        transfer.Transfer(m_Sgn, "m_Sgn");
        transfer.Transfer(m_Limit, "m_Limit");
        transfer.Transfer(m_Length, "m_Length");
        transfer.Transfer(m_Type, "m_Type");
    }
};

struct alignas(8) Skeleton
{
    OffsetPtrArray<Node> m_Node;
    OffsetPtrArray<UInt32> m_ID; // name ID of each node
    OffsetPtrArray<Axes> m_AxesArray;

    UInt32 GetNodeCount() const { return m_Node.size(); }
    static const char* GetTypeString() { return "Skeleton"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Node, "m_Node");
        transfer.Transfer(m_ID, "m_ID");
        transfer.Transfer(m_AxesArray, "m_AxesArray");
    }
};

struct alignas(8) SkeletonPose
{
    OffsetPtrArray<math::xform> m_X; // one local transform per node

    static const char* GetTypeString() { return "SkeletonPose"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_X, "m_X");
    }
};

// Every node (-1, -1), IDs 0, default axes; null when the allocator gives nothing.
Skeleton* CreateSkeleton(UInt32 nodeCount, UInt32 axesCount, memory::Allocator& allocator);
// Copies nodes, IDs and axes into a destination of the same counts.
void CopySkeleton(const Skeleton& source, Skeleton& destination);
// One identity transform per node of the skeleton.
SkeletonPose* CreateSkeletonPose(const Skeleton& skeleton, memory::Allocator& allocator);
void DestroySkeletonPose(SkeletonPose* pose, memory::Allocator& allocator);
// The first min(source, destination) transforms.
void CopySkeletonPose(const SkeletonPose& source, SkeletonPose& destination);
// The first node whose ID is `id`, -1 when none.
SInt32 FindSkeletonNode(const Skeleton& skeleton, UInt32 id);
// For each source node i: result[i] := the first destination node with the
// same ID, or -1; `result` must hold the source's node count.
void BuildNodeIndexMap(OffsetPtrArray<SInt32>& result, const Skeleton& source, const Skeleton& destination);
// Every entry -1, then result[map[i]] = i for each mapped node i (a later
// source wins a shared destination); `result` holds the destination's node
// count.
void InvertNodeIndexMap(OffsetPtrArray<SInt32>& result, const OffsetPtrArray<SInt32>& map);
// For i in [0, count): destination transform index[i] := source transform i
// (index entries -1 or past the destination are skipped).
void ScatterSkeletonPose(const SkeletonPose& source, SkeletonPose& destination, UInt32 count, const SInt32* index);

// Local and global poses. A global transform is relative to the skeleton's
// space, a local one to the parent node; composition is math::XformMul and
// its inverse math::XformInvMul. A root (parent -1) copies its transform.
// Both poses hold the skeleton's node count; the same pose may be passed
// twice to the whole-pose conversion.
void SkeletonPoseLocalToGlobal(const Skeleton& skeleton, const SkeletonPose& local, SkeletonPose& global);
// The chain from `top` (an ancestor of `node`, or `node` itself) down to
// `node`, each from its parent's current global transform.
void ChainLocalToGlobal(const Skeleton& skeleton, const SkeletonPose& local, SkeletonPose& global, SInt32 node,
                        SInt32 top);
// The same for the rotations only.
void ChainLocalToGlobalRotation(const Skeleton& skeleton, const SkeletonPose& local, SkeletonPose& global, SInt32 node,
                                SInt32 top);
// The chain from `node` up to `top`, both included, each local transform
// from its own and its parent's global transform.
void ChainGlobalToLocal(const Skeleton& skeleton, const SkeletonPose& global, SkeletonPose& local, SInt32 node,
                        SInt32 top);
// The same for the rotations only.
void ChainGlobalToLocalRotation(const Skeleton& skeleton, const SkeletonPose& global, SkeletonPose& local, SInt32 node,
                                SInt32 top);

// `count` default axes at `alignment`; null for 0 or when the allocator gives nothing.
Axes* CreateAxesArray(UInt32 count, memory::Allocator& allocator, UInt32 alignment);

// Empty when the node and ID counts agree, every parent index is below its
// own node's, and every axes index is -1 or inside m_AxesArray; otherwise
// what breaks it.
std::string ValidateSkeleton(const Skeleton& skeleton);
} // namespace torvane
