#pragma once
// The kit's sample-bank format: several Ogg Vorbis subsounds in one blob.
//   "KSB1", uint32 count (<= kMaxSubSounds), then count entries of
//   (uint32 offset, uint32 size) measured from the bank's first byte, then
//   the Vorbis streams. All integers little-endian.
// The entries are checked against the blob: an entry that points outside
// the bank or into its header and table, or that shares a byte with
// another entry, makes the bank ERR_FORMAT and is never read. So the
// subsounds together never hold more bytes than the bank, and a decoder
// reads its subsound from the bank's own bytes.
#include "Kits/Sound/Result.h"

#include <cstdint>
#include <vector>

namespace ksound {

constexpr uint32_t kMaxSubSounds = 65536;

// Where one subsound's bytes lie in the bank.
struct SampleBankEntry
{
  uint32_t offset = 0;  // bytes from the bank's first byte
  uint32_t size = 0;    // bytes
};

// The entries in table order; nothing is copied.
Result parseSampleBank(const std::vector<uint8_t>& bank, std::vector<SampleBankEntry>* entries);
std::vector<uint8_t> writeSampleBank(const std::vector<std::vector<uint8_t>>& subsounds);

}  // namespace ksound
