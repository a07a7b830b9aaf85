// The crowd passes' cache hints: which entries a thread may ask for, and
// the order in which an entry's chain is asked for (its own lines first,
// each deeper level one entry later, so that a level reads pointers from
// lines already asked for).
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "Runtime/Animation/Animator/AnimatorPrefetch.h"
#include "Runtime/Foundation/Jobs/JobScheduler.h"

namespace
{
TEST(AnimatorPrefetchTest, EachEntryIsAskedForFromItsOwnLinesDownOneLevelAnEntry)
{
    constexpr uint32_t kCount = 20;
    int entries[kCount];
    int* pointers[kCount];
    for (uint32_t i = 0; i < kCount; ++i)
        pointers[i] = &entries[i];
    // Alone, one thread runs every entry; with a worker, each half is a
    // block (0-3, 10-13) and then single claims, which ask for nothing ahead.
    for (uint32_t workers : {0u, 1u})
    {
        const BlockedForEachClaims claims(kCount, 4, workers);
        // (entry, level) in the order asked for, over a whole pass.
        std::vector<std::pair<uint32_t, uint32_t>> asked;
        for (uint32_t index = 0; index < kCount; ++index)
            animatorprefetch::PrefetchAhead(pointers, index, claims.ClaimEnd(index),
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
            // The first entry of its claim.
            uint32_t first = entry;
            while (first > 0 && claims.ClaimEnd(first - 1) > entry)
                --first;
            std::vector<uint32_t> expected;
            for (uint32_t level = animatorprefetch::kFarthest; level >= 1; --level)
                if (entry >= first + level)
                    expected.push_back(level);
            EXPECT_EQ(levels, expected) << "entry " << entry << (workers ? " with workers" : " alone");
        }
    }
}
} // namespace
