/*
 * Plays streams whose bytes come through user file callbacks imitating a download, and checks what
 * reaches the mixer's WAV file. Each test sets how much of the file has arrived, starts the
 * stream, advances the manual clock by whole blocks and then examines the output. Raising the
 * arrived count between advances lets a starved stream go on. The callbacks and the test share one
 * PartialFile, reached through the userdata pointer. A last test loops a short file opened by
 * path.
 */
#include "Kits/Sound/System.h"
#include "Kits/Sound/Tests/SoundFixtures.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <atomic>
#include <cstring>

namespace ksound::test {
namespace {

// A download in progress: bytes past `available` have not arrived yet.
struct PartialFile
{
  std::vector<uint8_t> bytes;
  std::atomic<size_t> available{0};
  size_t position = 0;
  bool refuseSeeks = false;
};

Result partialOpen(const char*, int, unsigned* size, void** handle, void** userdata)
{
  auto* file = static_cast<PartialFile*>(*userdata);
  *size = unsigned(file->bytes.size());
  *handle = file;
  return OK;
}

Result partialClose(void*, void*)
{
  return OK;
}

Result partialRead(void* handle, void* buffer, unsigned size, unsigned* got, void*)
{
  auto* file = static_cast<PartialFile*>(handle);
  // Only arrived bytes are handed out. With 4 of 10 bytes here, a read of 6 from the start gives 4
  // and ERR_NOTREADY, and the position stays at 4 for the next read.
  size_t limit = std::min(file->available.load(), file->bytes.size());
  size_t count = file->position < limit ? std::min<size_t>(size, limit - file->position) : 0;
  std::memcpy(buffer, file->bytes.data() + file->position, count);
  file->position += count;
  *got = unsigned(count);
  if (count == size)
    return OK;
  // A short read means "wait" while bytes are still to come, and the end of the file once all have
  // arrived.
  return limit < file->bytes.size() ? ERR_NOTREADY : ERR_FILE_EOF;
}

Result partialSeek(void* handle, unsigned position, void*)
{
  auto* file = static_cast<PartialFile*>(handle);
  if (file->refuseSeeks)
    return ERR_FILE_COULDNOTSEEK;
  // Arrival is not checked: a seek beyond the arrived bytes succeeds, and the next read there
  // gives nothing and ERR_NOTREADY.
  file->position = position;
  return OK;
}

struct StreamCase
{
  // Used as the file name, as part of the scratch folder's name and as gtest's test name, so it
  // must be unique and free of punctuation.
  const char* name;
  int format;
  size_t starvingTenths;   // of a 2-second tone: what has arrived when play starts
};

class UserFileStreams : public ::testing::TestWithParam<StreamCase>
{
protected:
  UserFileStreams() : mixer_(std::string("stream-") + GetParam().name) {}

  // availableTenths: how much of the file has arrived, in tenths.
  Sound* openStream(const std::vector<float>& signal, size_t availableTenths)
  {
    // The file goes beside the mixer's WAV, since calling scratchFolder again with the mixer's
    // name would empty the folder in use.
    std::string path = (std::filesystem::path(mixer_.wavPath).parent_path() / GetParam().name).string();
    writeSignal(path, GetParam().format, 48000, signal);
    file_.bytes = readBytes(path);
    file_.available = file_.bytes.size() * availableTenths / 10;
    CreateSoundExInfo info = {};
    info.cbsize = sizeof info;
    info.useropen = partialOpen;
    info.userclose = partialClose;
    info.userread = partialRead;
    info.userseek = partialSeek;
    info.userdata = &file_;
    Sound* sound = nullptr;
    EXPECT_EQ(mixer_.system->createStream("download", MODE_DEFAULT, &info, &sound), OK);
    return sound;
  }
  bool starving(Sound* sound)
  {
    bool starving = false;
    EXPECT_EQ(sound->getOpenState(nullptr, nullptr, &starving, nullptr), OK);
    return starving;
  }
  // Left channel of the frames [from, to) of the output so far.
  std::vector<float> outputSpan(size_t from, size_t to)
  {
    std::vector<float> output = mixer_.output();
    std::vector<float> left;
    // The output is interleaved stereo, so frame * 2 is the left sample. A span reaching past the
    // end comes back shorter.
    for (size_t frame = from; frame < to && frame * 2 < output.size(); ++frame)
      left.push_back(output[frame * 2]);
    return left;
  }

