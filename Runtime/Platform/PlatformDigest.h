#pragma once
// Message digests the engine computes itself (the hardware-survey report's
// MD5). Threading: any thread; no shared state.
#include <cstddef>
#include <cstdint>

// The MD5 digest (RFC 1321) of `length` bytes into `digest`; true when computed.
bool ComputeMD5(const void* data, size_t length, uint8_t digest[16]);
