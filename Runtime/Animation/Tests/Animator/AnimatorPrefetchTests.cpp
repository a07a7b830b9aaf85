// The crowd passes' cache hints: which entries a thread may ask for, and
// the order in which an entry's chain is asked for (its own lines first,
// each deeper level one entry later, so that a level reads pointers from
// lines already asked for).
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "Runtime/Animation/Animator/AnimatorPrefetch.h"

namespace
{
struct OwnEntriesCase
{
    uint32_t index;
    uint32_t count;
    bool workers;
    uint32_t end;
};

TEST(AnimatorPrefetchTest, AThreadAsksOnlyForEntriesItRunsItself)
{
    // Blocks of four claimed whole: with workers the rest of the block, the
    // list's end in its last block; without workers every entry after it.
    const OwnEntriesCase cases[] = {
        {0, 10, false, 10}, {7, 10, false, 10}, {0, 10, true, 4}, {3, 10, true, 4},
        {4, 10, true, 8},   {8, 10, true, 10},  {9, 10, true, 10}, {2, 3, true, 3},
    };
    for (const OwnEntriesCase& c : cases)
        EXPECT_EQ(animatorprefetch::OwnEntriesEnd(c.index, c.count, 4, c.workers), c.end)
            << "entry " << c.index << " of " << c.count << (c.workers ? " with workers" : " alone");
}

TEST(AnimatorPrefetchTest, EachEntryIsAskedForFromItsOwnLinesDownOneLevelAnEntry)
{
    constexpr uint32_t kCount = 11;
    int entries[kCount];
    int* pointers[kCount];
    for (uint32_t i = 0; i < kCount; ++i)
        pointers[i] = &entries[i];
    for (bool workers : {false, true})
    {
        // (entry, level) in the order asked for, over a whole pass.
        std::vector<std::pair<uint32_t, uint32_t>> asked;
        for (uint32_t index = 0; index < kCount; ++index)
            animatorprefetch::PrefetchAhead(pointers, index, animatorprefetch::OwnEntriesEnd(index, kCount, 4, workers),
                                            [&](const int& entry, auto level) {
                                                asked.push_back({uint32_t(&entry - entries), uint32_t(level)});
                                            });
        for (uint32_t entry = 0; entry < kCount; ++entry)
        {
            // The levels an entry is asked for, in order: from the farthest
            // that reaches it (its distance from the first entry that may
            // ask for it) down to 1.
            std::vector<uint32_t> levels;
            for (const auto& [which, level] : asked)
                if (which == entry)
                    levels.push_back(level);
            const uint32_t first = workers ? entry / 4 * 4 : 0;
            std::vector<uint32_t> expected;
            for (uint32_t level = animatorprefetch::kFarthest; level >= 1; --level)
                if (entry >= first + level)
                    expected.push_back(level);
            EXPECT_EQ(levels, expected) << "entry " << entry << (workers ? " with workers" : " alone");
        }
    }
}
} // namespace
