#pragma once
// Hashes of NUL-terminated texts. Bytes are taken as signed 8-bit values
// (sign-extended), so texts with bytes above 0x7F hash as they always have.

#include <cstdint>

// FNV-1a with a final avalanche; the input manager's name look-ups.
uint32_t HashStringFNV(const char* text);
// ELF hash; the common-string table's buckets.
uint32_t HashStringELF(const char* text);
