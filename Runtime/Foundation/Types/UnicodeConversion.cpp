/*
 * Converts between UTF-8 and UTF-16 through two resumable loops that advance the caller's source
 * and target pointers. The decoder stops at the first sequence it cannot take and leaves the
 * source on its lead byte; UTF8ToUTF16Text then writes a replacement, steps past the bad bytes and
 * calls it again until the text ends. The encoder needs no such recovery, since lenient mode
 * accepts every unit, so UTF16ToUTF8Text calls it once. Buffer sizes are the callers' duty, and
 * only the encoder checks a target bound.
 */
#include "Runtime/Foundation/Types/UnicodeConversion.h"

namespace
{
constexpr uint32_t kReplacementCharacter = 0xFFFD;
constexpr uint32_t kMaxCodePoint = 0x10FFFF;
constexpr uint32_t kHighSurrogateFirst = 0xD800;
constexpr uint32_t kHighSurrogateLast = 0xDBFF;
constexpr uint32_t kLowSurrogateFirst = 0xDC00;
constexpr uint32_t kLowSurrogateLast = 0xDFFF;
constexpr uint32_t kSupplementaryBase = 0x10000;

// Trailing bytes after each lead byte (values above 3 are never legal).
constexpr uint8_t kTrailingBytes[256] = {
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
    2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5};

// What the accumulated bytes of a sequence carry beyond its value, by
// trailing-byte count (the lead and continuation marker bits).
constexpr uint32_t kOffsetsFromUTF8[6] = {0x00000000u, 0x00003080u, 0x000E2080u,
                                          0x03C82080u, 0xFA082080u, 0x82082080u};

// Lead-byte marks by total sequence length.
constexpr uint8_t kFirstByteMark[5] = {0x00, 0x00, 0xC0, 0xE0, 0xF0};

bool IsContinuation(uint8_t byte) { return byte >= 0x80 && byte <= 0xBF; }

// The legal range of the byte after `lead` (the tighter first continuation
// after 0xE0, 0xED, 0xF0 and 0xF4 excludes overlong forms, surrogates and
// values above U+10FFFF).
bool IsLegalSecondByte(uint8_t lead, uint8_t second)
{
    switch (lead)
    {
    case 0xE0: return second >= 0xA0 && second <= 0xBF;
    case 0xED: return second >= 0x80 && second <= 0x9F;
    case 0xF0: return second >= 0x90 && second <= 0xBF;
    case 0xF4: return second >= 0x80 && second <= 0x8F;
    default: return IsContinuation(second);
    }
}

// How many of the `available` bytes at `bytes` form a legal beginning of a
// UTF-8 sequence (0 when the lead byte itself cannot start one).
size_t LegalPrefixLength(const uint8_t* bytes, size_t available)
{
    const uint8_t lead = bytes[0];
    if (lead < 0x80)
        return 1;
    // 0x80 to 0xBF are continuation bytes, 0xC0 and 0xC1 could only start overlong forms of ASCII,
    // and leads above 0xF4 would pass U+10FFFF.
    if (lead < 0xC2 || lead > 0xF4)
        return 0;
    const size_t length = size_t(kTrailingBytes[lead]) + 1;
    size_t legal = 1;
    // The second byte is tested apart from the rest because its range depends on the lead. E2 82
    // 41 gives 2, so one replacement covers E2 82 and the 41 is still read as a letter; ED A0 80
    // gives 1.
    if (legal < available && legal < length && IsLegalSecondByte(lead, bytes[1]))
        ++legal;
    else
        return legal;
    while (legal < available && legal < length && IsContinuation(bytes[legal]))
        ++legal;
    return legal;
}

bool IsLegalUTF8(const uint8_t* bytes, size_t length)
{
    // The caller must have `length` readable bytes. The cases fall through from the last byte down
    // to the lead; lengths 5 and 6, which the trailing-byte table can produce, end in the default
    // and are refused.
    switch (length)
    {
    case 4: if (!IsContinuation(bytes[3])) return false; [[fallthrough]];
    case 3: if (!IsContinuation(bytes[2])) return false; [[fallthrough]];
    case 2: return bytes[0] >= 0xC2 && bytes[0] <= 0xF4 && IsLegalSecondByte(bytes[0], bytes[1]);
    // A stray continuation byte has no trailing bytes in the table, so it arrives here with length
    // 1 and is refused.
    case 1: return bytes[0] < 0x80;
    default: return false;
    }
}

bool IsSurrogate(uint32_t value) { return value >= kHighSurrogateFirst && value <= kLowSurrogateLast; }

void WriteUTF16(uint32_t codePoint, uint16_t*& target)
{
    if (codePoint < kSupplementaryBase)
    {
        *target++ = uint16_t(codePoint);
        return;
    }
    // The 20 bits left after the subtraction are split into two halves of 10. U+1F600 leaves
    // 0xF600, whose halves 0x3D and 0x200 give D83D DE00.
    codePoint -= kSupplementaryBase;
    *target++ = uint16_t(kHighSurrogateFirst + (codePoint >> 10));
    *target++ = uint16_t(kLowSurrogateFirst + (codePoint & 0x3FF));
}
}

