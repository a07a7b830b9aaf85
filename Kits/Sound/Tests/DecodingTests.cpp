/*
 * Writes sound files, banks and a tracker module, opens them through createSound() and compares
 * the decoded samples with the signal that went in. PCM must match exactly, while lossy codecs are
 * judged by zero crossings and energy. Banks are built by hand so that their tables can be wrong
 * on purpose, and non-blocking opens are polled until they settle. The fixture's system has no
 * sound device and a manual clock, so the results depend on the decoders and not on the machine's
 * audio.
 */
#include "Kits/Sound/SampleBank.h"
#include "Kits/Sound/System.h"
#include "Kits/Sound/Tests/SoundFixtures.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

namespace ksound::test {
namespace {

constexpr int kRate = 44100;

// Gives each test its own system and a scratch folder named after the test, so equal file names
// such as a.ogg in two tests do not collide.
class Decoding : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_EQ(System_Create(&system_), OK);
    ASSERT_EQ(system_->setOutput(OUTPUTTYPE_NOSOUND), OK);
    ASSERT_EQ(system_->init(32, INIT_MANUAL_CLOCK, nullptr), OK);
    folder_ = scratchFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
  }
  void TearDown() override { system_->release(); }
  std::string path(const char* name) const { return (folder_ / name).string(); }

