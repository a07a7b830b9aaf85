// The controller sub-graph's arena and the record an animation playable
// shares with its node.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "Runtime/Animation/Director/DirectorManager.h"
#include "Runtime/Animation/Playables/AnimationMixerPlayables.h"
#include "Runtime/Animation/Playables/SubGraphArena.h"
#include "Runtime/Animation/Tests/Playables/PlayableTestSupport.h"

namespace
{
bool AlignedTo(const void* pointer, uintptr_t alignment)
{
    return reinterpret_cast<uintptr_t>(pointer) % alignment == 0;
}
} // namespace

TEST(SubGraphArena, ARecordGivenBackIsHandedOutAgainOnlyForItsSizeAndAlignment)
{
    SubGraphArena arena;
    void* wide = arena.Allocate(384, 64);
    void* other = arena.Allocate(384, 64);
    void* small = arena.Allocate(24, 8);
    ASSERT_NE(wide, nullptr);
    ASSERT_NE(small, nullptr);
    EXPECT_TRUE(AlignedTo(wide, 64));
    EXPECT_TRUE(AlignedTo(other, 64));
    EXPECT_TRUE(AlignedTo(small, 8));
    EXPECT_NE(wide, other);

    arena.Deallocate(wide);
    arena.Deallocate(nullptr);
    EXPECT_NE(arena.Allocate(384, 16), wide);  // another alignment: a record of its own
    EXPECT_NE(arena.Allocate(320, 64), wide);  // another size
    EXPECT_EQ(arena.Allocate(384, 64), wide);

    // Records made and given back over and over (state changes) keep the
    // chain as it is.
    const size_t blocks = arena.GetBlockCount();
    for (int round = 0; round < 1000; ++round)
    {
        std::vector<void*> records;
        for (uint64_t size : {384u, 256u, 384u, 448u})
            records.push_back(arena.Allocate(size, 64));
        for (void* record : records)
            arena.Deallocate(record);
    }
    EXPECT_EQ(arena.GetBlockCount(), blocks);
}

TEST(SubGraphArena, AnAnimationPlayableHoldsItsNodeInItsOwnRecordUntilItGrows)
{
    using namespace playabletest;
    PlayableNodePool& pool = GetDirectorManager().GetNodePool();
    const int inUse0 = pool.GetInUseCount(0);
    const int inUse1 = pool.GetInUseCount(1);
    PlayableArena arena;
    AnimationMixerPlayable* mixer = arena.Make<AnimationMixerPlayable>();
    std::vector<AnimationClipPlayable*> clips;
    for (int i = 0; i < 4; ++i)
        clips.push_back(arena.Make<AnimationClipPlayable>());

    // The node starts on the first line after the playable, and the pool
    // lends none.
    const char* record = reinterpret_cast<const char*>(mixer);
    const PlayableNode* node = mixer->GetNode();
    EXPECT_TRUE(AlignedTo(record, 64));
    EXPECT_EQ(reinterpret_cast<const char*>(node), record + (sizeof(AnimationMixerPlayable) + 63) / 64 * 64);
    EXPECT_TRUE(node->keptByOwner);
    EXPECT_TRUE(node->HoldsArraysInline());
    EXPECT_EQ(mixer->GetOutputCount(), 1);
    EXPECT_EQ(mixer->GetOutput(0), nullptr);
    EXPECT_EQ(pool.GetInUseCount(0), inUse0);

    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(AnimationPlayable::Connect(clips[size_t(i)], mixer, 0, -1));
    EXPECT_EQ(mixer->GetNode(), node);
    EXPECT_EQ(clips[0]->GetOutput(0), mixer);
    // The fourth input moves the connections to a pool node of class 1.
    ASSERT_TRUE(AnimationPlayable::Connect(clips[3], mixer, 0, -1));
    EXPECT_NE(mixer->GetNode(), node);
    EXPECT_FALSE(mixer->GetNode()->keptByOwner);
    EXPECT_EQ(pool.GetInUseCount(1), inUse1 + 1);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(mixer->GetInput(i), clips[size_t(i)]);
    EXPECT_EQ(pool.GetInUseCount(0), inUse0);  // the record's node never went to the pool

    mixer->DestroyTree(arena.heap);  // the clips with it
    arena.roots.clear();
    EXPECT_EQ(pool.GetInUseCount(1), inUse1);
    EXPECT_EQ(pool.GetInUseCount(0), inUse0);
}
