// The crowd passes' cache hints: which entries a thread may ask for, and
// the order in which an entry's chain is asked for (its own lines first,
// each deeper level one entry later, so that a level reads pointers from
// lines already asked for).
#include <gtest/gtest.h>

#include <cstdint>
#include <mutex>
#include <utility>
#include <vector>

#include "Runtime/Animation/Animator/AnimatorPrefetch.h"
#include "Runtime/Animation/Tests/AnimationTestSupport.h"
#include "Runtime/Foundation/Jobs/JobScheduler.h"

namespace
{
constexpr uint32_t kPrefetchCount = 20;

// One pass over the entries as a blocked loop: each index's hints and the
// end of the claim it ran in.
struct HintedPass
{
    explicit HintedPass(uint32_t workers) : claims(kPrefetchCount, 4, workers)
    {
        for (uint32_t i = 0; i < kPrefetchCount; ++i)
            pointers[i] = &entries[i];
    }
    BlockedForEachClaims claims;
    int entries[kPrefetchCount] = {};
    int* pointers[kPrefetchCount];
    std::mutex lock;
    std::vector<std::pair<uint32_t, uint32_t>> asked; // (entry, level) in the order asked for
    uint32_t claimEnds[kPrefetchCount] = {};
};

void HintAheadOf(void* userData, uint32_t index)
{
    HintedPass& pass = *static_cast<HintedPass*>(userData);
    const uint32_t end = pass.claims.ClaimEnd(index);
    std::lock_guard<std::mutex> hold(pass.lock);
    pass.claimEnds[index] = end;
    animatorprefetch::PrefetchAhead(pass.pointers, index, end, [&](const int& entry, auto level) {
        pass.asked.push_back({uint32_t(&entry - pass.entries), uint32_t(level)});
    });
}

TEST(AnimatorPrefetchTest, EachEntryIsAskedForFromItsOwnLinesDownOneLevelAnEntry)
{
    // Alone, one thread runs every entry; with a worker, each half is a
    // stretch of blocks and then single claims, which ask for nothing ahead
    // (a helper takes blocks and singles from a stretch's far end).
    for (int workers : {0, 1})
    {
        WorkerScope scheduler(workers);
        HintedPass pass{uint32_t(workers)};
        RunJobForEachInBlocksAndWait(&HintAheadOf, &pass, kPrefetchCount, 4);
        for (uint32_t entry = 0; entry < kPrefetchCount; ++entry)
        {
            // The levels an entry is asked for, in order: from the farthest
            // that reaches it (its distance from the first entry that may
            // ask for it) down to 1. Only its own claim's thread asks.
            std::vector<uint32_t> levels;
            for (const auto& [which, level] : pass.asked)
                if (which == entry)
                    levels.push_back(level);
            // The first entry of its claim.
            uint32_t first = entry;
            while (first > 0 && pass.claimEnds[first - 1] > entry)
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
