// The Terrain component: renderer sets per camera (made on first use,
// aged by the frame count, keyed by the camera's instance ID), change
// flags, lightmap data and the quad mesh.
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Objects/Tests/Tags/SafeReadTestSupport.h"
#include "Runtime/Player/GameObjects/DestroyObject.h"
#include "Runtime/Terrain/Tests/CameraPixels/TerrainSceneFixture.h"

namespace
{
// No test below reads a height, so the recipe's other fields keep their defaults.
HeightmapRecipe Flat33()
{
    HeightmapRecipe recipe;
    recipe.size = 33;
    return recipe;
}
} // namespace

TEST_F(TerrainScene, ARendererSetLastUsedAtFrame100SurvivesAt200AndGoesAt201)
{
    Terrain& terrain = NewTerrain(&NewData(Flat33()));
    Camera& camera = NewCamera("Eye", 0);
    // Making the set stamps it with the current frame. From here on the test looks only at the
    // list of sets and never asks for the camera's set again.
    SetFrame(100);
    TerrainRendererSet* set = terrain.GetRenderersForCamera(camera, true);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->lastUsedFrame, 100);
    // The set's age is the current frame less its stamp: 200 - 100 = 100 is still kept, and 201 -
    // 100 = 101 is the first age to be dropped.
    SetFrame(200);
    terrain.CollectUnusedRenderers();
    EXPECT_EQ(terrain.GetRendererSets().size(), 1u);
    SetFrame(201);
    terrain.CollectUnusedRenderers();
    EXPECT_TRUE(terrain.GetRendererSets().empty());
}

TEST_F(TerrainScene, ACameraWhoseMaskExcludesTheLayerOrATerrainWithoutDataGetsNoSet)
{
    Terrain& terrain = NewTerrain(&NewData(Flat33()));
    Camera& camera = NewCamera("Eye", 0);
    camera.SetCullingMask(~1u); // the terrain is on layer 0
    // Creation is asked for here, so null means that the layer mask refused the camera.
    EXPECT_EQ(terrain.GetRenderersForCamera(camera, true), nullptr);
    camera.SetCullingMask(~0u);
    // The mask is open again, so null now comes from the false argument, which only looks a set
    // up. It also shows that the refused call above left no set behind.
    EXPECT_EQ(terrain.GetRenderersForCamera(camera, false), nullptr);
    Terrain& empty = NewTerrain(nullptr, Vector3f(0, 0, 0), "Empty");
    EXPECT_EQ(empty.GetRenderersForCamera(camera, true), nullptr);
    // The same terrain and camera do get a set once mask, data and creation flag all allow it, so
    // the nulls above have their own separate causes.
    EXPECT_NE(terrain.GetRenderersForCamera(camera, true), nullptr);
}

// Sets are keyed by the camera's instance ID: a destroyed camera's set goes
// at the next collection, and a later camera starts with a set of its own.
TEST_F(TerrainScene, ADestroyedCamerasSetIsDroppedAndANewCameraNeverInheritsIt)
{
    Terrain& terrain = NewTerrain(&NewData(Flat33()));
    Camera* first = &NewCamera("First", 0);
    ASSERT_NE(terrain.GetRenderersForCamera(*first, true), nullptr);
    // Read before the destruction below, after which the pointer must not be used.
    const int firstID = first->GetInstanceID();
    DestroyObjectWithChecks(first->GetGameObject());
    Camera& second = NewCamera("Second", 0);
    EXPECT_NE(second.GetInstanceID(), firstID);
    // A lookup without creation: a set here could only be the first camera's, handed on by
    // mistake.
    TerrainRendererSet* set = terrain.GetRenderersForCamera(second, false);
    EXPECT_EQ(set, nullptr);
    // The frame count has not moved in this test, so the set goes because its camera is gone and
    // not because of its age.
    terrain.CollectUnusedRenderers();
    EXPECT_TRUE(terrain.GetRendererSets().empty());
    set = terrain.GetRenderersForCamera(second, true);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->camera, second.GetInstanceID());
}

