#include "Runtime/Loading/PendingObjectTable.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <vector>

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
    table.ReserveMore(1000);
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

// A range adopted whole (every third position empty) beside hashed entries
// on both sides of it: random erases and inserts, inside the range and out,
// match a std::map; a second range moves the first into the hashed part; the
// range's storage goes when its last entry is erased.
TEST(PendingObjectTableTest, AdoptedRangesAnswerLikeTheHashedPart)
{
    std::mt19937 random(11);
    PendingObjectTable table;
    std::map<SInt32, bool> reference;
    auto insert = [&](SInt32 id, bool requested) {
        table.Insert(PendingObject{FakeObject(id), id, requested, false, 0});
        reference[id] = requested;
    };
    auto adopt = [&](SInt32 first, size_t length) {
        PendingObjectTable::Storage entries(length);
        size_t count = 0;
        for (size_t i = 0; i < length; ++i)
        {
            if (i % 3 == 2)
                continue;
            const SInt32 id = first + SInt32(2 * i);
            entries[i] = PendingObject{FakeObject(id), id, i % 2 == 0, true, 0};
            reference[id] = i % 2 == 0;
            ++count;
        }
        table.AdoptRange(first, std::move(entries), count);
    };
    for (SInt32 id : {2, 4, 8000, 8002})
        insert(id, true);
    adopt(1000, 300);  // IDs 1000 to 1598
    ExpectSameContents(table, reference);
    for (int round = 0; round < 3000; ++round)
    {
        const SInt32 id = 996 + 2 * SInt32(random() % 310);
        if (PendingObject* found = table.Find(id))
        {
            table.Erase(*found);
            reference.erase(id);
        }
        else
        {
            ASSERT_EQ(reference.count(id), 0u) << id;
            insert(id, random() % 2 == 0);
        }
        if (round == 1500)
            adopt(3000, 50);
    }
    ExpectSameContents(table, reference);
    for (const auto& [id, requested] : std::map<SInt32, bool>(reference))
    {
        table.Erase(*table.Find(id));
        reference.erase(id);
    }
    EXPECT_TRUE(table.Empty());
    EXPECT_EQ(table.Find(1000), nullptr);
    insert(1000, false);
    ExpectSameContents(table, reference);
}

// Extracting a list walks runs of ascending range IDs without erasing each
// entry on its own: every kind of list takes exactly the entries, in exactly
// the order, that a Find and an Erase per listed ID would, and leaves a table
// that answers the same (range 100 to 138 with 104 and 120 missing, hashed
// entries 2, 4, 140 and 500).
TEST(PendingObjectTableTest, ExtractingAListMatchesAFindAndEraseOfEachID)
{
    auto build = [](PendingObjectTable& table) {
        for (SInt32 id : {2, 4, 140, 500})
            table.Insert(PendingObject{FakeObject(id), id, true, true, 0});
        PendingObjectTable::Storage entries(20);
        size_t count = 0;
        for (size_t i = 0; i < entries.size(); ++i)
        {
            const SInt32 id = 100 + SInt32(2 * i);
            if (id == 104 || id == 120)
                continue;
            entries[i] = PendingObject{FakeObject(id), id, true, true, 0};
            ++count;
        }
        table.AdoptRange(100, std::move(entries), count);
    };
    std::vector<SInt32> wholeRange;
    for (SInt32 id = 100; id <= 138; id += 2)
        wholeRange.push_back(id);
    struct Case
    {
        const char* name;
        std::vector<SInt32> ids;
    } cases[] = {
        {"the whole range in order", wholeRange},
        {"the range and every hashed entry", {2, 4, 100, 102, 104, 106, 108, 110, 112, 114, 116, 118, 120, 122, 124,
                                               126, 128, 130, 132, 134, 136, 138, 140, 500}},
        {"part of the range", {106, 108, 110, 136}},
        {"the range's last entries only", {130, 132, 134, 136, 138}},
        {"IDs that are not pending", {101, 103, 104, 120, 98, 139, 142, 0, -1, -2, 7}},
        {"an ID listed twice in a row", {106, 106, 108}},
        {"IDs listed again after their run", {106, 108, 110, 106, 108, 112}},
        {"descending IDs", {138, 136, 110, 108, 2}},
        {"range and hashed IDs mixed", {2, 100, 102, 140, 104, 106, 4, 108, 500, 108}},
        {"the whole range twice", {100, 102, 106, 108, 110, 112, 114, 116, 118, 122, 124, 126, 128, 130, 132, 134,
                                   136, 138, 100, 102, 106}},
        {"nothing", {}},
    };
    for (const Case& c : cases)
    {
        PendingObjectTable expected;
        build(expected);
        std::vector<SInt32> expectedTaken;
        for (SInt32 id : c.ids)
        {
            if (PendingObject* found = expected.Find(id))
            {
                expectedTaken.push_back(found->instanceID);
                expected.Erase(*found);
            }
        }

        PendingObjectTable table;
        build(table);
        std::vector<SInt32> taken;
        table.ExtractListed(
            c.ids.data(), c.ids.size(), 3,
            [&](const PendingObject& ahead) { EXPECT_EQ(ahead.object, FakeObject(ahead.instanceID)) << c.name; },
            [&](PendingObject& entry) {
                EXPECT_EQ(entry.object, FakeObject(entry.instanceID)) << c.name;
                taken.push_back(entry.instanceID);
            });

        EXPECT_EQ(taken, expectedTaken) << c.name;
        EXPECT_EQ(table.Size(), expected.Size()) << c.name;
        std::vector<SInt32> left, expectedLeft;
        table.ForEach([&](PendingObject& entry) { left.push_back(entry.instanceID); });
        expected.ForEach([&](PendingObject& entry) { expectedLeft.push_back(entry.instanceID); });
        EXPECT_EQ(left, expectedLeft) << c.name;
        for (SInt32 id = -2; id <= 502; ++id)
            EXPECT_EQ(table.Find(id) != nullptr, expected.Find(id) != nullptr) << c.name << ": " << id;
        // The table goes on working: an ID of the range can be inserted again.
        if (!table.Find(106))
        {
            table.Insert(PendingObject{FakeObject(106), 106, false, false, 0});
            ASSERT_NE(table.Find(106), nullptr) << c.name;
            EXPECT_EQ(table.Size(), expected.Size() + 1) << c.name;
        }
    }
}
