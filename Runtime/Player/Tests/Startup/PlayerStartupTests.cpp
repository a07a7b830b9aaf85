/*
 * Starts and shuts down the player against data folders that the tests write for themselves, then
 * checks return values, console text, managers and call order. A typical test writes "mainData"
 * from a text description, damages it or installs hooks, and does the engine work inside
 * RunWithFreshEngine. Start-up has two phases, first without graphics and then with it, and the
 * second is tried only once the first has succeeded. The recording module and service hooks all
 * append to one journal, so a single list shows the order of steps across modules, managers and
 * services. The exact journal comparisons need that list to be empty when an engine run begins.
 */
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sys/stat.h>
#include <string>
#include <vector>

#include "Runtime/Files/VFS/FileTypes.h"
#include "Runtime/Foundation/Init/GlobalCallbacks.h"
#include "Runtime/Foundation/Testing/ConsoleCapture.h"
#include "Runtime/Loading/PersistentManager.h"
#include "Runtime/Objects/ClassRegistration.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Managers/ManagerContext.h"
#include "Runtime/Objects/Managers/TimeManager.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Objects/ObjectServices.h"
#include "Runtime/Objects/Scene/SceneManager.h"
#include "Runtime/Player/Startup/ModuleLifecycle.h"
#include "Runtime/Player/Startup/PlayerAssetServices.h"
#include "Runtime/Player/ModuleInterfaces.h"
#include "Runtime/Player/Startup/PlayerStartup.h"
#include "Runtime/Player/Startup/PlayerStartupServices.h"
#include "Runtime/Player/Startup/PreloadedManagers.h"
#include "Runtime/Player/Tests/Startup/StartupTestSupport.h"
#include "Runtime/Player/Transform/RectTransform.h"
#include "Runtime/Player/Transform/Transform.h"
#include "Runtime/Serialize/Transfer/FieldRenames.h"

namespace
{
std::vector<std::string> gJournal;

void Record(const std::string& entry)
{
    gJournal.push_back(entry);
}

// Asks by slot number whether a manager is present, so it also works before start-up has filled
// the slot and after shutdown has emptied it.
bool SlotFilled(int slot)
{
    return GetManagerContext().HasManager(slot);
}

// A network manager (slot 13) registered by a test module: it records the
// quit notice and when it is deleted, with the state of slot 0 at that time.
class RecordingNetworkManager : public GlobalGameManager
{
public:
    // The same number appears in the console line "creating from code 149", which the start-up
    // test expects because its "mainData" stores no network manager.
    static constexpr int kClassID = 149;
    RecordingNetworkManager(MemLabelIdentifier label, int mode) : GlobalGameManager(label, mode) {}
    int GetClassID() const override { return kClassID; }
    void CloseConnectionsOnQuit() override { Record("network quit"); }
    void CleanupBeforeDestroy() override
    {
        // Recorded before the base class does its own clean-up. The expected journal holds the
        // "player settings alive" text, so slot 0 has to be emptied after this manager is deleted.
        Record(SlotFilled(kPlayerSettingsSlot) ? "network deleted, player settings alive" : "network deleted");
        GlobalGameManager::CleanupBeforeDestroy();
    }
    static void RegisterClass()
    {
        // The last argument says whether the class is abstract. With false the engine can create
        // the manager when the data has none; the failed-loading test registers the same class
        // with true to prevent that.
        RegisterClassAfterBase<RecordingNetworkManager, GlobalGameManager>("NetworkManager", false);
    }
};

// Declared ahead of its definition because the download cache hook below already calls it.
int LoadedCount(int classID);

// Its single journal entry places the release of text data within the shutdown order: after list
// 12 and before the temporary render textures are deleted.
class RecordingTextModule : public ITextRendering
{
public:
    void ReleaseData() override { Record("text data released"); }
};

// A registered callback takes no arguments, so the list number is a template argument and each
// list gets a function of its own: RecordList<9> writes "list 9".
template<int List>
void RecordList()
{
    Record("list " + std::to_string(List));
}
// Indexed by the global callback list's number. The filled places are 7, 9, 11, 12 and 17, and
// they must match the five lists registered at the end of InstallRecordingModule; a list whose
// number fell on another place would get a null callback.
constexpr void (*kRecordList[])() = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, RecordList<7>,
                                     nullptr, RecordList<9>, nullptr, RecordList<11>, RecordList<12>, nullptr,
                                     nullptr, nullptr, nullptr, RecordList<17>};

