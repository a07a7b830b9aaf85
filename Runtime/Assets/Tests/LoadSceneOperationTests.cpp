#include <algorithm>
#include <cstdarg>
#include <memory>
#include <mutex>
#include <chrono>
#include <thread>

#include "Runtime/Assets/BatchDelete.h"
#include "Runtime/Assets/LoadSceneOperation.h"
#include "Runtime/Assets/PreloadData.h"
#include "Runtime/Assets/PreloadManager.h"
#include "Runtime/Assets/SceneHostHooks.h"
#include "Runtime/Assets/SceneLoadServices.h"
#include "Runtime/Assets/UnloadCurrentScene.h"
#include "Runtime/Player/ModuleInterfaces.h"
#include "Runtime/Foundation/Init/GlobalCallbacks.h"
#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/Loading/Tests/LoadingTestSupport.h"
#include "Runtime/Objects/Behaviour.h"
#include "Runtime/Objects/ClassRegistration.h"
#include "Runtime/Objects/Managers/BuildSettings.h"
#include "Runtime/Objects/Managers/DelayedCallManager.h"
#include "Runtime/Objects/Managers/ManagerContext.h"
#include "Runtime/Objects/Managers/ManagerLoading.h"
#include "Runtime/Objects/Managers/TimeManager.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/ObjectAwakeQueue.h"
#include "Runtime/Objects/Quality/QualitySettings.h"
#include "Runtime/Objects/ObjectServices.h"
#include "Runtime/Objects/Scene/SceneManager.h"
#include "Runtime/Player/Transform/Transform.h"

namespace
{
// Managers whose real classes live elsewhere: stored without fields of their own.
template<class Base, int ID>
class StandInManager : public Base
{
public:
    static constexpr int kClassID = ID;
    using Base::Base;
    int GetClassID() const override { return ID; }
};
typedef StandInManager<GlobalGameManager, 129> TestPlayerSettings;
typedef StandInManager<GlobalGameManager, 13> TestInputManager;
typedef StandInManager<GlobalGameManager, 30> TestGraphicsSettings;
typedef StandInManager<GlobalGameManager, 300> TestRuntimeInitializeOnLoadManager;
typedef StandInManager<LevelGameManager, 104> TestRenderSettings;
typedef StandInManager<LevelGameManager, 157> TestLightmapSettings;

// A behaviour that notes every "OnLevelWasLoaded" it receives.
class LevelListener : public Behaviour
{
public:
    static constexpr int kClassID = 318;
    using Behaviour::Behaviour;
    int GetClassID() const override { return kClassID; }
    // Empty like RemoveFromManager: the listener takes part through its message alone and joins no
    // update list.
    void AddToManager() override {}
    void RemoveFromManager() override {}

    // One received message: the instance ID of the listener and the level index that came with it.
    // The defaulted comparison lets a test compare whole lists at once.
    struct Heard
    {
        int instanceID;
        int level;
        bool operator==(const Heard&) const = default;
    };
    // Shared by all listeners and cleared in SetUp. The order of arrival is not under test, so a
    // test that expects several entries sorts them by instance ID first.
    static std::vector<Heard> heard;

