// Legacy animation states: time and wrapping per wrap mode, the end of once
// states, fades, pauses, unknown wrap modes, clips without length, and the
// network records of a component's states.
#include <cmath>
#include <cstring>

#include "Runtime/Animation/Legacy/AnimationStateNetworkProvider.h"
#include "Runtime/Animation/Tests/AnimationTestSupport.h"
#include "Runtime/Animation/Tests/Legacy/LegacyTestSupport.h"

using namespace legacytest;

namespace
{
// Drives single animation states with absolute times and checks time, wrapped time and weight
// after each step. Most states live on the test's stack and not in a component; the fixture's
// Animation is merely handed to UpdateAnimationState as the owner. That call moves the state by
// the time since its previous update, or since the time given to Init, and returns whether the
// state stopped. The last test goes through the component instead, writing its states to a byte
// buffer and reading them back in.
class AnimationStateTest : public testing::Test
{
protected:
    LegacyClassScope m_Classes;
    void SetUp() override { m_Owner = &CreateGameObject("Owner", "Transform", "Animation", nullptr); }
    void TearDown() override { DestroyGameObjectHierarchy(*m_Owner); }
    Animation& Owner() { return *m_Owner->QueryComponent<Animation>(); }

    Kyvex::GameObject* m_Owner = nullptr;
};
} // namespace

