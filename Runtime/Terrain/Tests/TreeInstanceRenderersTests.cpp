// The tree renderer's persistent instance renderers: how batched billboards
// split into draws, the LOD renderer's wind and batching, the renderers'
// materials and layer, and the baked light-probe choice.
#include <gtest/gtest.h>

#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Player/GameObjects/DestroyObject.h"
#include "Runtime/Renderers/MeshRenderer.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Terrain/Tests/Wind/WindTestSupport.h"
#include "Runtime/Terrain/TreeInstanceRenderers.h"

namespace
{
// BillboardItemSize holds an index count first and a vertex count second, and the result lists how
// many consecutive items go into each group. The items keep their order, so the counts add up to
// the number of items.
TEST(TreeBillboardGroups, SplitByIndexAndVertexLimits)
{
    struct Case
    {
        const char* name;
        std::vector<BillboardItemSize> items;
        bool batching;
        std::vector<uint32_t> groups;
    };
    // Four quarters give 4 x 8000 = 32000 indices, which still fits, and a fifth would make 40000.
    // Two wide items have just 24 indices but 80000 vertices, so the vertex limit alone separates
    // them. A big item exceeds the index limit by itself and still gets a group of its own instead
    // of being dropped.
    const BillboardItemSize quarter{8000, 4}, big{40000, 8}, wide{12, 40000};
    const Case cases[] = {
        {"exactly 32000 indices stay together, the next starts a group",
         {quarter, quarter, quarter, quarter, quarter}, true, {4, 1}},
        {"vertices above 65535 start a group", {wide, wide}, true, {1, 1}},
        {"an item over the limit stands alone", {quarter, big, quarter}, true, {1, 1, 1}},
        {"no batching: every item alone", {quarter, quarter, quarter}, false, {1, 1, 1}},
        {"nothing", {}, true, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SplitBillboardGroups(c.items.data(), c.items.size(), c.batching), c.groups);
    }
}

// Tests build renderers on the stack from objects the fixture keeps. The renderers go at the end
// of the test body, before TearDown deletes what New created.
class TreeInstanceRendererTest : public WindTest
{
protected:
    void TearDown() override
    {
        // These objects are deleted in creation order, ahead of the base fixture's own teardown.
        for (Object* object : m_Owned)
            DeleteSingleObject(object);
        WindTest::TearDown();
    }
    template<class T>
    T& New()
    {
        // The new object is entered in m_Owned at once, so the caller gets a plain reference that
        // stays valid until TearDown. An object from here must not be deleted by the test as well,
        // or TearDown would delete it a second time.
        auto* object = static_cast<T*>(Object::CreateByClassID(T::kClassID, 0, kMemDefault));
        m_Owned.push_back(object);
        return *object;
    }
    // A material whose "_WindQuality" is `quality` (absent when negative).
    Kyvex::Material& NewMaterial(float quality)
    {
        Kyvex::Material& material = New<Kyvex::Material>();
        // A negative quality writes nothing, which lets a test tell a material that lacks the
        // property from one that stores 0.
        if (quality >= 0)
            material.GetSavedProperties().m_Floats[FastPropertyName::GetOrCreateIndex("_WindQuality")] = quality;
        return material;
    }
    // A prefab mesh renderer drawing a mesh with the given bounds and material.
    MeshRenderer& NewPrefabRenderer(Kyvex::Material& material, const AABB& bounds)
    {
        MeshRenderer& renderer = *NewGameObject("Part", "MeshRenderer").QueryComponent<MeshRenderer>();
        Mesh& mesh = New<Mesh>();
        mesh.SetBounds(bounds);
        renderer.SetSharedMeshID(mesh.GetInstanceID());
        renderer.SetMaterialCount(1);
        renderer.SetMaterialUnchecked(material.GetInstanceID(), 0);
        // Shadow and probe settings are given explicitly because the LOD renderer test expects
        // exactly these values to arrive in the renderer it builds from this prefab.
        renderer.SetCastShadows(0);
        renderer.SetReceiveShadows(false);
        renderer.SetLightProbeUsage(1);
        return renderer;
    }

