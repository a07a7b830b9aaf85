// The bundle object: its stored forms (type tree, native and swapped
// stream, older versions through the safe reader), the rule by which names
// select container entries, preload slices and their load order.
#include <atomic>
#include <climits>
#include <thread>

#include "Runtime/Bundles/AssetBundleLoading.h"
#include "Runtime/Bundles/AssetBundleManager.h"
#include "Runtime/Bundles/Tests/BundleTestSupport.h"
#include "Runtime/Objects/Tests/Tags/SafeReadTestSupport.h"
#include "Runtime/Serialize/Transfer/PPtrRemapTransfer.h"

namespace
{
class AssetBundleTest : public BundleTest
{
protected:
    // Instance IDs of the entries a name selects.
    static std::vector<int> Selected(const AssetBundle& bundle, const std::string& name)
    {
        // Walks the half-open range in container order, so entries that share a key come out in
        // the order they were inserted. A name that selects nothing gives an empty list.
        std::vector<int> ids;
        for (auto [entry, end] = bundle.GetPathRange(name); entry != end; ++entry)
            ids.push_back(entry->second.asset.GetInstanceID());
        return ids;
    }
    // Reduces journal entries to the text before their first colon, keeping their order. Entries
    // that start with "threaded:" are dropped, so an object that logs both there and elsewhere
    // isn't counted for the threaded step.
    static std::vector<std::string> Labels(const std::vector<std::string>& journal)
    {
        std::vector<std::string> labels;
        for (const std::string& entry : journal)
            if (entry.rfind("threaded:", 0) != 0)
                labels.push_back(entry.substr(0, entry.find(':')));
        return labels;
    }
};

// The bundle as stored at version 1: plain references, no preload table.
struct StoredBundleVersion1
{
    std::string name = "old";
    // The values are bare references where later versions store an AssetInfo, so reading this into
    // the current class has to convert each value and not just copy it.
    std::multimap<std::string, PPtr<Object>> container;
    PPtr<Object> mainAsset;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The version and the field names end up in the type tree that describes the stored bytes.
        // The names must stay equal to those of the current class for the safe reader to pair the
        // fields up.
        transfer.SetVersion(1);
        transfer.Transfer(name, "m_Name");
        transfer.Transfer(container, "m_Container");
        transfer.Transfer(mainAsset, "m_MainAsset");
    }
};

// Version 2: the current fields but m_RuntimeCompatibility.
struct StoredBundleVersion2
{
    std::string name = "v2";
    std::vector<PPtr<Object>> preloadTable;
    // From this version on an entry carries its slice of the preload table (index and size) beside
    // the asset, so the table and the container have to be read as a pair.
    std::multimap<std::string, AssetInfo> container;
    AssetInfo mainAsset;
    std::string bundleName = "two";
    std::vector<std::string> dependencies{"base"};
    bool scenes = true;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(name, "m_Name");
        transfer.Transfer(preloadTable, "m_PreloadTable");
        transfer.Transfer(container, "m_Container");
        transfer.Transfer(mainAsset, "m_MainAsset");
        transfer.Transfer(bundleName, "m_AssetBundleName");
        transfer.Transfer(dependencies, "m_Dependencies");
        transfer.Transfer(scenes, "m_IsStreamedSceneAssetBundle");
        // The bool takes one byte; aligning pads the stream to the next four-byte boundary, as the
        // current layout does after the same field.
        transfer.Align();
    }
};
}

