/*
 * Checks how a mesh filter hands its mesh to the renderer on the same game object, and what the
 * renderer then uses for bounds, transform and drawing. The renderer keeps both a mesh ID and a
 * cached pointer, and subset indices turn it into part of a static batch that uses only some
 * sub-meshes of a combined mesh. The test meshes place sub-mesh i in the cube from i to i + 1, so
 * expected bounds can be read off the indices. In the static batch tests the material count is set
 * before the subset indices, as there is one index for each material.
 */
#include <gtest/gtest.h>

#include "Runtime/Foundation/Testing/ConsoleCapture.h"
#include "Runtime/GfxDevice/Tests/TestGfxDevice.h"
#include "Runtime/Renderers/Tests/RendererTestSupport.h"
#include "Runtime/Objects/Tests/Managers/TransferTestSupport.h"
#include "Runtime/Objects/Tests/Tags/SafeReadTestSupport.h"
#include "Runtime/Player/Transform/Transform.h"

namespace
{

// Recomputes the bounds on each call, so a change of mesh or subset made just before is seen. The
// transform info is refreshed second, as the result is read from there.
AABB LocalBounds(MeshRenderer& renderer)
{
    renderer.UpdateLocalAABB();
    renderer.UpdateTransformInfo();
    return renderer.GetTransformInfo().localAABB;
}

TEST_F(RendererTest, FilterPassesItsMeshAndOnlyANewMeshClearsStaticBatchData)
{
    Kyvex::GameObject& gameObject = NewGameObject("MeshFilter", "MeshRenderer");
    Mesh& first = NewMeshWithSubMeshes(2, "First");
    Mesh& second = NewMeshWithSubMeshes(2, "Second");
    MeshRenderer& renderer = Get<MeshRenderer>(gameObject);
    Get<MeshFilter>(gameObject).SetSharedMesh(first.GetInstanceID());
    EXPECT_EQ(renderer.GetCachedMesh(), &first);
    renderer.SetMaterialCount(1);
    renderer.SetSubsetIndex(0, 1);
    AABB bounds;
    renderer.GetWorldAABB(bounds);

    // Setting the same mesh again must keep the subset indices. They number the sub-meshes of one
    // particular mesh, so they are dropped only when a different mesh arrives.
    Get<MeshFilter>(gameObject).SetSharedMesh(first.GetInstanceID());
    EXPECT_EQ(renderer.GetSubsetIndices(), (std::vector<UInt32>{1}));
    Get<MeshFilter>(gameObject).SetSharedMesh(second.GetInstanceID());
    EXPECT_EQ(renderer.GetCachedMesh(), &second);
    EXPECT_TRUE(renderer.GetSubsetIndices().empty());

    // A deleted mesh only clears the pointer; the ID stays for a later resolve.
    renderer.MeshDeleted();
    EXPECT_EQ(renderer.GetCachedMesh(), nullptr);
    EXPECT_EQ(renderer.GetSharedMeshID(), second.GetInstanceID());
    // Resolves the pointer again from the ID that was kept. The mesh object still exists here, so
    // the same one is found.
    renderer.UpdateCachedMesh();
    EXPECT_EQ(renderer.GetCachedMesh(), &second);
}

TEST_F(RendererTest, StaticBatchBoundsAreTheUnionOfItsSubMeshes)
{
    MeshRenderer& renderer = Get<MeshRenderer>(NewGameObject("MeshRenderer"));
    Mesh& combined = NewMeshWithSubMeshes(6);
    renderer.SetSharedMeshID(combined.GetInstanceID());
    // Without subset indices the bounds are those of the whole mesh.
    EXPECT_EQ(LocalBounds(renderer).GetMin(), combined.GetBounds().GetMin());

    renderer.SetMaterialCount(2);
    renderer.SetSubsetIndex(0, 3);
    renderer.SetSubsetIndex(1, 5);
    const AABB both = LocalBounds(renderer);
    // Sub-mesh 3 spans 3 to 4 and sub-mesh 5 spans 5 to 6, so their union runs from 3 to 6,
    // including the gap between them.
    EXPECT_EQ(both.GetMin(), Vector3f(3, 3, 3));
    EXPECT_EQ(both.GetMax(), Vector3f(6, 6, 6));
    EXPECT_EQ(renderer.GetStaticBatchMeshID(), combined.GetInstanceID());

    // Lowering the material count also drops the second subset index, which shrinks the bounds to
    // sub-mesh 3 alone.
    renderer.SetMaterialCount(1);
    EXPECT_EQ(LocalBounds(renderer).GetMin(), Vector3f(3, 3, 3));
    EXPECT_EQ(LocalBounds(renderer).GetMax(), Vector3f(4, 4, 4));
}

TEST_F(RendererTest, StaticBatchDrawsWithItsRootOrTheIdentity)
{
    Kyvex::GameObject& gameObject = NewGameObject("MeshRenderer");
    MeshRenderer& renderer = Get<MeshRenderer>(gameObject);
    Transform* own = static_cast<Transform*>(gameObject.QueryTransform());
    // Outside a static batch the renderer draws with its own transform.
    EXPECT_EQ(renderer.GetTransformForRendering(), own);
    Kyvex::GameObject& root = NewGameObject("MeshFilter");
    renderer.SetMaterialCount(1);
    renderer.SetSubsetIndex(0, 0);
    renderer.SetStaticBatchRoot(root.QueryTransform()->GetInstanceID());
    EXPECT_EQ(renderer.GetTransformForRendering(), root.QueryTransform());
    // A batch without a root draws with an identity transform on a hidden game object, not with
    // the renderer's own. It is created once: a second request returns the same object.
    renderer.SetStaticBatchRoot(0);
    Transform* identity = renderer.GetTransformForRendering();
    ASSERT_NE(identity, nullptr);
    EXPECT_NE(identity, own);
    EXPECT_EQ(identity->GetGameObject()->GetHideFlags(), 61u);
    EXPECT_EQ(renderer.GetTransformForRendering(), identity);
}

TEST_F(RendererTest, SubsetBeyondTheMeshIsSkippedWithOneError)
{
    MeshRenderer& renderer = Get<MeshRenderer>(NewGameObject("MeshRenderer"));
    Mesh& combined = NewMeshWithSubMeshes(2);
    renderer.SetSharedMeshID(combined.GetInstanceID());
    renderer.SetMaterialCount(2);
    renderer.SetSubsetIndex(0, 1);
    renderer.SetSubsetIndex(1, 9);
    ConsoleCapture console;
    // The bounds are computed twice, to show that the bad index is skipped each time but reported
    // only once. Sub-mesh 1 alone then gives bounds from 1 to 2.
    for (int i = 0; i < 2; ++i)
    {
        const AABB bounds = LocalBounds(renderer);
        EXPECT_EQ(bounds.GetMin(), Vector3f(1, 1, 1));
        EXPECT_EQ(bounds.GetMax(), Vector3f(2, 2, 2));
    }
    const std::string text = console.Text();
    ASSERT_NE(text.find("sub-mesh index 9 is out of range"), std::string::npos);
    // The first and the last occurrence are at the same place, so the message appears exactly
    // once.
    EXPECT_EQ(text.find("sub-mesh index 9"), text.rfind("sub-mesh index 9"));
}

TEST_F(RendererTest, FilterMeshIsInstantiatedOnce)
{
    Kyvex::GameObject& gameObject = NewGameObject("MeshFilter", "MeshRenderer");
    Mesh& shared = NewMeshWithSubMeshes(1, "Rock");
    MeshFilter& filter = Get<MeshFilter>(gameObject);
    filter.SetSharedMesh(shared.GetInstanceID());
    // The first call copies the shared mesh and makes the copy the mesh of both filter and
    // renderer. Later calls return that copy instead of making another.
    Mesh* instance = filter.GetInstantiatedMesh();
    ASSERT_NE(instance, &shared);
    EXPECT_STREQ(instance->GetName(), "Rock Instance");
    EXPECT_EQ(filter.GetInstantiatedMesh(), instance);
    EXPECT_EQ(Get<MeshRenderer>(gameObject).GetCachedMesh(), instance);
    // The copy is a separate object that the test deletes itself.
    DeleteSingleObject(instance);
}

TEST_F(RendererTest, StoredLodMeshReadsAsTheFiltersMesh)
{
    Kyvex::GameObject& source = NewGameObject("MeshFilter");
    Mesh& mesh = NewMeshWithSubMeshes(1);
    MeshFilter& stored = Get<MeshFilter>(source);
    stored.SetSharedMesh(mesh.GetInstanceID());
    TypeTree tree;
    stored.BuildTypeTree(tree, 0);
    TypeTreeIterator field = FindTypeTreeNodeByPath(tree.Root(), "m_Mesh");
    ASSERT_FALSE(field.IsNull());
    // Gives the field its older name in the type tree while the bytes stay the same; the mesh ID
    // must still reach the filter.
    tree.SetName(field.Index(), "m_LodMesh");
    MeshFilter& loaded = Get<MeshFilter>(NewGameObject("MeshFilter"));
    SafeReadObject(tree, WriteStream(stored), loaded);
    EXPECT_EQ(loaded.GetSharedMeshID(), mesh.GetInstanceID());
}

TEST_F(RendererTest, RenderDrawsTheCachedMeshAndNothingWithout)
{
    TestGfxDevice device;
    MeshRenderer& renderer = Get<MeshRenderer>(NewGameObject("MeshRenderer"));
    VertexChannelBindings channels;
    channels.Add(0, 0);
    // Without a mesh the call draws nothing and does not fail.
    renderer.Render(device, 0, channels);
    EXPECT_TRUE(device.drawnRanges.empty());
    Mesh& mesh = NewMeshWithSubMeshes(2);
    renderer.SetSharedMeshID(mesh.GetInstanceID());
    renderer.Render(device, 7, channels); // clamped to the last sub-mesh
    ASSERT_EQ(device.drawnRanges.size(), 1u);
    // Sub-mesh 1 starts after the three indices of sub-mesh 0, at 2 bytes each: byte 6.
    EXPECT_EQ(device.drawnRanges[0].firstIndexByte, 6u);
    EXPECT_EQ(device.drawnRanges[0].indexCount, 3u);
    EXPECT_TRUE(renderer.CanBatch());
    renderer.SetBatchingDisabled(true);
    EXPECT_FALSE(renderer.CanBatch());
    mesh.ReleaseGfxResources(); // the device goes before the mesh
}

} // namespace