    static void RegisterClass()
    {
        RegisterClassInfo(kClassID, Behaviour::kClassID, "LevelListener", int(sizeof(LevelListener)),
                          ProduceObjectOfClass<LevelListener>, false);
    }
    // Ties the message to the class. The message is registered with an int parameter, which is why
    // the callback reads intValue; after Forest is loaded that value is 1, its build index.
    static void InitializeClass()
    {
        RegisterMessageCallback(
            kClassID, kOnLevelWasLoaded,
            [](Object* receiver, int, MessageData& data) { heard.push_back({receiver->GetInstanceID(), data.data.intValue}); },
            kMessageParameterInt);
    }
};
std::vector<LevelListener::Heard> LevelListener::heard;

template<class T, class Base>
void RegisterStandIn(const char* name)
{
    RegisterClassInfo(T::kClassID, Base::kClassID, name, int(sizeof(T)), ProduceObjectOfClass<T>, false);
}

void RegisterSceneTestClasses()
{
    RegisterStandIn<TestPlayerSettings, GlobalGameManager>("PlayerSettings");
    RegisterStandIn<TestInputManager, GlobalGameManager>("InputManager");
    RegisterStandIn<TestGraphicsSettings, GlobalGameManager>("GraphicsSettings");
    RegisterStandIn<TestRuntimeInitializeOnLoadManager, GlobalGameManager>("RuntimeInitializeOnLoadManager");
    RegisterStandIn<TestRenderSettings, LevelGameManager>("RenderSettings");
    RegisterStandIn<TestLightmapSettings, LevelGameManager>("LightmapSettings");
    // InstallSceneLoadServices enters this class as well, but SetUp calls it after
    // InitializeClassRegistry, so the class is registered here to be known in time.
    PreloadData::RegisterClass();
}

// Entered with the class callbacks, so the test environment's start-up
// registers the listener and its message before the handler tables are built.
const bool s_LevelListenerRegistered = [] {
    RegisterClassCallbacks(LevelListener::kClassID, LevelListener::RegisterClass, LevelListener::InitializeClass,
                           nullptr, nullptr);
    return true;
}();

// Console lines; the loading thread prints too.
std::mutex s_ConsoleLock;
std::vector<std::string> s_ConsoleLines;
int CaptureConsole(int, const char* format, va_list arguments)
{
    char line[512];
    // A line longer than 511 characters is cut, which does no harm here because ConsoleHas
    // compares only the beginning.
    std::vsnprintf(line, sizeof line, format, arguments);
    // The text is formatted in a local buffer first, so the lock covers just the shared list.
    std::lock_guard<std::mutex> lock(s_ConsoleLock);
    s_ConsoleLines.emplace_back(line);
    return 0;
}

bool ConsoleHas(const std::string& start)
{
    std::lock_guard<std::mutex> lock(s_ConsoleLock);
    for (const std::string& line : s_ConsoleLines)
    {
        // With 0 as the start position, rfind can match at the beginning of the line alone, so
        // this is a prefix test. What follows the prefix, as after "UnloadTime: ", is not
        // compared.
        if (line.rfind(start, 0) == 0)
            return true;
    }
    return false;
}

// Counts the calls queued by QueueAfterLoadCall that have run. A call runs once, so each further
// one has to be queued again.
int s_AfterLoadCalls = 0;

// Which global callback lists ran, in order: "0", "2:<handle>", "3",
// "5:<mode>", "6:<mode>", "7".
std::vector<std::string> s_ListsRun;
// These are named functions rather than lambdas because ListRecorder has to give the same pointers
// again to unregister them.
void RanList0() { s_ListsRun.push_back("0"); }
void RanList3() { s_ListsRun.push_back("3"); }
void RanList7() { s_ListsRun.push_back("7"); }
void RanList2(int handle) { s_ListsRun.push_back("2:" + std::to_string(handle)); }
void RanList5(int, ObjectAwakeQueue* queue, int mode)
{
    // A missing awake queue is written into the entry, so a null queue breaks the comparison with
    // a plain "5:0" or "5:1".
    s_ListsRun.push_back("5:" + std::to_string(mode) + (queue ? "" : " without queue"));
}
void RanList6(int, ObjectAwakeQueue*, int mode) { s_ListsRun.push_back("6:" + std::to_string(mode)); }

// Registers the recorders for one test.
struct ListRecorder
{
    // Registration is tied to the object's lifetime, so the recorders are taken out again even
    // when a failed ASSERT leaves the test early.
    ListRecorder()
    {
        // Drops what an earlier test recorded. Only callbacks that run while this object lives are
        // noted, so a test that creates it after StartFirstScene leaves the start-up load out of
        // the list.
        s_ListsRun.clear();
        GlobalCallbacks& callbacks = GlobalCallbacks::Get();
        callbacks.lists[GlobalCallbacks::kAfterSceneActivated].Register(RanList0);
        callbacks.lists[GlobalCallbacks::kSceneUnloaded].Register(RanList3);
        callbacks.lists[GlobalCallbacks::kAfterLevelLoaded].Register(RanList7);
        callbacks.sceneDropped.Register(RanList2);
        callbacks.beforeSceneAwake.Register(RanList5);
        callbacks.afterSceneAwake.Register(RanList6);
    }
    ~ListRecorder()
    {
        GlobalCallbacks& callbacks = GlobalCallbacks::Get();
        callbacks.lists[GlobalCallbacks::kAfterSceneActivated].Unregister(RanList0);
        callbacks.lists[GlobalCallbacks::kSceneUnloaded].Unregister(RanList3);
        callbacks.lists[GlobalCallbacks::kAfterLevelLoaded].Unregister(RanList7);
        callbacks.sceneDropped.Unregister(RanList2);
        callbacks.beforeSceneAwake.Unregister(RanList5);
        callbacks.afterSceneAwake.Unregister(RanList6);
    }
};

// In this executable classes 4 and 5 are the loading tests' stand-ins for
// the hierarchy component and the time manager. A scene load destroys game
// objects and runs the delayed calls, which need the engine's own classes,
// so a scene test puts those in the stand-ins' places while it runs.
template<class T>
class EngineClassInPlace
{
public:
    // Changes the registered ClassInfo in place, having saved the whole record for the destructor.
    // FindClassInfo gives a const pointer, hence the cast. The class must already be registered,
    // as the result is dereferenced at once.
    EngineClassInPlace() : m_Info(const_cast<ClassInfo*>(FindClassInfo(T::kClassID))), m_Saved(*m_Info)
    {
        m_Info->factory = ProduceObjectOfClass<T>;
        // The size has to change together with the factory, because both describe the same class.
        m_Info->size = int(sizeof(T));
    }
    ~EngineClassInPlace() { *m_Info = m_Saved; }

private:
    // Must stay declared before m_Saved: members are initialised in the order of declaration, and
    // m_Saved is copied through this pointer.
    ClassInfo* m_Info;
    ClassInfo m_Saved;
};

struct EngineClassesInPlace
{
    // The present hierarchy services are saved before Transform::InitializeClass runs, so the
    // destructor has the earlier ones to put back. The body runs after the members are built, so
    // Transform already stands in the class table by then.
    EngineClassesInPlace() : savedHierarchy(GetHierarchyServices()) { Transform::InitializeClass(); }
    ~EngineClassesInPlace() { SetHierarchyServices(savedHierarchy); }