TEST_F(AssetBundleTest, TypeTreeIsVersionThreeWithTheFieldsInStoredOrder)
{
    AssetBundle& bundle = MakeBundle("", {});
    TypeTree tree;
    bundle.BuildTypeTree(tree, 0);
    EXPECT_EQ(tree.Root().GetNode().m_Version, 3);
    std::vector<std::string> fields;
    // Nesting shows as two blanks per level, so a line with exactly two leading blanks is a direct
    // field of the root. Deeper lines have a third blank and are skipped.
    for (const std::string& line : DescribeTypeTree(tree))
        if (line.rfind("  ", 0) == 0 && line[2] != ' ')
        {
            // "name type size ...": the type may hold one blank ("unsigned int").
            const std::string text = line.substr(2);
            // The size is the first thing in the line that starts with a digit or a minus sign;
            // cutting one character before it also drops the separating blank.
            // "m_RuntimeCompatibility unsigned int 4" becomes "m_RuntimeCompatibility unsigned
            // int". A field name with a digit in it would be cut short here.
            const size_t sizeAt = text.find_first_of("-0123456789");
            fields.push_back(text.substr(0, sizeAt - 1));
        }
    EXPECT_EQ(fields, (std::vector<std::string>{"m_Name string", "m_PreloadTable vector", "m_Container map",
                                                "m_MainAsset AssetInfo", "m_RuntimeCompatibility unsigned int",
                                                "m_AssetBundleName string", "m_Dependencies vector",
                                                "m_IsStreamedSceneAssetBundle bool"}));
    EXPECT_EQ(FindRunningField(bundle, "m_PreloadTable.Array.data").type, "PPtr<Object>");
    EXPECT_EQ(FindRunningField(bundle, "m_Container.Array.data").type, "pair");
    EXPECT_EQ(FindRunningField(bundle, "m_Container.Array.data.second").type, "AssetInfo");
    EXPECT_EQ(FindRunningField(bundle, "m_MainAsset.asset").type, "PPtr<Object>");
}

TEST_F(AssetBundleTest, StreamsRoundTripInBothByteOrdersAndReplaceTheContainer)
{
    TestMesh& a = MakeMeshTemplate("a");
    TestMesh& b = MakeMeshTemplate("b");
    // The key "assets/a.prefab" occurs twice, for a and then b. Both entries must survive the
    // round trip, and in this order, since the container allows duplicate keys.
    AssetBundle& source = MakeBundle("shared", {{"assets/b.prefab", &b}, {"assets/a.prefab", &a}, {"assets/a.prefab", &b}});
    source.SetName("b");
    source.m_PreloadTable = {PPtr<Object>(&a), PPtr<Object>(&b)};
    source.m_MainAsset = AssetInfo{1, 1, PPtr<Object>(&b)};
    source.m_RuntimeCompatibility = 7;
    source.m_Dependencies.resize(2);
    source.m_Dependencies[0].Set("base", kMemString);
    source.m_Dependencies[1].Set("extra", kMemString);
    source.m_IsStreamedSceneAssetBundle = true;

    for (bool swapped : {false, true})
    {
        const std::vector<UInt8> bytes = swapped ? WriteStream<AssetBundle, true>(source) : WriteStream(source);
        // The target already holds an entry the source lacks, so the count of three below fails if
        // reading adds to the container instead of replacing it.
        AssetBundle& copy = MakeBundle("stale", {{"assets/stale", &a}});
        EXPECT_EQ(swapped ? ReadStream<true>(bytes, copy) : ReadStream(bytes, copy), bytes.size());
        EXPECT_STREQ(copy.GetName(), "b");
        ASSERT_EQ(copy.m_Container.size(), 3u);
        std::vector<std::pair<std::string, int>> entries;
        for (const auto& [key, info] : copy.m_Container)
            entries.push_back({key, info.asset.GetInstanceID()});
        EXPECT_EQ(entries, (std::vector<std::pair<std::string, int>>{{"assets/a.prefab", a.GetInstanceID()},
                                                                     {"assets/a.prefab", b.GetInstanceID()},
                                                                     {"assets/b.prefab", b.GetInstanceID()}}));
        EXPECT_EQ(copy.m_PreloadTable, source.m_PreloadTable);
        EXPECT_EQ(copy.m_MainAsset.preloadIndex, 1);
        EXPECT_EQ(copy.m_MainAsset.asset, PPtr<Object>(&b));
        EXPECT_EQ(copy.m_RuntimeCompatibility, 7u);
        EXPECT_STREQ(copy.m_AssetBundleName.c_str(), "shared");
        ASSERT_EQ(copy.m_Dependencies.size(), 2u);
        EXPECT_STREQ(copy.m_Dependencies[1].c_str(), "extra");
        EXPECT_TRUE(copy.m_IsStreamedSceneAssetBundle);
    }

    // The layout: name, table, container, main asset, then the mark at byte 76.
    AssetBundle& small = MakeBundle("n", {{"k", &a}});
    small.SetName("b");
    small.m_PreloadTable = {PPtr<Object>(&a)};
    // Four different bytes make the byte order visible: the native stream must give the same
    // number back through memcpy, while the swapped one must begin with the high byte 0x01.
    small.m_RuntimeCompatibility = 0x01020304;
    const std::vector<UInt8> bytes = WriteStream(small);
    // With 12 bytes per reference, the name takes 8, the table 4 + 12, the container 4 + 8 + 20
    // and the main asset 20, which puts the mark at 76. The mark (4), bundle name (8), dependency
    // count (4) and padded bool (4) bring the total to 96.
    ASSERT_EQ(bytes.size(), 96u);
    UInt32 mark = 0;
    std::memcpy(&mark, &bytes[76], 4);
    EXPECT_EQ(mark, 0x01020304u);
    const std::vector<UInt8> swapped = WriteStream<AssetBundle, true>(small);
    EXPECT_EQ(swapped[76], 0x01);
}

