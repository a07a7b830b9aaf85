#include "Runtime/Navigation/Tests/NavigationTestSupport.h"

#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/Navigation/NavigationModule.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Tools/NavMeshImport/NavMeshDataWriter.h"

namespace
{
NavLogRecorder* gRecorder = nullptr;

void RecordLog(const char* text, int, const char*, int, int, int, int, void*)
{
    if (gRecorder == nullptr)
        return;
    std::string line = text;
    while (!line.empty() && line.back() == '\n')
        line.pop_back();
    gRecorder->texts.push_back(line);
}

class NavigationEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        RegisterObjectModelClasses();
        RegisterNavigationClasses();
        InitializeClassRegistry();
    }
    void TearDown() override { CleanupClassRegistry(); }
};
const ::testing::Environment* const gEnvironment = ::testing::AddGlobalTestEnvironment(new NavigationEnvironment);
}  // namespace

NavLogRecorder::NavLogRecorder()
{
    gRecorder = this;
    SetPostLogCallback(RecordLog);
}

NavLogRecorder::~NavLogRecorder()
{
    SetPostLogCallback(nullptr);
    gRecorder = nullptr;
}

size_t NavLogRecorder::Count(const std::string& text) const
{
    size_t count = 0;
    for (const std::string& entry : texts)
        count += entry.find(text) != std::string::npos;
    return count;
}

void NavObjectDeleter::operator()(Object* object) const { DeleteSingleObject(object); }

NavMeshDataPtr MakeNavMeshData(const DescribedNavMesh& description)
{
    NavMeshDataPtr data(static_cast<NavMeshData*>(Object::CreateByClassID(NavMeshData::kClassID, 0, kMemBaseObject)));
    FillDescribedNavMesh(description, *data);
    return data;
}

NavMeshDataPtr MakeNavMeshData(int tilesX, int tilesZ, float tileSize, float cellSize)
{
    DescribedNavMesh description;
    description.name = "Test";
    description.tilesX = tilesX;
    description.tilesZ = tilesZ;
    description.tileSize = tileSize;
    description.cellSize = cellSize;
    return MakeNavMeshData(description);
}

void NavRuntimeTest::SetUp()
{
    InitializeNavMeshRuntimeManager();
    ASSERT_NE(GetNavMeshRuntimeManager(), nullptr);
}

void NavRuntimeTest::TearDown() { CleanupNavMeshRuntimeManager(); }
