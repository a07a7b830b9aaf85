#pragma once
// SpookyHash V2 (128-bit), used for global-illumination data and the
// script-facing 128-bit hash. Inputs under 192 bytes take the short path.
// Pure functions.

#include <cstddef>
#include <cstdint>

namespace SpookyHash
{
// hash1 and hash2 are the two 64-bit seeds on entry and the two halves of
// the result on exit.
void Hash128(const void* message, size_t length, uint64_t* hash1, uint64_t* hash2);
}
