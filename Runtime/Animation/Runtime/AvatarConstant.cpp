/*
 * Builds, upgrades, frees and checks the constant that ties an avatar skeleton to its human or
 * root-motion skeleton through node index maps. Creation links the parts it is given and derives
 * the maps; the upgrade fills in what older stored records do not carry. Validation reads a record
 * without changing it and reports the first problem as text, an empty string meaning none. A
 * stored human record that needs its reverse map has to be upgraded before it is validated,
 * because the length of that map is checked.
 */
#include "Runtime/Animation/Runtime/AvatarConstant.h"

#include <new>

namespace torvane
{
namespace
{
// -1 stands for "no node" and passes even when count is 0. Other negative values are refused
// before the cast, which would turn them into large unsigned numbers.
bool IndexInside(SInt32 index, UInt32 count)
{
    return index == -1 || (index >= 0 && UInt32(index) < count);
}

// The first entry of `indices` that is neither -1 nor below `count`, or -1.
SInt64 FirstIndexOutside(const SInt32* indices, size_t size, UInt32 count)
{
    for (size_t i = 0; i < size; ++i)
        if (!IndexInside(indices[i], count))
            return SInt64(i);
    return -1;
}

// The text gives position, value and limit, for example "the human index entry 3 is 70 of 60
// nodes".
std::string CheckIndexArray(const OffsetPtrArray<SInt32>& indices, UInt32 count, const char* name)
{
    const SInt64 bad = FirstIndexOutside(indices.data(), indices.size(), count);
    if (bad < 0)
        return {};
    return std::string(name) + " entry " + std::to_string(bad) + " is " + std::to_string(indices[size_t(bad)]) +
           " of " + std::to_string(count) + " nodes";
}

// A missing pose counts as 0 transforms, so it passes only for a skeleton without nodes. A pose
// longer than the skeleton is accepted, since every node still finds its transform.
std::string CheckPose(const OffsetPtr<SkeletonPose>& pose, UInt32 nodeCount, const char* name)
{
    const UInt32 count = pose.IsNull() ? 0 : pose->m_X.size();
    if (count >= nodeCount)
        return {};
    return std::string(name) + " holds " + std::to_string(count) + " transforms for " + std::to_string(nodeCount) +
           " nodes";
}

std::string CheckSkeleton(const OffsetPtr<Skeleton>& skeleton, const char* name)
{
    // An absent skeleton is no problem in itself; the callers then count it as 0 nodes, which
    // leaves -1 as the only valid index into it.
    if (skeleton.IsNull())
        return {};
    std::string problem = ValidateSkeleton(*skeleton);
    return problem.empty() ? problem : std::string(name) + ": " + problem;
}

// Bone and finger indices are held against the human skeleton's own nodes, not the avatar's. The
// caller checks that skeleton first, so its node count can be relied on here.
std::string ValidateHuman(const Human& human)
{
    const UInt32 nodes = human.GetSkeletonNodeCount();
    for (size_t bone = 0; bone < kHumanBoneCount; ++bone)
        if (!IndexInside(human.m_HumanBoneIndex[bone], nodes))
            return "human bone " + std::to_string(bone) + " is node " + std::to_string(human.m_HumanBoneIndex[bone]) +
                   " of " + std::to_string(nodes);
    for (const OffsetPtr<Hand>* hand : {&human.m_LeftHand, &human.m_RightHand})
        if (!hand->IsNull() && FirstIndexOutside((*hand)->m_HandBoneIndex.m_Data, kHandBoneCount, nodes) >= 0)
            return "a finger bone is outside the human skeleton";
    // These entries point into the collider list, so its size is the limit rather than the node
    // count.
    if (FirstIndexOutside(human.m_ColliderIndex.m_Data, kHumanBoneCount, human.m_ColliderArray.size()) >= 0)
        return "a bone's collider index is outside the collider list";
    // All bits set means a handle without a parent bone; any other value must be below
    // kHumanBoneCount.
    for (const Handle& handle : human.m_Handles)
        if (handle.m_ParentHumanIndex != 0xFFFFFFFFu && handle.m_ParentHumanIndex >= kHumanBoneCount)
            return "a handle names the human bone " + std::to_string(handle.m_ParentHumanIndex);
    return CheckPose(human.m_SkeletonPose, nodes, "the human skeleton pose");
}
} // namespace

// The two flags select independent steps: the first gives a record with a root-motion bone its
// root-motion skeleton, pose and map, the second gives a human record its reverse map.
void AvatarConstant::UpgradeStoredVersion(bool version1, bool version2, memory::Allocator& allocator)
{
    const Skeleton* avatar = m_AvatarSkeleton.Get();
    if (version1 && m_RootMotionBoneIndex != -1 && avatar != nullptr)
    {
        Skeleton* rootMotion = CreateSkeleton(avatar->GetNodeCount(), avatar->m_AxesArray.size(), allocator);
        SkeletonPose* pose = rootMotion ? CreateSkeletonPose(*rootMotion, allocator) : nullptr;
        if (pose == nullptr || !m_RootMotionSkeletonIndexArray.Resize(avatar->GetNodeCount(), allocator))
            return;
        // The root-motion skeleton becomes a full copy of the avatar skeleton, with the same node
        // count and node order; the map below relies on this.
        CopySkeleton(*avatar, *rootMotion);
        if (!m_AvatarSkeletonPose.IsNull())
            CopySkeletonPose(*m_AvatarSkeletonPose, *pose);
        m_RootMotionSkeleton.Set(rootMotion);
        m_RootMotionSkeletonPose.Set(pose);
        // Both skeletons number their nodes alike, so the map is the identity: entry 5 is 5.
        for (UInt32 i = 0; i < m_RootMotionSkeletonIndexArray.size(); ++i)
            m_RootMotionSkeletonIndexArray[i] = SInt32(i);
    }
    // The reverse map has one entry per avatar node, the forward map one per human node. If human
    // node 2 is avatar node 7, reverse entry 7 is 2.
    if (version2 && IsHuman() && m_HumanSkeletonReverseIndexArray.Resize(GetAvatarNodeCount(), allocator))
        InvertNodeIndexMap(m_HumanSkeletonReverseIndexArray, m_HumanSkeletonIndexArray);
}

// The skeletons, poses and human are linked, not copied, so they must outlive the constant. Only
// the record and its index maps are allocated here; null comes back when the record itself cannot
// be allocated.
AvatarConstant* CreateAvatarConstant(Skeleton* avatarSkeleton, SkeletonPose* avatarSkeletonPose, SkeletonPose* defaultPose,
                                     Human* human, Skeleton* rootMotionSkeleton, SInt32 rootMotionBoneIndex,
                                     const math::xform& rootMotionBoneX, memory::Allocator& allocator)
{
    void* memory = allocator.Allocate(sizeof(AvatarConstant), alignof(AvatarConstant));
    if (memory == nullptr)
        return nullptr;
    AvatarConstant* constant = new (memory) AvatarConstant();
    constant->m_AvatarSkeleton.Set(avatarSkeleton);
    constant->m_AvatarSkeletonPose.Set(avatarSkeletonPose);
    constant->m_DefaultPose.Set(defaultPose);
    constant->m_Human.Set(human);
    constant->m_RootMotionSkeleton.Set(rootMotionSkeleton);
    constant->m_RootMotionBoneIndex = rootMotionBoneIndex;
    constant->m_RootMotionBoneX = rootMotionBoneX;
    // Stands in for a missing skeleton, so that the maps are sized from a node count without a
    // null test at each use.
    const Skeleton empty;
    const Skeleton& avatar = avatarSkeleton ? *avatarSkeleton : empty;
    // A human avatar gets the two human maps and no root-motion map, even when a root-motion bone
    // is given.
    if (human != nullptr)
    {
        const Skeleton& humanSkeleton = human->m_Skeleton.IsNull() ? empty : *human->m_Skeleton;
        if (constant->m_HumanSkeletonIndexArray.Resize(humanSkeleton.GetNodeCount(), allocator))
            BuildNodeIndexMap(constant->m_HumanSkeletonIndexArray, humanSkeleton, avatar);
        // Must follow the forward map, which is its source.
        if (constant->m_HumanSkeletonReverseIndexArray.Resize(avatar.GetNodeCount(), allocator))
            InvertNodeIndexMap(constant->m_HumanSkeletonReverseIndexArray, constant->m_HumanSkeletonIndexArray);
    }
    else if (rootMotionBoneIndex != -1 && rootMotionSkeleton != nullptr &&
             constant->m_RootMotionSkeletonIndexArray.Resize(rootMotionSkeleton->GetNodeCount(), allocator))
        BuildNodeIndexMap(constant->m_RootMotionSkeletonIndexArray, *rootMotionSkeleton, avatar);
    return constant;
}

// Frees what creation allocated: the maps first, as their addresses are read from the record, then
// the record. The linked skeletons, poses and human are left to their owner.
void DestroyAvatarConstant(AvatarConstant* constant, memory::Allocator& allocator)
{
    if (constant == nullptr)
        return;
    allocator.Deallocate(constant->m_HumanSkeletonIndexArray.data());
    allocator.Deallocate(constant->m_HumanSkeletonReverseIndexArray.data());
    allocator.Deallocate(constant->m_RootMotionSkeletonIndexArray.data());
    allocator.Deallocate(constant);
}

// The skeletons come first because every later check uses their node counts as limits. After that
// each check runs only while no problem has been found, so the text names the earliest one.
std::string ValidateAvatarConstant(const AvatarConstant& constant)
{
    for (std::string problem : {CheckSkeleton(constant.m_AvatarSkeleton, "the avatar skeleton"),
                                CheckSkeleton(constant.m_RootMotionSkeleton, "the root-motion skeleton")})
        if (!problem.empty())
            return problem;
    const UInt32 nodes = constant.GetAvatarNodeCount();
    const UInt32 rootMotionNodes =
        constant.m_RootMotionSkeleton.IsNull() ? 0 : constant.m_RootMotionSkeleton->GetNodeCount();
    if (!IndexInside(constant.m_RootMotionBoneIndex, nodes))
        return "the root-motion node is " + std::to_string(constant.m_RootMotionBoneIndex) + " of " +
               std::to_string(nodes) + " nodes";
    std::string problem = CheckPose(constant.m_AvatarSkeletonPose, nodes, "the avatar pose");
    if (problem.empty())
        problem = CheckPose(constant.m_RootMotionSkeletonPose, rootMotionNodes, "the root-motion pose");
    if (problem.empty())
        problem = CheckIndexArray(constant.m_RootMotionSkeletonIndexArray, nodes, "the root-motion index");
    // A shorter or empty map passes here; only entries beyond the skeleton's nodes are refused,
    // such as 10 entries for 8 nodes.
    if (problem.empty() && constant.m_RootMotionSkeletonIndexArray.size() > rootMotionNodes)
        problem = "the root-motion index is longer than the root-motion skeleton";
    // Without a human the checks end here, and the text returned may be empty.
    if (!problem.empty() || constant.m_Human.IsNull())
        return problem;
    const Human& human = *constant.m_Human;
    if (std::string skeleton = CheckSkeleton(human.m_Skeleton, "the human skeleton"); !skeleton.empty())
        return skeleton;
    const UInt32 humanNodes = human.GetSkeletonNodeCount();
    problem = ValidateHuman(human);
    if (problem.empty())
        problem = CheckIndexArray(constant.m_HumanSkeletonIndexArray, nodes, "the human index");
    if (problem.empty())
        problem = CheckIndexArray(constant.m_HumanSkeletonReverseIndexArray, humanNodes, "the reverse human index");
    // The lengths must match exactly: 20 human nodes in an avatar of 60 need 20 forward and 60
    // reverse entries. A human without skeleton nodes is exempt.
    if (problem.empty() && humanNodes > 0)
    {
        if (constant.m_HumanSkeletonIndexArray.size() != humanNodes)
            problem = "the human index does not hold one entry per human node";
        else if (constant.m_HumanSkeletonReverseIndexArray.size() != nodes)
            problem = "the reverse human index does not hold one entry per avatar node";
    }
    return problem;
}
} // namespace torvane
