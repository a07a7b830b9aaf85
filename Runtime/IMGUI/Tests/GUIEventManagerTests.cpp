// The GUI event queue: what it drops, pops and erases, and the event copies
// it keeps.
#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/IMGUI/GUIEventManager.h"

namespace
{
// Leaves every field but the type and the horizontal mouse position at its default. The tests use
// x as a label, so the numbers 1, 2, 3 tell otherwise equal events apart.
InputEvent EventOfType(int64_t type, float x = 0.0f)
{
    InputEvent event;
    event.type = type;
    event.mousePosition[0] = x;
    return event;
}

// Reads the queue by index without popping, so a check leaves its contents alone. Index 0 is the
// oldest event, the one the next pop takes.
std::vector<float> QueuedPositions(const GUIEventManager& queue)
{
    std::vector<float> xs;
    for (size_t i = 0; i < queue.GetEventCount(); ++i)
        xs.push_back(queue.GetEventAt(i).mousePosition[0]);
    return xs;
}
}

TEST(GUIEventManager, DropsIgnoredAndPointerOnlyEvents)
{
    GUIEventManager queue;
    for (int64_t type : {11, 16})
        queue.QueueEvent(EventOfType(type));
    EXPECT_EQ(queue.GetEventCount(), 0u);
    // An accepted event after the two dropped ones shows that the zero count above comes from
    // their types, not from a queue that takes nothing.
    queue.QueueEvent(EventOfType(InputEvent::kMouseDown));
    EXPECT_EQ(queue.GetEventCount(), 1u);
}

TEST(GUIEventManager, PopFromEmptyIsFalseAndLeavesTheTargetUntouched)
{
    GUIEventManager queue;
    InputEvent out = EventOfType(InputEvent::kKeyDown, 42.0f);
    // A string beside the plain fields makes the check cover the part of an event that is copied
    // separately.
    out.SetCommandName("Copy");
    EXPECT_FALSE(queue.PopEvent(out));
    EXPECT_EQ(out.type, InputEvent::kKeyDown);
    EXPECT_EQ(out.mousePosition[0], 42.0f);
    EXPECT_STREQ(out.GetCommandName(), "Copy");
}

TEST(GUIEventManager, PopsOldestFirst)
{
    GUIEventManager queue;
    queue.QueueEvent(EventOfType(InputEvent::kMouseDown, 1.0f));
    queue.QueueEvent(EventOfType(InputEvent::kMouseUp, 2.0f));
    InputEvent out;
    ASSERT_TRUE(queue.PopEvent(out));
    EXPECT_EQ(out.type, InputEvent::kMouseDown);
    EXPECT_EQ(QueuedPositions(queue), (std::vector<float>{2.0f}));
}

TEST(GUIEventManager, ErasingKeepsTheOrderOfTheRest)
{
    struct Case
    {
        const char* name;
        size_t index;
        std::vector<float> left;
    };
    // Each case starts again from 1, 2, 3, 4. Erasing index 2 removes the value 3 and leaves 1, 2,
    // 4, so the later event moves down one place.
    for (const Case& c : {Case{"first", 0, {2, 3, 4}}, Case{"middle", 2, {1, 2, 4}}, Case{"last", 3, {1, 2, 3}}})
    {
        GUIEventManager queue;
        for (float x : {1.0f, 2.0f, 3.0f, 4.0f})
            queue.QueueEvent(EventOfType(InputEvent::kMouseDown, x));
        queue.EraseEventAt(c.index);
        EXPECT_EQ(QueuedPositions(queue), c.left) << c.name;
    }
}

TEST(GUIEventManager, ErasingByTagFindsTheEventAfterOthersWerePopped)
{
    GUIEventManager queue;
    for (float x : {1.0f, 2.0f, 3.0f})
        queue.QueueEvent(EventOfType(InputEvent::kMouseDown, x));
    // The tag is taken while the event is at index 2. The pop below moves it to index 1, where the
    // old index would be out of range but the tag still finds it.
    const GUIEventManager::EventTag third = queue.GetTagAt(2);
    InputEvent popped;
    queue.PopEvent(popped);
    queue.EraseEventWithTag(third);
    EXPECT_EQ(QueuedPositions(queue), (std::vector<float>{2.0f}));
    queue.EraseEventWithTag(third);  // gone already: nothing happens
    EXPECT_EQ(queue.GetEventCount(), 1u);
}

TEST(GUIEventManager, ClearEmptiesTheQueue)
{
    GUIEventManager queue;
    queue.QueueEvent(EventOfType(InputEvent::kMouseDown));
    queue.Clear();
    EXPECT_EQ(queue.GetEventCount(), 0u);
}

TEST(InputEvent, ACopyOwnsItsCommandName)
{
    InputEvent original = EventOfType(InputEvent::kKeyDown);
    original.SetCommandName("Paste");
    GUIEventManager queue;
    queue.QueueEvent(original);
    {
        // The copy dies at the end of this inner block. If it shared its string with the original,
        // the text check after the block would read memory already given up.
        InputEvent copy = original;
        // This compares the two pointers, while the next line compares the characters: equal text
        // in separate storage.
        EXPECT_NE(copy.GetCommandName(), original.GetCommandName());
        EXPECT_STREQ(copy.GetCommandName(), "Paste");
    }
    EXPECT_STREQ(original.GetCommandName(), "Paste");
    // Renaming the original after it was queued must not reach the queued event, which keeps the
    // name it had when QueueEvent was called.
    original.SetCommandName("Cut");
    EXPECT_STREQ(queue.GetEventAt(0).GetCommandName(), "Paste");
    InputEvent popped;
    ASSERT_TRUE(queue.PopEvent(popped));
    EXPECT_STREQ(popped.GetCommandName(), "Paste");
}
