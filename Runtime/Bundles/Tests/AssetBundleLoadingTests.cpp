// Finished downloads become registered bundles: which archives count as
// bundles and where their files open, the same files twice, levels in two
// bundles, archive errors, loads asked for before the transfer ended, and
// the compatibility checks on the way.
#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

#include "Runtime/Bundles/AssetBundleChecks.h"
#include "Runtime/Bundles/AssetBundleLoading.h"
#include "Runtime/Bundles/AssetBundleManager.h"
#include "Runtime/Bundles/Tests/BundleTestSupport.h"
#include "Runtime/Files/VFS/FileFunctions.h"

namespace
{
// Hashes made from different numbers are unequal, which is what the checks below need.
Hash128 HashOf(uint64_t low)
{
    Hash128 hash;
    hash.u64[0] = low;
    return hash;
}

// Copies the hash's raw bytes into the form in which the file writer takes type and script hashes.
SerializedFileGUID StoredHash(const Hash128& hash)
{
    SerializedFileGUID stored{};
    std::memcpy(stored.data, hash.u64, sizeof(stored.data));
    return stored;
}

// Builds small bundles from template objects and returns them as serialized file bytes. The tests
// pack those bytes into archives under chosen names and feed them in as downloads, so a file's
// name and its content can be varied separately.
class AssetBundleLoadingTest : public BundleTest
{
protected:
    // A bundle file: the bundle at local ID 1 holding a mesh "cube" at local ID 2.
    std::vector<uint8_t> CubeBundleFile(const std::string& bundleName = "", UInt32 runtimeMark = 1)
    {
        TestMesh& cube = MakeMeshTemplate("cube", 42);
        AssetBundle& bundle = MakeBundle(bundleName, {{"assets/prefabs/cube.prefab", &cube}});
        // The default mark 1 passes the runtime compatibility check; a test passes 0 to make the
        // load fail.
        bundle.m_RuntimeCompatibility = runtimeMark;
        return FileBytes({{1, &bundle}, {2, &cube}});
    }
    // A scene bundle file whose container names the level "intro".
    std::vector<uint8_t> SceneBundleFile(const std::string& bundleName)
    {
        // The entry has no object: the level's name "intro" comes from the path alone.
        AssetBundle& bundle = MakeBundle(bundleName, {{"assets/scenes/intro.unity", nullptr}});
        bundle.m_IsStreamedSceneAssetBundle = true;
        return FileBytes({{1, &bundle}});
    }
    // Holds a mesh and no bundle object, for use as a shared file or as a file of an archive whose
    // bundle has to be made empty.
    std::vector<uint8_t> MeshFile()
    {
        return FileBytes({{2, &MakeMeshTemplate("shared")}});
    }
    // True while the persistent manager has a serialized file open under this path, so it also
    // shows whether a failed load or an unload closed it.
    bool Loaded(const std::string& path) { return Manager().IsStreamLoaded(path); }
};
}

