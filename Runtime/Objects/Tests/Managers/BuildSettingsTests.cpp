// The build settings: their stored layout byte for byte and node for node,
// the level files and scene names rebuilt on awake, the hash maps and their
// lookups, and stored data that lies about its counts or its order.
#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/Foundation/Strings/NumericVersion.h"
#include "Runtime/Objects/Managers/BuildSettings.h"
#include "Runtime/Objects/Tests/Managers/ManagerTestSupport.h"
#include "Runtime/Objects/Tests/Managers/TransferTestSupport.h"
#include "Runtime/Objects/Tests/Tags/SafeReadTestSupport.h"
#include "Runtime/Serialize/SerializeLog.h"

namespace
{
// Make puts the settings into the manager slot, while MakeLoose names no slot, so one test can
// hold several loose instances at once, such as one that is written and one that reads the result.
class BuildSettingsTest : public ManagerTest
{
protected:
    BuildSettings& Make() { return NewManager<BuildSettings>(kBuildSettingsSlot); }
    BuildSettings& MakeLoose() { return New<BuildSettings>(); }
};

// Bytes 0 and 8 are the first bytes of the two eight-byte halves, so HashOf(2, 3) shows a loss or
// mix-up of either half. A comparison only works because the default hash leaves the remaining
// bytes zero.
Hash128 HashOf(UInt8 first, UInt8 ninth = 0)
{
    Hash128 hash;
    hash.bytes()[0] = first;
    hash.bytes()[8] = ninth;
    return hash;
}

// The nodes of a "string" field named `name` at `depth`.
void AddStringNodes(std::vector<std::string>& lines, int depth, const std::string& name, const char* extra = "")
{
    const std::string indent(depth * 2, ' ');
    // Two spaces stand for one level of depth. A size of -1 marks a node whose length depends on
    // its content; the other nodes give their size in bytes.
    lines.push_back(indent + name + " string -1 align" + extra);
    lines.push_back(indent + "  Array Array -1 0x1");
    lines.push_back(indent + "    size int 4 0x1");
    lines.push_back(indent + "    data char 1 0x1");
}

void AddHashNodes(std::vector<std::string>& lines, int depth, const std::string& name)
{
    // A hash is described as sixteen single bytes, not as wider words, which is why swapping the
    // byte order leaves it unchanged.
    const std::string indent(depth * 2, ' ');
    lines.push_back(indent + name + " Hash128 16");
    for (int i = 0; i < 16; ++i)
        lines.push_back(indent + "  bytes[" + std::to_string(i) + "] UInt8 1");
}

void AddArrayHead(std::vector<std::string>& lines, int depth, const std::string& name, const char* type)
{
    // The head stops after the size node. The caller must add the element's nodes itself, at depth
    // + 2, beside "size".
    const std::string indent(depth * 2, ' ');
    lines.push_back(indent + name + " " + type + " -1");
    lines.push_back(indent + "  Array Array -1");
    lines.push_back(indent + "    size int 4");
}
}

