/*
 * Checks how the tag manager numbers and looks up tags, layers and sorting layers: with its
 * defaults, after a plain stream read and after a safe read guided by a stored type tree. Small
 * records with a Transfer method of their own play the file; they are written to bytes and read
 * into a manager. Load does the plain read, so its record must match the manager's field order.
 * Records with fields left out or laid out differently go through SafeReadStored, which resets the
 * manager first.
 */
#include <gtest/gtest.h>

#include "Runtime/Objects/Tags/TagManager.h"
#include "Runtime/Objects/Tests/Managers/ManagerTestSupport.h"
#include "Runtime/Objects/Tests/Managers/TransferTestSupport.h"
#include "Runtime/Objects/Tests/Tags/SafeReadTestSupport.h"

namespace
{
// TagManager data as a file stores it.
struct StoredTags
{
    // Load passes ReadStream the bytes without a type tree, so the order and types of these fields
    // must match what TagManager reads.
    std::vector<std::string> tags;
    std::vector<std::string> layers = std::vector<std::string>(32);
    std::vector<SortingLayerEntry> sortingLayers;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(tags, "tags", 0x800);
        transfer.Transfer(layers, "layers", 0x800);
        transfer.Transfer(sortingLayers, "m_SortingLayers");
    }
};

class TagManagerTest : public ManagerTest
{
protected:
    // Takes the record by value, so that a temporary such as StoredTags() can be passed although
    // Transfer is not const.
    TagManager& Load(StoredTags stored)
    {
        TagManager& tags = NewManager<TagManager>(kTagManagerSlot);
        ReadStream(WriteStream(stored), tags);
        return tags;
    }
};
}

TEST_F(TagManagerTest, DefaultsHoldTheBuiltInTagsAndLayers)
{
    TagManager& tags = NewManager<TagManager>(kTagManagerSlot);
    EXPECT_EQ(&GetTagManager(), &tags);
    EXPECT_STREQ(tags.GetName(), "TagManager");
    EXPECT_EQ(tags.StringToTag("Untagged"), 0);
    EXPECT_EQ(tags.StringToTag("Player"), 6);
    EXPECT_EQ(tags.StringToTag("GameController"), 7);
    EXPECT_EQ(tags.StringToTag("Enemy"), -1);
    EXPECT_EQ(tags.TagToString(4), "");
    EXPECT_EQ(tags.NameToLayer("Ignore Raycast"), 2);
    EXPECT_EQ(tags.NameToLayer("UI"), 5);
    EXPECT_EQ(tags.NameToLayer("Nothing"), -1);
    EXPECT_EQ(tags.LayerToName(4), "Water");
    EXPECT_EQ(tags.LayerToName(3), "");
    EXPECT_EQ(tags.SortingLayerIDToValue(0), 0);
}

TEST_F(TagManagerTest, LayerIndexOutsideTheLayersIsAnError)
{
    TagManager& tags = NewManager<TagManager>(kTagManagerSlot);
    // 32 and -1 are the nearest indices outside 0 to 31. The capture is made anew for each index,
    // so each must log exactly one message.
    for (int index : {32, -1})
    {
        LogCapture capture;
        EXPECT_EQ(tags.LayerToName(index), "");
        EXPECT_EQ(capture.messages, std::vector<std::string>{"Layer index out of bounds"});
    }
}

TEST_F(TagManagerTest, StoredTagsAreNumberedFrom20000SkippingEmptyNames)
{
    StoredTags stored;
    // Empty entries use up no number: A, at position 1, gets 20000 and B, at position 3, gets
    // 20001.
    stored.tags = {"", "A", "", "B"};
    TagManager& tags = Load(stored);
    EXPECT_EQ(tags.StringToTag("A"), 20000);
    EXPECT_EQ(tags.StringToTag("B"), 20001);
}

TEST_F(TagManagerTest, StoredTagWithABuiltInNameKeepsTheBuiltInNumberAndIsWrittenBack)
{
    StoredTags stored;
    stored.tags = {"Player"};
    LogCapture capture;
    TagManager& tags = Load(stored);
    EXPECT_EQ(capture.messages, std::vector<std::string>{"Default GameObject Tag: Player already registered"});
    EXPECT_EQ(capture.instanceIDs, std::vector<int>{tags.GetInstanceID()});
    EXPECT_EQ(tags.StringToTag("Player"), 6);
    // The name still maps to 6, yet the stored entry also takes 20000, so it is not lost when the
    // manager is written.
    EXPECT_EQ(tags.TagToString(20000), "Player");

    // again is first filled from an empty record, so a Player at 20000 can only come from the
    // bytes of tags. Those are written after again was created, so the earlier manager must still
    // be alive then.
    TagManager& again = Load(StoredTags());
    ReadStream(WriteStream(tags), again);
    EXPECT_EQ(again.TagToString(20000), "Player");
}