  ManualSystem mixer_;
  PartialFile file_;
};

TEST_P(UserFileStreams, NotReadyStarvesThenPlayResumes)
{
  std::vector<float> tone = sine(1000.0, 48000, 2 * 48000);
  Sound* sound = openStream(tone, GetParam().starvingTenths);
  Channel channel;
  ASSERT_EQ(mixer_.system->playSound(CHANNEL_FREE, sound, false, &channel), OK);
  // Each clock step mixes one block, so this asks for 32 * 1024 = 32768 frames. A tenth of the WAV
  // holds about 9600 and two tenths of the MP3 about 19200, so both run dry well before the last
  // block.
  ASSERT_EQ(mixer_.system->advanceClock(32), OK);
  EXPECT_TRUE(starving(sound));
  EXPECT_GT(rms(outputSpan(0, 3000)), 0.2);
  EXPECT_EQ(rms(outputSpan(31 * kBlock, 32 * kBlock)), 0.0);
  // Starving is not ending: the output is silent, but the channel must stay alive to resume.
  bool playing = false;
  ASSERT_EQ(channel.isPlaying(&playing), OK);
  EXPECT_TRUE(playing);

  file_.available = file_.bytes.size();
  ASSERT_EQ(mixer_.system->advanceClock(8), OK);
  EXPECT_FALSE(starving(sound));
  // Block 32 is left out of the measure, so the sound may return partway through it.
  EXPECT_GT(rms(outputSpan(33 * kBlock, 40 * kBlock)), 0.2);
}

// Bytes arrive in chunks of any size: a read cut inside a sample gives the
// rest of that sample later, and what plays is the tone, never louder than
// it, before the cut and after the rest has come.
TEST_P(UserFileStreams, AStreamCutInsideASampleResumesOnIt)
{
  std::vector<float> tone = sine(1000.0, 48000, 2 * 48000);
  Sound* sound = openStream(tone, GetParam().starvingTenths);
  // Makes the count odd, e.g. 19204 becomes 19205. The WAV's two-byte samples start at an even
  // offset, so its last arrived sample is cut in half.
  file_.available = file_.available | 1;
  Channel channel;
  ASSERT_EQ(mixer_.system->playSound(CHANNEL_FREE, sound, false, &channel), OK);
  ASSERT_EQ(mixer_.system->advanceClock(32), OK);
  EXPECT_TRUE(starving(sound));
  file_.available = file_.bytes.size();
  ASSERT_EQ(mixer_.system->advanceClock(16), OK);
  std::vector<float> heard = outputSpan(0, 48 * kBlock);
  // Joining the wrong byte pairs after the cut would give loud noise. The tone peaks at 0.5, and
  // the extra 0.01 leaves room for codec loss.
  EXPECT_LE(*std::max_element(heard.begin(), heard.end()), 0.51f);
  EXPECT_GE(*std::min_element(heard.begin(), heard.end()), -0.51f);
  EXPECT_NEAR(rms(outputSpan(40 * kBlock, 48 * kBlock)), 0.5 / std::sqrt(2.0), 0.01);
}

TEST_P(UserFileStreams, EndOfFileEndsTheStream)
{
  // 3000 frames end within the third block (3 * 1024 = 3072), so blocks 4 to 7 must be silent.
  Sound* sound = openStream(sine(1000.0, 48000, 3000), 10);
  Channel channel;
  ASSERT_EQ(mixer_.system->playSound(CHANNEL_FREE, sound, false, &channel), OK);
  ASSERT_EQ(mixer_.system->advanceClock(8), OK);
  ASSERT_EQ(mixer_.system->update(), OK);
  bool playing = true;
  // Once the stream has ended, the handle itself is refused; the call does not answer OK with
  // false.
  EXPECT_EQ(channel.isPlaying(&playing), ERR_INVALID_HANDLE);
  EXPECT_GT(rms(outputSpan(0, 2000)), 0.2);
  EXPECT_EQ(rms(outputSpan(4 * kBlock, 8 * kBlock)), 0.0);
}

TEST_P(UserFileStreams, RefusedSeekGivesCouldNotSeek)
{
  Sound* sound = openStream(sine(1000.0, 48000, 48000), 10);
  Channel channel;
  ASSERT_EQ(mixer_.system->playSound(CHANNEL_FREE, sound, false, &channel), OK);
  ASSERT_EQ(mixer_.system->advanceClock(1), OK);
  file_.refuseSeeks = true;
  EXPECT_EQ(channel.setPosition(100, TIMEUNIT_PCM), ERR_FILE_COULDNOTSEEK);
  file_.refuseSeeks = false;
  // The same seek works once the file allows it, so a refusal must not leave the stream in a
  // failed state.
  EXPECT_EQ(channel.setPosition(100, TIMEUNIT_PCM), OK);
}

INSTANTIATE_TEST_SUITE_P(Formats, UserFileStreams,
                         ::testing::Values(StreamCase{"wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1},
                                           StreamCase{"mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Streams, LoopingStreamWrapsWithoutAGap)
{
  std::string path = (scratchFolder("looping-stream") / "loop.wav").string();
  // 4096 frames are played from a 700-frame loop, so it wraps five times (at 700, 1400, 2100, 2800
  // and 3500), each time inside a block. With a constant signal, a gap at a seam shows as a sample
  // other than 0.5.
  writeSignal(path, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 48000, constant(0.5f, 700));
  ManualSystem mixer("looping-stream-out");
  Sound* sound = nullptr;
  ASSERT_EQ(mixer.system->createStream(path.c_str(), MODE_LOOP_NORMAL, nullptr, &sound), OK);
  Channel channel;
  ASSERT_EQ(mixer.system->playSound(CHANNEL_FREE, sound, false, &channel), OK);
  ASSERT_EQ(mixer.system->advanceClock(4), OK);
  for (float sample : mixer.output())
    ASSERT_EQ(sample, 0.5f);
}

}  // namespace
}  // namespace ksound::test
