#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Foundation/Containers/InPlaceStack.h"

// Pushes and appends past the in-place room move the entries to the heap in
// order; popping back below it keeps them; the stack reads the same at
// every size as a plain vector given the same operations.
TEST(InPlaceStack, KeepsItsEntriesInOrderAcrossTheMoveToTheHeap)
{
    InPlaceStack<int, 4> stack;
    std::vector<int> expected;
    const int appended[] = {100, 101, 102, 103, 104, 105, 106};
    for (int round = 0; round < 3; ++round)
    {
        for (int i = 0; i < 3; ++i)
        {
            stack.push_back(round * 10 + i);
            expected.push_back(round * 10 + i);
        }
        stack.append(std::begin(appended), std::end(appended));
        expected.insert(expected.end(), std::begin(appended), std::end(appended));
        stack.pop_back();
        expected.pop_back();
        ASSERT_EQ(std::vector<int>(stack.begin(), stack.end()), expected);
        EXPECT_EQ(stack.back(), expected.back());
    }
    while (!expected.empty())
    {
        EXPECT_EQ(stack.back(), expected.back());
        stack.pop_back();
        expected.pop_back();
    }
    EXPECT_TRUE(stack.empty());
}
