#pragma once
// Signals the tests write as files (through libsndfile), measures to
// compare decoded sound with its source, and a manual-clock system whose
// output goes to a WAV file the tests read back.
#include "Kits/Sound/System.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace ksound::test {

// Frames of one mixer block at the kit's default buffer length.
constexpr unsigned kBlock = 1024;

std::vector<float> sine(double frequency, int rate, size_t frames, float amplitude = 0.5f);
std::vector<float> constant(float value, size_t frames);

// Writes mono frames with a libsndfile format (e.g. SF_FORMAT_WAV | SF_FORMAT_PCM_16).
void writeSignal(const std::string& path, int format, int rate, const std::vector<float>& frames, int channels = 1);
std::vector<uint8_t> readBytes(const std::string& path);
void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes);

size_t zeroCrossings(const std::vector<float>& samples, size_t channels = 1, size_t channel = 0);
double rms(const std::vector<float>& samples, size_t channels = 1, size_t channel = 0);

// A fresh folder under the test temp dir.
std::filesystem::path scratchFolder(const std::string& name);

// A system that writes to a WAV file and advances only when told.
struct ManualSystem
{
  explicit ManualSystem(const std::string& name, int maxChannels = 32, int softwareChannels = 32);
  ~ManualSystem();
  std::vector<float> output() const;   // all frames written so far, interleaved stereo
  System* system = nullptr;
  std::string wavPath;
};

}  // namespace ksound::test