TEST_F(BuildSettingsTest, VersionOnlyRecordStreamsTo52BytesInBothByteOrders)
{
    BuildSettings& build = MakeLoose();
    build.m_Version = "5.2.1f1";
    std::vector<UInt8> bytes = WriteStream(build);
    // In stored order: scene count, plugin count, sixteen flags, version, length of the reserved
    // text, then the counts of class hashes, script hashes and graphics APIs. The version takes 12
    // bytes: 4 for the length, 7 characters and 1 of padding.
    ASSERT_EQ(bytes.size(), 52u); // 4 + 4 + 16 + 12 + 4 + 4 + 4 + 4
    // These are the values a new object starts with: entries 0, 7 to 9 and 11 to 13 are set, in
    // the order the type tree test lists the names.
    const UInt8 flags[16] = {1, 0, 0, 0, 0, 0, 0, 1, 1, 1, 0, 1, 1, 1, 0, 0};
    EXPECT_EQ(std::memcmp(bytes.data() + 8, flags, 16), 0);
    // The version starts at 4 + 4 + 16 = 24 with its length, and its text fills bytes 28 to 34
    // without a terminator.
    EXPECT_EQ(bytes[24], 7);
    EXPECT_EQ(std::string(bytes.begin() + 28, bytes.begin() + 35), "5.2.1f1");

    // Swapped: every 32-bit number reversed, single bytes as they are.
    build.m_RuntimeClassHashes[-3] = HashOf(9);
    // With an entry in each map and list, the swapped read has to get through elements as well as
    // counts.
    build.m_ScriptHashes[HashOf(1)] = HashOf(2, 3);
    build.m_GraphicsAPIs = {16, 8};
    build.m_Scenes = {"A.lvl"};
    build.usesOnMouseEvents = false;
    std::vector<UInt8> swapped = WriteStream<BuildSettings, true>(build);
    BuildSettings& read = MakeLoose();
    // The returned position must equal the size, so a field read too short or too long fails here.
    // Writing both objects again in native order then compares all stored fields in one step.
    EXPECT_EQ(ReadStream<true>(swapped, read), swapped.size());
    EXPECT_EQ(WriteStream(read), WriteStream(build));
    // A count of 1 is stored as 00 00 00 01, so the set byte is the fourth.
    EXPECT_EQ(swapped[3], 1);  // the scene count, big-endian
    EXPECT_EQ(read.m_Version, "5.2.1f1");
    EXPECT_FALSE(read.usesOnMouseEvents);
    EXPECT_EQ(read.GetRuntimeClassHash(-3), HashOf(9));
}

TEST_F(BuildSettingsTest, TypeTreeMatchesTheStoredLayoutNodeForNode)
{
    std::vector<std::string> expected = {"Base BuildSettings -1"};
    for (const char* list : {"scenes", "preloadedPlugins"})
    {
        AddArrayHead(expected, 1, list, "vector");
        // The list is at depth 1 and its Array at 2, which puts size and data at 3.
        AddStringNodes(expected, 3, "data");
    }
    const char* flags[] = {"hasRenderTexture", "reservedFlag2", "reservedFlag3", "reservedFlag4",
                           "reservedFlag5", "isEmbedded", "reservedFlag7", "hasShadows",
                           "hasSoftShadows", "hasLocalLightShadows", "reservedFlag11", "enableDynamicBatching",
                           "isDebugBuild", "usesOnMouseEvents", "reservedFlag15", "hasClusterRendering"};
    for (const char* flag : flags)
        expected.push_back(std::string("  ") + flag + " bool 1");
    // Only the last of the sixteen flags aligns. Aligning after each one would spread the block,
    // which the 52-byte stream stores as 16 adjacent bytes.
    expected.back() += " align";
    AddStringNodes(expected, 1, "m_Version");
    AddStringNodes(expected, 1, "reservedText");
    AddArrayHead(expected, 1, "runtimeClassHashes", "map");
    // A pair's size is the sum of its halves: 4 + 16 = 20 for a class ID and a hash, and 16 + 16 =
    // 32 for two hashes.
    expected.push_back("      data pair 20");
    expected.push_back("        first int 4");
    AddHashNodes(expected, 4, "second");
    AddArrayHead(expected, 1, "scriptHashes", "map");
    expected.push_back("      data pair 32");
    AddHashNodes(expected, 4, "first");
    AddHashNodes(expected, 4, "second");
    AddArrayHead(expected, 1, "m_GraphicsAPIs", "vector");
    expected.push_back("      data int 4");

    TypeTree tree;
    MakeLoose().BuildTypeTree(tree, 0);
    EXPECT_EQ(DescribeTypeTree(tree), expected);
    EXPECT_EQ(tree.Root().GetNode().m_Version, 2);
}

