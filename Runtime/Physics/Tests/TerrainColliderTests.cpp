// Terrain colliders over the running kit, the terrain manager and the
// physics module: the heightfield surface, the tree collider grid and the
// terrain module's ways of building and dropping them.
#include <gtest/gtest.h>

#include <cmath>

#include "Kits/Physics3D/CollisionMesh.h"
#include "Kits/Physics3D/RigidActor.h"
#include "Kits/Physics3D/Shape.h"
#include "Runtime/Objects/Testing/ObjectLogCapture.h"
#include "Runtime/Objects/Tests/Tags/SafeReadTestSupport.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/MeshCollider.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Physics/SphereCollider.h"
#include "Runtime/Physics/TerrainCollider.h"
#include "Runtime/Physics/TerrainPhysicsModule.h"
#include "Runtime/Physics/Tests/PhysicsTestSupport.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainManager.h"
#include "Tools/TerrainImport/TerrainHeightmaps.h"

namespace
{
// The physics module, the terrain manager and the terrain physics module.
class TerrainColliderTest : public PhysicsSceneTest
{
protected:
    // The base fixture comes up before the modules, and the terrain physics module comes last,
    // after the physics module and the terrain manager.
    void SetUp() override
    {
        PhysicsSceneTest::SetUp();
        CreatePhysicsModule();
        CreateTerrainManager();
        CreateTerrainPhysicsModule();
    }
    void TearDown() override
    {
        // The base part is torn down while the three modules still exist. They then go in the
        // reverse of the order in SetUp.
        PhysicsSceneTest::TearDown();
        DestroyTerrainPhysicsModule();
        DestroyTerrainManager();
        DestroyPhysicsModule();
    }

