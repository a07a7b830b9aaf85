#pragma once
// Shader keywords: names of program variants ("SHADOWS_SCREEN", ...) as
// indices 0..127, and the 128-bit set of enabled keywords that selects a
// variant. The process-wide registry gives each name its index in order of
// registration; 31 built-in names are registered first so that their
// indices are fixed.
//
// Threading: main thread only; no lock.
#include <cstdint>

constexpr int kMaxShaderKeywords = 128;

struct ShaderKeywordSet
{
  uint64_t words[2] = {0, 0}; // keyword i is bit (i % 64) of words[i / 64]

  void Enable(int index) { words[index >> 6] |= uint64_t(1) << (index & 63); }
  void Disable(int index) { words[index >> 6] &= ~(uint64_t(1) << (index & 63)); }
  bool IsEnabled(int index) const { return (words[index >> 6] >> (index & 63)) & 1; }
  void Reset() { words[0] = words[1] = 0; }
  bool operator==(const ShaderKeywordSet& other) const = default;
};

// Creates the registry with the built-in keywords / frees it.
void InitializeShaderKeywords();
void CleanupShaderKeywords();
// The name's index, registering it when new; past 128 names the error
// "Maximum number (128) of shader keywords exceeded, ..." is logged once
// and 127 returned.
int GetOrCreateShaderKeyword(const char* name);
