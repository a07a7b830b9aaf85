// The animation module's interface towards skinned mesh renderers: bones
// bound to an optimized Animator's skeleton (with the mismatch error), and
// the skin matrices computed from a global skeleton pose against
// hand-computed values, including indices past a pose that shrank.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Runtime/Animation/Animator/Animator.h"
#include "Runtime/Animation/Animator/Avatar.h"
#include "Runtime/Animation/Animator/TorvaneAnimation.h"
#include "Runtime/Animation/Runtime/Skeleton.h"
#include "Runtime/Animation/Tests/Animator/AnimatorTestSupport.h"
#include "Runtime/Animation/Tests/AnimationTestSupport.h"
#include "Runtime/Animation/Tests/ClipCompiler/AvatarCompiler.h"
#include "Runtime/Foundation/Hash/CRC32.h"
#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Player/GameObjects/DestroyObject.h"
#include "Runtime/Player/GameObjects/GameObjectUtility.h"
#include "Runtime/Player/Transform/Transform.h"
#include "Runtime/Renderers/BoneMatrixJob.h"
#include "Runtime/Renderers/SkinnedMeshRenderer.h"

namespace torvaneanimationtest
{
using torvane::math::xform;

// Takes the same arguments as TRS below, so a pose entry and the matrix expected from it can be
// written in the same terms.
xform At(Vector3f t, Quaternionf q = Quaternionf(), Vector3f s = Vector3f(1, 1, 1))
{
    xform x;
    x.t = {t.x, t.y, t.z, 0.0f};
    x.q = {q.x, q.y, q.z, q.w};
    x.s = {s.x, s.y, s.z, 1.0f};
    return x;
}

Matrix4x4f TRS(Vector3f t, Quaternionf q = Quaternionf(), Vector3f s = Vector3f(1, 1, 1))
{
    Matrix4x4f m;
    m.SetTRS(t, q, s);
    return m;
}

// Compares the raw elements within 1e-5 because products with sqrt(0.5) are rounded, and an exact
// comparison could fail on correct results.
void ExpectNear(const Matrix4x4f& actual, const Matrix4x4f& expected)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(actual.m_Data[i], expected.m_Data[i], 1e-5f) << "element " << i;
}

// Nodes are numbered in list order, so Root is 0, Arm 1 and Hand 2; the tests expect these numbers
// as skeleton indices.
class TorvaneAnimationTest : public AnimatorMessagesTest
{
protected:
    // Root (an optimized Animator with the rig Root > Arm > Hand).
    void SetUp() override
    {
        root = &CreateGameObject("Root", "Transform", "Animator", nullptr);
        animator = root->QueryComponent<Animator>();
        avatar = MakeTestObject<Avatar>(Avatar::kClassID);
        avatar->SetName("Rig");
        // The second field is the parent's index in this list, -1 for the root.
        rig.nodes = {{"Root", -1, {}}, {"Arm", 0, {}}, {"Hand", 1, {}}};
        cliptest::CompileAvatar(*avatar, rig);
        animator->SetAvatarReference(avatar.get());
        // False selects the optimized mode that binding requires; with true, BindBonesToSkeleton
        // refuses the animator.
        animator->SetHasTransformHierarchy(false);
    }
    // The animator goes with its game object here, before the avatar member is released, since
    // fixture members are destroyed only after TearDown.
    void TearDown() override { DestroyGameObjectHierarchy(*root); }

    Kyvex::GameObject* root = nullptr;
    Animator* animator = nullptr;
    TestObjectPtr<Avatar> avatar;
    // Kept as a member so that a test can edit the nodes and compile the same avatar again.
    cliptest::RigSource rig;
    TorvaneAnimation animation;
};

TEST_F(TorvaneAnimationTest, BonesBindToTheSkeletonNodesByPathHash)
{
    // Paths start below the root and leave out its name. Hand comes before Arm, so the results
    // must be 2 and 1, which a plain copy of the bone order would not give.
    const uint32_t hashes[2] = {CRC32OfText("Arm/Hand"), CRC32OfText("Arm")};
    // 77 is no node of a three-node rig, so an entry that still holds it was not written.
    uint16_t indices[2] = {77, 77};
    EXPECT_TRUE(animation.BindBonesToSkeleton(*animator, hashes, 2, indices));
    EXPECT_EQ(indices[0], 2);
    EXPECT_EQ(indices[1], 1);

    AnimationLog log;
    // Zero bones count as success and write nothing: the entry passed in keeps the 1 from the
    // first call.
    EXPECT_TRUE(animation.BindBonesToSkeleton(*animator, hashes, 0, indices + 1));
    EXPECT_EQ(indices[1], 1);
    EXPECT_TRUE(log.Texts().empty());
}

