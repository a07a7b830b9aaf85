/*
 * Exercises how the persistent manager names, opens, unloads and refuses serialized files. The
 * tests write small mesh files through FixtureWriter into the temporary folder, ask the manager
 * for an instance ID by path and local ID, and turn that ID into an object, which is what opens
 * the file. Stream state, logged text and reference targets are then compared with what is
 * expected. InsertPathName calls sit between Lock and Unlock, and the lock is given back before
 * IDs are asked for again.
 */
#include <sys/stat.h>

#include <fstream>

#include "Runtime/Foundation/Testing/ConsoleCapture.h"
#include "Runtime/Loading/Tests/LoadingTestSupport.h"

namespace
{
// Adds a one-mesh file writer to LoadingTest. Google Test builds a new fixture object for each
// test, so members of the fixture do not carry over from one test to the next.
class StreamTest : public LoadingTest
{
protected:
    // A file of one mesh at local ID 1, with the given external references.
    std::string WriteMeshFile(const std::string& name, const std::vector<std::string>& externals = {})
    {
        // The name serves twice, as the mesh's label and as the file name, so a test can tell from
        // the label which file an object came from.
        TestMesh& mesh = MakeTemplate<TestMesh>(name);
        FixtureWriter fixture;
        for (const std::string& external : externals)
            fixture.AddExternal(external);
        fixture.Add(1, mesh);
        // EXPECT and not ASSERT, because the fatal macros return without a value and cannot be
        // used in a function that returns a string.
        EXPECT_TRUE(fixture.Write(Temp(name)));
        return Temp(name);
    }
};

TEST_F(StreamTest, PathNamesIgnoreASCIICaseAndKeepTheirFirstSpelling)
{
    Manager().Lock();
    // With true the name is registered when it is new; with false the call is a pure lookup that
    // gives -1 for an unknown name. The later tests use the false form to ask whether a path was
    // accepted.
    const SInt32 index = Manager().InsertPathName("Assets/Level.Data", true);
    EXPECT_EQ(Manager().InsertPathName("assets/level.data", false), index);
    EXPECT_EQ(Manager().PathIndexToPathName(index), "Assets/Level.Data");
    EXPECT_EQ(Manager().InsertPathName("never", false), -1);
    Manager().Unlock();
    // The same path in two spellings must give one instance ID, or an object could be loaded twice
    // under two IDs.
    EXPECT_EQ(Manager().GetInstanceIDFromPath("ASSETS/LEVEL.DATA", 4), Manager().GetInstanceIDFromPath("Assets/Level.Data", 4));
}

TEST_F(StreamTest, RemapsKeepTheFirstTargetAndAreUsedAsStored)
{
    Manager().SetPathRemap("a", "x");
    // The key differs from the first one only in case, so this counts as a second target for the
    // same name and is ignored: both spellings still give "x".
    Manager().SetPathRemap("A", "y");
    EXPECT_EQ(Manager().RemapToAbsolutePath("a"), "x");
    EXPECT_EQ(Manager().RemapToAbsolutePath("A"), "x");
    // An empty target is not ignored as "y" was: after it, "x" no longer comes back.
    Manager().SetPathRemap("a", "");
    EXPECT_NE(Manager().RemapToAbsolutePath("a"), "x");

    // A remapped name opens the target's file.
    const std::string real = WriteMeshFile("real");
    Manager().SetPathRemap("Library/Kyvex Default Resources", real);
    // The lookup spells the name in lower case while the remap was set in mixed case, so this also
    // covers case folding on the way to the real file.
    auto* mesh = dynamic_cast<TestMesh*>(InstanceIDToObject(Manager().GetInstanceIDFromPath("library/kyvex default resources", 1)));
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->label, "real");
    // Built-in resources are opened with their option, which hides their objects.
    EXPECT_EQ(Manager().GetSerializedFile("LIBRARY/KYVEX DEFAULT RESOURCES")->GetOptions() & kBuiltinResourcesOpenOption,
              kBuiltinResourcesOpenOption);
    EXPECT_EQ(mesh->GetHideFlags(), 0x3Fu);
}

