/*
 * Provides two sinks for mixed float blocks: one discards them, the other appends them to a WAV
 * file. The factory opens the file and passes it to the writer, which closes it on destruction.
 * Each block adds to a running byte count, and the header is rebuilt from that count.
 */
#include "Kits/Sound/Output.h"

#include <cstdint>
#include <cstring>

namespace ksound {
namespace {

class NoSoundOutput final : public Output
{
public:
  void write(const float*, unsigned) override {}
};

class WavWriterOutput final : public Output
{
public:
  WavWriterOutput(FILE* file, int rate, int channels) : file_(file), rate_(rate), channels_(channels)
  {
    writeHeader();
  }
  ~WavWriterOutput() override { std::fclose(file_); }

  void write(const float* frames, unsigned count) override
  {
    // Writing the header leaves the file position at byte 44, so without this seek the next block
    // would overwrite the first samples.
    std::fseek(file_, 0, SEEK_END);
    // Counts the floats fwrite reports as written, not those asked for. A full block of 512 stereo
    // frames adds 4096 bytes.
    dataBytes_ += uint32_t(std::fwrite(frames, sizeof(float), size_t(count) * unsigned(channels_), file_) * sizeof(float));
    writeHeader();
    std::fflush(file_);
  }

private:
  void writeHeader()
  {
    uint8_t header[44];
    auto put32 = [&](int at, uint32_t value) { std::memcpy(header + at, &value, 4); };
    auto put16 = [&](int at, uint16_t value) { std::memcpy(header + at, &value, 2); };
    std::memcpy(header, "RIFF", 4);
    put32(4, 36 + dataBytes_);
    std::memcpy(header + 8, "WAVEfmt ", 8);
    put32(16, 16);
    put16(20, 3);  // IEEE float
    put16(22, uint16_t(channels_));
    put32(24, uint32_t(rate_));
    put32(28, uint32_t(rate_ * channels_ * 4));
    put16(32, uint16_t(channels_ * 4));
    put16(34, 32);
    std::memcpy(header + 36, "data", 4);
    put32(40, dataBytes_);
    std::fseek(file_, 0, SEEK_SET);
    std::fwrite(header, 1, sizeof header, file_);
  }

  FILE* file_;
  int rate_;
  int channels_;
  uint32_t dataBytes_ = 0;
};

}  // namespace

std::unique_ptr<Output> makeNoSoundOutput()
{
  return std::make_unique<NoSoundOutput>();
}

Result makeWavWriterOutput(const std::string& path, int rate, int channels, std::unique_ptr<Output>* output)
{
  FILE* file = std::fopen(path.c_str(), "wb+");
  if (!file)
    return ERR_FILE_NOTFOUND;
  *output = std::make_unique<WavWriterOutput>(file, rate, channels);
  return OK;
}

}  // namespace ksound
