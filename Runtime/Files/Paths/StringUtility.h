#pragma once
// Small text helpers shared by the path code and its callers: comparison,
// splitting, trimming, number formatting and parsing, hex, and engine
// version numbers. All pure; safe on any thread.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

bool BeginsWith(std::string_view text, std::string_view prefix);
// Byte comparison: the difference of the first differing bytes (unsigned), 0 when equal.
int StrCmp(const char* a, const char* b);
// As StrCmp after lowering ASCII 'A'-'Z'.
int StrICmp(const char* a, const char* b);
std::string ConcatStrings(std::string_view a, std::string_view b);
// a, the separator when both are non-empty, then b.
std::string AppendWithSeparator(std::string_view a, std::string_view separator, std::string_view b);
// The part between the first and last character not in `characters`.
std::string Trim(std::string_view text, std::string_view characters);
// Appends the non-empty pieces; with maximumPieces >= 2 the rest of the
// text after maximumPieces - 1 pieces is the last piece; 1 keeps the text
// whole; 0 or less means no limit.
void Split(std::string_view text, char separator, std::vector<std::string>& out, int maximumPieces = 0);
long StringToInt(const char* text);
std::string IntToString(int value);
// Sign, digits, optional '.' and digits (no exponent). `consumed` receives
// the number of characters read when it is not null.
float StringToFloat(const char* text, int* consumed = nullptr);
std::string BytesToHexString(const void* bytes, size_t count);
// Reads `count` bytes from twice as many hex digits; no validation.
void HexStringToBytes(const char* text, size_t count, void* out);
// Packs "5.2.1f1" into 0x05218001: one decimal digit per nibble, the
// release letter's code in bits 12-15.
uint32_t ParseVersionNumber(std::string_view text);
