#pragma once
// The version that names a cached copy of a download: two 64-bit words
// (a 128-bit hash or a number in the first word); zero means unversioned.

#include <cstdint>

struct CacheVersion
{
    uint64_t words[2] = {0, 0};
    bool IsZero() const { return words[0] == 0 && words[1] == 0; }
};