TEST_F(AssetBundleTest, RemappingVisitsTheTableTheContainerAndTheMainAsset)
{
    struct Shift : GenerateIDFunctor
    {
        // A fixed offset tells a reference that was missed (unchanged) from one that was remapped
        // twice (2000 too high).
        SInt32 GenerateInstanceID(SInt32 instanceID, UInt32) override { return instanceID + 1000; }
    } shift;
    TestMesh& a = MakeMeshTemplate("a");
    AssetBundle& bundle = MakeBundle("", {{"assets/a", &a}, {"assets/b", &a}});
    bundle.m_PreloadTable = {PPtr<Object>(&a)};
    bundle.m_MainAsset.asset = PPtr<Object>(&a);
    PPtrRemapTransfer transfer(0, true);
    transfer.SetGenerateIDFunctor(&shift);
    ObjectTransferTarget(bundle).TransferRemapPPtrs(transfer);
    const SInt32 moved = a.GetInstanceID() + 1000;
    EXPECT_EQ(bundle.m_PreloadTable[0].GetInstanceID(), moved);
    for (const auto& [key, info] : bundle.m_Container)
        EXPECT_EQ(info.asset.GetInstanceID(), moved) << key;
    // The loop above would pass on an empty container, so the count shows that both entries are
    // still there after the remapping.
    EXPECT_EQ(bundle.m_Container.size(), 2u);
    EXPECT_EQ(bundle.m_MainAsset.asset.GetInstanceID(), moved);
}

TEST_F(AssetBundleTest, OlderStoredVersionsReadSafelyWithoutTheRuntimeMark)
{
    TestMesh& a = MakeMeshTemplate("a");
    TestMesh& b = MakeMeshTemplate("b");

    StoredBundleVersion1 first;
    first.container = {{"assets/a", PPtr<Object>(&a)}, {"assets/b", PPtr<Object>(&b)}};
    first.mainAsset = PPtr<Object>(&b);
    AssetBundle& one = MakeBundle("", {});
    // Version 1 data carries no preload table, so the target gets a filled one beforehand. The
    // main asset's slice must still come out empty, because a converted entry has index 0 and size
    // 0.
    one.m_PreloadTable = {PPtr<Object>(&a)};
    SafeReadStored(first, one);
    EXPECT_EQ(one.m_RuntimeCompatibility, 0u);
    ASSERT_EQ(one.m_Container.size(), 2u);
    for (const auto& [key, info] : one.m_Container)
        EXPECT_EQ(info.preloadIndex + info.preloadSize, 0) << key;
    EXPECT_EQ(one.m_Container.begin()->second.asset, PPtr<Object>(&a));
    EXPECT_EQ(one.m_MainAsset.asset, PPtr<Object>(&b));
    EXPECT_EQ(one.GetPreloadSlice(one.m_MainAsset), std::vector<SInt32>());

    StoredBundleVersion2 second;
    second.preloadTable = {PPtr<Object>(&a)};
    second.container = {{"assets/scenes/intro.unity", AssetInfo{0, 1, PPtr<Object>(&b)}}};
    AssetBundle& two = MakeBundle("", {});
    SafeReadStored(second, two);
    EXPECT_EQ(two.m_RuntimeCompatibility, 0u);
    // The entry's slice starts at 0 with size 1, so it yields the single table element a, not the
    // entry's own asset b.
    EXPECT_EQ(two.GetPreloadSlice(two.m_Container.begin()->second), std::vector<SInt32>{a.GetInstanceID()});
    EXPECT_STREQ(two.m_AssetBundleName.c_str(), "two");
    ASSERT_EQ(two.m_Dependencies.size(), 1u);
    EXPECT_STREQ(two.m_Dependencies[0].c_str(), "base");
    // The scene name is the last component of the container key without its extension:
    // "assets/scenes/intro.unity" gives "intro".
    EXPECT_EQ(two.GetSceneNames(), std::vector<std::string>{"intro"});

    // Version 3 data read safely keeps its stored mark.
    AssetBundle& current = MakeBundle("three", {});
    // A value other than 0 is needed here, because 0 is what the older versions above end up with
    // and would not show that the stored mark was read.
    current.m_RuntimeCompatibility = 5;
    TypeTree tree;
    current.BuildTypeTree(tree, 0);
    AssetBundle& three = MakeBundle("", {});
    SafeReadObject(tree, WriteStream(current), three);
    EXPECT_EQ(three.m_RuntimeCompatibility, 5u);
    EXPECT_STREQ(three.m_AssetBundleName.c_str(), "three");
}

