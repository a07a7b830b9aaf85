// The skinned mesh renderer: blend-shape weights, bone matrices from bones
// and from an Animator, the mesh messages and the stored record.
#include <thread>

#include <gtest/gtest.h>

#include "Runtime/Foundation/Hash/CRC32.h"
#include "Runtime/Foundation/Jobs/JobScheduler.h"
#include "Runtime/Foundation/Testing/ConsoleCapture.h"
#include "Runtime/Renderers/Tests/SkinnedMeshTestSupport.h"
#include "Runtime/Objects/Tests/Managers/TransferTestSupport.h"
#include "Runtime/Objects/Tests/Tags/SafeReadTestSupport.h"
#include "Runtime/Player/GameObjects/DestroyObject.h"
#include "Runtime/Player/Transform/Transform.h"
#include "Runtime/Serialize/Transfer/FieldRenames.h"

namespace
{
TEST_F(SkinnedMeshTest, BlendShapeWeightsGrowToTheChannelCountAndRefuseIndicesBeyondIt)
{
    SkinnedMeshRenderer& renderer = NewRenderer(NewSkinnedMesh(0, 0, 3), 0);
    EXPECT_TRUE(renderer.GetBlendShapeWeights().empty());
    // The first store sizes the list to the mesh's three channels and fills the others with zero,
    // giving 0, 50, 0.
    renderer.SetBlendShapeWeight(1, 50.0f);
    EXPECT_EQ(renderer.GetBlendShapeWeights(), (std::vector<float>{0.0f, 50.0f, 0.0f}));
    ConsoleCapture console;
    // Index 3 equals the channel count, the first value out of range; it is reported and the list
    // keeps its size.
    renderer.SetBlendShapeWeight(3, 10.0f);
    EXPECT_NE(console.Text().find("Array index (3) is out of bounds (size=3)"), std::string::npos);
    EXPECT_EQ(renderer.GetBlendShapeWeights().size(), 3u);
    // Reading past the end gives 0 instead of failing.
    EXPECT_EQ(renderer.GetBlendShapeWeight(5), 0.0f);
    EXPECT_EQ(renderer.GetBlendShapeWeight(1), 50.0f);
}

TEST_F(SkinnedMeshTest, DestroyedBonesUseTheIdentityAndMissingBonesFail)
{
    SkinnedMeshRenderer& renderer = NewRenderer(NewSkinnedMesh(2, 1), 2);
    Matrix4x4f matrices[2];
    DestroyGameObjectHierarchy(*renderer.GetBones()[1]->GetGameObject());
    ASSERT_TRUE(renderer.CalculateBoneWorldMatrices(matrices, 2));
    // Bone 0 is still alive, so the call succeeds and only the destroyed bone falls back to the
    // identity.
    EXPECT_TRUE(matrices[1].IsIdentity());
    EXPECT_FALSE(renderer.CalculateBoneWorldMatrices(matrices, 3)); // more than the bone list
    // With no live bone left the call fails instead of filling the whole result with identities.
    DestroyGameObjectHierarchy(*renderer.GetBones()[0]->GetGameObject());
    EXPECT_FALSE(renderer.CalculateBoneWorldMatrices(matrices, 2));
}

TEST_F(SkinnedMeshTest, AnimatorOnTheSameObjectBindsRootIndexZeroWithoutHashing)
{
    Mesh& mesh = NewSkinnedMesh(2, 1);
    // Two hashes for the two bones of the mesh, as binding needs one for each bind pose. The value
    // 5 for bone 1 comes back below as its skeleton index.
    mesh.GetBoneNameHashes() = {3, 5};
    auto& renderer = Get<SkinnedMeshRenderer>(NewGameObject("SkinnedMeshRenderer", "Animator"));
    renderer.SetMesh(&mesh);
    renderer.BindToAnimator();
    ASSERT_EQ(m_Animation.bindCalls.size(), 1u); // the bone hashes only, no root path hash
    EXPECT_EQ(m_Animation.bindCalls[0], (std::vector<uint32_t>{3, 5}));
    EXPECT_EQ(renderer.GetRootSkeletonIndex(), 0u);
    EXPECT_EQ(renderer.GetSkeletonIndices()[1], 5);
    // The Animator clearing its bindings clears the renderer's.
    renderer.GetCachedAnimator()->InvokeEvent(3);
    EXPECT_TRUE(renderer.GetSkeletonIndices().empty());
    EXPECT_EQ(renderer.GetCachedAnimator(), nullptr);
}

TEST_F(SkinnedMeshTest, AnimatorOnAParentBindsThePathHashOfTheRenderer)
{
    Mesh& mesh = NewSkinnedMesh(2, 1);
    mesh.GetBoneNameHashes() = {3, 5};
    Kyvex::GameObject& top = NewGameObject("Animator");
    Kyvex::GameObject& child = NewGameObject("SkinnedMeshRenderer");
    child.SetName("Body");
    static_cast<Transform*>(child.QueryTransform())->SetParent(static_cast<Transform*>(top.QueryTransform()));
    auto& renderer = Get<SkinnedMeshRenderer>(child);
    renderer.SetMesh(&mesh);
    m_Animation.boneCount = 0xFFFFFFFFu;
    renderer.BindToAnimator();
    // The path of the renderer's object is bound first and the bone hashes second, whereas an
    // Animator on the same object needs just the one call for the bones.
    ASSERT_EQ(m_Animation.bindCalls.size(), 2u);
    // The path is relative to the Animator's object, so it holds the child's name without the
    // parent's.
    const std::string path = "Body";
    EXPECT_EQ(m_Animation.bindCalls[0], (std::vector<uint32_t>{CRC32End(CRC32Update(CRC32Begin(), path.data(), path.size()))}));
    EXPECT_EQ(renderer.GetSkeletonIndices().size(), 2u);
}

TEST_F(SkinnedMeshTest, BoneHashesThatDoNotMatchTheBindPosesAreRefused)
{
    Mesh& mesh = NewSkinnedMesh(2, 1);
    // One hash against two bind poses. Binding must stop with a message and leave the skeleton
    // indices empty, not half filled.
    mesh.GetBoneNameHashes() = {3};
    auto& renderer = Get<SkinnedMeshRenderer>(NewGameObject("SkinnedMeshRenderer", "Animator"));
    renderer.SetMesh(&mesh);
    ConsoleCapture console;
    renderer.BindToAnimator();
    EXPECT_NE(console.Text().find("Bones do not match bindpose."), std::string::npos);
    EXPECT_TRUE(renderer.GetSkeletonIndices().empty());
}

// The pose is written by the Animator's evaluation job; reading bone
// matrices at once must wait for it (a sanitizer run sees the race otherwise).
TEST_F(SkinnedMeshTest, BoneMatricesFromTheAnimatorWaitForItsEvaluation)
{
    // Another test may already have created the process-wide scheduler, so this test creates one
    // only if there is none and destroys only its own.
    const bool ownScheduler = !IsJobSchedulerCreated();
    if (ownScheduler)
        CreateJobScheduler(2);
    Mesh& mesh = NewSkinnedMesh(2, 1);
    mesh.GetBoneNameHashes() = {0, 1};
    Kyvex::GameObject& object = NewGameObject("SkinnedMeshRenderer", "Animator");
    auto& renderer = Get<SkinnedMeshRenderer>(object);
    auto& animator = Get<FakeAnimator>(object);
    renderer.SetMesh(&mesh);
    // The pose gets its full size before the job is scheduled. The job writes through a pointer to
    // this vector, so it must not be resized or freed until the fence is done.
    animator.pose.assign(2, Matrix4x4f());
    ScheduleJob(animator.evaluation, [](void* data) {
        // The delay keeps the pose unwritten for a while, so a read that does not wait would most
        // likely miss the translation and fail the check below even without a sanitizer.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        auto& pose = *static_cast<std::vector<Matrix4x4f>*>(data);
        pose[0].SetIdentity();
        pose[1].SetTranslate(Vector3f(0, 7, 0));
    }, &animator.pose);
    Matrix4x4f matrices[2];
    // BindToAnimator is not called by the test, so the renderer has to find the Animator on its
    // own. Bone 1 has the hash 1 and takes the second pose, the one translated by 7.
    ASSERT_TRUE(renderer.CalculateBoneWorldMatrices(matrices, 2));
    EXPECT_EQ(matrices[1].GetPosition(), Vector3f(0, 7, 0));
    // The job has to be finished before the scheduler goes away and before tear-down frees the
    // animator that owns the pose.
    SyncJobFence(animator.evaluation);
    if (ownScheduler)
        DestroyJobScheduler();
}

TEST_F(SkinnedMeshTest, MeshMessagesLeaveTheRendererAloneOrWithoutAMesh)
{
    Mesh& mesh = NewSkinnedMesh(0, 0, 3);
    SkinnedMeshRenderer& renderer = NewRenderer(mesh, 0);
    // A plain modification keeps the cached mesh and its three channels.
    mesh.NotifyObjectUsers(kOnDidModifyMesh);
    EXPECT_EQ(renderer.GetCachedMesh(), &mesh);
    EXPECT_EQ(renderer.GetBlendShapeChannelCount(), 3u);
    // Only the message is sent and the mesh itself stays alive, so the null pointer below shows
    // that the renderer drops its cached mesh because of the message.
    mesh.NotifyObjectUsers(kOnDidModifyMeshDelete);
    EXPECT_EQ(renderer.GetCachedMesh(), nullptr);
    EXPECT_EQ(renderer.GetBlendShapeChannelCount(), 0u);
}

TEST_F(SkinnedMeshTest, RecordRoundTripsAndKeepsTheFormerFieldNames)
{
    Mesh& mesh = NewSkinnedMesh(2, 1, 2);
    SkinnedMeshRenderer& stored = NewRenderer(mesh, 2);
    stored.SetQuality(4);
    stored.SetUpdateWhenOffscreen(true);
    stored.SetBlendShapeWeight(1, 25.0f);
    stored.SetLocalAABB(AABB(Vector3f(1, 2, 3), Vector3f(4, 5, 6)));
    // A failed ASSERT inside the lambda leaves only the lambda; here it guards the access to bone
    // 1 on the next line.
    auto check = [&](SkinnedMeshRenderer& read) {
        EXPECT_EQ(read.GetQuality(), 4);
        EXPECT_TRUE(read.GetUpdateWhenOffscreen());
        EXPECT_EQ(read.GetSharedMesh(), &mesh);
        ASSERT_EQ(read.GetBones().size(), 2u);
        EXPECT_EQ(read.GetBones()[1].GetInstanceID(), stored.GetBones()[1].GetInstanceID());
        EXPECT_EQ(read.GetBlendShapeWeights(), stored.GetBlendShapeWeights());
        EXPECT_EQ(read.GetLocalAABB().m_Extent, Vector3f(4, 5, 6));
        // The stored box was set explicitly, so after loading it must count as current; a dirty
        // flag would let it be recomputed and the stored value lost.
        EXPECT_FALSE(read.IsAABBDirty());
    };
    auto& native = Get<SkinnedMeshRenderer>(NewGameObject("SkinnedMeshRenderer"));
    ReadStream(WriteStream(stored), native);
    check(native);
    auto& safe = Get<SkinnedMeshRenderer>(NewGameObject("SkinnedMeshRenderer"));
    TypeTree tree;
    stored.BuildTypeTree(tree, 0);
    int vectors = 0;
    for (int i = 0; i < tree.NodeCount(); ++i)
    {
        // Each Vector3f node must carry the meta flag. They are counted as well, so the loop
        // cannot pass by finding none; the two are the centre and the extent of the box.
        if (std::string(TypeTreeIterator(&tree, i).Type()) == "Vector3f")
        {
            ++vectors;
            EXPECT_TRUE(tree.GetNode(i).m_MetaFlag & kVector3fMetaFlag) << TypeTreeIterator(&tree, i).Name();
        }
    }
    EXPECT_EQ(vectors, 2); // the root-relative box
    SafeReadObject(tree, WriteStream(stored), safe);
    check(safe);
    const auto* lodMesh = FindFormerFieldNames(GetFieldRenames(), "SkinnedMeshRenderer", "m_Mesh");
    ASSERT_NE(lodMesh, nullptr);
    // Only the first former name is compared, so putting another name before it in the list would
    // fail this check.
    EXPECT_STREQ(lodMesh->at(0), "m_LodMesh");
    const auto* animation =
        FindFormerFieldNames(GetFieldRenames(), "SkinnedMeshRenderer", "m_DisableAnimationWhenOffscreen");
    ASSERT_NE(animation, nullptr);
    EXPECT_STREQ(animation->at(0), "m_Animation");
}
} // namespace

