#pragma once
// The kit's sample-bank format: several Ogg Vorbis subsounds in one blob.
//   "KSB1", uint32 count (<= kMaxSubSounds), then count entries of
//   (uint32 offset, uint32 size) measured from the bank's first byte, then
//   the Vorbis streams. All integers little-endian.
// Offsets and sizes are checked against the blob: a bank that points
// outside itself is ERR_FORMAT, never read.
#include "Kits/Sound/Result.h"

#include <cstdint>
#include <vector>

namespace ksound {

constexpr uint32_t kMaxSubSounds = 65536;

Result parseSampleBank(const std::vector<uint8_t>& bank, std::vector<std::vector<uint8_t>>* subsounds);
std::vector<uint8_t> writeSampleBank(const std::vector<std::vector<uint8_t>>& subsounds);

}  // namespace ksound
