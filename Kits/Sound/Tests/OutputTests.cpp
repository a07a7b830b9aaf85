#include "Kits/Sound/Output.h"
#include "Kits/Sound/Tests/SoundFixtures.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cstring>

namespace ksound::test {
namespace {

uint32_t word(const std::vector<uint8_t>& bytes, size_t at)
{
  uint32_t value = 0;
  std::memcpy(&value, bytes.data() + at, 4);
  return value;
}

// The WAV the player writes for --audio-wav is read by other tools (sound
// editors, converters), which expect a float WAV to carry the fmt chunk's
// extension size and a fact chunk with its frame count; its header must
// also hold the sizes of what has been written so far after every block.
TEST(WavWriterOutput, WritesAFloatWaveWithItsFactChunkKeptUpToDate)
{
  const std::string path = (scratchFolder("wav-writer") / "out.wav").string();
  std::unique_ptr<Output> output;
  ASSERT_EQ(makeWavWriterOutput(path, 48000, 2, &output), OK);
  std::vector<float> block(2 * 256);
  for (size_t i = 0; i < block.size(); ++i)
    block[i] = float(i) / float(block.size()) - 0.5f;
  for (int blocks = 1; blocks <= 3; ++blocks)
  {
    output->write(block.data(), 256);
    const std::vector<uint8_t> bytes = readBytes(path);
    ASSERT_EQ(bytes.size(), 58u + 2048u * unsigned(blocks));
    EXPECT_EQ(std::memcmp(bytes.data(), "RIFF", 4), 0);
    EXPECT_EQ(word(bytes, 4), bytes.size() - 8);
    EXPECT_EQ(std::memcmp(bytes.data() + 8, "WAVEfmt ", 8), 0);
    EXPECT_EQ(word(bytes, 16), 18u);                   // fmt with its extension size
    EXPECT_EQ(bytes[20] | bytes[21] << 8, 3);          // IEEE float
    EXPECT_EQ(bytes[36] | bytes[37] << 8, 0);          // no extension
    EXPECT_EQ(std::memcmp(bytes.data() + 38, "fact", 4), 0);
    EXPECT_EQ(word(bytes, 46), 256u * unsigned(blocks));  // frames
    EXPECT_EQ(std::memcmp(bytes.data() + 50, "data", 4), 0);
    EXPECT_EQ(word(bytes, 54), 2048u * unsigned(blocks));
  }
  output.reset();

  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
  EXPECT_EQ(info.samplerate, 48000);
  EXPECT_EQ(info.channels, 2);
  EXPECT_EQ(info.frames, 768);
  std::vector<float> read(block.size());
  EXPECT_EQ(sf_readf_float(file, read.data(), 256), 256);
  EXPECT_EQ(read, block);
  sf_close(file);
}

}  // namespace
}  // namespace ksound::test
