/*
 * Checks the archive format by writing block folders by hand and loading them, and by saving a
 * block and reading it back. Each event is one line, with its flags in parentheses in front when
 * they are not 0, and the session header has a file of its own. LoadBlock reads through a buffer
 * the caller supplies, so lines that cross a buffer boundary are covered too.
 */
#include <utility>

#include "Runtime/CloudWebServices/Tests/CloudTestSupport.h"
#include "Runtime/Files/Paths/PathNameUtility.h"

namespace
{
using namespace cloud_test;
using CloudEventArchiveTest = CloudTest;

// A JSON text of exactly `length` bytes.
std::string JsonOfLength(size_t length, char fill)
{
    // The fixed characters take 8 bytes, six before the fill and two after it; length must be at
    // least 8, as the unsigned subtraction would wrap.
    return "{\"p\":\"" + std::string(length - 8, fill) + "\"}";
}

TEST_F(CloudEventArchiveTest, LoadBlockReadsEveryLineThroughTheBuffer)
{
    constexpr size_t kBufferSize = 2048;
    // With its line end this line fills 2041 of the 2048 buffer bytes, so the 100 bytes of the
    // next one begin in the first read and end in a later one.
    const std::string first = JsonOfLength(2040, 'a');
    const std::string across = JsonOfLength(100, 'b'); // starts at 2041, ends past 2048
    struct Case
    {
        const char* name;
        std::string events, session;
        bool loaded;
        std::vector<std::pair<std::string, uint32_t>> expected;
    };
    const Case cases[] = {
        {"a flags prefix that is no number is text", "(x)abc\n", "{}", true, {{"(x)abc", 0}}},
        {"a prefix alone gives an empty text", "(5)\n", "{}", true, {{"", 5}}},
        {"plain and flagged lines", "{\"a\":1}\n(1){\"b\":2}\n", "{}", true, {{"{\"a\":1}", 0}, {"{\"b\":2}", 1}}},
        {"a line split across two reads", first + "\n" + across + "\n", "{}", true, {{first, 0}, {across, 0}}},
        {"a torn last line without a line end is dropped", "{\"a\":1}\n{\"b\":", "{}", true, {{"{\"a\":1}", 0}}},
        {"empty lines give no event", "\n\n{\"a\":1}\n", "{}", true, {{"{\"a\":1}", 0}}},
        {"events without a session", "{\"a\":1}\n", "", true, {{"{\"a\":1}", 0}}},
        {"a session without events", "", "{}", true, {}},
        {"both files empty", "", "", false, {}},
    };
    std::vector<char> buffer(kBufferSize);
    int index = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The running index gives every case a folder of its own, as the folders of earlier cases
        // stay in the archive.
        const std::string name = "1500000000000" + std::to_string(10 + index++) + ".00000000";
        WriteArchivedFolder(name, c.events, c.session);
        CloudEventBlock block;
        block.archiveDir = ArchiveDir();
        // Set beforehand to show who clears it: a successful load leaves the block clean, a failed
        // one does not touch the flag.
        block.dirty = true;
        EXPECT_EQ(LoadBlock(block, name, buffer.data(), buffer.size()), c.loaded);
        EXPECT_EQ(block.name, name);
        ASSERT_EQ(block.events.size(), c.expected.size());
        for (size_t i = 0; i < c.expected.size(); ++i)
        {
            EXPECT_EQ(block.events[i]->text, c.expected[i].first);
            EXPECT_EQ(block.events[i]->flags, c.expected[i].second);
        }
        EXPECT_EQ(block.sessionHeader, c.session);
        EXPECT_EQ(block.dirty, !c.loaded);
    }
}

TEST_F(CloudEventArchiveTest, AMissingFolderDoesNotLoad)
{
    CloudEventBlock block;
    block.archiveDir = ArchiveDir();
    char buffer[16];
    EXPECT_FALSE(LoadBlock(block, "1.00000000", buffer, sizeof buffer));
}

TEST_F(CloudEventArchiveTest, SaveReplacesTheWholeContentAndReadsBackEqual)
{
    CloudEventBlock block;
    block.archiveDir = ArchiveDir();
    block.sessionHeader = "{\"session\":1}";
    block.Append(CloudServiceEvent::Create("{\"a\":1}", 0));
    block.Append(CloudServiceEvent::Create("{\"b\":2}", kCloudEventSendImmediately));
    block.Append(CloudServiceEvent::Create("{\"c\":3}", 6));
    block.dirty = true;
    ASSERT_TRUE(SaveBlock(block));
    EXPECT_FALSE(block.dirty);
    const std::string folder = AppendPathComponent(ArchiveDir(), block.name);
    // Flags of 0 are written without a prefix, other values in decimal.
    EXPECT_EQ(ReadText(AppendPathComponent(folder, kEventsFileName)), "{\"a\":1}\n(1){\"b\":2}\n(6){\"c\":3}\n");
    EXPECT_EQ(ReadText(AppendPathComponent(folder, kSessionFileName)), "{\"session\":1}");

    CloudEventBlock loaded;
    loaded.archiveDir = ArchiveDir();
    char buffer[2048];
    ASSERT_TRUE(LoadBlock(loaded, block.name, buffer, sizeof buffer));
    ASSERT_EQ(loaded.events.size(), 3u);
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(loaded.events[i]->text, block.events[i]->text);
        EXPECT_EQ(loaded.events[i]->flags, block.events[i]->flags);
    }
    // The count is rebuilt from the loaded flags. Of 0, 1 and 6 only the 1 counts; 6 does not
    // contain that bit.
    EXPECT_EQ(loaded.sendNowCount, 1);

    // Saved again with fewer events, the file holds those only.
    EXPECT_EQ(block.RemoveFirst(2), 2u);
    EXPECT_EQ(block.sendNowCount, 0);
    ASSERT_TRUE(SaveBlock(block));
    EXPECT_EQ(ReadText(AppendPathComponent(folder, kEventsFileName)), "(6){\"c\":3}\n");
}
}