// Must run before the first start-up phase, since class registration and module initialisation
// happen there and are recorded too. The hooks only write to the journal or give a fixed answer,
// so no graphics device or real module is needed.
void InstallRecordingModule()
{
    ModuleLifecycleCallbacks& module = GetModuleLifecycleCallbacks();
    module.registerClasses.Register([] {
        Record("module registers classes");
        // Only the ID and the registration function are handed over here; the three optional
        // callbacks stay null.
        RegisterClassCallbacks(RecordingNetworkManager::kClassID, RecordingNetworkManager::RegisterClass, nullptr,
                               nullptr, nullptr);
    });
    module.initialize.Register([] {
        // Shows that the manager context has learnt the module's class for the network slot by the
        // time modules are initialised. If initialisation came earlier, the shorter text would be
        // recorded and the comparison would fail.
        Record(GetManagerContext().GetClassID(kNetworkManagerSlot) == RecordingNetworkManager::kClassID
                   ? "module initialise, context knows its classes"
                   : "module initialise");
    });
    module.cleanup.Register([] {
        // Counts what is still loaded when modules are cleaned up. The test expects 0, so all
        // objects must be gone before a module takes down what they might use.
        std::vector<int> alive;
        Object::FindInstanceIDsOfType(kClassID_Object, alive, false);
        Record("module clean-up, " + std::to_string(alive.size()) + " objects alive");
    });
    PlayerAssetServices assets;
    assets.startBatchDelete = [] { Record("batch delete started"); };
    assets.stopBatchDelete = [] { Record("batch delete stopped"); };
    assets.destroyPreloadManager = [] { Record("preload manager destroyed"); };
    SetPlayerAssetServices(assets);

    PlayerStartupServices s;
    s.createTemporaryRenderTexturePool = [] { Record("render texture pool created"); };
    s.destroyTemporaryRenderTexturePool = [] { Record("render texture pool destroyed"); };
    s.createScreenManager = [] { Record("screen manager created"); };
    s.destroyScreenManager = [] { Record("screen manager destroyed"); };
    s.initializeShaderStateRuntime = [] { Record("shader state runtime"); };
    s.loadBuiltinResources = [] { Record("built-in resources loaded"); };
    s.loadErrorShader = [] { Record("error shader loaded"); };
    s.prepareAlwaysIncludedShaders = [] { Record("always-included shaders"); };
    s.warmUpPreloadedShaders = [] { Record("preloaded shaders warmed"); };
    s.unloadShaders = [] { Record("shaders unloaded"); };
    s.unloadBuiltinResources = [] { Record("built-in resources unloaded"); };
    s.checkGPUSupport = [] {
        Record("GPU checked");
        return std::string();
    };
    s.startHardwareSurvey = [] { Record("survey started"); };
    s.releaseHardwareSurvey = [] { Record("survey released"); };
    s.updateShaderTimeValues = [] { Record("shader time values"); };
    // Answers without a journal entry, so the number of times the player asks has no effect on the
    // expected order.
    s.deviceExists = [] { return true; };
    s.deviceFinishRendering = [] { Record("device finished rendering"); };
    s.releaseSharedRenderBuffers = [] { Record("shared render buffers released"); };
    s.deleteTemporaryRenderTextures = [] { Record("temporary render textures deleted"); };
    s.resetShaderPropertySheetPool = [] { Record("property sheets reset"); };
    s.stopDownloadCacheThread = [] {
        // The object count makes the order visible: the expected text has 0, so the download cache
        // thread is joined only after the objects are deleted.
        Record("download cache joined, " + std::to_string(LoadedCount(kClassID_Object)) + " objects alive");
    };
    s.pauseForQuit = [] { Record("paused for quit"); };
    s.writeUserDefaults = [] { Record("user defaults written"); };
    s.shutdownScripting = [] { Record("scripting shut down"); };
    s.shutdownInputLayer = [] { Record("input layer shut down"); };
    s.releaseUnusedTemporaryRenderTextures = [] { Record("unused render textures released"); };
    s.deviceInvalidateState = [] { Record("device state forgotten"); };
    s.collectGarbage = [] { Record("garbage collected"); };
    s.updateAllRenderers = [] { Record("renderers updated"); };
    SetPlayerStartupServices(s);

    // Static because the engine is given its address and calls ReleaseData during shutdown, long
    // after this function has returned.
    static RecordingTextModule text;
    SetITextRendering(&text);
    // Registers each list with the function at its own index, so the number in the journal is the
    // number of the list that ran.
    for (int list : {GlobalCallbacks::kAfterLevelLoaded, GlobalCallbacks::kInitializedEngineNoGraphics,
                     GlobalCallbacks::kInitializedEngineGraphics, GlobalCallbacks::kBeforeCleanupAllObjects,
                     GlobalCallbacks::kPlayerQuit})
        GlobalCallbacks::Get().lists[list].Register(kRecordList[list]);
}

// Builds a game object with a transform in the way the engine creates objects, by class ID and
// followed by a reset to defaults. The caller does not delete the result: the tests leave it
// loaded so that the clean-up has something to remove. A null parent makes it a root.
Kyvex::GameObject& MakeGameObject(const char* name, Transform* parent)
{
    auto* gameObject = static_cast<Kyvex::GameObject*>(Object::CreateByClassID(kClassID_GameObject, 0, kMemBaseObject));
    gameObject->ResetToDefaults();
    gameObject->SetName(name);
    auto* transform = static_cast<Transform*>(Object::CreateByClassID(kClassID_Transform, 0, kMemBaseObject));
    transform->ResetToDefaults();
    // Attaching the transform is what lets a caller find it again with QueryComponentOfClass and
    // pass it as the parent of the next object.
    gameObject->AddComponentInternal(transform);
    if (parent)
        transform->SetParent(parent);
    return *gameObject;
}

