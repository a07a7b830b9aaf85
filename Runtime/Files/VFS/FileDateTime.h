#pragma once
// The time stamp of file entries (seconds since 1970, packed).

#include <cstdint>

struct DateTime
{
    uint16_t highSeconds = 0;  // bits 32-47 of the seconds count
    uint16_t reserved = 0;
    uint32_t lowSeconds = 0;   // bits 0-31
    int64_t Seconds() const { return int64_t(highSeconds) << 32 | lowSeconds; }
    bool operator==(const DateTime&) const = default;
};

inline DateTime DateTimeFromSeconds(int64_t seconds)
{
    DateTime time;
    time.highSeconds = static_cast<uint16_t>(uint64_t(seconds) >> 32);
    time.lowSeconds = static_cast<uint32_t>(seconds);
    return time;
}
