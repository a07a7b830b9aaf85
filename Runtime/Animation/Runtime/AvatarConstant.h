#pragma once
// The avatar constant: the compiled rig of an Avatar asset, a relocatable
// blob (see OffsetPtr.h) in the avatar's chained allocator. It holds the
// skeleton of every animated node with the rig's pose and default pose, the
// name ID of each node, the optional humanoid description with the maps
// between the human and the avatar skeleton, and the node, skeleton and
// pose that root motion is computed from on a generic rig.
//
// Stored data is outside input: ValidateAvatarConstant tells whether every
// index and count stays inside the arrays it names, so that the evaluation
// may trust it.
//
// Threading: read-only once loaded; any number of readers.
#include <string>
#include <type_traits>

#include "Runtime/Animation/Runtime/Human.h"
#include "Runtime/Animation/Runtime/Skeleton.h"

class SafeReadTransfer;

namespace torvane
{
struct alignas(16) AvatarConstant
{
    OffsetPtr<Skeleton> m_AvatarSkeleton;
    OffsetPtr<SkeletonPose> m_AvatarSkeletonPose;
    OffsetPtr<SkeletonPose> m_DefaultPose;
    OffsetPtrArray<UInt32> m_SkeletonNameIDArray;
    OffsetPtr<Human> m_Human;
    // Per human skeleton node, the avatar skeleton node of the same ID, or -1.
    OffsetPtrArray<SInt32> m_HumanSkeletonIndexArray;
    // Per avatar skeleton node, the human skeleton node mapped to it, or -1.
    OffsetPtrArray<SInt32> m_HumanSkeletonReverseIndexArray;
    SInt32 m_RootMotionBoneIndex = -1; // avatar skeleton node, -1 for none
    math::xform m_RootMotionBoneX;
    OffsetPtr<Skeleton> m_RootMotionSkeleton;
    OffsetPtr<SkeletonPose> m_RootMotionSkeletonPose;
    // Per root-motion skeleton node, the avatar skeleton node of the same ID, or -1.
    OffsetPtrArray<SInt32> m_RootMotionSkeletonIndexArray;

    bool IsHuman() const { return !m_Human.IsNull() && m_Human->GetSkeletonNodeCount() > 0; }
    UInt32 GetAvatarNodeCount() const { return m_AvatarSkeleton.IsNull() ? 0 : m_AvatarSkeleton->GetNodeCount(); }

    static const char* GetTypeString() { return "AvatarConstant"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(3);
        transfer.Transfer(m_AvatarSkeleton, "m_AvatarSkeleton");
        transfer.Transfer(m_AvatarSkeletonPose, "m_AvatarSkeletonPose");
        transfer.Transfer(m_DefaultPose, "m_DefaultPose");
        transfer.Transfer(m_SkeletonNameIDArray, "m_SkeletonNameIDArray");
        transfer.Transfer(m_Human, "m_Human");
        transfer.Transfer(m_HumanSkeletonIndexArray, "m_HumanSkeletonIndexArray");
        transfer.Transfer(m_HumanSkeletonReverseIndexArray, "m_HumanSkeletonReverseIndexArray");
        transfer.Transfer(m_RootMotionBoneIndex, "m_RootMotionBoneIndex");
        transfer.Transfer(m_RootMotionBoneX, "m_RootMotionBoneX");
        transfer.Transfer(m_RootMotionSkeleton, "m_RootMotionSkeleton");
        transfer.Transfer(m_RootMotionSkeletonPose, "m_RootMotionSkeletonPose");
        transfer.Transfer(m_RootMotionSkeletonIndexArray, "m_RootMotionSkeletonIndexArray");
        transfer.Align();
        if constexpr (std::is_same_v<TransferFunction, SafeReadTransfer>)
            if (!transfer.IsReadAborted() && transfer.GetBlobAllocator() != nullptr)
                UpgradeStoredVersion(transfer.IsVersionSmallerOrEqual(1), transfer.IsVersionSmallerOrEqual(2),
                                     *transfer.GetBlobAllocator());
    }

    // Older data: before version 2 root motion was computed on the avatar
    // skeleton itself (a copy becomes the root-motion skeleton, mapped one
    // to one); before version 3 the reverse human index was not stored.
    void UpgradeStoredVersion(bool version1, bool version2, memory::Allocator& allocator);
};

// A new constant over the caller's records (any of the first five may be
// null; they stay the caller's), with its index arrays built by node ID.
AvatarConstant* CreateAvatarConstant(Skeleton* avatarSkeleton, SkeletonPose* avatarSkeletonPose, SkeletonPose* defaultPose,
                                     Human* human, Skeleton* rootMotionSkeleton, SInt32 rootMotionBoneIndex,
                                     const math::xform& rootMotionBoneX, memory::Allocator& allocator);
// Frees the index arrays CreateAvatarConstant made and the constant.
void DestroyAvatarConstant(AvatarConstant* constant, memory::Allocator& allocator);

// Empty when every skeleton keeps to its invariants (see ValidateSkeleton),
// every pose has a transform per node, and every index (the three index
// arrays, the root-motion node, the human and finger bones, the colliders,
// the handles' bones) is -1 or inside what it names; otherwise what breaks it.
std::string ValidateAvatarConstant(const AvatarConstant& constant);
} // namespace torvane