TEST_F(StreamTest, CompanionImagesTakeTheSlotOfTheirExtension)
{
    const std::string path = WriteMeshFile("level");
    // The stream is a temporary, closed at the end of the statement, so the bytes are on disk
    // before the load below looks for companions.
    std::ofstream(path + ".resS") << "streamed bytes";
    ASSERT_NE(InstanceIDToObject(Manager().GetInstanceIDFromPath(path, 1)), nullptr);
    const SerializedFile* file = Manager().GetSerializedFile(path);
    ASSERT_NE(file, nullptr);
    // Only a .resS file lies beside the level, so the other two slots must stay null; a companion
    // put into the wrong slot would show here.
    EXPECT_EQ(file->GetResourceImage(kResourceImageGPU), nullptr);
    EXPECT_EQ(file->GetResourceImage(kResourceImageRes), nullptr);
    const ResourceImage* streamed = file->GetResourceImage(kResourceImageStream);
    ASSERT_NE(streamed, nullptr);
    EXPECT_TRUE(streamed->IsStreamed());
    EXPECT_EQ(streamed->GetPath(), path + ".resS");
    EXPECT_EQ(streamed->GetBytes(), nullptr); // its data stay on disk
}

TEST_F(StreamTest, FilesOpenLazilyAndReopenAfterUnloading)
{
    const std::string path = WriteMeshFile("lazy");
    // Replaces the one-mesh file just written with one that holds two meshes, at local IDs 1 and
    // 2, so that one can be loaded before the unload and the other after it.
    ASSERT_TRUE(WriteFixture(path, {{1, &MakeTemplate<TestMesh>("first")}, {2, &MakeTemplate<TestMesh>("second")}}));

    // Asking for an ID must not open the file; only turning the ID into an object does.
    const SInt32 first = Manager().GetInstanceIDFromPath(path, 1);
    EXPECT_FALSE(Manager().IsStreamLoaded(path));
    Object* loaded = InstanceIDToObject(first);
    ASSERT_NE(loaded, nullptr);
    EXPECT_TRUE(Manager().IsStreamLoaded(path));

    Manager().UnloadStream(path, true);
    EXPECT_FALSE(Manager().IsStreamLoaded(path));
    // Unloading closes the file but leaves the object alive, and the path and local ID still map
    // to the same instance ID.
    EXPECT_EQ(loaded->GetInstanceID(), first);
    EXPECT_EQ(Manager().GetInstanceIDFromPath(path, 1), first);
    // Local ID 2 was not loaded before the unload, so it has to be read from the file, which
    // forces the reopening checked next.
    EXPECT_NE(InstanceIDToObject(Manager().GetInstanceIDFromPath(path, 2)), nullptr);
    EXPECT_TRUE(Manager().IsStreamLoaded(path));
}

TEST_F(StreamTest, UnloadingUnusedStreamsKeepsExternalAndDestroyedOnesAndPrintsTheCount)
{
    const std::string plain = WriteMeshFile("plain");
    const std::string withDestroyed = WriteMeshFile("destroyed");
    const std::string external = WriteMeshFile("external");
    ASSERT_NE(InstanceIDToObject(Manager().GetInstanceIDFromPath(plain, 1)), nullptr);
    const SInt32 doomed = Manager().GetInstanceIDFromPath(withDestroyed, 1);
    ASSERT_NE(InstanceIDToObject(doomed), nullptr);
    // Cuts the object's tie to its file. That alone must keep the stream loaded below, while the
    // stream of "plain", whose object is still tied to it, may go.
    Manager().MakeObjectUnpersistent(doomed, 1);
    ASSERT_TRUE(Manager().LoadExternalStream("archive:/CAB-1/external", external, 0x100));
    EXPECT_TRUE(Manager().IsExternalStream("archive:/CAB-1/external"));
    // Unlike path names, the names of external streams are compared with their case.
    EXPECT_FALSE(Manager().IsExternalStream("archive:/cab-1/external"));

    // A second load under the same name must fail and log, and must not replace the first.
    EXPECT_FALSE(Manager().LoadExternalStream("archive:/CAB-1/external", external, 0x100));
    EXPECT_TRUE(LoggedContains("Tryng to load a stream which is already loaded."));

    ConsoleCapture console;
    Manager().UnloadUnusedStreams();
    // Three streams are open at this point: "plain" is unloaded, and the destroyed and external
    // ones make up the 2 that remain.
    EXPECT_EQ(console.Text(), "Unloading 1 Unused Serialized files (Serialized files now loaded: 2)\n");
    EXPECT_FALSE(Manager().IsStreamLoaded(plain));
    EXPECT_TRUE(Manager().IsStreamLoaded(withDestroyed));

    // An external stream outlives the sweep and goes only when it is unloaded by name.
    Manager().UnloadStream("archive:/CAB-1/external", true);
    EXPECT_FALSE(Manager().IsExternalStream("archive:/CAB-1/external"));
}

