#pragma once
// Hash128: a 128-bit hash value, 16 bytes seen as two 64-bit words; a new
// value is all zero. Its text form (32 lower-case hex digits, bytes in memory
// order) names global-illumination files and download-cache entries.

#include <cstdint>
#include <string>

struct Hash128
{
    uint64_t u64[2] = {0, 0};

    const unsigned char* bytes() const { return reinterpret_cast<const unsigned char*>(u64); }
    unsigned char* bytes() { return reinterpret_cast<unsigned char*>(u64); }

    bool operator==(const Hash128& o) const { return u64[0] == o.u64[0] && u64[1] == o.u64[1]; }
    bool operator!=(const Hash128& o) const { return !(*this == o); }
    bool IsValid() const { return u64[0] != 0 || u64[1] != 0; }
};

std::string Hash128ToString(const Hash128& hash);
// SpookyHash V2 of the bytes, seeded with the value already in `hash`.
void ComputeHash128(const void* bytes, size_t length, Hash128& hash);