TEST_F(AssetBundleLoadingTest, ArchiveFileNamesDecideWhetherAndWhereTheBundleOpens)
{
    // The first file's name is also the folder's, which is why it appears twice in the path.
    HandFedWWW* cab = Download("http://127.0.0.1/cab", Archive({{"CAB-0a1b", CubeBundleFile()}}));
    ASSERT_NE(GetAssetBundleFromWWW(*cab), nullptr);
    EXPECT_TRUE(Loaded("archive:/CAB-0a1b/CAB-0a1b"));

    // The first file decides the folder for all three. Two of them open as serialized files, by
    // having no extension and by "sharedAssets"; "resource" does not.
    HandFedWWW* level = Download("http://127.0.0.1/level",
                              Archive({{"BuildPlayer-Level1", CubeBundleFile()},
                                       {"BuildPlayer-Level1.sharedAssets", MeshFile()},
                                       {"BuildPlayer-Level1.resource", {1, 2, 3}}}));
    ASSERT_NE(GetAssetBundleFromWWW(*level), nullptr);
    EXPECT_TRUE(Loaded("archive:/BuildPlayer-Level1/BuildPlayer-Level1"));
    EXPECT_TRUE(Loaded("archive:/BuildPlayer-Level1/BuildPlayer-Level1.sharedAssets"));
    EXPECT_FALSE(Loaded("archive:/BuildPlayer-Level1/BuildPlayer-Level1.resource"));  // reached by redirect only

    // A lone file whose name has none of the known beginnings makes no bundle, although its
    // content is a proper serialized file.
    HandFedWWW* data = Download("http://127.0.0.1/data", Archive({{"data.bin", MeshFile()}}));
    EXPECT_EQ(GetAssetBundleFromWWW(*data), nullptr);
    EXPECT_TRUE(LoggedContains("The kyvex3d file is not a valid AssetBundle."));

    // A second file of a player build makes it a bundle archive, its files
    // under the bare root; its main file is no serialized file, so the
    // bundle is made empty and only loads with the checks off.
    HandFedWWW* intro = Download("http://127.0.0.1/intro", Archive({{"data.bin", {9}}, {"BuildPlayer-Intro", MeshFile()}}));
    EXPECT_EQ(GetAssetBundleFromWWW(*intro), nullptr);
    EXPECT_TRUE(LoggedContains("The AssetBundle 'http://127.0.0.1/intro' could not be loaded because it is not "
                               "compatible with this newer version of the Kyvex runtime."));
    // The refused load closed the file it had opened. Otherwise the next load of the same archive
    // would meet its own files as already loaded.
    EXPECT_FALSE(Loaded("archive:/BuildPlayer-Intro"));
    AssetBundle* unchecked = LoadAssetBundleFromArchive(intro->GetArchive(), intro->GetUrl(), false);
    ASSERT_NE(unchecked, nullptr);
    EXPECT_TRUE(Loaded("archive:/BuildPlayer-Intro"));
}

