// The built-in effect units and 3D reverbs, heard in the WAV output of a
// manual-clock system.
#include "Kits/Sound/EffectUnits.h"
#include "Kits/Sound/System.h"
#include "Kits/Sound/Tests/SoundFixtures.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>

namespace ksound::test {
namespace {

// A system playing one mono sample through the master group, with units.
struct EffectRig
{
  explicit EffectRig(const std::string& name) : mixer(name) {}

  // The signal travels through a float WAV file, so its samples are not rounded to integers on the
  // way. The channel starts unpaused, but nothing is mixed until left() advances the clock, so a
  // caller can still set channel properties that cover the first frame.
  Channel play(const std::vector<float>& signal, bool loop = false)
  {
    // One fixed file name per rig: a second play() on the same rig would overwrite the first
    // signal's file.
    const std::string path = (std::filesystem::path(mixer.wavPath).parent_path() / "signal.wav").string();
    writeSignal(path, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 48000, signal);
    Sound* sound = nullptr;
    EXPECT_EQ(mixer.system->createSound(path.c_str(), MODE_CREATESAMPLE | (loop ? MODE_LOOP_NORMAL : 0), nullptr, &sound), OK);
    Channel channel;
    EXPECT_EQ(mixer.system->playSound(CHANNEL_FREE, sound, false, &channel), OK);
    return channel;
  }
  // The unit goes in directly below the master's head, so it processes the mix of whatever play()
  // starts, whichever of the two is called first.
  DSP* add(DSPType type)
  {
    DSP* unit = nullptr;
    EXPECT_EQ(mixer.system->createDSPByType(type, &unit), OK);
    ChannelGroup* master = nullptr;
    mixer.system->getMasterChannelGroup(&master);
    EXPECT_EQ(master->addDSP(unit, nullptr), OK);
    return unit;
  }
  // Returns the left channel from the very first block, not just the blocks advanced here, because
  // output() holds everything written so far.
  std::vector<float> left(unsigned blocks)
  {
    EXPECT_EQ(mixer.system->advanceClock(blocks), OK);
    std::vector<float> all = mixer.output(), out;
    // Output is interleaved stereo, so even indices are the left channel.
    for (size_t i = 0; i < all.size(); i += 2)
      out.push_back(all[i]);
    return out;
  }

