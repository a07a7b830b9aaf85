#include "Kits/Sound/SampleBank.h"

#include <cstring>

namespace ksound {
namespace {

uint32_t readU32(const uint8_t* at)
{
  return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}

void appendU32(std::vector<uint8_t>& out, uint32_t value)
{
  for (int shift = 0; shift < 32; shift += 8)
    out.push_back(uint8_t(value >> shift));
}

}  // namespace

Result parseSampleBank(const std::vector<uint8_t>& bank, std::vector<std::vector<uint8_t>>* subsounds)
{
  if (bank.size() < 8 || std::memcmp(bank.data(), "KSB1", 4) != 0)
    return ERR_FORMAT;
  uint32_t count = readU32(bank.data() + 4);
  if (count > kMaxSubSounds || uint64_t(count) * 8 + 8 > bank.size())
    return ERR_FORMAT;
  subsounds->clear();
  for (uint32_t i = 0; i < count; ++i)
  {
    uint64_t offset = readU32(bank.data() + 8 + i * 8);
    uint64_t size = readU32(bank.data() + 12 + i * 8);
    if (offset + size > bank.size())
      return ERR_FORMAT;
    subsounds->emplace_back(bank.begin() + long(offset), bank.begin() + long(offset + size));
  }
  return OK;
}

std::vector<uint8_t> writeSampleBank(const std::vector<std::vector<uint8_t>>& subsounds)
{
  std::vector<uint8_t> bank = {'K', 'S', 'B', '1'};
  appendU32(bank, uint32_t(subsounds.size()));
  uint32_t offset = uint32_t(8 + subsounds.size() * 8);
  for (const auto& subsound : subsounds)
  {
    appendU32(bank, offset);
    appendU32(bank, uint32_t(subsound.size()));
    offset += uint32_t(subsound.size());
  }
  for (const auto& subsound : subsounds)
    bank.insert(bank.end(), subsound.begin(), subsound.end());
  return bank;
}

}  // namespace ksound
