#pragma once
// Where mixed blocks go: nowhere ("nosound") or a 32-bit float WAV file
// whose header is kept valid after every block, so the file can be read
// while the system runs.
//
// Threading: written by whichever thread mixes (the mixer thread, or the
// caller of System::advanceClock in manual-clock mode).
#include "Kits/Sound/Types.h"

#include <cstdio>
#include <memory>
#include <string>

namespace ksound {

class Output
{
public:
  virtual ~Output() = default;
  virtual void write(const float* frames, unsigned count) = 0;  // count frames
};

std::unique_ptr<Output> makeNoSoundOutput();
// ERR_FILE_NOTFOUND when the file cannot be created.
Result makeWavWriterOutput(const std::string& path, int rate, int channels, std::unique_ptr<Output>* output);

}  // namespace ksound
