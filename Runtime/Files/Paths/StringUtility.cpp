/*
 * Compares, joins, trims, splits and converts text without keeping state between calls, so the
 * functions can run in any order. Both comparisons use one byte loop and differ only in the
 * mapping applied to each byte. The hex and version parsers build their results a nibble at a time
 * on the ASCII helpers at the top, which do not consult the C locale.
 */
#include "Runtime/Files/Paths/StringUtility.h"

#include <cstdio>
#include <cstdlib>

namespace
{
    unsigned char LowerAscii(unsigned char c)
    {
        return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c - 'A' + 'a') : c;
    }

    template <typename Map>
    int CompareBytes(const char* a, const char* b, Map map)
    {
        for (;; ++a, ++b)
        {
            const unsigned char ca = map(static_cast<unsigned char>(*a));
            const unsigned char cb = map(static_cast<unsigned char>(*b));
            // Testing for zero after the inequality is enough: equal bytes that are zero mean both
            // strings ended together, and a shorter string already differs at its terminator.
            if (ca != cb || ca == 0)
                return int(ca) - int(cb);
        }
    }

    bool IsDigit(char c) { return c >= '0' && c <= '9'; }

    int HexValue(char c)
    {
        if (IsDigit(c))
            return c - '0';
        // The mask keeps a character that is no hex digit within one nibble, so it cannot spill
        // into the other half of the byte: 'F' gives 15, while 'g' gives 16 and then 0.
        return (LowerAscii(static_cast<unsigned char>(c)) - 'a' + 10) & 0xF;
    }

    uint32_t ReleaseLetterCode(char letter)
    {
        // Codes rise from 'd' through 'a', 'b' and 'f' to 'p', so packed versions with the same
        // numbers before the letter compare in that order; 'r' shares the code of 'f'.
        switch (LowerAscii(static_cast<unsigned char>(letter)))
        {
            case 'a': return 0x4;
            case 'b': return 0x6;
            case 'd': return 0x2;
            case 'f': return 0x8;
            case 'p': return 0xA;
            case 'r': return 0x8;
            default: return 0;
        }
    }
}

bool BeginsWith(std::string_view text, std::string_view prefix)
{
    return text.substr(0, prefix.size()) == prefix;
}

int StrCmp(const char* a, const char* b)
{
    return CompareBytes(a, b, [](unsigned char c) { return c; });
}

int StrICmp(const char* a, const char* b)
{
    return CompareBytes(a, b, LowerAscii);
}

std::string ConcatStrings(std::string_view a, std::string_view b)
{
    std::string result(a);
    result.append(b);
    return result;
}

std::string AppendWithSeparator(std::string_view a, std::string_view separator, std::string_view b)
{
    std::string result(a);
    if (!a.empty() && !b.empty())
        result.append(separator);
    result.append(b);
    return result;
}

std::string Trim(std::string_view text, std::string_view characters)
{
    if (characters.empty())
        return std::string(text);
    const size_t first = text.find_first_not_of(characters);
    if (first == std::string_view::npos)
        return std::string();
    const size_t last = text.find_last_not_of(characters);
    return std::string(text.substr(first, last - first + 1));
}

void Split(std::string_view text, char separator, std::vector<std::string>& out, int maximumPieces)
{
    int pieces = 0;
    size_t start = 0;
    while (start < text.size())
    {
        // With a limit of 2, "a//b/c" gives "a" and then "/b/c": the last piece starts right after
        // the previous separator, so it can begin with separators itself.
        if (maximumPieces >= 1 && pieces == maximumPieces - 1)
        {
            out.emplace_back(text.substr(start));
            return;
        }
        size_t end = text.find(separator, start);
        if (end == std::string_view::npos)
            end = text.size();
        if (end > start)
        {
            out.emplace_back(text.substr(start, end - start));
            ++pieces;
        }
        // When no separator was left, end is the text size, so this steps past it and ends the
        // loop.
        start = end + 1;
    }
}

long StringToInt(const char* text)
{
    return std::atol(text);
}

std::string IntToString(int value)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%i", value);
    return buffer;
}

float StringToFloat(const char* text, int* consumed)
{
    const char* p = text;
    double sign = 1.0;
    if (*p == '+' || *p == '-')
        sign = *p++ == '-' ? -1.0 : 1.0;
    double value = 0.0;
    while (IsDigit(*p))
        value = value * 10.0 + (*p++ - '0');
    if (*p == '.')
    {
        ++p;
        double weight = 0.1;
        for (; IsDigit(*p); ++p, weight *= 0.1)
            value += (*p - '0') * weight;
    }
    // The count includes a sign even when no digits follow: "-1.5x" gives 4 and "-" gives 1.
    if (consumed)
        *consumed = static_cast<int>(p - text);
    return static_cast<float>(sign * value);
}

std::string BytesToHexString(const void* bytes, size_t count)
{
    static const char digits[] = "0123456789abcdef";
    const unsigned char* data = static_cast<const unsigned char*>(bytes);
    std::string result(count * 2, '0');
    for (size_t i = 0; i < count; ++i)
    {
        result[2 * i] = digits[data[i] >> 4];
        result[2 * i + 1] = digits[data[i] & 0xF];
    }
    return result;
}

void HexStringToBytes(const char* text, size_t count, void* out)
{
    unsigned char* bytes = static_cast<unsigned char*>(out);
    for (size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<unsigned char>(HexValue(text[2 * i]) << 4 | HexValue(text[2 * i + 1]));
}

uint32_t ParseVersionNumber(std::string_view text)
{
    if (text.empty())
        return 0;
    size_t i = 0;
    // Past the end this reads as '\0', which is neither a digit nor '.', so the digit tests below
    // may look beyond the text.
    auto at = [&](size_t index) { return index < text.size() ? text[index] : '\0'; };
    auto digit = [&](size_t index) { return IsDigit(at(index)) ? uint32_t(at(index) - '0') : 0u; };

    uint32_t majorTens = 0, majorUnits = digit(i++);
    if (IsDigit(at(i)))
    {
        majorTens = majorUnits;
        majorUnits = digit(i++);
    }
    uint32_t minor = 0, patch = 0;
    // Text without a letter counts as a release: "5.2.1" packs to 0x05218000, just below
    // "5.2.1f1".
    char letter = 'r';
    uint32_t build[3] = {0, 0, 0};
    if (at(i) == '.' && i + 1 < text.size())
    {
        minor = digit(i + 1);
        i += 2;
        if (at(i) == '.' && i + 1 < text.size())
        {
            patch = digit(i + 1);
            i += 2;
        }
    }
    if (i < text.size())
    {
        letter = text[i++];
        int count = 0;
        uint32_t digits[3];
        while (count < 3 && IsDigit(at(i)))
            digits[count++] = digit(i++);
        // Digits are right-aligned so that the last one lands in the lowest nibble: "f12" fills
        // build with 0, 1, 2.
        for (int d = 0; d < count; ++d)
            build[3 - count + d] = digits[d];
    }
    return majorTens << 28 | majorUnits << 24 | minor << 20 | patch << 16 | ReleaseLetterCode(letter) << 12 |
           build[0] << 8 | build[1] << 4 | build[2];
}