TEST_F(StreamTest, LoadErrorsAreTurnedIntoText)
{
    const std::string path = WriteMeshFile("future");
    {
        // Format version 16: the version field is the third big-endian word.
        std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
        // The third word covers bytes 8 to 11, and in big-endian order byte 11 is its lowest, so
        // changing this one byte sets the version to 16 as long as the upper three are zero.
        file.seekp(11);
        file.put(char(16));
    }
    EXPECT_EQ(Manager().GetStreamLoadError(path),
              "Failed to load '" + path + "' because its serialized file version is higher than what this version of Kyvex supports.");
    // A file that does not exist gives no text at all, unlike one that exists and cannot be
    // parsed.
    EXPECT_EQ(Manager().GetStreamLoadError(Temp("absent")), "");
    std::ofstream(Temp("garbage")) << std::string(64, '\0');
    EXPECT_EQ(Manager().GetStreamLoadError(Temp("garbage")), "Unknown error occurred while loading '" + Temp("garbage") + "'.");
    std::vector<SInt64> ids;
    std::vector<SInt32> instanceIDs;
    // The threaded load reports the same unreadable file through its return value, here 1.
    EXPECT_EQ(Manager().LoadFileCompletelyThreaded(Temp("garbage"), ids, instanceIDs, -1, false, nullptr), 1);
}

TEST_F(StreamTest, ExternalReferencesGetIDsBeforeTheirFileIsOpened)
{
    TestMesh& elsewhere = MakeMeshTemplate("elsewhere");
    TestMesh& local = MakeMeshTemplate("local", 0, &elsewhere);
    FixtureWriter fixture;
    fixture.AddExternal("sharedassets0.assets");
    fixture.AddExternal("sharedassets1.assets");
    // Externals are counted from 1 in the order they were added, so 2 is sharedassets1.assets, and
    // 7 is the local ID inside it. That file is never written, so the matching ID below can only
    // come from its name.
    fixture.MapExternal(elsewhere, 2, 7);
    fixture.Add(1, local);
    ASSERT_TRUE(fixture.Write(Temp("level0")));

    auto* loaded = dynamic_cast<TestMesh*>(InstanceIDToObject(Manager().GetInstanceIDFromPath(Temp("level0"), 1)));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->other.GetInstanceID(), Manager().GetInstanceIDFromPath("sharedassets1.assets", 7));
    EXPECT_FALSE(Manager().IsStreamLoaded("sharedassets1.assets"));
}