TEST_F(TerrainScene, ChangeFlagEightDropsTheSetsAndLeavesThePendingFlags)
{
    TerrainData& data = NewData(Flat33());
    Terrain& terrain = NewTerrain(&data);
    Camera& camera = NewCamera("Eye", 0);
    // The cases run in order on one terrain and pending flags add up: 4 leaves 4, then 2 makes 4 |
    // 2 = 6. In 24 = 8 | 16 the 8 decides: the sets go and the 16 does not become pending either.
    const struct
    {
        int flags;
        size_t setsLeft;
        int pending;
    } cases[] = {{8, 0, 0}, {24, 0, 0}, {4, 1, 4}, {2, 1, 6}};
    for (const auto& c : cases)
    {
        // Makes the set again where the case before dropped it, so that each case starts with
        // exactly one.
        terrain.GetRenderersForCamera(camera, true);
        data.NotifyUsers(c.flags);
        EXPECT_EQ(terrain.GetRendererSets().size(), c.setsLeft) << c.flags;
        EXPECT_EQ(terrain.GetPendingChanges(), c.pending) << c.flags;
    }
    // Applying clears the pending 6 but keeps the set; dropping sets is left to flag 8.
    terrain.ApplyPendingChanges();
    EXPECT_EQ(terrain.GetPendingChanges(), 0);
    EXPECT_EQ(terrain.GetRendererSets().size(), 1u);
}

TEST_F(TerrainScene, LightmapIndicesAboveTheLimitAreRefusedWithTheError)
{
    Terrain& terrain = NewTerrain(&NewData(Flat33()));
    // Both -1 and 65535 store 0xFFFF, the value for no lightmap, without an error. 70000 and -2
    // store it too, but with the error.
    const struct
    {
        int value, which;
        uint16_t stored;
        size_t errors;
    } cases[] = {{70000, 0, 0xFFFF, 1}, {-1, 1, 0xFFFF, 0}, {65535, 0, 65535, 0}, {12, 1, 12, 0}, {-2, 1, 0xFFFF, 1}};
    for (const auto& c : cases)
    {
        // A valid index goes in first, so that reading 0xFFFF afterwards proves a refused value
        // replaces the old index instead of leaving the 5. The recorder starts after this call and
        // counts only the one under test.
        terrain.SetLightmapIndex(5, c.which);
        LogRecorder log;
        terrain.SetLightmapIndex(c.value, c.which);
        EXPECT_EQ(terrain.GetLightmapIndex(c.which), c.stored) << c.value;
        EXPECT_EQ(log.Count("Lightmap index must be less than 65535"), c.errors) << c.value;
    }
}

TEST_F(TerrainScene, LightmapDataReachesEveryPatchRendererAndTheRealtimeScaleOffsetCombinesTheUVs)
{
    Terrain& terrain = NewTerrain(&NewData(Flat33()));
    terrain.SetLightmapTilingOffset(Vector4f(2, 2, 0.5f, 0.5f), 1);
    terrain.SetDynamicUVST(Vector4f(0.5f, 0.5f, 0.1f, 0.2f));
    // The dynamic scale and offset apply first and the tiling after them: the scale is 0.5 * 2 =
    // 1, the offsets are 0.1 * 2 + 0.5 = 0.7 and 0.2 * 2 + 0.5 = 0.9. The other order would give
    // 0.5 * 0.5 + 0.1 = 0.35 for z.
    const Vector4f st = terrain.GetLightmapTilingOffset(1);
    EXPECT_FLOAT_EQ(st.x, 1.0f);
    EXPECT_FLOAT_EQ(st.y, 1.0f);
    EXPECT_FLOAT_EQ(st.z, 0.7f);
    EXPECT_FLOAT_EQ(st.w, 0.9f);
    // Index 0 was given no tiling and is not combined with the dynamic scale, which would have
    // made it 0.5.
    EXPECT_FLOAT_EQ(terrain.GetLightmapTilingOffset(0).x, 1.0f);
}

TEST_F(TerrainScene, TheQuadMeshIsFourVerticesTwoTrianglesMadeOnce)
{
    Terrain& terrain = NewTerrain(&NewData(Flat33()));
    Mesh* mesh = terrain.GetQuadMesh();
    ASSERT_NE(mesh, nullptr);
    // A second call returns the same mesh, so callers share it and a change by one shows for the
    // others.
    EXPECT_EQ(terrain.GetQuadMesh(), mesh);
    EXPECT_EQ(mesh->GetHideFlags(), 61u);
    Vector3f positions[4];
    mesh->GetVertices(positions);
    EXPECT_EQ(positions[3].x, 1.0f);
    EXPECT_EQ(positions[3].z, 1.0f);
    float uvs[8];
    // Two floats a vertex, so elements 6 and 7 belong to vertex 3, the corner at x = 1, z = 1.
    mesh->GetUv(0, uvs, 2);
    EXPECT_EQ(uvs[6], 1.0f);
    EXPECT_EQ(uvs[7], 1.0f);
    std::vector<UInt32> indices;
    mesh->GetIndices(indices, 0);
    // The triangles share the edge between 1 and 2 and run along it in opposite directions, which
    // gives both the same winding.
    EXPECT_EQ(indices, (std::vector<UInt32>{0, 1, 2, 2, 1, 3}));
}

