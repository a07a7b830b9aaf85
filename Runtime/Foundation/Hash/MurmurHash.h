#pragma once
// The published MurmurHash functions with the engine's fixed seeds. Values
// reach caches and files, so their definitions must not change. Pure.

#include <cstddef>
#include <cstdint>

// Seeds in use.
constexpr uint32_t kShaderPropertyHashSeed = 0x9747B28Cu;   // property blocks, shader data
constexpr uint32_t kScriptMethodCacheHashSeed = 0xD00DD00Du; // per-script method cache
constexpr uint64_t kCollisionCacheHashSeed = 0xDEADBEEF186726FEull;

// MurmurHash2 (32-bit, the original form): the length seeds the state and
// the tail is mixed in once at the end.
uint32_t MurmurHash2(const void* bytes, size_t length, uint32_t seed);
// MurmurHash2A (32-bit): tail and length are mixed like body words.
uint32_t MurmurHash2A(const void* bytes, size_t length, uint32_t seed);
// MurmurHash64A (64-bit, little-endian 8-byte words).
uint64_t MurmurHash64A(const void* bytes, size_t length, uint64_t seed);
