// Plays started on DSP-clock samples, read back from the WAV output. The
// mixer runs blocks of 960 frames, so that seconds are whole blocks.
#include <gtest/gtest.h>

#include <cmath>

#include "Kits/Sound/System.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Objects/Managers/TimeManager.h"
#include "Runtime/Audio/Tests/SoundTestSupport.h"

namespace
{
constexpr unsigned kScheduleBlock = 960;   // frames; 50 blocks a second

class AudioSchedulingTest : public AudioTest
{
protected:
    void SetUp() override
    {
        AudioTest::SetUp();
        NewManager().m_DSPBufferSize = int(kScheduleBlock);
        StartManagerOnWav();
        tone = &NewWavClip("tone.wav", kTestRate, Constant(0.5f, 4 * kTestRate));
    }
    // A 2D source heard on the left (pan -1), the right (1) or both (0).
    AudioSource& Speaker(float pan)
    {
        AudioSource& source = AddSource(NewGameObject("Speaker"), tone);
        source.SetPan2D(pan);
        return source;
    }
    void Advance(unsigned blocks) { manager->GetFMODSystem()->advanceClock(blocks); }
    // Mixes until the clock reaches the frame.
    void AdvanceTo(uint64_t frame)
    {
        while (manager->GetDSPClock() < frame)
            Advance(1);
    }
    std::vector<float> Output(int channel) { return ChannelOf(ReadFloatWav(Temp("out.wav")), 2, channel); }