TEST_F(AnimationStateTest, TimeWrapsAndOnceStatesStopByWrapMode)
{
    struct Case
    {
        const char* what;
        int wrapMode;
        float length, speed;
        double time, step;
        bool stops;
        double expectedTime;
        // The stopped value is compared only in cases where the state stops.
        float expectedWrapped, expectedStoppedWrapped;
    };
    // Raw time runs on while wrapped time stays within the clip. Loop: 5.9 + 0.3 = 6.2 wraps to
    // 0.2. Ping-pong: 1.25 is on its way back, so 2 - 1.25 = 0.75. Once: 1.9 + 0.2 passes 2, so
    // the time returns to 0 and the stopped wrapped time keeps the end, 2. Backwards, 0.1 - 0.2
    // falls below 0 and stops at the start. A length of 0 cannot be divided by, so loop and
    // ping-pong then end like once.
    const Case cases[] = {
        {"once passing its end", kWrapOnce, 2.0f, 1.0f, 1.9, 0.2, true, 0.0, 0.0f, 2.0f},
        {"once before its end", kWrapOnce, 2.0f, 1.0f, 1.5, 0.2, false, 1.7, 1.7f, 0.0f},
        {"once backwards below 0", kWrapOnce, 2.0f, -1.0f, 0.1, 0.2, true, 0.0, 0.0f, 0.0f},
        {"loop", kWrapLoop, 1.0f, 1.0f, 5.9, 0.3, false, 6.2, 0.2f, 0.0f},
        {"ping-pong", kWrapPingPong, 1.0f, 1.0f, 1.0, 0.25, false, 1.25, 0.75f, 0.0f},
        {"clamp forever", kWrapClampForever, 1.0f, 1.0f, 0.9, 0.5, false, 1.4, 1.0f, 0.0f},
        {"loop without length plays once", kWrapLoop, 0.0f, 1.0f, 0.0, 0.1, true, 0.0, 0.0f, 0.0f},
        {"ping-pong without length plays once", kWrapPingPong, 0.0f, 1.0f, 0.0, 0.1, true, 0.0, 0.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        // The clip gets wrap mode 0; the mode under test goes to the state through Init.
        ClipPtr clip = MakeMoveClip("Move", 0, c.length);
        AnimationState state;
        state.Init("Move", clip.get(), c.wrapMode, 0.0);
        state.SetSpeed(c.speed);
        state.SetEnabled(true);
        state.SetWeight(1.0f);
        state.SetTime(c.time);
        state.UpdateAnimationState(0.0, Owner());  // the state's clock starts at 0
        const bool stopped = state.UpdateAnimationState(c.step, Owner());
        EXPECT_EQ(stopped, c.stops) << c.what;
        EXPECT_EQ(state.IsEnabled(), !c.stops) << c.what;
        EXPECT_NEAR(state.GetTime(), c.expectedTime, 1e-5) << c.what;
        EXPECT_NEAR(state.GetWrappedTime(), c.expectedWrapped, 1e-5f) << c.what;
        EXPECT_FALSE(std::isnan(state.GetWrappedTime())) << c.what;
        if (c.stops)
        {
            EXPECT_NEAR(state.GetStoppedWrappedTime(), c.expectedStoppedWrapped, 1e-5f) << c.what;
        }
    }
}

TEST_F(AnimationStateTest, FadesMoveTheWeightAndStoppingKeepsIt)
{
    ClipPtr clip = MakeMoveClip("Move", kWrapLoop);
    AnimationState state;
    state.Init("Move", clip.get(), kWrapLoop, 0.0);
    state.SetEnabled(true);

    // A fade of 0.0005 s is a change at once: reached in the next step.
    state.SetWeightTarget(1.0f, 0.0005f, false);
    // Such a short fade does not get 1 / 0.0005 = 2000 but the fixed speed 100000. In 0.01 s that
    // would move the weight by 1000, so it stops at the target.
    EXPECT_FLOAT_EQ(state.GetFadeSpeed(), 100000.0f);
    state.UpdateAnimationState(0.01, Owner());
    EXPECT_FLOAT_EQ(state.GetWeight(), 1.0f);
    EXPECT_FALSE(state.HasFlag(AnimationState::kFading));

    // A running fade toward the same target that is faster stays.
    state.SetWeight(0.0f);
    state.SetWeightTarget(1.0f, 0.1f, false);
    state.SetWeightTarget(1.0f, 1.0f, false);
    // The first request gives 1 / 0.1 = 10 and the second 1 / 1 = 1; the slower one does not
    // replace it. The update then covers 0.06 - 0.01 = 0.05 s, which moves the weight by 0.5.
    EXPECT_FLOAT_EQ(state.GetFadeSpeed(), 10.0f);
    state.UpdateAnimationState(0.06, Owner());
    EXPECT_NEAR(state.GetWeight(), 0.5f, 1e-5f);

    // A target equal to the weight fades at 100000 and ends in the next step.
    state.SetWeight(0.4f);
    state.SetWeightTarget(0.4f, 1.0f, false);
    EXPECT_FLOAT_EQ(state.GetFadeSpeed(), 100000.0f);

    state.SetWeight(0.7f);
    // Stop clears the time and the enabled state but leaves the weight alone.
    state.Stop();
    EXPECT_FLOAT_EQ(state.GetWeight(), 0.7f);
    EXPECT_FALSE(state.IsEnabled());
    EXPECT_EQ(state.GetTime(), 0.0);
}

TEST_F(AnimationStateTest, EnablingAfterAPauseDoesNotJumpTheTime)
{
    // SetEnabled is given no time, so the state has to take the moment of enabling from the
    // running clock, which this object controls.
    ManualClock clock;
    // Longer than all the ticks together (10.6 s), so the end of the clip plays no part.
    ClipPtr clip = MakeMoveClip("Move", kWrapLoop, 100.0f);
    AnimationState state;
    state.Init("Move", clip.get(), kWrapLoop, clock.Time().GetCurTime());
    state.SetEnabled(true);
    clock.Tick(0.5);
    state.UpdateAnimationState(clock.Time().GetCurTime(), Owner());
    const double before = state.GetTime();
    state.SetEnabled(false);
    clock.Tick(10.0);
    // Enabling sets the state's clock to now. Otherwise the next update would add the 10 s of the
    // pause to the 0.1 s after it.
    state.SetEnabled(true);
    clock.Tick(0.1);
    state.UpdateAnimationState(clock.Time().GetCurTime(), Owner());
    EXPECT_NEAR(state.GetTime() - before, 0.1, 1e-4);
}

TEST_F(AnimationStateTest, AnUnknownWrapModeIsReportedEachUpdateAndTheTimeRunsOn)
{
    AnimationLog log;
    ClipPtr clip = MakeMoveClip("Move", 0);
    AnimationState state;
    // Wrap mode 3 is not one the state knows. It reports that in both updates and leaves the time
    // unwrapped, so wrapped and raw time are equal.
    state.Init("Move", clip.get(), 3, 0.0);
    state.SetEnabled(true);
    state.UpdateAnimationState(0.5, Owner());
    state.UpdateAnimationState(1.0, Owner());
    EXPECT_EQ(log.Texts(), (std::vector<std::string>{"Unknown wrapMode", "Unknown wrapMode"}));
    EXPECT_NEAR(state.GetTime(), 1.0, 1e-6);
    EXPECT_NEAR(state.GetWrappedTime(), 1.0f, 1e-6f);
    EXPECT_TRUE(state.IsEnabled());
}

TEST_F(AnimationStateTest, ADestroyedClipLeavesItsStatesWithoutAClip)
{
    ClipPtr clip = MakeMoveClip("Move", kWrapLoop);
    AnimationState state;
    state.Init("Move", clip.get(), kWrapLoop, 0.0);
    // Clears the bits that Init left, so the bit seen below comes from the destruction of the
    // clip.
    state.TakeDirtyMask();
    // The state has to drop its pointer when the clip dies. It can still be enabled and its time
    // runs on, just without a clip.
    clip.reset();
    EXPECT_EQ(state.GetClip(), nullptr);
    EXPECT_EQ(state.TakeDirtyMask() & 1, 1);
    state.SetEnabled(true);
    state.UpdateAnimationState(0.25, Owner());
    EXPECT_NEAR(state.GetTime(), 0.25, 1e-6);
}

// Counts and buffers come from peers: records stop at the states and at the
// buffer's end, and the writer leaves the padding bytes as they were.
TEST_F(AnimationStateTest, NetworkRecordsStayInsideTheStatesAndTheBuffer)
{
    ClipPtr walk = MakeMoveClip("Walk", kWrapLoop);
    ClipPtr run = MakeMoveClip("Run", kWrapLoop);
    Owner().SetClips({walk.get(), run.get()});
    ASSERT_EQ(Owner().GetStateCount(), 2u);
    // Taken by index, so the test does not depend on which of the two clips comes first.
    AnimationState& first = *Owner().GetStateAt(0);
    first.SetEnabled(true);
    first.SetWeight(0.5f);
    first.SetTime(1.25);

    // There is room for three records but there are only two states, so a writer that looked at
    // the buffer size alone would fill the third. The 0xAB filling shows which bytes were touched.
    UInt8 buffer[3 * kAnimationStateNetRecordSize];
    std::memset(buffer, 0xAB, sizeof buffer);
    AnimationStateNetworkProvider::WriteStates(Owner(), buffer, sizeof buffer, 100);
    float weight = 0, time = 0;
    // A record holds the enabled flag in byte 0, padding in bytes 1 to 3, the weight at 4 and the
    // time at 8. The floats are copied out, as a byte buffer promises no alignment for them.
    std::memcpy(&weight, buffer + 4, 4);
    std::memcpy(&time, buffer + 8, 4);
    EXPECT_EQ(buffer[0], 1);
    for (size_t record = 0; record < 2; ++record)
        for (size_t padding = 1; padding < 4; ++padding)
            EXPECT_EQ(buffer[record * kAnimationStateNetRecordSize + padding], 0xAB) << "padding byte written";
    EXPECT_FLOAT_EQ(weight, 0.5f);
    EXPECT_FLOAT_EQ(time, 1.25f);
    EXPECT_EQ(buffer[2 * kAnimationStateNetRecordSize], 0xAB) << "a third record was written for two states";

    // A record count past the states and the buffer reads two records only.
    UInt8 incoming[2 * kAnimationStateNetRecordSize] = {};
    // The first record stays zero and so disables its state; the second enables its state at 0.5
    // s.
    incoming[kAnimationStateNetRecordSize] = 1;
    const float half = 0.5f;
    std::memcpy(incoming + kAnimationStateNetRecordSize + 8, &half, 4);
    // With a count this large, count times record size no longer fits in 32 bits, so the limit
    // cannot rest on such a product.
    AnimationStateNetworkProvider::ReadStates(Owner(), incoming, sizeof incoming, 0x7FFFFFFF);
    EXPECT_FALSE(first.IsEnabled());
    EXPECT_TRUE(Owner().GetStateAt(1)->IsEnabled());
    EXPECT_FLOAT_EQ(float(Owner().GetStateAt(1)->GetTime()), 0.5f);
    AnimationStateNetworkProvider::ReadStates(Owner(), incoming, kAnimationStateNetRecordSize - 1, 1);
    EXPECT_FALSE(first.IsEnabled()) << "a short buffer holds no record";
}