TEST_F(TagManagerTest, TagsNumberedAbove30000AreRegisteredButNotWrittenBack)
{
    StoredTags stored;
    for (int i = 0; i < 10002; ++i)
        stored.tags.push_back("T" + std::to_string(i));
    TagManager& tags = Load(stored);
    // The names T0 to T10001 take the numbers 20000 to 30001, so T10000 has the last number that
    // survives writing.
    EXPECT_EQ(tags.StringToTag("T10000"), 30000);
    EXPECT_EQ(tags.StringToTag("T10001"), 30001);

    TagManager& again = Load(StoredTags());
    ReadStream(WriteStream(tags), again);
    EXPECT_EQ(again.StringToTag("T10000"), 30000);
    EXPECT_EQ(again.StringToTag("T10001"), -1);
}

TEST_F(TagManagerTest, UserLayersAreReadAndBuiltInLayersKept)
{
    StoredTags stored;
    stored.layers[0] = "Renamed";
    stored.layers[8] = "Enemies";
    stored.layers[31] = "Last";
    TagManager& tags = Load(stored);
    // Layer 0 is built in and ignores its stored name, which NameToLayer then cannot find; 8 and
    // 31 take theirs.
    EXPECT_EQ(tags.LayerToName(0), "Default");
    EXPECT_EQ(tags.NameToLayer("Enemies"), 8);
    EXPECT_EQ(tags.LayerToName(31), "Last");
    EXPECT_EQ(tags.NameToLayer("Renamed"), -1);
}

TEST_F(TagManagerTest, StoredLayerCountAbove32IsClamped)
{
    StoredTags stored;
    stored.layers.resize(40);
    for (int i = 8; i < 40; ++i)
        stored.layers[i] = "L" + std::to_string(i);
    TagManager& tags = Load(stored);
    // Indices 0 to 31 are kept; the eight names L32 to L39 are dropped and cannot be looked up.
    EXPECT_EQ(tags.LayerToName(31), "L31");
    EXPECT_EQ(tags.NameToLayer("L31"), 31);
    EXPECT_EQ(tags.NameToLayer("L32"), -1);
    EXPECT_EQ(tags.NameToLayer("L39"), -1);
}

TEST_F(TagManagerTest, SortingLayerValuesCountFromTheDefaultLayer)
{
    struct Case
    {
        std::vector<SortingLayerEntry> stored;
        std::vector<std::pair<uint32_t, int>> values;  // identifier -> value
        size_t layerCount;
    };
    // A value is a layer's position minus that of Default: B, Default and F at 0, 1 and 2 give -1,
    // 0 and 1. The unknown identifier 12345 gives 0. The second case stores no Default; one is put
    // ahead of A, so there are two layers and A has value 1.
    const Case cases[] = {
        {{{"B", 7}, {"Default", 0}, {"F", 9}}, {{7, -1}, {0, 0}, {9, 1}, {12345, 0}}, 3},
        {{{"A", 5}}, {{5, 1}, {0, 0}}, 2},
    };
    for (const Case& c : cases)
    {
        StoredTags stored;
        stored.sortingLayers = c.stored;
        TagManager& tags = Load(stored);
        ASSERT_EQ(tags.GetSortingLayers().size(), c.layerCount);
        for (auto [id, value] : c.values)
            EXPECT_EQ(tags.SortingLayerIDToValue(id), value) << id;
    }
    StoredTags stored;
    stored.sortingLayers = cases[0].stored;
    TagManager& tags = Load(stored);
    // SortingLayerIDToValue gives 0 for the default layer and for an unknown identifier alike;
    // IsSortingLayerIDValid tells them apart.
    EXPECT_TRUE(tags.IsSortingLayerIDValid(9));
    EXPECT_TRUE(tags.IsSortingLayerIDValid(0));
    EXPECT_FALSE(tags.IsSortingLayerIDValid(12345));
    EXPECT_EQ(tags.GetSortingLayers()[1].name, "Default");
}

