// The resource table: its stored form through every transfer kind, the
// dependency records sorted by instance ID after each read, the reference
// remapping, lookups by path in any ASCII case, and the dependency walk that
// loads scripts first.
#include <map>

#include "Runtime/Assets/Resources/ResourceManager.h"
#include "Runtime/Assets/Resources/Tests/ResourceTestSupport.h"
#include "Runtime/Objects/Tests/Tags/SafeReadTestSupport.h"
#include "Runtime/Serialize/Transfer/PPtrRemapTransfer.h"

namespace
{
// Makes a reference from a bare number. No object has to exist under it, so the tables below can
// hold invented IDs.
PPtr<Object> Ref(int instanceID)
{
    return PPtr<Object>::FromInstanceID(instanceID);
}

// The stored layout written by hand, so that it can hold records out of order.
struct StoredResources
{
    // The fields must come in the order in which ResourceManager reads them, as a binary stream is
    // read field after field. A multimap is used because one path may hold several assets.
    std::multimap<std::string, PPtr<Object>> container;
    std::vector<ResourceManager::Dependency> dependentAssets;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(container, "m_Container");
        transfer.Transfer(dependentAssets, "m_DependentAssets");
    }
};

// The records come as 8, -6, 4, so a read that does not sort them is noticed, and the negative ID
// shows that the order is signed. The two textures/stone entries are out of ID order as well, but
// those must stay as they are.
StoredResources Unsorted()
{
    StoredResources stored;
    stored.container = {{"textures/stone", Ref(8)}, {"textures/stone", Ref(4)}, {"a", Ref(6)}};
    stored.dependentAssets = {{Ref(8), {Ref(30), Ref(-20)}}, {Ref(-6), {}}, {Ref(4), {Ref(8)}}};
    return stored;
}

std::vector<int> RecordIDs(const ResourceManager& manager)
{
    std::vector<int> ids;
    for (const ResourceManager::Dependency& record : manager.GetDependentAssets())
        ids.push_back(record.object.GetInstanceID());
    return ids;
}

std::vector<std::string> Entries(const ResourceManager& manager)
{
    std::vector<std::string> entries;
    for (const auto& [path, asset] : manager.GetContainer())
        entries.push_back(path + "=" + std::to_string(asset.GetInstanceID()));
    return entries;
}

class ResourceManagerTest : public LoadingTest
{
protected:
    ResourceManager& Make() { return MakeTemplate<ResourceManager>(""); }
};

TEST_F(ResourceManagerTest, EveryReadKeepsTheEntriesAndSortsTheDependencyRecords)
{
    StoredResources stored = Unsorted();
    // The multimap orders by path and keeps equal paths in the order of insertion: "a" moves to
    // the front, while 8 stays ahead of 4.
    const std::vector<std::string> entries = {"a=6", "textures/stone=8", "textures/stone=4"};
    const std::vector<int> sorted = {-6, 4, 8};

    ResourceManager& native = Make();
    // The result of the read is compared with the number of bytes written, so a layout that has
    // drifted from the stored one shows up here even if the entries look right.
    EXPECT_EQ(ReadStream(WriteStream(stored), native), WriteStream(stored).size());
    ResourceManager& swapped = Make();
    // The true argument has to be given on both sides, since writer and reader must agree on the
    // byte order.
    ReadStream<true>(WriteStream<StoredResources, true>(stored), swapped);
    ResourceManager& safe = Make();
    SafeReadStored(stored, safe);
    for (ResourceManager* read : {&native, &swapped, &safe})
    {
        EXPECT_EQ(Entries(*read), entries);
        EXPECT_EQ(RecordIDs(*read), sorted);
        // After sorting, index 2 is the record of object 8. Its dependencies 30 and -20 must have
        // moved with it and kept their own order, which is not sorted.
        EXPECT_EQ(read->GetDependentAssets()[2].dependencies.size(), 2u);
        EXPECT_EQ(read->GetDependentAssets()[2].dependencies[1].GetInstanceID(), -20);
    }
    // Written back, the sorted form reads as itself in both byte orders.
    EXPECT_EQ(WriteStream(native), WriteStream(swapped));
    ResourceManager& again = Make();
    ReadStream<true>(WriteStream<ResourceManager, true>(native), again);
    EXPECT_EQ(WriteStream(again), WriteStream(native));
}

// Each expected line holds the depth as indentation, then the field name, its type and its size:
// 12 for a PPtr<Object>, -1 for strings, containers and what holds them. Stored files depend on
// these names and types.
TEST_F(ResourceManagerTest, TheStoredLayoutNamesItsFields)
{
    TypeTree tree;
    Make().BuildTypeTree(tree, 0);
    const std::vector<std::string> nodes = DescribeTypeTree(tree);
    // Compares whole lines, indentation included, so a field at the wrong depth is not found.
    // Further lines in the tree do not fail the test.
    auto has = [&](const std::string& line) { return std::find(nodes.begin(), nodes.end(), line) != nodes.end(); };
    EXPECT_TRUE(has("  m_Container map -1"));
    EXPECT_TRUE(has("      data pair -1"));
    EXPECT_TRUE(has("        first string -1 align"));
    EXPECT_TRUE(has("        second PPtr<Object> 12"));
    EXPECT_TRUE(has("  m_DependentAssets vector -1"));
    EXPECT_TRUE(has("      data ResourceManager_Dependency -1"));
    EXPECT_TRUE(has("        m_Object PPtr<Object> 12"));
    EXPECT_TRUE(has("        m_Dependencies vector -1"));
}

