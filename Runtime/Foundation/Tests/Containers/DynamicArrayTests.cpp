/*
 * Checks how dynamic_array grows, borrows outside storage and handles elements that own memory.
 */
#include <gtest/gtest.h>

#include <string>

#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Memory/BaseAllocator.h"

TEST(DynamicArray, GrowsByDoublingUnderItsLabel)
{
  dynamic_array<int> values(kMemBaseObject);
  size_t capacities[5];
  for (int i = 0; i < 5; ++i)
  {
    values.push_back(i);
    capacities[i] = values.capacity();
  }
  EXPECT_EQ(capacities[0], 1u);
  EXPECT_EQ(capacities[1], 2u);
  EXPECT_EQ(capacities[2], 4u);
  // The fourth push still fits a capacity of 4, so the fifth is the one that shows the next
  // doubling.
  EXPECT_EQ(capacities[4], 8u);
  EXPECT_STREQ(GetMemoryManager().GetAllocatorContainingPtr(values.data())->GetName(), "ALLOC_GAMEOBJECT");
  values.shrink_to_fit();
  EXPECT_EQ(values.capacity(), 5u);
  EXPECT_EQ(values[4], 4);
}

TEST(DynamicArray, ExternalDataIsCopiedNotFreed)
{
  int external[3] = {7, 8, 9};
  dynamic_array<int> values;
  // The array only borrows this range; the push below must move to storage of its own, since the
  // borrowed range has no room and is not its to free.
  values.assign_external(external, external + 3);
  EXPECT_FALSE(values.owns_data());
  EXPECT_EQ(values.data(), external);
  values.push_back(10);
  EXPECT_TRUE(values.owns_data());
  EXPECT_NE(values.data(), external);
  EXPECT_EQ(values.size(), 4u);
  EXPECT_EQ(values[0], 7);
  EXPECT_EQ(external[2], 9);
}

TEST(DynamicArray, NonTrivialElementsEraseInsertAndCopies)
{
  dynamic_array<std::string> names;
  // At 40 characters the strings outgrow the usual small-string buffers and own heap memory, so a
  // bytewise copy would do harm.
  for (const char* name : {"a", "b", "c", "d"})
    names.emplace_back(std::string(40, name[0]));
  names.erase(names.begin() + 1);
  names.insert(names.begin(), std::string("front"));
  // a, b, c, d lost b and then gained "front" before a.
  ASSERT_EQ(names.size(), 4u);
  EXPECT_EQ(names[0], "front");
  EXPECT_EQ(names[1], std::string(40, 'a'));
  EXPECT_EQ(names[2], std::string(40, 'c'));
  dynamic_array<std::string> copy = names;
  names.clear();
  // The copy must own its strings, as the source has just been cleared.
  EXPECT_EQ(copy.size(), 4u);
  EXPECT_EQ(copy.back(), std::string(40, 'd'));
  copy.resize_initialized(2);
  EXPECT_EQ(copy.size(), 2u);
}
