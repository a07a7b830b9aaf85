#pragma once
// CRC-32 of IEEE 802.3 (reflected polynomial 0xEDB88320), used for bundle
// container checks and shader data. Incremental: Begin, Update per chunk, End.
// Pure functions; the table is a compile-time constant.

#include <cstddef>
#include <cstdint>

inline uint32_t CRC32Begin() { return 0xFFFFFFFFu; }
uint32_t CRC32Update(uint32_t crc, const void* bytes, size_t length);
inline uint32_t CRC32End(uint32_t crc) { return ~crc; }
