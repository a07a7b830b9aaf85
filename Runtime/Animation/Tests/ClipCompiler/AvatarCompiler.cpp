#include "Runtime/Animation/Tests/ClipCompiler/AvatarCompiler.h"

#include <algorithm>
#include <functional>

#include "Runtime/Animation/Runtime/BlobCopy.h"
#include "Runtime/Foundation/Hash/CRC32.h"

namespace cliptest
{
namespace
{
struct Ordered
{
    std::vector<int> order; // source index of each compiled node
    std::vector<std::string> paths;
};

Ordered OrderParentsFirst(const RigSource& source)
{
    Ordered result;
    std::function<void(int, const std::string&)> visit = [&](int index, const std::string& path) {
        result.order.push_back(index);
        result.paths.push_back(path);
        for (size_t child = 0; child < source.nodes.size(); ++child)
            if (source.nodes[child].parent == index)
                visit(int(child), path.empty() ? source.nodes[child].name : path + "/" + source.nodes[child].name);
    };
    for (size_t i = 0; i < source.nodes.size(); ++i)
        if (source.nodes[i].parent < 0)
            visit(int(i), "");
    return result;
}

SInt32 CompiledIndexOf(const RigSource& source, const Ordered& ordered, const std::string& name)
{
    for (size_t i = 0; i < ordered.order.size(); ++i)
        if (source.nodes[ordered.order[i]].name == name)
            return SInt32(i);
    return -1;
}
} // namespace

std::vector<std::string> CompiledPaths(const RigSource& source)
{
    return OrderParentsFirst(source).paths;
}

void CompileAvatar(Avatar& avatar, const RigSource& source)
{
    using namespace torvane;
    memory::ChainedAllocator& allocator = avatar.GetAllocator();
    const Ordered ordered = OrderParentsFirst(source);
    const UInt32 count = UInt32(ordered.order.size());
    Avatar::NameTable names;
    Skeleton* skeleton = CreateSkeleton(count, 0, allocator);
    for (UInt32 i = 0; i < count; ++i)
    {
        const RigNode& node = source.nodes[ordered.order[i]];
        skeleton->m_ID[i] = CRC32OfText(ordered.paths[i].c_str());
        const auto parent = std::find(ordered.order.begin(), ordered.order.end(), node.parent);
        skeleton->m_Node[i].m_ParentId = node.parent < 0 ? -1 : SInt32(parent - ordered.order.begin());
        names.emplace(skeleton->m_ID[i], ordered.paths[i]);
        names.emplace(CRC32OfText(node.name.c_str()), node.name);
    }
    auto makePose = [&](const Skeleton& of) {
        SkeletonPose* pose = CreateSkeletonPose(of, allocator);
        for (UInt32 i = 0; i < count; ++i)
            pose->m_X[i] = source.nodes[ordered.order[i]].local;
        return pose;
    };
    Human* human = nullptr;
    if (!source.humanBones.empty())
    {
        human = new (allocator.Allocate(sizeof(Human), alignof(Human))) Human();
        Skeleton* humanSkeleton = CreateSkeleton(count, 0, allocator);
        CopySkeleton(*skeleton, *humanSkeleton);
        human->m_Skeleton.Set(humanSkeleton);
        human->m_SkeletonPose.Set(makePose(*humanSkeleton));
        human->m_LeftHand.Set(new (allocator.Allocate(sizeof(Hand), alignof(Hand))) Hand());
        human->m_RightHand.Set(new (allocator.Allocate(sizeof(Hand), alignof(Hand))) Hand());
        for (const auto& [bone, name] : source.humanBones)
            human->m_HumanBoneIndex[size_t(bone)] = CompiledIndexOf(source, ordered, name);
    }
    const SInt32 rootMotion = source.rootMotionNode.empty() ? -1 : CompiledIndexOf(source, ordered, source.rootMotionNode);
    Skeleton* rootMotionSkeleton = nullptr;
    math::xform rootMotionX;
    if (rootMotion >= 0)
    {
        rootMotionSkeleton = CreateSkeleton(count, 0, allocator);
        CopySkeleton(*skeleton, *rootMotionSkeleton);
        rootMotionX = source.nodes[ordered.order[size_t(rootMotion)]].local;
    }
    AvatarConstant* constant = CreateAvatarConstant(skeleton, makePose(*skeleton), makePose(*skeleton), human,
                                                    rootMotionSkeleton, rootMotion, rootMotionX, allocator);
    if (rootMotionSkeleton != nullptr)
        constant->m_RootMotionSkeletonPose.Set(makePose(*rootMotionSkeleton));
    constant->m_SkeletonNameIDArray.Resize(count, allocator);
    std::copy_n(skeleton->m_ID.begin(), count, constant->m_SkeletonNameIDArray.begin());
    dynamic_array<UInt8> image(kMemTempAlloc);
    WriteBlobImage(*constant, image);
    avatar.SetAsset(constant, UInt32(image.size()), std::move(names));
}
} // namespace cliptest
