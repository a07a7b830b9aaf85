/*
 * Reads a version text from left to right and packs its five parts into one integer. For "5.2.1f1"
 * the fields 5, 2, 1, 4 and 1 give 0x05081801.
 */
#include "Runtime/Foundation/Strings/NumericVersion.h"

namespace
{
struct VersionField
{
    int bits;
    int shift;
};
constexpr VersionField kMajor{7, 24}, kMinor{6, 18}, kPatch{6, 12}, kKind{4, 9}, kBuild{9, 0};

int Pack(int value, VersionField field)
{
    const int largest = (1 << field.bits) - 1;
    return (value > largest ? largest : value) << field.shift;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The decimal number at `position` (0 when there is none); moves past it.
int ReadNumber(std::string_view text, size_t& position)
{
    long value = 0;
    while (position < text.size() && IsDigit(text[position]))
    {
        // Further digits are skipped once the value has six, so a long run cannot overflow;
        // 999,999 is the largest result, and Pack clamps it.
        if (value < 100000)
            value = value * 10 + (text[position] - '0');
        ++position;
    }
    return static_cast<int>(value);
}

int ReleaseKind(char letter)
{
    switch (letter)
    {
        case 'a': return 1;
        case 'b': return 2;
        case 'r': return 3;
        case 'f': return 4;
        case 'p': return 5;
        default: return 0;
    }
}
}

int GetNumericVersion(std::string_view version)
{
    if (version.empty())
        return 0;
    size_t position = 0;
    int parts[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i)
    {
        parts[i] = ReadNumber(version, position);
        // A missing point ends the numbers: "5f1" leaves minor and patch at 0 and goes on with the
        // letter.
        if (i < 2 && position < version.size() && version[position] == '.')
            ++position;
        else if (i < 2)
            break;
    }
    int kind = 0, build = 0;
    if (position < version.size())
    {
        kind = ReleaseKind(version[position++]);
        build = ReadNumber(version, position);
    }
    return Pack(parts[0], kMajor) | Pack(parts[1], kMinor) | Pack(parts[2], kPatch) | Pack(kind, kKind) |
           Pack(build, kBuild);
}
