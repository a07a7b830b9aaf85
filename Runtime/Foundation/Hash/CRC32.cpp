/*
 * Computes a table-driven CRC-32 one byte at a time over a running state, so data may arrive in
 * pieces.
 */
#include "Runtime/Foundation/Hash/CRC32.h"

#include <array>
#include <cstring>

namespace
{
constexpr std::array<uint32_t, 256> MakeCRC32Table()
{
    std::array<uint32_t, 256> table{};
    for (uint32_t i = 0; i < 256; ++i)
    {
        // Runs one byte value through eight single-bit steps in advance, so that an update needs
        // one lookup per byte.
        uint32_t c = i;
        for (int bit = 0; bit < 8; ++bit)
            c = (c & 1) ? (0xEDB88320u ^ (c >> 1)) : (c >> 1);
        table[i] = c;
    }
    return table;
}

constexpr std::array<uint32_t, 256> kCRC32Table = MakeCRC32Table();
}

uint32_t CRC32Update(uint32_t crc, const void* bytes, size_t length)
{
    const unsigned char* p = static_cast<const unsigned char*>(bytes);
    for (size_t i = 0; i < length; ++i)
        crc = kCRC32Table[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
    return crc;
}

uint32_t CRC32OfText(const char* text)
{
    return CRC32End(CRC32Update(CRC32Begin(), text, std::strlen(text)));
}

uint32_t CRC32AppendPathName(uint32_t state, const char* name)
{
    // An untouched state marks the first name, which gets no separator: "a" then "b" hashes as
    // "a/b". An empty first name leaves the state untouched, so the next name gets none either.
    if (state != CRC32Begin())
        state = CRC32Update(state, "/", 1);
    return CRC32Update(state, name, std::strlen(name));
}
