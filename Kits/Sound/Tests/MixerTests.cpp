#include "Kits/Sound/System.h"
#include "Kits/Sound/Tests/SoundFixtures.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace ksound::test {
namespace {

constexpr int kOutputRate = 48000;
constexpr int kFloatWav = SF_FORMAT_WAV | SF_FORMAT_FLOAT;

class Mixer : public ::testing::Test
{
protected:
  Mixer() : mixer_(::testing::UnitTest::GetInstance()->current_test_info()->name()) {}

  Sound* load(const char* name, const std::vector<float>& frames, Mode mode = MODE_CREATESAMPLE, int rate = kOutputRate)
  {
    std::string path = (std::filesystem::path(mixer_.wavPath).parent_path() / name).string();
    writeSignal(path, kFloatWav, rate, frames);
    Sound* sound = nullptr;
    EXPECT_EQ(mixer_.system->createSound(path.c_str(), mode, nullptr, &sound), OK);
    return sound;
  }
  Channel play(Sound* sound, bool paused = false)
  {
    Channel channel;
    EXPECT_EQ(mixer_.system->playSound(CHANNEL_FREE, sound, paused, &channel), OK);
    return channel;
  }
  static std::vector<float> channelOf(const std::vector<float>& stereo, size_t channel)
  {
    std::vector<float> out;
    for (size_t i = channel; i < stereo.size(); i += 2)
      out.push_back(stereo[i]);
    return out;
  }

