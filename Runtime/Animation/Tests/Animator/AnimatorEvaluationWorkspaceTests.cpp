// Whether a controller layer's skeleton mask lets the root-motion bone
// through, as a table.
#include <gtest/gtest.h>

#include "Runtime/Animation/Animator/AnimatorEvaluationWorkspace.h"
#include "Runtime/Animation/Animator/Avatar.h"
#include "Runtime/Animation/Runtime/Allocators.h"
#include "Runtime/Animation/Tests/AnimationTestSupport.h"
#include "Runtime/Animation/Tests/ClipCompiler/AvatarCompiler.h"

namespace
{
// Compiles a two-node avatar, Root with its child Hips, that differs between calls only in the
// root-motion node's name.
TestObjectPtr<Avatar> RigWithRootMotion(const char* rootMotionNode)
{
    auto avatar = MakeTestObject<Avatar>(Avatar::kClassID);
    cliptest::RigSource rig;
    rig.nodes = {{"Root", -1, {}}, {"Hips", 0, {}}};
    rig.rootMotionNode = rootMotionNode;
    cliptest::CompileAvatar(*avatar, rig);
    return avatar;
}
} // namespace

TEST(AnimatorEvaluationWorkspaceTest, ALayerTakesRootMotionWhenItsMaskLetsTheBoneThrough)
{
    auto withBone = RigWithRootMotion("Hips");
    auto withoutBone = RigWithRootMotion("");
    const torvane::AvatarConstant& avatar = *withBone->GetAsset();
    ASSERT_GE(avatar.m_RootMotionBoneIndex, 0);
    // Mask elements name transforms by path hash, so the bone's index is turned into its skeleton
    // ID here. The assertion above keeps a negative index from reaching this lookup.
    const UInt32 bone = avatar.m_AvatarSkeleton->m_ID[avatar.m_RootMotionBoneIndex];
    struct Case
    {
        const char* name;
        int elements;  // -1: no mask at all
        UInt32 pathHash;
        float weight;
        const torvane::AvatarConstant* avatar;
        bool takes;
    };
    // The first two rows expect a missing or empty mask to block nothing. Once a mask has an
    // element, the bone must be matched with a weight above 0: 0.5 is enough, while bone + 1 is
    // another hash and fails even at weight 1. The last row keeps a matching mask and changes only
    // the avatar.
    const Case cases[] = {
        {"no mask", -1, 0, 0.0f, &avatar, true},
        {"empty mask", 0, 0, 0.0f, &avatar, true},
        {"the bone weighted", 1, bone, 0.5f, &avatar, true},
        {"the bone at weight 0", 1, bone, 0.0f, &avatar, false},
        {"another transform", 1, bone + 1, 1.0f, &avatar, false},
        {"an avatar without the bone", 1, bone, 1.0f, withoutBone->GetAsset(), false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Declared before the mask so that it outlives the mask whose elements it supplies.
        torvane::memory::ChainedAllocator allocator;
        torvane::SkeletonMask mask;
        // At 0 elements the mask stays empty but its address is still passed; only -1 passes null.
        if (c.elements > 0)
        {
            ASSERT_TRUE(mask.m_Data.Resize(UInt32(c.elements), allocator));
            mask.m_Data[0].m_PathHash = c.pathHash;
            mask.m_Data[0].m_Weight = c.weight;
        }
        EXPECT_EQ(LayerMaskTakesRootMotion(c.elements < 0 ? nullptr : &mask, *c.avatar), c.takes);
    }
}