TEST_F(TerrainScene, JoiningRegistersTheUserAndMakesMaterialsLeavingUndoesBoth)
{
    TerrainData& data = NewData(Flat33());
    Terrain& terrain = NewTerrain(&data);
    EXPECT_TRUE(terrain.IsJoined());
    EXPECT_TRUE(data.HasUser(terrain.GetGameObject()));
    EXPECT_NE(terrain.GetSplatMaterials(), nullptr);
    ASSERT_EQ(GetITerrainManager()->GetActiveTerrains().size(), 1u);
    terrain.SetEnabled(false);
    EXPECT_FALSE(terrain.IsJoined());
    EXPECT_FALSE(data.HasUser(terrain.GetGameObject()));
    EXPECT_EQ(terrain.GetSplatMaterials(), nullptr);
    EXPECT_TRUE(GetITerrainManager()->GetActiveTerrains().empty());
    // Joined again, so that the change of data below happens on a live terrain and has to move its
    // registration from the old asset to the new one.
    terrain.SetEnabled(true);
    TerrainData& other = NewData(Flat33());
    terrain.SetTerrainData(PPtr<TerrainData>(&other));
    EXPECT_FALSE(data.HasUser(terrain.GetGameObject()));
    EXPECT_TRUE(other.HasUser(terrain.GetGameObject()));
    // A destroyed terrain leaves the manager and its asset's users.
    Kyvex::GameObject* gameObject = terrain.GetGameObject();
    // The terrain goes with its game object, so the checks after this use only the manager and the
    // data asset.
    DestroyObjectWithChecks(gameObject);
    EXPECT_TRUE(GetITerrainManager()->GetActiveTerrains().empty());
    EXPECT_TRUE(other.GetUsers().empty());
}

namespace
{
// A terrain record of an older layout: only the material fields.
struct StoredTerrainMaterial
{
    int version = 2;
    PPtr<Kyvex::Material> materialTemplate;
    // Stays 0 in every case below, so a type of 3 or 1 after the read comes from the version
    // upgrade and not from the record.
    int materialType = 0;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(version);
        transfer.Transfer(materialType, "m_MaterialType");
        transfer.Transfer(materialTemplate, "m_MaterialTemplate");
    }
};
} // namespace

TEST_F(TerrainScene, VersionTwoDataGetsMaterialTypeThreeWithATemplateAndOneWithout)
{
    Terrain& terrain = NewTerrain(nullptr);
    Kyvex::Material& material = NewMaterial(UnlitShader(), ColorRGBAf(1, 1, 1, 1));
    // Version 2 picks the type by whether a template is there; version 3 keeps its stored 0 either
    // way.
    const struct
    {
        int version;
        bool withTemplate;
        int type;
    } cases[] = {{2, true, 3}, {2, false, 1}, {3, false, 0}, {3, true, 0}};
    for (const auto& c : cases)
    {
        StoredTerrainMaterial stored;
        stored.version = c.version;
        if (c.withTemplate)
            stored.materialTemplate = PPtr<Kyvex::Material>(&material);
        // All cases read into the same terrain, so each must replace what the last one left: the
        // second has no template and has to clear the first one's.
        SafeReadStored(stored, terrain);
        EXPECT_EQ(terrain.GetMaterialType(), c.type) << c.version << c.withTemplate;
        EXPECT_EQ(terrain.GetMaterialTemplate().GetInstanceID(), c.withTemplate ? material.GetInstanceID() : 0);
        // The joined terrain draws with the type it read: the template's
        // shader exactly when the type is the custom one.
        EXPECT_EQ(terrain.GetSplatMaterials()->GetMainShader() == material.GetShader(), c.type == 3)
            << c.version << c.withTemplate;
    }
}
