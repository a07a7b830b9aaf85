/*
 * Sets up the engine around the navigation tests and drives it by hand. The classes are registered
 * once for the executable, while the runtime manager, clock, job scheduler and game objects are
 * made and torn down for each test. Time comes from a global that the installed host clock reads:
 * a frame advances it, updates the time manager and then calls the two navigation hooks in order.
 * Teardown runs from the dependents to what they depend on: game objects, runtime manager, mesh
 * data, time manager, scheduler.
 */
#include "Runtime/Navigation/Tests/NavigationTestSupport.h"

#include "Runtime/Foundation/Jobs/JobScheduler.h"
#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Navigation/NavigationModule.h"
#include "Runtime/Objects/ClassRegistration.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/Managers/ManagerClasses.h"
#include "Runtime/Objects/Managers/ManagerContext.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Player/GameObjects/DestroyObject.h"
#include "Runtime/Player/GameObjects/GameObjectUtility.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Sprites/Sprite.h"
#include "Tools/NavMeshImport/NavMeshDataWriter.h"

namespace
{
// The log callback is a plain function, so it finds the current recorder through this pointer.
// Only one recorder may live at a time: a second takes over the pointer, and the destructor of
// either clears it.
NavLogRecorder* gRecorder = nullptr;
double gNavHostNow = 100.0;

void RecordLog(const char* text, int, const char*, int, int, int, int, void*)
{
    if (gRecorder == nullptr)
        return;
    // Trailing newlines are cut off, so an entry holds just the message text. Newlines inside a
    // message stay.
    std::string line = text;
    while (!line.empty() && line.back() == '\n')
        line.pop_back();
    gRecorder->texts.push_back(line);
}

class NavigationEnvironment : public ::testing::Environment
{
public:
    // The order matters: classes are registered before the registry is initialized, and the
    // message handler exists before the class init callbacks run, because
    // NavTransformListener::InitializeClass registers a message callback.
    void SetUp() override
    {
        Kyvex::GameObject::RegisterClass();
        Transform::RegisterClass();
        Mesh::RegisterClass();
        Kyvex::Material::RegisterClass();
        Sprite::RegisterClass();
        Shader::RegisterClass();
        RegisterRendererClasses();
        BoundsRenderer::RegisterClass();
        RegisterClassCallbacks(NavTransformListener::kClassID, NavTransformListener::RegisterClass,
                               NavTransformListener::InitializeClass, nullptr, nullptr);
        RegisterObjectModelClasses();
        RegisterTransformClasses();
        RegisterManagerClassInfos();
        RegisterNavigationClasses();
        InitializeClassRegistry();
        CreateMessageHandler();
        CallClassInitCallbacks();
        CallClassPostInitCallbacks();
        InitializeMessageForwarders();
        // Each test makes its own runtime manager.
        CleanupNavMeshRuntimeManager();
    }
    void TearDown() override { CleanupClassRegistry(); }
};
// Registered during static initialization, since googletest needs its environments before the
// tests run. Googletest takes ownership and deletes the object.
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

// Counts the entries that contain the text, not its occurrences: an entry with the text twice adds
// one. An empty text matches every entry.
size_t NavLogRecorder::Count(const std::string& text) const
{
    size_t count = 0;
    for (const std::string& entry : texts)
        count += entry.find(text) != std::string::npos;
    return count;
}

// Engine objects are made by Object::CreateByClassID, so they go back through DeleteSingleObject
// and not through plain delete.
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


void NavTransformListener::RegisterClass()
{
    RegisterClassAfterBase<NavTransformListener, Kyvex::Component>("NavTransformListener", false);
}

void NavTransformListener::InitializeClass()
{
    // Each message appends its integer to `masks`, so the size of the list is the number of
    // messages and its values show what each one carried.
    RegisterMessageCallback(
        kClassID, kOnTransformChanged,
        [](Object* receiver, int, MessageData& data) {
            static_cast<NavTransformListener*>(receiver)->masks.push_back(data.data.intValue);
        },
        kMessageParameterInt);
}

void NavComponentTest::SetUp()
{
    NavRuntimeTest::SetUp();
    CreateJobScheduler(2);
    // Starts each test at the same host time, however far the test before it advanced the clock.
    // This has to precede the time manager's creation and resets, which may read the clock.
    gNavHostNow = 100.0;
    TimeManager::SetHostClock([] { return gNavHostNow; });
    m_Time = static_cast<TimeManager*>(Object::CreateByClassID(TimeManager::kClassID, 0, kMemBaseObject));
    m_Time->ResetToDefaults();
    m_Time->ResetTime(true);
    GetManagerContext().SetManager(kTimeManagerSlot, m_Time);
    m_Time->Update();  // the first update keeps the clock at 0
}

void NavComponentTest::TearDown()
{
    // Objects are kept by instance ID, not by pointer: one that is already gone, for instance
    // destroyed along with its parent, resolves to null and is skipped.
    for (int id : m_Objects)
        if (Object* object = InstanceIDToObject(id))
            DestroyObjectWithChecks(object);
    m_Objects.clear();
    // The manager goes after the components that use it and before the mesh data it has loaded.
    NavRuntimeTest::TearDown();
    meshes.clear();
    GetManagerContext().SetManager(kTimeManagerSlot, nullptr);
    DeleteSingleObject(m_Time);
    TimeManager::SetHostClock(nullptr);
    DestroyJobScheduler();
}

Kyvex::GameObject& NavComponentTest::NewObject(const Vector3f& position, const char* first, const char* second)
{
    Kyvex::GameObject& gameObject = CreateGameObject("Object", "Transform", nullptr);
    // The position is set before the components are added, so they start out at the right place.
    TransformOf(gameObject).SetPosition(position);
    if (first)
        AddComponentsByName(gameObject, first, second, nullptr);
    m_Objects.push_back(gameObject.GetInstanceID());
    return gameObject;
}

void NavComponentTest::Tick(double dt)
{
    // A paused clock (time scale 0) gives the frame a delta time of 0.
    m_Time->SetTimeScale(dt == 0.0 ? 0.0f : 1.0f);
    // A paused frame still moves the host clock by 0.01, so the delta of 0 comes from the time
    // scale and not from a clock that stands still.
    gNavHostNow += dt == 0.0 ? 0.01 : dt;
    m_Time->Update();
}

void NavComponentTest::Frame(double dt)
{
    Tick(dt);
    PlayerLoopHooks& hooks = GetPlayerLoopHooks();
    hooks.slots[kHookNavigationUpdate]();
    hooks.slots[kHookNavigationObstacles]();
}

int NavComponentTest::LoadFlatMesh(int tilesX, int tilesZ)
{
    // The fixture keeps the data until TearDown, so it outlives the manager that loaded it.
    meshes.push_back(MakeNavMeshData(tilesX, tilesZ));
    return manager().LoadData(*meshes.back());
}
