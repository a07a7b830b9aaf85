#include "Runtime/Animation/Tests/ClipCompiler/AvatarCompiler.h"

#include <algorithm>
#include <functional>

#include "Runtime/Animation/Runtime/BlobCopy.h"
#include "Runtime/Animation/Runtime/Float4Math.h"
#include "Runtime/Animation/Runtime/HumanNames.h"
#include "Runtime/Animation/Runtime/HumanRetargeting.h"
#include "Runtime/Animation/Runtime/MuscleSpace.h"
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
// The human's scale is the height of its body's centre above the root in
// the reference pose, and its reference body rotation that pose's body
// frame: a pose whose body transform is (0, 1, 0) and unturned then stands
// the reference pose where the rig stands, and one clip fits rigs of every
// height. A body with its centre at or below the root keeps the scale 1.
void MeasureBody(torvane::Human& human, torvane::memory::ChainedAllocator& allocator)
{
    using namespace torvane;
    const Skeleton& skeleton = *human.m_Skeleton;
    SkeletonPose* global = CreateSkeletonPose(skeleton, allocator);
    SkeletonPoseLocalToGlobal(skeleton, *human.m_SkeletonPose, *global);
    const float height = BodyCenterOfMass(human, *global).y - global->m_X[0].t.y;
    if (height > 0.0f)
        human.m_Scale = height;
    human.m_RootX.q = BodyRotation(human, *global);
    DestroySkeletonPose(global, allocator);
}

// Directions in the body's reference frame: up, the character's front, its
// right; "out" is away from the body's middle (left for a left bone).
enum BodyDirection
{
    kNoDirection,
    kUp,
    kDown,
    kFront,
    kBack,
    kRight,
    kLeft,
    kOut,
};

// How one human bone's muscles turn it. The bone points at its first
// mapped tip bone (or on from its parent); lane z turns it about `zAxis`,
// lane y about the third axis, lane x twists it about itself. Each lane's
// positive value moves the tip (for the twist, the bone's `twistFace`
// side) toward the direction given, so that a muscle's name reads from
// -1 to 1 ("Down-Up": -1 down, 1 up; "Stretch": -1 bent).
struct MuscleFrame
{
    int bone;
    std::vector<int> tips;
    BodyDirection zAxis, zPlus, yPlus, twistFace, twistPlus;
};

const std::vector<MuscleFrame>& MuscleFrames()
{
    using namespace torvane::human;
    static const std::vector<MuscleFrame> frames = [] {
        std::vector<MuscleFrame> list;
        for (int side = 0; side < 2; ++side)
        {
            const int s = side;  // left bones come first in each pair
            list.push_back({kLeftUpperLeg + s, {kLeftLowerLeg + s}, kRight, kBack, kOut, kFront, kOut});
            list.push_back({kLeftLowerLeg + s, {kLeftFoot + s}, kRight, kFront, kNoDirection, kFront, kOut});
            list.push_back({kLeftFoot + s, {kLeftToes + s}, kRight, kDown, kOut, kNoDirection, kNoDirection});
            list.push_back({kLeftToes + s, {}, kRight, kDown, kNoDirection, kNoDirection, kNoDirection});
            list.push_back({kLeftShoulder + s, {kLeftUpperArm + s}, kFront, kUp, kBack, kNoDirection, kNoDirection});
            list.push_back({kLeftUpperArm + s, {kLeftLowerArm + s}, kFront, kUp, kBack, kFront, kUp});
            list.push_back({kLeftLowerArm + s, {kLeftHand + s}, kUp, kBack, kNoDirection, kFront, kUp});
            list.push_back({kLeftHand + s, {}, kFront, kUp, kBack, kNoDirection, kNoDirection});
            list.push_back({kLeftEye + s, {}, kRight, kUp, kOut, kNoDirection, kNoDirection});
        }
        list.push_back({kSpine, {kChest, kNeck, kHead}, kRight, kBack, kRight, kFront, kRight});
        list.push_back({kChest, {kNeck, kHead}, kRight, kBack, kRight, kFront, kRight});
        list.push_back({kNeck, {kHead}, kRight, kBack, kRight, kFront, kRight});
        list.push_back({kHead, {}, kRight, kBack, kRight, kFront, kRight});
        list.push_back({kJaw, {}, kRight, kUp, kRight, kNoDirection, kNoDirection});
        return list;
    }();
    return frames;
}

