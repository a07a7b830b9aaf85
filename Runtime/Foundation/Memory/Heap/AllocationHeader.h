#pragma once
// The header in front of a system-heap block with a chosen alignment: a raw
// block of size + alignment - 1 + 8 bytes is taken; the user pointer is the
// first address after an 8-byte header word that meets the alignment. The
// header word holds size << 1, bit 0 set when padding precedes it; the
// padding's last kFilledPadding bytes (all of it when shorter) read 0xAA,
// so a large alignment's padding is not touched page by page, and the
// padding length sits in the 4 bytes just before the header word.
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace AllocationHeader
{
constexpr size_t kHeaderSize = 8;
constexpr size_t kFilledPadding = 4096;

inline size_t RawSize(size_t size, size_t alignment)
{
  return size + alignment - 1 + kHeaderSize;
}

inline size_t PaddingFor(const void* raw, size_t alignment)
{
  uintptr_t afterHeader = reinterpret_cast<uintptr_t>(raw) + kHeaderSize;
  if ((alignment & (alignment - 1)) == 0) // the usual case: no division
    return (0 - afterHeader) & (alignment - 1);
  return (alignment - afterHeader % alignment) % alignment;
}

// Writes the header into a raw block and returns the user pointer.
inline void* Write(void* raw, size_t size, size_t alignment)
{
  size_t padding = PaddingFor(raw, alignment);
  uint8_t* header = static_cast<uint8_t*>(raw) + padding;
  uint64_t word = static_cast<uint64_t>(size) << 1;
  if (padding != 0)
  {
    const size_t filled = padding < kFilledPadding ? padding : kFilledPadding;
    std::memset(header - filled, 0xAA, filled);
    uint32_t length = static_cast<uint32_t>(padding);
    std::memcpy(header - sizeof(uint32_t), &length, sizeof(length));
    word |= 1;
  }
  std::memcpy(header, &word, sizeof(word));
  return header + kHeaderSize;
}

inline uint64_t ReadWord(const void* user)
{
  uint64_t word;
  std::memcpy(&word, static_cast<const uint8_t*>(user) - kHeaderSize, sizeof(word));
  return word;
}

inline size_t GetSize(const void* user)
{
  return static_cast<size_t>(ReadWord(user) >> 1);
}

// Rewrites the size in place; the padding flag stays.
inline void SetSize(void* user, uint64_t size)
{
  const uint64_t word = (size << 1) | (ReadWord(user) & 1);
  std::memcpy(static_cast<uint8_t*>(user) - kHeaderSize, &word, sizeof(word));
}

inline size_t GetPadding(const void* user)
{
  if ((ReadWord(user) & 1) == 0)
    return 0;
  uint32_t length;
  std::memcpy(&length, static_cast<const uint8_t*>(user) - kHeaderSize - sizeof(uint32_t), sizeof(length));
  return length;
}

inline void* GetRaw(void* user)
{
  return static_cast<uint8_t*>(user) - kHeaderSize - GetPadding(user);
}
} // namespace AllocationHeader