    // 33 x 33 samples, scale (1, 10, 1): a ramp along x with a bend along z,
    // so that the two triangles of a cell differ.
    TerrainData& NewRamp()
    {
        TerrainData& data = New<TerrainData>();
        HeightmapRecipe recipe;
        recipe.shape = HeightmapShape::kRamp;
        recipe.height = 0.5f;
        recipe.scale = Vector3f(1.0f, 10.0f, 1.0f);
        Heightmap& heightmap = data.GetHeightmap();
        EXPECT_TRUE(FillHeightmap(heightmap, recipe));
        // Samples are stored with z running fastest, so sample (x, z) lies at x * 33 + z; (2, 3)
        // is element 69. The added term is largest at z = 32, where 32 * 32 * 10 = 10240 still
        // fits a SInt16.
        for (int x = 0; x < 33; ++x)
            for (int z = 0; z < 33; ++z)
                heightmap.Heights()[size_t(x) * 33 + size_t(z)] += SInt16(z * z * 10);
        // The loop above writes the samples directly, so the patch data has to be computed again
        // from the changed heights.
        ComputePatchData(heightmap);
        return data;
    }
    // The position is set before the collider is added, and handing over the data comes last. The
    // tests look for the shape and the tree actors right after this call, so heights, prototypes
    // and trees must be in the data beforehand.
    TerrainCollider& NewTerrain(TerrainData& data, const Vector3f& position = Vector3f::zero)
    {
        Kyvex::GameObject& gameObject = NewGameObject("Terrain");
        TransformOf(gameObject).SetPosition(position);
        TerrainCollider& collider = Add<TerrainCollider>(gameObject);
        collider.SetTerrainData(data.GetInstanceID());
        return collider;
    }
    // A prefab far above the scene's rays with a box (size 1 x 2 x 1, centre
    // (0.5, 1, 0)) and whatever else is asked.
    Kyvex::GameObject& NewTreePrefab(bool withMeshCollider = false)
    {
        // At y = 5000 the prefab's own box is out of reach of RayDown, which starts at y = 100. A
        // hit on a tree therefore comes from the terrain's copy of the box. Relative to the prefab
        // the box spans x 0 to 1, y 0 to 2 and z -0.5 to 0.5.
        Kyvex::GameObject& prefab = NewGameObject("Tree");
        TransformOf(prefab).SetPosition(Vector3f(0, 5000, 0));
        BoxCollider& box = Add<BoxCollider>(prefab);
        box.SetSize(Vector3f(1, 2, 1));
        box.SetCenter(Vector3f(0.5f, 1, 0));
        if (withMeshCollider)
            Add<MeshCollider>(prefab);
        return prefab;
    }
    static void AddPrototype(TerrainData& data, Kyvex::GameObject& prefab)
    {
        // The prototype keeps a pointer to the prefab, so the prefab has to outlive the use of the
        // data.
        TreePrototype prototype;
        prototype.prefab = &prefab;
        data.GetTreeDatabase().prototypes.push_back(prototype);
    }
    // The position is a fraction of the terrain size, not a distance: 0.25 on a terrain 32 wide
    // means x = 8. No prototype is chosen here, so the instance keeps its default; each test with
    // trees adds a single prototype.
    static void AddTree(TerrainData& data, Vector3f position, float width = 1.0f, float height = 1.0f)
    {
        TreeInstance tree;
        tree.position = position;
        tree.widthScale = width;
        tree.heightScale = height;
        // Not zero on purpose of the checks: a collider that followed the tree's rotation would
        // have a local pose whose q.w differs from 1.
        tree.rotation = 1.2f;
        data.GetTreeDatabase().instances.push_back(tree);
    }
    static bool RayDown(float x, float z, RaycastHit& hit)
    {
        // The ray covers y = 100 down to y = -100, so terrains and trees under test have to lie
        // within that span.
        return GetPhysicsManager().RaycastClosest(Vector3f(x, 100, z), Vector3f(0, -1, 0), 200, -1, 0, hit);
    }
};

TEST_F(TerrainColliderTest, TreeGridSizesAndCells)
{
    // The expected sides fit floor(sqrt(trees) / 8) + 1, with 0 for no trees. For 255 trees sqrt
    // is about 15.97, which gives 1 + 1 = 2; for 256 it is 16, which gives 2 + 1 = 3. The pairs
    // 63/64 and 255/256 pin the steps on both sides.
    struct Case
    {
        size_t trees;
        int side;
    } const cases[] = {{0, 0}, {1, 1}, {63, 1}, {64, 2}, {255, 2}, {256, 3}, {1000, 4}, {4096, 9}};
    for (const Case& c : cases)
        EXPECT_EQ(c.side, TerrainCollider::TreeGridSide(c.trees)) << c.trees;
    // With side 2 the index is the x cell plus twice the z cell: (0.3, 0.4) falls into column 0,
    // row 0, and (0.6, 0.4) into column 1, row 0.
    EXPECT_EQ(0, TerrainCollider::TreeGridCell(2, 0.3f, 0.4f));
    EXPECT_EQ(1, TerrainCollider::TreeGridCell(2, 0.6f, 0.4f));
    // x = 1 counts into the next row's first cell; past the grid is clamped.
    EXPECT_EQ(2, TerrainCollider::TreeGridCell(2, 1.0f, 0.0f));
    // Here the sum would be 2 + 2 * 2 = 6, which is held to the last cell, 3. Negative coordinates
    // end in cell 0 in the same way, so the result can index the grid directly.
    EXPECT_EQ(3, TerrainCollider::TreeGridCell(2, 1.0f, 1.0f));
    EXPECT_EQ(0, TerrainCollider::TreeGridCell(2, -0.5f, -0.5f));
}

TEST_F(TerrainColliderTest, RaysHitTheHeightmapTrianglesAndASphereRestsOnThem)
{
    TerrainData& data = NewRamp();
    // An offset on all three axes, so that a mix-up of local and world coordinates would show in
    // the hit heights.
    const Vector3f position(-10, 2, 5);
    TerrainCollider& collider = NewTerrain(data, position);
    ASSERT_NE(nullptr, collider.GetShape());
    const Heightmap& heightmap = data.GetHeightmap();
    // Cell (7, 11): both sides of its diagonal.
    for (const Vector2f& at : {Vector2f(7.8f, 11.3f), Vector2f(7.2f, 11.7f), Vector2f(7.5f, 11.1f), Vector2f(7.05f, 11.9f)})
    {
        RaycastHit hit;
        ASSERT_TRUE(RayDown(position.x + at.x, position.z + at.y, hit));
        // 33 samples make 32 cells of width 1, so dividing the local coordinate by 32 gives the
        // fraction GetInterpolatedHeight takes. The kit's surface and the heightmap's own
        // interpolation must agree to a millimetre.
        EXPECT_NEAR(position.y + heightmap.GetInterpolatedHeight(at.x / 32.0f, at.y / 32.0f), hit.point.y, 1e-3f)
            << at.x << ", " << at.y;
        EXPECT_EQ(&collider, hit.collider);
        // A hit on the heightfield reports no face: faceID stays -1.
        EXPECT_EQ(-1, hit.faceID);
    }
    Kyvex::GameObject& ball = NewGameObject("Ball");
    TransformOf(ball).SetPosition(Vector3f(position.x + 16, 20, position.z + 3));
    Add<SphereCollider>(ball).SetRadius(0.5f);
    Add<Rigidbody>(ball);
    Step(150);
    // On a slope the ball rolls: it rests on the surface wherever it is.
    const Vector3f rest = TransformOf(ball).GetPosition();
    // The ground is sampled under the place where the ball ended up, after taking the terrain's
    // offset off again.
    const float ground = position.y + heightmap.GetInterpolatedHeight((rest.x - position.x) / 32.0f, (rest.z - position.z) / 32.0f);
    // On a slope the centre of a sphere lies radius / cos(angle) above the surface, measured
    // straight up. For a rise of 10 over 32 that is about 0.524, and 0.544 with the tolerance. On
    // level ground it is the bare radius, hence the lower bound of 0.48.
    EXPECT_LT(rest.y - ground, 0.5f / std::cos(std::atan(10.0f / 32.0f)) + 0.02f);
    EXPECT_GT(rest.y - ground, 0.5f - 0.02f);
}

TEST_F(TerrainColliderTest, FlatTerrainRestsASphereAtHeightPlusRadius)
{
    TerrainData& data = New<TerrainData>();
    HeightmapRecipe recipe;
    recipe.height = 0.25f;
    recipe.scale = Vector3f(1.0f, 10.0f, 1.0f);
    ASSERT_TRUE(FillHeightmap(data.GetHeightmap(), recipe));
    NewTerrain(data);
    Kyvex::GameObject& ball = NewGameObject("Ball");
    TransformOf(ball).SetPosition(Vector3f(16, 10, 16));
    Add<SphereCollider>(ball).SetRadius(0.5f);
    Add<Rigidbody>(ball);
    Step(150);
    // The ball was dropped at (16, 16), the middle of the 32 wide terrain, so the fraction is 0.5
    // on both axes. Reading the height back from the heightmap leaves the rounding of stored
    // samples out of the comparison.
    EXPECT_NEAR(data.GetHeightmap().GetInterpolatedHeight(0.5f, 0.5f) + 0.5f, TransformOf(ball).GetPosition().y, 0.02f);
}

TEST_F(TerrainColliderTest, TreesGetUnrotatedStretchedBoxesInGridCells)
{
    TerrainData& data = NewRamp();
    Kyvex::GameObject& prefab = NewTreePrefab();
    AddPrototype(data, prefab);
    AddTree(data, Vector3f(0.25f, 0.5f, 0.75f), 2.0f, 3.0f);
    // A tree on the far x edge must still land in the grid: with two trees the side is 1, and the
    // index is held to cell 0.
    AddTree(data, Vector3f(1.0f, 0.0f, 0.0f));
    const Vector3f position(3, 0, 4);
    TerrainCollider& collider = NewTerrain(data, position);
    // One cell holds both trees, as one static actor with a box for each.
    ASSERT_EQ(1u, collider.GetTreeActors().size());
    physics3d::RigidStatic* cell = collider.GetTreeActors()[0];
    ASSERT_NE(nullptr, cell);
    ASSERT_EQ(2u, cell->getNbShapes());
    physics3d::Shape* shapes[2];
    cell->getShapes(shapes, 2);
    const physics3d::Geometry& box = shapes[0]->getGeometry();
    EXPECT_EQ(physics3d::kGeometryBox, box.type);
    // Width scales x and z, height scales y. The prefab's 1 x 2 x 1 box becomes 2 x 6 x 2, so the
    // half extents are 1, 3 and 1.
    EXPECT_FLOAT_EQ(1.0f, box.halfExtents.x);
    EXPECT_FLOAT_EQ(3.0f, box.halfExtents.y);
    EXPECT_FLOAT_EQ(1.0f, box.halfExtents.z);
    EXPECT_FLOAT_EQ(1.0f, shapes[0]->getLocalPose().q.w);
    // Size (32, 10, 32) times the position, plus the stretched centre.
    EXPECT_FLOAT_EQ(32 * 0.25f + 2 * 0.5f, shapes[0]->getLocalPose().p.x);
    EXPECT_FLOAT_EQ(10 * 0.5f + 3 * 1.0f, shapes[0]->getLocalPose().p.y);
    EXPECT_FLOAT_EQ(32 * 0.75f, shapes[0]->getLocalPose().p.z);
    EXPECT_EQ(&collider, shapes[0]->userData);
    // The actor carries the terrain's position and the shapes carry the trees' offsets in it. That
    // is why a move of the terrain only has to change the actor's pose.
    EXPECT_EQ(position.x, cell->getGlobalPose().p.x);
    // Rays hit the tree as the terrain collider.
    RaycastHit hit;
    // The first tree's box is centred at local (9, 8, 24), so its top is at 8 + 3 = 11, which the
    // ray meets before the ground.
    ASSERT_TRUE(RayDown(position.x + 9.0f, position.z + 24.0f, hit));
    EXPECT_NEAR(position.y + 11.0f, hit.point.y, 1e-3f);
    EXPECT_EQ(&collider, hit.collider);
    // Moving the terrain moves its trees; without tree colliders only the heightfield stays.
    TransformOf(*collider.GetGameObject()).SetPosition(Vector3f(5, 1, 4));
    EXPECT_EQ(5.0f, cell->getGlobalPose().p.x);
    // A terrain is never turned: a rotation leaves the heightfield and the trees as they were.
    TransformOf(*collider.GetGameObject()).SetRotation(AxisAngleToQuaternion(Vector3f(0, 1, 0), 1.0f));
    EXPECT_EQ(1.0f, cell->getGlobalPose().q.w);
    EXPECT_EQ(5.0f, cell->getGlobalPose().p.x);
    EXPECT_EQ(1.0f, collider.GetShape()->getActor()->getGlobalPose().q.w);
    EXPECT_EQ(5.0f, collider.GetShape()->getActor()->getGlobalPose().p.x);
    RaycastHit moved;
    // The same local spot is hit after the turn, now 1 higher because the terrain moved to y = 1.
    // Had the rotation been applied, the box would have swung away from this point.
    ASSERT_TRUE(RayDown(5.0f + 9.0f, 4.0f + 24.0f, moved));
    EXPECT_NEAR(1.0f + 11.0f, moved.point.y, 1e-3f);
    collider.SetEnableTreeColliders(false);
    // Create builds the collider again with the flag off. The cell pointer taken above is not used
    // past this point.
    collider.Create(nullptr);
    EXPECT_TRUE(collider.GetTreeActors().empty());
    EXPECT_NE(nullptr, collider.GetShape());
}

TEST_F(TerrainColliderTest, ManyTreesFillTheGrid)
{
    TerrainData& data = NewRamp();
    Kyvex::GameObject& prefab = NewTreePrefab();
    AddPrototype(data, prefab);
    // The half-step offset keeps trees off the edges, at 1/128 up to 127/128. Each of the 9 grid
    // columns then spans about 7 rows of trees, so no cell stays empty.
    for (int i = 0; i < 64; ++i)
        for (int j = 0; j < 64; ++j)
            AddTree(data, Vector3f((float(i) + 0.5f) / 64.0f, 0.0f, (float(j) + 0.5f) / 64.0f));
    TerrainCollider& collider = NewTerrain(data);
    // 4096 trees give side 9, so 9 * 9 = 81 cells.
    ASSERT_EQ(81u, collider.GetTreeActors().size());
    size_t shapes = 0;
    for (physics3d::RigidStatic* cell : collider.GetTreeActors())
    {
        ASSERT_NE(nullptr, cell);
        shapes += cell->getNbShapes();
    }
    // One box per tree over all cells: none is lost at a cell border and none is counted twice.
    EXPECT_EQ(4096u, shapes);
}

TEST_F(TerrainColliderTest, UnsupportedPrefabCollidersWarnAndGiveNone)
{
    TerrainData& data = NewRamp();
    Kyvex::GameObject& prefab = NewTreePrefab(true);
    AddPrototype(data, prefab);
    AddTree(data, Vector3f(0.5f, 0.0f, 0.5f));
    // Capture starts once the prefab is complete, so the single message comes from building the
    // terrain collider.
    LogCapture log;
    TerrainCollider& collider = NewTerrain(data);
    ASSERT_EQ(1u, log.messages.size());
    EXPECT_EQ("TerrainCollider: MeshCollider is not supported on terrain at the moment.", log.messages[0]);
    // The warning points at the prefab, not at the terrain.
    EXPECT_EQ(prefab.GetInstanceID(), log.instanceIDs[0]);
    EXPECT_EQ(kObjectLogScriptWarning, log.modes[0]);
    ASSERT_EQ(1u, collider.GetTreeActors().size());
    // The unsupported collider is skipped alone; the prefab's box still gives its shape.
    EXPECT_EQ(1u, collider.GetTreeActors()[0]->getNbShapes());
}

TEST_F(TerrainColliderTest, ARefusedCellDestroysTheTreeColliders)
{
    TerrainData& data = NewRamp();
    Kyvex::GameObject& prefab = NewTreePrefab();
    AddPrototype(data, prefab);
    AddTree(data, Vector3f(0.5f, 0.0f, 0.5f));
    Kyvex::GameObject& gameObject = NewGameObject("Terrain");
    // Where the kit makes no actor.
    TransformOf(gameObject).SetPositionWithoutNotification(Vector3f(std::nanf(""), 0, 0));
    TerrainCollider& collider = Add<TerrainCollider>(gameObject);
    LogCapture log;
    collider.SetTerrainData(data.GetInstanceID());
    ASSERT_FALSE(log.messages.empty());
    // Other messages may come before this one, so only the last is compared.
    EXPECT_EQ("Could not create tree colliders. Maybe there are more trees than PhysX can handle?", log.messages.back());
    EXPECT_EQ(collider.GetInstanceID(), log.instanceIDs.back());
    // A refused cell leaves an empty list, not a null entry in it.
    EXPECT_TRUE(collider.GetTreeActors().empty());
}

TEST_F(TerrainColliderTest, TheTerrainModuleBuildsRebuildsAndDropsColliders)
{
    TerrainData& data = NewRamp();
    Kyvex::GameObject& gameObject = *GetITerrainManager()->CreateTerrainGameObject(data);
    // This object does not come from NewGameObject, so its ID is added to the fixture's list by
    // hand.
    gameObjects.push_back(gameObject.GetInstanceID());
    auto* collider = static_cast<TerrainCollider*>(gameObject.QueryComponentExact(TerrainCollider::kClassID));
    ASSERT_NE(nullptr, collider);
    EXPECT_EQ(&data, collider->GetTerrainData());
    ASSERT_NE(nullptr, collider->GetShape());
    // A second collider on the same data, which must share the heightfield and follow its rebuild.
    TerrainCollider& second = NewTerrain(data, Vector3f(100, 0, 0));
    // A height edit rebuilds the heightfield and every collider on it.
    const physics3d::HeightField* before = collider->GetShape()->getGeometry().heightField;
    data.GetHeightmap().Heights()[0] = 12345;
    // Writing a sample does not touch the kit's copy; RebuildPhysics carries the change over and
    // gives the colliders the new heightfield.
    data.GetHeightmap().RebuildPhysics();
    const physics3d::HeightField* after = collider->GetShape()->getGeometry().heightField;
    EXPECT_NE(before, after);
    EXPECT_EQ(after, second.GetShape()->getGeometry().heightField);
    EXPECT_EQ(12345, after->getHeight(0, 0));
    // The data about to go: the shapes go first.
    MessageData flags = MessageData::Int(kTerrainChangedWillBeDestroyed);
    // Sent to the first terrain's object only, so the second collider on the same data keeps its
    // shape.
    gameObject.SendMessage(kOnTerrainChanged, flags);
    EXPECT_EQ(nullptr, collider->GetShape());
    MessageData other = MessageData::Int(kTerrainChangedHeightmap);
    second.GetGameObject()->SendMessage(kOnTerrainChanged, other);
    EXPECT_NE(nullptr, second.GetShape());
}

TEST_F(TerrainColliderTest, TerrainCollidersAreNeverTriggers)
{
    TerrainCollider& collider = NewTerrain(NewRamp());
    LogCapture log;
    collider.SetIsTrigger(true);
    EXPECT_FALSE(collider.GetIsTrigger());
    // Comparing the whole list also shows that the message is logged exactly once.
    EXPECT_EQ((std::vector<std::string>{"TerrainColliders can no longer act as triggers since Kyvex 5.0"}), log.messages);
    // Unlike the tree warnings, this message is tied to no object, so the ID is 0.
    EXPECT_EQ(0, log.instanceIDs[0]);
}
} // namespace

namespace
{
// A terrain collider stored before the tree flag was renamed.
struct StoredOldTerrainCollider
{
    bool enabled = true;
    // The opposite of the collider's default, so the test can tell a loaded value from one left
    // untouched.
    bool createTreeColliders = false;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(enabled, "m_Enabled");
        transfer.Align();
        // The name is what matters here: loading has to match the old name to the current flag.
        transfer.Transfer(createTreeColliders, "m_CreateTreeColliders");
    }
};

TEST_F(TerrainColliderTest, TheOlderTreeFlagNameLoads)
{
    TerrainCollider& collider = New<TerrainCollider>();
    EXPECT_TRUE(collider.GetEnableTreeColliders());
    StoredOldTerrainCollider stored;
    SafeReadStored(stored, collider);
    EXPECT_FALSE(collider.GetEnableTreeColliders());
}
} // namespace