    AudioClip* tone = nullptr;
};

TEST_F(AudioSchedulingTest, TwoSourcesGivenOneDelayInOneFrameStartOnOneSample)
{
    Advance(3);
    AudioSource& left = Speaker(-1.0f);
    AudioSource& right = Speaker(1.0f);
    left.Play(-0.5);
    right.Play(-0.5);
    manager->Update();
    EXPECT_TRUE(left.HasScheduledStart());
    AdvanceTo(40 * kScheduleBlock);
    const uint64_t expected = 3 * kScheduleBlock + kTestRate / 2;
    EXPECT_EQ(FirstNonZero(Output(0)), expected);
    EXPECT_EQ(FirstNonZero(Output(1)), expected);
}

TEST_F(AudioSchedulingTest, StartTimesAreOnTheAudioClock)
{
    Advance(5);
    AudioSource& absolute = Speaker(-1.0f);
    AudioSource& relative = Speaker(1.0f);
    absolute.Play(1.0);    // one second on the audio clock
    relative.Play(-1.0);   // one second from now
    manager->Update();
    AdvanceTo(2 * kTestRate);
    EXPECT_EQ(FirstNonZero(Output(0)), uint64_t(kTestRate));
    EXPECT_EQ(FirstNonZero(Output(1)), uint64_t(kTestRate + 5 * kScheduleBlock));
}

// On the clock tied to game time the sound is mixed a whole block at a time
// and a frame falls anywhere inside one. A start is not moved to a block's
// edge: a start time is its own sample, and a delay counts from the DSP
// clock as the frame's update reads it (the start of the block holding the
// frame), landing inside a block too.
TEST_F(AudioSchedulingTest, ScheduledStartsLandInsideTheBlock)
{
    static double hostTime = 0.0;
    hostTime = 0.0;
    TimeManager::SetHostClock([] { return hostTime; });
    TimeManager& time = InstallTimeManager(false);
    hostTime = 0.1052;   // sample 5049.6, inside the block from 4800
    time.Update();
    AudioSource& delayed = Speaker(-1.0f);
    AudioSource& atTime = Speaker(1.0f);
    delayed.Play(-0.25);
    atTime.Play(0.5103);
    manager->Update();
    EXPECT_EQ(manager->GetDSPClock(), 5u * kScheduleBlock);
    AdvanceTo(kTestRate);
    TimeManager::SetHostClock(nullptr);
    EXPECT_EQ(FirstNonZero(Output(0)), uint64_t(5 * kScheduleBlock + kTestRate / 4));
    EXPECT_EQ(FirstNonZero(Output(1)), uint64_t(0.5103 * kTestRate));
}

// The manager's pause moves a scheduled start by the paused time; the
// source's own pause leaves it where it was.
TEST_F(AudioSchedulingTest, AGlobalPauseOfTwoSecondsDelaysAScheduledStartByThem)
{
    AudioSource& source = Speaker(0.0f);
    source.Play(-1.0);
    manager->Update();
    Advance(10);
    manager->SetApplicationPause(true);
    Advance(100);   // two seconds
    manager->SetApplicationPause(false);
    EXPECT_EQ(manager->GetAccumulatedPauseTicks(), 2u * kTestRate);
    unsigned hi = 1, lo = 0;
    source.GetMainChannel()->getDelay(ksound::DELAYTYPE_DSPCLOCK_START, &hi, &lo);
    EXPECT_EQ(uint64_t(hi) << 32 | lo, uint64_t(3 * kTestRate));
    AdvanceTo(4 * kTestRate);
    EXPECT_EQ(FirstNonZero(Output(0)), uint64_t(3 * kTestRate));
}

TEST_F(AudioSchedulingTest, AUserPauseBeforeTheStartLeavesTheStartSample)
{
    AudioSource& source = Speaker(0.0f);
    source.Play(-1.0);
    manager->Update();
    Advance(10);
    source.Pause();
    Advance(25);   // half a second
    source.UnPause();
    AdvanceTo(2 * kTestRate);
    EXPECT_EQ(FirstNonZero(Output(0)), uint64_t(kTestRate));
}

TEST_F(AudioSchedulingTest, APausedSpanIsSilent)
{
    struct Case
    {
        const char* name;
        bool global;
    } const cases[] = {{"global", true}, {"user", false}};
    for (const Case& c : cases)
    {
        AudioSource& source = Speaker(0.0f);
        const uint64_t start = manager->GetDSPClock();
        source.Play();
        manager->Update();
        Advance(10);
        c.global ? manager->SetApplicationPause(true) : source.Pause();
        Advance(10);
        c.global ? manager->SetApplicationPause(false) : source.UnPause();
        Advance(10);
        const std::vector<float> left = Output(0);
        const uint64_t block = kScheduleBlock;
        EXPECT_GT(Rms(left, start, start + 10 * block), 0.4) << c.name;
        // Silent once the pause's short fade-out (which spares a click) is over.
        const uint64_t tail = uint64_t(std::ceil(ksound::kFadeSeconds * kTestRate));
        EXPECT_EQ(Rms(left, start + 10 * block + tail, start + 20 * block), 0.0) << c.name;
        EXPECT_GT(Rms(left, start + 20 * block, start + 30 * block), 0.4) << c.name;
        source.Stop(true);
    }
}

// A pause that begins at DSP clock 0 is counted like any other, and so is
// each of two pauses of one frame.
TEST_F(AudioSchedulingTest, EveryPausedSpanIsAccounted)
{
    ASSERT_EQ(manager->GetDSPClock(), 0u);
    manager->SetApplicationPause(true);
    EXPECT_TRUE(manager->IsPauseRecorded());
    Advance(10);
    manager->SetApplicationPause(false);
    EXPECT_EQ(manager->GetAccumulatedPauseTicks(), 10u * kScheduleBlock);

    manager->SetListenerPause(true);
    Advance(2);
    manager->SetListenerPause(false);
    manager->SetListenerPause(true);
    Advance(3);
    manager->SetListenerPause(false);
    EXPECT_EQ(manager->GetAccumulatedPauseTicks(), 15u * kScheduleBlock);

    AudioSource& source = Speaker(0.0f);
    source.Play(1.0);
    manager->Update();
    AdvanceTo(2 * kTestRate);
    EXPECT_EQ(FirstNonZero(Output(0)), uint64_t(kTestRate + 15 * kScheduleBlock));
}
} // namespace