// Counts the loaded objects of a class by collecting their instance IDs. Called with
// kClassID_Object it tells whether a shutdown has left anything behind.
int LoadedCount(int classID)
{
    std::vector<int> ids;
    Object::FindInstanceIDsOfType(classID, ids, false);
    return int(ids.size());
}

// The && stops after a failed first phase, so the graphics phase never runs on an engine that did
// not get its settings.
bool StartEngine(const std::string& data, const std::string& contents)
{
    return PlayerInitEngineNoGraphics(data, contents) && PlayerInitEngineGraphics();
}

class PlayerStartupTest : public StartupTest
{
};

// Runs without RunWithFreshEngine, as both cases must fail before a persistent manager exists. The
// order of the cases matters: the folder made for the second stays in place, so the case with no
// "mainData" at all has to come first.
TEST_F(PlayerStartupTest, AMissingMainDataStopsStartUpBeforeAnythingIsCreated)
{
    struct Case
    {
        const char* what;
        bool mainDataIsFolder;
    };
    for (const Case& c : {Case{"no mainData", false}, Case{"mainData is a folder", true}})
    {
        SCOPED_TRACE(c.what);
        if (c.mainDataIsFolder)
            std::filesystem::create_directory(DataFolder() + "/mainData");
        ConsoleCapture console;
        EXPECT_FALSE(PlayerInitEngineNoGraphics(DataFolder(), ContentsFolder()));
        // Both cases give the same text: a folder called "mainData" counts as no file. Comparing
        // the whole text also shows that nothing else was printed before start-up gave up.
        EXPECT_EQ(console.Text(), "No mainData file was found, quitting player!\n");
        EXPECT_EQ(GetPersistentManager(), nullptr);
        EXPECT_FALSE(IsEngineInitialized());
    }
}

// A data folder deep in a user's folders, past the longest path the
// engine's files take, is named as too long, not as one without mainData.
TEST_F(PlayerStartupTest, ADataFolderPastTheLongestPathSaysSo)
{
    std::string folder = DataFolder();
    // Each pass adds 123 bytes in UTF-8, where the accented letter takes two. A single folder name
    // is thus 122 bytes, below the usual limit of 255 for one name, while the whole path grows
    // until it reaches kMaxPathLength.
    while (folder.size() < size_t(kMaxPathLength))
        folder += "/un dossier très long " + std::string(100, 'x');
    std::filesystem::create_directories(folder);
    // The file really exists, so length is the only reason left for start-up to refuse it. The
    // temporary stream writes and closes it at the end of the statement.
    std::ofstream(folder + "/mainData") << "x";
    ConsoleCapture console;
    EXPECT_FALSE(PlayerInitEngineNoGraphics(folder, ContentsFolder()));
    const std::string mainData = folder + "/mainData";
    // The length in the message is that of the full file path in bytes, not of the folder in
    // characters. A folder of 1050 bytes would be reported as 1059, since "/mainData" adds nine.
    EXPECT_EQ(console.Text(), "The data folder's path is too long: " + mainData + " has " +
                                  std::to_string(mainData.size()) + " bytes, the engine opens files of at most 1039; "
                                  "quitting player!\n");
    EXPECT_EQ(GetPersistentManager(), nullptr);
}

