#include "Runtime/Loading/PendingObjectTable.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

namespace
{
Object* FakeObject(SInt32 instanceID)
{
    return reinterpret_cast<Object*>(uintptr_t(instanceID) * 16);
}

// Every ID of the reference is found with its object, and nothing else is.
void ExpectSameContents(PendingObjectTable& table, const std::map<SInt32, bool>& reference)
{
    ASSERT_EQ(table.Size(), reference.size());
    size_t visited = 0;
    table.ForEach([&](PendingObject& entry) {
        ++visited;
        EXPECT_EQ(reference.count(entry.instanceID), 1u) << entry.instanceID;
    });
    EXPECT_EQ(visited, reference.size());
    for (const auto& [id, requested] : reference)
    {
        PendingObject* found = table.Find(id);
        ASSERT_NE(found, nullptr) << id;
        EXPECT_EQ(found->object, FakeObject(id));
        EXPECT_EQ(found->readRequested, requested);
    }
}
}

// Clustered IDs (many share a home slot, runs wrap around the array's end)
// inserted and erased in random order against a std::map: the backward shift
// of an erase keeps every remaining entry reachable.
TEST(PendingObjectTableTest, RandomInsertsAndErasesMatchAMap)
{
    std::mt19937 random(7);
    PendingObjectTable table;
    std::map<SInt32, bool> reference;
    for (int round = 0; round < 20000; ++round)
    {
        // Stride 64 collides in a 32-slot table; the odd range fills the gaps.
        const SInt32 id = random() % 3 == 0 ? SInt32(random() % 200) * 64 + 2 : SInt32(random() % 400) * 2 + 1;
        PendingObject* found = table.Find(id);
        ASSERT_EQ(found != nullptr, reference.count(id) == 1);
        if (found)
        {
            table.Erase(*found);
            reference.erase(id);
        }
        else
        {
            const bool requested = random() % 2 == 0;
            table.Insert(PendingObject{FakeObject(id), id, requested, false});
            reference[id] = requested;
        }
        if (round % 997 == 0)
            ExpectSameContents(table, reference);
    }
    ExpectSameContents(table, reference);
}

TEST(PendingObjectTableTest, EmptyMarkerIsNeverFoundAndAnEmptiedTableStartsOver)
{
    PendingObjectTable table;
    EXPECT_EQ(table.Find(PendingObjectTable::kEmptyInstanceID), nullptr);
    table.Reserve(1000);
    for (SInt32 id = 2; id <= 2000; id += 2)
        table.Insert(PendingObject{FakeObject(id), id, true, false});
    EXPECT_EQ(table.Find(PendingObjectTable::kEmptyInstanceID), nullptr);
    EXPECT_EQ(table.Find(-2), nullptr);
    for (SInt32 id = 2; id <= 2000; id += 2)
        table.Erase(*table.Find(id));
    EXPECT_TRUE(table.Empty());
    EXPECT_EQ(table.Find(2), nullptr);
    table.Insert(PendingObject{FakeObject(4), 4, false, false});
    ASSERT_NE(table.Find(4), nullptr);
    EXPECT_EQ(table.Find(4)->object, FakeObject(4));
}