    HierarchyServices savedHierarchy;
    EngineClassInPlace<Transform> transform;
    EngineClassInPlace<TimeManager> timeManager;
};

// An active game object to be written (activation is stored).
Kyvex::GameObject& MakeActiveGameObject(const std::string& name, std::vector<Kyvex::Component*> components)
{
    Kyvex::GameObject& gameObject = MakeGameObjectTemplate(name, std::move(components));
    gameObject.Activate();
    return gameObject;
}

// A data folder: "mainData" holds the global managers (the build settings
// list four scenes, the fourth never built) and the start-up scene; "level0"
// and "level1" are the scenes of build index 1 and 2. Each scene has its
// render settings and a game object with a LevelListener named after the
// scene, with a child "<name>Child"; the start-up scene also a "Player"
// with a child "Hat"; "Forest" and "Cave" bring lightmap settings too.
// Each scene's shared-assets file starts with a PreloadData listing one of
// its meshes and one of another file ("<file>.other"), and holds an inactive game object (a prefab) "<mesh>Prefab".
class SceneLoadTest : public LoadingTest
{
protected:
    void SetUp() override
    {
        LoadingTest::SetUp();
        m_EngineClasses = std::make_unique<EngineClassesInPlace>();
        RegisterSceneTestClasses();
        // Comes after the registrations, so that the registry and the class IDs looked up next
        // include the classes entered just above.
        InitializeClassRegistry();
        GetManagerContext().InitializeClassIDs();
        InstallSceneLoadServices();
        LevelListener::heard.clear();
        {
            std::lock_guard<std::mutex> lock(s_ConsoleLock);
            s_ConsoleLines.clear();
        }
        s_AfterLoadCalls = 0;
        SetConsolePrintfHook(CaptureConsole);
        WriteDataFolder();
        // Writing the folder makes and destroys objects, so the journal is cleared last and starts
        // with what the test itself loads.
        ClearJournal();
    }

    void TearDown() override
    {
        // Goes first, because a load still under way would use the scene manager, the services and
        // the manager slots that are cleared below.
        DestroyPreloadManager();
        ShutdownBatchDelete();  // what the unused-asset collection released is freed
        SetConsolePrintfHook(nullptr);
        GetSceneManager().ReleaseLoadedScenes();
        // A default table replaces the installed functions, so nothing of this set-up is left for
        // other tests in the executable.
        SetSceneLoadServices(SceneLoadServices());
        // The manager context is shared by the whole process, so each slot is emptied to keep a
        // later test from finding this one's managers.
        for (int slot = 0; slot < ManagerContext::kSlotCount; ++slot)
            GetManagerContext().SetManager(slot, nullptr);
        LoadingTest::TearDown();
        // Comes last, so that the base tear-down still runs with the engine's own classes in
        // place.
        m_EngineClasses.reset();
    }

    // Adds one scene's objects to the writer, numbering them on from localID, then writes the
    // file. Writer and counter belong to the caller because a file may hold objects already: in
    // mainData thirteen come first, so Intro's render settings get local ID 14, while Forest's get
    // 1 in level0.
    void WriteScene(const std::string& file, const std::string& name, bool lightmapSettings, FixtureWriter& writer,
                    SInt64& localID)
    {
        writer.Add(localID++, MakeTemplate<TestRenderSettings>(""));
        if (lightmapSettings)
            writer.Add(localID++, MakeTemplate<TestLightmapSettings>(""));
        Transform& transform = MakeTemplate<Transform>("");
        LevelListener& listener = MakeTemplate<LevelListener>("");
        TestMeshFilter& filter = MakeTemplate<TestMeshFilter>(name + "Filter");
        writer.Add(localID++, MakeActiveGameObject(name, {&transform, &listener, &filter}));
        writer.Add(localID++, transform);
        writer.Add(localID++, listener);
        writer.Add(localID++, filter);
        Transform& childTransform = MakeTemplate<Transform>("");
        writer.Add(localID++, MakeActiveGameObject(name + "Child", {&childTransform}));
        writer.Add(localID++, childTransform);
        // The parent is set before Write, so that the file holds the link between the two
        // transforms.
        childTransform.SetParent(&transform);
        ASSERT_TRUE(writer.Write(Temp(file)));
    }

    void WriteSharedAssets(const std::string& file, const std::string& meshLabel)
    {
        // Written to a file of its own, so that the preload list below has to reach across files
        // for one of its two entries.
        TestMesh& elsewhere = MakeTemplate<TestMesh>(meshLabel + "Elsewhere");
        FixtureWriter other;
        other.Add(1, elsewhere);
        ASSERT_TRUE(other.Write(Temp(file + ".other")));

        TestMesh& listed = MakeTemplate<TestMesh>(meshLabel);
        // Left out of the preload list, yet the start-up test expects it awake too: the
        // shared-assets file is loaded as a whole, not just what is listed.
        TestMesh& unlisted = MakeTemplate<TestMesh>(meshLabel + "Extra");
        PreloadData& preload = MakeTemplate<PreloadData>("");
        preload.SetAssets({PPtr<Object>(&listed), PPtr<Object>(&elsewhere)});
        preload.SetDependencies({"bundleA", "bundleB"});
        Transform& prefabTransform = MakeTemplate<Transform>("");
        FixtureWriter writer;
        // The other file is entered as an external before the mesh is mapped to it. The mapping
        // names external file 1 and local ID 1, the place where the mesh was added above, so the
        // preload entry becomes a reference into that file.
        writer.AddExternal(file + ".other");
        writer.MapExternal(elsewhere, 1, 1);
        // The PreloadData must have local ID 1; the start-up test looks for it there. The mesh it
        // lists follows as 2, which that test checks as well.
        writer.Add(1, preload);
        writer.Add(2, listed);
        writer.Add(3, unlisted);
        writer.Add(4, MakeGameObjectTemplate(meshLabel + "Prefab", {&prefabTransform}));
        writer.Add(5, prefabTransform);
        ASSERT_TRUE(writer.Write(Temp(file)));
    }

