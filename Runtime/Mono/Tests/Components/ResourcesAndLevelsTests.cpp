// Loading from script code: resources stored under one path with different
// types (the requested type decides; KyvexEngine.Object takes the first),
// and level loads by index and by name, which ask the scene load to
// complete by the next frame unless started asynchronously.
#include <gmock/gmock.h>

#include "Runtime/Assets/PreloadManager.h"
#include "Runtime/Assets/Resources/ResourceManager.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Mono/Tests/Components/MonoBehaviourTestSupport.h"
#include "Runtime/Objects/Managers/BuildSettings.h"
#include "Runtime/Objects/Scene/SceneManager.h"

namespace
{
// Puts managers built on the stack into the global manager context, calls the script's load
// methods and checks which object comes back or which load is queued. Resource tests go through
// Load and compare object pointers. The level test replaces the scene queue with a recorder, so no
// scene is really loaded. Context slots and hooks are global and outlive a test, so each test
// clears what it installed before its locals go out of scope.
class ResourcesAndLevelsTest : public MonoBehaviourTest
{
protected:
    // Returns the script object itself and not a text, so a test can compare identity with the
    // expected wrapper or behaviour instance. The type is a System.Type object, as a script would
    // pass it.
    static ScriptingObjectPtr Load(const char* path, ScriptingObjectPtr type)
    {
        return CallStatic("ServiceCalls", "Load", {ScriptingStringNew(path), type});
    }
};

TEST_F(ResourcesAndLevelsTest, TheRequestedTypeDecidesBetweenAssetsOfOnePath)
{
    Kyvex::GameObject& plain = NewPlacedGameObject("Plain");
    Kyvex::GameObject& holder = NewPlacedGameObject("Holder");
    MonoBehaviour& part = NewBehaviour("ResourcePart", &holder);
    ResourceManager resources(kMemBaseObject, 0);
    // The two spellings differ only in case and end up under one path. The order of adding
    // matters: plain comes first, so it wins whenever both objects fit the requested type.
    resources.AddResource("Things/One", &plain);
    resources.AddResource("things/one", &holder);
    // Here the behaviour itself is stored, ahead of a game object. A request for Object takes the
    // behaviour, while a request for GameObject has to pass over it to reach plain.
    resources.AddResource("Mixed", &part);
    resources.AddResource("Mixed", &plain);
    GetManagerContext().SetManager(kResourceManagerSlot, &resources);

    ScriptingObjectPtr gameObjectType = ScriptingClassGetSystemType(ScriptingFindClassInEngineImage("GameObject", 0));
    ScriptingObjectPtr objectType = ScriptingClassGetSystemType(ScriptingFindClassInEngineImage("Object", 0));
    ScriptingObjectPtr partType = CallStatic("ServiceCalls", "PartType");
    // Traced for "things/one", which holds plain and then holder: GameObject and Object both stop
    // at plain, while the part type passes it and yields the component found on holder.
    struct Case
    {
        const char* path;
        ScriptingObjectPtr type;
        ScriptingObjectPtr expected;
    } cases[] = {{"things/one", gameObjectType, ScriptingWrapperFor(&plain)},
                 {"THINGS/ONE", objectType, ScriptingWrapperFor(&plain)},
                 {"things/one", partType, part.GetInstance()},  // the plain object has no such component
                 {"mixed", gameObjectType, ScriptingWrapperFor(&plain)},
                 {"mixed", objectType, part.GetInstance()},
                 {"mixed", partType, part.GetInstance()}};
    for (const Case& c : cases)
        EXPECT_EQ(Load(c.path, c.type), c.expected) << c.path;
    // The manager is a local, so the slot must be emptied before the function returns or the
    // context would keep a dangling pointer.
    GetManagerContext().SetManager(kResourceManagerSlot, nullptr);
}

// A global counter, because the hook is a lambda that captures nothing.
int gProceduralWaits = 0;

// A procedural material found by a load has its textures before the script
// holds it: the load waits for the generation, also when nothing matched.
TEST_F(ResourcesAndLevelsTest, LoadsWaitForProceduralGeneration)
{
    Kyvex::GameObject& plain = NewPlacedGameObject("Plain");
    ResourceManager resources(kMemBaseObject, 0);
    resources.AddResource("things/one", &plain);
    GetManagerContext().SetManager(kResourceManagerSlot, &resources);
    PreloadProceduralHooks hooks;
    hooks.waitForCompletion = [] { ++gProceduralWaits; };
    SetPreloadProceduralHooks(hooks);
    gProceduralWaits = 0;

    ScriptingObjectPtr gameObjectType = ScriptingClassGetSystemType(ScriptingFindClassInEngineImage("GameObject", 0));
    EXPECT_EQ(Load("things/one", gameObjectType), ScriptingWrapperFor(&plain));
    EXPECT_EQ(gProceduralWaits, 1);
    EXPECT_EQ(Load("things/none", gameObjectType), nullptr);
    // The count rises from 1 to 2 although the load returned null, so there is exactly one wait
    // per load, found or not.
    EXPECT_EQ(gProceduralWaits, 2);
    // Empty hooks take the counting lambda out again, so loads in later tests do not call it.
    SetPreloadProceduralHooks({});
    GetManagerContext().SetManager(kResourceManagerSlot, nullptr);
}

// Keeps its own copy of the path, since the recorder only receives a reference to it.
struct QueuedLoad
{
    std::string path;
    int loadMode;
    bool completeNextFrame;
};
std::vector<QueuedLoad> gQueuedLoads;

TEST_F(ResourcesAndLevelsTest, LevelLoadsPassTheirIndexNameAndCompletion)
{
    BuildSettings build(kMemBaseObject, 0);
    // The position in this list is the build index: Island is 0 and Lagoon is 1.
    build.SetScenes({"Assets/Scenes/Island.kyvex", "Assets/Scenes/Lagoon.kyvex"});
    GetManagerContext().SetManager(kBuildSettingsSlot, &build);
    SceneLoadServices services;
    // Records the request and returns null in place of a load operation, so the test sees what was
    // asked for without scene files.
    services.queueSceneLoad = [](SceneRecord&, const std::string& path, int loadMode, bool completeNextFrame) -> void* {
        gQueuedLoads.push_back({path, loadMode, completeNextFrame});
        return nullptr;
    };
    SetSceneLoadServices(services);
    gQueuedLoads.clear();

    int index = 1;
    CallStatic("LevelCalls", "LoadByIndex", {&index});
    CallStatic("LevelCalls", "LoadByName", {ScriptingStringNew("Island")});
    CallStaticForString("LevelCalls", "LoadAsync", {ScriptingStringNew("Lagoon")});
    ASSERT_EQ(gQueuedLoads.size(), 3u);
    EXPECT_EQ(gQueuedLoads[0].path, build.GetLevelPathName(1));
    // The name "Island" finds "Assets/Scenes/Island.kyvex", so a scene can be named without its
    // folder and extension. The index 1 and the name "Lagoon" both lead to the second path.
    EXPECT_EQ(gQueuedLoads[1].path, build.GetLevelPathName(0));
    EXPECT_EQ(gQueuedLoads[2].path, build.GetLevelPathName(1));
    EXPECT_TRUE(gQueuedLoads[0].completeNextFrame);
    EXPECT_TRUE(gQueuedLoads[1].completeNextFrame);
    EXPECT_FALSE(gQueuedLoads[2].completeNextFrame);
    for (const QueuedLoad& load : gQueuedLoads)
        EXPECT_EQ(load.loadMode, gQueuedLoads[0].loadMode);  // single, never additive

    // An index outside the build: the null name reaches the engine as empty.
    LogCapture log;
    // With two scenes the valid indices are 0 and 1. The capture starts only after the good loads,
    // so its first entry belongs to this call, and the queue staying at 3 shows that the failed
    // load was never passed on.
    index = 7;
    CallStatic("LevelCalls", "LoadByIndex", {&index});
    EXPECT_EQ(gQueuedLoads.size(), 3u);
    // Stops the test here when nothing was logged, because front() on an empty list is undefined.
    ASSERT_FALSE(log.Entries().empty());
    EXPECT_THAT(log.Entries().front().text,
                ::testing::StartsWith("Scene '' (7) couldn't be loaded because it has not been added to the build "
                                      "settings or the asset bundle has not been loaded.\nTo add a scene to the build "
                                      "settings use the menu File->Build Settings..."));
    SetSceneLoadServices(SceneLoadServices());
    GetManagerContext().SetManager(kBuildSettingsSlot, nullptr);
}
}
