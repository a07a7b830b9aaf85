/*
 * Checks what a channel handle promises from play to end, which voices are heard when too many
 * play, and when system callbacks run. Each test drives a system by hand: advanceClock() mixes
 * blocks into output(), and update() delivers callbacks and settles which voices are virtual, so
 * the tests assert before and after each step. The callbacks are plain functions without captures
 * and report through static data.
 */
#include "Kits/Sound/System.h"
#include "Kits/Sound/Tests/SoundFixtures.h"

#include <gtest/gtest.h>
#include <sndfile.h>

namespace ksound::test {
namespace {

// The callback gets no pointer to the test, so its results are static and are shared by the tests
// of the fixture.
struct EndLog
{
  static inline int calls = 0;
  static inline void* userData = nullptr;
  static Result onEnd(Channel* channel, ChannelCallbackType type, void*, void*)
  {
    EXPECT_EQ(type, CHANNEL_CALLBACKTYPE_END);
    ++calls;
    // The handle still answers inside its END callback.
    EXPECT_EQ(channel->getUserData(&userData), OK);
    return OK;
  }
};

class ChannelHandles : public ::testing::Test
{
protected:
  // Two channels are enough for the tests and make the third play fail. The checks here are EXPECT
  // because a fatal gtest assertion returns from its function, which a constructor does not allow.
  ChannelHandles() : mixer_(::testing::UnitTest::GetInstance()->current_test_info()->name(), 2)
  {
    // Statics outlive a test, so counts left by the one before must be wiped.
    EndLog::calls = 0;
    EndLog::userData = nullptr;
    std::string path = (std::filesystem::path(mixer_.wavPath).parent_path() / "short.wav").string();
    writeSignal(path, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 48000, constant(0.5f, 100));
    EXPECT_EQ(mixer_.system->createSound(path.c_str(), MODE_CREATESAMPLE, nullptr, &sound_), OK);
  }
  Channel play()
  {
    Channel channel;
    EXPECT_EQ(mixer_.system->playSound(CHANNEL_FREE, sound_, false, &channel), OK);
    // The callback is attached after the sound starts, but nothing has advanced the clock yet, so
    // END cannot be missed.
    EXPECT_EQ(channel.setCallback(&EndLog::onEnd), OK);
    EXPECT_EQ(channel.setUserData(&marker_), OK);
    return channel;
  }