TEST_F(BuildSettingsTest, AwakeBuildsLevelFilesAndNumericVersion)
{
    BuildSettings& empty = MakeLoose();
    empty.m_Version = "5.2.1f1";
    // Assigning the version text does not touch the numeric version, which keeps its initial value
    // until AwakeAfterLoad derives it again.
    EXPECT_EQ(empty.m_NumericVersion, GetNumericVersion("1.6.0"));
    empty.AwakeAfterLoad(0);
    EXPECT_EQ(empty.m_NumericVersion, GetNumericVersion("5.2.1f1"));
    // An empty scene list still yields one level, with an empty scene name that can be looked up
    // as index 0.
    ASSERT_EQ(empty.GetLevelCount(), 1);
    EXPECT_EQ(empty.GetLevelPathName(0), "mainData");
    EXPECT_EQ(empty.GetSceneName(0), "");
    EXPECT_EQ(empty.GetSceneIndexByName(""), 0);

    BuildSettings& three = MakeLoose();
    three.m_Scenes = {"Levels/A.lvl", "Levels/Sub/B.lvl", "C", "Other/c.lvl"};
    three.AwakeAfterLoad(0);
    // The first scene has a file name of its own, so scene i above 0 lives in "level" followed by
    // i - 1: scene 3 is "level2".
    const char* files[] = {"mainData", "level0", "level1", "level2"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(three.GetLevelPathName(i), files[i]);
    // Scene names drop the folder and the extension, and the look-up ignores case, so "b" finds
    // Levels/Sub/B.lvl.
    EXPECT_EQ(three.GetSceneIndexByName("b"), 1);
    EXPECT_EQ(three.GetSceneIndexByName("c"), 2); // "c" of Other/c.lvl too: the lower index wins
    EXPECT_EQ(three.GetSceneIndexByName("D"), -1);
    EXPECT_EQ(three.GetSceneName(1), "B");
    // An index outside 0 to 3 gives an empty string on either side of the range.
    EXPECT_EQ(three.GetLevelPathName(-1), "");
    EXPECT_EQ(three.GetLevelPathName(4), "");
    EXPECT_EQ(three.GetSceneName(4), "");
}

TEST_F(BuildSettingsTest, HashMapsSortAndLookUp)
{
    BuildSettings& build = MakeLoose();
    Hash128 low, high;
    low.bytes()[0] = 0x01;          // 0x00..01 as a little-endian word
    // With its first eight bytes at 0xFF this word is the largest unsigned value. Compared as a
    // signed word it would be -1 and sort before low.
    for (int i = 0; i < 8; ++i)
        high.bytes()[i] = 0xFF;
    // The larger key goes in first, so the stored order checked below cannot come from the order
    // of insertion.
    build.m_ScriptHashes[high] = HashOf(7);
    build.m_ScriptHashes[low] = HashOf(6);
    build.m_RuntimeClassHashes = {{-5, HashOf(1)}, {4, HashOf(2)}, {114, HashOf(3)}};

    std::vector<UInt8> bytes = WriteStream(build);
    BuildSettings& read = MakeLoose();
    ReadStream(bytes, read);
    // The first stored script key is the 0x00..01 one.
    const size_t scriptMap = 4 + 4 + 16 + 12 + 4 + 4 + 3 * 20;
    // scriptMap is 104, the place of the script map's count. The first key follows at 108 and the
    // second at 140, since an entry of two hashes takes 32 bytes.
    EXPECT_EQ(bytes[scriptMap + 4], 0x01);
    EXPECT_EQ(bytes[scriptMap + 4 + 32], 0xFF);

    // The IDs cover each stored key, one below the first, one above the last and a gap between
    // two; an absent key answers with the zero hash.
    struct Case { int classID; UInt8 expected; } cases[] = {{-6, 0}, {-5, 1}, {0, 0}, {4, 2}, {114, 3}, {115, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(read.GetRuntimeClassHash(c.classID), c.expected ? HashOf(c.expected) : Hash128()) << c.classID;
    EXPECT_EQ(read.GetScriptHash(high), HashOf(7));
    EXPECT_EQ(read.GetScriptHash(low), HashOf(6));
    EXPECT_EQ(read.GetScriptHash(Hash128()), Hash128());
}

TEST_F(BuildSettingsTest, MapsStoredOutOfOrderAnswerLookupsRight)
{
    BuildSettings& build = MakeLoose();
    build.m_RuntimeClassHashes = {{1, HashOf(1)}, {20, HashOf(2)}, {300, HashOf(3)}};
    std::vector<UInt8> bytes = WriteStream(build);
    // Store the entries as 300, 20, 1.
    const size_t first = 4 + 4 + 16 + 12 + 4 + 4;
    // The entries are copied aside first, because the loop overwrites the first one before it
    // needs it again for the last place.
    std::vector<UInt8> entries(bytes.begin() + first, bytes.begin() + first + 60);
    for (int i = 0; i < 3; ++i)
        std::memcpy(bytes.data() + first + i * 20, entries.data() + (2 - i) * 20, 20);

    BuildSettings& read = MakeLoose();
    ReadStream(bytes, read);
    // A binary search over 300, 20, 1 as stored would miss both 1 and 300, so these look-ups only
    // succeed if the read restores the order.
    EXPECT_EQ(read.GetRuntimeClassHash(1), HashOf(1));
    EXPECT_EQ(read.GetRuntimeClassHash(20), HashOf(2));
    EXPECT_EQ(read.GetRuntimeClassHash(300), HashOf(3));
}

TEST_F(BuildSettingsTest, HostileCountsFailTheReadWithoutAllocating)
{
    BuildSettings& build = MakeLoose();
    build.m_RuntimeClassHashes = {{1, HashOf(1)}};
    const std::vector<UInt8> good = WriteStream(build);
    // Offset 0 is the scene count. Offset 40 is the count of class hashes: 4 + 4 + 16 + 12 for the
    // version + 4 for the reserved text.
    struct Case { const char* what; size_t offset; } cases[] = {{"scenes", 0}, {"runtimeClassHashes", 40}};
    for (const Case& c : cases)
    {
        std::vector<UInt8> bytes = good;
        // The value stays positive as a signed int, so a test for negative counts alone would let
        // it pass.
        const UInt32 huge = 0x7FFFFFF0;
        std::memcpy(bytes.data() + c.offset, &huge, 4);
        SerializeMessages messages;
        BuildSettings& read = MakeLoose();
        ReadStream(bytes, read);
        ASSERT_FALSE(messages.texts.empty()) << c.what;
        EXPECT_NE(messages.texts[0].find("is corrupted!"), std::string::npos) << c.what;
        EXPECT_LE(read.m_Scenes.size(), 1u) << c.what;
        if (c.offset == 40)
        {
            EXPECT_TRUE(read.m_RuntimeClassHashes.empty());
        }
    }

    // The safe reader bounds the counts the same way.
    std::vector<UInt8> bytes = good;
    const UInt32 huge = 0x7FFFFFF0;
    std::memcpy(bytes.data() + 40, &huge, 4);
    TypeTree tree;
    // The tree describes the layout and not the number of entries, so it fits the altered bytes
    // too.
    build.BuildTypeTree(tree, 0);
    SerializeMessages messages;
    BuildSettings& read = MakeLoose();
    SafeReadObject(tree, bytes, read);
    EXPECT_FALSE(messages.texts.empty());
    EXPECT_TRUE(read.m_RuntimeClassHashes.empty());
}

TEST_F(BuildSettingsTest, SafeReadKeepsResetValuesOfMissingFields)
{
    BuildSettings& build = MakeLoose();
    build.m_Scenes = {"X.lvl"};
    build.m_Version = "5.2.1f1";
    build.m_RuntimeClassHashes[7] = HashOf(5);
    TypeTree tree;
    build.BuildTypeTree(tree, 0);
    const std::vector<UInt8> bytes = WriteStream(build);

    BuildSettings& read = MakeLoose();
    SafeReadObject(tree, bytes, read);
    EXPECT_EQ(read.m_Scenes, build.m_Scenes);
    EXPECT_EQ(read.m_Version, "5.2.1f1");
    EXPECT_EQ(read.GetRuntimeClassHash(7), HashOf(5));
    EXPECT_EQ(read.m_NumericVersion, GetNumericVersion("1.6.0")); // only awake refreshes it
}