TEST_F(AssetBundleLoadingTest, EveryFileOfALoadedBundleIsReachedByItsArchivePathUntilItIsUnloaded)
{
    // One archive that gets a folder and one that doesn't, each with a three-byte file that can be
    // read through the file functions alone.
    struct Case
    {
        const char* what;
        std::vector<BundleArchiveFile> files;
        const char* rawPath;  // a file no serialized file holds, reached by redirect only
    };
    const Case cases[] = {
        {"in a folder of its own", {{"CAB-0a1b", CubeBundleFile()}, {"CAB-0a1b.resource", {1, 2, 3}}},
         "archive:/CAB-0a1b/CAB-0a1b.resource"},
        {"under the bare root", {{"data.bin", {1, 2, 3}}, {"BuildPlayer-Intro", MeshFile()}}, "archive:/data.bin"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        HandFedWWW* www = Download(std::string("http://127.0.0.1/") + c.what, Archive(c.files));
        // The checks are off because the second archive has no bundle object in its main file, and
        // the empty bundle made for it would be refused.
        AssetBundle* bundle = LoadAssetBundleFromArchive(www->GetArchive(), www->GetUrl(), false);
        ASSERT_NE(bundle, nullptr);
        std::string bytes;
        ASSERT_TRUE(ReadStringFromFile(&bytes, c.rawPath));
        // The length is given so that the comparison covers exactly the three bytes.
        EXPECT_EQ(bytes, std::string("\x01\x02\x03", 3));
        UnloadAssetBundleFiles(*bundle, true);
        // The same path no longer reads once the unload has removed the redirect.
        EXPECT_FALSE(ReadStringFromFile(&bytes, c.rawPath));
    }
}

TEST_F(AssetBundleLoadingTest, TheSameFilesLoadOnceUntilTheFirstBundleIsUnloaded)
{
    // The three downloads share these bytes, so their archive paths are equal and only their URLs
    // differ.
    const std::vector<uint8_t> archive = Archive({{"CAB-0a1b", CubeBundleFile()}});
    HandFedWWW* first = Download("http://127.0.0.1/one", archive);
    AssetBundle* bundle = GetAssetBundleFromWWW(*first);
    ASSERT_NE(bundle, nullptr);
    EXPECT_EQ(GetAssetBundleFromWWW(*first), bundle);  // asked twice: the same bundle

    HandFedWWW* second = Download("http://127.0.0.1/two", archive);
    // Refused because "archive:/CAB-0a1b/CAB-0a1b" is still open for the first bundle; the
    // different URL does not help.
    EXPECT_EQ(GetAssetBundleFromWWW(*second), nullptr);
    EXPECT_TRUE(LoggedContains("The AssetBundle 'http://127.0.0.1/two' can't be loaded because another AssetBundle "
                               "with the same files are already loaded"));

    // The container holds this path in lower case, so the lookup also shows that letter case is
    // ignored.
    Object* cube = bundle->LoadAsset("Assets/Prefabs/Cube.prefab", AssetsOfClass(TestMesh::kClassID));
    ASSERT_NE(cube, nullptr);
    // Read before the unload, which destroys the object.
    const int cubeID = cube->GetInstanceID();
    UnloadAssetBundleFiles(*bundle, true);
    EXPECT_EQ(FindLoadedObject(cubeID), nullptr);
    EXPECT_FALSE(Loaded("archive:/CAB-0a1b/CAB-0a1b"));

    // Loads again now that the first bundle has given up its paths.
    HandFedWWW* third = Download("http://127.0.0.1/three", archive);
    AssetBundle* again = GetAssetBundleFromWWW(*third);
    ASSERT_NE(again, nullptr);
    // Found by its short name this time. 42 is the value CubeBundleFile stored, so the object was
    // read from the new archive.
    EXPECT_EQ(static_cast<TestMesh*>(again->LoadAsset("cube", AssetsOfClass(TestMesh::kClassID)))->value, 42);
}

TEST_F(AssetBundleLoadingTest, UnloadingWithoutObjectsKeepsALoadedAssetAndAReloadGivesASeparateOne)
{
    const std::vector<uint8_t> archive = Archive({{"CAB-0a1b", CubeBundleFile()}});
    AssetBundle* bundle = GetAssetBundleFromWWW(*Download("http://127.0.0.1/one", archive));
    ASSERT_NE(bundle, nullptr);
    // The asset has to be loaded before the unload, as only loaded objects can stay behind.
    Object* cube = bundle->LoadAsset("cube", AssetsOfClass(TestMesh::kClassID));
    ASSERT_NE(cube, nullptr);
    const int cubeID = cube->GetInstanceID();

    UnloadAssetBundleFiles(*bundle, false);
    // The same pointer under the same ID: the object was kept, not loaded anew.
    ASSERT_EQ(FindLoadedObject(cubeID), cube) << "kept, detached from the bundle";
    EXPECT_EQ(static_cast<TestMesh*>(cube)->value, 42);
    // The file closes even though an object that came from it stays.
    EXPECT_FALSE(Loaded("archive:/CAB-0a1b/CAB-0a1b"));

    AssetBundle* again = GetAssetBundleFromWWW(*Download("http://127.0.0.1/two", archive));
    ASSERT_NE(again, nullptr);
    Object* second = again->LoadAsset("cube", AssetsOfClass(TestMesh::kClassID));
    ASSERT_NE(second, nullptr);
    // A reload that reused the old ID would collide with the object that was kept.
    EXPECT_NE(second->GetInstanceID(), cubeID);
    EXPECT_EQ(FindLoadedObject(cubeID), cube);
    // The kept object must not send the manager back to the file that was closed.
    EXPECT_FALSE(LoggedContains("Resource file has already been unloaded."));
}

// Download and bundle both hold the archive, and its files stay on disk until the second of them
// lets go.
TEST_F(AssetBundleLoadingTest, ABundleKeepsItsArchiveFilesAfterTheDownloadIsReleased)
{
    HandFedWWW* download = Download("http://127.0.0.1/one", Archive({{"CAB-0a1b", CubeBundleFile()}}));
    AssetBundle* bundle = GetAssetBundleFromWWW(*download);
    ASSERT_NE(bundle, nullptr);
    ASSERT_EQ(bundle->GetSourceArchive(), download->GetArchive());
    // Copied, because the entries go away with the archive while the path is still needed for the
    // last check.
    const std::string location = bundle->GetSourceArchive()->GetFileStream()->entries[0].location;
    ASSERT_TRUE(FileOrDirectoryExists(location));

    ReleaseDownload(download);
    EXPECT_TRUE(FileOrDirectoryExists(location)) << "the bundle still holds the archive";
    // First asked for after the release, so its data must still come from the archive.
    Object* cube = bundle->LoadAsset("cube", AssetsOfClass(TestMesh::kClassID));
    ASSERT_NE(cube, nullptr);
    EXPECT_EQ(static_cast<TestMesh*>(cube)->value, 42);

    UnloadAssetBundleFiles(*bundle, true);
    EXPECT_FALSE(FileOrDirectoryExists(location)) << "the last holder took the archive with it";
}

// Both bundles are named "scenes" and carry "intro". Their archives differ in name, so the files
// do not collide and both can be registered.
TEST_F(AssetBundleLoadingTest, ALevelKeepsItsFirstBundleUntilThatBundleLeaves)
{
    AssetBundle* first = GetAssetBundleFromWWW(
        *Download("http://127.0.0.1/a", Archive({{"CAB-aaaa", SceneBundleFile("scenes")}})));
    ASSERT_NE(first, nullptr);
    AssetBundle* second = GetAssetBundleFromWWW(
        *Download("http://127.0.0.1/b", Archive({{"CAB-bbbb", SceneBundleFile("scenes")}})));
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(LoggedContains("Level 'intro' is already registered with another AssetBundle"));

    AssetBundleManager& registry = GetAssetBundleManager();
    // The level stays with the first bundle while the name, two lines down, has gone to the
    // second.
    EXPECT_EQ(registry.GetLevelPath("intro"), "archive:/CAB-aaaa/BuildPlayer-intro");
    // A level that no bundle carries gives an empty path.
    EXPECT_EQ(registry.GetLevelPath("outro"), "");
    EXPECT_EQ(registry.FindAssetBundleByName("scenes"), second);

    // The first leaves: the level passes to the second, the name stays with it.
    UnloadAssetBundleFiles(*first, true);
    EXPECT_EQ(registry.GetLevelPath("intro"), "archive:/CAB-bbbb/BuildPlayer-intro");
    EXPECT_EQ(registry.FindAssetBundleByName("scenes"), second);
    UnloadAssetBundleFiles(*second, false);
    // No other registered bundle is left to take over, so level and name both disappear.
    EXPECT_EQ(registry.GetLevelPath("intro"), "");
    EXPECT_EQ(registry.FindAssetBundleByName("scenes"), nullptr);
}

TEST_F(AssetBundleLoadingTest, ArchiveErrorsAreTheDownloadErrorAndGiveNoBundle)
{
    const std::vector<uint8_t> archive = Archive({{"CAB-0a1b", CubeBundleFile()}});
    // The last argument is the expected CRC, chosen not to match. The message prints it in
    // hexadecimal without a prefix.
    HandFedWWW* wrongCRC = Download("http://127.0.0.1/crc", archive, 0x1234);
    // A failed download counts as done, so a caller waiting for it does not wait for ever.
    EXPECT_TRUE(wrongCRC->IsDone());
    // Must stop the test here, since building a string from null is undefined.
    ASSERT_NE(wrongCRC->GetError(), nullptr);
    const std::string error = wrongCRC->GetError();
    // rfind from position 0 is a test for the beginning. The calculated CRC is left out because it
    // depends on the archive's bytes.
    EXPECT_EQ(error.rfind("CRC Mismatch. Provided 1234, calculated ", 0), 0u) << error;
    EXPECT_NE(error.find(" URL: http://127.0.0.1/crc"), std::string::npos) << error;
    EXPECT_EQ(GetAssetBundleFromWWW(*wrongCRC), nullptr);

    // Content that is no archive is not an error of the download: there is no bundle, no error
    // text and no message.
    HandFedWWW* plain = Download("http://127.0.0.1/text", {'h', 'i'});
    EXPECT_EQ(GetAssetBundleFromWWW(*plain), nullptr);
    EXPECT_EQ(plain->GetError(), nullptr);
    EXPECT_EQ(Logged(), std::vector<std::string>());
}

TEST_F(AssetBundleLoadingTest, ABundleAskedForBeforeTheTransferEndedIsNullWithoutWaiting)
{
    // The level needs only the first chunk; a resource file follows.
    ArchiveBuilder builder;
    // The level ends at 131072 bytes while the resource alone has 300000, so the level is complete
    // before the archive's data are.
    builder.compressed = false;
    builder.files = {{"CAB-0a1b", CubeBundleFile()}, {"CAB-0a1b.resource", TestBytes(300000, 7)}};
    builder.levelEnds = std::vector<uint32_t>{131072};
    HandFedWWW* www = StartDownload("http://127.0.0.1/slow");
    // The second argument says whether the transfer has ended; here it goes on.
    www->Arrive(builder.Build(), false);
    // Without a CRC the archive counts as done once its level is there, while
    // the transfer still runs.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!www->IsDone() && std::chrono::steady_clock::now() < deadline)
    {
        // The archive advances through this call, so the loop has to keep making it.
        UpdateStreamedArchives();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_TRUE(www->IsDone());
    // Done is not enough: the transfer must have ended as well. The call returns at once, with no
    // end of transfer in sight.
    EXPECT_EQ(GetAssetBundleFromWWW(*www), nullptr);
    // Ends the transfer without further bytes, after which the same download gives its bundle.
    www->Arrive({}, true);
    EXPECT_NE(GetAssetBundleFromWWW(*www), nullptr);
}

TEST_F(AssetBundleLoadingTest, TypeHashesAreCheckedOnlyForFilesWithoutTypeTrees)
{
    const Hash128 meshHash = HashOf(0x43), scriptHash = HashOf(0x115), scriptID = HashOf(0x5c);
    // Lists one class and one script, so type 49 in the cases below is a class the settings do not
    // know.
    Settings().m_RuntimeClassHashes = {{TestMesh::kClassID, meshHash}};
    Settings().m_ScriptHashes = {{scriptID, scriptHash}};
    struct StoredType
    {
        SInt32 typeID;
        Hash128 hash;
        Hash128 script;
    };
    struct Case
    {
        const char* what;
        bool typeTrees;
        std::vector<StoredType> types;
        const char* message;  // null: passes
    };
    const char* classes = "The AssetBundle 'http://b/x' could not be loaded because it contains run-time classes of "
                          "incompatible version. Rebuild the AssetBundle to fix this error.";
    const char* scripts = "The AssetBundle 'http://b/x' could not be loaded because it references scripts that are "
                          "not compatible with the currently loaded ones. Rebuild the AssetBundle to fix this error.";
    // A listed class must match its hash; an unlisted one passes with a zero hash and fails with
    // any other used here. The entries with type -1 are scripts, looked up by script ID. In the
    // sixth case the class comes first in the file and differs too, yet the script message is the
    // one expected.
    const Case cases[] = {
        {"type trees pass whatever the hashes", true, {{43, HashOf(9), {}}}, nullptr},
        {"listed class, equal hash", false, {{43, meshHash, {}}}, nullptr},
        {"listed class, other hash", false, {{43, HashOf(9), {}}}, classes},
        {"unlisted class, zero hash", false, {{43, meshHash, {}}, {49, {}, {}}}, nullptr},
        {"unlisted class, some hash", false, {{43, meshHash, {}}, {49, HashOf(1), {}}}, classes},
        {"script and class both differ: the script is examined first", false,
         {{43, HashOf(9), {}}, {-1, HashOf(9), scriptID}}, scripts},
        {"script equal", false, {{43, meshHash, {}}, {-1, scriptHash, scriptID}}, nullptr},
    };
    int n = 0;
    for (const Case& c : cases)
    {
        SerializedFileWriteOptions options;
        options.typeTrees = c.typeTrees;
        FixtureWriter fixture(options);
        TestMesh& cube = MakeMeshTemplate("cube");
        TypeTree tree;
        cube.BuildTypeTree(tree, 0);
        // Adds the types with the case's own hashes before the object is written. The tree is
        // passed only when the file is to carry type trees.
        for (const StoredType& type : c.types)
            fixture.Writer().AddType(type.typeID, c.typeTrees ? &tree : nullptr, StoredHash(type.hash),
                                     StoredHash(type.script));
        fixture.Add(2, cube);
        const std::string file = Temp("checked-" + std::to_string(n));
        ASSERT_TRUE(fixture.Write(file));
        // The number goes up here, after the file name has used it, so both share it. A fresh path
        // is needed for each case because the earlier files stay loaded.
        const std::string path = "archive:/CAB-" + std::to_string(n++) + "/CAB";
        ASSERT_TRUE(Manager().LoadExternalStream(path, file, 0)) << c.what;
        // Filled beforehand to show that a passing check clears the message.
        std::string message = "stale";
        EXPECT_EQ(CheckSerializedFileTypeCompatibility(path, "http://b/x", message), c.message == nullptr) << c.what;
        EXPECT_EQ(message, c.message ? c.message : "") << c.what;
    }
}

TEST_F(AssetBundleLoadingTest, FailedChecksLogTheirMessageAndLeaveNothingLoaded)
{
    // The mark 0 stands for a bundle built for an older runtime; everything else about the file is
    // as in the loads that succeed.
    AssetBundle* old = GetAssetBundleFromWWW(
        *Download("http://127.0.0.1/old", Archive({{"CAB-0a1b", CubeBundleFile("old", 0)}})));
    EXPECT_EQ(old, nullptr);
    EXPECT_TRUE(LoggedContains("The AssetBundle 'http://127.0.0.1/old' could not be loaded because it is not "
                               "compatible with this newer version of the Kyvex runtime. Rebuild the AssetBundle to "
                               "fix this error."));
    EXPECT_FALSE(Loaded("archive:/CAB-0a1b/CAB-0a1b"));
    // The refusal comes before registration, so the name was not entered.
    EXPECT_EQ(GetAssetBundleManager().FindAssetBundleByName("old"), nullptr);

    // The settings now expect a hash for the mesh class that the file written below does not
    // store, and without type trees that mismatch counts.
    Settings().m_RuntimeClassHashes = {{TestMesh::kClassID, HashOf(1)}};
    SerializedFileWriteOptions options;
    options.typeTrees = false;
    FixtureWriter fixture(options);
    // The file has no bundle object. The class message is still the one logged, which shows that
    // the type check comes before the check of the bundle's own mark.
    fixture.Add(2, MakeMeshTemplate("cube"));
    ASSERT_TRUE(fixture.Write(Temp("untyped")));
    std::ifstream stream(Temp("untyped"), std::ios::binary);
    // The extra parentheses around the first iterator keep the line from being parsed as a
    // function declaration.
    const std::vector<uint8_t> untyped((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
    EXPECT_EQ(GetAssetBundleFromWWW(*Download("http://127.0.0.1/new", Archive({{"CAB-0a1c", untyped}}))), nullptr);
    EXPECT_TRUE(LoggedContains("The AssetBundle 'http://127.0.0.1/new' could not be loaded because it contains "
                               "run-time classes of incompatible version."));
    // The file was opened for the type check and must be closed again after the refusal.
    EXPECT_FALSE(Loaded("archive:/CAB-0a1c/CAB-0a1c"));
}
