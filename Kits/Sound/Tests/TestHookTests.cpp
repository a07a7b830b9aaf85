/*
 * Checks the hooks that make named operations fail or record channel calls, then the choice of
 * output driver and the user data and creation of custom units. Injected failures are set by
 * operation name outside any system object, so the tests using them share a fixture that clears
 * them. The driver tests create their own System, because ManualSystem already picks the WAV
 * writer and initialises. The others run on a ManualSystem.
 */
#include "Kits/Sound/System.h"
#include "Kits/Sound/TestHooks.h"
#include "Kits/Sound/Tests/SoundFixtures.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cstring>

namespace ksound::test {
namespace {

class InjectedFailures : public ::testing::Test
{
protected:
  // Runs even when an ASSERT leaves the test early. Without it, a failure with times 0 would carry
  // over into later tests of the same process.
  ~InjectedFailures() override { ClearInjectedFailures(); }
};

TEST_F(InjectedFailures, AnOperationFailsTheGivenNumberOfTimesThenWorks)
{
  // Exactly two calls fail and the third works; the failing ones must leave the caller's pointer
  // null.
  InjectFailure("System_Create", ERR_MEMORY, 2);
  System* system = nullptr;
  EXPECT_EQ(System_Create(&system), ERR_MEMORY);
  EXPECT_EQ(System_Create(&system), ERR_MEMORY);
  EXPECT_EQ(system, nullptr);
  ASSERT_EQ(System_Create(&system), OK);

  // A failing call changes nothing; times 0 fails until cleared.
  InjectFailure("System::setSpeakerMode", ERR_INTERNAL, 0);
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(system->setSpeakerMode(SPEAKERMODE_MONO), ERR_INTERNAL);
  // Starts at a value that is not expected, so the check below proves that the getter wrote it.
  // Stereo is the mode from before the failing calls, which asked for mono.
  SpeakerMode mode = SPEAKERMODE_RAW;
  EXPECT_EQ(system->getSpeakerMode(&mode), OK);
  EXPECT_EQ(mode, SPEAKERMODE_STEREO);
  ClearInjectedFailures();
  EXPECT_EQ(system->setSpeakerMode(SPEAKERMODE_MONO), OK);
  system->release();
}

TEST_F(InjectedFailures, ChannelCallsFailWithoutChangingTheVoice)
{
  ManualSystem mixer("channel-failure");
  std::string path = (std::filesystem::path(mixer.wavPath).parent_path() / "tone.wav").string();
  writeSignal(path, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 48000, sine(440.0, 48000, 4800));
  Sound* sound = nullptr;
  ASSERT_EQ(mixer.system->createSound(path.c_str(), MODE_CREATESAMPLE, nullptr, &sound), OK);
  Channel channel;
  // Starts paused, so the position moves only through setPosition and can be compared exactly.
  ASSERT_EQ(mixer.system->playSound(CHANNEL_FREE, sound, true, &channel), OK);
  InjectFailure("Channel::setPosition", ERR_NOTREADY, 2);
  EXPECT_EQ(channel.setPosition(100, TIMEUNIT_PCM), ERR_NOTREADY);
  EXPECT_EQ(channel.setPosition(100, TIMEUNIT_PCM), ERR_NOTREADY);
  // Starts at 1, so reading 0 shows both that getPosition wrote it and that the two failed seeks
  // to 100 moved nothing.
  unsigned position = 1;
  EXPECT_EQ(channel.getPosition(&position, TIMEUNIT_PCM), OK);
  EXPECT_EQ(position, 0u);
  EXPECT_EQ(channel.setPosition(100, TIMEUNIT_PCM), OK);
  EXPECT_EQ(channel.getPosition(&position, TIMEUNIT_PCM), OK);
  EXPECT_EQ(position, 100u);
}

TEST(CallJournal, RecordsChannelChangesInCallOrder)
{
  ManualSystem mixer("journal");
  std::string path = (std::filesystem::path(mixer.wavPath).parent_path() / "tone.wav").string();
  writeSignal(path, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 48000, sine(440.0, 48000, 4800));
  Sound* sound = nullptr;
  ASSERT_EQ(mixer.system->createSound(path.c_str(), MODE_CREATESAMPLE | MODE_3D, nullptr, &sound), OK);
  Channel channel;
  ASSERT_EQ(mixer.system->playSound(CHANNEL_FREE, sound, true, &channel), OK);
  std::vector<std::string> journal;
  // Attached after playSound, so the journal begins with the setters. The system writes into the
  // test's own vector, which has to exist until the journal is detached.
  mixer.system->setCallJournal(&journal);
  EXPECT_EQ(channel.setMute(true), OK);
  EXPECT_EQ(channel.set3DMinMaxDistance(2, 20), OK);
  EXPECT_EQ(channel.set3DSpread(90), OK);
  EXPECT_EQ(channel.set3DPanLevel(0.5f), OK);
  float minimum = 0, maximum = 0, spread = 0, level = 0;
  EXPECT_EQ(channel.get3DMinMaxDistance(&minimum, &maximum), OK);   // reads are not journaled
  EXPECT_EQ(channel.get3DSpread(&spread), OK);
  EXPECT_EQ(channel.get3DPanLevel(&level), OK);
  EXPECT_EQ(channel.setPaused(false), OK);
  mixer.system->setCallJournal(nullptr);
  // Made after the detach, so it succeeds but must be missing from the list below.
  EXPECT_EQ(channel.setVolume(0.5f), OK);
  // Entries are bare method names without arguments; the values are checked separately through the
  // getters.
  EXPECT_EQ(journal, (std::vector<std::string>{"setMute", "set3DMinMaxDistance", "set3DSpread", "set3DPanLevel",
                                               "setPaused"}));
  EXPECT_EQ(minimum, 2.0f);
  EXPECT_EQ(maximum, 20.0f);
  EXPECT_EQ(spread, 90.0f);
  EXPECT_EQ(level, 0.5f);
}

TEST(Drivers, WithoutADeviceTheNullOutputAnswersForItsDriver)
{
  System* system = nullptr;
  ASSERT_EQ(System_Create(&system), OK);
  int count = -1;
  EXPECT_EQ(system->getNumDrivers(&count), OK);
  EXPECT_EQ(count, 0);
  unsigned caps = 1;
  SpeakerMode mode = SPEAKERMODE_RAW;
  // With no output chosen and no device counted, even driver 0 is refused. Choosing the null
  // output makes index 0 answer, while index 1 stays out of range.
  EXPECT_EQ(system->getDriverCaps(0, &caps, nullptr, nullptr, &mode), ERR_INVALID_PARAM);
  ASSERT_EQ(system->setOutput(OUTPUTTYPE_NOSOUND), OK);
  EXPECT_EQ(system->getDriverCaps(0, &caps, nullptr, nullptr, &mode), OK);
  EXPECT_EQ(mode, SPEAKERMODE_STEREO);
  EXPECT_EQ(system->getDriverCaps(1, &caps, nullptr, nullptr, &mode), ERR_INVALID_PARAM);
  EXPECT_EQ(system->getNumDrivers(&count), OK);
  EXPECT_EQ(count, 0);   // still no device
  system->release();
}

TEST(Drivers, AnOutputFileMakesTheWavWriterDriverZero)
{
  std::string path = (scratchFolder("output-file") / "out.wav").string();
  System* system = nullptr;
  ASSERT_EQ(System_Create(&system), OK);
  // Naming a file is enough: setOutput is not called and init gets no driver data, yet the WAV
  // writer is counted as a driver and becomes the output.
  ASSERT_EQ(system->setOutputFile(path.c_str()), OK);
  int count = 0;
  EXPECT_EQ(system->getNumDrivers(&count), OK);
  EXPECT_EQ(count, 1);
  ASSERT_EQ(system->init(32, INIT_MANUAL_CLOCK, nullptr), OK);
  EXPECT_EQ(system->setOutputFile("elsewhere.wav"), ERR_INVALID_PARAM);   // too late
  OutputType output = OUTPUTTYPE_AUTODETECT;
  EXPECT_EQ(system->getOutput(&output), OK);
  EXPECT_EQ(output, OUTPUTTYPE_WAVWRITER);
  ASSERT_EQ(system->advanceClock(2), OK);
  // The system is released before the file is read. Two clock steps of 1024 frames give the 2048
  // expected below.
  system->release();
  SF_INFO info = {};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  ASSERT_NE(file, nullptr);
  sf_close(file);
  EXPECT_EQ(info.frames, 2048);
}

// Closed and started again, the system writes the file anew: the output
// chosen by the first start is not taken for one asked for.
TEST(Drivers, ARestartedSystemWritesItsOutputFileAgain)
{
  std::string path = (scratchFolder("restart") / "out.wav").string();
  System* system = nullptr;
  ASSERT_EQ(System_Create(&system), OK);
  ASSERT_EQ(system->setOutputFile(path.c_str()), OK);
  int session = 1;   // driver data of another kind than a file name
  // With the WAV writer asked for through setOutput, driver data is the file name, as in
  // ManualSystem. Here it points to an int, so both starts must take the path from setOutputFile
  // instead.
  ASSERT_EQ(system->init(32, INIT_MANUAL_CLOCK, &session), OK);
  ASSERT_EQ(system->advanceClock(3), OK);
  ASSERT_EQ(system->close(), OK);
  ASSERT_EQ(system->init(32, INIT_MANUAL_CLOCK, &session), OK);
  ASSERT_EQ(system->advanceClock(1), OK);
  system->release();
  SF_INFO info = {};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  ASSERT_NE(file, nullptr);
  sf_close(file);
  // Only the second session's single block remains. Appending to the three blocks of the first
  // would give 4096.
  EXPECT_EQ(info.frames, 1024);
}

TEST(CustomUnits, UserDataStartsAsTheDescriptions)
{
  ManualSystem mixer("unit-user-data");
  // Static, because the create callback is a lambda without captures, as a plain function pointer
  // needs, and such a lambda can still reach static locals.
  static int marker = 0;
  static void* seenInCreate = nullptr;
  DSPDescription description = {};
  // Copies at most one byte less than the array holds; the zeroed description supplies the
  // terminator.
  std::strncpy(description.name, "marked", sizeof description.name - 1);
  description.userdata = &marker;
  description.create = [](DSPState* state) {
    return state->instance->getUserData(&seenInCreate);
  };
  DSP* unit = nullptr;
  ASSERT_EQ(mixer.system->createDSP(&description, &unit), OK);
  // The description's user data must already be on the unit when its create callback runs, not
  // only after createDSP returns.
  EXPECT_EQ(seenInCreate, &marker);
  int other = 0;
  ASSERT_EQ(unit->setUserData(&other), OK);
  void* data = nullptr;
  EXPECT_EQ(unit->getUserData(&data), OK);
  EXPECT_EQ(data, &other);
  unit->release();
}

TEST(CustomUnits, AFailedCreateFailsTheCallAndIsNotReleased)
{
  ManualSystem mixer("unit-failed-create");
  static int releases = 0;
  DSPDescription description = {};
  // The callback's own error must come back from createDSP, with the unit pointer left null. Since
  // creation did not complete, the release callback must not run, and the counter stays at 0.
  description.create = [](DSPState*) { return ERR_MEMORY; };
  description.release = [](DSPState*) {
    ++releases;
    return OK;
  };
  DSP* unit = nullptr;
  EXPECT_EQ(mixer.system->createDSP(&description, &unit), ERR_MEMORY);
  EXPECT_EQ(unit, nullptr);
  EXPECT_EQ(releases, 0);
}

}  // namespace
}  // namespace ksound::test
