#include "Kits/Sound/System.h"
#include "Kits/Sound/Tests/SoundFixtures.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <atomic>
#include <cmath>
#include <deque>
#include <chrono>
#include <cstring>
#include <thread>

namespace ksound::test {
namespace {

// What the custom unit's callbacks saw; one per test.
struct Probe
{
  std::atomic<int> reads{0};
  std::atomic<bool> inRead{false};
  std::atomic<bool> released{false};
  std::atomic<bool> releasedDuringRead{false};
  std::atomic<std::thread::id> readThread;
  bool outputHeldInput = true;
  bool inputHeldNegativeZero = false;
  float scribble = -1;   // >= 0: after reading, the read writes this value over its input
  int inChannels = 0, outChannels = 0;
  int sleepMs = 0;
  float fill = -1;   // >= 0: the read writes this value
};

Probe* probeOf(DSPState* state)
{
  void* data = nullptr;
  state->instance->getUserData(&data);
  return static_cast<Probe*>(data);
}

DSPDescription probeDescription(const char* name)
{
  DSPDescription description = {};
  std::strncpy(description.name, name, sizeof description.name - 1);
  description.read = [](DSPState* state, float* in, float* out, unsigned length, int inchannels, int outchannels) {
    Probe* probe = probeOf(state);
    if (!probe)
      return OK;
    probe->inRead = true;
    probe->reads++;
    probe->readThread = std::this_thread::get_id();
    probe->inChannels = inchannels;
    probe->outChannels = outchannels;
    for (unsigned i = 0; i < length * unsigned(outchannels); ++i)
    {
      probe->outputHeldInput = probe->outputHeldInput && out[i] == in[i];
      probe->inputHeldNegativeZero = probe->inputHeldNegativeZero || (in[i] == 0.0f && std::signbit(in[i]));
    }
    if (probe->fill >= 0)
      std::fill(out, out + length * unsigned(outchannels), probe->fill);
    if (probe->scribble >= 0)
      std::fill(in, in + length * unsigned(inchannels), probe->scribble);
    std::this_thread::sleep_for(std::chrono::milliseconds(probe->sleepMs));
    probe->inRead = false;
    return OK;
  };
  description.release = [](DSPState* state) {
    Probe* probe = probeOf(state);
    if (probe)
    {
      probe->releasedDuringRead = probe->inRead.load();
      probe->released = true;
    }
    return OK;
  };
  return description;
}

DSP* makeProbe(System* system, Probe* probe, const char* name = "probe")
{
  DSPDescription description = probeDescription(name);
  DSP* dsp = nullptr;
  EXPECT_EQ(system->createDSP(&description, &dsp), OK);
  dsp->setUserData(probe);
  return dsp;
}

std::string getName(DSP* dsp)
{
  char name[32] = {};
  dsp->getInfo(name, nullptr, nullptr, nullptr, nullptr);
  return name;
}

DSP* inputOf(DSP* dsp, int index = 0)
{
  DSP* input = nullptr;
  EXPECT_EQ(dsp->getInput(index, &input, nullptr), OK);
  return input;
}

class CustomDsp : public ::testing::Test
{
protected:
  CustomDsp() : mixer_(::testing::UnitTest::GetInstance()->current_test_info()->name())
  {
    std::string path = (std::filesystem::path(mixer_.wavPath).parent_path() / "dc.wav").string();
    writeSignal(path, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 48000, constant(0.5f, 4800));
    EXPECT_EQ(mixer_.system->createSound(path.c_str(), MODE_CREATESAMPLE | MODE_LOOP_NORMAL, nullptr, &dc_), OK);
    EXPECT_EQ(mixer_.system->createChannelGroup("effects", &group_), OK);
    Channel channel;
    EXPECT_EQ(mixer_.system->playSound(CHANNEL_FREE, dc_, true, &channel), OK);
    EXPECT_EQ(channel.setChannelGroup(group_), OK);
    EXPECT_EQ(channel.setPaused(false), OK);
  }

