// Terrains written by the data builder, loaded by the persistent manager
// as the player loads a data folder: a ramp reads back its heights, and a
// broken asset loads with one error naming it, draws nothing and asks the
// physics module for no heightfield.
#include <utility>

#include "Runtime/Camera/Effects/IntermediateRenderers.h"
#include "Runtime/Loading/Tests/TemporaryDataFolder.h"
#include "Runtime/Terrain/TerrainPatchRenderer.h"
#include "Runtime/Terrain/Tests/TerrainTestSupport.h"
#include "Tools/DataBuilder/DataDescription.h"
#include "Tools/TerrainImport/TerrainDataWriter.h"

namespace
{
class TerrainLoadingTest : public TerrainDeviceTest
{
protected:
    void SetUp() override
    {
        TerrainDeviceTest::SetUp();
        m_Data = std::make_unique<TemporaryDataFolder>();
        ASSERT_FALSE(m_Data->path().empty());
        m_Folder = m_Data->path();
    }
    void TearDown() override
    {
        if (m_Loaded != 0)
            if (Object* object = FindLoadedObject(m_Loaded))
            {
                Object::ReleaseBeforeDelete(object);
                DestroyAndFreeObject(object);
            }
        m_Data.reset();
        TerrainDeviceTest::TearDown();
    }

    // Builds the description's one file and loads its terrain at local ID 7.
    TerrainData* BuildAndLoad(const std::string& terrainLine, const std::string& file = "sharedassets0.assets")
    {
        DataDescription description;
        std::string error;
        EXPECT_TRUE(ParseDataDescription("file " + file + "\n" + terrainLine + "\n", description, error))
            << error;
        DataBuildContext context;
        context.writeTerrain = WriteTerrainData;
        EXPECT_TRUE(BuildDataFolder(description, m_Folder, error, context)) << error;
        const std::string path = m_Folder + "/" + file;
        m_Loaded = GetPersistentManager()->GetInstanceIDFromPath(path, 7);
        return PPtr<TerrainData>::FromInstanceID(m_Loaded).Resolve();
    }

    std::unique_ptr<TemporaryDataFolder> m_Data;
    std::string m_Folder;
    int m_Loaded = 0;
};
} // namespace

TEST_F(TerrainLoadingTest, ABuilderRampLoadsWithItsHeights)
{
    TerrainData* data = BuildAndLoad("terrain 7 Ramp ramp 129 height 1 scale 2 80 2");
    ASSERT_NE(data, nullptr);
    const Heightmap& heightmap = data->GetHeightmap();
    EXPECT_EQ(std::string(data->GetName()), "Ramp");
    EXPECT_EQ(heightmap.GetWidth(), 129);
    EXPECT_EQ(heightmap.GetLevels(), 3);
    EXPECT_EQ(heightmap.GetSize(), Vector3f(256, 80, 256));
    EXPECT_NEAR(heightmap.GetInterpolatedHeight(0.5f, 0.5f), 40.0f, 1e-3f);
    // The patch data: the root spans the whole ramp, its finest nodes are exact.
    EXPECT_NEAR(heightmap.GetPatchBounds(0, 0, 3).m_Extent.y, 40.0f, 1e-3f);
    EXPECT_EQ(heightmap.GetPrecomputedError(3, 5, 0), 0.0f);
}

// Without a height, flat ground lies at the terrain's foot and the shapes
// that rise reach the full height scale (100 units at the default scale).
TEST_F(TerrainLoadingTest, AShapeWithoutAHeightTakesItsShapesDefault)
{
    struct Case
    {
        const char* line;
        const char* file;
        float x, z, height;
    };
    for (const Case& c : {Case{"terrain 7 T flat 33", "flat.assets", 0.5f, 0.5f, 0},
                          Case{"terrain 7 T ramp 33", "ramp.assets", 1, 0.5f, 100},
                          Case{"terrain 7 T bump 33", "bump.assets", 0.5f, 0.5f, 100}})
    {
        TerrainData* data = BuildAndLoad(c.line, c.file);
        ASSERT_NE(data, nullptr) << c.line;
        EXPECT_NEAR(data->GetHeightmap().GetInterpolatedHeight(c.x, c.z), c.height, 1e-3f) << c.line;
        Object::ReleaseBeforeDelete(data);
        DestroyAndFreeObject(data);
        m_Loaded = 0;
    }
}

