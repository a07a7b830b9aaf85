/*
 * Runs short scripts through ParseEventScript and checks the result flag, then the events or the
 * error text it fills in. One table covers which lines count as events and which are refused; the
 * checks after it and the second test look at the command and the argument strings stored for an
 * event. A script holds one event per line, and a refused line makes the whole script fail.
 */
#include <gtest/gtest.h>

#include "Classes/App/HostSession.h"

TEST(HostSession, EventScripts)
{
    // The rotate rows fix its range: 1, 3 and 4 pass, while 0, 5, -1, 3x and 2147483648, one past
    // the largest 32-bit int, are refused.
    struct Case
    {
        const char* text;
        bool valid;
        // Counts events, not lines: the first script has five lines, but the blank one and the
        // comment add nothing, so 3 are expected.
        size_t events;
        const char* error;
    } cases[] = {
        {"frames 2\nresign\n\n# a comment\nactivate   # back\n", true, 3, ""},
        {"touch 1 began 10 20\ntouch 1 ended 10 20\nrotate 3\nback\n", true, 4, ""},
        {"back twice\n", false, 0, "line 1 is not an event: back twice"},
        {"keyboard 0 400 320 80\nkeyboard hide\nscreen connect 640x480@1\nscreen disconnect\n", true, 4, ""},
        {"url kyvex://open?id=1 com.example.source\nbackground\nforeground\nmemory-warning\n", true, 4, ""},
        {"frames 1\nfly away\n", false, 0, "line 2 is not an event: fly away"},
        {"touch 1 hovered 10 20\n", false, 0, "line 1 is not an event: touch 1 hovered 10 20"},
        {"resign now\n", false, 0, "line 1 is not an event: resign now"},
        {"type 12ab\ntype two words\nkeyboard done\nkeyboard cancel\n", true, 4, ""},
        {"type\n", false, 0, "line 1 is not an event: type"},
        {"keyboard close\n", false, 0, "line 1 is not an event: keyboard close"},
        {"rotate 1\nrotate 4\n", true, 2, ""},
        {"frames 1\nrotate 5\n", false, 0, "line 2 is not an event: rotate 5"},
        {"rotate 0\n", false, 0, "line 1 is not an event: rotate 0"},
        {"rotate -1\n", false, 0, "line 1 is not an event: rotate -1"},
        {"rotate 2147483648\n", false, 0, "line 1 is not an event: rotate 2147483648"},
        {"rotate 3x\n", false, 0, "line 1 is not an event: rotate 3x"},
        // Counts, fingers and coordinates are numbers: a typo is an error, not a 0.
        {"frames 0\ntouch 0 began -4.5 1e3\nkeyboard -1 0.5 320 80\n", true, 3, ""},
        {"frames two\n", false, 0, "line 1 is not an event: frames two"},
        {"frames 2.5\n", false, 0, "line 1 is not an event: frames 2.5"},
        {"frames -1\n", false, 0, "line 1 is not an event: frames -1"},
        {"touch 0 began 10 2O\n", false, 0, "line 1 is not an event: touch 0 began 10 2O"},
        {"touch 0 began x 20\n", false, 0, "line 1 is not an event: touch 0 began x 20"},
        {"touch 0 began nan 20\n", false, 0, "line 1 is not an event: touch 0 began nan 20"},
        {"touch one began 10 20\n", false, 0, "line 1 is not an event: touch one began 10 20"},
        {"touch -1 began 10 20\n", false, 0, "line 1 is not an event: touch -1 began 10 20"},
        {"keyboard 0 400 320 tall\n", false, 0, "line 1 is not an event: keyboard 0 400 320 tall"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        std::vector<HostEvent> events;
        std::string error;
        EXPECT_EQ(ParseEventScript(c.text, events, error), c.valid);
        // After a refusal the message is compared and the events column is not read.
        if (c.valid)
            EXPECT_EQ(events.size(), c.events);
        else
            EXPECT_EQ(error, c.error);
    }
    std::vector<HostEvent> events;
    std::string error;
    ASSERT_TRUE(ParseEventScript("touch 2 moved 5.5 6\n", events, error));
    EXPECT_EQ(events[0].command, "touch");
    EXPECT_EQ(events[0].arguments, (std::vector<std::string>{"2", "moved", "5.5", "6"}));
}

TEST(HostSession, TypedTextKeepsTheSpacesBetweenItsWords)
{
    std::vector<HostEvent> events;
    std::string error;
    // Spaces after the command, trailing spaces and the carriage return go, while the double space
    // and the tab between words stay in one argument.
    ASSERT_TRUE(ParseEventScript("type   two  spaces\tand a tab  \r\ntype x # a comment\n", events, error));
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].arguments, (std::vector<std::string>{"two  spaces\tand a tab"}));
    EXPECT_EQ(events[1].arguments, (std::vector<std::string>{"x"}));
}
