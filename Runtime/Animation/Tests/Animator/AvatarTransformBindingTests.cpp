// The transform paths an Animator animates and the avatar transform
// binding: path hashes, the stop at a nested Animator, humanoid nodes bound
// by path, exposed transforms of an optimized rig (by name or by a skinned
// mesh's root bone), destroyed transforms, and the pose and exposed writes.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "Runtime/Animation/Animator/Animator.h"
#include "Runtime/Animation/Animator/AnimatorTransformPaths.h"
#include "Runtime/Animation/Animator/AvatarTransformBinding.h"
#include "Runtime/Animation/Tests/ClipCompiler/AvatarCompiler.h"
#include "Runtime/Foundation/Hash/CRC32.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Player/GameObjects/DestroyObject.h"
#include "Runtime/Player/GameObjects/GameObjectUtility.h"
#include "Runtime/Player/Transform/Transform.h"
#include "Runtime/Renderers/SkinnedMeshRenderer.h"

namespace
{
// Runs the path walk and both kinds of binding on a small scene that mirrors a compiled four-node
// rig. SetUp builds the scene, Compile makes a generic or humanoid avatar of the same shape, and
// the tests compare the resulting entries by node index. The pose tests fill a skeleton pose,
// write it through the binding and read the transforms back. Binding and poses come from the
// fixture's allocator.
struct BindingTestDeleter
{
    // Takes an Object so that one deleter serves both the avatar and the mesh; unique_ptr would
    // otherwise use plain delete on them.
    void operator()(Object* object) const { DeleteSingleObject(object); }
};

torvane::math::xform RigAt(float x, float y, float z)
{
    torvane::math::xform local;
    local.t = {x, y, z, 0.0f};
    return local;
}

class AvatarTransformBindingTest : public testing::Test
{
protected:
    // The binding goes first because it holds pointers to the scene's transforms. It is still null
    // in a test that never binds, such as the path walk.
    void TearDown() override
    {
        AvatarTransformBinding::Destroy(m_Binding, m_Allocator);
        DestroyGameObjectHierarchy(*m_Root);
    }
    // Root > Hips > {Spine, LeftLeg}, as the rig.
    void SetUp() override
    {
        m_Root = &CreateGameObject("Root", "Transform", nullptr);
        m_Hips = &Child(*m_Root, "Hips");
        m_Spine = &Child(*m_Hips, "Spine");
        m_Leg = &Child(*m_Hips, "LeftLeg");
    }
    // A null component ends the list of component names early, leaving a plain Transform.
    Transform& Child(Transform& parent, const char* name, const char* component = nullptr)
    {
        Kyvex::GameObject& object = CreateGameObject(name, "Transform", component, nullptr);
        Transform& transform = *object.QueryComponent<Transform>();
        transform.SetParent(&parent);
        return transform;
    }
    Transform& Child(Kyvex::GameObject& parent, const char* name) { return Child(*parent.QueryComponent<Transform>(), name); }
    Transform& RootTransform() { return *m_Root->QueryComponent<Transform>(); }
    // The order of the nodes fixes the indexes the tests use: Root 0, Hips 1, Spine 2, LeftLeg 3.
    // Without the human bones the avatar is generic. The result belongs to m_Avatar, so another
    // call invalidates it.
    const torvane::AvatarConstant& Compile(bool human)
    {
        cliptest::RigSource rig;
        rig.nodes = {{"Root", -1, {}}, {"Hips", 0, RigAt(0, 1, 0)}, {"Spine", 1, RigAt(0, 0.2f, 0)}, {"LeftLeg", 1, RigAt(0, -0.4f, 0)}};
        if (human)
            rig.humanBones = {{0, "Hips"}, {1, "LeftLeg"}, {7, "Spine"}};
        m_Avatar.reset(static_cast<Avatar*>(Object::CreateByClassID(Avatar::kClassID, 0, kMemBaseObject)));
        cliptest::CompileAvatar(*m_Avatar, rig);
        return *m_Avatar->GetAsset();
    }

