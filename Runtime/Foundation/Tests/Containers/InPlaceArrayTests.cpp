#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Foundation/Memory/BaseAllocator.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Containers/InPlaceArray.h"

namespace
{
struct ListEntry
{
    int classID;
    void* component;
    int unresolved;
};
typedef InPlaceArray<ListEntry, 4> TestList;

// A list of count entries whose class IDs are first, first + 1, ...
void Fill(TestList& list, int count, int first)
{
    for (int i = 0; i < count; ++i)
        list.push_back(ListEntry{first + i, nullptr, 0});
}

std::vector<int> ClassIDsOf(const TestList& list)
{
    std::vector<int> ids;
    for (const ListEntry& entry : list)
        ids.push_back(entry.classID);
    return ids;
}

std::vector<int> ClassIDRun(int count, int first)
{
    std::vector<int> ids;
    for (int i = 0; i < count; ++i)
        ids.push_back(first + i);
    return ids;
}

uint32_t AllocationsUnder(MemLabelIdentifier label)
{
    return GetMemoryManager().GetAllocator(label)->GetNumberOfAllocations();
}
}

// Up to its in-place room a list allocates nothing; one more entry moves
// the whole list to one block under its label, in order, and the block goes
// with the list.
TEST(InPlaceArray, StaysInPlaceUpToItsRoomThenMovesToOneBlockUnderItsLabel)
{
    const uint32_t before = AllocationsUnder(kMemDefault);
    {
        TestList list(kMemDefault);
        Fill(list, 4, 10);
        EXPECT_TRUE(list.is_in_place());
        EXPECT_EQ(AllocationsUnder(kMemDefault), before);

        list.push_back(list[0]);  // an entry of the list itself, taken while it moves
        EXPECT_FALSE(list.is_in_place());
        EXPECT_EQ(AllocationsUnder(kMemDefault), before + 1);
        EXPECT_TRUE(GetMemoryManager().GetAllocator(kMemDefault)->Contains(list.data()));
        EXPECT_EQ(ClassIDsOf(list), (std::vector<int>{10, 11, 12, 13, 10}));
        EXPECT_EQ(list.get_memory_label(), kMemDefault);
    }
    EXPECT_EQ(AllocationsUnder(kMemDefault), before);
}

// Erasing keeps the order of the rest, in place and on the heap alike.
TEST(InPlaceArray, EraseKeepsTheOrderOfTheRest)
{
    struct Case
    {
        int count;
        int erased;
        std::vector<int> left;
    };
    const Case cases[] = {
        {3, 0, {11, 12}},
        {3, 2, {10, 11}},
        {6, 1, {10, 12, 13, 14, 15}},
        {6, 5, {10, 11, 12, 13, 14}},
    };
    for (const Case& c : cases)
    {
        TestList list(kMemDefault);
        Fill(list, c.count, 10);
        EXPECT_EQ(list.erase(list.begin() + c.erased), list.begin() + c.erased);
        EXPECT_EQ(ClassIDsOf(list), c.left) << c.count << " entries, erased " << c.erased;
    }
}

// Swapping exchanges entries and labels whichever side is in place, and
// leaks or double-frees nothing.
TEST(InPlaceArray, SwapExchangesEntriesAndLabelsInEveryMix)
{
    const int sizes[][2] = {{2, 3}, {2, 6}, {6, 2}, {5, 7}, {0, 5}};
    const uint32_t before = AllocationsUnder(kMemDefault) + AllocationsUnder(kMemBaseObject);
    for (const auto& size : sizes)
    {
        {
            TestList a(kMemDefault);
            TestList b(kMemBaseObject);
            Fill(a, size[0], 10);
            Fill(b, size[1], 20);
            a.swap(b);
            EXPECT_EQ(ClassIDsOf(a), ClassIDRun(size[1], 20)) << size[0] << " with " << size[1];
            EXPECT_EQ(ClassIDsOf(b), ClassIDRun(size[0], 10)) << size[0] << " with " << size[1];
            EXPECT_EQ(a.get_memory_label(), kMemBaseObject);
            EXPECT_EQ(b.get_memory_label(), kMemDefault);
            EXPECT_EQ(a.is_in_place(), size[1] <= 4);
            EXPECT_EQ(b.is_in_place(), size[0] <= 4);
            Fill(a, 3, 30);  // both stay usable: growing after the swap
            Fill(b, 3, 40);
        }
        EXPECT_EQ(AllocationsUnder(kMemDefault) + AllocationsUnder(kMemBaseObject), before);
    }
}

// A copy has the same entries in storage of its own.
TEST(InPlaceArray, ACopyHasTheSameEntriesInStorageOfItsOwn)
{
    for (int count : {3, 6})
    {
        TestList original(kMemDefault);
        Fill(original, count, 10);
        TestList copy(original);
        original[0].classID = 99;
        EXPECT_EQ(ClassIDsOf(copy), ClassIDRun(count, 10));
        EXPECT_EQ(copy.is_in_place(), count <= 4);
        EXPECT_EQ(copy.get_memory_label(), kMemDefault);
    }
}

// Pushes and appends past the in-place room move the entries to the heap in
// order; popping back below it keeps them; the array reads the same at
// every size as a plain vector given the same operations.
TEST(InPlaceArray, KeepsItsEntriesInOrderAcrossTheMoveToTheHeap)
{
    InPlaceArray<int, 4> stack;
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
