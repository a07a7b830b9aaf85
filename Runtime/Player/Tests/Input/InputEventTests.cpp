// The input event record: its default and who owns the command name.
#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/Player/Input/InputEvent.h"

TEST(InputEventTest, DefaultIsAnIgnoredEventWithoutCommandName)
{
    const InputEvent event;
    EXPECT_EQ(event.type, InputEvent::kIgnore);
    EXPECT_EQ(event.type, 11);
    EXPECT_EQ(event.GetCommandName(), nullptr);
    // A null name has to stay null through copy and assignment.
    InputEvent copy(event);
    InputEvent assigned;
    assigned = copy;
    EXPECT_EQ(copy.GetCommandName(), nullptr);
    EXPECT_EQ(assigned.GetCommandName(), nullptr);
}

TEST(InputEventTest, CopiesOwnTheirCommandName)
{
    // On the heap, so that it can be deleted while the copies are still in use.
    InputEvent* original = new InputEvent();
    original->type = InputEvent::kMouseDown;
    original->mousePosition[0] = 3.0f;
    original->clickCount = 2;
    original->SetCommandName("Copy");
    InputEvent copy(*original);
    InputEvent assigned;
    assigned = *original;
    EXPECT_NE(copy.GetCommandName(), original->GetCommandName());
    // Copies sharing the pointer would now read freed memory.
    delete original;
    EXPECT_STREQ(copy.GetCommandName(), "Copy");
    EXPECT_STREQ(assigned.GetCommandName(), "Copy");
    EXPECT_EQ(copy.type, InputEvent::kMouseDown);
    EXPECT_EQ(copy.mousePosition[0], 3.0f);
    EXPECT_EQ(assigned.clickCount, 2);

    // Self-assignment: releasing the old name before copying the source would lose the text.
    assigned = assigned;
    EXPECT_STREQ(assigned.GetCommandName(), "Copy");
    // A source without a name also clears the one held before.
    assigned = InputEvent();
    EXPECT_EQ(assigned.GetCommandName(), nullptr);
    EXPECT_EQ(assigned.type, InputEvent::kIgnore);
}