TEST_F(TerrainLoadingTest, ATreeGridLoadsAsOnePrototypeWithItsInstancesAtTheGridsCentres)
{
    TerrainData* data = BuildAndLoad("terrain 7 Forest flat 33 trees 5 2");
    ASSERT_NE(data, nullptr);
    const TreeDatabase& trees = data->GetTreeDatabase();
    ASSERT_EQ(trees.prototypes.size(), 1u);
    ASSERT_EQ(trees.instances.size(), 4u);
    // On the flat ground, which lies at the terrain's foot when no height is given.
    EXPECT_EQ(trees.instances[0].position, Vector3f(0.25f, 0, 0.25f));
    EXPECT_EQ(trees.instances[3].position, Vector3f(0.75f, 0, 0.75f));
    EXPECT_EQ(trees.instances[3].widthScale, 1.0f);
    EXPECT_EQ(trees.instances[3].index, 0);
}

// A tree's y is the ground's height under it as a fraction of the height
// scale, so that the tree stands on the ground and not at the terrain's foot.
TEST_F(TerrainLoadingTest, TreesOfTheBuilderStandOnTheGround)
{
    TerrainData* data = BuildAndLoad("terrain 7 Hill ramp 33 height 0.5 scale 2 40 2 trees 5 2 tree 0 0.5 0.25 1");
    ASSERT_NE(data, nullptr);
    const TreeDatabase& trees = data->GetTreeDatabase();
    ASSERT_EQ(trees.instances.size(), 5u);
    // The ramp rises along x to half the height scale.
    for (const auto& [instance, y] : {std::pair{0, 0.125f}, {1, 0.125f}, {2, 0.375f}, {3, 0.375f}, {4, 0.25f}})
        EXPECT_NEAR(trees.instances[size_t(instance)].position.y, y, 1e-4f) << instance;
    const Vector3f size = data->GetHeightmap().GetSize();
    const TreeInstance& last = trees.instances[4];
    EXPECT_NEAR(last.position.y * size.y, data->GetHeightmap().GetInterpolatedHeight(last.position.x, last.position.z),
                1e-4f);
}

TEST_F(TerrainLoadingTest, ABrokenTerrainLoadsWithOneErrorNamingItAndDrawsNothing)
{
    LogRecorder log;
    RecordingPhysics physics;
    SetIPhysics(&physics);
    TerrainData* data = BuildAndLoad("terrain 7 Broken flat 513 broken short");
    SetIPhysics(nullptr);
    ASSERT_NE(data, nullptr);
    ASSERT_EQ(log.Count("Terrain data 'Broken' has invalid heightmap data: 513 x 513 samples declared, 10 stored"), 1u);
    EXPECT_EQ(log.entries.size(), 1u);
    EXPECT_EQ(physics.created, 0);   // the emptied heightmap asks for no heightfield
    TerrainPatchRenderer renderer(data->GetInstanceID(), Vector3f(0, 0, 0));
    TerrainLODView view;
    view.position = Vector3f(1, 1, 1);
    view.pixelHeight = 600;
    renderer.SelectLOD(view, 0, 1, 1000);
    renderer.EnforceNeighbourLevels();
    IntermediateRenderers drawn;
    TerrainRenderParams params;
    params.target = &drawn;
    renderer.Render(params);
    EXPECT_EQ(drawn.size(), 0u);
}

TEST(TerrainDescription, BadTerrainLinesNameTheLine)
{
    struct Case
    {
        const char* line;
        const char* error;
    };
    for (Case c : {Case{"terrain 7 T hills 33", "line 2: terrain needs"},
                   Case{"terrain 7 T flat 33 broken sideways", "line 2: terrain option broken has a bad value"},
                   Case{"terrain 7 T flat 33 colour 1", "line 2: terrain has no option 'colour'"},
                   Case{"terrain 7 T flat 33 trees 5 257", "line 2: terrain option trees has a bad value"},
                   // A fraction of the height scale: outside 0..1 the ground would be cut to it silently.
                   Case{"terrain 7 T flat 33 height 1.5", "line 2: terrain option height has a bad value"},
                   Case{"terrain 7 T ramp 33 height -0.5", "line 2: terrain option height has a bad value"}})
    {
        DataDescription description;
        std::string error;
        EXPECT_FALSE(ParseDataDescription(std::string("file a\n") + c.line + "\n", description, error));
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
    }
    DataDescription description;
    std::string error;
    ASSERT_TRUE(ParseDataDescription("file a\nterrain 7 T flat 40\n", description, error)) << error;
    std::vector<UInt8> bytes;
    DataBuildContext context;
    context.writeTerrain = WriteTerrainData;
    EXPECT_FALSE(BuildDescribedFile(description.files[0], bytes, error, context));
    EXPECT_EQ(error, "line 2: terrain 'T': size 40 is not 16 x 2^L + 1 from 33 to 1025");
}
