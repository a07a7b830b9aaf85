/*
 * Reads and writes the table that locates each subsound in a bank. Parsing copies the entries,
 * checks their bounds, then sorts the non-empty ones to find overlaps. Writing makes two passes
 * over the subsounds, first for the table and then for the bytes, and both must keep the same
 * order.
 */
#include "Kits/Sound/SampleBank.h"

#include <algorithm>
#include <cstring>
#include <iterator>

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

Result parseSampleBank(const std::vector<uint8_t>& bank, std::vector<SampleBankEntry>* entries)
{
  if (bank.size() < 8 || std::memcmp(bank.data(), "KSB1", 4) != 0)
    return ERR_FORMAT;
  const uint32_t count = readU32(bank.data() + 4);
  const uint64_t tableEnd = uint64_t(count) * 8 + 8;
  if (count > kMaxSubSounds || tableEnd > bank.size())
    return ERR_FORMAT;
  std::vector<SampleBankEntry> table(count);
  for (uint32_t i = 0; i < count; ++i)
  {
    table[i] = SampleBankEntry{readU32(bank.data() + 8 + i * 8), readU32(bank.data() + 12 + i * 8)};
    // The sum is taken in 64 bits: offset 0xFFFFFFF0 plus size 0x20 would wrap to 0x10 in 32 bits
    // and pass. Empty entries may hold any offset.
    if (table[i].size != 0 && (table[i].offset < tableEnd || uint64_t(table[i].offset) + table[i].size > bank.size()))
      return ERR_FORMAT;
  }
  // Each byte of the streams belongs to one entry at most.
  std::vector<SampleBankEntry> byOffset;
  std::copy_if(table.begin(), table.end(), std::back_inserter(byOffset),
               [](const SampleBankEntry& entry) { return entry.size != 0; });
  std::sort(byOffset.begin(), byOffset.end(),
            [](const SampleBankEntry& a, const SampleBankEntry& b) { return a.offset < b.offset; });
  // Once sorted, comparing neighbours is enough. A 10-byte entry at 24 ends at 34, so a next entry
  // at 30 is refused.
  for (size_t i = 1; i < byOffset.size(); ++i)
    if (uint64_t(byOffset[i - 1].offset) + byOffset[i - 1].size > byOffset[i].offset)
      return ERR_FORMAT;
  // Swapped in only after every check, so a failed parse leaves the caller's entries as they were.
  entries->swap(table);
  return OK;
}

std::vector<uint8_t> writeSampleBank(const std::vector<std::vector<uint8_t>>& subsounds)
{
  std::vector<uint8_t> bank = {'K', 'S', 'B', '1'};
  appendU32(bank, uint32_t(subsounds.size()));
  // Streams start right after the table: with two subsounds, at 8 + 16 = 24.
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
