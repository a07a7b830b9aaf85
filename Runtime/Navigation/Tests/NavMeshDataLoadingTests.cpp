// Navigation meshes written by the data builder, loaded by the persistent
// manager as the player loads a data folder: native and big-endian files
// give the same native blobs, which the runtime merges; a big-endian blob
// with a broken magic logs both conversion errors and is refused.
#include "Runtime/Loading/Tests/TemporaryDataFolder.h"
#include "Runtime/Navigation/Tests/NavigationTestSupport.h"
#include "Tools/NavMeshImport/NavMeshDataWriter.h"

namespace
{
// Each test writes its own data folder on disk and loads from it, so the builder and the loader
// are tested together.
class NavMeshDataLoadingTest : public NavRuntimeTest
{
protected:
    void SetUp() override
    {
        NavRuntimeTest::SetUp();
        m_Data = std::make_unique<TemporaryDataFolder>();
        // A fatal failure in SetUp makes gtest skip the test body, so no test builds into an empty
        // path.
        ASSERT_FALSE(m_Data->path().empty());
        m_Folder = m_Data->path();
    }
    void TearDown() override
    {
        // The base teardown runs while the loaded meshes still exist. The meshes are deleted after
        // it, and the folder goes last, once nothing loaded from it remains.
        NavRuntimeTest::TearDown();
        for (int id : m_Loaded)
            DeleteSingleObject(FindLoadedObject(id));
        m_Data.reset();
    }

    // Builds one file of the description and loads its mesh at local ID 7.
    NavMeshData* BuildAndLoad(const std::string& file, const std::string& navMeshLine)
    {
        DataDescription description;
        std::string error;
        EXPECT_TRUE(ParseDataDescription(file + "\n" + navMeshLine + "\n", description, error)) << error;
        DataBuildContext context;
        // The folder builder writes navigation meshes through this hook, so it has to be set
        // before BuildDataFolder is called.
        context.writeNavMesh = WriteNavMeshData;
        EXPECT_TRUE(BuildDataFolder(description, m_Folder, error, context)) << error;
        const std::string name = description.files[0].name;
        // The local ID 7 is fixed here, so each navmesh line passed in has to use 7 too. The
        // instance ID is kept so that TearDown can find and delete the object.
        m_Loaded.push_back(GetPersistentManager()->GetInstanceIDFromPath(m_Folder + "/" + name, 7));
        return PPtr<NavMeshData>::FromInstanceID(m_Loaded.back()).Resolve();
    }

    std::unique_ptr<TemporaryDataFolder> m_Data;
    std::string m_Folder;
    // Holds instance IDs rather than pointers; TearDown looks each object up again before deleting
    // it.
    std::vector<int> m_Loaded;
};

TEST_F(NavMeshDataLoadingTest, NativeAndBigEndianFilesGiveTheSameBlobsAndMerge)
{
    NavLogRecorder log;
    // Nine grid cells less the hole at 1,1 leave 8 tiles. The second mesh gets another file name
    // so that both files can stay loaded side by side.
    NavMeshData* native = BuildAndLoad("file sharedassets0.assets", "navmesh 7 Native tiles 3x3 tileSize 8 hole 1,1");
    NavMeshData* swapped =
        BuildAndLoad("file sharedassets1.assets big-endian", "navmesh 7 Swapped tiles 3x3 tileSize 8 hole 1,1");
    ASSERT_NE(native, nullptr);
    ASSERT_NE(swapped, nullptr);
    EXPECT_EQ(std::string(swapped->GetName()), "Swapped");
    ASSERT_EQ(native->m_NavMeshTiles.size(), 8u);
    EXPECT_EQ(swapped->m_NavMeshParams.tileSize, 8.0f);
    // The blobs are compared byte for byte, so one field left in the wrong order inside a tile
    // would show up here.
    for (size_t i = 0; i < native->m_NavMeshTiles.size(); ++i)
        EXPECT_EQ(swapped->m_NavMeshTiles[i].m_MeshData, native->m_NavMeshTiles[i].m_MeshData) << i;
    EXPECT_EQ(manager().LoadData(*native), 1);
    EXPECT_EQ(manager().LoadData(*swapped), 2);
    // Both loads add to one mesh: 8 tiles from each give 16.
    EXPECT_EQ(manager().GetNavMesh()->tileCount(), 16);
    EXPECT_EQ(manager().GetNavMesh()->tileAt(2, 1, 1), nullptr);
    EXPECT_TRUE(log.texts.empty());
}

TEST_F(NavMeshDataLoadingTest, ABigEndianBlobWithABrokenMagicIsReportedAndRefused)
{
    NavLogRecorder log;
    // The conversion runs while the file is read, so the recorder above has to be in place before
    // this call.
    NavMeshData* data =
        BuildAndLoad("file sharedassets0.assets big-endian", "navmesh 7 Broken tiles 1x1 tileSize 4 broken magic");
    // A blob that can't be converted does not stop the object from loading. The refusal comes
    // later, when LoadData returns 0.
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(log.Count("!dtNavMeshHeaderSwapEndian (&data[0])"), 1u);
    EXPECT_EQ(log.Count("!dtNavMeshDataSwapEndian (&data[0], data.size ())"), 1u);
    EXPECT_EQ(manager().LoadData(*data), 0);
    EXPECT_EQ(log.Count("Loading NavMesh failed - wrong format. Please rebake the NavMesh."), 1u);
}
}  // namespace

namespace
{
TEST(NavMeshDescriptionTest, BadNavMeshLinesNameTheirProblem)
{
    const std::pair<const char*, const char*> cases[] = {
        {"navmesh 7", "line 2: navmesh needs: local ID, name"},
        {"navmesh 7 N tiles 0x1", "line 2: navmesh option tiles has a bad value"},
        {"navmesh 7 N tileSize -1", "line 2: navmesh option tileSize has a bad value"},
        {"navmesh 7 N hole 1", "line 2: navmesh option hole has a bad value"},
        {"navmesh 7 N broken tiles", "line 2: navmesh option broken has a bad value"},
        {"navmesh 7 N size 3", "line 2: navmesh has no option 'size'"},
    };
    for (const auto& [line, expected] : cases)
    {
        DataDescription description;
        std::string error;
        EXPECT_FALSE(ParseDataDescription(std::string("file a\n") + line + "\n", description, error)) << line;
        // rfind with position 0 matches at the start alone, so this is a prefix test and the
        // message may go on after the expected text.
        EXPECT_EQ(error.rfind(expected, 0), 0u) << error;
    }
}
}  // namespace
