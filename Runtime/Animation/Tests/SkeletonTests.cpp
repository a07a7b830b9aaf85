// Skeletons and skeleton poses: creation defaults, copies, node maps and
// the local and global conversions of whole poses and chains.
#include <gtest/gtest.h>

#include "Runtime/Animation/Runtime/Human.h"
#include "Runtime/Animation/Runtime/Skeleton.h"
#include "Runtime/Animation/Tests/HumanoidTestSupport.h"

namespace skeleton_tests
{
using namespace torvane;
using humanoidtest::ExpectNear3;
using humanoidtest::ExpectSameRotation;
using math::float4;

namespace
{
// A chain of `count` nodes, node i the parent of node i + 1, with the given IDs.
Skeleton* Chain(UInt32 count, memory::Allocator& allocator, std::initializer_list<UInt32> ids = {})
{
    // The cast comes before the subtraction, so node 0 gets the signed parent -1, which marks a
    // root. Nodes without a given ID keep 0. There must be no more IDs than nodes, since the
    // second loop does not check the count.
    Skeleton* skeleton = CreateSkeleton(count, 0, allocator);
    for (UInt32 i = 0; i < count; ++i)
        skeleton->m_Node[i].m_ParentId = SInt32(i) - 1;
    UInt32 i = 0;
    for (UInt32 id : ids)
        skeleton->m_ID[i++] = id;
    return skeleton;
}
} // namespace

TEST(SkeletonTest, CreationGivesTheDefaultRecords)
{
    memory::ChainedAllocator allocator;
    Skeleton* skeleton = CreateSkeleton(3, 2, allocator);
    SkeletonPose* pose = CreateSkeletonPose(*skeleton, allocator);
    ASSERT_EQ(pose->m_X.size(), 3u);
    for (UInt32 i = 0; i < 3; ++i)
    {
        EXPECT_EQ(skeleton->m_Node[i].m_ParentId, -1);
        EXPECT_EQ(skeleton->m_Node[i].m_AxesId, -1);
        EXPECT_EQ(skeleton->m_ID[i], 0u);
        EXPECT_EQ(pose->m_X[i], math::xform());
    }
    const Axes& axes = skeleton->m_AxesArray[1];
    // The default minimum of 1 lies above the default maximum of -1, so an untouched limit is an
    // inverted range.
    EXPECT_EQ(axes.m_Type, 3u);
    EXPECT_EQ(axes.m_Limit.m_Min, (float4{1, 1, 1, 1}));
    EXPECT_EQ(axes.m_Limit.m_Max, (float4{-1, -1, -1, -1}));
    // A count of zero gives a null pointer, not an empty block.
    EXPECT_EQ(CreateAxesArray(0, allocator, 16), nullptr);
    const Handle* handles = CreateHandleArray(2, allocator, 16);
    EXPECT_EQ(handles[1].m_ParentHumanIndex, 0xFFFFFFFFu);
    EXPECT_EQ(handles[1].m_X, math::xform());
    EXPECT_EQ(CreateColliderArray(1, allocator, 16)->m_Type, 1u);
    Hand hand;
    // A value other than the default goes in first, so that the reset by InitHand can be seen.
    hand.m_HandBoneIndex[4] = 7;
    InitHand(hand);
    EXPECT_EQ(hand.m_HandBoneIndex[4], -1);
    // A skeleton without nodes still gets a pose object, one whose transform array is null.
    Skeleton* empty = CreateSkeleton(0, 0, allocator);
    EXPECT_EQ(CreateSkeletonPose(*empty, allocator)->m_X.data(), nullptr);
}

TEST(SkeletonTest, CopiesFindsAndMapsNodes)
{
    memory::ChainedAllocator allocator;
    SkeletonPose* ten = CreateSkeletonPose(*Chain(10, allocator), allocator);
    SkeletonPose* seven = CreateSkeletonPose(*Chain(7, allocator), allocator);
    for (UInt32 i = 0; i < 10; ++i)
        ten->m_X[i].t.x = float(i + 1);
    // Ten transforms go into a pose of seven: the copy stops at the smaller size, and the
    // destination keeps its own size.
    CopySkeletonPose(*ten, *seven);
    EXPECT_EQ(seven->m_X.size(), 7u);
    EXPECT_EQ(seven->m_X[6].t.x, 7.0f);

    // IDs 5, 9, 9: a shared ID gives the lower index, an absent one -1.
    Skeleton* source = Chain(3, allocator, {5, 9, 9});
    EXPECT_EQ(FindSkeletonNode(*source, 9), 1);
    EXPECT_EQ(FindSkeletonNode(*source, 4), -1);

    OffsetPtrArray<SInt32> map, inverse;
    map.Resize(3, allocator);
    // Mapping the skeleton onto itself is not the identity here: node 2 has ID 9, which is found
    // first at node 1, giving {0, 1, 1}.
    BuildNodeIndexMap(map, *source, *source);
    EXPECT_EQ((std::vector<SInt32>(map.begin(), map.end())), (std::vector<SInt32>{0, 1, 1}));
    // One entry longer than the map, so entries 2 and 3, which no source maps to, show the -1
    // filling.
    inverse.Resize(4, allocator);
    InvertNodeIndexMap(inverse, map);
    // Two sources map to node 1: the higher one wins.
    EXPECT_EQ((std::vector<SInt32>(inverse.begin(), inverse.end())), (std::vector<SInt32>{0, 2, -1, -1}));

    SkeletonPose* scattered = CreateSkeletonPose(*Chain(4, allocator), allocator);
    // The entry at i names the destination of source node i. Source 0 (x = 1) goes to node 3,
    // source 1 is dropped, and source 2 (x = 3) goes to node 0. Node 1 keeps its default.
    const SInt32 index[3] = {3, -1, 0};
    ScatterSkeletonPose(*ten, *scattered, 3, index);
    EXPECT_EQ(scattered->m_X[3].t.x, 1.0f);
    EXPECT_EQ(scattered->m_X[0].t.x, 3.0f);
    EXPECT_EQ(scattered->m_X[1].t.x, 0.0f);
}

TEST(SkeletonTest, LocalAndGlobalPosesConvertBothWays)
{
    memory::ChainedAllocator allocator;
    Skeleton* skeleton = Chain(3, allocator);
    SkeletonPose* local = CreateSkeletonPose(*skeleton, allocator);
    SkeletonPose* global = CreateSkeletonPose(*skeleton, allocator);
    // A root at (1, 0, 0) turned 90 degrees about z with scale 2.
    local->m_X[0].t = {1, 0, 0, 0};
    local->m_X[0].q = humanoidtest::AxisAngle({0, 0, 1, 0}, 1.5707964f);
    local->m_X[0].s = {2, 2, 2, 1};
    local->m_X[1].t = {0, 1, 0, 0};
    local->m_X[2].t = {0.5f, 0, 0, 0};
    local->m_X[2].q = humanoidtest::AxisAngle({1, 0, 0, 0}, 0.3f);
    // Node 1 at (0, 1, 0) is scaled to (0, 2, 0), turned to (-2, 0, 0) and moved by the root to
    // (-1, 0, 0). Node 2's offset (0.5, 0, 0) becomes (0, 1, 0) in the same way, which gives (-1,
    // 1, 0).
    SkeletonPoseLocalToGlobal(*skeleton, *local, *global);
    ExpectNear3(global->m_X[1].t, {-1, 0, 0, 0});
    ExpectNear3(global->m_X[2].t, {-1, 1, 0, 0});

    // Back to local, node by node, and a chain recomputed top-down.
    SkeletonPose* back = CreateSkeletonPose(*skeleton, allocator);
    ChainGlobalToLocal(*skeleton, *global, *back, 2, 0);
    for (UInt32 i = 0; i < 3; ++i)
    {
        ExpectNear3(back->m_X[i].t, local->m_X[i].t);
        ExpectSameRotation(back->m_X[i].q, local->m_X[i].q);
        ExpectNear3(back->m_X[i].s, local->m_X[i].s);
    }
    local->m_X[1].t = {0, 2, 0, 0};
    // The chain starts at node 1 and takes node 0's global transform as it stands. Node 1 moves to
    // (-3, 0, 0), and node 2 follows with its unchanged offset.
    ChainLocalToGlobal(*skeleton, *local, *global, 2, 1);
    ExpectNear3(global->m_X[2].t, {-3, 1, 0, 0});

    // One node: only its own transform, from the parent's current global one.
    global->m_X[2] = math::xform();
    ChainLocalToGlobalRotation(*skeleton, *local, *global, 2, 2);
    ExpectSameRotation(global->m_X[2].q, math::QuatMul(global->m_X[1].q, local->m_X[2].q));
    // The rotation variant leaves the translation alone, so it still holds the zero of the reset
    // above.
    EXPECT_EQ(global->m_X[2].t, float4{});
}

TEST(SkeletonTest, AParentScaleOfZeroGivesAFiniteLocalTransform)
{
    math::xform parent;
    parent.s = {0, 2, 2, 1};
    math::xform child;
    child.t = {3, 4, 0, 0};
    child.s = {1, 1, 1, 1};
    // Undoing the parent's scale would divide by zero on x. The expected result there is a
    // translation of 0 and a scale of 1, while y divides as usual: 4 / 2 = 2 and 1 / 2 = 0.5.
    const math::xform local = math::XformInvMul(parent, child);
    ExpectNear3(local.t, {0, 2, 0, 0});
    ExpectNear3(local.s, {1, 0.5f, 0.5f, 0});
}
} // namespace skeleton_tests
