// A pose record list keeps records lying close together as distances from
// the lowest one and hints them as one range; records far apart, spread
// thinly or too many for the object are kept by address and hinted one by
// one. Either way it gives back each entry's record in order.
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "Runtime/Animation/Animator/PoseRecordList.h"
#include "Runtime/Player/Transform/Transform.h"

namespace
{
struct PoseRecordListCase
{
    const char* name;
    std::vector<size_t> entries; // per entry, its record's index in the memory below
    bool near;
};

std::vector<size_t> Indices(size_t from, size_t count)
{
    std::vector<size_t> indices;
    for (size_t i = 0; i < count; ++i)
        indices.push_back(from + i);
    return indices;
}
} // namespace

TEST(PoseRecordListTest, KeepsNearRecordsAsDistancesAndOthersByAddress)
{
    static TransformPose memory[600];
    const PoseRecordListCase cases[] = {
        {"InARow", Indices(10, 30), true},
        {"Shuffled", {14, 10, 12, 11, 13}, true},
        {"Repeated", {20, 20, 21}, true},
        {"AsManyAsTheObjectHolds", Indices(0, PoseRecordList::kNearEntries), true},
        {"OneMoreThanTheObjectHolds", Indices(0, PoseRecordList::kNearEntries + 1), false},
        {"EverySecondRecord", {100, 102, 104, 106}, true},
        {"SpreadThinly", {100, 103, 106, 109}, false},
        {"OneFarAway", {0, 1, 2, 3, 200}, false},
        {"Empty", {}, true},
    };
    for (const PoseRecordListCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<TransformPose*> records;
        for (size_t index : c.entries)
            records.push_back(&memory[index]);
        PoseRecordList list;
        // Assigned over a list kept by address, as a rebind does.
        list.Assign({&memory[0], &memory[599]});
        list.Assign(records);
        ASSERT_EQ(list.size(), records.size());
        EXPECT_EQ(list.empty(), records.empty());
        EXPECT_EQ(list.IsNear(), c.near);
        std::vector<TransformPose*> visited;
        list.WithRecordAt([&](auto recordAt) {
            for (size_t k = 0; k < list.size(); ++k)
                visited.push_back(recordAt(k));
        });
        EXPECT_EQ(visited, records);
        for (size_t k = 0; k < records.size(); ++k)
            EXPECT_EQ(list[k], records[k]) << "entry " << k;

        // The hinted bytes cover every record; a near list's one range no
        // more than twice its records' bytes.
        std::vector<std::pair<const char*, size_t>> ranges;
        list.ForEachRange([&](const void* address, size_t bytes) { ranges.push_back({static_cast<const char*>(address), bytes}); });
        for (const TransformPose* record : records)
        {
            const char* at = reinterpret_cast<const char*>(record);
            EXPECT_TRUE(std::any_of(ranges.begin(), ranges.end(), [&](const auto& range) {
                return at >= range.first && at + sizeof(TransformPose) <= range.first + range.second;
            })) << "record " << (record - memory);
        }
        if (c.near && !records.empty())
        {
            ASSERT_EQ(ranges.size(), 1u);
            EXPECT_LE(ranges[0].second, 2 * records.size() * sizeof(TransformPose));
        }
        else if (!c.near)
        {
            EXPECT_EQ(ranges.size(), records.size());
        }
    }
}