    // Renderers receive the address of this field, not its value. A change made here shows in
    // renderers that already exist.
    int m_Layer = 4;
    std::vector<Object*> m_Owned;
};

TEST_F(TreeInstanceRendererTest, LODRendererTakesThePrefabRenderersDrawingState)
{
    const AABB bounds(Vector3f(0, 1, 0), Vector3f(1, 2, 1));
    Kyvex::Material& material = NewMaterial(1.0f);
    MeshRenderer& prefab = NewPrefabRenderer(material, bounds);
    // A pure translation keeps the world bounds easy to check: the local centre (0, 1, 0) moved by
    // (10, 0, 20) is (10, 1, 20).
    Matrix4x4f world;
    world.SetTranslate(Vector3f(10, 0, 20));
    // The last argument is the wind index. It is kept here because the material's "_WindQuality"
    // is 1; with 0 or no such property the renderer would report -1.
    LODTreeInstanceRenderer renderer(&m_Layer, 3, prefab, world, 7);

    EXPECT_EQ(renderer.GetKind(), TreeIntermediateRenderer::kLOD);
    ASSERT_NE(renderer.GetMesh(), nullptr);
    EXPECT_EQ(renderer.GetMesh()->GetInstanceID(), prefab.GetSharedMeshID());
    EXPECT_EQ(renderer.GetTransformInfo().localAABB.m_Center, bounds.m_Center);
    EXPECT_EQ(renderer.GetTransformInfo().worldAABB.m_Center, Vector3f(10, 1, 20));
    EXPECT_EQ(renderer.GetCastShadows(), 0);
    EXPECT_FALSE(renderer.GetReceiveShadows());
    EXPECT_EQ(renderer.GetLightProbeUsage(), 1);
    ASSERT_EQ(renderer.GetMaterialCount(), 1);
    EXPECT_EQ(renderer.GetMaterial(0), material.GetInstanceID());
    EXPECT_EQ(renderer.GetLayer(), 4);
    // The layer is changed after construction to show that the renderer reads it through the
    // pointer on each call. The mask follows it, from bit 4 to bit 9.
    m_Layer = 9;
    EXPECT_EQ(renderer.GetLayer(), 9);
    EXPECT_EQ(renderer.GetTreeLayerMask(), 1u << 9);

    // A blowing wind keeps the renderer out of batches.
    EXPECT_EQ(renderer.GetWindIndex(), 7);
    ShaderPropertyBlock wind;
    // With the flag set, the block also becomes the renderer's custom properties. Passing null and
    // false afterwards makes it batchable again.
    renderer.SetWind(&wind, true);
    EXPECT_EQ(renderer.GetCustomProperties(), &wind);
    EXPECT_FALSE(renderer.CanBatch());
    renderer.SetWind(nullptr, false);
    EXPECT_TRUE(renderer.CanBatch());
}

TEST_F(TreeInstanceRendererTest, LODRendererWhoseMaterialAsksNoWindGetsNoWindIndex)
{
    // A stored 0 and a missing property must act alike: the index 2 handed to the constructor is
    // discarded in both cases.
    for (float quality : {0.0f, -1.0f})
    {
        SCOPED_TRACE(quality == 0 ? "_WindQuality 0" : "no _WindQuality");
        LODTreeInstanceRenderer renderer(&m_Layer, 0, NewPrefabRenderer(NewMaterial(quality), AABB::zero),
                                         Matrix4x4f(), 2);
        EXPECT_EQ(renderer.GetWindIndex(), -1);
        EXPECT_TRUE(renderer.CanBatch());
    }
}

TEST_F(TreeInstanceRendererTest, MeshDeletedUnderARendererIsDropped)
{
    // The mesh is created directly and not through New, since the test deletes it itself further
    // down.
    Mesh& mesh = *static_cast<Mesh*>(Object::CreateByClassID(Mesh::kClassID, 0, kMemDefault));
    // The null second entry checks that an empty material slot is kept as instance ID 0, so that
    // later slots would not move up.
    const std::vector<Kyvex::Material*> materials{&NewMaterial(-1), nullptr};
    LegacyTreeInstanceRenderer renderer(&m_Layer, 0, &mesh, &materials, Vector3f(1, 2, 3), AABB::zero);
    EXPECT_EQ(renderer.GetMaterial(0), materials[0]->GetInstanceID());
    EXPECT_EQ(renderer.GetMaterial(1), 0);
    // The legacy renderer exposes its own shading block as custom properties, and having them does
    // not by itself stop it from batching.
    EXPECT_EQ(renderer.GetCustomProperties(), &renderer.GetShadingProperties());
    EXPECT_TRUE(renderer.CanBatch());
    // After the deletion the renderer must answer null instead of the old address, and without a
    // mesh it can no longer batch.
    DeleteSingleObject(&mesh);
    EXPECT_EQ(renderer.GetMesh(), nullptr);
    EXPECT_FALSE(renderer.CanBatch());
}

TEST_F(TreeInstanceRendererTest, BillboardMaterialDecidesWindAndMaterialID)
{
    // Wind index 5 is passed in, yet it counts only while a batch material that asks for wind is
    // set. The steps below go from no material to a windy one and back to none, and the index goes
    // -1, 5, -1.
    BillboardTreeInstanceRenderer renderer(&m_Layer, 0, 5, 0, 1, Vector3f(), AABB::zero, 1, 1, 0);
    EXPECT_EQ(renderer.GetCastShadows(), 0);
    EXPECT_EQ(renderer.GetWindIndex(), -1) << "no material yet: no wind";
    Kyvex::Material& windy = NewMaterial(1.0f);
    renderer.SetBatchMaterial(&windy);
    EXPECT_EQ(renderer.GetMaterial(0), windy.GetInstanceID());
    EXPECT_EQ(renderer.GetWindIndex(), 5);
    renderer.SetBatchMaterial(nullptr);
    EXPECT_EQ(renderer.GetMaterial(0), 0);
    EXPECT_EQ(renderer.GetWindIndex(), -1);
    // The phase is stored even when no property block comes with it.
    renderer.SetWind(nullptr, 0.25f);
    EXPECT_EQ(renderer.GetWindPhase(), 0.25f);
}

TEST_F(TreeInstanceRendererTest, BakedProbesCoverTheFirstInstances)
{
    struct Case
    {
        int instance, mode, first, count, wantMode, wantIndex;
    };
    // With first 10 and count 5, instances 0 to 4 have baked probes. Instance 3 switches to mode 2
    // with index 10 + 3 = 13, while instance 7 lies past the end and keeps mode 1 with index -1. A
    // first of -1 with count 0 means nothing was baked. Mode 0 stays 0 even for a covered
    // instance, so baking does not turn probes on for a tree that uses none.
    const Case cases[] = {
        {3, 1, 10, 5, 2, 13},
        {7, 1, 10, 5, 1, -1},
        {3, 1, -1, 0, 1, -1},
        {3, 0, 10, 5, 0, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "instance " << c.instance << " mode " << c.mode << " first " << c.first);
        BillboardTreeInstanceRenderer renderer(&m_Layer, c.instance, -1, 0, c.mode, Vector3f(), AABB::zero, 1, 1, 0);
        renderer.ApplyBakedLightProbes(c.first, c.count);
        EXPECT_EQ(renderer.GetLightProbeUsage(), c.wantMode);
        EXPECT_EQ(renderer.GetLightProbeIndex(), c.wantIndex);
    }
}
} // namespace