namespace
{
TEST_F(SkinnedMeshTest, BlendShapeOnlyRendererDrawsWithItsScaledRoot)
{
    SkinnedMeshRenderer& renderer = NewRenderer(NewSkinnedMesh(0, 0, 1), 0);
    auto& root = *static_cast<Transform*>(renderer.GetGameObject()->QueryTransform());
    root.SetLocalScale(Vector3f(2, 2, 2));
    renderer.UpdateTransformInfo();
    // The root's scale of 2 appears on the matrix diagonal, which shows that a renderer without
    // bones takes its matrix from its own transform with the scale kept.
    EXPECT_EQ(renderer.GetTransformInfo().worldMatrix.Get(0, 0), 2.0f);
    EXPECT_EQ(renderer.GetTransformInfo().transformType, kTransformTypeUniformScale);
    // The mesh's own box (0..1 in x and y) scaled by the root.
    EXPECT_EQ(renderer.GetTransformInfo().worldAABB.GetMax(), Vector3f(2, 2, 0));
    // The scale is still 2 on each axis; the changed quality alone makes the renderer report the
    // non-uniform type.
    renderer.SetQuality(2);
    renderer.UpdateTransformInfo();
    EXPECT_EQ(renderer.GetTransformInfo().transformType, kTransformTypeNonUniformScale);
}

TEST_F(SkinnedMeshTest, CachedBoundsFollowTheRootNotTheBones)
{
    SkinnedMeshRenderer& renderer = NewRenderer(NewSkinnedMesh(2, 1), 2);
    renderer.UpdateTransformInfo(); // the bounds from the bones, once
    EXPECT_FALSE(renderer.IsAABBDirty());
    // Taken by value, because later updates replace the box inside the transform info.
    const AABB before = renderer.GetTransformInfo().worldAABB;
    EXPECT_EQ(before.GetMin().x, 4.0f); // bone 1 sits at (4, 0, 0)
    // Only the bone moves. The box is no longer dirty, so the next update reuses it and its
    // minimum stays where it was.
    renderer.GetBones()[1]->SetLocalPosition(Vector3f(9, 0, 0));
    renderer.UpdateTransformInfo();
    EXPECT_EQ(renderer.GetTransformInfo().worldAABB.GetMin(), before.GetMin());
    // The box is kept relative to the root, so moving the root by 3 in y shifts the world minimum
    // by exactly (0, 3, 0) without consulting the bones.
    static_cast<Transform*>(renderer.GetGameObject()->QueryTransform())->SetLocalPosition(Vector3f(0, 3, 0));
    renderer.UpdateTransformInfo();
    EXPECT_EQ(renderer.GetTransformInfo().worldAABB.GetMin(), before.GetMin() + Vector3f(0, 3, 0));
}
} // namespace