  ManualSystem mixer;
};

TEST(EffectUnits, EveryParameterTakesItsRangeAndRefusesWhatLiesOutside)
{
  const struct
  {
    DSPType type;
    int count;
    std::vector<std::pair<float, float>> ranges;
  } units[] = {
    {DSP_TYPE_LOWPASS, 2, {{10, 22000}, {1, 10}}},
    {DSP_TYPE_HIGHPASS, 2, {{10, 22000}, {1, 10}}},
    {DSP_TYPE_ECHO, 5, {{10, 5000}, {0, 1}, {0, 16}, {0, 1}, {0, 1}}},
    {DSP_TYPE_DISTORTION, 1, {{0, 1}}},
    {DSP_TYPE_CHORUS, 7, {{0, 1}, {0, 1}, {0, 1}, {0, 1}, {0.1f, 100}, {0, 20}, {0, 1}}},
    {DSP_TYPE_SFXREVERB, 14, {{-10000, 0}, {-10000, 0}, {-10000, 0}, {0.1f, 20}, {0.1f, 2}, {-10000, 1000},
                              {0, 0.3f}, {-10000, 2000}, {0, 0.1f}, {0, 100}, {0, 100}, {20, 20000},
                              {-10000, 0}, {20, 10000}}},
  };
  ManualSystem mixer("effect-ranges");
  for (const auto& unit : units)
  {
    DSP* dsp = nullptr;
    ASSERT_EQ(mixer.system->createDSPByType(unit.type, &dsp), OK) << unit.type;
    DSPType type = DSP_TYPE_UNKNOWN;
    dsp->getType(&type);
    EXPECT_EQ(type, unit.type);
    int count = 0;
    dsp->getNumParameters(&count);
    // This has to stop the test on a mismatch, since count bounds the indexing into ranges below.
    ASSERT_EQ(count, unit.count) << unit.type;
    for (int index = 0; index < count; ++index)
    {
      const auto [low, high] = unit.ranges[size_t(index)];
      EXPECT_EQ(dsp->setParameter(index, low), OK) << unit.type << " " << index;
      EXPECT_EQ(dsp->setParameter(index, high), OK) << unit.type << " " << index;
      // The probes lie 5% of the range plus 0.01 outside it. For {0, 0.1} that gives -0.015 and
      // 0.115; for {10, 22000} the lower one is -1099.51.
      EXPECT_EQ(dsp->setParameter(index, low - 0.05f * (high - low) - 0.01f), ERR_INVALID_PARAM) << unit.type << " " << index;
      EXPECT_EQ(dsp->setParameter(index, high + 0.05f * (high - low) + 0.01f), ERR_INVALID_PARAM) << unit.type << " " << index;
      float value = 0;
      ASSERT_EQ(dsp->getParameter(index, &value, nullptr, 0), OK);
      // High was the last value accepted, so reading it back also shows that the two refused calls
      // changed nothing.
      EXPECT_EQ(value, high);
    }
    EXPECT_EQ(dsp->setParameter(count, 0.0f), ERR_INVALID_PARAM);
    dsp->release();
  }
  DSP* none = nullptr;
  EXPECT_EQ(mixer.system->createDSPByType(DSPType(2), &none), ERR_UNSUPPORTED);
}

// Two poles fall off with the square of the frequency ratio. At a 500 Hz cutoff, 5000 Hz through
// the low-pass leaves about 1/100 (limit 0.02), and 100 Hz through the high-pass about 1/25 (limit
// 0.06).
TEST(EffectUnits, TwoPoleFiltersKeepTheirBandAndCutTheOther)
{
  const struct
  {
    DSPType type;
    double frequency;
    double lowest, highest;   // output RMS over the tone's
  } cases[] = {
    {DSP_TYPE_LOWPASS, 100.0, 0.95, 1.05}, {DSP_TYPE_LOWPASS, 5000.0, 0.0, 0.02},
    {DSP_TYPE_HIGHPASS, 5000.0, 0.95, 1.05}, {DSP_TYPE_HIGHPASS, 100.0, 0.0, 0.06},
  };
  for (const auto& c : cases)
  {
    EffectRig rig("biquad-" + std::to_string(c.type) + "-" + std::to_string(int(c.frequency)));
    const std::vector<float> tone = sine(c.frequency, 48000, 48000);
    DSP* unit = rig.add(c.type);
    ASSERT_EQ(unit->setParameter(0, 500.0f), OK);
    rig.play(tone);
    // The window below ends at frame 38400, so 40 blocks suffice only if a block has at least 960
    // frames.
    const std::vector<float> out = rig.left(40);
    // Past the filter's settling, within the tone.
    const std::vector<float> steady(out.begin() + 4800, out.begin() + 38400);
    // The same 33600 frames hold 70 whole periods at 100 Hz and 3500 at 5000 Hz, so the filter's
    // phase shift does not disturb the RMS ratio.
    const std::vector<float> source(tone.begin() + 4800, tone.begin() + 38400);
    const double ratio = rms(steady) / rms(source);
    EXPECT_GE(ratio, c.lowest) << c.type << " " << c.frequency;
    EXPECT_LE(ratio, c.highest) << c.type << " " << c.frequency;
  }
}

TEST(EffectUnits, AnEchoRepeatsAnImpulseAfterItsDelayScaledByItsDecay)
{
  EffectRig rig("echo");
  DSP* echo = rig.add(DSP_TYPE_ECHO);
  ASSERT_EQ(echo->setParameter(0, 10.0f), OK);   // 480 frames at 48 kHz
  // Decay 0.5, then dry level 1.0 and wet level 0.8. The decay already applies to the first
  // repeat, which is therefore 0.4 and not 0.8; the next are 0.2 and 0.1.
  ASSERT_EQ(echo->setParameter(1, 0.5f), OK);
  ASSERT_EQ(echo->setParameter(3, 1.0f), OK);
  ASSERT_EQ(echo->setParameter(4, 0.8f), OK);
  std::vector<float> impulse(2048, 0.0f);
  impulse[0] = 1.0f;
  rig.play(impulse);
  const std::vector<float> out = rig.left(2);
  // Stops after the third repeat at 1440 and before a fourth would fall at 1920; every frame
  // between repeats must be silent.
  for (size_t frame = 0; frame < 1500; ++frame)
  {
    const float expected = frame == 0 ? 1.0f : frame == 480 ? 0.8f * 0.5f : frame == 960 ? 0.8f * 0.25f
                         : frame == 1440 ? 0.8f * 0.125f : 0.0f;
    ASSERT_NEAR(out[frame], expected, 1e-6f) << frame;
  }
}

TEST(EffectUnits, DistortionClipsSoftlyAndLevelZeroPassesTheSound)
{
  const struct
  {
    // The expected values fit (1 + k)x / (1 + k|x|) with k = 2 * level / (1 - level). Level 0.5
    // gives k = 2, so 0.1 becomes 0.3 / 1.2 = 0.25 and 0.5 becomes 1.5 / 2 = 0.75; level 0 gives k
    // = 0 and leaves x as it is.
    float level, in, out;
  } cases[] = {{0.0f, 0.5f, 0.5f}, {0.5f, 0.1f, 0.25f}, {0.5f, 0.5f, 0.75f}};
  for (const auto& c : cases)
  {
    EffectRig rig("distortion-" + std::to_string(c.level) + "-" + std::to_string(c.in));
    ASSERT_EQ(rig.add(DSP_TYPE_DISTORTION)->setParameter(0, c.level), OK);
    rig.play(constant(c.in, 4096), true);
    EXPECT_NEAR(rig.left(1)[100], c.out, 1e-5f) << c.level << " " << c.in;
  }
}

TEST(EffectUnits, ChorusMixesTheDryPartWithDelayedTaps)
{
  EffectRig rig("chorus");
  DSP* chorus = rig.add(DSP_TYPE_CHORUS);
  // The other parameters keep their defaults, which the expected values below depend on. Without a
  // sweep the three taps land on one frame and add up, 40 ms * 48 = 1920.
  ASSERT_EQ(chorus->setParameter(6, 0.0f), OK);   // no sweep: every tap at 40 ms
  std::vector<float> impulse(4096, 0.0f);
  impulse[0] = 1.0f;
  rig.play(impulse);
  const std::vector<float> out = rig.left(3);
  EXPECT_NEAR(out[0], 0.5f, 1e-6f);
  EXPECT_NEAR(out[1920], 1.5f, 1e-5f);   // three taps of 0.5, 1920 frames on
  EXPECT_NEAR(out[1000], 0.0f, 1e-6f);
}

TEST(EffectUnits, TheGlobalReverbFollowsTheThreeDimensionalReverbAroundTheListener)
{
  // A reverb at the origin reaching 10 units (full within 5); a source
  // sending fully into it; the listener inside, half-way out, outside.
  const struct
  {
    float listenerX;
    bool active;
    // Where both bounds are 0.0 the tail must be exactly silent, not merely quiet.
    double lowest, highest;   // RMS of the reverb's tail
  } cases[] = {{0.0f, true, 0.01, 1.0}, {20.0f, true, 0.0, 0.0}, {0.0f, false, 0.0, 0.0}};
  double inside = 0;
  for (const auto& c : cases)
  {
    // The suffix keeps the two cases with the listener at 0 apart.
    EffectRig rig("reverb3d-" + std::to_string(int(c.listenerX)) + (c.active ? "a" : "i"));
    Reverb* reverb = nullptr;
    ASSERT_EQ(rig.mixer.system->createReverb(&reverb), OK);
    const Vector origin{0, 0, 0};
    ASSERT_EQ(reverb->set3DAttributes(&origin, 5.0f, 10.0f), OK);
    EXPECT_EQ(reverb->set3DAttributes(&origin, 5.0f, 4.0f), ERR_INVALID_PARAM);
    ReverbProperties hall = {0, 5, 1, -1000, -300, 0, 2.31f, 0.64f, 1, -711, 0.012f, 83, 0.017f, 0.25f, 0, 5000, 250, 100, 100, 63};
    ASSERT_EQ(reverb->setProperties(&hall), OK);
    // Read into a zeroed struct, so -1000 can only have come from the reverb.
    ReverbProperties read = {};
    reverb->getProperties(&read);
    EXPECT_EQ(read.Room, -1000);
    ASSERT_EQ(reverb->setActive(c.active), OK);
    const Vector listener{c.listenerX, 0, 0}, zero{0, 0, 0}, forward{0, 0, 1}, up{0, 1, 0};
    rig.mixer.system->set3DListenerAttributes(0, &listener, &zero, &forward, &up);
    // 10 ms of sound, then silence up to frame 4800. The tail is measured from there on, so the
    // dry signal adds nothing to it.
    std::vector<float> burst(4800, 0.0f);
    for (size_t i = 0; i < 480; ++i)
      burst[i] = 0.5f;
    Channel channel = rig.play(burst);
    ReverbChannelProperties send = {0, 0, 0, nullptr};
    // Must precede left(): the burst lies at the very start of the sound, and a send set after
    // mixing would miss it.
    ASSERT_EQ(channel.setReverbProperties(&send), OK);
    const std::vector<float> out = rig.left(10);
    const double tail = rms(std::vector<float>(out.begin() + 4800, out.begin() + 9600));
    EXPECT_GE(tail, c.lowest) << c.listenerX << c.active;
    EXPECT_LE(tail, c.highest) << c.listenerX << c.active;
    if (c.listenerX == 0 && c.active)
      inside = tail;
    ASSERT_EQ(reverb->release(), OK);
  }
  // Inside keeps its initial 0 unless the active case at the origin ran, so this also fails if
  // that case is dropped from the table.
  EXPECT_GT(inside, 0.0);
}

}  // namespace
}  // namespace ksound::test
