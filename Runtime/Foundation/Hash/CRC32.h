#pragma once
// CRC-32 of IEEE 802.3 (reflected polynomial 0xEDB88320), used for bundle
// container checks, shader data and the name IDs of animation data.
// Incremental: Begin, Update per chunk, End. Pure functions; the table is a
// compile-time constant.

#include <cstddef>
#include <cstdint>

inline uint32_t CRC32Begin() { return 0xFFFFFFFFu; }
uint32_t CRC32Update(uint32_t crc, const void* bytes, size_t length);
inline uint32_t CRC32End(uint32_t crc) { return ~crc; }

// The CRC-32 of a zero-terminated text.
uint32_t CRC32OfText(const char* text);

// The path register of transform paths, names joined with "/": from the
// initial register (CRC32Begin) a name is fed as it is, from any other the
// separator goes first. CRC32End of the register after the last name is the
// CRC-32 of the whole path ("a", "b", "c" give the CRC-32 of "a/b/c").
uint32_t CRC32AppendPathName(uint32_t state, const char* name);