TEST_F(TorvaneAnimationTest, AMissingBoneStopsTheBindingAndNamesTheAvatar)
{
    AnimationLog log;
    // The unknown bone sits in the middle to show all three outcomes: Arm before it is bound to 1,
    // Leg itself becomes 0xFFFF, and the hand after it keeps 77. After a false result the array is
    // therefore only partly filled.
    const uint32_t hashes[3] = {CRC32OfText("Arm"), CRC32OfText("Leg"), CRC32OfText("Arm/Hand")};
    uint16_t indices[3] = {77, 77, 77};
    EXPECT_FALSE(animation.BindBonesToSkeleton(*animator, hashes, 3, indices));
    EXPECT_EQ(indices[0], 1);
    EXPECT_EQ(indices[1], 0xFFFF);
    EXPECT_EQ(indices[2], 77);
    ASSERT_EQ(log.Entries().size(), 1u);
    EXPECT_EQ(log.Texts(), std::vector<std::string>{
                               "The input bones do not match the skeleton of the Avatar(Rig).\nPlease check if the "
                               "Avatar is generated in optimized mode, or if the Avatar is valid for the attached "
                               "SkinnedMeshRenderer."});
}

TEST_F(TorvaneAnimationTest, AnAnimatorDrivingTransformsOrAnotherComponentBindsNothingSilently)
{
    AnimationLog log;
    const uint32_t hash = CRC32OfText("Arm");
    uint16_t index = 77;
    // Both refusals come before any bone is looked up: the index keeps 77 instead of becoming
    // 0xFFFF, and no mismatch error is logged.
    animator->SetHasTransformHierarchy(true);
    EXPECT_FALSE(animation.BindBonesToSkeleton(*animator, &hash, 1, &index));
    EXPECT_FALSE(animation.BindBonesToSkeleton(*root->QueryComponent<Transform>(), &hash, 1, &index));
    EXPECT_EQ(index, 77);
    EXPECT_TRUE(log.Texts().empty());
}

// An Animator without an avatar binds an empty skeleton: every bone is
// missing, and the message says "NULL".
TEST_F(TorvaneAnimationTest, WithoutAnAvatarTheMessageNamesNull)
{
    AnimationLog log;
    animator->SetAvatarReference(nullptr);
    const uint32_t hash = CRC32OfText("Arm");
    uint16_t index = 77;
    EXPECT_FALSE(animation.BindBonesToSkeleton(*animator, &hash, 1, &index));
    ASSERT_EQ(log.Texts().size(), 1u);
    // Searching backwards from position 0 can only match at the very start, so this checks the
    // prefix and leaves the rest of the message open.
    EXPECT_EQ(log.Texts()[0].rfind("The input bones do not match the skeleton of the Avatar(NULL).\n", 0), 0u);
}

// A renderer bound to the skeleton binds again when the avatar changes: to
// a smaller rig that lacks one of its bones it gets no indices (and no job
// that could read past the pose), only the mismatch error.
TEST_F(TorvaneAnimationTest, ARendererBindsAgainAfterTheAvatarChanges)
{
    // These hooks are global and one points to a fixture member, so they must be cleared before
    // the test ends.
    SetIAnimation(&animation);
    SetBoneMatrixCallback(ComputeSkinMatricesFromPose);
    auto* renderer = static_cast<SkinnedMeshRenderer*>(AddComponentWithChecks(*root, SkinnedMeshRenderer::kClassID));
    TestObjectPtr<Mesh> mesh = MakeTestObject<Mesh>(Mesh::kClassID);
    // One hash and one bind pose per bone, in the same order: bone 1 is the hand, hence skeleton
    // index 2 below.
    mesh->GetBoneNameHashes() = {CRC32OfText("Arm"), CRC32OfText("Arm/Hand")};
    mesh->SetBindPoses(std::vector<Matrix4x4f>(2, Matrix4x4f().SetIdentity()));
    renderer->SetMesh(mesh.get());
    renderer->BindToAnimator();
    ASSERT_EQ(renderer->GetSkeletonIndices().size(), 2u);
    EXPECT_EQ(renderer->GetSkeletonIndices()[1], 2);

    AnimationLog log;
    rig.nodes.pop_back(); // no Hand
    cliptest::CompileAvatar(*avatar, rig);
    avatar->AwakeAfterLoad(0); // "OnDidModifyAvatar"
    EXPECT_TRUE(renderer->GetSkeletonIndices().empty());
    Matrix4x4f output[2];
    // With no indices the renderer must return no job, even though the output has room for two
    // matrices. The avatar change and this request together log the error just once.
    EXPECT_EQ(renderer->CreateBoneMatrixJobData(output, 2, true), nullptr);
    EXPECT_TRUE(renderer->GetSkeletonIndices().empty());
    EXPECT_EQ(log.Texts().size(), 1u);

    // The mesh is released at the end of this body while the renderer lives on until TearDown, so
    // it is detached first.
    renderer->SetMesh(nullptr);
    SetBoneMatrixCallback(nullptr);
    SetIAnimation(nullptr);
}