// Stored reference paths come from the file (a downloaded bundle, say): only
// the data folder, archives and the built-in names may be reached.
TEST_F(StreamTest, ExternalReferencesOutsideTheDataFolderAreRefused)
{
    struct Case
    {
        std::string path;
        bool allowed;
    };
    // The process ID keeps test runs going on at the same time from sharing this file.
    const std::string outside = "/tmp/kyvex-loading-outside-" + std::to_string(::getpid());
    const std::vector<Case> cases = {
        {"sharedassets0.assets", true},
        {Temp("sharedassets1.assets"), true},
        {"archive:/CAB-abc/CAB-abc", true},
        {"Library/Kyvex Default Resources", true},
        {outside, false},
        {"/etc/passwd", false},
        {Temp("../elsewhere"), false},
        {"archive:/../../etc/passwd", false},
    };
    std::vector<std::string> externals;
    for (const Case& c : cases)
        externals.push_back(c.path);
    // The file outside exists and is a valid serialized file.
    WriteMeshFile("outsideSource");
    // Moving the file out of the data folder leaves a loadable mesh at local ID 1, so a null
    // reference below comes from the refusal and not from a file that fails to open.
    ASSERT_EQ(std::rename(Temp("outsideSource").c_str(), outside.c_str()), 0);
    TestMesh& target = MakeMeshTemplate("target");
    TestMesh& referrer = MakeMeshTemplate("referrer", 0, &target);
    FixtureWriter fixture;
    for (const std::string& external : externals)
        fixture.AddExternal(external);
    fixture.MapExternal(target, 5, 1);  // the file outside
    fixture.Add(1, referrer);
    ASSERT_TRUE(fixture.Write(Temp("bundle")));

    auto* loaded = dynamic_cast<TestMesh*>(InstanceIDToObject(Manager().GetInstanceIDFromPath(Temp("bundle"), 1)));
    // Removed before the assertions, since a failing ASSERT leaves the test at once and the file
    // would stay behind.
    std::remove(outside.c_str());
    ASSERT_NE(loaded, nullptr);
    // The referrer itself loads; only its refused reference becomes 0.
    EXPECT_EQ(loaded->other.GetInstanceID(), 0);
    EXPECT_TRUE(LoggedContains("outside the data folder"));
    Manager().Lock();
    // A refused path must not even be registered, so the lookup gives -1 for it. The path is
    // printed on failure to show which case broke.
    for (const Case& c : cases)
        EXPECT_EQ(Manager().InsertPathName(c.path, false) != -1, c.allowed) << c.path;
    Manager().Unlock();
}

// A data folder is a folder of the user's, and ':' is a plain character of
// its name: the check takes the folder's path as it is, so a reference
// holding the folder's name after a colon of its own stays outside.
TEST_F(StreamTest, ExternalReferencesAreCheckedAgainstADataFolderWithAColonInItsName)
{
    const std::string data = Temp("Pro:ject #1/Data");
    Manager().SetDataFolder(data);
    struct Case
    {
        std::string path;
        // The second case leaves the folder and comes back, so it is judged by where it ends up,
        // not by the ".." in it. The third and fourth hold the tail of the folder's name after a
        // colon but lie under /etc.
        bool allowed;
    } cases[] = {
        {data + "/level0", true},
        {data + "/../Data/level1", true},
        {"/etc/x:ject #1/Data/evil", false},
        {"/etc:ject #1/Data/evil", false},
        {Temp("Pro:ject #1/Other/level0"), false},
    };
    // mkdir makes one level at a time, so the parent has to come first.
    ASSERT_EQ(::mkdir(Temp("Pro:ject #1").c_str(), 0700), 0);
    ASSERT_EQ(::mkdir(data.c_str(), 0700), 0);
    TestMesh& target = MakeMeshTemplate("target");
    TestMesh& referrer = MakeMeshTemplate("referrer", 0, &target);
    FixtureWriter fixture;
    for (const Case& c : cases)
        fixture.AddExternal(c.path);
    fixture.MapExternal(target, 1, 1);
    fixture.Add(1, referrer);
    ASSERT_TRUE(fixture.Write(data + "/bundle"));

    // Loading an object opens the bundle and so takes in its list of externals; until then the
    // lookups below would have nothing to find.
    ASSERT_NE(InstanceIDToObject(Manager().GetInstanceIDFromPath(data + "/bundle", 1)), nullptr);
    Manager().Lock();
    for (const Case& c : cases)
        EXPECT_EQ(Manager().InsertPathName(c.path, false) != -1, c.allowed) << c.path;
    Manager().Unlock();
}
}
