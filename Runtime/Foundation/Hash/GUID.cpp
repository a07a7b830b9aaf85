/*
 * Makes random 16-byte identifiers and writes them as text. GenerateGUID fills a byte array,
 * stamps the UUID version and variant bits into it and copies it into the four words. The two text
 * functions differ in the nibble order within each word.
 */
#include "Runtime/Foundation/Hash/GUID.h"

#include <cstring>
#include <random>
#include <sys/random.h>

namespace
{
void FillRandomBytes(unsigned char* out, size_t count)
{
    size_t filled = 0;
    while (filled < count)
    {
        // A call may deliver fewer bytes than asked for, so the next one continues where it
        // stopped.
        ssize_t got = getrandom(out + filled, count - filled, 0);
        if (got <= 0)
            break;
        filled += size_t(got);
    }
    if (filled < count)
    {
        // No kernel entropy call: fall back to the library's random device.
        std::random_device device;
        for (; filled < count; ++filled)
            out[filled] = static_cast<unsigned char>(device());
    }
}
}

GUID GenerateGUID()
{
    unsigned char bytes[16];
    FillRandomBytes(bytes, sizeof(bytes));
    bytes[6] = (bytes[6] & 0x0F) | 0x40; // version 4
    bytes[8] = (bytes[8] & 0x3F) | 0x80; // RFC 4122 variant
    GUID guid;
    std::memcpy(guid.data, bytes, sizeof(bytes));
    return guid;
}

std::string GUIDToString(const GUID& guid)
{
    static const char kHexDigits[] = "0123456789abcdef";
    std::string text(32, '0');
    for (int word = 0; word < 4; ++word)
        for (int nibble = 0; nibble < 8; ++nibble)
            text[word * 8 + nibble] = kHexDigits[(guid.data[word] >> (28 - nibble * 4)) & 0xF];
    return text;
}

// The word 0x12345678 gives "87654321" here and "12345678" in GUIDToString.
std::string UUIDToString(const GUID& guid)
{
    static const char kHexDigits[] = "0123456789abcdef";
    std::string text(32, '0');
    for (int word = 0; word < 4; ++word)
        for (int nibble = 0; nibble < 8; ++nibble)
            text[word * 8 + nibble] = kHexDigits[(guid.data[word] >> (nibble * 4)) & 0xF];
    return text;
}