TEST_F(AssetBundleTest, NamesSelectEntriesByPathOrByTheirLastComponent)
{
    TestMesh& mat = MakeMeshTemplate("mat");
    TestMesh& prefab = MakeMeshTemplate("prefab");
    TestMesh& twin = MakeMeshTemplate("twin");
    TestMesh& upper = MakeMeshTemplate("upper");
    TestMesh& bare = MakeMeshTemplate("bare");
    // Keys are ordered by text, so "assets/a/cube.mat" comes before both cube.prefab entries and
    // "assets/z/cube", whatever the order of this list. The one key with capitals is there to show
    // that keys are compared as stored.
    AssetBundle& bundle = MakeBundle("", {{"assets/prefabs/cube.prefab", &prefab},
                                          {"assets/a/cube.mat", &mat},
                                          {"assets/prefabs/cube.prefab", &twin},
                                          {"Assets/Upper/Thing.txt", &upper},
                                          {"assets/z/cube", &bare}});
    const std::vector<int> prefabs{prefab.GetInstanceID(), twin.GetInstanceID()};
    struct Case
    {
        const char* name;
        std::vector<int> expected;
    };
    // The requested name is lowered and its backslashes become slashes, but the stored key is not,
    // so "Assets/Upper/Thing.txt" misses even its own entry. A short name selects the first
    // matching key in container order and just the entries sharing that key: "cube" gives mat
    // alone, "cube.prefab" gives both prefab and twin.
    for (const Case& c : {Case{"Assets/Prefabs/Cube.prefab", prefabs}, Case{"ASSETS\\PREFABS\\CUBE.PREFAB", prefabs},
                          Case{"cube", {mat.GetInstanceID()}}, Case{"cube.prefab", prefabs},
                          Case{"cube.PREFAB", prefabs}, Case{"Assets/Upper/Thing.txt", {}}, Case{"thing", {}},
                          Case{"Thing", {}}, Case{"missing", {}}})
        EXPECT_EQ(Selected(bundle, c.name), c.expected) << c.name;

    // Of the two entries under this key the single load returns the first inserted, while the load
    // with sub-assets returns both in order.
    EXPECT_EQ(bundle.LoadAsset("cube.prefab", AssetsOfClass(TestMesh::kClassID)), &prefab);
    EXPECT_EQ(bundle.LoadAssetWithSubAssets("cube.prefab", AssetsOfClass(TestMesh::kClassID)),
              (std::vector<Object*>{&prefab, &twin}));
    // The name does select an entry, but its mesh isn't of the requested class, so the result is
    // null.
    EXPECT_EQ(bundle.LoadAsset("cube", AssetsOfClass(TestScript::kClassID)), nullptr);
    EXPECT_EQ(bundle.LoadAsset("", AssetsOfClass(TestMesh::kClassID)), nullptr);
    EXPECT_EQ(bundle.LoadAssetWithSubAssets("", AssetsOfClass(TestMesh::kClassID)).size(), 5u);

    // A key whose last component is only an extension has an empty bare name,
    // so the empty name finds it.
    TestMesh& dotted = MakeMeshTemplate("dotted");
    AssetBundle& hidden = MakeBundle("", {{"assets/a/cube.mat", &mat}, {"assets/x/.hidden", &dotted}});
    EXPECT_EQ(hidden.LoadAsset("", AssetsOfClass(TestMesh::kClassID)), &dotted);
}

