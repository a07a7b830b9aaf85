#pragma once
// DateTime: the 8-byte time stamp of file entries. Bits 32-47 of a count of
// seconds since 1970 in `highSeconds`, a field that is always 0 here, and
// bits 0-31 in `lowSeconds`; bits above 47 are dropped. Plain value type.

#include <cstdint>

struct DateTime
{
    uint16_t highSeconds = 0; // bits 32-47 of the seconds count
    uint16_t reserved = 0;    // always 0 for file times
    uint32_t lowSeconds = 0;  // bits 0-31 of the seconds count

    uint64_t GetSeconds() const { return (uint64_t(highSeconds) << 32) | lowSeconds; }
    bool operator==(const DateTime& o) const
    {
        return highSeconds == o.highSeconds && reserved == o.reserved && lowSeconds == o.lowSeconds;
    }
    bool operator!=(const DateTime& o) const { return !(*this == o); }
};
static_assert(sizeof(DateTime) == 8, "DateTime is stored as 8 bytes");

// From a modification time in seconds since 1970.
inline DateTime DateTimeFromSeconds(uint64_t seconds)
{
    DateTime t;
    t.highSeconds = uint16_t(seconds >> 32);
    t.lowSeconds = uint32_t(seconds);
    return t;
}