// Before its first evaluation an Animator's skin-matrix job reads its
// default pose: the rig's nodes relative to its root.
TEST_F(TorvaneAnimationTest, TheSkinMatrixJobReadsTheAnimatorsDefaultPoseBeforeItEvaluates)
{
    // The root's offset of 5 must not show in the result. Hand ends at y 1 + 2 = 3 and Arm at 1,
    // both with x 0.
    rig.nodes = {{"Root", -1, At({5, 0, 0})}, {"Arm", 0, At({0, 1, 0})}, {"Hand", 1, At({0, 2, 0})}};
    cliptest::CompileAvatar(*avatar, rig);
    animator->SetAvatarReference(avatar.get());
    // The avatar is the same object SetUp assigned, only with new contents, so the animator is
    // rebound explicitly before its pose is read.
    animator->Rebind();
    Matrix4x4f output[2];
    const uint16_t bones[2] = {2, 1};
    // Allocated on the heap and handed to ComputeSkinMatricesFromPose; the test does not use the
    // record after that call.
    auto* record = KYVEX_NEW(BoneMatrixJobData, kMemSkinning)();
    record->animator = animator;
    record->skeletonIndices = bones;
    record->count = 2;
    record->output = output;
    AnimationLog log;
    ComputeSkinMatricesFromPose(record);
    EXPECT_TRUE(log.Texts().empty());
    ExpectNear(output[0], TRS({0, 3, 0}));
    ExpectNear(output[1], TRS({0, 1, 0}));
}

// Skin matrices from a global pose, against values worked out by hand.
TEST(SkinMatrices, FromAGlobalPoseAgainstHandComputedValues)
{
    const float h = std::sqrt(0.5f);
    const Quaternionf turnZ(0.0f, 0.0f, h, h); // 90 degrees about z
    struct Case
    {
        const char* name;
        std::vector<xform> pose;
        uint32_t root;
        std::vector<uint16_t> bones;
        std::vector<Matrix4x4f> bindPoses; // empty: no mesh data
        std::vector<Matrix4x4f> expected;
    };
    // In the second case the bone lies (0, 1, 0) from the root; undoing the root's quarter turn
    // makes that (1, 0, 0), and the equal rotations cancel. In the third, the bind pose's z of 3
    // passes through the scale of 2 and becomes 6.
    const std::vector<Case> cases = {
        {"a root scaled by 2 keeps its scale", {At({1, 0, 0}, {}, {2, 2, 2})}, 0, {0}, {},
         {TRS({0, 0, 0}, {}, {2, 2, 2})}},
        {"only the root's rotation and translation are undone",
         {At({0, 1, 0}, turnZ), At({0, 2, 0}, turnZ)}, 0, {1, 0}, {},
         {TRS({1, 0, 0}), TRS({0, 0, 0})}},
        {"the bind pose is multiplied in last", {At({1, 0, 0}, {}, {2, 2, 2})}, 0, {0}, {TRS({0, 0, 3})},
         {TRS({0, 0, 6}, {}, {2, 2, 2})}},
        {"an index past the pose gives identity", {At({0, 0, 0}), At({0, 4, 0})}, 0, {5, 1}, {},
         {TRS({0, 0, 0}), TRS({0, 4, 0})}},
        {"a root past the pose leaves the bones in skeleton space", {At({3, 0, 0})}, 9, {0}, {},
         {TRS({3, 0, 0})}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The pose refers to this copy's storage without owning it, so the vector must stay alive
        // and unresized until the matrices are computed.
        std::vector<xform> transforms = c.pose;
        torvane::SkeletonPose pose;
        // This count is the limit that makes bone 5 of a two-node pose, or root 9 of a one-node
        // pose, out of range.
        pose.m_X.m_Count = UInt32(transforms.size());
        pose.m_X.m_Data.Set(transforms.data());
        SharedMeshData mesh(kMemDefault);
        mesh.m_BindPose = c.bindPoses;
        // One matrix per bone, matching record.count, which is how many the computation fills.
        std::vector<Matrix4x4f> output(c.bones.size());
        BoneMatrixJobData record;
        record.skeletonIndices = c.bones.data();
        record.rootIndex = c.root;
        record.count = int(c.bones.size());
        record.sharedData = c.bindPoses.empty() ? nullptr : &mesh;
        record.output = output.data();
        ComputeSkinMatrices(&pose, record);
        for (size_t i = 0; i < output.size(); ++i)
            ExpectNear(output[i], c.expected[i]);
    }
}
} // namespace torvaneanimationtest