TEST_F(AssetBundleTest, PreloadSlicesAreClampedToTheTable)
{
    TestMesh& a = MakeMeshTemplate("a");
    TestMesh& b = MakeMeshTemplate("b");
    TestMesh& c = MakeMeshTemplate("c");
    AssetBundle& bundle = MakeBundle("", {});
    bundle.m_PreloadTable = {PPtr<Object>(&a), PPtr<Object>(&b), PPtr<Object>(&c)};
    const int ia = a.GetInstanceID(), ib = b.GetInstanceID(), ic = c.GetInstanceID();
    struct Case
    {
        SInt32 index, size;
        std::vector<SInt32> expected;
    };
    // A slice is the overlap of [index, index + size) with the table. Index -5 with size 7 covers
    // [-5, 2) and gives a and b; INT_MIN with INT_MAX ends at -1 and gives nothing. Index 1 with
    // size INT_MAX must reach the table's end, though the sum doesn't fit 32 bits.
    for (const Case& s : {Case{0, 3, {ia, ib, ic}}, Case{1, 100, {ib, ic}}, Case{-5, 7, {ia, ib}}, Case{INT_MAX, 10, {}},
                          Case{1, INT_MAX, {ib, ic}}, Case{2, -1, {}}, Case{INT_MIN, INT_MAX, {}}})
        EXPECT_EQ(bundle.GetPreloadSlice(AssetInfo{s.index, s.size, {}}), s.expected) << s.index << "+" << s.size;
}

TEST_F(AssetBundleTest, DependenciesExpandTheSliceOnceEachAndTheRegistryDropsOnlyItsOwnEntries)
{
    TestMesh& x = MakeMeshTemplate("x");
    TestMesh& y = MakeMeshTemplate("y");
    TestMesh& w = MakeMeshTemplate("w");
    TestMesh& v = MakeMeshTemplate("v");
    TestMesh& z = MakeMeshTemplate("z");
    AssetBundle& dep = MakeBundle("dep", {});
    // The entry for x names both table elements, y and w. Since y is itself an asset of dep2,
    // whose slice is v, the expansion has to go on through dep's own dependency.
    dep.m_Container.emplace("assets/x", AssetInfo{0, 2, PPtr<Object>(&x)});
    dep.m_PreloadTable = {PPtr<Object>(&y), PPtr<Object>(&w)};
    dep.m_Dependencies.resize(1);
    dep.m_Dependencies[0].Set("dep2", kMemString);
    AssetBundle& dep2 = MakeBundle("dep2", {});
    dep2.m_Container.emplace("assets/y", AssetInfo{0, 1, PPtr<Object>(&y)});
    dep2.m_PreloadTable = {PPtr<Object>(&v)};
    AssetBundleManager& registry = GetAssetBundleManager();
    registry.RegisterAssetBundle(dep);
    registry.RegisterAssetBundle(dep2);

    std::vector<RefCountedString> needs(1);
    needs[0].Set("dep", kMemString);
    // x is listed twice and z belongs to neither bundle. The expansion must keep z, reduce x to
    // one, and add y and w from dep and v from dep2, although the caller names just "dep".
    std::vector<SInt32> ids{x.GetInstanceID(), x.GetInstanceID(), z.GetInstanceID()};
    registry.OrderPreloadSet(ids, needs, false);
    // This test is about which IDs are in the set; both sides are sorted so that the load order
    // plays no part.
    std::sort(ids.begin(), ids.end());
    std::vector<SInt32> expected{x.GetInstanceID(), y.GetInstanceID(), w.GetInstanceID(), v.GetInstanceID(),
                                 z.GetInstanceID()};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(ids, expected);

    std::vector<SInt32> plain{x.GetInstanceID(), x.GetInstanceID()};
    registry.OrderPreloadSet(plain, {}, false);
    EXPECT_EQ(plain.size(), 2u);  // without dependencies duplicates stay
    registry.OrderPreloadSet(plain, {}, true);
    EXPECT_TRUE(plain.empty());  // no scripts among them

    // A newer bundle of the same name takes the name over and keeps it when
    // the older one leaves.
    AssetBundle& newer = MakeBundle("dep", {});
    registry.RegisterAssetBundle(newer);
    EXPECT_EQ(registry.FindAssetBundleByName("dep"), &newer);
    registry.UnregisterAssetBundle(dep);
    EXPECT_EQ(registry.FindAssetBundleByName("dep"), &newer);
    // Bundle names are matched with case, unlike asset names.
    EXPECT_EQ(registry.FindAssetBundleByName("Dep"), nullptr);
    registry.UnregisterAssetBundle(newer);
    EXPECT_EQ(registry.FindAssetBundleByName("dep"), nullptr);
    // The registry is reached through a global accessor and not owned by this test, so the last
    // bundle is taken out again here.
    registry.UnregisterAssetBundle(dep2);
}

