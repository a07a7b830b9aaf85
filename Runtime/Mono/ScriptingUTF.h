#pragma once
// UTF-16 <-> UTF-8 conversion for managed strings.
//
// The runtime's own converters reject unpaired surrogates; managed strings
// may hold them, and the engine must turn every string into bytes without
// losing it. Pure functions, any thread.
#include <cstddef>
#include <cstdint>
#include <string>

// Lenient UTF-16 to UTF-8: a high surrogate followed by a low one becomes one
// 4-byte sequence; an unpaired surrogate becomes the 3-byte form of its own value.
std::string ConvertUTF16ToUTF8Lenient(const uint16_t* units, size_t count);

// UTF-8 to UTF-16. Malformed input becomes U+FFFD: one for a lead byte cut
// short (with its continuation bytes), one for each other bad byte.
std::u16string ConvertUTF8ToUTF16(const char* bytes, size_t count);