  // Polls about once a millisecond, up to 5000 times, so a stuck loader costs some five seconds
  // and not a hang. On a timeout the last state seen is returned, which then fails the caller's
  // comparison.
  static OpenState waitForOpen(Sound* sound)
  {
    OpenState state = OPENSTATE_LOADING;
    for (int i = 0; i < 5000; ++i)
    {
      sound->getOpenState(&state, nullptr, nullptr, nullptr);
      if (state == OPENSTATE_READY || state == OPENSTATE_ERROR)
        break;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return state;
  }

  System* system_ = nullptr;
  std::filesystem::path folder_;
};

TEST_F(Decoding, Pcm16WavDecodesSampleExact)
{
  // Covers both ends of the 16-bit range, zero and the smallest steps around it, where a wrong
  // scale or a rounding would show.
  std::vector<short> pcm = {0, 1, -1, 32767, -32768, 12345, -2222, 7};
  SF_INFO info = {};
  info.samplerate = kRate;
  info.channels = 1;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* file = sf_open(path("exact.wav").c_str(), SFM_WRITE, &info);
  sf_write_short(file, pcm.data(), sf_count_t(pcm.size()));
  sf_close(file);

  Sound* sound = nullptr;
  ASSERT_EQ(system_->createSound(path("exact.wav").c_str(), MODE_CREATESAMPLE, nullptr, &sound), OK);
  ASSERT_EQ(sound->samples().size(), pcm.size());
  // Equality needs no tolerance: a 16-bit integer divided by a power of two is exact in a float.
  // For example -32768 gives -1.0 and 16384 would give 0.5.
  for (size_t i = 0; i < pcm.size(); ++i)
    EXPECT_EQ(sound->samples()[i], float(pcm[i]) / 32768.0f) << i;
  unsigned length = 0;
  EXPECT_EQ(sound->getLength(&length, TIMEUNIT_PCM), OK);
  EXPECT_EQ(length, pcm.size());
}

// Lossy codecs keep the signal's frequency (zero crossings) and energy.
void expectMatches(const SampleBuffer& samples, const std::vector<float>& source)
{
  std::vector<float> decoded(samples.begin(), samples.end());
  double sourceCrossings = double(zeroCrossings(source));
  // One second of 440 Hz crosses zero about 880 times, so the allowance is about 19.6 crossings: 2
  // percent plus 2. The constant part keeps short signals from failing over a crossing or two at
  // their edges.
  EXPECT_NEAR(double(zeroCrossings(decoded)), sourceCrossings, sourceCrossings * 0.02 + 2);
  EXPECT_NEAR(rms(decoded), rms(source), rms(source) * 0.05);
}

struct LossyCase
{
  const char* file;
  int format;
  Mode mode;
};

class LossyDecoding : public Decoding, public ::testing::WithParamInterface<LossyCase> {};

TEST_P(LossyDecoding, MatchesSourceWithinCodecTolerance)
{
  // As many frames as the rate, which is one second of sound.
  std::vector<float> source = sine(440.0, kRate, kRate);
  writeSignal(path(GetParam().file), GetParam().format, kRate, source);
  Sound* sound = nullptr;
  ASSERT_EQ(system_->createSound(path(GetParam().file).c_str(), GetParam().mode, nullptr, &sound), OK);
  expectMatches(sound->samples(), source);
}

// The last case opens Vorbis as a compressed sample; samples() must give the same signal in that
// mode too. It has its own file name and otherwise repeats the first case.
INSTANTIATE_TEST_SUITE_P(Codecs, LossyDecoding,
                         ::testing::Values(LossyCase{"tone.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, MODE_CREATESAMPLE},
                                           LossyCase{"tone.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III,
                                                     MODE_CREATESAMPLE},
                                           LossyCase{"tone2.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS,
                                                     MODE_CREATECOMPRESSEDSAMPLE}));

// The encoder writes to a file, so the stream is read back from there to be embedded in a bank.
// The file stays in the scratch folder.
std::vector<uint8_t> vorbisBytes(const std::string& path, const std::vector<float>& signal)
{
  writeSignal(path, SF_FORMAT_OGG | SF_FORMAT_VORBIS, kRate, signal);
  return readBytes(path);
}

TEST_F(Decoding, BlockingBankOpenReturnsWithEverySubsoundReadyAndMatching)
{
  // The two signals differ in pitch and level, so subsounds returned in the wrong order would fail
  // both comparisons.
  std::vector<float> low = sine(300.0, kRate, kRate / 2);
  std::vector<float> high = sine(1200.0, kRate, kRate / 2, 0.25f);
  writeBytes(path("two.bank"), writeSampleBank({vorbisBytes(path("a.ogg"), low), vorbisBytes(path("b.ogg"), high)}));

  Sound* bank = nullptr;
  ASSERT_EQ(system_->createSound(path("two.bank").c_str(), MODE_CREATESAMPLE, nullptr, &bank), OK);
  int count = 0;
  ASSERT_EQ(bank->getNumSubSounds(&count), OK);
  ASSERT_EQ(count, 2);
  const std::vector<float>* sources[] = {&low, &high};
  for (int i = 0; i < count; ++i)
  {
    Sound* subsound = nullptr;
    ASSERT_EQ(bank->getSubSound(i, &subsound), OK);
    OpenState state = OPENSTATE_LOADING;
    // Asked once without waiting: a blocking open must have finished its subsounds before it
    // returned.
    subsound->getOpenState(&state, nullptr, nullptr, nullptr);
    EXPECT_EQ(state, OPENSTATE_READY);
    expectMatches(subsound->samples(), *sources[i]);
  }
  Sound* missing = nullptr;
  // With two subsounds the valid indices are 0 and 1, so 2 is the first one out of range.
  EXPECT_EQ(bank->getSubSound(2, &missing), ERR_INVALID_PARAM);
}

// A chained Vorbis stream (files joined end to end) is one sound when its
// links share a rate and channel count: every link is heard in turn, a
// short first link held in one page included. Links of another layout
// cannot follow the first one's frames: the open fails.
TEST_F(Decoding, ChainedVorbisPlaysEveryLinkOrFailsWhenTheLinksDiffer)
{
  const std::vector<float> low = sine(300.0, kRate, kRate / 2);
  const std::vector<float> high = sine(1200.0, kRate, kRate / 2);
  std::vector<uint8_t> chain = vorbisBytes(path("low.ogg"), low);
  const std::vector<uint8_t> second = vorbisBytes(path("high.ogg"), high);
  // Joining the bytes is all that chaining takes; each link keeps its own headers.
  chain.insert(chain.end(), second.begin(), second.end());
  writeBytes(path("chain.bank"), writeSampleBank({chain}));
  Sound* bank = nullptr;
  ASSERT_EQ(system_->createSound(path("chain.bank").c_str(), MODE_CREATESAMPLE, nullptr, &bank), OK);
  Sound* subsound = nullptr;
  ASSERT_EQ(bank->getSubSound(0, &subsound), OK);
  const SampleBuffer& samples = subsound->samples();
  // The length must be exact, 22050 + 22050 = 44100 frames, because the split below relies on the
  // second link starting right where the first ends.
  ASSERT_EQ(samples.size(), low.size() + high.size());
  const std::vector<float> first(samples.begin(), samples.begin() + long(low.size()));
  const std::vector<float> then(samples.begin() + long(low.size()), samples.end());
  // Half a second of 300 Hz has about 300 crossings and of 1200 Hz about 1200, so a link that was
  // dropped, repeated or swapped falls far outside these margins.
  EXPECT_NEAR(double(zeroCrossings(first)), double(zeroCrossings(low)), 4);
  EXPECT_NEAR(double(zeroCrossings(then)), double(zeroCrossings(high)), 8);
  EXPECT_NEAR(rms(first), rms(low), rms(low) * 0.05);
  EXPECT_NEAR(rms(then), rms(high), rms(high) * 0.05);

  std::vector<uint8_t> mixed = vorbisBytes(path("mono.ogg"), low);
  // The 44100 values are taken as interleaved pairs, giving 22050 stereo frames at the same rate.
  // Only the channel count differs from the mono link before it.
  writeSignal(path("stereo.ogg"), SF_FORMAT_OGG | SF_FORMAT_VORBIS, kRate, sine(300.0, kRate, kRate), 2);
  const std::vector<uint8_t> stereo = readBytes(path("stereo.ogg"));
  mixed.insert(mixed.end(), stereo.begin(), stereo.end());
  writeBytes(path("mixed.bank"), writeSampleBank({mixed}));
  Sound* refused = nullptr;
  EXPECT_EQ(system_->createSound(path("mixed.bank").c_str(), MODE_CREATESAMPLE, nullptr, &refused), ERR_FORMAT);
}

// A surround Ogg Vorbis file holds its channels in Vorbis order (centre
// second, low frequency last); decoded, from a file or from a bank, its
// frames come in the file order of every other format, each channel with
// its own tone.
TEST_F(Decoding, SurroundVorbisDecodesInFileChannelOrder)
{
  const double fileOrderHertz[] = {300, 500, 700, 60, 1100, 1300};   // FL FR C LFE BL BR
  // Vorbis channel 1 carries file channel 2, the centre at 700 Hz, and Vorbis channel 5 carries
  // file channel 3, the low frequency one at 60 Hz.
  const int vorbisOrder[] = {0, 2, 1, 4, 5, 3};                       // the file channel of each Vorbis channel
  const size_t channels = 6, frames = kRate;
  std::vector<float> interleaved(frames * channels);
  for (size_t frame = 0; frame < frames; ++frame)
    for (size_t channel = 0; channel < channels; ++channel)
      interleaved[frame * channels + channel] =
          0.5f * float(std::sin(2 * M_PI * fileOrderHertz[vorbisOrder[channel]] * double(frame) / kRate));
  writeSignal(path("surround.ogg"), SF_FORMAT_OGG | SF_FORMAT_VORBIS, kRate, interleaved, int(channels));
  writeBytes(path("surround.bank"), writeSampleBank({readBytes(path("surround.ogg"))}));

  Sound* file = nullptr;
  ASSERT_EQ(system_->createSound(path("surround.ogg").c_str(), MODE_CREATESAMPLE, nullptr, &file), OK);
  Sound* bank = nullptr;
  ASSERT_EQ(system_->createSound(path("surround.bank").c_str(), MODE_CREATESAMPLE, nullptr, &bank), OK);
  Sound* subsound = nullptr;
  ASSERT_EQ(bank->getSubSound(0, &subsound), OK);
  // Both routes must give the same order, so the file and the bank's subsound go through the same
  // checks.
  for (Sound* sound : {file, subsound})
  {
    ASSERT_EQ(sound->channels(), int(channels));
    const std::vector<float> samples(sound->samples().begin(), sound->samples().end());
    // A tone crosses zero twice per cycle and the signal lasts one second, so 60 Hz gives 120
    // crossings, within 4.4. The closest tones, 1100 and 1300 Hz, give 2200 and 2600, far enough
    // apart that two swapped channels cannot pass.
    for (size_t channel = 0; channel < channels; ++channel)
      EXPECT_NEAR(double(zeroCrossings(samples, channels, channel)), 2 * fileOrderHertz[channel],
                  0.02 * 2 * fileOrderHertz[channel] + 2)
          << (sound == file ? "file" : "bank") << ", channel " << channel;
  }
}

// A bank holding `streams` after a table of `entries` (the streams start at
// the table's end), padded with zeros to `size` bytes.
std::vector<uint8_t> bankWithTable(const std::vector<SampleBankEntry>& entries, const std::vector<uint8_t>& streams,
                                   size_t size = 0)
{
  // The header is 8 bytes, these four and the entry count, and each entry adds 8: its offset and
  // its size. Offsets count from the start of the bank, not from the end of the table.
  std::vector<uint8_t> bank = {'K', 'S', 'B', '1'};
  auto append = [&bank](uint32_t value) {
    // Writes the low byte first whatever the machine's byte order: 0x0102 becomes 02 01 00 00.
    for (int shift = 0; shift < 32; shift += 8)
      bank.push_back(uint8_t(value >> shift));
  };
  append(uint32_t(entries.size()));
  for (const SampleBankEntry& entry : entries)
  {
    append(entry.offset);
    append(entry.size);
  }
  bank.insert(bank.end(), streams.begin(), streams.end());
  // Taking the larger size means the padding can only grow the bank; the default of 0 leaves it as
  // it is and never cuts a stream.
  bank.resize(std::max(bank.size(), size), 0);
  return bank;
}

// A bank is read in place: its entries must lie inside it after the table
// and share no byte, so a small bank can never make the open copy or decode
// more than it holds. Hostile tables end in ERR_FORMAT at once.
TEST_F(Decoding, BanksWhoseEntriesLeaveTheStreamsOrOverlapAreFormatErrors)
{
  const std::vector<uint8_t> a = vorbisBytes(path("a.ogg"), sine(300.0, kRate, kRate / 4));
  const std::vector<uint8_t> b = vorbisBytes(path("b.ogg"), sine(1200.0, kRate, kRate / 4));
  std::vector<uint8_t> streams = a;
  streams.insert(streams.end(), b.begin(), b.end());
  // The streams start at byte 24: 8 bytes of header and two entries of 8. This holds only for
  // tables of two entries, which is why each case that uses it has two.
  const uint32_t start = 8 + 2 * 8, sizeA = uint32_t(a.size()), sizeB = uint32_t(b.size());
  const uint32_t oneMiB = 1 << 20;
  struct Case
  {
    const char* what;
    std::vector<uint8_t> bank;
    Result result;
    int subsounds;
  };
  // The bad tables are wrong by little where they can be: one entry ends a single byte past the
  // bank, another begins 16 bytes before its neighbour ends. The big tables are wrong by much:
  // 1,024 entries of 1 MiB each would come to 1 GiB if every entry were copied. In the last case
  // the empty entry overlaps nothing and the other is valid, yet the open must still fail.
  const Case cases[] = {
      {"two streams", bankWithTable({{start, sizeA}, {start + sizeA, sizeB}}, streams), OK, 2},
      {"the table in another order than the streams", bankWithTable({{start + sizeA, sizeB}, {start, sizeA}}, streams),
       OK, 2},
      {"an entry past the bank's end", bankWithTable({{start, sizeA}, {start + sizeA, sizeB + 1}}, streams),
       ERR_FORMAT, 0},
      {"the second entry inside the first", bankWithTable({{start, sizeA}, {start + sizeA - 16, sizeB}}, streams),
       ERR_FORMAT, 0},
      {"an entry over the header and table", bankWithTable({{0, sizeA}, {start + sizeA, sizeB}}, streams),
       ERR_FORMAT, 0},
      {"1,024 entries of the whole 1 MiB bank",
       bankWithTable(std::vector<SampleBankEntry>(1024, {0, oneMiB}), {}, oneMiB), ERR_FORMAT, 0},
      {"65,536 entries of the whole bank",
       bankWithTable(std::vector<SampleBankEntry>(kMaxSubSounds, {0, 8 + 8 * kMaxSubSounds}), {}, 0),
       ERR_FORMAT, 0},
      {"an empty entry", bankWithTable({{start, 0}, {start, sizeA}}, a), ERR_FORMAT, 0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    writeBytes(path("hostile.bank"), c.bank);
    const auto started = std::chrono::steady_clock::now();
    Sound* bank = nullptr;
    EXPECT_EQ(system_->createSound(path("hostile.bank").c_str(), MODE_CREATESAMPLE, nullptr, &bank), c.result);
    // The time limit catches an open that works through a huge table's data before refusing it,
    // even if the result is right.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1));
    // Stays 0 when the open fails, which matches the 0 subsounds of those cases without calling
    // anything on a null bank.
    int count = 0;
    if (c.result == OK)
    {
      EXPECT_EQ(bank->getNumSubSounds(&count), OK);
    }
    EXPECT_EQ(count, c.subsounds);
    // Every case writes to the same path, so an opened bank is released before the next one
    // replaces its file.
    if (bank)
      bank->release();
  }
}

TEST_F(Decoding, NonBlockingOpenEndsReadyOrInErrorForCorruptData)
{
  writeSignal(path("good.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, kRate, sine(440.0, kRate, kRate));
  std::vector<uint8_t> corrupt = readBytes(path("good.wav"));
  corrupt.resize(20);   // a RIFF header cut inside its format chunk
  writeBytes(path("corrupt.wav"), corrupt);

  struct { const char* file; OpenState final; } cases[] = {
    {"good.wav", OPENSTATE_READY},
    {"corrupt.wav", OPENSTATE_ERROR},
  };
  for (const auto& entry : cases)
  {
    Sound* sound = nullptr;
    // The call answers OK for the corrupt file as well: a non-blocking open reports bad data
    // through the sound's state, not through this result.
    ASSERT_EQ(system_->createSound(path(entry.file).c_str(), MODE_CREATESAMPLE | MODE_NONBLOCKING, nullptr, &sound), OK);
    EXPECT_EQ(waitForOpen(sound), entry.final) << entry.file;
  }
}

TEST_F(Decoding, NonBlockingOpenIsLoadingUntilTheLoaderFinishes)
{
  writeSignal(path("slow.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, kRate, sine(440.0, kRate, 1000));
  // Holds the loader back inside its open callback until the test has looked at the loading state.
  // It is static because a lambda without captures can read it, and atomic because the loader and
  // the test use it at the same time.
  static std::atomic<bool> release{false};
  CreateSoundExInfo info = {};
  info.cbsize = sizeof info;
  info.useropen = [](const char* name, int, unsigned* size, void** handle, void**) {
    while (!release)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    FILE* file = std::fopen(name, "rb");
    // The size is found by moving to the end of the file, so the position must go back to the
    // start before the first read.
    std::fseek(file, 0, SEEK_END);
    *size = unsigned(std::ftell(file));
    std::fseek(file, 0, SEEK_SET);
    *handle = file;
    return OK;
  };
  info.userclose = [](void* handle, void*) { std::fclose(static_cast<FILE*>(handle)); return OK; };
  info.userread = [](void* handle, void* buffer, unsigned size, unsigned* got, void*) {
    *got = unsigned(std::fread(buffer, 1, size, static_cast<FILE*>(handle)));
    // A short read still reports what it got: with 100 bytes left and 4096 asked for, the count is
    // 100 and the result is end of file.
    return *got == size ? OK : ERR_FILE_EOF;
  };
  info.userseek = [](void* handle, unsigned position, void*) {
    return std::fseek(static_cast<FILE*>(handle), long(position), SEEK_SET) == 0 ? OK : ERR_FILE_COULDNOTSEEK;
  };
  // The name is the callbacks': it must live until the open has run.
  const std::string name = path("slow.wav");
  Sound* sound = nullptr;
  ASSERT_EQ(system_->createSound(name.c_str(), MODE_CREATESAMPLE | MODE_NONBLOCKING, &info, &sound), OK);
  // Starts as ready, so reading back the loading state proves that the call wrote it.
  OpenState state = OPENSTATE_READY;
  sound->getOpenState(&state, nullptr, nullptr, nullptr);
  EXPECT_EQ(state, OPENSTATE_LOADING);
  Channel channel;
  // A sound that is still loading is refused at once; playSound() must not wait for the loader,
  // which is held here until the flag below is set.
  EXPECT_EQ(system_->playSound(CHANNEL_FREE, sound, false, &channel), ERR_NOTREADY);
  release = true;
  EXPECT_EQ(waitForOpen(sound), OPENSTATE_READY);
  EXPECT_EQ(sound->samples().size(), 1000u);
}

TEST_F(Decoding, MismatchingSuggestedTypeGivesFormatError)
{
  writeSignal(path("tone.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, kRate, sine(440.0, kRate, 4410));
  CreateSoundExInfo info = {};
  info.cbsize = sizeof info;
  // The suggested type is binding: WAV data named as MPEG must fail rather than be recognised as
  // what they are. The same file then opens under its right type, so the file itself is not the
  // cause.
  info.suggestedsoundtype = SOUND_TYPE_MPEG;
  Sound* sound = nullptr;
  EXPECT_EQ(system_->createSound(path("tone.wav").c_str(), MODE_CREATESAMPLE, &info, &sound), ERR_FORMAT);
  info.suggestedsoundtype = SOUND_TYPE_WAV;
  EXPECT_EQ(system_->createSound(path("tone.wav").c_str(), MODE_CREATESAMPLE, &info, &sound), OK);
}

TEST_F(Decoding, OpenErrorsAreReported)
{
  Sound* sound = nullptr;
  EXPECT_EQ(system_->createSound(path("absent.wav").c_str(), MODE_CREATESAMPLE, nullptr, &sound), ERR_FILE_NOTFOUND);
  writeBytes(path("noise.bin"), std::vector<uint8_t>(64, 0x11));
  EXPECT_EQ(system_->createSound(path("noise.bin").c_str(), MODE_CREATESAMPLE, nullptr, &sound), ERR_FORMAT);
  CreateSoundExInfo info = {};
  // The structure's size is checked against what the kit accepts. The file exists and gave a
  // format error just above, so the different answer here comes from the size.
  info.cbsize = 100;
  EXPECT_EQ(system_->createSound(path("noise.bin").c_str(), MODE_CREATESAMPLE, &info, &sound), ERR_INVALID_PARAM);
}

TEST_F(Decoding, WindowedOpenReadsTheResourceInsideALargerFile)
{
  writeSignal(path("inner.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, kRate, sine(440.0, kRate, 2000));
  std::vector<uint8_t> inner = readBytes(path("inner.wav"));
  // The filler on both sides is not audio: 100 bytes before the WAV data and 50 after. Decoding
  // the 2000 frames depends on the offset being applied to the reads.
  std::vector<uint8_t> outer(100, 0xAB);
  outer.insert(outer.end(), inner.begin(), inner.end());
  outer.resize(outer.size() + 50, 0xCD);
  writeBytes(path("outer.bin"), outer);
  CreateSoundExInfo info = {};
  info.cbsize = sizeof info;
  info.fileoffset = 100;
  info.length = unsigned(inner.size());
  Sound* sound = nullptr;
  ASSERT_EQ(system_->createSound(path("outer.bin").c_str(), MODE_CREATESAMPLE, &info, &sound), OK);
  EXPECT_EQ(sound->samples().size(), 2000u);
}

}  // namespace
}  // namespace ksound::test

namespace ksound::test {
namespace {

// A four-channel ProTracker module ("M.K."): one pattern whose first row
// plays sample 1, a looping 64-byte square wave, on the first channel.
std::vector<uint8_t> squareWaveModule()
{
  std::vector<uint8_t> module(20, 0);   // title
  // The 31 headers of 30 bytes follow the 20-byte title and end at byte 950. The two single bytes
  // and the 128 of the order table bring the tag to byte 1080, where loaders look for it, so no
  // size here can change alone.
  for (int sample = 0; sample < 31; ++sample)
  {
    std::vector<uint8_t> header(30, 0);
    if (sample == 0)
    {
      // Only the low byte of each 16-bit field is set: 32 words are 64 bytes. The loop start stays
      // 0, so the loop covers the whole sample.
      header[23] = 32;   // length in words, big-endian
      header[25] = 64;   // volume
      header[29] = 32;   // loop length in words
    }
    module.insert(module.end(), header.begin(), header.end());
  }
  module.push_back(1);     // song length
  module.push_back(127);
  module.resize(module.size() + 128, 0);   // order: pattern 0
  for (char c : std::string("M.K."))
    module.push_back(uint8_t(c));
  // 64 rows of 4 channels with 4 bytes per note; zeros mean no new note, so the one in the first
  // row goes on sounding.
  std::vector<uint8_t> pattern(64 * 4 * 4, 0);
  pattern[0] = 0x01;   // sample 1 (high nibble 0), period 428 (0x1AC)
  pattern[1] = 0xAC;
  pattern[2] = 0x10;   // sample 1 (low nibble)
  module.insert(module.end(), pattern.begin(), pattern.end());
  // Samples are signed bytes: 32 at 64, then 32 at -64, which is stored as 192. The 64 bytes are
  // one full cycle.
  for (int i = 0; i < 64; ++i)
    module.push_back(uint8_t(i < 32 ? 64 : -64));
  return module;
}

// For an open from memory the name argument is the address of the data. Module bytes contain
// zeros, so the size must come from the length field and not from a terminator.
Result openModule(System& system, const std::vector<uint8_t>& bytes, SoundType suggested, Sound** sound)
{
  CreateSoundExInfo info = {};
  info.cbsize = sizeof info;
  info.length = unsigned(bytes.size());
  info.suggestedsoundtype = suggested;
  return system.createSound(reinterpret_cast<const char*>(bytes.data()), MODE_OPENMEMORY | MODE_CREATESAMPLE, &info,
                            sound);
}

// Trackers have no magic the probe reads: they open when the caller names
// the type, and only when the data are a module.
TEST(Trackers, AModuleNamedByItsTypeOpensAndPlays)
{
  ManualSystem mixer("tracker");
  const std::vector<uint8_t> module = squareWaveModule();
  Sound* sound = nullptr;
  // The same bytes open further down, so this failure comes only from the type not being named.
  EXPECT_EQ(openModule(*mixer.system, module, SOUND_TYPE_UNKNOWN, &sound), ERR_FORMAT);
  const std::vector<uint8_t> notAModule(2000, 0x11);
  EXPECT_EQ(openModule(*mixer.system, notAModule, SOUND_TYPE_XM, &sound), ERR_FORMAT);
  ASSERT_EQ(openModule(*mixer.system, module, SOUND_TYPE_MOD, &sound), OK);
  Channel channel;
  ASSERT_EQ(mixer.system->playSound(CHANNEL_FREE, sound, false, &channel), OK);
  ASSERT_EQ(mixer.system->advanceClock(8), OK);
  // The output is interleaved stereo, so 2 is the step and 0 the channel measured. Without its
  // loop the sample would be over in under 8 ms.
  EXPECT_GT(rms(mixer.output(), 2, 0), 0.01);
  // Its note at its pitch: period 428 plays the sample at 7093789.2 / 856 =
  // 8287 Hz, so the 64-byte square wave sounds at 129.5 Hz.
  const double seconds = double(mixer.output().size() / 2) / 48000.0;
  // Crossings are halved into cycles and divided by the time to give hertz. A note an octave off
  // would sound near 65 or 259 Hz, far outside the margin of 4.
  EXPECT_NEAR(double(zeroCrossings(mixer.output(), 2, 0)) / 2.0 / seconds, 129.5, 4.0);
}

}  // namespace
}  // namespace ksound::test