UnicodeConversionResult DecodeUTF8ToUTF16(const uint8_t*& source, const uint8_t* sourceEnd, uint16_t*& target,
                                          bool strict)
{
    // Work goes on in local cursors that are written back on every exit, so after an error the
    // caller finds both pointers just behind the last whole character.
    const uint8_t* in = source;
    uint16_t* out = target;
    UnicodeConversionResult result = kConversionOK;
    while (in < sourceEnd)
    {
        if (*in < 0x80) // the common case: a run of ASCII
        {
            do
                *out++ = *in++;
            while (in < sourceEnd && *in < 0x80);
            continue;
        }
        const size_t trailing = kTrailingBytes[*in];
        // This must come before the legality test, which reads all trailing bytes. It looks at the
        // lead alone, so an illegal sequence near the end is also reported as exhausted;
        // UTF8ToUTF16Text tells the two apart.
        if (trailing >= size_t(sourceEnd - in))
        {
            result = kConversionSourceExhausted;
            break;
        }
        if (!IsLegalUTF8(in, trailing + 1))
        {
            result = kConversionSourceIllegal;
            break;
        }
        // The bytes are summed with their marker bits still in, and one subtraction removes them
        // all. E2 82 AC adds up to 0xE412C, and taking off 0xE2080 leaves 0x20AC.
        uint32_t value = in[0];
        for (size_t i = 1; i <= trailing; ++i)
            value = (value << 6) + in[i];
        value -= kOffsetsFromUTF8[trailing];
        if (IsSurrogate(value) || value > kMaxCodePoint)
        {
            if (strict)
            {
                result = kConversionSourceIllegal;
                break;
            }
            value = kReplacementCharacter;
        }
        WriteUTF16(value, out);
        in += trailing + 1;
    }
    source = in;
    target = out;
    return result;
}

UnicodeConversionResult EncodeUTF16ToUTF8(const uint16_t*& source, const uint16_t* sourceEnd, uint8_t*& target,
                                          uint8_t* targetEnd, bool strict)
{
    while (source < sourceEnd)
    {
        uint32_t value = *source;
        size_t unitsRead = 1;
        // Only a high surrogate with a unit after it enters this branch. In lenient mode an
        // unpaired one keeps its value and is encoded in three bytes, D800 as ED A0 80, which the
        // decoder here would turn into three U+FFFD.
        if (value >= kHighSurrogateFirst && value <= kHighSurrogateLast && source + 1 < sourceEnd)
        {
            const uint32_t next = source[1];
            if (next >= kLowSurrogateFirst && next <= kLowSurrogateLast)
            {
                // D83D DE00 gives (0x3D << 10) + 0x200 + 0x10000 = 0x1F600.
                value = ((value - kHighSurrogateFirst) << 10) + (next - kLowSurrogateFirst) + kSupplementaryBase;
                unitsRead = 2;
            }
            else if (strict)
                return kConversionSourceIllegal;
        }
        else if (strict && value >= kLowSurrogateFirst && value <= kLowSurrogateLast)
            return kConversionSourceIllegal;

        const size_t length = value < 0x80 ? 1 : value < 0x800 ? 2 : value < kSupplementaryBase ? 3 : 4;
        // Checked before anything is written, so the target never ends in part of a character and
        // the source still points at the one that did not fit.
        if (size_t(targetEnd - target) < length)
            return kConversionTargetExhausted;
        // Filled from the back, six bits at a time, so that what remains fits beside the lead
        // mark. 0x20AC writes AC, then 82, and the remaining 2 makes the lead E2.
        for (size_t i = length - 1; i > 0; --i)
        {
            target[i] = uint8_t((value & 0x3F) | 0x80);
            value >>= 6;
        }
        target[0] = uint8_t(value | kFirstByteMark[length]);
        target += length;
        source += unitsRead;
    }
    return kConversionOK;
}

bool UTF8ToUTF16Text(const char* text, size_t byteLength, uint16_t* out, size_t& outUnitCount, size_t* consumedBytes)
{
    outUnitCount = 0;
    if (consumedBytes)
        *consumedBytes = 0;
    if (text == nullptr)
        return byteLength == 0;
    const uint8_t* begin = reinterpret_cast<const uint8_t*>(text);
    const uint8_t* source = begin;
    const uint8_t* end = begin + byteLength;
    uint16_t* target = out;
    for (;;)
    {
        // Each call resumes where the last one stopped, with `target` carried along.
        const UnicodeConversionResult result = DecodeUTF8ToUTF16(source, end, target, false);
        if (result == kConversionOK)
            break;
        // A tail that is a legal beginning is merely cut short: leave it out.
        const size_t prefix = LegalPrefixLength(source, size_t(end - source));
        // 41 E2 82 stops here with one unit and one byte consumed, so a caller can retry the tail
        // with more data. With E2 41 the legal prefix is one byte and does not reach the end, so
        // E2 is replaced and 41 decoded on the next pass.
        if (result == kConversionSourceExhausted && source + prefix == end)
            break;
        *target++ = uint16_t(kReplacementCharacter);
        // At least one byte is skipped each time, which guarantees that the loop ends and that
        // output never exceeds one unit per byte.
        source += prefix == 0 ? 1 : prefix;
    }
    outUnitCount = size_t(target - out);
    if (consumedBytes)
        *consumedBytes = size_t(source - begin);
    return true;
}

bool UTF16ToUTF8Text(const uint16_t* units, size_t unitCount, char* out, size_t& outByteCount)
{
    outByteCount = 0;
    if (units == nullptr)
        return unitCount == 0;
    const uint16_t* source = units;
    uint8_t* begin = reinterpret_cast<uint8_t*>(out);
    uint8_t* target = begin;
    // Four bytes per unit cannot run out: a single unit needs at most three, and a pair needs four
    // for its two units.
    if (EncodeUTF16ToUTF8(source, units + unitCount, target, begin + unitCount * 4, false) != kConversionOK)
        return false;
    outByteCount = size_t(target - begin);
    return true;
}
