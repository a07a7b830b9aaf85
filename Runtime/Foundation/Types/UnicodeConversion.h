#pragma once
// The engine's one UTF-8 <-> UTF-16 converter pair and its two text wrappers.
// The core string layer (UTF16String) builds UTF-16 texts with them and the
// scripting layer turns managed strings into engine UTF-8 strings and back.
// Pure functions, any thread.
//
// Code points above U+FFFF travel as surrogate pairs in UTF-16. UTF-8 that
// encodes a surrogate (0xED 0xA0..0xBF ..) is illegal UTF-8; a lone
// surrogate in UTF-16 is illegal only in strict mode, and leniently becomes
// the three-byte form of its own value.

#include <cstddef>
#include <cstdint>

enum UnicodeConversionResult
{
    kConversionOK = 0,
    kConversionSourceExhausted = 1, // the last sequence runs past the source end
    kConversionTargetExhausted = 2, // the next character does not fit the target
    kConversionSourceIllegal = 3,
};

// Decodes UTF-8 from `source` up to `sourceEnd` into `target`, advancing both.
// No target bound: the caller provides at least one unit per source byte. On
// 1 or 3 `source` stays at the lead byte of the offending sequence. In strict
// mode a decoded surrogate or out-of-range value is illegal; leniently it
// becomes U+FFFD (legal UTF-8 never yields either).
UnicodeConversionResult DecodeUTF8ToUTF16(const uint8_t*& source, const uint8_t* sourceEnd, uint16_t*& target,
                                          bool strict);

// Encodes UTF-16 from `source` up to `sourceEnd` into `target` (bounded by
// `targetEnd`), advancing both. On 2 or 3 `source` stays at the character
// that did not fit or is illegal. A high surrogate that is the last unit is
// encoded alone in either mode.
UnicodeConversionResult EncodeUTF16ToUTF8(const uint16_t*& source, const uint16_t* sourceEnd, uint8_t*& target,
                                          uint8_t* targetEnd, bool strict);

// Lenient UTF-8 to UTF-16 into `out` (at least `byteLength` units). Each
// illegal sequence (its longest legal beginning, or one byte) becomes one
// U+FFFD and conversion goes on. A sequence cut short by the end of the text
// is left out: `outUnitCount` counts the units before it, and
// `consumedBytes` (when given) tells how far the text was read. True unless
// the text is null with a non-zero length.
bool UTF8ToUTF16Text(const char* text, size_t byteLength, uint16_t* out, size_t& outUnitCount,
                     size_t* consumedBytes = nullptr);

// Lenient UTF-16 to UTF-8 into `out` (at least 4 bytes per unit). True unless
// the units are null with a non-zero count (count 0 then).
bool UTF16ToUTF8Text(const uint16_t* units, size_t unitCount, char* out, size_t& outByteCount);
