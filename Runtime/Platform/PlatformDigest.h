#pragma once
// Message digests the engine computes itself (the hardware-survey report's
// MD5, the download cache's SHA-1 folder names). Threading: any thread; no
// shared state.
#include <cstddef>
#include <cstdint>
#include <string>

// The MD5 digest (RFC 1321) of `length` bytes into `digest`; true when computed.
bool ComputeMD5(const void* data, size_t length, uint8_t digest[16]);

// The SHA-1 digest (FIPS 180-4) of `length` bytes as 40 lower-case
// hexadecimal digits, high nibble first.
std::string SHA1HexDigest(const void* data, size_t length);
