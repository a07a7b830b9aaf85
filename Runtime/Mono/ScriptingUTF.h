#pragma once
// Text conversion between managed strings (UTF-16) and engine strings
// (UTF-8), sized for std strings over the engine's one converter pair
// (Runtime/Foundation/Types/UnicodeConversion.h). Managed strings may hold
// unpaired surrogates and engine texts may hold bad bytes; neither loses the
// rest of the string. Pure functions, any thread.
#include <cstddef>
#include <cstdint>
#include <string>

// Lenient UTF-16 to UTF-8: a high surrogate followed by a low one becomes one
// 4-byte sequence; an unpaired surrogate becomes the 3-byte form of its own value.
std::string ConvertUTF16ToUTF8Lenient(const uint16_t* units, size_t count);

// UTF-8 to UTF-16. Each illegal sequence becomes one U+FFFD, and so does a
// sequence cut short by the end of the text.
std::u16string ConvertUTF8ToUTF16(const char* bytes, size_t count);