TEST_F(ResourceManagerTest, RemappingVisitsEveryEntryRecordAndDependency)
{
    ResourceManager& manager = Make();
    StoredResources stored = Unsorted();
    ReadStream(WriteStream(stored), manager);
    // Adds 1000 to whichever ID it is given, so a reference that the remapping misses stands out
    // by its old value.
    struct Shift : GenerateIDFunctor
    {
        SInt32 GenerateInstanceID(SInt32 id, UInt32) override { return id + 1000; }
    } shift;
    PPtrRemapTransfer transfer(0, true);
    transfer.SetGenerateIDFunctor(&shift);
    ObjectTransferTarget(manager).TransferRemapPPtrs(transfer);
    EXPECT_EQ(Entries(manager), (std::vector<std::string>{"a=1006", "textures/stone=1008", "textures/stone=1004"}));
    // Adding the same amount to each ID keeps the order, so the records are still sorted: -6, 4
    // and 8 become 994, 1004 and 1008.
    EXPECT_EQ(RecordIDs(manager), (std::vector<int>{994, 1004, 1008}));
    // The second dependency of the record that was 8: -20 + 1000 = 980. It shows that the lists
    // inside the records are visited too.
    EXPECT_EQ(manager.GetDependentAssets()[2].dependencies[1].GetInstanceID(), 980);
}

TEST_F(ResourceManagerTest, PathsAreLowerCasedForASCIILettersOnly)
{
    ResourceManager& manager = Make();
    // This path and the next differ only in case, so both must land under one key.
    manager.AddResource("Textures/Stone", Ref(2));
    manager.AddResource("textures/stone", Ref(4));
    manager.AddResource("Ünits/B", Ref(6));
    auto range = manager.GetPathRange("TEXTURES/sTONE");
    ASSERT_EQ(std::distance(range.first, range.second), 2);
    EXPECT_EQ(range.first->second.GetInstanceID(), 2);  // the order they were added in
    EXPECT_EQ(std::next(range.first)->second.GetInstanceID(), 4);
    // The stored B is found as b, being an ASCII letter. The Ü is kept as written, so the same
    // path with ü finds nothing below.
    range = manager.GetPathRange("Ünits/b");
    EXPECT_EQ(std::distance(range.first, range.second), 1);
    range = manager.GetPathRange("ünits/b");
    EXPECT_EQ(std::distance(range.first, range.second), 0);
}

// Asset A depends on texture T and script S; T depends on script S2, on A
// again (a cycle) and on nothing that exists. Scripts load first, then the
// rest, each once.
TEST_F(ResourceManagerTest, DependenciesLoadScriptsFirstAndEachOnce)
{
    const std::string file = Temp("resources.assets");
    ASSERT_TRUE(WriteFixture(file, {{1, &MakeTemplate<TestMaterial>("A")},
                                    {2, &MakeTemplate<TestTexture2D>("T")},
                                    {3, &MakeTemplate<TestMonoScript>("S")},
                                    {4, &MakeTemplate<TestMonoScript>("S2")},
                                    {5, &MakeTemplate<TestTexture2D>("unlisted")}}));
    DestroyAllObjects();
    ClearJournal();
    // The IDs come from the file path and local ID, because the templates are already destroyed
    // and the preload has to read the objects again.
    auto id = [&](SInt64 local) { return Manager().GetInstanceIDFromPath(file, local); };
    ResourceManager& manager = Make();
    manager.SetDependencies(Ref(id(1)), {Ref(id(2)), Ref(id(3))});
    manager.SetDependencies(Ref(id(2)), {Ref(id(4)), Ref(id(1)), Ref(id(99))});  // 99: nothing there
    // A lists T before S, so the first pass goes A, T, S2, passes over A and the missing 99, and
    // then reaches S. The second pass wakes T before A, the asset that needs it. Together that
    // gives S2, S, T, A.
    manager.PreloadDependencies(id(1));
    std::vector<std::string> awakes;
    // Entries with the "threaded:" prefix are dropped, so the order compared is that of the
    // awakes.
    for (const std::string& entry : JournalSnapshot())
        if (entry.rfind("threaded:", 0) != 0)
            awakes.push_back(entry);
    // The first pass reaches S2 through T before it comes back to S.
    EXPECT_EQ(awakes, (std::vector<std::string>{"S2:3", "S:3", "T:3", "A:3"}));
    // Lying in the same file is not enough to be loaded: no record names local ID 5.
    EXPECT_EQ(FindLoadedObject(id(5)), nullptr);

    ClearJournal();
    manager.PreloadDependencies(id(5));  // no record: nothing
    EXPECT_TRUE(JournalSnapshot().empty());
}
}