TEST_F(PlayerStartupTest, FailedManagerLoadingPrintsTheStepsText)
{
    struct Case
    {
        const char* what;
        std::string mainData;
        bool failsWithoutGraphics;
        const char* expected;
    };
    // The first case leaves out the quality settings, so the first phase fails; in its text #11 is
    // the manager's slot and i=4 its place in the preload order, counted from zero. The second
    // case passes that phase and fails in the next, where the network manager is neither in the
    // data nor possible to create.
    const Case cases[] = {
        {"QualitySettings missing", MainDataDescription("", false), true,
         "PlayerInitEngineNoGraphics settings: Could..... not preload global game manager #11   i=4\n"},
        {"a global manager neither stored nor creatable", MainDataDescription(), false,
         "PlayerInitEngineGraphics: PlayerLoadGlobalManagers:  Missing NetworkManager\n\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        WriteData(c.mainData);
        RunWithFreshEngine([&] {
            // A module whose network manager class is abstract: nothing can make one.
            GetModuleLifecycleCallbacks().registerClasses.Register([] {
                // Uses its own registration function in place of
                // RecordingNetworkManager::RegisterClass, because only the abstract flag has to
                // differ.
                RegisterClassCallbacks(RecordingNetworkManager::kClassID, [] {
                    RegisterClassAfterBase<RecordingNetworkManager, GlobalGameManager>("NetworkManager", true);
                }, nullptr, nullptr, nullptr);
            });
            ConsoleCapture console;
            bool withoutGraphics = PlayerInitEngineNoGraphics(DataFolder(), ContentsFolder());
            EXPECT_EQ(withoutGraphics, !c.failsWithoutGraphics);
            // The graphics phase is tried only where the first phase succeeded, so the
            // QualitySettings case goes straight to the text check and the clean-up.
            if (withoutGraphics)
            {
                EXPECT_FALSE(PlayerInitEngineGraphics());
            }
            // Searched for rather than compared, since start-up may print other lines before the
            // one that names the failure.
            EXPECT_NE(console.Text().find(c.expected), std::string::npos) << console.Text();
            // Shutdown takes down what a failed start-up left.
            EXPECT_TRUE(PlayerCleanup(true));
            EXPECT_EQ(GetPersistentManager(), nullptr);
        });
    }
}

// A data folder without the built-in resource file starts, and says once
// what is missing and what to copy; one with the file says nothing of it.
TEST_F(PlayerStartupTest, ADataFolderWithoutTheBuiltinResourcesNamesTheFileToCopy)
{
    // The complete message with its final line break, so a change in the wording of the advice
    // fails the test.
    const std::string missing =
        "The data folder has no 'kyvex default resources' file: the built-in shaders, meshes, font and GUI skin "
        "are missing, and what uses them draws nothing. Copy the build's (build/Data/kyvex default resources) "
        "beside mainData.\n";
    for (bool withResources : {false, true})
    {
        SCOPED_TRACE(withResources ? "with the file" : "without the file");
        WriteData(MainDataDescription());
        const std::string resources = DataFolder() + "/kyvex default resources";
        // One byte is enough here: what the test expects to matter for the message is whether the
        // file is present, not what it holds.
        if (withResources)
            std::ofstream(resources) << "x";
        RunWithFreshEngine([&] {
            ConsoleCapture console;
            EXPECT_TRUE(PlayerInitEngineNoGraphics(DataFolder(), ContentsFolder()));
            const std::string text = console.Text();
            const size_t at = text.find(missing);
            EXPECT_EQ(at != std::string::npos, !withResources) << text;
            if (at != std::string::npos)
            {
                // A second search from one place further on proves that the message came only
                // once. It is skipped when there was no first match.
                EXPECT_EQ(text.find(missing, at + 1), std::string::npos) << text;
            }
            EXPECT_TRUE(PlayerCleanup(true));
        });
        // Does nothing in the pass that made no file, because removing a missing path is not an
        // error.
        std::filesystem::remove(resources);
    }
}

TEST_F(PlayerStartupTest, AnUnreadableMainDataIsNamedWithTheReasonAfterThePreloadLine)
{
    struct Case
    {
        const char* what;
        std::function<void(const std::string&)> spoil;  // given mainData's path
        const char* reason;
    };
    // Each case starts from a complete "mainData" and damages it in one way. Cuts at 12 and 200
    // bytes share one wording and differ in the size reported, while the empty file, the newer
    // version and the pipe each have a reason of their own.
    const Case cases[] = {
        {"empty", [](const std::string& path) { std::filesystem::resize_file(path, 0); }, "it is empty"},
        {"cut inside its header", [](const std::string& path) { std::filesystem::resize_file(path, 12); },
         "its header or type information is damaged or cut short (12 bytes)"},
        {"cut inside its type trees", [](const std::string& path) { std::filesystem::resize_file(path, 200); },
         "its header or type information is damaged or cut short (200 bytes)"},
        {"of a newer format",
         [](const std::string& path) {
             // The format version is the header's third big-endian word.
             std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
             // Offset 8 skips two four-byte words. The stream was opened for both input and
             // output, which keeps the rest of the file instead of emptying it.
             file.seekp(8);
             // Writes 16 as a big-endian word. The length 4 is given because the text contains
             // zero bytes, at the first of which an ordinary string write would stop.
             file.write("\0\0\0\x10", 4);
         },
         "its serialized file version is higher than what this version of Kyvex supports"},
        {"a pipe",
         [](const std::string& path) {
             // The regular file has to go first, since mkfifo fails when the path already exists.
             std::filesystem::remove(path);
             // Opening a pipe for reading normally waits for a writer, and there is none here.
             // Start-up must therefore check the kind of file before it opens it, or the test
             // would hang. A failed ASSERT leaves only this lambda, not the test.
             ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
         },
         "it is not a regular file"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Written anew for each case, because the previous one damaged or replaced the file.
        WriteData(MainDataDescription());
        const std::string mainData = DataFolder() + "/mainData";
        c.spoil(mainData);
        RunWithFreshEngine([&] {
            ConsoleCapture console;
            EXPECT_FALSE(PlayerInitEngineNoGraphics(DataFolder(), ContentsFolder()));
            // The whole output is compared: first the preload line for the first manager, slot 0
            // at position 0, then the line with the path and the reason. Nothing may stand between
            // or after them.
            EXPECT_EQ(console.Text(), "PlayerInitEngineNoGraphics settings: Could..... not preload global game manager #0   i=0\n"
                                      "The global managers could not be loaded from '" + mainData + "': " + c.reason + ".\n");
            EXPECT_TRUE(PlayerCleanup(true));
        });
        // Clears the way for the next case, and also takes away the pipe that the last case
        // leaves.
        std::filesystem::remove(mainData);
    }
}

// The player reaches a --data folder through a temporary bundle whose "Data"
// links to it: the message names the user's own folder, not the link.
TEST_F(PlayerStartupTest, AnUnreadableMainDataReachedThroughALinkIsNamedByItsOwnFolder)
{
    WriteData(MainDataDescription());
    const std::string mainData = DataFolder() + "/mainData";
    std::filesystem::resize_file(mainData, 0);
    // The bundle lies beside the contents folder and holds nothing but the link, so the player
    // sees one path while the file lies under another.
    const std::string bundle = ContentsFolder() + "-linked";
    std::filesystem::create_directory(bundle);
    std::filesystem::create_directory_symlink(DataFolder(), bundle + "/Data");
    RunWithFreshEngine([&] {
        ConsoleCapture console;
        EXPECT_FALSE(PlayerInitEngineNoGraphics(bundle + "/Data", bundle));
        // The path passed in goes through the bundle's link, but the expected text holds the data
        // folder's own path, so the link must be resolved before the message is made.
        EXPECT_NE(console.Text().find("The global managers could not be loaded from '" + mainData + "': it is empty.\n"),
                  std::string::npos)
            << console.Text();
        EXPECT_TRUE(PlayerCleanup(true));
    });
    // Removes the link itself without following it, so the data folder behind it is left alone.
    std::filesystem::remove_all(bundle);
}

TEST_F(PlayerStartupTest, StartsOnABuiltDataFolderAndCleansUpInOrder)
{
    // Stores a tag manager as object 7 next to the default managers. The test can then tell a
    // manager read from the file from ones created in code, such as the time manager.
    WriteData(MainDataDescription("object 7 78 TagManager\n  string[] tags \"Enemy\" flags 0x800\nend\n"));
    RunWithFreshEngine([&] {
        InstallRecordingModule();
        ConsoleCapture console;
        ASSERT_TRUE(PlayerInitEngineNoGraphics(DataFolder(), ContentsFolder()));
        EXPECT_TRUE(IsEngineInitialized());
        // These six are needed before graphics and are loaded in the first phase. The remaining
        // slots are filled by the second.
        for (int slot : {kPlayerSettingsSlot, kInputManagerSlot, kBuildSettingsSlot, kGraphicsSettingsSlot,
                         kQualitySettingsSlot, kRuntimeInitializeOnLoadManagerSlot})
            EXPECT_TRUE(SlotFilled(slot)) << "slot " << slot;
        EXPECT_FALSE(SlotFilled(kTagManagerSlot));  // loaded with the rest, after graphics
        EXPECT_TRUE(GetPlayerSettingsPtr()->IsPersistent());
        EXPECT_EQ(GetPersistentManager()->GetDataFolder(), DataFolder());
        // Start-up maps the "library/" name to the contents folder's "Data". The other built-in
        // file has no such mapping at this point, so its path comes back unchanged.
        EXPECT_EQ(GetPersistentManager()->RemapToAbsolutePath("library/kyvex default resources"),
                  ContentsFolder() + "/Data/kyvex default resources");
        EXPECT_EQ(GetPersistentManager()->RemapToAbsolutePath("Resources/kyvex_builtin_extra"),
                  "Resources/kyvex_builtin_extra");

        ASSERT_TRUE(PlayerInitEngineGraphics());
        EXPECT_TRUE(IsEngineGraphicsInitialized());
        // Persistent because it was read from object 7. The time manager has no stored object,
        // which is why the console reports class 5 as created from code.
        EXPECT_TRUE(GetManagerContext().GetManager(kTagManagerSlot)->IsPersistent());
        EXPECT_TRUE(SlotFilled(kTimeManagerSlot));  // created from code
        EXPECT_NE(console.Text().find("Initialize engine version: 5.2.1f1 (44735ea161b3)\n"), std::string::npos);
        EXPECT_NE(console.Text().find("Loading manager failed, creating from code 5\n"), std::string::npos);
        EXPECT_NE(console.Text().find("Loading manager failed, creating from code 149\n"), std::string::npos);
        // Emptied so that the next check sees only what a second call prints. That call must
        // answer true and print nothing, and the shader steps appear only once in the final
        // journal.
        console.Clear();
        EXPECT_TRUE(InitializeEngineGraphics());  // once only
        EXPECT_EQ(console.Text(), "");

        PlayerStartFirstScene();
        EXPECT_EQ(GetSceneManager().GetLoadedLevel(), 0);
        ASSERT_FALSE(GetSceneManager().GetScenes().empty());
        EXPECT_EQ(GetSceneManager().GetScenes().back()->path, "mainData");
        EXPECT_EQ(GetSceneManager().GetScenes().back()->sharedAssetsPath, "sharedassets0.assets");
        EXPECT_EQ(GetTimeManagerPtr()->GetFrameCount(), 0);
        EXPECT_EQ(GetLoadedLevelName(), "Intro");  // the build settings' name of level 0
        EXPECT_EQ(GetLevelCount(), 2);
        // Sets the start-up entries aside so the five steps of AfterLevelLoaded can be checked
        // alone. They are put back afterwards, which keeps those five out of the comparison at the
        // end.
        const std::vector<std::string> startup = gJournal;
        gJournal.clear();
        AfterLevelLoaded();  // what the scene loader calls once a level is integrated
        EXPECT_EQ(gJournal, (std::vector<std::string>{"list 7", "unused render textures released",
                                                      "device state forgotten", "garbage collected",
                                                      "renderers updated"}));
        gJournal = startup;

        // Gives the shutdown a parent, a child and an object with hide flags to delete. None of
        // them may survive it, whatever its flags.
        Kyvex::GameObject& root = MakeGameObject("Root", nullptr);
        MakeGameObject("Child", static_cast<Transform*>(root.QueryComponentOfClass(kClassID_Transform)));
        MakeGameObject("Kept", nullptr).SetHideFlags(4);

        EXPECT_TRUE(PlayerCleanup(true));
        EXPECT_FALSE(IsEngineInitialized());
        EXPECT_FALSE(IsEngineGraphicsInitialized());
        EXPECT_EQ(GetPersistentManager(), nullptr);
        // Goes through every slot, so a manager left behind is reported with its number.
        for (int slot = 0; slot < ManagerContext::kSlotCount; ++slot)
            EXPECT_FALSE(SlotFilled(slot)) << "slot " << slot;
        EXPECT_EQ(LoadedCount(kClassID_Object), 0);
        // Start-up comes first, and "paused for quit" opens the shutdown. The network manager
        // hears of the quit well before it is deleted, the download cache and the modules end
        // after the last object is gone, and batch deletion, started before all else, stops only
        // once shaders and built-in resources are unloaded.
        const std::vector<std::string> expected = {
            "batch delete started",
            "module registers classes",
            "render texture pool created",
            "module initialise, context knows its classes",
            "screen manager created",
            "list 9",
            "shader state runtime",
            "built-in resources loaded",
            "error shader loaded",
            "always-included shaders",
            "preloaded shaders warmed",
            "list 11",
            "GPU checked",
            "survey started",
            "shader time values",
            "paused for quit",
            "network quit",
            "list 17",
            "preload manager destroyed",
            "user defaults written",
            "device finished rendering",
            "list 12",
            "text data released",
            "temporary render textures deleted",
            "property sheets reset",
            "network deleted, player settings alive",
            "download cache joined, 0 objects alive",
            "module clean-up, 0 objects alive",
            "shared render buffers released",
            "render texture pool destroyed",
            "shaders unloaded",
            "built-in resources unloaded",
            "batch delete stopped",
            "screen manager destroyed",
            "scripting shut down",
            "input layer shut down",
            "survey released",
        };
        // Compares the entire list, so a step that is missing, repeated or moved fails as surely
        // as a wrong one.
        EXPECT_EQ(gJournal, expected);
    });
}

// Data stored before a field was renamed keeps its value: the built-in
// renames are registered by the runtime's start-up, a class's own by its
// class initialisation in the engine's start-up.
TEST_F(PlayerStartupTest, AFieldStoredUnderItsFormerNameIsReadAfterStartUp)
{
    // Object 8 is a game object whose one component is object 9, a rect transform of class 224.
    // That object stores its anchored position under the former name "m_Position", with the values
    // 3 and 4, and has no field with the present name.
    WriteData(MainDataDescription(
        "struct Vector2f\n  float x 0\n  float y 0\nend\n"
        "struct Vector3f\n  float x 0\n  float y 0\n  float z 0\nend\n"
        "struct Quaternionf\n  float x 0\n  float y 0\n  float z 0\n  float w 1\nend\n"
        "struct pair\n  int first 0\n  PPtr<Component> second 0 0\nend\n"
        "object 8 1 GameObject version 4\n"
        "  pair[] m_Component { 224 0 9 } flags 0x10041\n"
        "  UInt32 m_Layer 5\n"
        "  string m_Name \"Panel\"\n"
        "  UInt16 m_Tag 0\n"
        "  bool m_IsActive 1\n"
        "end\n"
        "object 9 224 RectTransform\n"
        "  PPtr<GameObject> m_GameObject 0 8 flags 0x10041\n"
        "  Quaternionf m_LocalRotation\n"
        "  Vector3f m_LocalPosition\n"
        "  Vector3f m_LocalScale 1 1 1\n"
        "  PPtr<Transform>[] m_Children flags 0x10041\n"
        "  PPtr<Transform> m_Father 0 0\n"
        "  Vector2f m_AnchorMin 0.5 0.5\n"
        "  Vector2f m_AnchorMax 0.5 0.5\n"
        "  Vector2f m_Position 3 4\n"
        "  Vector2f m_SizeDelta 20 10\n"
        "  Vector2f m_Pivot 0.5 0.5\n"
        "end\n"));
    RunWithFreshEngine([&] {
        // Looked up before the engine starts, so finding this rename shows that the runtime's own
        // start-up registered it.
        const std::vector<const char*>* former = FindFormerFieldNames(GetFieldRenames(), "PhysicsManager", "m_BounceThreshold");
        ASSERT_NE(former, nullptr);
        EXPECT_STREQ(former->at(0), "m_BounceTreshold");
        // From here on only the engine's start-up can register RectTransform's rename.
        ClearFieldRenames();
        ASSERT_TRUE(StartEngine(DataFolder(), ContentsFolder()));
        // 9 is the object's number within "mainData". The instance ID made from it lets
        // InstanceIDToObject load the object on demand.
        const int id = GetPersistentManager()->GetInstanceIDFromPath("mainData", 9);
        auto* rect = dynamic_cast<UI::RectTransform*>(InstanceIDToObject(id));
        ASSERT_NE(rect, nullptr);
        EXPECT_EQ(rect->GetAnchoredPosition(), Vector2f(3, 4));
        EXPECT_EQ(rect->GetSizeDelta(), Vector2f(20, 10));
        // The stored local position has no values of its own and takes the struct's zeros, so 3
        // and 4 can only have come from the anchored position. Without the rename this would be
        // zero as well.
        EXPECT_EQ(rect->GetLocalPosition(), Vector3f(3, 4, 0));
        PlayerCleanup(true);
    });
}

TEST_F(PlayerStartupTest, CleanupForgetsTheStoredManagersOfSlotsOneUpAndDeletesEverything)
{
    WriteData(MainDataDescription("object 7 78 TagManager\nend\n"));
    RunWithFreshEngine([&] {
        ASSERT_TRUE(StartEngine(DataFolder(), ContentsFolder()));
        Kyvex::GameObject& plain = MakeGameObject("Plain", nullptr);
        Kyvex::GameObject& child =
            MakeGameObject("Child", static_cast<Transform*>(plain.QueryComponentOfClass(kClassID_Transform)));
        MakeGameObject("Kept", nullptr).SetHideFlags(4);
        // The reference stays usable after CleanupAllObjects, which empties the manager slots but
        // leaves the persistent manager in place. It must not be used after PlayerCleanup, which
        // removes it.
        PersistentManager& persistent = *GetPersistentManager();
        // Both IDs are noted before the clean-up, since the checks at the end compare the same
        // file objects before and after.
        const int playerSettingsID = persistent.GetInstanceIDFromPath("mainData", 1);
        const int tagManagerID = persistent.GetInstanceIDFromPath("mainData", 7);
        // Makes sure that the manager in the slot really is the stored one; one created from code
        // would make the later comparison meaningless.
        ASSERT_EQ(GetManagerContext().GetManager(kTagManagerSlot)->GetInstanceID(), tagManagerID);

        std::vector<int> sceneObjects;
        CollectSceneGameObjectIDs(sceneObjects);
        // Both lists are sorted because the test makes no demand on the order of collection.
        // "Kept", the object with hide flags 4, must be missing from them.
        std::sort(sceneObjects.begin(), sceneObjects.end());
        std::vector<int> expected = {plain.GetInstanceID(), child.GetInstanceID()};
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(sceneObjects, expected);

        // Called directly rather than through PlayerCleanup, so that the persistent manager can
        // still be questioned about what it remembers.
        CleanupAllObjects();
        EXPECT_EQ(LoadedCount(kClassID_Object), 0);
        for (int slot = 0; slot < ManagerContext::kSlotCount; ++slot)
            EXPECT_FALSE(SlotFilled(slot)) << "slot " << slot;
        // The stored tag manager (slot 2) was forgotten by the persistent
        // manager: its object would come back under a new ID. The player
        // settings (slot 0) were deleted with the rest and keep theirs.
        EXPECT_NE(persistent.GetInstanceIDFromPath("mainData", 7), tagManagerID);
        EXPECT_EQ(persistent.GetInstanceIDFromPath("mainData", 1), playerSettingsID);
        PlayerCleanup(true);
    });
}

// The start-up methods stored in "mainData" run around the first level: the
// before-lists while no scene is loaded, the after-lists once it is. The
// stored lists read the same from either byte order.
TEST_F(PlayerStartupTest, StoredStartupMethodsRunBeforeAndAfterTheFirstLevel)
{
    const std::string structs =
        "struct ClassInfo\n  int m_AssemblyNameIndex 0\n  int m_NamespaceIndex 0\n  string m_ClassName \"\"\n"
        "  int m_NumOfMethods 0\n  int m_MethodIndex 0\n  bool m_IsKyvexClass 0\n  align\nend\n"
        "struct ClassMethodInfo\n  int m_ClassIndex 0\n  string m_MethodName \"\"\n  int m_OrderNumber 0\nend\n";
    // The order lists hold indices into m_ClassMethodInfos: 0 EngineFirst, 1 Early, 2 Gone, 3
    // Late. Before the scene that gives EngineFirst, then Gone and Early; after it, Late and then
    // Early again. The first number of each method entry is in turn an index into m_ClassInfos.
    const std::string lists =
        "  string[] m_AssemblyNames KyvexEngine.dll Assembly-CSharp.dll\n"
        "  string[] m_NamespaceNames KyvexEngine \"\"\n"
        "  align\n"
        "  ClassInfo[] m_ClassInfos { 0 0 EngineBoot 1 0 1 } { 1 1 Boot 3 1 0 } { 1 1 Removed 1 4 0 }\n"
        "  align\n"
        "  ClassMethodInfo[] m_ClassMethodInfos { 0 EngineFirst 0 } { 1 Early 1 } { 2 Gone 2 } { 1 Late 3 }\n"
        "  align\n"
        "  int[] m_BeforeKyvexMethodExecutionOrders 0\n"
        "  int[] m_AfterKyvexMethodExecutionOrders 3\n"
        "  int[] m_BeforeMethodExecutionOrders 2 1\n"
        "  int[] m_AfterMethodExecutionOrders 1\n"
        "  align\n";
    for (const char* fileOptions : {"", " big-endian"})
    {
        SCOPED_TRACE(fileOptions);
        WriteData(structs + MainDataDescription("", true, fileOptions, lists));
        RunWithFreshEngine([&] {
            // Static so that the lambdas below can use it without a capture.
            static std::vector<std::string> names;  // method handles are 1-based indices
            ScriptingServices scripting;
            scripting.findClass = [](const char* assembly, const char* nameSpace, const char* name) -> ScriptingClassPtr {
                Record(std::string("class ") + assembly + "/" + nameSpace + "/" + name);
                // "Removed" stands for a class that is no longer in the scripts. Its lookup is
                // journaled, but its method Gone must not run, and the list goes on with Early.
                return std::string(name) == "Removed" ? nullptr : reinterpret_cast<ScriptingClassPtr>(1);
            };
            scripting.findMethod = [](ScriptingClassPtr, const char* name, int) {
                names.push_back(name);
                // The size after the push is the handle, so the first is 1 and none is null. Early
                // is looked up twice and gets two handles, 2 and 4, both leading to the same name.
                return reinterpret_cast<ScriptingMethodPtr>(names.size());
            };
            scripting.invokeStaticMethod = [](ScriptingMethodPtr method) -> ScriptingExceptionPtr {
                // The scene list is empty until the first level is loaded, which is how each run
                // is marked as before or after it.
                const bool sceneLoaded = !GetSceneManager().GetScenes().empty();
                Record("run " + names[reinterpret_cast<size_t>(method) - 1] + (sceneLoaded ? " after" : " before"));
                return nullptr;
            };
            SetScriptingServices(scripting);
            ASSERT_TRUE(StartEngine(DataFolder(), ContentsFolder()));

            PlayerStartFirstScene();

            // The class is looked up again for each method, so Boot appears three times. No other
            // steps are listed, because the recording module is not installed in this test.
            const std::vector<std::string> expected = {
                "class KyvexEngine.dll/KyvexEngine/EngineBoot", "run EngineFirst before",
                "class Assembly-CSharp.dll//Removed",
                "class Assembly-CSharp.dll//Boot",              "run Early before",
                "class Assembly-CSharp.dll//Boot",              "run Late after",
                "class Assembly-CSharp.dll//Boot",              "run Early after",
            };
            EXPECT_EQ(gJournal, expected);
            PlayerCleanup(true);
        });
    }
}

// The time manager's three settings read back from "mainData": as stored
// (the native read) and in another order with one missing (the safe read by
// name, which keeps the missing field's default).
TEST_F(PlayerStartupTest, StoredTimeSettingsReadBackByEitherRead)
{
    struct Case
    {
        const char* what;
        const char* fields;
        float fixed, maximum, scale;
    };
    // The second case changes the order and leaves out the maximum timestep, which must then keep
    // its default of one third while the two stored values still arrive in the right fields.
    const Case cases[] = {
        {"as stored",
         "  float \"Fixed Timestep\" 0.05 flags 0x800\n  float \"Maximum Allowed Timestep\" 0.5 flags 0x800\n"
         "  float m_TimeScale 0.25 flags 0x800\n",
         0.05f, 0.5f, 0.25f},
        {"another order, one missing",
         "  float m_TimeScale 2 flags 0x800\n  float \"Fixed Timestep\" 0.04 flags 0x800\n",
         0.04f, 1.0f / 3.0f, 2.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Class 5 is the time manager, so the engine reads this object instead of creating the
        // manager from code.
        WriteData(MainDataDescription(std::string("object 7 5 TimeManager\n") + c.fields + "end\n"));
        RunWithFreshEngine([&] {
            ASSERT_TRUE(StartEngine(DataFolder(), ContentsFolder()));
            TimeManager* time = GetTimeManagerPtr();
            ASSERT_NE(time, nullptr);
            EXPECT_EQ(time->GetFixedDeltaTime(), c.fixed);
            EXPECT_EQ(time->GetMaximumAllowedTimestep(), c.maximum);
            EXPECT_EQ(time->GetTimeScale(), c.scale);
            // The inverse is not stored and has to be worked out again after reading: a step of
            // 0.05 gives about 20, one of 0.04 about 25.
            EXPECT_EQ(time->GetFixedTimeRecord().inverseDeltaTime, 1.0f / c.fixed);

            time->SetName("Clock");  // a manager is named after its class
            EXPECT_STREQ(time->GetName(), "TimeManager");
            // Destroying the manager must also clear what GetTimeManagerPtr returns, or callers
            // would be left with a dangling pointer. The shutdown that follows then has to manage
            // without a time manager.
            DestroyObjectByInstanceID(time->GetInstanceID());
            EXPECT_EQ(GetTimeManagerPtr(), nullptr);
            PlayerCleanup(true);
        });
    }
}
} // namespace
