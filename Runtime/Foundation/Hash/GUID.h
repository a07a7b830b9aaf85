#pragma once
// GUID: 16 bytes seen as four little-endian 32-bit words. Random GUIDs name
// download-cache entries and audio identities; their text form is 32 hex
// digits, each word from its most significant nibble down.

#include <cstdint>
#include <string>

struct GUID
{
    uint32_t data[4] = {0, 0, 0, 0};

    bool operator==(const GUID& o) const
    {
        return data[0] == o.data[0] && data[1] == o.data[1] && data[2] == o.data[2] && data[3] == o.data[3];
    }
    bool operator!=(const GUID& o) const { return !(*this == o); }
    // The four words compared as unsigned numbers, first word first (the
    // order of maps keyed by GUID).
    bool operator<(const GUID& o) const
    {
        for (int i = 0; i < 4; ++i)
            if (data[i] != o.data[i])
                return data[i] < o.data[i];
        return false;
    }
    bool IsValid() const { return data[0] != 0 || data[1] != 0 || data[2] != 0 || data[3] != 0; }
};

// 16 random bytes of a version-4 UUID from the system's random source.
GUID GenerateGUID();
std::string GUIDToString(const GUID& guid);
// The UUID form of the host's folder names: 32 lower-case hex digits, the
// four words in order, each written from its least significant nibble up.
std::string UUIDToString(const GUID& guid);