  ManualSystem mixer_;
  Sound* sound_ = nullptr;
  int marker_ = 0;
};

TEST_F(ChannelHandles, EndArrivesInUpdateThenTheHandleIsStale)
{
  Channel channel = play();
  ASSERT_EQ(mixer_.system->advanceClock(1), OK);   // the 100 frames end inside this block
  EXPECT_EQ(EndLog::calls, 0) << "END must wait for update()";
  // Starts as true, so the false below proves that the call wrote it.
  bool playing = true;
  EXPECT_EQ(channel.isPlaying(&playing), OK);
  EXPECT_FALSE(playing);
  ASSERT_EQ(mixer_.system->update(), OK);
  EXPECT_EQ(EndLog::calls, 1);
  EXPECT_EQ(EndLog::userData, &marker_);
  EXPECT_EQ(channel.isPlaying(&playing), ERR_INVALID_HANDLE);
  EXPECT_EQ(channel.setVolume(1.0f), ERR_INVALID_HANDLE);
  // A second update shows that END is not delivered again.
  ASSERT_EQ(mixer_.system->update(), OK);
  EXPECT_EQ(EndLog::calls, 1);
}

TEST_F(ChannelHandles, StopCallsEndSynchronouslyOnce)
{
  Channel channel = play();
  ASSERT_EQ(channel.stop(), OK);
  EXPECT_EQ(EndLog::calls, 1);
  EXPECT_EQ(channel.stop(), ERR_INVALID_HANDLE);
  ASSERT_EQ(mixer_.system->update(), OK);
  EXPECT_EQ(EndLog::calls, 1);
  // The slot is reused under a new generation; the old handle stays stale.
  Channel next = play();
  EXPECT_EQ(channel.setPaused(true), ERR_INVALID_HANDLE);
  EXPECT_EQ(next.setPaused(true), OK);
}

TEST_F(ChannelHandles, MoreChannelsThanTheVirtualCountFail)
{
  play();
  play();
  Channel third;
  EXPECT_EQ(mixer_.system->playSound(CHANNEL_FREE, sound_, false, &third), ERR_CHANNEL_ALLOC);
  Channel empty;
  EXPECT_EQ(empty.stop(), ERR_INVALID_HANDLE);
}

TEST(ChannelVirtualVoices, TheLeastImportantVoicesGoVirtualAndSilent)
{
  ManualSystem mixer("virtual-voices", 4, 1);
  std::string path = (std::filesystem::path(mixer.wavPath).parent_path() / "dc.wav").string();
  writeSignal(path, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 48000, constant(1.0f, 4800));
  Sound* dc = nullptr;
  ASSERT_EQ(mixer.system->createSound(path.c_str(), MODE_CREATESAMPLE | MODE_LOOP_NORMAL, nullptr, &dc), OK);
  Channel quiet, loud, important;
  ASSERT_EQ(mixer.system->playSound(CHANNEL_FREE, dc, false, &quiet), OK);
  ASSERT_EQ(mixer.system->playSound(CHANNEL_FREE, dc, false, &loud), OK);
  ASSERT_EQ(mixer.system->playSound(CHANNEL_FREE, dc, false, &important), OK);
  quiet.setVolume(0.1f);
  loud.setVolume(0.9f);
  important.setVolume(0.2f);
  // Priority ranks before volume: this voice at 0.2 must win over the one at 0.9 once its priority
  // is 0.
  important.setPriority(0);
  ASSERT_EQ(mixer.system->update(), OK);
  bool isVirtual[3] = {};
  quiet.isVirtual(&isVirtual[0]);
  loud.isVirtual(&isVirtual[1]);
  important.isVirtual(&isVirtual[2]);
  EXPECT_TRUE(isVirtual[0]);
  EXPECT_TRUE(isVirtual[1]);
  EXPECT_FALSE(isVirtual[2]);
  ASSERT_EQ(mixer.system->advanceClock(1), OK);
  // The source is a constant 1.0, so the output is the sum of the audible volumes: 0.2 for the
  // important voice alone, against 1.2 if all three were mixed.
  EXPECT_FLOAT_EQ(mixer.output()[0], 0.2f);
}

TEST(SystemCallbacks, InjectedDeviceListChangeReachesTheNextUpdate)
{
  static int changes = 0;
  ManualSystem mixer("device-change");
  ASSERT_EQ(mixer.system->setCallback([](System*, SystemCallbackType type, void*, void*) {
    EXPECT_EQ(type, SYSTEM_CALLBACKTYPE_DEVICELISTCHANGED);
    ++changes;
    return OK;
  }), OK);
  mixer.system->update();
  EXPECT_EQ(changes, 0);
  mixer.system->injectDeviceListChange();
  // Injecting only records the change; the callback waits for update().
  EXPECT_EQ(changes, 0);
  mixer.system->update();
  EXPECT_EQ(changes, 1);
  mixer.system->update();
  EXPECT_EQ(changes, 1);
}

TEST(SystemCallbacks, RolloffCallbackRunsOncePerThreeDChannelInUpdate)
{
  static int calls = 0;
  static float lastDistance = 0;
  ManualSystem mixer("rolloff");
  std::string path = (std::filesystem::path(mixer.wavPath).parent_path() / "dc.wav").string();
  writeSignal(path, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 48000, constant(1.0f, 4800));
  Sound* dc = nullptr;
  ASSERT_EQ(mixer.system->createSound(path.c_str(), MODE_CREATESAMPLE | MODE_LOOP_NORMAL | MODE_3D, nullptr, &dc), OK);
  ASSERT_EQ(mixer.system->set3DRolloffCallback([](Channel*, float distance) {
    ++calls;
    lastDistance = distance;
    return 0.5f;
  }), OK);
  Channel channel;
  ASSERT_EQ(mixer.system->playSound(CHANNEL_FREE, dc, false, &channel), OK);
  // No listener is placed, so the distance is measured from the origin: (0, 0, 5) gives 5.
  Vector position{0, 0, 5};
  ASSERT_EQ(channel.set3DAttributes(&position, nullptr), OK);
  ASSERT_EQ(mixer.system->update(), OK);
  EXPECT_EQ(calls, 1);
  EXPECT_FLOAT_EQ(lastDistance, 5.0f);
  ASSERT_EQ(mixer.system->advanceClock(1), OK);
  EXPECT_FLOAT_EQ(mixer.output()[0], 0.5f);   // straight ahead: centred, at the callback's gain
  EXPECT_FLOAT_EQ(mixer.output()[1], 0.5f);
}

}  // namespace
}  // namespace ksound::test
