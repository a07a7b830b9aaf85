// The Animator's recorder: the ring of frames, finding a frame by time,
// recording without storage, failed copies, and every blob given back once.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "Runtime/Animation/Animator/AvatarPlayback.h"
#include "Runtime/Animation/Runtime/AnimationMemory.h"
#include "Runtime/Animation/Tests/AnimationTestSupport.h"

namespace avatarplaybacktest
{
// Hands out blocks from the heap, fails while asked to, and knows which
// blocks are still out (a second give-back of one block fails the test).
class CountingAllocator : public torvane::memory::Allocator
{
public:
    // Each test declares its allocator before the recorder, so the recorder is destroyed first and
    // this check also covers what its destructor gives back.
    ~CountingAllocator() { EXPECT_TRUE(live.empty()); }
    void* Allocate(uint64_t size, uint64_t alignment) override
    {
        if (failing)
            return nullptr;
        // Deallocate must pass the same 16 to its aligned delete, because the language requires
        // both alignments to match.
        void* block = ::operator new(size_t(size), std::align_val_t(16));
        live.insert(block);
        return block;
    }
    void Deallocate(void* pointer) override
    {
        // Null is accepted and left out of the count, so only real blocks have to be in the set.
        if (pointer == nullptr)
            return;
        // erase returns 1 for a block that is still out and 0 for one already given back or never
        // handed out here.
        EXPECT_EQ(live.erase(pointer), 1u);
        ::operator delete(pointer, std::align_val_t(16));
    }