namespace
{
// TagManager data of another layout: version 1 kept each layer in a field of
// its own ("Builtin Layer %d", "User Layer %d"); any of the fields may be
// missing from what was stored.
struct OlderStoredTags
{
    int version = 2;
    // A cleared flag leaves its field out of both the type tree and the bytes, which is not the
    // same as storing an empty list.
    bool hasTags = false, hasLayers = false, hasSortingLayers = false;
    std::vector<std::string> tags;
    std::vector<std::string> layers = std::vector<std::string>(32);
    std::vector<std::pair<std::string, std::string>> layerFields;  // field name, layer name
    std::vector<SortingLayerEntry> sortingLayers;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(version);
        if (hasTags)
            transfer.Transfer(tags, "tags", 0x800);
        if (hasLayers)
            transfer.Transfer(layers, "layers", 0x800);
        for (auto& [field, name] : layerFields)
            transfer.Transfer(name, field.c_str());
        if (hasSortingLayers)
            transfer.Transfer(sortingLayers, "m_SortingLayers");
    }
};
}

TEST_F(TagManagerTest, SafeReaderTakesOnlyTheStoredParts)
{
    struct Case
    {
        const char* what;
        OlderStoredTags stored;
        std::vector<std::pair<int, std::string>> layerNames;  // index -> expected name
        int layerOfEmptyName;  // an empty layer name is registered only when layers were stored
        size_t sortingLayerCount;
    };
    OlderStoredTags version1;
    version1.version = 1;
    version1.hasTags = true;
    version1.tags = {"Enemy"};
    version1.layerFields = {{"Builtin Layer 0", "Renamed"}, {"User Layer 8", "Ground"},
                            {"User Layer 12", "Props"}, {"User Layer 31", "Last"}};
    OlderStoredTags withoutSortingLayers;
    withoutSortingLayers.hasTags = withoutSortingLayers.hasLayers = true;
    withoutSortingLayers.tags = {"Enemy"};
    withoutSortingLayers.layers[8] = "Ground";
    OlderStoredTags nothingStored;
    OlderStoredTags onlySortingLayers;
    onlySortingLayers.hasSortingLayers = true;
    onlySortingLayers.sortingLayers = {{"Back", 3}, {"Default", 0}};

    // In the second case the empty name is found at 9, because 8 is Ground; the unnamed built-in
    // layer 3 is not registered. The default sorting layer exists even when none was stored, hence
    // the counts of 1.
    const Case cases[] = {
        {"version 1 layer fields", version1, {{0, "Default"}, {8, "Ground"}, {9, ""}, {12, "Props"}, {31, "Last"}}, -1, 1},
        {"version 2 without sorting layers", withoutSortingLayers, {{8, "Ground"}, {9, ""}}, 9, 1},
        {"nothing stored", nothingStored, {{0, "Default"}, {8, ""}}, -1, 1},
        {"only sorting layers", onlySortingLayers, {{5, "UI"}, {8, ""}}, -1, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The record is copied because SafeReadStored takes a non-const reference and the case is
        // constant.
        OlderStoredTags stored = c.stored;
        TagManager& tags = NewManager<TagManager>(kTagManagerSlot);
        SafeReadStored(stored, tags);
        for (const auto& [index, name] : c.layerNames)
            EXPECT_EQ(tags.LayerToName(index), name) << index;
        EXPECT_EQ(tags.NameToLayer(""), c.layerOfEmptyName);
        EXPECT_EQ(tags.NameToLayer("Renamed"), -1);
        EXPECT_EQ(tags.StringToTag("Enemy"), stored.hasTags ? 20000 : -1);
        EXPECT_EQ(tags.StringToTag("Player"), 6);
        ASSERT_EQ(tags.GetSortingLayers().size(), c.sortingLayerCount);
        EXPECT_EQ(tags.SortingLayerIDToValue(0), 0);
    }
    // Back is stored just before Default, so its identifier 3 gets the value 0 - 1 = -1.
    TagManager& tags = NewManager<TagManager>(kTagManagerSlot);
    SafeReadStored(onlySortingLayers, tags);
    EXPECT_EQ(tags.SortingLayerIDToValue(3), -1);
}

TEST_F(TagManagerTest, SortingLayerEntriesAreAlignedAfterTheNameAndTheEntry)
{
    TagManager& tags = NewManager<TagManager>(kTagManagerSlot);
    const std::string entry = "m_SortingLayers.Array.data";
    EXPECT_EQ(FindRunningField(tags, entry + ".uniqueID").type, "unsigned int");
    // A path that is not found gives metaFlags 0, so a renamed field fails here instead of
    // passing.
    for (const char* aligned : {".name", ".uniqueID"})
        EXPECT_TRUE(FindRunningField(tags, entry + aligned).metaFlags & kAlignBytesFlag) << aligned;
}