TEST_F(AssetBundleTest, LoadingAnAssetLoadsItsSliceScriptsFirstThenByPlaceInTheFile)
{
    TestScript& s1 = MakeTemplate<TestScript>("s1");
    TestScript& s2 = MakeTemplate<TestScript>("s2");
    TestMesh& cube = MakeMeshTemplate("cube");
    TestMesh& n = MakeMeshTemplate("n");
    TestMesh& o = MakeMeshTemplate("o");
    AssetBundle& stored = MakeBundle("", {});
    // The table order differs on purpose from both the file order and the scripts-first order, so
    // loading in table order would fail the check at the end.
    stored.m_PreloadTable = {PPtr<Object>(&n), PPtr<Object>(&s1), PPtr<Object>(&cube), PPtr<Object>(&o),
                             PPtr<Object>(&s2)};
    stored.m_Container.emplace("assets/prefabs/cube.prefab", AssetInfo{0, 5, PPtr<Object>(&cube)});
    // The numbers place the objects in the file. Scripts come first by number, s2 (2) and s1 (5),
    // then the rest, cube (3), o (4) and n (9); s1 precedes cube despite its higher number.
    const std::vector<uint8_t> file =
        FileBytes({{1, &stored}, {5, &s1}, {2, &s2}, {3, &cube}, {9, &n}, {4, &o}});
    HandFedWWW* www = Download("http://127.0.0.1/cube", Archive({{"CAB-0a1b", file}}));
    AssetBundle* bundle = GetAssetBundleFromWWW(*www);
    ASSERT_NE(bundle, nullptr);
    // Drops what was journaled up to here, so the labels checked below come from the asset load
    // alone.
    ClearJournal();
    Object* asset = bundle->LoadAsset("cube", AssetsOfClass(TestMesh::kClassID));
    ASSERT_NE(asset, nullptr);
    // The loaded mesh is a separate object read from the archive, so it is recognized by its label
    // and not by comparing it with the template's address.
    EXPECT_EQ(static_cast<TestMesh*>(asset)->label, "cube");
    EXPECT_EQ(Labels(JournalSnapshot()), (std::vector<std::string>{"s2", "s1", "cube", "o", "n"}));
}

TEST_F(AssetBundleTest, PreloadOrderingReadsTheRegistryWhileTheMainThreadChangesIt)
{
    TestMesh& x = MakeMeshTemplate("x");
    TestMesh& y = MakeMeshTemplate("y");
    AssetBundle& dep = MakeBundle("dep", {});
    dep.m_Container.emplace("assets/x", AssetInfo{0, 1, PPtr<Object>(&x)});
    dep.m_PreloadTable = {PPtr<Object>(&y)};
    AssetBundle& other = MakeBundle("other", {{"assets/scenes/intro.unity", nullptr}});
    other.m_IsStreamedSceneAssetBundle = true;
    AssetBundleManager& registry = GetAssetBundleManager();
    // This bundle stays registered while the other one comes and goes, so the right answer never
    // changes: x plus y from dep's slice, two IDs.
    registry.RegisterAssetBundle(dep);

    // The loading thread orders slices while the main thread registers and
    // unregisters another bundle (a scene load beside bundle loads).
    std::vector<RefCountedString> needs(1);
    needs[0].Set("dep", kMemString);
    std::atomic<bool> stop{false};
    std::atomic<int> wrong{0};
    // The thread uses the test's locals by reference, so it must be joined before they go out of
    // scope. It counts mismatches in an atomic and leaves the check to the main thread after the
    // join.
    std::thread loading([&] {
        while (!stop.load())
        {
            // The list is rebuilt on each pass because ordering changes it in place.
            std::vector<SInt32> ids{x.GetInstanceID()};
            registry.OrderPreloadSet(ids, needs, false);
            if (ids.size() != 2)
                ++wrong;
        }
    });
    for (int i = 0; i < 2000; ++i)
    {
        registry.RegisterAssetBundle(other);
        registry.UnregisterAssetBundle(other);
    }
    // The flag has to be set before the join, as the loop in the thread ends on nothing else.
    stop = true;
    loading.join();
    EXPECT_EQ(wrong.load(), 0);
    // Leaves the registry only after the join; removed earlier, y would be missing from the
    // thread's result and count as wrong.
    registry.UnregisterAssetBundle(dep);
}