    torvane::memory::ChainedAllocator m_Allocator;
    std::unique_ptr<Avatar, BindingTestDeleter> m_Avatar;
    AvatarTransformBinding* m_Binding = nullptr;
    Kyvex::GameObject* m_Root = nullptr;
    Transform* m_Hips = nullptr;
    Transform* m_Spine = nullptr;
    Transform* m_Leg = nullptr;
};
} // namespace

TEST_F(AvatarTransformBindingTest, PathsAreHashedBelowTheRootAndStopAtANestedAnimator)
{
    const torvane::AvatarConstant& avatar = Compile(false);
    Transform& prop = Child(*m_Spine, "Prop", "Animator");
    Child(prop, "PropBone");
    std::vector<TransformPathEntry> walk;
    CollectTransformPaths(RootTransform(), avatar, true, walk);
    // Fatal on a mismatch, because the loop below uses the walk's positions to index paths, which
    // has four entries.
    ASSERT_EQ(walk.size(), 4u); // the prop and its bone belong to the prop's Animator
    // The root's own name is in none of them: Spine is hashed as Hips/Spine, not Root/Hips/Spine.
    const char* paths[] = {"", "Hips", "Hips/Spine", "Hips/LeftLeg"};
    for (size_t i = 0; i < walk.size(); ++i)
    {
        EXPECT_EQ(walk[i].pathHash, CRC32OfText(paths[i])) << paths[i];
        EXPECT_EQ(walk[i].nodeIndex, SInt32(i)) << paths[i];
    }
    EXPECT_EQ(walk[0].transform, &RootTransform());
}

TEST_F(AvatarTransformBindingTest, AHumanoidBindsItsNodesByPathAndKeepsTheirPose)
{
    const torvane::AvatarConstant& avatar = Compile(true);
    // Differs from the rig's height of 1, so the 1.5 found in the pose below shows that binding
    // captured the scene and not the avatar's own pose.
    m_Hips->SetLocalPosition(Vector3f(0, 1.5f, 0));
    m_Binding = AvatarTransformBinding::BindHierarchy(RootTransform(), avatar, m_Allocator);
    ASSERT_EQ(m_Binding->GetNodeCount(), 4u);
    EXPECT_EQ(m_Binding->GetBoundMask(), 3u);
    EXPECT_EQ(m_Binding->GetNodeTransform(1), m_Hips);
    EXPECT_EQ(m_Binding->GetNodeTransform(2), m_Spine);
    EXPECT_EQ(m_Binding->GetNodeTransform(3), m_Leg);
    EXPECT_FLOAT_EQ(m_Binding->GetPose()->m_X[1].t.y, 1.5f);

    // A destroyed bone becomes a null entry that the pose write skips; the
    // root node is left to root motion.
    DestroyObjectWithChecks(m_Leg->GetGameObject());
    EXPECT_EQ(m_Binding->GetNodeTransform(3), nullptr);
    torvane::SkeletonPose* pose = torvane::CreateSkeletonPose(*avatar.m_AvatarSkeleton, m_Allocator);
    for (UInt32 node = 0; node < 4; ++node)
    {
        // Gives the nodes different heights: Root 1, Hips 2, Spine 3, LeftLeg 4. The write puts
        // Hips at 2, while Root stays at 0 despite its 1.
        pose->m_X[node].t = {0, float(node) + 1, 0, 0};
        pose->m_X[node].q = {0, 0, 0, 2}; // normalised on write
    }
    m_Binding->WriteSkeletonPose(*pose, 1);
    EXPECT_EQ(m_Hips->GetLocalPosition(), Vector3f(0, 2, 0));
    // The quaternion (0, 0, 0, 2) has length 2, so w becomes 2 / 2 = 1.
    EXPECT_FLOAT_EQ(m_Spine->GetLocalRotation().w, 1.0f);
    EXPECT_TRUE(m_Spine->GetPendingChanges() & (kPositionChanged | kRotationChanged));
    EXPECT_EQ(RootTransform().GetLocalPosition(), Vector3f(0, 0, 0));
}

