#pragma once
// Shader keywords: names of program variants ("SHADOWS_SCREEN", ...) as
// indices 0..127, and the 128-bit set of enabled keywords that selects a
// variant. The process-wide registry gives each name its index in order of
// registration; 31 built-in names are registered first so that their
// indices are fixed. Files store names (a material's keyword string, the
// keyword strings of variant collections); indices live only in memory and
// mean nothing after CleanupShaderKeywords.
//
// Limit: the registry holds 128 names. A 129th distinct name is refused
// (the error is logged once per name) and mapped to index 127, which is the
// bit of the 128th registered name: content that uses more keywords than
// that silently selects the wrong program variant for those keywords.
// Keyword strings read from asset files can fill the registry, so a project
// must keep its total number of keyword names within the limit.
//
// Threading: names are registered by the main thread and by whichever
// thread reads variant collections, so the registry takes one lock per call.
// A ShaderKeywordSet is plain data owned by its holder.
#include <bit>
#include <cstdint>
#include <string>
#include <vector>

constexpr int kMaxShaderKeywords = 128;

struct ShaderKeywordSet
{
  uint64_t words[2] = {0, 0}; // keyword i is bit (i % 64) of words[i / 64]

  void Enable(int index) { words[index >> 6] |= uint64_t(1) << (index & 63); }
  void Disable(int index) { words[index >> 6] &= ~(uint64_t(1) << (index & 63)); }
  bool IsEnabled(int index) const { return (words[index >> 6] >> (index & 63)) & 1; }
  void Reset() { words[0] = words[1] = 0; }
  int Count() const { return std::popcount(words[0]) + std::popcount(words[1]); }
  bool operator==(const ShaderKeywordSet& other) const = default;
};

// Creates the registry with the built-in keywords / frees it.
void InitializeShaderKeywords();
void CleanupShaderKeywords();
// The name's index, registering it when new; past 128 names the error
// "Maximum number (128) of shader keywords exceeded, ..." is logged once
// and 127 returned.
int GetOrCreateShaderKeyword(const char* name);
// The name registered with `index`, "" when none has it.
const char* GetShaderKeywordName(int index);
// The set of the blank-separated names of `keywords` (registering new ones);
// empty names (leading, trailing or doubled blanks) are skipped, and only
// the blank (32) separates: other white space is part of a name.
ShaderKeywordSet ParseShaderKeywords(const std::string& keywords);
// The names of the set's keywords in ascending byte-wise order.
std::vector<std::string> ShaderKeywordSetToNames(const ShaderKeywordSet& set);
// Those names joined by single blanks ("" for the empty set).
std::string ShaderKeywordSetToString(const ShaderKeywordSet& set);