  ManualSystem mixer_;
};

std::vector<float> impulse()
{
  std::vector<float> frames(8, 0.0f);
  frames[0] = 1.0f;
  return frames;
}

TEST_F(Mixer, StartDelayPutsAnImpulseOnItsOutputIndex)
{
  // Block start, mid-block, a block's last frame, one past a block's end.
  const uint64_t delays[] = {2 * kBlock, 2 * kBlock + 500, 3 * kBlock - 1, 3 * kBlock};
  Sound* sound = load("impulse.wav", impulse());
  for (uint64_t delay : delays)
  {
    Channel channel = play(sound, true);
    ASSERT_EQ(channel.setDelay(DELAYTYPE_DSPCLOCK_START, unsigned(delay >> 32), unsigned(delay)), OK);
    ASSERT_EQ(channel.setPaused(false), OK);
  }
  ASSERT_EQ(mixer_.system->advanceClock(4), OK);
  std::vector<float> left = channelOf(mixer_.output(), 0);
  ASSERT_EQ(left.size(), 4 * kBlock);
  for (size_t i = 0; i < left.size(); ++i)
  {
    bool expected = std::find(std::begin(delays), std::end(delays), i) != std::end(delays);
    EXPECT_EQ(left[i], expected ? 1.0f : 0.0f) << "output index " << i;
  }
}

TEST_F(Mixer, EndDelayStopsOnItsSample)
{
  Sound* dc = load("dc.wav", constant(1.0f, 4800), MODE_CREATESAMPLE | MODE_LOOP_NORMAL);
  Channel channel = play(dc);
  const uint64_t end = kBlock + 300;
  ASSERT_EQ(channel.setDelay(DELAYTYPE_DSPCLOCK_END, 0, unsigned(end)), OK);
  unsigned hi = 1, lo = 0;
  ASSERT_EQ(channel.getDelay(DELAYTYPE_DSPCLOCK_END, &hi, &lo), OK);
  EXPECT_EQ(uint64_t(hi) << 32 | lo, end);
  ASSERT_EQ(mixer_.system->advanceClock(2), OK);
  std::vector<float> left = channelOf(mixer_.output(), 0);
  EXPECT_EQ(left[end - 1], 1.0f);
  // From its end sample the level falls to silence over the stop's fade.
  const size_t fadeFrames = size_t(std::ceil(kOutputRate * kFadeSeconds));
  for (size_t i = end; i < end + fadeFrames; ++i)
    EXPECT_LT(left[i], left[i - 1]) << "frame " << i;
  EXPECT_NEAR(left[end + fadeFrames - 1], 0.0f, 1e-6f);
  EXPECT_EQ(left[end + fadeFrames], 0.0f);
  EXPECT_EQ(left[left.size() - 1], 0.0f);
  bool playing = true;
  ASSERT_EQ(channel.isPlaying(&playing), OK);
  EXPECT_FALSE(playing);
}

TEST_F(Mixer, DspClockCountsMixedFrames)
{
  unsigned hi = 1, lo = 1;
  ASSERT_EQ(mixer_.system->getDSPClock(&hi, &lo), OK);
  EXPECT_EQ(lo, 0u);
  ASSERT_EQ(mixer_.system->advanceClock(3), OK);
  ASSERT_EQ(mixer_.system->getDSPClock(&hi, &lo), OK);
  EXPECT_EQ(hi, 0u);
  EXPECT_EQ(lo, 3 * kBlock);
  EXPECT_EQ(mixer_.output().size(), 2 * 3 * kBlock);
  // Game time: the clock follows it in whole blocks.
  ASSERT_EQ(mixer_.system->advanceClockTo(0.5), OK);
  ASSERT_EQ(mixer_.system->getDSPClock(&hi, &lo), OK);
  EXPECT_EQ(lo, kOutputRate / 2 / kBlock * kBlock);
}

TEST_F(Mixer, VolumeAndGroupVolumeMultiply)
{
  Sound* dc = load("dc.wav", constant(1.0f, 4800), MODE_CREATESAMPLE | MODE_LOOP_NORMAL);
  ChannelGroup* group = nullptr;
  ASSERT_EQ(mixer_.system->createChannelGroup("half", &group), OK);
  ASSERT_EQ(group->setVolume(0.5f), OK);
  Channel channel = play(dc, true);
  ASSERT_EQ(channel.setVolume(0.5f), OK);
  ASSERT_EQ(channel.setChannelGroup(group), OK);
  ASSERT_EQ(channel.setPaused(false), OK);
  ASSERT_EQ(mixer_.system->advanceClock(1), OK);
  for (float sample : mixer_.output())
    ASSERT_EQ(sample, 0.25f);
}

TEST_F(Mixer, DoubleFrequencyDoublesZeroCrossings)
{
  Sound* tone = load("tone.wav", sine(441.0, 44100, 44100), MODE_CREATESAMPLE | MODE_LOOP_NORMAL, 44100);
  play(tone);
  ASSERT_EQ(mixer_.system->advanceClock(20), OK);
  size_t normal = zeroCrossings(mixer_.output(), 2, 0);

  ManualSystem doubled("DoubleFrequencyDoublesZeroCrossings-2");
  Sound* again = nullptr;
  std::string path = (std::filesystem::path(mixer_.wavPath).parent_path() / "tone.wav").string();
  ASSERT_EQ(doubled.system->createSound(path.c_str(), MODE_CREATESAMPLE | MODE_LOOP_NORMAL, nullptr, &again), OK);
  Channel fast;
  ASSERT_EQ(doubled.system->playSound(CHANNEL_FREE, again, false, &fast), OK);
  float frequency = 0;
  ASSERT_EQ(fast.getFrequency(&frequency), OK);
  EXPECT_EQ(frequency, 44100.0f);
  ASSERT_EQ(fast.setFrequency(2 * frequency), OK);
  ASSERT_EQ(doubled.system->advanceClock(20), OK);
  EXPECT_NEAR(double(zeroCrossings(doubled.output(), 2, 0)), 2.0 * double(normal), 2.0);
}

TEST_F(Mixer, FullLeftPanSilencesTheRightChannel)
{
  Sound* tone = load("tone.wav", sine(1000.0, kOutputRate, kOutputRate), MODE_CREATESAMPLE);
  Channel channel = play(tone);
  ASSERT_EQ(channel.setPan(-1.0f), OK);
  ASSERT_EQ(mixer_.system->advanceClock(4), OK);
  std::vector<float> output = mixer_.output();
  EXPECT_GT(rms(output, 2, 0), 0.3);
  EXPECT_EQ(rms(output, 2, 1), 0.0);
}

TEST_F(Mixer, ReverbSendAddsNoDrySignal)
{
  Sound* dc = load("dc.wav", constant(0.5f, 4800), MODE_CREATESAMPLE | MODE_LOOP_NORMAL);
  Channel channel = play(dc);
  ReverbChannelProperties send = {0, 0, 0, nullptr};   // full send, 0 mB
  ASSERT_EQ(channel.setReverbProperties(&send), OK);
  ReverbChannelProperties read = {};
  ASSERT_EQ(channel.getReverbProperties(&read), OK);
  EXPECT_EQ(read.Room, 0);
  ASSERT_EQ(mixer_.system->advanceClock(1), OK);
  for (float sample : mixer_.output())
    ASSERT_EQ(sample, 0.5f);
}

// A 440 Hz tone 10 units ahead of the listener, one of the two moving at
// 34.3 units/s along the line between them (the speed of sound is 340).
TEST_F(Mixer, DopplerRaisesTheApproachingPitchAndLowersTheReceding)
{
  struct Case
  {
    const char* name;
    float sourceSpeed, listenerSpeed;   // along +z; the source sits at z = 10
    double hertz;
  } const cases[] = {
      {"source approaching", -34.3f, 0, 440.0 * 340 / (340 - 34.3)},
      {"source receding", 34.3f, 0, 440.0 * 340 / (340 + 34.3)},
      {"listener approaching", 0, 34.3f, 440.0 * (340 + 34.3) / 340},
      {"listener receding", 0, -34.3f, 440.0 * (340 - 34.3) / 340},
      {"both at rest", 0, 0, 440.0},
  };
  std::string path = (std::filesystem::path(mixer_.wavPath).parent_path() / "tone.wav").string();
  writeSignal(path, kFloatWav, kOutputRate, sine(440.0, kOutputRate, kOutputRate));
  for (const Case& c : cases)
  {
    ManualSystem moving(std::string("Doppler-") + c.name);
    Sound* tone = nullptr;
    ASSERT_EQ(moving.system->createSound(path.c_str(), MODE_CREATESAMPLE | MODE_LOOP_NORMAL | MODE_3D, nullptr, &tone),
              OK);
    Channel channel;
    ASSERT_EQ(moving.system->playSound(CHANNEL_FREE, tone, false, &channel), OK);
    const Vector at{0, 0, 10}, sourceVelocity{0, 0, c.sourceSpeed}, listenerVelocity{0, 0, c.listenerSpeed};
    const Vector origin{0, 0, 0}, forward{0, 0, 1}, up{0, 1, 0};
    ASSERT_EQ(channel.set3DAttributes(&at, &sourceVelocity), OK);
    ASSERT_EQ(moving.system->set3DListenerAttributes(0, &origin, &listenerVelocity, &forward, &up), OK);
    ASSERT_EQ(moving.system->update(), OK);
    ASSERT_EQ(moving.system->advanceClock(20), OK);
    const double seconds = 20.0 * kBlock / kOutputRate;
    const double measured = double(zeroCrossings(moving.output(), 2, 0)) / 2.0 / seconds;
    EXPECT_NEAR(measured, c.hertz, 0.01 * c.hertz) << c.name;
  }
}

std::vector<float> render(const std::string& name, const std::string& source)
{
  ManualSystem mixer(name);
  Sound* sound = nullptr;
  EXPECT_EQ(mixer.system->createSound(source.c_str(), MODE_CREATESAMPLE | MODE_LOOP_NORMAL, nullptr, &sound), OK);
  Channel channel;
  EXPECT_EQ(mixer.system->playSound(CHANNEL_FREE, sound, false, &channel), OK);
  channel.setFrequency(31234.5f);
  channel.setPan(0.3f);
  channel.setVolume(0.7f);
  EXPECT_EQ(mixer.system->advanceClock(16), OK);
  return mixer.output();
}

TEST_F(Mixer, TwoManualClockRendersAreBitIdentical)
{
  std::string source = (std::filesystem::path(mixer_.wavPath).parent_path() / "tone.wav").string();
  writeSignal(source, kFloatWav, 44100, sine(523.25, 44100, 30000));
  std::vector<float> first = render("render-1", source);
  std::vector<float> second = render("render-2", source);
  ASSERT_EQ(first.size(), 2 * 16 * kBlock);
  EXPECT_GT(rms(first), 0.1);
  EXPECT_EQ(std::memcmp(first.data(), second.data(), first.size() * sizeof(float)), 0);
}

// A sample voice at full volume and centre pan, frame by frame as the
// interpolator is defined: linear between a frame and the next (the loop
// start after the loop end; towards silence past the end of a sound that
// does not loop), the position advancing by the step, wrapping back by the
// loop's length; nothing after the sound ran out.
std::vector<float> interpolated(const std::vector<float>& samples, size_t channels, bool looping, uint64_t loopStart,
                                uint64_t loopEnd, double step, size_t frames)
{
  const uint64_t length = samples.size() / channels;
  const size_t second = channels > 1 ? 1 : 0;
  std::vector<float> out(frames * 2, 0.0f);
  double position = 0;
  for (size_t frame = 0; frame < frames; ++frame)
  {
    const uint64_t index = uint64_t(position);
    if (index >= length)
      break;
    const float fraction = float(position - double(index));
    const uint64_t next = looping && index + 1 > loopEnd ? loopStart : index + 1;
    float left = samples[index * channels], right = samples[index * channels + second];
    if (next < length)
    {
      left += (samples[next * channels] - left) * fraction;
      right += (samples[next * channels + second] - right) * fraction;
    }
    else
    {
      left -= left * fraction;
      right -= right * fraction;
    }
    out[frame * 2] = left;
    out[frame * 2 + 1] = right;
    position += step;
    if (looping && position >= double(loopEnd + 1))
      position -= double(loopEnd + 1 - loopStart);
  }
  return out;
}

// Samples of one and two channels, looping over the whole sound or over
// loop points inside it or not looping, at steps below, at and above one
// frame, one as long as the loop and one longer: every output sample is the
// interpolator's, bit for bit, across block edges.
TEST_F(Mixer, SampleVoicesMixEveryFrameAsTheInterpolatorDefinesIt)
{
  const struct
  {
    size_t channels;
    bool looping;
    unsigned loopStart, loopEnd;  // the whole sound when both are 0
    float frequency;              // Hz at the 48 kHz output: the step is frequency / 48000
  } cases[] = {
      {1, true, 0, 0, 44100.0f},   {2, true, 0, 0, 44100.0f},    {1, true, 100, 700, 48000.0f},
      {2, true, 100, 700, 30000.0f}, {1, true, 300, 303, 83000.0f}, {1, true, 10, 20, 48000.0f * 11},
      {2, true, 10, 20, 48000.0f * 17}, {1, false, 0, 0, 47000.0f}, {2, false, 0, 0, 96001.0f},
      {1, false, 0, 0, 4800.0f},
  };
  constexpr size_t kSoundFrames = 1000;
  int number = 0;
  for (const auto& c : cases)
  {
    std::vector<float> samples(kSoundFrames * c.channels);
    for (size_t i = 0; i < samples.size(); ++i)
      samples[i] = float(std::sin(0.37 * double(i))) * 0.5f + float(i % 7) * 0.01f;
    ManualSystem mixer("SampleVoices-" + std::to_string(number++));
    const std::string path = (std::filesystem::path(mixer.wavPath).parent_path() / "sound.wav").string();
    writeSignal(path, kFloatWav, kOutputRate, samples, int(c.channels));
    const Mode mode = MODE_CREATESAMPLE | (c.looping ? MODE_LOOP_NORMAL : MODE_LOOP_OFF);
    Sound* sound = nullptr;
    ASSERT_EQ(mixer.system->createSound(path.c_str(), mode, nullptr, &sound), OK);
    const bool points = c.loopStart != 0 || c.loopEnd != 0;
    if (points)
    {
      ASSERT_EQ(sound->setLoopPoints(c.loopStart, TIMEUNIT_PCM, c.loopEnd, TIMEUNIT_PCM), OK);
    }
    Channel channel;
    ASSERT_EQ(mixer.system->playSound(CHANNEL_FREE, sound, true, &channel), OK);
    ASSERT_EQ(channel.setFrequency(c.frequency), OK);
    ASSERT_EQ(channel.setPaused(false), OK);
    ASSERT_EQ(mixer.system->advanceClock(4), OK);
    const std::vector<float> expected =
        interpolated(samples, c.channels, c.looping, points ? c.loopStart : 0, points ? c.loopEnd : kSoundFrames - 1,
                     double(c.frequency) / kOutputRate, 4 * kBlock);
    const std::vector<float> actual = mixer.output();
    ASSERT_EQ(actual.size(), expected.size()) << "case " << number - 1;
    for (size_t i = 0; i < actual.size(); ++i)
      ASSERT_EQ(std::memcmp(&actual[i], &expected[i], sizeof(float)), 0)
          << "case " << number - 1 << ", sample " << i << ": " << actual[i] << " against " << expected[i];
  }
}

// A tone written next to the system's output and opened there.
Sound* loadTone(ManualSystem& mixer, const std::vector<float>& tone, Mode mode)
{
  const std::string path = (std::filesystem::path(mixer.wavPath).parent_path() / "tone.wav").string();
  writeSignal(path, kFloatWav, kOutputRate, tone);
  Sound* sound = nullptr;
  EXPECT_EQ(mixer.system->createSound(path.c_str(), mode, nullptr, &sound), OK);
  return sound;
}

// The largest change between consecutive samples of one channel.
float largestStep(const std::vector<float>& samples, size_t from = 0)
{
  float largest = 0;
  for (size_t i = from + 1; i < samples.size(); ++i)
    largest = std::max(largest, std::fabs(samples[i] - samples[i - 1]));
  return largest;
}

TEST_F(Mixer, PauseAndResumeRampInsteadOfCuttingTheWave)
{
  // A pause lands where the tone is near its peak: cut there, the wave
  // jumps by about its amplitude, far beyond the tone's own step.
  struct Case
  {
    const char* name;
    Mode mode;
    uint64_t pauseClock;   // 0: setPaused(true) after two blocks
  };
  const Case cases[] = {
      {"sample, paused between blocks", MODE_CREATESAMPLE | MODE_LOOP_NORMAL, 0},
      {"sample, paused at a clock inside a block", MODE_CREATESAMPLE | MODE_LOOP_NORMAL, 2 * kBlock + 500},
      {"stream, paused between blocks", MODE_CREATESTREAM, 0},
  };
  const std::vector<float> tone = sine(523.0, kOutputRate, 2 * kOutputRate, 0.366f);
  const float toneStep = largestStep(tone);
  int number = 0;
  for (const Case& c : cases)
  {
    ManualSystem mixer(std::string("PauseRamp-") + std::to_string(number++));
    Sound* sound = loadTone(mixer, tone, c.mode);
    ASSERT_NE(sound, nullptr);
    Channel channel;
    ASSERT_EQ(mixer.system->playSound(CHANNEL_FREE, sound, false, &channel), OK);
    if (c.pauseClock)
    {
      ASSERT_EQ(channel.setDelay(DELAYTYPE_DSPCLOCK_PAUSE, 0, unsigned(c.pauseClock)), OK);
      ASSERT_EQ(mixer.system->advanceClock(3), OK);
    }
    else
    {
      ASSERT_EQ(mixer.system->advanceClock(2), OK);
      ASSERT_EQ(channel.setPaused(true), OK);
    }
    bool paused = false;
    ASSERT_EQ(channel.getPaused(&paused), OK);
    EXPECT_TRUE(paused) << c.name;
    unsigned pausedAt = 0;
    ASSERT_EQ(channel.getPosition(&pausedAt, TIMEUNIT_PCM), OK);
    ASSERT_EQ(mixer.system->advanceClock(2), OK);
    unsigned stillAt = 0;
    ASSERT_EQ(channel.getPosition(&stillAt, TIMEUNIT_PCM), OK);
    const uint64_t pausePoint = c.pauseClock ? c.pauseClock : 2 * kBlock;
    if (c.mode & MODE_CREATESAMPLE)
    {
      // A sample's paused position is the pause point, through its tail.
      EXPECT_EQ(pausedAt, pausePoint) << c.name;
      EXPECT_EQ(stillAt, pausedAt) << c.name;
    }
    ASSERT_EQ(channel.setPaused(false), OK);
    ASSERT_EQ(mixer.system->advanceClock(2), OK);

    const std::vector<float> left = channelOf(mixer.output(), 0);
    EXPECT_LE(largestStep(left), 2 * toneStep) << c.name;
    // The tail is short: silence well before the resume, the tone back
    // at its own level after it.
    const size_t resume = c.pauseClock ? 5 * kBlock : 4 * kBlock;
    const std::vector<float> gap(left.begin() + long(pausePoint + 256), left.begin() + long(resume));
    EXPECT_EQ(rms(gap), 0.0) << c.name;
    const std::vector<float> after(left.begin() + long(resume + 256), left.end());
    EXPECT_NEAR(rms(after), 0.366 / std::sqrt(2.0), 0.01) << c.name;
  }
}

int endCallbacks = 0;
Result countEnd(Channel*, ChannelCallbackType type, void*, void*)
{
  if (type == CHANNEL_CALLBACKTYPE_END)
    ++endCallbacks;
  return OK;
}

TEST_F(Mixer, StopFadesTheWaveOutInsteadOfCuttingIt)
{
  // A stop lands mid-cycle: cut there, the wave jumps by up to its
  // amplitude. Faded, it goes on for a moment while everything a caller
  // reads says it has stopped.
  struct Case
  {
    const char* name;
    Mode mode;
    uint64_t endClock;   // 0: stop() after two blocks
    // Played in a group under one at half volume; the group is released
    // right after the stop, as a source torn down does with its own.
    bool releasesItsGroup;
  };
  const Case cases[] = {
      {"sample, stopped between blocks", MODE_CREATESAMPLE | MODE_LOOP_NORMAL, 0, false},
      {"sample, ended at a clock inside a block", MODE_CREATESAMPLE | MODE_LOOP_NORMAL, 2 * kBlock + 500, false},
      {"stream, stopped between blocks", MODE_CREATESTREAM, 0, false},
      {"sample, stopped, its group released", MODE_CREATESAMPLE | MODE_LOOP_NORMAL, 0, true},
  };
  const std::vector<float> tone = sine(523.0, kOutputRate, 2 * kOutputRate, 0.366f);
  const float toneStep = largestStep(tone);
  int number = 0;
  for (const Case& c : cases)
  {
    ManualSystem mixer(std::string("StopFade-") + std::to_string(number++));
    Sound* sound = loadTone(mixer, tone, c.mode);
    ASSERT_NE(sound, nullptr);
    Channel channel;
    ASSERT_EQ(mixer.system->playSound(CHANNEL_FREE, sound, false, &channel), OK);
    ASSERT_EQ(channel.setCallback(countEnd), OK);
    ChannelGroup* own = nullptr;
    if (c.releasesItsGroup)
    {
      ChannelGroup* quieter = nullptr;
      ASSERT_EQ(mixer.system->createChannelGroup("quieter", &quieter), OK);
      ASSERT_EQ(quieter->setVolume(0.5f), OK);
      ASSERT_EQ(mixer.system->createChannelGroup("own", &own), OK);
      ASSERT_EQ(quieter->addGroup(own), OK);
      ASSERT_EQ(channel.setChannelGroup(own), OK);
    }
    const double level = c.releasesItsGroup ? 0.5 : 1.0;
    endCallbacks = 0;
    bool playing = true;
    if (c.endClock)
    {
      ASSERT_EQ(channel.setDelay(DELAYTYPE_DSPCLOCK_END, 0, unsigned(c.endClock)), OK);
      ASSERT_EQ(mixer.system->advanceClock(3), OK);
      // Ended, not yet delivered: the handle answers as an ended channel,
      // its position where it ended.
      ASSERT_EQ(channel.isPlaying(&playing), OK);
      EXPECT_FALSE(playing) << c.name;
      unsigned position = 0;
      ASSERT_EQ(channel.getPosition(&position, TIMEUNIT_PCM), OK);
      EXPECT_EQ(position, c.endClock) << c.name;
      ASSERT_EQ(mixer.system->update(), OK);
    }
    else
    {
      ASSERT_EQ(mixer.system->advanceClock(2), OK);
      ASSERT_EQ(channel.stop(), OK);
    }
    if (own)
    {
      ASSERT_EQ(own->release(), OK);
    }
    EXPECT_EQ(endCallbacks, 1) << c.name;
    EXPECT_EQ(channel.isPlaying(&playing), ERR_INVALID_HANDLE) << c.name;
    EXPECT_EQ(channel.stop(), ERR_INVALID_HANDLE) << c.name;
    int count = -1;
    ASSERT_EQ(mixer.system->getChannelsPlaying(&count), OK);
    EXPECT_EQ(count, 0) << c.name;
    ChannelGroup* master = nullptr;
    ASSERT_EQ(mixer.system->getMasterChannelGroup(&master), OK);
    ASSERT_EQ(master->getNumChannels(&count), OK);
    EXPECT_EQ(count, 0) << c.name;
    ASSERT_EQ(mixer.system->advanceClock(2), OK);
    ASSERT_EQ(mixer.system->update(), OK);
    EXPECT_EQ(endCallbacks, 1) << c.name;

    const std::vector<float> left = channelOf(mixer.output(), 0);
    EXPECT_LE(largestStep(left), 2 * toneStep) << c.name;
    const size_t stopPoint = c.endClock ? c.endClock : 2 * kBlock;
    const std::vector<float> heard(left.begin() + long(stopPoint - 512), left.begin() + long(stopPoint));
    EXPECT_NEAR(rms(heard), level * 0.366 / std::sqrt(2.0), 0.02) << c.name;
    const std::vector<float> after(left.begin() + long(stopPoint + 256), left.end());
    EXPECT_EQ(rms(after), 0.0) << c.name;
  }
}

TEST_F(Mixer, AStopsFadeGivesWayToAPlayAndToARelease)
{
  const std::vector<float> tone = sine(523.0, kOutputRate, kOutputRate, 0.366f);
  const Mode looping = MODE_CREATESAMPLE | MODE_LOOP_NORMAL;
  {
    // One voice: a play right after a stop gets it, the fading tail cut
    // for it; the block holds the new play's tone alone.
    ManualSystem mixer("StopFade-FullPool", 1, 1);
    Sound* sound = loadTone(mixer, tone, looping);
    ASSERT_NE(sound, nullptr);
    Channel first, second;
    ASSERT_EQ(mixer.system->playSound(CHANNEL_FREE, sound, false, &first), OK);
    ASSERT_EQ(mixer.system->advanceClock(2), OK);
    ASSERT_EQ(first.stop(), OK);
    ASSERT_EQ(mixer.system->playSound(CHANNEL_FREE, sound, false, &second), OK);
    bool playing = false;
    EXPECT_EQ(first.isPlaying(&playing), ERR_INVALID_HANDLE);
    ASSERT_EQ(second.isPlaying(&playing), OK);
    EXPECT_TRUE(playing);
    ASSERT_EQ(mixer.system->advanceClock(1), OK);
    const std::vector<float> left = channelOf(mixer.output(), 0);
    ASSERT_EQ(left.size(), 3 * kBlock);
    for (size_t i = 0; i < kBlock; ++i)
      ASSERT_EQ(left[2 * kBlock + i], tone[i]) << "frame " << i << " of the new play";
  }
  {
    // The sound released while its stopped voice fades: the tail ends
    // there and never reads the released frames.
    ManualSystem mixer("StopFade-Release");
    Sound* sound = loadTone(mixer, tone, looping);
    ASSERT_NE(sound, nullptr);
    Channel channel;
    ASSERT_EQ(mixer.system->playSound(CHANNEL_FREE, sound, false, &channel), OK);
    ASSERT_EQ(mixer.system->advanceClock(2), OK);
    ASSERT_EQ(channel.stop(), OK);
    ASSERT_EQ(sound->release(), OK);
    ASSERT_EQ(mixer.system->advanceClock(1), OK);
    const std::vector<float> left = channelOf(mixer.output(), 0);
    ASSERT_EQ(left.size(), 3 * kBlock);
    EXPECT_EQ(rms(std::vector<float>(left.begin() + 2 * kBlock, left.end())), 0.0);
  }
}

// A two-channel sound placed in 3D (its left channel at 0.6, its right at
// 0.2) is heard from its point: its channels fold together as its spread
// narrows, so at the listener's right both are heard on the right. A spread
// of 180 degrees keeps them apart; a 2D sound panned right keeps its balance.
TEST_F(Mixer, AStereoSoundIn3DIsHeardFromItsPoint)
{
  struct Case
  {
    const char* name;
    bool placed;       // a 3D voice at `at`, else 2D panned hard right
    Vector at;         // the listener is at the origin, facing +z (+x is its right)
    float spread;      // degrees
    float left, right; // what each ear hears
  } const cases[] = {
      {"at the right", true, {1, 0, 0}, 0, 0.0f, 0.4f},
      {"ahead", true, {0, 0, 1}, 0, 0.4f, 0.4f},
      {"at the right, spread 90", true, {1, 0, 0}, 90, 0.25f, 0.3f},
      {"at the right, spread 180", true, {1, 0, 0}, 180, 0.6f, 0.2f},
      {"2D, panned right", false, {}, 0, 0.0f, 0.2f},
  };
  std::vector<float> frames;
  for (size_t frame = 0; frame < 4800; ++frame)
    frames.insert(frames.end(), {0.6f, 0.2f});
  const std::string path = (std::filesystem::path(mixer_.wavPath).parent_path() / "stereo.wav").string();
  writeSignal(path, kFloatWav, kOutputRate, frames, 2);
  for (const Case& c : cases)
  {
    ManualSystem mixer(std::string("Stereo3D-") + c.name);
    Sound* sound = nullptr;
    const Mode mode = MODE_CREATESAMPLE | MODE_LOOP_NORMAL | (c.placed ? MODE_3D : MODE_2D);
    ASSERT_EQ(mixer.system->createSound(path.c_str(), mode, nullptr, &sound), OK);
    Channel channel;
    ASSERT_EQ(mixer.system->playSound(CHANNEL_FREE, sound, true, &channel), OK);
    if (c.placed)
    {
      const Vector still{0, 0, 0}, origin{0, 0, 0}, forward{0, 0, 1}, up{0, 1, 0};
      ASSERT_EQ(channel.set3DAttributes(&c.at, &still), OK);
      ASSERT_EQ(channel.set3DSpread(c.spread), OK);
      ASSERT_EQ(mixer.system->set3DListenerAttributes(0, &origin, &still, &forward, &up), OK);
    }
    else
    {
      ASSERT_EQ(channel.setPan(1.0f), OK);
    }
    ASSERT_EQ(channel.setPaused(false), OK);
    ASSERT_EQ(mixer.system->update(), OK);
    ASSERT_EQ(mixer.system->advanceClock(2), OK);
    const std::vector<float> out = mixer.output();
    for (size_t frame = 0; frame < out.size() / 2; ++frame)
    {
      ASSERT_NEAR(out[frame * 2], c.left, 1e-6f) << c.name << ", frame " << frame;
      ASSERT_NEAR(out[frame * 2 + 1], c.right, 1e-6f) << c.name << ", frame " << frame;
    }
  }
}

// A sound of more than two channels is heard on both sides of a stereo
// output, each channel on its own side: front and back left on the left,
// front and back right on the right, the centre on both at -3 dB; the low
// frequency channel is left out. Held constant per channel so each ear's
// sum shows which channels reached it, decoded whole and streamed alike.
TEST_F(Mixer, ASurroundSoundIsHeardFoldedToStereo)
{
  // Channels in file order: front left, front right, centre, low frequency,
  // back left, back right.
  std::vector<float> frames;
  for (size_t frame = 0; frame < 4800; ++frame)
    frames.insert(frames.end(), {0.1f, 0.2f, 0.3f, 0.4f, 0.05f, 0.06f});
  const float centre = 0.3f * std::sqrt(0.5f);
  const float left = 0.1f + centre + 0.05f, right = 0.2f + centre + 0.06f;
  const std::string path = (std::filesystem::path(mixer_.wavPath).parent_path() / "surround.wav").string();
  writeSignal(path, kFloatWav, kOutputRate, frames, 6);
  for (Mode kind : {MODE_CREATESAMPLE, MODE_CREATESTREAM})
  {
    ManualSystem mixer(kind == MODE_CREATESAMPLE ? "Surround-sample" : "Surround-stream");
    Sound* sound = nullptr;
    ASSERT_EQ(mixer.system->createSound(path.c_str(), kind | MODE_LOOP_NORMAL, nullptr, &sound), OK);
    Channel channel;
    ASSERT_EQ(mixer.system->playSound(CHANNEL_FREE, sound, false, &channel), OK);
    ASSERT_EQ(mixer.system->advanceClock(2), OK);
    const std::vector<float> out = mixer.output();
    ASSERT_FALSE(out.empty());
    for (size_t frame = 0; frame < out.size() / 2; ++frame)
    {
      ASSERT_NEAR(out[frame * 2], left, 1e-6f) << kind << ", frame " << frame;
      ASSERT_NEAR(out[frame * 2 + 1], right, 1e-6f) << kind << ", frame " << frame;
    }
  }
}

// A negative frequency plays a decoded sample backwards, frame by frame: a
// looping one wraps from its first frame to its last, one that does not loop
// ends at its first frame. A stream cannot and holds still.
TEST_F(Mixer, NegativeFrequencyPlaysASampleBackwards)
{
  std::vector<float> ramp(1000);
  for (size_t i = 0; i < ramp.size(); ++i)
    ramp[i] = float(i) / 1000.0f;
  const struct
  {
    bool looping;
    unsigned start;   // source frame the voice starts on
  } cases[] = {{true, 0}, {false, 500}};
  for (const auto& c : cases)
  {
    ManualSystem mixer(std::string("Backwards-") + (c.looping ? "looping" : "once"));
    const std::string path = (std::filesystem::path(mixer.wavPath).parent_path() / "ramp.wav").string();
    writeSignal(path, kFloatWav, kOutputRate, ramp);
    Sound* sound = nullptr;
    ASSERT_EQ(mixer.system->createSound(path.c_str(), MODE_CREATESAMPLE | (c.looping ? MODE_LOOP_NORMAL : MODE_LOOP_OFF),
                                        nullptr, &sound), OK);
    Channel channel;
    ASSERT_EQ(mixer.system->playSound(CHANNEL_FREE, sound, true, &channel), OK);
    ASSERT_EQ(channel.setFrequency(-float(kOutputRate)), OK);
    ASSERT_EQ(channel.setPosition(c.start, TIMEUNIT_PCM), OK);
    ASSERT_EQ(channel.setPaused(false), OK);
    ASSERT_EQ(mixer.system->advanceClock(4), OK);
    const std::vector<float> left = channelOf(mixer.output(), 0);
    for (size_t frame = 0; frame < left.size(); ++frame)
    {
      const size_t played = c.start + ramp.size() * 10 - frame;   // counts down from the start
      const float expected = c.looping ? ramp[played % ramp.size()] : frame <= c.start ? ramp[c.start - frame] : 0.0f;
      ASSERT_EQ(left[frame], expected) << (c.looping ? "looping" : "once") << ", frame " << frame;
    }
    // One that ran out is freed by the update: its handle goes stale.
    ASSERT_EQ(mixer.system->update(), OK);
    bool playing = false;
    EXPECT_EQ(channel.isPlaying(&playing), c.looping ? OK : ERR_INVALID_HANDLE);
    EXPECT_EQ(playing, c.looping);
  }
  Sound* stream = load("stream.wav", ramp, MODE_CREATESTREAM);
  Channel streamed = play(stream);
  ASSERT_EQ(streamed.setFrequency(-float(kOutputRate)), OK);
  float frequency = 1;
  ASSERT_EQ(streamed.getFrequency(&frequency), OK);
  EXPECT_EQ(frequency, 0.0f);
}

TEST_F(Mixer, LoopPointsStayInsideTheSound)
{
  Sound* sound = load("loop.wav", constant(0.5f, 1000));
  unsigned start = 1, end = 1;
  EXPECT_EQ(sound->getLoopPoints(&start, TIMEUNIT_PCM, &end, TIMEUNIT_PCM), OK);
  EXPECT_EQ(start, 0u);
  EXPECT_EQ(end, 999u);
  EXPECT_EQ(sound->setLoopPoints(100, TIMEUNIT_PCM, 1000, TIMEUNIT_PCM), ERR_INVALID_PARAM);   // past the end
  EXPECT_EQ(sound->setLoopPoints(500, TIMEUNIT_PCM, 100, TIMEUNIT_PCM), ERR_INVALID_PARAM);
  EXPECT_EQ(sound->setLoopPoints(100, TIMEUNIT_PCM, 800, TIMEUNIT_PCM), OK);
  EXPECT_EQ(sound->getLoopPoints(&start, TIMEUNIT_PCM, &end, TIMEUNIT_PCM), OK);
  EXPECT_EQ(start, 100u);
  EXPECT_EQ(end, 800u);
}

}  // namespace
}  // namespace ksound::test