TEST_F(AvatarTransformBindingTest, AGenericAvatarBindsNoNodes)
{
    m_Binding = AvatarTransformBinding::BindHierarchy(RootTransform(), Compile(false), m_Allocator);
    EXPECT_EQ(m_Binding->GetBoundMask(), 0u);
    for (UInt32 node = 0; node < m_Binding->GetNodeCount(); ++node)
        EXPECT_EQ(m_Binding->GetNodeTransform(node), nullptr);
}

TEST_F(AvatarTransformBindingTest, AnOptimizedRigExposesDirectChildrenAndFollowsASkinnedMeshsRootBone)
{
    const torvane::AvatarConstant& avatar = Compile(false);
    Transform& body = Child(RootTransform(), "Body", "SkinnedMeshRenderer");
    std::unique_ptr<Mesh, BindingTestDeleter> mesh(static_cast<Mesh*>(Object::CreateByClassID(Mesh::kClassID, 0, kMemBaseObject)));
    // The hash covers the whole path below the root and leads to node 2; Body's own name matches
    // no node.
    mesh->SetRootBoneNameHash(CRC32OfText("Hips/Spine"));
    body.GetGameObject()->QueryComponent<SkinnedMeshRenderer>()->SetMesh(mesh.get());
    Child(RootTransform(), "Unknown");
    m_Binding = AvatarTransformBinding::BindExposedTransforms(RootTransform(), avatar, m_Allocator);
    const auto& exposed = m_Binding->GetExposedTransforms();
    // Hips by its name; Spine and LeftLeg are not direct children; Unknown names no node.
    ASSERT_EQ(exposed.size(), 2u);
    EXPECT_EQ(exposed[0].transform, m_Hips);
    EXPECT_EQ(exposed[0].nodeIndex, 1);
    EXPECT_EQ(exposed[1].transform, &body);
    EXPECT_EQ(exposed[1].nodeIndex, 2);
    // The mesh is deleted when this test's scope ends, before TearDown destroys the scene, so the
    // renderer must let go of it first.
    body.GetGameObject()->QueryComponent<SkinnedMeshRenderer>()->SetMesh(nullptr);
}

TEST_F(AvatarTransformBindingTest, AZeroParentScaleKeepsTheExposedScale)
{
    const torvane::AvatarConstant& avatar = Compile(false);
    m_Binding = AvatarTransformBinding::BindExposedTransforms(RootTransform(), avatar, m_Allocator);
    ASSERT_EQ(m_Binding->GetExposedTransforms().size(), 1u);
    torvane::SkeletonPose* global = torvane::CreateSkeletonPose(*avatar.m_AvatarSkeleton, m_Allocator);
    global->m_X[1].t = {3, 0, 0, 0};
    global->m_X[1].s = {4, 4, 4, 1};
    // Global scale 4 under a parent scale of (2, 0, 1) gives 4 / 2 = 2 for x and 4 / 1 = 4 for z.
    // For y there is nothing to divide by, so the local 5 set below stays: (2, 5, 4).
    RootTransform().SetLocalScale(Vector3f(2, 0, 1));
    m_Hips->SetLocalScale(Vector3f(5, 5, 5));
    m_Binding->WriteExposedTransforms(*global, {true});
    const Vector3f scale = m_Hips->GetLocalScale();
    EXPECT_EQ(scale, Vector3f(2, 5, 4));
    // A plain division by the parent's scale would make this 0 / 0, which is not a number.
    EXPECT_TRUE(std::isfinite(m_Hips->GetLocalPosition().y));
    // Global x 3 becomes local 1.5 under the parent's scale of 2, and reads back as 3.
    EXPECT_FLOAT_EQ(m_Hips->GetPosition().x, 3.0f);
    // Without an animated scale only position and rotation are written.
    m_Binding->WriteExposedTransforms(*global, {false});
    EXPECT_EQ(m_Hips->GetLocalScale(), scale);
}