  std::deque<Probe> probes_;   // outlive the system, whose units point at them
  ManualSystem mixer_;
  Sound* dc_ = nullptr;
  ChannelGroup* group_ = nullptr;
};

TEST_F(CustomDsp, OutputStartsAsTheInputWithEqualChannelCounts)
{
  Probe& probe = probes_.emplace_back();
  DSP* dsp = makeProbe(mixer_.system, &probe);
  ASSERT_EQ(group_->addDSP(dsp, nullptr), OK);
  ASSERT_EQ(mixer_.system->advanceClock(2), OK);
  EXPECT_EQ(probe.reads, 2);
  EXPECT_TRUE(probe.outputHeldInput);
  EXPECT_EQ(probe.inChannels, 2);
  EXPECT_EQ(probe.outChannels, 2);
  for (float sample : mixer_.output())
    ASSERT_EQ(sample, 0.5f);   // a read that leaves the output alone passes the sound through
}

TEST_F(CustomDsp, InactiveUnitIsSilentAndPullsNothingBypassedUnitPassesThrough)
{
  Probe& below = probes_.emplace_back();
  Probe& unit = probes_.emplace_back();
  unit.fill = 0.0f;   // when it runs, it silences
  ASSERT_EQ(group_->addDSP(makeProbe(mixer_.system, &below, "below"), nullptr), OK);
  DSP* dsp = makeProbe(mixer_.system, &unit, "unit");
  ASSERT_EQ(group_->addDSP(dsp, nullptr), OK);

  struct { bool active, bypass; float expected; int belowReads, unitReads; } cases[] = {
    {false, false, 0.0f, 0, 0},
    {true, true, 0.5f, 1, 0},
    {true, false, 0.0f, 1, 1},
  };
  for (const auto& entry : cases)
  {
    below.reads = 0;
    unit.reads = 0;
    ASSERT_EQ(dsp->setActive(entry.active), OK);
    ASSERT_EQ(dsp->setBypass(entry.bypass), OK);
    ASSERT_EQ(mixer_.system->advanceClock(1), OK);
    std::vector<float> block = dsp->lastBlock();
    EXPECT_EQ(block[0], entry.expected) << "active " << entry.active << " bypass " << entry.bypass;
    EXPECT_EQ(below.reads, entry.belowReads);
    EXPECT_EQ(unit.reads, entry.unitReads);
  }
}

// A read's input is the sum of what feeds it: a -0 written by the unit
// below arrives as 0, and what a read writes over its input reaches neither
// its own output nor the next block.
TEST_F(CustomDsp, AReadsInputIsTheSumOfWhatFeedsItWhateverTheReadsDoToTheirInputs)
{
  Probe& below = probes_.emplace_back();
  Probe& above = probes_.emplace_back();
  below.scribble = 9.0f;
  above.scribble = 7.0f;
  ASSERT_EQ(group_->addDSP(makeProbe(mixer_.system, &below, "below"), nullptr), OK);
  ASSERT_EQ(mixer_.system->advanceClock(2), OK);
  for (float sample : mixer_.output())
    ASSERT_EQ(sample, 0.5f);

  below.fill = -0.0f;
  ASSERT_EQ(group_->addDSP(makeProbe(mixer_.system, &above, "above"), nullptr), OK);
  ASSERT_EQ(mixer_.system->advanceClock(1), OK);
  EXPECT_FALSE(below.inputHeldNegativeZero);
  EXPECT_FALSE(above.inputHeldNegativeZero);
  EXPECT_TRUE(above.outputHeldInput);
  const std::vector<float> output = mixer_.output();
  ASSERT_EQ(output.size(), 3 * 2 * kBlock);
  for (size_t i = 2 * 2 * kBlock; i < output.size(); ++i)
    ASSERT_EQ(output[i], 0.0f);
}

// A sum that a channel plays is not a read's scratch: the reader pulled
// first writes over its input, and the channel still plays the sum.
TEST_F(CustomDsp, AReadWritingOverItsInputLeavesASumThatAChannelPlays)
{
  Probe& oscillator = probes_.emplace_back();
  Probe& sum = probes_.emplace_back();
  Probe& reader = probes_.emplace_back();
  oscillator.fill = 0.25f;
  reader.scribble = 9.0f;
  DSP* sumUnit = makeProbe(mixer_.system, &sum, "sum");
  ASSERT_EQ(sumUnit->setBypass(true), OK);   // the sum of its inputs, no read
  ASSERT_EQ(sumUnit->addInput(makeProbe(mixer_.system, &oscillator, "oscillator"), nullptr), OK);
  DSP* readerUnit = makeProbe(mixer_.system, &reader, "reader");
  ASSERT_EQ(readerUnit->addInput(sumUnit, nullptr), OK);
  Channel readerChannel, sumChannel;
  ASSERT_EQ(mixer_.system->playDSP(CHANNEL_FREE, readerUnit, false, &readerChannel), OK);
  ASSERT_EQ(mixer_.system->playDSP(CHANNEL_FREE, sumUnit, false, &sumChannel), OK);
  ASSERT_EQ(mixer_.system->advanceClock(1), OK);
  for (float sample : mixer_.output())
    ASSERT_EQ(sample, 0.5f + 0.25f + 0.25f);   // the DC channel, the reader's and the sum's
}

// Two units feeding each other: the unit pulled first (the group's, below
// its head) reaches itself through the other before anything was mixed
// into its block, and reads silence there, block after block, not what it
// held from the block before.
TEST_F(CustomDsp, ALoopOfUnitsReadsSilenceWhereItComesBackToAUnitNotYetMixed)
{
  Probe& first = probes_.emplace_back();
  Probe& second = probes_.emplace_back();
  DSP* pulled = makeProbe(mixer_.system, &first, "pulled");
  DSP* loop = makeProbe(mixer_.system, &second, "loop");
  ASSERT_EQ(pulled->addInput(loop, nullptr), OK);
  ASSERT_EQ(loop->addInput(pulled, nullptr), OK);
  ASSERT_EQ(group_->addDSP(pulled, nullptr), OK);   // its inputs: the loop, then the channel
  for (int block = 0; block < 3; ++block)
  {
    ASSERT_EQ(mixer_.system->advanceClock(1), OK);
    EXPECT_EQ(loop->lastBlock(), std::vector<float>(2 * kBlock, 0.0f)) << "block " << block;
    EXPECT_EQ(pulled->lastBlock(), std::vector<float>(2 * kBlock, 0.5f)) << "block " << block;
  }
}

TEST_F(CustomDsp, ParametersOutsideTheirRangeAreRefused)
{
  DSPParameterDesc parameters[1] = {};
  parameters[0].min = 0;
  parameters[0].max = 10;
  parameters[0].defaultval = 2;
  DSPDescription description = probeDescription("params");
  description.numparameters = 1;
  description.paramdesc = parameters;
  DSP* dsp = nullptr;
  ASSERT_EQ(mixer_.system->createDSP(&description, &dsp), OK);
  float value = 0;
  ASSERT_EQ(dsp->getParameter(0, &value, nullptr, 0), OK);
  EXPECT_EQ(value, 2.0f);
  EXPECT_EQ(dsp->setParameter(0, 7.5f), OK);
  EXPECT_EQ(dsp->setParameter(0, 10.5f), ERR_INVALID_PARAM);
  EXPECT_EQ(dsp->setParameter(1, 1.0f), ERR_INVALID_PARAM);
  EXPECT_EQ(dsp->setParameter(-1, 1.0f), ERR_INVALID_PARAM);
  ASSERT_EQ(dsp->getParameter(0, &value, nullptr, 0), OK);
  EXPECT_EQ(value, 7.5f);
}

TEST_F(CustomDsp, PlayedUnitIsTheChannelsSource)
{
  Probe& source = probes_.emplace_back();
  source.fill = 0.25f;
  DSP* dsp = makeProbe(mixer_.system, &source, "oscillator");
  Channel channel;
  ASSERT_EQ(mixer_.system->playDSP(CHANNEL_FREE, dsp, false, &channel), OK);
  ASSERT_EQ(channel.setVolume(2.0f), OK);
  ASSERT_EQ(mixer_.system->advanceClock(1), OK);
  EXPECT_EQ(mixer_.output()[0], 0.5f + 0.5f);   // the DC channel plus the unit at volume 2
}

// Real-time systems: the mixer has a thread of its own.
struct RealTimeSystem
{
  RealTimeSystem()
  {
    EXPECT_EQ(System_Create(&system), OK);
    EXPECT_EQ(system->setOutput(OUTPUTTYPE_NOSOUND), OK);
    EXPECT_EQ(system->setDSPBufferSize(256, 4), OK);
    EXPECT_EQ(system->init(8, INIT_NORMAL, nullptr), OK);
    EXPECT_EQ(system->getMasterChannelGroup(&master), OK);
  }
  ~RealTimeSystem() { system->release(); }
  template <typename Condition>
  static bool waitFor(Condition condition)
  {
    for (int i = 0; i < 2000 && !condition(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return condition();
  }
  System* system = nullptr;
  ChannelGroup* master = nullptr;
};

TEST(CustomDspThreads, ReadRunsOnTheMixerThread)
{
  Probe probe;   // outlives the system, whose unit points at it
  RealTimeSystem realTime;
  ASSERT_EQ(realTime.master->addDSP(makeProbe(realTime.system, &probe), nullptr), OK);
  // A fourth read has begun, so three whole blocks are mixed and counted (a
  // block's clock moves on only when the block has been written).
  ASSERT_TRUE(RealTimeSystem::waitFor([&] { return probe.reads > 3; }));
  EXPECT_NE(probe.readThread, std::this_thread::get_id());
  unsigned hi = 0, lo = 0;
  realTime.system->getDSPClock(&hi, &lo);
  EXPECT_GE(lo, 3u * 256u);
  EXPECT_EQ(lo % 256u, 0u);
}

TEST(CustomDspThreads, ReleaseWaitsForTheRunningRead)
{
  Probe probe;   // outlives the system, whose unit points at it
  RealTimeSystem realTime;
  probe.sleepMs = 30;
  DSP* dsp = makeProbe(realTime.system, &probe);
  ASSERT_EQ(realTime.master->addDSP(dsp, nullptr), OK);
  ASSERT_TRUE(RealTimeSystem::waitFor([&] { return probe.inRead.load(); }));
  ASSERT_EQ(dsp->release(), OK);
  EXPECT_TRUE(probe.released);
  EXPECT_FALSE(probe.releasedDuringRead);
  EXPECT_FALSE(probe.inRead);
}

TEST(SystemDrivers, WithoutADeviceThereAreNoDriversAndNoSoundRuns)
{
  ASSERT_EQ(::unsetenv(kWavWriterEnvironment), 0);
  RealTimeSystem realTime;
  int drivers = -1;
  ASSERT_EQ(realTime.system->getNumDrivers(&drivers), OK);
  EXPECT_EQ(drivers, 0);
  OutputType output = OUTPUTTYPE_AUTODETECT;
  ASSERT_EQ(realTime.system->getOutput(&output), OK);
  EXPECT_EQ(output, OUTPUTTYPE_NOSOUND);
  unsigned hi = 0, lo = 0;
  EXPECT_TRUE(RealTimeSystem::waitFor([&] {
    realTime.system->getDSPClock(&hi, &lo);
    return lo >= 1024;
  }));
}

TEST(SystemDrivers, TheEnvironmentChoosesTheWavWriterAsDriverZero)
{
  std::string path = (scratchFolder("wav-env") / "env.wav").string();
  ASSERT_EQ(::setenv(kWavWriterEnvironment, path.c_str(), 1), 0);
  System* system = nullptr;
  ASSERT_EQ(System_Create(&system), OK);
  int drivers = 0;
  system->getNumDrivers(&drivers);
  char name[32] = {};
  EXPECT_EQ(drivers, 1);
  EXPECT_EQ(system->getDriverInfo(0, name, sizeof name), OK);
  EXPECT_STREQ(name, "WAV writer");
  ASSERT_EQ(system->init(8, INIT_MANUAL_CLOCK, nullptr), OK);
  ::unsetenv(kWavWriterEnvironment);
  ASSERT_EQ(system->advanceClock(2), OK);
  system->release();
  EXPECT_EQ(std::filesystem::file_size(path), 44u + 2 * 1024 * 2 * sizeof(float));
}

class Graph : public ::testing::Test
{
protected:
  Graph() : mixer_("graph")
  {
    EXPECT_EQ(mixer_.system->getMasterChannelGroup(&master_), OK);
    EXPECT_EQ(master_->getDSPHead(&head_), OK);
  }
  std::deque<Probe> probes_;   // outlive the system, whose units point at them
  ManualSystem mixer_;
  ChannelGroup* master_ = nullptr;
  DSP* head_ = nullptr;
};

TEST_F(Graph, AddDspInsertsDirectlyBelowTheHead)
{
  DSP* target = inputOf(head_);
  Probe& first = probes_.emplace_back();
  Probe& second = probes_.emplace_back();
  DSP* a = makeProbe(mixer_.system, &first, "first");
  DSP* b = makeProbe(mixer_.system, &second, "second");
  DSPConnection* connection = nullptr;
  ASSERT_EQ(master_->addDSP(a, &connection), OK);
  DSP* output = nullptr;
  ASSERT_EQ(connection->getOutput(&output), OK);
  EXPECT_EQ(output, head_);
  ASSERT_EQ(master_->addDSP(b, nullptr), OK);
  EXPECT_EQ(inputOf(head_), b);
  EXPECT_EQ(inputOf(b), a);   // the first added processes first
  EXPECT_EQ(inputOf(a), target);
  int inputs = 0;
  head_->getNumInputs(&inputs);
  EXPECT_EQ(inputs, 1);
}

TEST_F(Graph, ReleasingAnEffectKeepsTheChainJoined)
{
  DSP* target = inputOf(head_);
  Probe& probe = probes_.emplace_back();
  DSP* effect = makeProbe(mixer_.system, &probe);
  ASSERT_EQ(master_->addDSP(effect, nullptr), OK);
  ASSERT_EQ(effect->release(), OK);
  EXPECT_TRUE(probe.released);
  EXPECT_EQ(inputOf(head_), target);
  EXPECT_EQ(head_->release(), ERR_INVALID_PARAM);   // the group's own units go with the group
  EXPECT_EQ(target->release(), ERR_INVALID_PARAM);
}

TEST_F(Graph, MasterHeadFeedsTheSoundcardWhoseOtherInputIsTheSfxReverb)
{
  DSP* soundcard = nullptr;
  ASSERT_EQ(head_->getOutput(0, &soundcard, nullptr), OK);
  int inputs = 0;
  ASSERT_EQ(soundcard->getNumInputs(&inputs), OK);
  ASSERT_EQ(inputs, 2);
  EXPECT_EQ(inputOf(soundcard, 0), head_);
  EXPECT_EQ(getName(inputOf(soundcard, 1)), "SFX Reverb");
  DSPType type = DSP_TYPE_UNKNOWN;
  inputOf(soundcard, 1)->getType(&type);
  EXPECT_EQ(type, DSP_TYPE_SFXREVERB);
}

TEST_F(Graph, ReverbRerouteWalkLandsBelowTheMastersFirstEffect)
{
  // The engine adds its clock unit to the master group, then moves the
  // global reverb from the soundcard into the master chain.
  Probe& tick = probes_.emplace_back();
  DSP* tickUnit = makeProbe(mixer_.system, &tick, "tick");
  ASSERT_EQ(master_->addDSP(tickUnit, nullptr), OK);

  DSP* parent = nullptr;
  ASSERT_EQ(head_->getOutput(0, &parent, nullptr), OK);
  DSP* target = inputOf(inputOf(head_));
  int inputs = 0;
  ASSERT_EQ(parent->getNumInputs(&inputs), OK);
  DSP* reverb = nullptr;
  for (int n = 0; n < inputs; ++n)
    if (getName(inputOf(parent, n)) == "SFX Reverb")
      reverb = inputOf(parent, n);
  ASSERT_NE(reverb, nullptr);
  ASSERT_EQ(reverb->disconnectAll(false, true), OK);
  ASSERT_EQ(target->addInput(reverb, nullptr), OK);

  EXPECT_EQ(getName(target), "Mix target");
  EXPECT_EQ(inputOf(tickUnit), target);
  DSP* reverbOutput = nullptr;
  ASSERT_EQ(reverb->getOutput(0, &reverbOutput, nullptr), OK);
  EXPECT_EQ(reverbOutput, target);
  ASSERT_EQ(parent->getNumInputs(&inputs), OK);
  EXPECT_EQ(inputs, 1);
}

TEST_F(Graph, GroupsReparentAndReleaseIntoTheMaster)
{
  ChannelGroup *a = nullptr, *b = nullptr;
  ASSERT_EQ(mixer_.system->createChannelGroup("a", &a), OK);
  ASSERT_EQ(mixer_.system->createChannelGroup("b", &b), OK);
  ASSERT_EQ(a->addGroup(b), OK);
  ChannelGroup* parent = nullptr;
  ASSERT_EQ(b->getParentGroup(&parent), OK);
  EXPECT_EQ(parent, a);
  int groups = 0;
  master_->getNumGroups(&groups);
  EXPECT_EQ(groups, 1);
  EXPECT_EQ(b->addGroup(a), ERR_INVALID_PARAM);   // a cycle
  ASSERT_EQ(a->release(), OK);
  ASSERT_EQ(b->getParentGroup(&parent), OK);
  EXPECT_EQ(parent, master_);
  ASSERT_EQ(mixer_.system->advanceClock(1), OK);
}

}  // namespace
}  // namespace ksound::test

namespace ksound::test {
namespace {

// A tone through the built-in low-pass at 1000 Hz: the low one passes, the
// high one is cut; its parameters keep to their ranges.
}  // namespace
}  // namespace ksound::test

namespace ksound::test {
namespace {

// A tone through the built-in low-pass at 1000 Hz: the low one passes, the
// high one is cut; its parameters keep to their ranges.
TEST(BuiltInUnits, TheLowPassUnitKeepsLowAndCutsHighFrequencies)
{
  const struct
  {
    double frequency;
    double lowest, highest;   // output RMS over the tone's
  } cases[] = {{200.0, 0.9, 1.1}, {12000.0, 0.0, 0.05}};
  for (const auto& c : cases)
  {
    ManualSystem mixer("lowpass-" + std::to_string(int(c.frequency)));
    const std::string path = (std::filesystem::path(mixer.wavPath).parent_path() / "tone.wav").string();
    const std::vector<float> tone = sine(c.frequency, 48000, 48000);
    writeSignal(path, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 48000, tone);
    Sound* sound = nullptr;
    ASSERT_EQ(mixer.system->createSound(path.c_str(), MODE_CREATESAMPLE, nullptr, &sound), OK);
    DSP* lowPass = nullptr;
    ASSERT_EQ(mixer.system->createDSPByType(DSP_TYPE_LOWPASS, &lowPass), OK);
    EXPECT_EQ(lowPass->setParameter(0, 5.0f), ERR_INVALID_PARAM);
    EXPECT_EQ(lowPass->setParameter(1, 11.0f), ERR_INVALID_PARAM);
    ASSERT_EQ(lowPass->setParameter(0, 1000.0f), OK);
    ChannelGroup* master = nullptr;
    mixer.system->getMasterChannelGroup(&master);
    ASSERT_EQ(master->addDSP(lowPass, nullptr), OK);
    Channel channel;
    ASSERT_EQ(mixer.system->playSound(CHANNEL_FREE, sound, false, &channel), OK);
    ASSERT_EQ(mixer.system->advanceClock(20), OK);
    const std::vector<float> output = mixer.output();
    const double ratio = rms(output, 2, 0) / rms(tone);
    EXPECT_GE(ratio, c.lowest) << c.frequency;
    EXPECT_LE(ratio, c.highest) << c.frequency;
  }
}

}  // namespace
}  // namespace ksound::test