    bool failing = false;
    std::set<void*> live;
};

// Times come in storage order, which stops being chronological once the ring has wrapped.
std::vector<float> Times(const AvatarPlayback& recorder)
{
    std::vector<float> times;
    for (const AvatarPlayback::Frame& frame : recorder.GetFrames())
        times.push_back(frame.time);
    return times;
}

// Records `count` frames dt apart; each frame's avatar x is its number.
void Record(AvatarPlayback& recorder, int count, float dt, torvane::ControllerMemory* controller = nullptr)
{
    // One object serves all frames, so the x values that FindFrame reads back later also show that
    // the recorder keeps its own copy of each.
    torvane::AvatarMemory avatar;
    for (int i = 0; i < count; ++i)
    {
        avatar.m_AvatarX.t.x = float(i);
        recorder.RecordFrame(avatar, controller, dt);
    }
}

TEST(AvatarPlayback, ARingOfThreeKeepsTheNewestFrames)
{
    CountingAllocator allocator;
    AvatarPlayback recorder(allocator);
    recorder.SetFrameCapacity(3);
    Record(recorder, 5, 0.1f);
    // The five frames get times 0 to 0.4. The fourth (0.3) replaces slot 0 and the fifth (0.4)
    // slot 1, which leaves 0.2 in slot 2 as the oldest; hence start 2 and stop 1.
    const std::vector<float> times = Times(recorder);
    ASSERT_EQ(times.size(), 3u);
    EXPECT_NEAR(times[0], 0.3f, 1e-6f);
    EXPECT_NEAR(times[1], 0.4f, 1e-6f);
    EXPECT_NEAR(times[2], 0.2f, 1e-6f);
    EXPECT_EQ(recorder.GetStartIndex(), 2);
    EXPECT_EQ(recorder.GetStopIndex(), 1);
    EXPECT_EQ(allocator.live.size(), 3u); // the two overwritten frames were given back
}

TEST(AvatarPlayback, FindFrameTakesTheFirstLaterFrameOrTheNewest)
{
    CountingAllocator allocator;
    AvatarPlayback recorder(allocator);
    torvane::AvatarMemory* avatar = nullptr;
    torvane::ControllerMemory* controller = nullptr;
    recorder.SetFrameCapacity(0); // unbounded
    // With no frames the search returns 0, which is also a valid frame time, so the avatar pointer
    // is what tells the two apart.
    EXPECT_EQ(recorder.FindFrame(1.0f, avatar, controller), 0.0f);
    EXPECT_EQ(avatar, nullptr);
    EXPECT_EQ(recorder.GetCursorTime(), -1.0f);
    Record(recorder, 4, 0.5f); // 0, 0.5, 1, 1.5
    struct Case
    {
        float time;
        float found;
        float avatarX;
    };
    // Later is strict: asking for 0 skips the frame at 0 and finds 0.5, while -1 finds the frame
    // at 0. Nothing lies after 9, so the newest, 1.5, is taken.
    for (const Case& c : {Case{-1.0f, 0.0f, 0.0f}, Case{0.0f, 0.5f, 1.0f}, Case{0.7f, 1.0f, 2.0f},
                          Case{9.0f, 1.5f, 3.0f}})
    {
        SCOPED_TRACE(c.time);
        EXPECT_FLOAT_EQ(recorder.FindFrame(c.time, avatar, controller), c.found);
        ASSERT_NE(avatar, nullptr);
        EXPECT_EQ(avatar->m_AvatarX.t.x, c.avatarX);
        EXPECT_EQ(controller, nullptr);
        // The cursor moves to the time of the frame found, not to the time asked for.
        EXPECT_FLOAT_EQ(recorder.GetCursorTime(), c.found);
    }
}

TEST(AvatarPlayback, WithoutStorageNothingIsRecorded)
{
    AnimationLog log;
    CountingAllocator allocator;
    AvatarPlayback recorder(allocator);
    // SetFrameCapacity is not called here, which differs from calling it with 0: that gives
    // unbounded storage, this gives none.
    Record(recorder, 2, 0.1f);
    EXPECT_TRUE(recorder.GetFrames().empty());
    EXPECT_EQ(recorder.GetStartIndex(), -1);
    EXPECT_TRUE(allocator.live.empty());
    // Each of the two attempts logs its own warning.
    EXPECT_EQ(log.Texts(kLogTypeWarning), (std::vector<std::string>(2, "Could not record Animator. Frame allocation has failed.")));
}

// A copy that cannot be had records nothing and loses no earlier frame.
TEST(AvatarPlayback, AFailedCopyKeepsTheEarlierFrames)
{
    AnimationLog log;
    CountingAllocator allocator;
    AvatarPlayback recorder(allocator);
    torvane::ControllerMemory controller;
    recorder.SetFrameCapacity(2);
    Record(recorder, 2, 0.1f, &controller);
    allocator.failing = true;
    // The ring is already full, so a successful record would have replaced slot 0 and moved both
    // indices.
    Record(recorder, 1, 0.1f, &controller);
    allocator.failing = false;
    EXPECT_EQ(log.Texts(kLogTypeWarning).size(), 1u);
    EXPECT_NEAR(Times(recorder)[1], 0.1f, 1e-6f);
    EXPECT_EQ(recorder.GetStartIndex(), 0);
    EXPECT_EQ(recorder.GetStopIndex(), 1);
    for (const AvatarPlayback::Frame& frame : recorder.GetFrames())
        EXPECT_NE(frame.controller, nullptr);
    // Two frames with an avatar and a controller blob each make four; the failed attempt neither
    // leaked a block nor freed an old one.
    EXPECT_EQ(allocator.live.size(), 4u);
}

TEST(AvatarPlayback, ClearGivesEveryBlobBackOnce)
{
    CountingAllocator allocator;
    torvane::ControllerMemory controller;
    {
        AvatarPlayback recorder(allocator);
        recorder.SetFrameCapacity(0);
        Record(recorder, 3, 0.1f, &controller);
        EXPECT_EQ(allocator.live.size(), 6u);
        recorder.Clear();
        EXPECT_TRUE(allocator.live.empty());
        EXPECT_EQ(recorder.GetCursorTime(), -1.0f);
        // Clear keeps the recorder usable without setting the capacity again, and the time starts
        // over at 0.
        Record(recorder, 1, 0.1f, &controller);
        EXPECT_EQ(recorder.GetFrames()[0].time, 0.0f);
    } // the destructor clears the rest
}
} // namespace avatarplaybacktest
