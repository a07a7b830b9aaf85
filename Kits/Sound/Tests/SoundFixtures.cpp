/*
 * Makes test signals, stores and loads them as files, measures them, and runs a mixer whose output
 * lands in a WAV file. A test usually writes a tone, plays it through a ManualSystem, reads the
 * mix back with output() and judges it by level or zero crossings. The files live in named folders
 * under one root per process, and asking for the same name again empties that folder.
 */
#include "Kits/Sound/Tests/SoundFixtures.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace ksound::test {

std::vector<float> sine(double frequency, int rate, size_t frames, float amplitude)
{
  std::vector<float> out(frames);
  for (size_t i = 0; i < frames; ++i)
    out[i] = amplitude * float(std::sin(2 * M_PI * frequency * double(i) / rate));
  return out;
}

std::vector<float> constant(float value, size_t frames)
{
  return std::vector<float>(frames, value);
}

void writeSignal(const std::string& path, int format, int rate, const std::vector<float>& frames, int channels)
{
  SF_INFO info = {};
  info.samplerate = rate;
  info.channels = channels;
  info.format = format;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!file)
    throw std::runtime_error("cannot write " + path + ": " + sf_strerror(nullptr));
  // libsndfile counts frames here, not floats: 2048 floats on 2 channels are 1024 frames.
  sf_writef_float(file, frames.data(), sf_count_t(frames.size() / size_t(channels)));
  sf_close(file);
}

std::vector<uint8_t> readBytes(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

size_t zeroCrossings(const std::vector<float>& samples, size_t channels, size_t channel)
{
  size_t crossings = 0;
  // Starts at the channel's second frame, so that a previous one exists. Zero counts as positive,
  // so silence has no crossings, while a sine has two per cycle: 440 Hz for a second gives about
  // 880.
  for (size_t i = channel + channels; i < samples.size(); i += channels)
    if ((samples[i - channels] < 0) != (samples[i] < 0))
      ++crossings;
  return crossings;
}

double rms(const std::vector<float>& samples, size_t channels, size_t channel)
{
  double sum = 0;
  size_t count = 0;
  for (size_t i = channel; i < samples.size(); i += channels, ++count)
    sum += double(samples[i]) * samples[i];
  return count ? std::sqrt(sum / double(count)) : 0.0;
}

namespace {

// This process's folder under the temporary directory, removed with
// everything in it when the process ends, so test runs leave nothing behind.
struct ProcessScratchRoot
{
  std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("ksound-tests-" + std::to_string(::getpid()));
  ~ProcessScratchRoot()
  {
    // The error_code overload reports failure without throwing; an exception leaving a destructor
    // would end the process.
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
};

}  // namespace

std::filesystem::path scratchFolder(const std::string& name)
{
  static const ProcessScratchRoot root;
  auto folder = root.path / name;
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  return folder;
}

ManualSystem::ManualSystem(const std::string& name, int maxChannels, int softwareChannels)
{
  wavPath = (scratchFolder(name) / "out.wav").string();
  EXPECT_EQ(System_Create(&system), OK);
  EXPECT_EQ(system->setOutput(OUTPUTTYPE_WAVWRITER), OK);
  EXPECT_EQ(system->setSoftwareChannels(softwareChannels), OK);
  // The WAV path travels as driver data. The checks are EXPECT because gtest's ASSERT macros
  // cannot be used in a constructor.
  EXPECT_EQ(system->init(maxChannels, INIT_MANUAL_CLOCK, const_cast<char*>(wavPath.c_str())), OK);
}

ManualSystem::~ManualSystem()
{
  system->release();
}

std::vector<float> ManualSystem::output() const
{
  SF_INFO info = {};
  SNDFILE* file = sf_open(wavPath.c_str(), SFM_READ, &info);
  if (!file)
    return {};
  // The frame count comes from the header, which the WAV writer renews after each block, so this
  // works while the system is still running.
  std::vector<float> frames(size_t(info.frames) * size_t(info.channels));
  sf_readf_float(file, frames.data(), info.frames);
  sf_close(file);
  return frames;
}

}  // namespace ksound::test