bool IsLeftBone(int bone)
{
    using namespace torvane::human;
    switch (bone)
    {
    case kLeftUpperLeg: case kLeftLowerLeg: case kLeftFoot: case kLeftToes: case kLeftShoulder:
    case kLeftUpperArm: case kLeftLowerArm: case kLeftHand: case kLeftEye:
        return true;
    default:
        return false;
    }
}

// Muscle axes for every mapped human bone but the hips: a muscle of 1 (or
// -1) turns its bone 90 degrees from the reference pose, in the body's own
// directions (MuscleFrame), the left side mirroring the right.
void SetMuscleAxes(torvane::Human& human, torvane::memory::ChainedAllocator& allocator)
{
    using namespace torvane;
    using math::float4;
    Skeleton& skeleton = *human.m_Skeleton;
    const SkeletonPose& local = *human.m_SkeletonPose;
    SkeletonPose* global = CreateSkeletonPose(skeleton, allocator);
    SkeletonPoseLocalToGlobal(skeleton, local, *global);
    const float4 bodyQ = human.m_RootX.q;
    const auto direction = [&](BodyDirection d, int bone) {
        const float outward = IsLeftBone(bone) ? -1.0f : 1.0f;
        float4 v;
        switch (d)
        {
        case kUp: v = {0, 1, 0, 0}; break;
        case kDown: v = {0, -1, 0, 0}; break;
        case kFront: v = {0, 0, 1, 0}; break;
        case kBack: v = {0, 0, -1, 0}; break;
        case kRight: v = {1, 0, 0, 0}; break;
        case kLeft: v = {-1, 0, 0, 0}; break;
        case kOut: v = {outward, 0, 0, 0}; break;
        case kNoDirection: return float4{};
        }
        return math::QuatMulVec(bodyQ, v);
    };
    const auto positionOf = [&](SInt32 node) { return global->m_X[UInt32(node)].t; };
    constexpr float kQuarterTurn = 1.5707964f;
    UInt32 next = 0;
    for (const MuscleFrame& frame : MuscleFrames())
    {
        const SInt32 node = human.m_HumanBoneIndex[size_t(frame.bone)];
        if (node <= 0 || next >= skeleton.m_AxesArray.size())
            continue;
        const SInt32 parent = skeleton.m_Node[UInt32(node)].m_ParentId;
        const float4 origin = positionOf(node);
        float4 tip;
        for (int bone : frame.tips)
            if (const SInt32 tipNode = human.m_HumanBoneIndex[size_t(bone)]; tipNode >= 0 && math::Length3(tip) == 0.0f)
                tip = math::Vector3(positionOf(tipNode) - origin);
        const float length = math::Length3(tip);
        if (!(length >= math::kVectorEpsilon) && parent >= 0)
            tip = math::Vector3(origin - positionOf(parent));
        float4 x = math::Normalize3(tip);
        if (math::Length3(x) == 0.0f)
            x = direction(kUp, frame.bone);
        float4 z;
        for (BodyDirection candidate : {frame.zAxis, kFront, kUp})
        {
            const float4 axis = direction(candidate, frame.bone);
            z = math::Normalize3(axis - x * math::Dot3(axis, x));
            if (math::Length3(z) > 0.0f)
                break;
        }
        const float4 y = math::Cross(z, x);
        const math::xform& parentX = parent >= 0 ? global->m_X[UInt32(parent)] : math::xform();
        Axes axes;
        axes.m_PreQ = math::QuatNormalize(math::QuatMul(math::QuatConj(parentX.q), retargeting::MatrixToQuat(x, y, z)));
        axes.m_PostQ = math::QuatNormalize(math::QuatMul(math::QuatConj(local.m_X[UInt32(node)].q), axes.m_PreQ));
        axes.m_Limit.m_Min = {-kQuarterTurn, -kQuarterTurn, -kQuarterTurn, 0.0f};
        axes.m_Limit.m_Max = {kQuarterTurn, kQuarterTurn, kQuarterTurn, 0.0f};
        axes.m_Length = length >= math::kVectorEpsilon ? length : 0.1f * human.m_Scale;
        axes.m_Type = kAxesSwingTwist;
        // Each lane's sign so that its positive value moves the way the frame
        // says, as the engine turns the bone: from the parent's frame, the
        // bone's side `face` turned by half a muscle, against the reference.
        const float4 boneQ = global->m_X[UInt32(node)].q;
        const auto moves = [&](int lane, const float4& face) {
            float4 muscles;
            (&muscles.x)[lane] = 0.5f;
            const float4 turned = math::QuatMul(parentX.q, AxesMusclesToRotation(axes, muscles));
            const float4 faceInBone = math::QuatMulVec(math::QuatConj(boneQ), face);
            return math::Vector3(math::QuatMulVec(turned, faceInBone) - face);
        };
        const struct
        {
            int lane;
            float4 face;
            BodyDirection plus;
        } lanes[] = {{2, x, frame.zPlus}, {1, x, frame.yPlus},
                     {0, math::Normalize3(direction(frame.twistFace, frame.bone)), frame.twistPlus}};
        for (const auto& lane : lanes)
            if (lane.plus != kNoDirection && math::Dot3(moves(lane.lane, lane.face), direction(lane.plus, frame.bone)) < 0.0f)
                (&axes.m_Sgn.x)[lane.lane] = -1.0f;
        skeleton.m_AxesArray[next] = axes;
        skeleton.m_Node[UInt32(node)].m_AxesId = SInt32(next++);
    }
    DestroySkeletonPose(global, allocator);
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
        // The human skeleton holds the human bones and the nodes above them
        // (the root first), in the rig's order: a node beside them (a prop
        // under the root) stays the rig's own, placed by its own curves.
        std::vector<bool> kept(count, false);
        kept[0] = true;
        for (const auto& [bone, name] : source.humanBones)
            for (SInt32 node = CompiledIndexOf(source, ordered, name); node >= 0 && !kept[UInt32(node)];
                 node = skeleton->m_Node[UInt32(node)].m_ParentId)
                kept[UInt32(node)] = true;
        std::vector<SInt32> humanIndexOf(count, -1);
        UInt32 humanCount = 0;
        for (UInt32 i = 0; i < count; ++i)
            if (kept[i])
                humanIndexOf[i] = SInt32(humanCount++);
        // One axes record for each bone a muscle turns.
        Skeleton* humanSkeleton = CreateSkeleton(humanCount, UInt32(MuscleFrames().size()), allocator);
        SkeletonPose* humanPose = CreateSkeletonPose(*humanSkeleton, allocator);
        for (UInt32 i = 0; i < count; ++i)
            if (kept[i])
            {
                const UInt32 h = UInt32(humanIndexOf[i]);
                const SInt32 parent = skeleton->m_Node[i].m_ParentId;
                humanSkeleton->m_Node[h].m_ParentId = parent < 0 ? -1 : humanIndexOf[UInt32(parent)];
                humanSkeleton->m_ID[h] = skeleton->m_ID[i];
                humanPose->m_X[h] = source.nodes[ordered.order[i]].local;
            }
        human->m_Skeleton.Set(humanSkeleton);
        human->m_SkeletonPose.Set(humanPose);
        human->m_LeftHand.Set(new (allocator.Allocate(sizeof(Hand), alignof(Hand))) Hand());
        human->m_RightHand.Set(new (allocator.Allocate(sizeof(Hand), alignof(Hand))) Hand());
        for (const auto& [bone, name] : source.humanBones)
            if (const SInt32 node = CompiledIndexOf(source, ordered, name); node >= 0)
                human->m_HumanBoneIndex[size_t(bone)] = humanIndexOf[UInt32(node)];
        MeasureBody(*human, allocator);
        SetMuscleAxes(*human, allocator);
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
