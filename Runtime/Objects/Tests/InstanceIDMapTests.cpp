#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Runtime/Foundation/Memory/BaseAllocator.h"
#include "Runtime/Objects/InstanceIDMap.h"

namespace
{
// The map never touches its objects: distinct aligned addresses stand in
// for them. The second kind tells an entry kept from a later insert apart.
Object* FakeObject(int32_t instanceID, bool second = false)
{
    return reinterpret_cast<Object*>(uintptr_t(0x100000) + uintptr_t(uint32_t(instanceID)) * 32 + (second ? 16 : 0));
}

std::vector<int32_t> IDRun(int32_t first, int count, int step = 2)
{
    std::vector<int32_t> ids;
    for (int i = 0; i < count; ++i)
        ids.push_back(first + i * step);
    return ids;
}

std::vector<int32_t> Join(std::vector<int32_t> a, const std::vector<int32_t>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Enters the IDs as one registration batch bounded by first and last, each
// with objectOf(id).
template<class ObjectOf>
void EnterBatch(InstanceIDMap& map, const std::vector<int32_t>& ids, int32_t first, int32_t last, ObjectOf objectOf)
{
    map.BeginBatch(ids.size(), first, last);
    for (int32_t id : ids)
        map.InsertInBatch(id, objectOf(id));
    map.EndBatch();
}

enum OpKind
{
    kInsert,  // with a second object
    kErase,
    kClear,
};
struct Op
{
    OpKind kind;
    int32_t id;
    int count = 1;  // applied to id, id + 2, ... before the map is checked
};

// A batch, then single operations.
struct Batch
{
    std::vector<int32_t> ids;  // an ID listed again comes with a second object
    int32_t first, last;       // the run announced with it
    int rangesAfter;           // ranges in the map afterwards
    std::vector<Op> ops;
};

struct Case
{
    const char* name;
    std::vector<int32_t> before;  // inserted one by one first, with second objects
    std::vector<Batch> batches;
};

// A plain ordered map is the answer the instance-ID map must give.
typedef std::map<int32_t, Object*> Model;

void ExpectSameAsModel(const InstanceIDMap& map, const Model& model, const std::set<int32_t>& probes,
                       const std::string& where)
{
    SCOPED_TRACE(where);
    EXPECT_EQ(map.Size(), model.size());
    std::vector<std::pair<int32_t, Object*>> visited;
    map.ForEach([&](int32_t id, Object* object) { visited.push_back({id, object}); });
    std::sort(visited.begin(), visited.end());
    EXPECT_EQ(visited, (std::vector<std::pair<int32_t, Object*>>(model.begin(), model.end())));
    std::vector<int32_t> wrong;
    for (int32_t id : probes)
    {
        auto found = model.find(id);
        if (map.Find(id) != (found == model.end() ? nullptr : found->second))
            wrong.push_back(id);
    }
    EXPECT_EQ(wrong, std::vector<int32_t>()) << "IDs found wrongly";
}

std::set<int32_t> ProbesOf(const Case& c)
{
    std::set<int32_t> probes(c.before.begin(), c.before.end());
    for (const Batch& batch : c.batches)
    {
        probes.insert(batch.ids.begin(), batch.ids.end());
        for (int32_t id = batch.first - 5; id <= batch.last + 5; ++id)
            probes.insert(id);
        for (const Op& op : batch.ops)
            probes.insert(op.id);
    }
    probes.erase(kInstanceIDMapEmptyKey);
    probes.erase(kInstanceIDMapDeletedKey);
    return probes;
}

void Apply(InstanceIDMap& map, Model& model, const std::set<int32_t>& probes, const Op& op)
{
    const std::string where = "after op " + std::to_string(int(op.kind)) + " on " + std::to_string(op.id);
    for (int32_t id = op.id; id < op.id + 2 * op.count; id += 2)
    {
        auto found = model.find(id);
        switch (op.kind)
        {
        case kInsert:
            EXPECT_EQ(map.Insert(id, FakeObject(id, true)), model.emplace(id, FakeObject(id, true)).second) << where;
            break;
        case kErase:
            EXPECT_EQ(map.Erase(id), model.erase(id) == 1) << where;
            break;
        case kClear:
            EXPECT_EQ(map.ClearObject(id), found != model.end()) << where;
            if (found != model.end())
                found->second = nullptr;
            break;
        }
    }
    ExpectSameAsModel(map, model, probes, where);
}

void RunCase(const Case& c)
{
    SCOPED_TRACE(c.name);
    InstanceIDMap map;
    Model model;
    const std::set<int32_t> probes = ProbesOf(c);
    for (int32_t id : c.before)
    {
        map.Insert(id, FakeObject(id, true));
        model.emplace(id, FakeObject(id, true));
    }
    for (const Batch& batch : c.batches)
    {
        std::set<int32_t> listed;
        auto objectOf = [&listed](int32_t id) { return FakeObject(id, !listed.insert(id).second); };
        EnterBatch(map, batch.ids, batch.first, batch.last, objectOf);
        listed.clear();
        for (int32_t id : batch.ids)
        {
            Object* object = objectOf(id);
            if (IsInstanceIDMapKey(id))
                model.emplace(id, object);
        }
        EXPECT_EQ(map.GetRangeCount(), batch.rangesAfter);
        ExpectSameAsModel(map, model, probes, "after a batch");
        for (const Op& op : batch.ops)
            Apply(map, model, probes, op);
    }
}
}

TEST(InstanceIDMapRanges, AnswerAsAPlainMapWouldWhateverPartHoldsTheEntries)
{
    const int32_t denseLast = 10000 + 2 * 999;
    const Case cases[] = {
        {"a dense run becomes a range; entries inside it come and go",
         {-12, -14, 500},
         {{IDRun(10000, 1000), 10000, denseLast, 1,
           {{kErase, 10000}, {kErase, denseLast}, {kErase, 10500}, {kErase, 10500}, {kClear, 10600}, {kClear, 10600},
            {kInsert, 10600}, {kInsert, 10500}, {kInsert, 10000}, {kInsert, 10501}, {kErase, 10501}, {kClear, 10501},
            {kInsert, -16}, {kErase, -12}, {kClear, 500}, {kErase, 9998}, {kInsert, denseLast + 2}}}}},
        {"a run filled to half is a range, its gaps taken by later inserts",
         {},
         {{IDRun(20000, 600, 4), 20000, 20000 + 4 * 599, 1,
           {{kInsert, 20002}, {kErase, 20004}, {kErase, 20002}, {kInsert, 20004}}}}},
        {"a sparse run falls back to the hash part",
         {-12},
         {{IDRun(30000, 600, 8), 30000, 30000 + 8 * 599, 0, {{kErase, 30008}, {kClear, 30016}, {kInsert, 30002}}}}},
        {"a small batch stays in the hash part", {}, {{IDRun(40000, 100), 40000, 40000 + 2 * 99, 0, {{kErase, 40002}}}}},
        {"a run over an entry already in the hash part falls back, the entry kept",
         {50100},
         {{IDRun(50000, 1000), 50000, 50000 + 2 * 999, 0, {{kErase, 50100}, {kInsert, 50100}}}}},
        {"IDs outside the announced run, repeated IDs and the marker keys",
         {},
         {{Join(IDRun(60000, 1000), {59000, 70000, 60010, -1, -2, 70000}), 60000, 60000 + 2 * 999, 1,
           {{kErase, 70000}, {kErase, 60010}}}}},
        {"a run overlapping a range falls back; its IDs inside the range go to the range",
         {},
         {{IDRun(100000, 1000), 100000, 100000 + 2 * 999, 1, {}},
          {IDRun(101000, 1000), 101000, 101000 + 2 * 999, 1, {{kErase, 101000}}},
          {IDRun(103000, 1000), 103000, 103000 + 2 * 999, 2, {{kErase, 103000}, {kInsert, 103000}}}}},
        {"a range left less than a quarter full moves to the hash part when the next run comes",
         {},
         {{IDRun(30000, 1000), 30000, 30000 + 2 * 999, 1, {{kErase, 30000, 800}, {kClear, 31700}}},  // a fifth left
          {IDRun(32000, 600), 31996, 32000 + 2 * 599, 1, {}},  // announced over it: kept, no range
          {IDRun(40000, 1000), 40000, 40000 + 2 * 999, 1, {{kErase, 31700}, {kInsert, 31700}, {kErase, 31998}}}}},
    };
    for (const Case& c : cases)
        RunCase(c);
}

TEST(InstanceIDMapRanges, TheRangeLimitSendsFurtherRunsToTheHashPart)
{
    InstanceIDMap map;
    for (int r = 0; r <= InstanceIDMap::kMaxRanges; ++r)
    {
        const std::vector<int32_t> ids = IDRun(10000 + r * 2000, 600);
        EnterBatch(map, ids, ids.front(), ids.back(), [](int32_t id) { return FakeObject(id); });
    }
    EXPECT_EQ(map.GetRangeCount(), InstanceIDMap::kMaxRanges);
    EXPECT_EQ(map.GetHashPart().size(), 600u);
    EXPECT_EQ(map.Size(), 600u * (InstanceIDMap::kMaxRanges + 1));
    EXPECT_EQ(map.Find(10000 + InstanceIDMap::kMaxRanges * 2000), FakeObject(10000 + InstanceIDMap::kMaxRanges * 2000));
}

TEST(InstanceIDMapRanges, ARangeIsFreedWithItsLastEntry)
{
    BaseAllocator* allocator = GetMemoryManager().GetAllocator(kMemBaseObject);
    InstanceIDMap map;
    map.Insert(-12, FakeObject(-12));
    const size_t bytesBefore = allocator->GetAllocatedMemorySize();
    const std::vector<int32_t> ids = IDRun(10000, 1000);
    EnterBatch(map, ids, ids.front(), ids.back(), [](int32_t id) { return FakeObject(id); });
    ASSERT_EQ(map.GetRangeCount(), 1);
    EXPECT_GE(allocator->GetAllocatedMemorySize(), bytesBefore + ids.size() * sizeof(Object*));
    map.ClearObject(ids[0]);  // kept with a null object: still an entry
    for (size_t i = 1; i < ids.size(); ++i)
        map.Erase(ids[i]);
    EXPECT_EQ(map.GetRangeCount(), 1);
    EXPECT_EQ(map.Size(), 2u);
    map.Erase(ids[0]);
    EXPECT_EQ(map.GetRangeCount(), 0);
    EXPECT_EQ(allocator->GetAllocatedMemorySize(), bytesBefore);
    EXPECT_EQ(map.Size(), 1u);
    // The run's IDs belong to the hash part again.
    EXPECT_TRUE(map.Insert(ids[5], FakeObject(ids[5])));
    EXPECT_EQ(map.GetHashPart().size(), 2u);
    EXPECT_EQ(map.Find(ids[5]), FakeObject(ids[5]));
}

// Deleting an object removes its ID's entry, unless the entry belongs to
// another object (a copy produced under an ID already taken): in either part.
TEST(InstanceIDMapErase, AnEntryHeldByAnotherObjectStays)
{
    enum Entry
    {
        kHeldByItself,
        kHeldByAnother,
        kKeptWithoutObject,
        kAbsent,
    };
    struct EraseCase
    {
        Entry entry;
        bool erased;
    };
    const EraseCase cases[] = {
        {kHeldByItself, true}, {kHeldByAnother, false}, {kKeptWithoutObject, true}, {kAbsent, false}};
    const std::vector<int32_t> rangeIDs = IDRun(10000, 1000);
    for (int32_t id : {-12, rangeIDs[500]})
    {
        for (const EraseCase& c : cases)
        {
            InstanceIDMap map;
            EnterBatch(map, rangeIDs, rangeIDs.front(), rangeIDs.back(), [](int32_t rangeID) { return FakeObject(rangeID); });
            ASSERT_EQ(map.GetRangeCount(), 1);
            map.Insert(-12, FakeObject(-12));
            if (c.entry == kHeldByAnother)
            {
                map.Erase(id);
                map.Insert(id, FakeObject(id, true));
            }
            else if (c.entry == kKeptWithoutObject)
            {
                map.ClearObject(id);
            }
            else if (c.entry == kAbsent)
            {
                map.Erase(id);
            }
            const size_t sizeBefore = map.Size();
            SCOPED_TRACE(testing::Message() << "ID " << id << ", case " << int(c.entry));
            EXPECT_EQ(map.EraseUnlessHeldByOther(id, FakeObject(id)), c.erased);
            EXPECT_EQ(map.Size(), sizeBefore - (c.erased ? 1 : 0));
            EXPECT_EQ(map.Find(id), c.entry == kHeldByAnother ? FakeObject(id, true) : nullptr);
        }
    }
}

namespace
{
// Runtime objects' IDs: negative, even, counting down (never a marker key).
std::vector<int32_t> RuntimeIDs(int32_t firstIndex, int count)
{
    return IDRun(-4 - 2 * firstIndex, count, -2);
}

// Every ID gives its object when present, else null. Absent IDs are
// sampled: right after a mass erase each one probes a long run of erased
// buckets, which an unoptimised test build walks slowly.
void ExpectEntries(const InstanceIDMap& map, const std::vector<int32_t>& ids, bool present)
{
    const size_t step = present ? 1 : 37;
    size_t wrong = 0;
    for (size_t i = 0; i < ids.size(); i += step)
        wrong += map.Find(ids[i]) != (present ? FakeObject(ids[i]) : nullptr);
    EXPECT_EQ(wrong, 0u) << (present ? "present" : "erased") << " IDs answered wrongly";
}
}

// A frame that makes and destroys tens of thousands of objects: the table
// neither shrinks nor grows (erased buckets count towards the growth limit
// and are cleared at the same size), and lookups stay right throughout.
TEST(InstanceIDMapHashPart, FillingAndEmptyingAgainKeepsTheInitialTable)
{
    InstanceIDMap map;
    const int32_t resident = 123456;
    map.Insert(resident, FakeObject(resident));
    const int kPerRound = 40000;
    for (int round = 0; round < 6; ++round)
    {
        SCOPED_TRACE(testing::Message() << "round " << round);
        const std::vector<int32_t> ids = RuntimeIDs(round * kPerRound, kPerRound);
        for (int32_t id : ids)
            ASSERT_TRUE(map.Insert(id, FakeObject(id)));
        EXPECT_EQ(map.GetHashPart().bucket_count(), size_t(kInstanceIDMapInitialBuckets));
        ExpectEntries(map, ids, true);
        for (int32_t id : ids)
            ASSERT_TRUE(map.Erase(id));
        EXPECT_EQ(map.GetHashPart().bucket_count(), size_t(kInstanceIDMapInitialBuckets));
        ExpectEntries(map, ids, false);
        EXPECT_EQ(map.Size(), 1u);
        EXPECT_EQ(map.Find(resident), FakeObject(resident));
    }
}

// A burst grows the table; it keeps its size while at least a fifth of its
// buckets hold entries, shrinks to the initial size on the first insert once
// fewer do (its memory given back), and grows again on the next burst.
TEST(InstanceIDMapHashPart, ATableGrownByABurstShrinksToTheFloorOnceSparse)
{
    typedef InstanceIDMap::HashPart::value_type Bucket;
    BaseAllocator* allocator = GetMemoryManager().GetAllocator(kMemBaseObject);
    InstanceIDMap map;
    const std::vector<int32_t> burst = RuntimeIDs(0, 300000);
    for (int32_t id : burst)
        map.Insert(id, FakeObject(id));
    const size_t grown = map.GetHashPart().bucket_count();
    ASSERT_GT(grown, size_t(kInstanceIDMapInitialBuckets));

    const size_t denseEnough = grown / kInstanceIDMapShrinkDivisor + 1;
    const std::vector<int32_t> erased(burst.begin(), burst.end() - denseEnough);
    for (int32_t id : erased)
        map.Erase(id);
    const std::vector<int32_t> late = RuntimeIDs(300000, 1);
    map.Insert(late[0], FakeObject(late[0]));
    EXPECT_EQ(map.GetHashPart().bucket_count(), grown);

    const std::vector<int32_t> kept(burst.end() - 1000, burst.end());
    for (auto id = burst.end() - denseEnough; id != burst.end() - 1000; ++id)
        map.Erase(*id);
    EXPECT_EQ(map.GetHashPart().bucket_count(), grown);  // an erase never moves the table
    const size_t bytesSparse = allocator->GetAllocatedMemorySize();
    const std::vector<int32_t> later = RuntimeIDs(300001, 1);
    map.Insert(later[0], FakeObject(later[0]));
    EXPECT_EQ(map.GetHashPart().bucket_count(), size_t(kInstanceIDMapInitialBuckets));
    EXPECT_LE(allocator->GetAllocatedMemorySize(), bytesSparse - (grown - kInstanceIDMapInitialBuckets) * sizeof(Bucket));
    EXPECT_EQ(map.Size(), kept.size() + 2);
    ExpectEntries(map, kept, true);
    ExpectEntries(map, Join(late, later), true);
    ExpectEntries(map, std::vector<int32_t>(burst.begin(), burst.end() - 1000), false);

    const std::vector<int32_t> again = RuntimeIDs(400000, 300000);
    for (int32_t id : again)
        map.Insert(id, FakeObject(id));
    EXPECT_EQ(map.GetHashPart().bucket_count(), grown);
    ExpectEntries(map, again, true);
    ExpectEntries(map, kept, true);
    ExpectEntries(map, std::vector<int32_t>(burst.begin(), burst.end() - 1000), false);
}
