#pragma once
// UTF-8 to UTF-16 conversion for engine texts handed to UTF-16 users (font
// rendering, the GUI, the file system's wide names). Pure.

#include <cstddef>
#include <cstdint>

// Converts `byteLength` bytes of UTF-8 into `out`, which must hold at least
// `byteLength` units (UTF-16 never needs more units than UTF-8 has bytes).
// Code points above U+FFFF become surrogate pairs. Invalid input (a bad lead
// or continuation byte, a truncated sequence, an overlong form, a surrogate
// code point or one above U+10FFFF) answers false with a count of 0.
bool ConvertUTF8toUTF16(const char* text, size_t byteLength, uint16_t* out, size_t& outUnitCount);