    void WriteDataFolder()
    {
        FixtureWriter mainData;
        SInt64 localID = 1;
        mainData.Add(localID++, MakeTemplate<TestPlayerSettings>(""));
        mainData.Add(localID++, MakeTemplate<TestInputManager>(""));
        mainData.Add(localID++, MakeTemplate<TestGraphicsSettings>(""));
        mainData.Add(localID++, MakeTemplate<TestRuntimeInitializeOnLoadManager>(""));
        mainData.Add(localID++, MakeTemplate<QualitySettings>(""));
        BuildSettings& build = MakeTemplate<BuildSettings>("");
        // The position in this list is the build index: Intro 0, Forest 1, Cave 2, Missing 3.
        // Index 0 is read from mainData and a later index n from level(n-1), so Missing would need
        // level2, which is not written.
        build.SetScenes({"Assets/Intro.kyvex", "Assets/Forest.kyvex", "Assets/Caves/Cave.kyvex", "Assets/Missing.kyvex"});
        mainData.Add(localID++, build);

        Transform& playerTransform = MakeTemplate<Transform>("");
        Transform& hatTransform = MakeTemplate<Transform>("");
        LevelListener& playerListener = MakeTemplate<LevelListener>("");
        mainData.Add(localID++, MakeActiveGameObject("Player", {&playerTransform, &playerListener}));
        mainData.Add(localID++, playerTransform);
        mainData.Add(localID++, playerListener);
        mainData.Add(localID++, MakeActiveGameObject("Hat", {&hatTransform}));
        mainData.Add(localID++, hatTransform);
        hatTransform.SetParent(&playerTransform);
        // Stored without its Transform: the repair before the awake adds one.
        LevelListener& bareListener = MakeTemplate<LevelListener>("");
        mainData.Add(localID++, MakeActiveGameObject("Bare", {&bareListener}));
        mainData.Add(localID++, bareListener);
        WriteScene("mainData", "Intro", false, mainData, localID);

        FixtureWriter forest;
        // Local IDs count within one file, so the counter starts again for each.
        localID = 1;
        WriteScene("level0", "Forest", true, forest, localID);
        FixtureWriter cave;
        localID = 1;
        WriteScene("level1", "Cave", true, cave, localID);
        // Only the first two scenes get a shared-assets file, so loading Cave also covers a scene
        // that has none.
        WriteSharedAssets("sharedassets0.assets", "IntroMesh");
        WriteSharedAssets("sharedassets1.assets", "ForestMesh");
        // With the templates gone, whatever a test finds later was read from the files or made by
        // the load.
        DestroyAllObjects();
    }

    // The player's start: the global managers, the level managers made from
    // code, then the start-up level, synchronously.
    SceneRecord* StartFirstScene()
    {
        // An empty string is the expected result; other text would be reported by the comparison.
        EXPECT_EQ(PreloadGlobalManagers("mainData"), "");
        Manager().SeparateInstanceIDRanges();
        ObjectAwakeQueue empty(kMemTempAlloc);
        // The queue holds no stored level managers, so they are made from code. The start-up level
        // then has something to replace.
        CollectLevelManagers(empty);
        // Noted now, because the start-up level replaces this object and the test later asks for
        // it by ID.
        m_CodeMadeRenderSettings = Slot(kRenderSettingsSlot)->GetInstanceID();
        // Queued before the load so that the start-up level sets it off. That is why
        // s_AfterLoadCalls stands at 1 once this method has returned.
        QueueAfterLoadCall();
        GetSceneManager().Reset(0);
        return GetSceneManager().LoadScene("mainData", "sharedassets0.assets", 0, kSceneLoadStartupLevel);
    }

    // A call that waits for the next completed scene load.
    void QueueAfterLoadCall()
    {
        auto& delayedCalls = static_cast<DelayedCallManager&>(*Slot(kDelayedCallManagerSlot));
        // The call is tied to the build settings because, as a global manager, they survive a
        // scene load. An object of the old scene could be gone before the call is due.
        delayedCalls.AddDelayedCall([](Object*, void*) { ++s_AfterLoadCalls; }, Slot(kBuildSettingsSlot)->GetInstanceID(),
                                    nullptr, nullptr, kDelayedCallAfterSceneLoad, 0.0f, 0.0f);
    }

    static Object* Slot(int slot) { return GetManagerContext().GetManager(slot); }

    // The live game object of that name, or null.
    static Kyvex::GameObject* Find(const std::string& name)
    {
        std::vector<Object*> gameObjects;
        Object::FindObjectsOfType(kClassID_GameObject, gameObjects, false);
        // The first match wins, so the names in the data folder are kept distinct. An object that
        // has been read but still waits in an awake queue is not found, which the activation test
        // relies on.
        for (Object* object : gameObjects)
        {
            if (name == object->GetName())
                return static_cast<Kyvex::GameObject*>(object);
        }
        return nullptr;
    }

