// Sound files as users bring them (many sample formats, rates, channel
// counts and lengths, extra chunks, tags, damage), opened as the engine opens
// a downloaded clip and played: what comes out of the mixer must be the
// file's tone at its level and pitch, for the file's length, or the open
// must fail; never noise.
#include "Kits/Sound/System.h"
#include "Kits/Sound/Tests/SoundFixtures.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>

namespace ksound::test {
namespace {

constexpr int kOutputRate = 48000;

// A RIFF chunk: tag, little-endian size, body, pad byte to an even size.
std::vector<uint8_t> chunk(const char* tag, const std::vector<uint8_t>& body)
{
  std::vector<uint8_t> out(tag, tag + 4);
  const uint32_t size = uint32_t(body.size());
  for (int shift = 0; shift < 32; shift += 8)
    out.push_back(uint8_t(size >> shift));
  out.insert(out.end(), body.begin(), body.end());
  if (body.size() & 1)
    out.push_back(0);
  return out;
}

void append(std::vector<uint8_t>& to, const std::vector<uint8_t>& more)
{
  to.insert(to.end(), more.begin(), more.end());
}

// Appends `bytes` bytes of value, lowest first; bytes past the value's
// eight are zero.
void putLittle(std::vector<uint8_t>& to, uint64_t value, int bytes)
{
  for (int i = 0; i < bytes; ++i)
    to.push_back(i < 8 ? uint8_t(value >> (8 * i)) : 0);
}

// A WAV of `frames` frames of a sine of amplitude 0.5 on every channel, in
// integer PCM of `bits` bits or 32-bit float, with chunks before and after
// the data chunk.
struct WavShape
{
  int bits = 16;
  bool floating = false;
  int channels = 1;
  int rate = 44100;
  size_t frames = 44100;
  double hertz = 440;
  std::vector<uint8_t> before, after;   // whole chunks around the data chunk
};

std::vector<uint8_t> wavBytes(const WavShape& shape)
{
  std::vector<uint8_t> data;
  const std::vector<float> tone = sine(shape.hertz, shape.rate, shape.frames);
  for (float value : tone)
    for (int channel = 0; channel < shape.channels; ++channel)
    {
      if (shape.floating)
      {
        uint32_t bits;
        std::memcpy(&bits, &value, 4);
        putLittle(data, bits, 4);
      }
      else if (shape.bits == 8)
        data.push_back(uint8_t(std::lround(128.0 + 127.0 * value)));
      else
        putLittle(data, uint64_t(std::llround(value * double((1LL << (shape.bits - 1)) - 1))), shape.bits / 8);
    }
  std::vector<uint8_t> format;
  const int blockAlign = shape.channels * shape.bits / 8;
  putLittle(format, shape.floating ? 3 : 1, 2);
  putLittle(format, uint64_t(shape.channels), 2);
  putLittle(format, uint64_t(shape.rate), 4);
  putLittle(format, uint64_t(shape.rate * blockAlign), 4);
  putLittle(format, uint64_t(blockAlign), 2);
  putLittle(format, uint64_t(shape.bits), 2);
  std::vector<uint8_t> body = {'W', 'A', 'V', 'E'};
  append(body, chunk("fmt ", format));
  append(body, shape.before);
  append(body, chunk("data", data));
  append(body, shape.after);
  return chunk("RIFF", body);
}

std::vector<uint8_t> listChunk()
{
  std::vector<uint8_t> info = {'I', 'N', 'F', 'O'};
  append(info, chunk("INAM", {'A', ' ', 't', 'o', 'n', 'e', 0}));
  return chunk("LIST", info);
}

std::vector<uint8_t> factChunk()
{
  return chunk("fact", {0x44, 0xAC, 0, 0});
}

std::vector<uint8_t> cueChunk()
{
  std::vector<uint8_t> cue;
  putLittle(cue, 1, 4);   // one cue point
  putLittle(cue, 1, 4);
  putLittle(cue, 0, 4);
  append(cue, {'d', 'a', 't', 'a'});
  putLittle(cue, 0, 12);
  return chunk("cue ", cue);
}

// A file held in memory, read through user callbacks as a download is.
struct HeldFile
{
  std::vector<uint8_t> bytes;
  size_t position = 0;
  size_t arrived = SIZE_MAX;   // bytes received so far, as a download's
};

Result heldOpen(const char*, int, unsigned* size, void** handle, void** userdata)
{
  auto* file = static_cast<HeldFile*>(*userdata);
  *size = unsigned(file->bytes.size());
  *handle = file;
  return OK;
}

Result heldClose(void*, void*)
{
  return OK;
}

Result heldRead(void* handle, void* buffer, unsigned size, unsigned* got, void*)
{
  auto* file = static_cast<HeldFile*>(handle);
  const size_t end = std::min(file->bytes.size(), file->arrived);
  const size_t count = std::min<size_t>(size, end - std::min(file->position, end));
  std::memcpy(buffer, file->bytes.data() + file->position, count);
  file->position += count;
  *got = unsigned(count);
  return count == size ? OK : ERR_FILE_EOF;
}

Result heldSeek(void* handle, unsigned position, void*)
{
  auto* file = static_cast<HeldFile*>(handle);
  if (position > file->bytes.size() || position > file->arrived)
    return ERR_FILE_COULDNOTSEEK;
  file->position = position;
  return OK;
}

// The mode the engine opens a downloaded clip with, for a load kind.
Mode downloadMode(SoundType type, Mode kind)
{
  return MODE_SOFTWARE | MODE_3D | MODE_LOOP_OFF | (type == SOUND_TYPE_MPEG ? MODE_MPEGSEARCH : MODE_IGNORETAGS) |
         kind;
}

Result openHeld(System& system, HeldFile& file, SoundType type, Mode kind, Sound** sound)
{
  CreateSoundExInfo info = {};
  info.cbsize = sizeof info;
  info.suggestedsoundtype = type;
  info.useropen = heldOpen;
  info.userclose = heldClose;
  info.userread = heldRead;
  info.userseek = heldSeek;
  info.userdata = &file;
  return system.createSound("download", downloadMode(type, kind), &info, sound);
}

// What the mixer played of one channel of the output: its level against
// the written amplitude 0.5 (dB), its frequency by zero crossings, and the
// last frame that is not silent.
struct Heard
{
  double decibels;
  double hertz;
  double seconds;   // up to the last frame heard
};

Heard hear(const std::vector<float>& stereo, size_t channel, double from, double to)
{
  std::vector<float> span;
  const size_t first = size_t(from * kOutputRate), last = size_t(to * kOutputRate);
  size_t lastHeard = 0;
  for (size_t frame = 0; frame * 2 + channel < stereo.size(); ++frame)
  {
    const float value = stereo[frame * 2 + channel];
    if (std::fabs(value) > 1e-4f)
      lastHeard = frame + 1;
    if (frame >= first && frame < last)
      span.push_back(value);
  }
  const double level = rms(span);
  const double decibels = level > 0 ? 20 * std::log10(level / (0.5 / std::sqrt(2.0))) : -999;
  const double hertz = double(zeroCrossings(span)) / 2.0 / (double(span.size()) / kOutputRate);
  return {decibels, hertz, double(lastHeard) / kOutputRate};
}

std::vector<float> playAll(ManualSystem& mixer, Sound* sound, double seconds)
{
  Channel channel;
  EXPECT_EQ(mixer.system->playSound(CHANNEL_FREE, sound, false, &channel), OK);
  EXPECT_EQ(mixer.system->advanceClock(unsigned(seconds * kOutputRate / kBlock) + 1), OK);
  return mixer.output();
}

struct WavCase
{
  const char* name;
  WavShape shape;
};

class UserWavFiles : public ::testing::TestWithParam<WavCase> {};

// Every load kind plays the file's tone at its level for its length, on
// both sides (a mono file is heard in both ears, a multichannel one folded).
TEST_P(UserWavFiles, PlayAtTheirLevelPitchAndLength)
{
  const WavShape& shape = GetParam().shape;
  const double seconds = double(shape.frames) / shape.rate;
  for (Mode kind : {MODE_CREATESAMPLE, MODE_CREATECOMPRESSEDSAMPLE, MODE_CREATESTREAM})
  {
    SCOPED_TRACE(kind);
    ManualSystem mixer(std::string(GetParam().name) + "-" + std::to_string(kind));
    HeldFile file{wavBytes(shape)};
    Sound* sound = nullptr;
    ASSERT_EQ(openHeld(*mixer.system, file, SOUND_TYPE_WAV, kind, &sound), OK);
    unsigned length = 0;
    ASSERT_EQ(sound->getLength(&length, TIMEUNIT_PCM), OK);
    EXPECT_EQ(length, shape.frames);
    const std::vector<float> out = playAll(mixer, sound, seconds + 0.1);
    // Channels beyond two fold: the fronts alone give each side 0.5 here,
    // the centre and the sides more; the level check is for one and two.
    for (size_t side = 0; side < 2; ++side)
    {
      const Heard heard = hear(out, side, seconds * 0.05, seconds * 0.95);
      if (shape.channels <= 2)
      {
        EXPECT_NEAR(heard.decibels, 0.0, 0.1) << "side " << side;
      }
      // Within 1 %, or a crossing for a span of a few cycles.
      EXPECT_NEAR(heard.hertz, shape.hertz, shape.hertz * 0.01 + 0.6 / seconds) << "side " << side;
      EXPECT_NEAR(heard.seconds, seconds, 0.002) << "side " << side;
    }
  }
}

WavShape shaped(std::function<void(WavShape&)> change)
{
  WavShape shape;
  change(shape);
  return shape;
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, UserWavFiles,
    ::testing::Values(
        WavCase{"Pcm8", shaped([](WavShape& s) { s.bits = 8; })},
        WavCase{"Pcm16Stereo", shaped([](WavShape& s) { s.channels = 2; })},
        WavCase{"Pcm24", shaped([](WavShape& s) { s.bits = 24; })},
        WavCase{"Pcm32", shaped([](WavShape& s) { s.bits = 32; })},
        WavCase{"Float32Stereo", shaped([](WavShape& s) { s.bits = 32; s.floating = true; s.channels = 2; })},
        WavCase{"SixChannels", shaped([](WavShape& s) { s.channels = 6; })},
        WavCase{"EightKilohertz", shaped([](WavShape& s) { s.rate = 8000; s.frames = 8000; })},
        WavCase{"NinetySixKilohertz", shaped([](WavShape& s) { s.rate = 96000; s.frames = 96000; s.bits = 24; })},
        WavCase{"TenMilliseconds", shaped([](WavShape& s) { s.frames = 441; s.hertz = 1000; })},
        WavCase{"ChunksAroundTheData", shaped([](WavShape& s) {
                  s.before = listChunk();
                  append(s.before, factChunk());
                  s.after = cueChunk();
                  append(s.after, listChunk());
                })}),
    [](const ::testing::TestParamInfo<WavCase>& info) { return std::string(info.param.name); });


// An ID3 version 2.3 tag (a title frame and padding) for the file's start,
// and a version 1 tag for its end, as taggers write them.
std::vector<uint8_t> id3v2Tag()
{
  std::vector<uint8_t> frame = {'T', 'I', 'T', '2', 0, 0, 0, 8, 0, 0, 3, 'A', ' ', 's', 'o', 'n', 'g', '!'};
  frame.resize(frame.size() + 1000, 0);   // padding
  const uint32_t size = uint32_t(frame.size());
  std::vector<uint8_t> tag = {'I', 'D', '3', 3, 0, 0, uint8_t(size >> 21 & 127), uint8_t(size >> 14 & 127),
                              uint8_t(size >> 7 & 127), uint8_t(size & 127)};
  append(tag, frame);
  return tag;
}

std::vector<uint8_t> id3v1Tag()
{
  std::vector<uint8_t> tag = {'T', 'A', 'G'};
  const std::string title = "A song";
  tag.insert(tag.end(), title.begin(), title.end());
  tag.resize(128, 0);
  return tag;
}

struct MpegCase
{
  const char* name;
  int rate;
  int channels;
  bool variableRate;
  bool tagged;
};

// The MP3 of a tone, written by libsndfile's encoder, with ID3 tags around
// its frames when `tagged`.
std::vector<uint8_t> mpegBytes(const std::string& path, const MpegCase& shape, const std::vector<float>& tone)
{
  std::vector<float> frames;
  for (float value : tone)
    frames.insert(frames.end(), size_t(shape.channels), value);
  SF_INFO info = {};
  info.samplerate = shape.rate;
  info.channels = shape.channels;
  info.format = SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  EXPECT_NE(file, nullptr) << sf_strerror(nullptr);
  if (!file)
    return {};
  int mode = shape.variableRate ? SF_BITRATE_MODE_VARIABLE : SF_BITRATE_MODE_CONSTANT;
  sf_command(file, SFC_SET_BITRATE_MODE, &mode, sizeof mode);
  sf_writef_float(file, frames.data(), sf_count_t(tone.size()));
  sf_close(file);
  std::vector<uint8_t> bytes = shape.tagged ? id3v2Tag() : std::vector<uint8_t>{};
  append(bytes, readBytes(path));
  if (shape.tagged)
    append(bytes, id3v1Tag());
  writeBytes(path, bytes);
  return bytes;
}

// What libsndfile's own reading of the file gives: the first channel's
// level (dB against amplitude 0.5) from 0.1 to 0.9 s, and where its sound
// ends (its last frame that is not silent).
struct Reference
{
  double decibels;
  double seconds;
};

Reference referenceOf(const std::string& path)
{
  SF_INFO info = {};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  EXPECT_NE(file, nullptr) << sf_strerror(nullptr);
  if (!file)
    return {};
  std::vector<float> frames(size_t(info.frames) * size_t(info.channels));
  const sf_count_t got = sf_readf_float(file, frames.data(), info.frames);
  sf_close(file);
  std::vector<float> span;
  size_t lastHeard = 0;
  for (size_t frame = 0; frame < size_t(got); ++frame)
  {
    const float value = frames[frame * size_t(info.channels)];
    if (std::fabs(value) > 1e-4f)
      lastHeard = frame + 1;
    if (frame >= size_t(0.1 * info.samplerate) && frame < size_t(0.9 * info.samplerate))
      span.push_back(value);
  }
  return {20 * std::log10(rms(span) / (0.5 / std::sqrt(2.0))), double(lastHeard) / info.samplerate};
}

class UserMpegFiles : public ::testing::TestWithParam<MpegCase> {};

// Tags before and after the frames are passed over, and every load kind
// gives what the file holds: the reference reading's level and length
// (encoder delay and padding as the file's header tells them), the tone's
// pitch, on both sides.
TEST_P(UserMpegFiles, PlayAtTheirLevelPitchAndLength)
{
  const MpegCase& shape = GetParam();
  const std::string path = (scratchFolder(std::string(shape.name) + "-file") / "tone.mp3").string();
  const std::vector<uint8_t> bytes = mpegBytes(path, shape, sine(440, shape.rate, size_t(shape.rate)));
  const Reference reference = referenceOf(path);
  for (Mode kind : {MODE_CREATESAMPLE, MODE_CREATECOMPRESSEDSAMPLE, MODE_CREATESTREAM})
  {
    SCOPED_TRACE(kind);
    ManualSystem mixer(std::string(shape.name) + "-" + std::to_string(kind));
    HeldFile file{bytes};
    Sound* sound = nullptr;
    ASSERT_EQ(openHeld(*mixer.system, file, SOUND_TYPE_MPEG, kind, &sound), OK);
    const std::vector<float> out = playAll(mixer, sound, reference.seconds + 0.1);
    for (size_t side = 0; side < 2; ++side)
    {
      const Heard heard = hear(out, side, 0.1, 0.9);
      EXPECT_NEAR(heard.decibels, reference.decibels, 0.1) << "side " << side;
      EXPECT_NEAR(heard.hertz, 440, 4.4) << "side " << side;
      EXPECT_NEAR(heard.seconds, reference.seconds, 0.002) << "side " << side;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Shapes, UserMpegFiles,
                         ::testing::Values(MpegCase{"MonoTagged", 44100, 1, false, true},
                                           MpegCase{"StereoVariableRate", 48000, 2, true, false},
                                           MpegCase{"StereoTaggedVariableRate", 44100, 2, true, true},
                                           MpegCase{"HalfRateMono", 22050, 1, false, false},
                                           MpegCase{"EightKilohertz", 8000, 1, false, true}),
                         [](const ::testing::TestParamInfo<MpegCase>& info) { return std::string(info.param.name); });

// WAVs of compressed sample codecs, as recorders and older tools write
// them: each is heard as the tone, within the codec's loss.
class CodecWavFiles : public ::testing::TestWithParam<int> {};

TEST_P(CodecWavFiles, PlayAtTheirLevelAndPitch)
{
  const std::string folder = scratchFolder("codec-" + std::to_string(GetParam())).string();
  writeSignal(folder + "/tone.wav", SF_FORMAT_WAV | GetParam(), 8000, sine(440, 8000, 8000));
  for (Mode kind : {MODE_CREATESAMPLE, MODE_CREATESTREAM})
  {
    SCOPED_TRACE(kind);
    ManualSystem mixer("codec-" + std::to_string(GetParam()) + "-" + std::to_string(kind));
    HeldFile file{readBytes(folder + "/tone.wav")};
    Sound* sound = nullptr;
    ASSERT_EQ(openHeld(*mixer.system, file, SOUND_TYPE_WAV, kind, &sound), OK);
    const Heard heard = hear(playAll(mixer, sound, 1.1), 0, 0.1, 0.9);
    EXPECT_NEAR(heard.decibels, 0.0, 0.5);
    EXPECT_NEAR(heard.hertz, 440, 4.4);
    EXPECT_NEAR(heard.seconds, 1.0, 0.05);   // a last block of the codec's padded out
  }
}

INSTANTIATE_TEST_SUITE_P(Codecs, CodecWavFiles,
                         ::testing::Values(SF_FORMAT_ULAW, SF_FORMAT_ALAW, SF_FORMAT_IMA_ADPCM, SF_FORMAT_MS_ADPCM,
                                           SF_FORMAT_GSM610));

// A WAV streamed while it downloads, its LIST chunk after the samples not
// there yet: it plays the part that has come.
TEST(UserWavStreams, ChunksAfterTheDataNeedNotHaveArrived)
{
  WavShape shape;
  shape.after = listChunk();
  ManualSystem mixer("stream-before-trailing-chunks");
  HeldFile file{wavBytes(shape)};
  file.arrived = file.bytes.size() / 2;
  Sound* sound = nullptr;
  ASSERT_EQ(openHeld(*mixer.system, file, SOUND_TYPE_WAV, MODE_CREATESTREAM, &sound), OK);
  const Heard heard = hear(playAll(mixer, sound, 0.4), 0, 0.05, 0.4);
  EXPECT_NEAR(heard.decibels, 0.0, 0.1);
  EXPECT_NEAR(heard.hertz, 440, 4.4);
}

// A damaged file either fails to open or plays the part of the tone it
// holds, never louder than the tone and never a note that is not in it.
struct DamageCase
{
  const char* name;
  SoundType type;
  std::function<std::vector<uint8_t>()> bytes;
  double heardSeconds;   // how much of the tone plays; 0: the open fails
  double within = 0.01;  // seconds either side of it
  double hertzWithin = 4.4;   // of the tone's 440 Hz
};

class DamagedFiles : public ::testing::TestWithParam<DamageCase> {};

TEST_P(DamagedFiles, FailToOpenOrPlayOnlyWhatTheyHold)
{
  const DamageCase& damage = GetParam();
  const std::vector<uint8_t> bytes = damage.bytes();
  for (Mode kind : {MODE_CREATESAMPLE, MODE_CREATECOMPRESSEDSAMPLE, MODE_CREATESTREAM})
  {
    SCOPED_TRACE(kind);
    ManualSystem mixer(std::string(damage.name) + "-" + std::to_string(kind));
    HeldFile file{bytes};
    Sound* sound = nullptr;
    const Result opened = openHeld(*mixer.system, file, damage.type, kind, &sound);
    if (damage.heardSeconds == 0)
    {
      EXPECT_NE(opened, OK);
      continue;
    }
    ASSERT_EQ(opened, OK);
    const std::vector<float> out = playAll(mixer, sound, damage.heardSeconds + 0.2);
    float peak = 0;
    for (float value : out)
      peak = std::max(peak, std::fabs(value));
    EXPECT_LE(peak, 0.51f);
    const Heard heard = hear(out, 0, damage.within, damage.heardSeconds - damage.within);
    EXPECT_NEAR(heard.hertz, 440, damage.hertzWithin);
    EXPECT_NEAR(heard.seconds, damage.heardSeconds, damage.within);
  }
}

// A second of 16-bit mono at 44100 Hz (a 44-byte header before its data).
std::vector<uint8_t> secondOfTone()
{
  return wavBytes(WavShape{});
}

std::vector<uint8_t> cutTo(std::vector<uint8_t> bytes, size_t size)
{
  bytes.resize(std::min(bytes.size(), size));
  return bytes;
}

// The data chunk's size field says more than the file holds (a recorder
// that never rewrote its header).
std::vector<uint8_t> overstatedDataSize()
{
  std::vector<uint8_t> bytes = secondOfTone();
  for (size_t at : {size_t(4), size_t(40)})
    std::fill(bytes.begin() + long(at), bytes.begin() + long(at) + 4, 0xFF);
  return bytes;
}

// A header whose format field (at `offset`, `bytes` long) is zero.
std::vector<uint8_t> zeroedHeaderField(size_t offset, size_t bytes)
{
  std::vector<uint8_t> wav = secondOfTone();
  std::fill(wav.begin() + long(offset), wav.begin() + long(offset + bytes), 0);
  return wav;
}

std::vector<uint8_t> garbageAfterTheHeader()
{
  std::vector<uint8_t> bytes = cutTo(secondOfTone(), 12);
  for (int i = 0; i < 4000; ++i)
    bytes.push_back(uint8_t(i * 7919 >> 3));
  return bytes;
}

std::vector<uint8_t> cutMpeg()
{
  const std::string path = (scratchFolder("CutMpeg-file") / "tone.mp3").string();
  std::vector<uint8_t> bytes = mpegBytes(path, MpegCase{"", 44100, 1, false, false}, sine(440, 44100, 44100));
  return cutTo(bytes, bytes.size() / 2);
}

// An MP3 whose first bytes are gone (a recording cut out of a stream): it
// starts inside a frame.
std::vector<uint8_t> mpegCutAtItsStart()
{
  const std::string path = (scratchFolder("MpegCutAtItsStart-file") / "tone.mp3").string();
  std::vector<uint8_t> bytes = mpegBytes(path, MpegCase{"", 44100, 1, false, false}, sine(440, 44100, 44100));
  bytes.erase(bytes.begin(), bytes.begin() + 700);
  return bytes;
}

std::vector<uint8_t> noise()
{
  std::vector<uint8_t> bytes;
  uint32_t state = 12345;
  for (int i = 0; i < 20000; ++i)
  {
    state = state * 1664525u + 1013904223u;
    bytes.push_back(uint8_t(state >> 24));
  }
  return bytes;
}

// Two MP3s joined end to end, a mono one and then a stereo one of the same
// rate and tone (podcast parts put together).
std::vector<uint8_t> mpegMonoThenStereo()
{
  const std::string folder = scratchFolder("MpegMonoThenStereo-file").string();
  std::vector<uint8_t> bytes = mpegBytes(folder + "/mono.mp3", MpegCase{"", 44100, 1, false, false}, sine(440, 44100, 22050));
  append(bytes, mpegBytes(folder + "/stereo.mp3", MpegCase{"", 44100, 2, false, false}, sine(440, 44100, 22050)));
  return bytes;
}

std::vector<uint8_t> mpegSyncThenNoise()
{
  std::vector<uint8_t> bytes = {0xFF, 0xFB, 0x90, 0x64};
  for (int i = 0; i < 4000; ++i)
    bytes.push_back(uint8_t(i * 7919 >> 3));
  return bytes;
}

INSTANTIATE_TEST_SUITE_P(
    Damage, DamagedFiles,
    ::testing::Values(DamageCase{"Empty", SOUND_TYPE_WAV, [] { return std::vector<uint8_t>{}; }, 0},
                      DamageCase{"CutInsideTheHeader", SOUND_TYPE_WAV, [] { return cutTo(secondOfTone(), 30); }, 0},
                      DamageCase{"CutBeforeAnySample", SOUND_TYPE_WAV, [] { return cutTo(secondOfTone(), 44); }, 0},
                      DamageCase{"CutInsideASample", SOUND_TYPE_WAV, [] { return cutTo(secondOfTone(), 44 + 44101); },
                                 0.5},
                      DamageCase{"OverstatedSizes", SOUND_TYPE_WAV, overstatedDataSize, 1.0},
                      DamageCase{"GarbageAfterTheHeader", SOUND_TYPE_WAV, garbageAfterTheHeader, 0},
                      DamageCase{"NoChannels", SOUND_TYPE_WAV, [] { return zeroedHeaderField(22, 2); }, 0},
                      DamageCase{"NoRate", SOUND_TYPE_WAV, [] { return zeroedHeaderField(24, 4); }, 0},
                      DamageCase{"NoBitsPerSample", SOUND_TYPE_WAV, [] { return zeroedHeaderField(34, 2); }, 0},
                      DamageCase{"CutMpeg", SOUND_TYPE_MPEG, cutMpeg, 0.5, 0.03},
                      DamageCase{"MpegSyncThenNoise", SOUND_TYPE_MPEG, mpegSyncThenNoise, 0},
                      DamageCase{"MpegCutAtItsStart", SOUND_TYPE_MPEG, mpegCutAtItsStart, 0.95, 0.06},
                      DamageCase{"NoiseNamedMpeg", SOUND_TYPE_MPEG, noise, 0},
                      // The seam between the two parts (the encoders' delay and
                      // padding) adds a few crossings.
                      DamageCase{"MpegMonoThenStereo", SOUND_TYPE_MPEG, mpegMonoThenStereo, 1.0, 0.06, 9},
                      DamageCase{"WavNamedMpeg", SOUND_TYPE_MPEG, secondOfTone, 0}),
    [](const ::testing::TestParamInfo<DamageCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ksound::test
