#pragma once
// Hash128: a 128-bit hash value, 16 bytes seen as two 64-bit words; a new
// value is all zero. Its text form (32 lower-case hex digits, bytes in memory
// order) names global-illumination files and download-cache entries.
// Stored as sixteen one-byte fields "bytes[0]" .. "bytes[15]" under a node of
// type "Hash128" (no alignment); the zero hash stands for no hash. As a map
// key, bytes 0-7 read as an unsigned little-endian number order first, bytes
// 8-15 read the same way break ties.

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
    bool operator<(const Hash128& o) const;

    static const char* GetTypeString() { return "Hash128"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        static const char* const kByteNames[16] = {"bytes[0]", "bytes[1]", "bytes[2]",  "bytes[3]",
                                                   "bytes[4]", "bytes[5]", "bytes[6]",  "bytes[7]",
                                                   "bytes[8]", "bytes[9]", "bytes[10]", "bytes[11]",
                                                   "bytes[12]", "bytes[13]", "bytes[14]", "bytes[15]"};
        for (int i = 0; i < 16; ++i)
            transfer.Transfer(bytes()[i], kByteNames[i]);
    }
};

std::string Hash128ToString(const Hash128& hash);
// SpookyHash V2 of the bytes, seeded with the value already in `hash`.
void ComputeHash128(const void* bytes, size_t length, Hash128& hash);