    // Gives 0 when there is no such game object or it has no listener. In a list of expected
    // messages a 0 matches no real receiver, so a missing object fails the comparison.
    static int ListenerOf(const std::string& name)
    {
        Kyvex::GameObject* gameObject = Find(name);
        Kyvex::Component* listener = gameObject ? gameObject->QueryComponentExact(LevelListener::kClassID) : nullptr;
        return listener ? listener->GetInstanceID() : 0;
    }

    static size_t CountOfClass(int classID)
    {
        std::vector<Object*> objects;
        Object::FindObjectsOfType(classID, objects, false);
        return objects.size();
    }

    // Queues a scene load by name as a script does and runs frames until it is done.
    static int LoadByNameOverFrames(const std::string& name, bool additive, bool completeNextFrame)
    {
        // The index is given as -1 and the level is found by its name. Case does not matter: the
        // tests ask for "forest" and "CAVE".
        auto* operation = static_cast<AsyncOperation*>(GetSceneManager().LoadLevelAsync(name, -1, additive, completeNextFrame));
        EXPECT_NE(operation, nullptr);
        if (!operation)
            return 0;
        int frames = 0;
        // Each turn stands for one frame of the player. The limit keeps a load that never finishes
        // from hanging the test; the check after the loop then fails.
        while (!operation->IsDone() && frames < 100000)
        {
            GetPreloadManager().IntegrateQueuedOperations();
            ++frames;
            // Gives the loading thread a chance to get on, since the loop would otherwise spin on
            // the main thread.
            if (!operation->IsDone())
                std::this_thread::yield();
        }
        EXPECT_TRUE(operation->IsDone());
        EXPECT_EQ(operation->GetProgress(), 1.0f);
        // Gives back the reference held since the load was queued. The operation may be gone
        // afterwards, so its state is read above.
        operation->Release();
        GetPreloadManager().WaitForAllOperations();  // the unused-asset collection after it
        return frames;
    }

    int m_CodeMadeRenderSettings = 0;
    std::unique_ptr<EngineClassesInPlace> m_EngineClasses;
};

TEST_F(SceneLoadTest, TheStartupLevelTakesOverTheLevelManagersAndWakesItsObjects)
{
    SceneRecord* record = StartFirstScene();
    ASSERT_NE(record, nullptr);
    EXPECT_TRUE(record->loaded);

    // The level managers made from code are gone; the scene's own serve.
    EXPECT_EQ(FindLoadedObject(m_CodeMadeRenderSettings), nullptr);
    ASSERT_NE(Slot(kRenderSettingsSlot), nullptr);
    // The sign tells where an object comes from: IDs above zero belong to objects read from files,
    // those below zero to objects made from code.
    EXPECT_GT(Slot(kRenderSettingsSlot)->GetInstanceID(), 0);
    EXPECT_EQ(CountOfClass(TestRenderSettings::kClassID), 1u);
    // A level manager the scene lacks is made from code again.
    ASSERT_NE(Slot(kLightmapSettingsSlot), nullptr);
    EXPECT_LT(Slot(kLightmapSettingsSlot)->GetInstanceID(), 0);

    // The global managers stored beside the scene are not read twice.
    EXPECT_EQ(CountOfClass(BuildSettings::kClassID), 1u);
    for (const char* name : {"Intro", "Player", "Hat"})
    {
        Kyvex::GameObject* gameObject = Find(name);
        ASSERT_NE(gameObject, nullptr) << name;
        EXPECT_TRUE(gameObject->IsActive()) << name;
        EXPECT_FALSE(gameObject->IsPersistent()) << name;
    }
    // Roots count game objects without a parent, so Hat and IntroChild are not among them.
    EXPECT_EQ(record->roots.size(), 2u);  // the Player's and the Intro's; Bare's was made by the repair
    EXPECT_NE(Find("IntroChild"), nullptr);
    ASSERT_NE(Find("Bare"), nullptr);
    EXPECT_NE(Find("Bare")->QueryTransform(), nullptr);
    ASSERT_NE(Find("Hat")->QueryTransform(), nullptr);
    EXPECT_EQ(static_cast<Transform*>(Find("Hat")->QueryTransform())->GetParent(), Find("Player")->QueryTransform());
    EXPECT_EQ(GetSceneManager().GetLoadedLevel(), 0);
    EXPECT_EQ(GetSceneManager().GetLoadedLevelName(), "Intro");
    EXPECT_EQ(s_AfterLoadCalls, 1);
    // Player and Intro both carry listeners, so an empty list shows that the start-up level sends
    // no OnLevelWasLoaded.
    EXPECT_TRUE(LevelListener::heard.empty());
    // No earlier scene was unloaded, so no unload time is printed.
    EXPECT_FALSE(ConsoleHas("UnloadTime: "));

    // The shared-assets file's preload list and the file itself are loaded.
    const std::vector<std::string> journal = JournalSnapshot();
    for (const char* awake : {"IntroMesh:3", "IntroMeshExtra:3", "IntroMeshElsewhere:3", "IntroFilter:3"})
        EXPECT_NE(std::find(journal.begin(), journal.end(), awake), journal.end()) << awake;
    auto* preload = dynamic_cast<PreloadData*>(FindLoadedObject(Manager().GetInstanceIDFromPath("sharedassets0.assets", 1)));
    ASSERT_NE(preload, nullptr);
    ASSERT_EQ(preload->GetAssets().size(), 2u);
    // The stored references must have become instance IDs of the right files: the first entry is
    // local ID 2 of the same file, the second is local ID 1 of the file entered as external.
    EXPECT_EQ(preload->GetAssets()[0].GetInstanceID(), Manager().GetInstanceIDFromPath("sharedassets0.assets", 2));
    EXPECT_EQ(preload->GetAssets()[1].GetInstanceID(), Manager().GetInstanceIDFromPath("sharedassets0.assets.other", 1));
    EXPECT_EQ(preload->GetDependencies(), (std::vector<std::string>{"bundleA", "bundleB"}));
    // Once the load is complete, nothing is left pending and the stream of the scene file has been
    // let go.
    EXPECT_EQ(Manager().PendingCount(), 0u);
    EXPECT_FALSE(Manager().IsStreamLoaded("mainData"));
}

TEST_F(SceneLoadTest, AReplacingLoadUnloadsTheOldWorldButWhatIsKeptAliveAndWhatItOwns)
{
    SceneRecord* first = StartFirstScene();
    // The handle and the IDs are copied before the load, because the record and the objects they
    // belong to go away with it.
    const int firstHandle = first->handle;
    const int oldRenderSettings = Slot(kRenderSettingsSlot)->GetInstanceID();
    const int introListener = ListenerOf("Intro");
    Kyvex::GameObject* player = Find("Player");
    ASSERT_NE(player, nullptr);
    // Only the Player is named here. Hat has to survive as something the Player owns, found by
    // following the owning references from the kept root.
    GetSceneManager().DontDestroyOnLoad(*player);
    // The call queued by StartFirstScene has already run, so a second one is needed to see this
    // load complete; the count then goes from 1 to 2.
    QueueAfterLoadCall();
    ListRecorder lists;

    LoadByNameOverFrames("forest", false, false);

    // The old scene is dropped and unloaded, the new one woken, then the
    // post-load refresh and the single-mode list.
    EXPECT_EQ(s_ListsRun, (std::vector<std::string>{"2:" + std::to_string(firstHandle), "3", "5:0", "6:0", "7", "0"}));
    EXPECT_FALSE(GetPreloadManager().HasPendingOperations()) << "the unused-asset collection ran after it";
    EXPECT_EQ(FindLoadedObject(introListener), nullptr);
    EXPECT_EQ(Find("Intro"), nullptr);
    EXPECT_EQ(Find("IntroChild"), nullptr);  // went with its root, destroyed once
    EXPECT_FALSE(LoggedContains("Destroying object multiple times"));
    for (const char* name : {"Player", "Hat", "Forest"})
    {
        Kyvex::GameObject* gameObject = Find(name);
        ASSERT_NE(gameObject, nullptr) << name;
        EXPECT_EQ(gameObject->GetHideFlags(), 0u) << name;  // the keep-alive mark is cleared again
    }
    EXPECT_EQ(FindLoadedObject(oldRenderSettings), nullptr);
    ASSERT_NE(Slot(kRenderSettingsSlot), nullptr);
    // One instance means that the old scene's render settings are gone and that none was made from
    // code beside Forest's own.
    EXPECT_EQ(CountOfClass(TestRenderSettings::kClassID), 1u);
    EXPECT_GT(Slot(kLightmapSettingsSlot)->GetInstanceID(), 0);  // Forest brings its own

    EXPECT_EQ(GetSceneManager().GetLoadedLevel(), 1);
    EXPECT_EQ(GetSceneManager().GetLoadedLevelName(), "Forest");
    EXPECT_EQ(GetSceneManager().FindSceneByHandle(firstHandle), nullptr);
    ASSERT_EQ(GetSceneManager().GetScenes().size(), 1u);
    EXPECT_TRUE(GetSceneManager().GetScenes()[0]->loaded);
    EXPECT_EQ(s_AfterLoadCalls, 2);
    EXPECT_TRUE(ConsoleHas("UnloadTime: "));
    // Both the object kept from the old scene and the one from the new scene hear of level 1,
    // Forest's build index. Intro's listener is destroyed before the message goes out and must not
    // appear.
    std::vector<LevelListener::Heard> expected = {{ListenerOf("Player"), 1}, {ListenerOf("Forest"), 1}};
    std::sort(LevelListener::heard.begin(), LevelListener::heard.end(),
              [](auto& a, auto& b) { return a.instanceID < b.instanceID; });
    std::sort(expected.begin(), expected.end(), [](auto& a, auto& b) { return a.instanceID < b.instanceID; });
    EXPECT_EQ(LevelListener::heard, expected);
}

// The audio module, which pauses the video textures: records when, and
// whether the scene still stood.
class VideoPauseRecorder : public IAudio
{
public:
    // Installs itself as the audio module for as long as it lives; the destructor takes it out
    // again, so no pointer to a dead recorder stays behind.
    VideoPauseRecorder() { SetIAudio(this); }
    ~VideoPauseRecorder() override { SetIAudio(nullptr); }
    void SetListenerPause(bool) override {}
    void SetPausedByPlayer(bool) override {}
    void FixedUpdate() override {}
    void Update() override {}
    void StopVideoTextures() override {}
    void UpdateVideoTextures() override {}
    void PauseVideoTextures() override
    {
        // Goes into the same list as the callback recorders, so the place of the pause among them
        // can be compared.
        s_ListsRun.push_back(std::string("video textures paused") + (sceneStands() ? " before" : " after"));
    }
    // Must be set before textures are paused: calling an empty std::function throws.
    std::function<bool()> sceneStands;
};

TEST_F(SceneLoadTest, UnloadingTheSceneKeepsAMarkedRootButDestroysItsUnmarkedChildInTheSecondPass)
{
    SceneRecord* first = StartFirstScene();
    const int handle = first->handle;
    Kyvex::GameObject* player = Find("Player");
    ASSERT_NE(player, nullptr);
    // Marks the Player alone. The qualified call runs Object's version even where GameObject has
    // one of its own, and no owning references are followed as in a replacing load, so Hat stays
    // unmarked.
    player->Object::SetHideFlags(player->GetHideFlags() | kHideFlagDontDestroyOnLoad);
    ListRecorder lists;
    // Created after ListRecorder, which clears the list in its constructor.
    VideoPauseRecorder audio;
    audio.sceneStands = [] { return Find("Intro") != nullptr; };

    UnloadCurrentScene();

    ASSERT_NE(Find("Player"), nullptr);
    EXPECT_EQ(Find("Hat"), nullptr) << "not marked itself";
    EXPECT_EQ(Find("Intro"), nullptr);
    EXPECT_EQ(Find("IntroChild"), nullptr);
    EXPECT_FALSE(LoggedContains("Destroying object multiple times"));
    // No scene follows this unload, so nothing fills the slot again.
    EXPECT_EQ(Slot(kRenderSettingsSlot), nullptr) << "level managers go too";
    EXPECT_TRUE(GetSceneManager().GetScenes().empty());
    // "before" means that Intro was still alive when the textures were paused. The lists of a
    // load, 5, 6, 7 and 0, are absent because nothing is loaded here.
    EXPECT_EQ(s_ListsRun, (std::vector<std::string>{"video textures paused before", "2:" + std::to_string(handle),
                                                     "3"}));
    EXPECT_TRUE(ConsoleHas("UnloadTime: "));
}

TEST_F(SceneLoadTest, OnlyAReplacingLoadPutsTheKeyboardAwayAndDoesSoBeforeTheOldSceneGoes)
{
    // Registered before the first scene, so that the start-up load is watched as well.
    ListRecorder lists;
    // The host's keyboard records when it is put away, and whether the old
    // scene still stood.
    SceneHostHooks keyboard;
    // The hook is a plain function pointer, so the lambda cannot capture anything; it gets by with
    // the static Find and the file-level list.
    keyboard.hideOnScreenKeyboard = [] {
        s_ListsRun.push_back(std::string("keyboard hidden") + (Find("Intro") ? " before" : " after"));
    };
    SetSceneHostHooks(keyboard);
    StartFirstScene();
    LoadByNameOverFrames("CAVE", true, false);
    // Counts by prefix, so a call that comes too late, noted as " after", is counted too. The
    // check of the first entry then settles the order.
    const auto hidden = [] { return std::count_if(s_ListsRun.begin(), s_ListsRun.end(), [](const std::string& entry) {
                                 return entry.rfind("keyboard hidden", 0) == 0;
                             }); };
    EXPECT_EQ(hidden(), 0) << "neither the first level nor an additive load";

    // Drops the entries of the start-up and the additive load, so that the front of the list is
    // the first thing the replacing load does.
    s_ListsRun.clear();
    LoadByNameOverFrames("forest", false, false);
    // Taken out before the checks, so that a failed ASSERT cannot leave the hook installed for
    // later tests.
    SetSceneHostHooks(SceneHostHooks());

    EXPECT_EQ(hidden(), 1);
    ASSERT_FALSE(s_ListsRun.empty());
    EXPECT_EQ(s_ListsRun.front(), "keyboard hidden before");
}

TEST_F(SceneLoadTest, AnAdditiveLoadDestroysNothingAndKeepsTheLevel)
{
    StartFirstScene();
    // The IDs are kept to show afterwards that the slots still hold the very same managers, not
    // just some manager of the class.
    const int renderSettings = Slot(kRenderSettingsSlot)->GetInstanceID();
    const int lightmapSettings = Slot(kLightmapSettingsSlot)->GetInstanceID();
    QueueAfterLoadCall();
    ListRecorder lists;

    LoadByNameOverFrames("CAVE", true, false);

    // The mode is 1 for an additive load and 0 for a replacing one. The entries 2, 3, 7 and 0 are
    // missing because no scene is dropped or unloaded and the lists that follow a replacing load
    // do not run.
    EXPECT_EQ(s_ListsRun, (std::vector<std::string>{"5:1", "6:1"}));
    for (const char* name : {"Intro", "Player", "Hat", "Cave"})
        EXPECT_NE(Find(name), nullptr) << name;
    EXPECT_TRUE(Find("Cave")->IsActive());
    EXPECT_EQ(GetSceneManager().GetLoadedLevel(), 0);
    EXPECT_EQ(GetSceneManager().GetLoadedLevelName(), "Intro");
    // Its render settings are left in the file, its lightmap settings load
    // but stay outside the context.
    EXPECT_EQ(Slot(kRenderSettingsSlot)->GetInstanceID(), renderSettings);
    EXPECT_EQ(CountOfClass(TestRenderSettings::kClassID), 1u);
    EXPECT_EQ(Slot(kLightmapSettingsSlot)->GetInstanceID(), lightmapSettings);
    // One was made from code, because Intro stores none, and still holds the slot; the other came
    // with Cave.
    EXPECT_EQ(CountOfClass(TestLightmapSettings::kClassID), 2u);
    EXPECT_EQ(GetSceneManager().GetScenes().size(), 2u);
    // This is the start-up level's call. The one queued above has not run, as an additive load
    // does not set it off.
    EXPECT_EQ(s_AfterLoadCalls, 1);
    EXPECT_TRUE(LevelListener::heard.empty());
    EXPECT_FALSE(ConsoleHas("UnloadTime: "));
}

TEST_F(SceneLoadTest, WithActivationDisallowedALoadStopsAtPerformedAndActivatesTheFrameAfterItIsAllowed)
{
    StartFirstScene();
    auto* operation = static_cast<LoadSceneOperation*>(GetSceneManager().LoadLevelAsync("Forest", -1, false, false));
    ASSERT_NE(operation, nullptr);
    // Set before the first frame is played, so the load cannot activate before the switch takes
    // effect.
    operation->SetAllowSceneActivation(false);
    PreloadManager& preload = GetPreloadManager();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Waits by the clock rather than by counting frames, because the reading goes on in another
    // thread and takes an unknown number of them.
    while (operation->GetStatus() != PreloadManagerOperation::kPerformed && std::chrono::steady_clock::now() < deadline)
    {
        preload.IntegrateQueuedOperations();
        std::this_thread::yield();
    }
    ASSERT_EQ(operation->GetStatus(), PreloadManagerOperation::kPerformed);
    // A few more frames show that the load stays held and does not slip through on a later one.
    for (int frame = 0; frame < 5; ++frame)
        preload.IntegrateQueuedOperations();
    // Progress stops at 0.9 while activation is withheld; 1.0 is reported once the load is done.
    EXPECT_FLOAT_EQ(operation->GetProgress(), 0.9f);
    EXPECT_FALSE(operation->IsDone());
    EXPECT_EQ(Find("Forest"), nullptr);  // read, waiting in the awake queue
    EXPECT_NE(Find("Intro"), nullptr);

    operation->SetAllowSceneActivation(true);
    // One frame is enough: the scene has been read already and only the activation is left.
    preload.IntegrateQueuedOperations();
    EXPECT_TRUE(operation->IsDone());
    EXPECT_EQ(operation->GetProgress(), 1.0f);
    EXPECT_NE(Find("Forest"), nullptr);
    EXPECT_EQ(Find("Intro"), nullptr);
    // Asked for before Release, while the test still holds its reference to the operation.
    EXPECT_TRUE(operation->GetSceneRecord().loaded);
    operation->Release();
    preload.WaitForAllOperations();  // the unused-asset collection after it
}

TEST_F(SceneLoadTest, OnThePreloadManagerALoadTakesFramesUnlessItMustCompleteNextFrame)
{
    StartFirstScene();
    // How many frames the load takes depends on the loading thread, so there is only a lower
    // bound. With completeNextFrame the very first frame has to finish the load, hence the exact 1
    // below.
    EXPECT_GE(LoadByNameOverFrames("Forest", false, false), 2);
    EXPECT_EQ(LoadByNameOverFrames("Cave", false, true), 1);
    EXPECT_EQ(GetSceneManager().GetLoadedLevelName(), "Cave");
    EXPECT_NE(Find("Cave"), nullptr);
    // The load forced into one frame must still be a full replacing load, with the previous scene
    // gone.
    EXPECT_EQ(Find("Forest"), nullptr);
}

TEST_F(SceneLoadTest, AMissingSceneFileIsReportedAndTheLoadedSceneStays)
{
    StartFirstScene();
    const int renderSettings = Slot(kRenderSettingsSlot)->GetInstanceID();
    // Should stay unused: a load that fails must not count as a completed one.
    QueueAfterLoadCall();

    // Missing is in the build list, so its name is found and the failure comes only with the file
    // level2. The operation still has to end as done with full progress, which the helper checks,
    // so a script waiting for it is not left hanging.
    LoadByNameOverFrames("Missing", false, true);

    EXPECT_TRUE(LoggedContains("The scene file 'level2' is not in the data folder, so the scene does not load "
                               "(the loaded scene stays)."));
    for (const char* name : {"Intro", "Player", "Hat"})
        EXPECT_NE(Find(name), nullptr) << name;
    // The same ID as before shows that the level managers were not torn down before the missing
    // file was noticed.
    EXPECT_EQ(Slot(kRenderSettingsSlot)->GetInstanceID(), renderSettings);
    EXPECT_EQ(GetSceneManager().GetLoadedLevel(), 0);
    EXPECT_EQ(GetSceneManager().GetLoadedLevelName(), "Intro");
    EXPECT_EQ(s_AfterLoadCalls, 1);  // the start-up level's only
    EXPECT_TRUE(LevelListener::heard.empty());
    EXPECT_FALSE(ConsoleHas("UnloadTime: "));
}
}
