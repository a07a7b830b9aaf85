/*
 * Turns a colour written as text into a ColorRGBA32, picking one of two paths by the first
 * character. Text starting with '#' has to decode as hexadecimal and does not fall back to the
 * names; other text is looked up in a fixed table. The output turns white before the first check
 * and changes again only once the whole string is accepted, so a partly read colour does not reach
 * the caller.
 */
#include "Runtime/Foundation/Color/ColorString.h"

#include <cstring>
#include <iterator>

namespace
{
struct NamedColor
{
    const char* name;
    uint32_t rgba; // 0xRRGGBBAA as written
};

const NamedColor kNamedColors[] = {
    {"red", 0xff0000ff}, {"cyan", 0x00ffffff}, {"blue", 0x0000ffff}, {"darkblue", 0x0000a0ff},
    {"lightblue", 0xadd8e6ff}, {"purple", 0x800080ff}, {"yellow", 0xffff00ff}, {"lime", 0x00ff00ff},
    {"fuchsia", 0xff00ffff}, {"white", 0xffffffff}, {"silver", 0xc0c0c0ff}, {"grey", 0x808080ff},
    {"black", 0x000000ff}, {"orange", 0xffa500ff}, {"brown", 0xa52a2aff}, {"maroon", 0x800000ff},
    {"green", 0x008000ff}, {"olive", 0x808000ff}, {"navy", 0x000080ff}, {"teal", 0x008080ff},
    {"aqua", 0x00ffffff}, {"magenta", 0xff00ffff},
};

ColorRGBA32 FromWrittenOrder(uint32_t rgba)
{
    // The casts keep the low eight bits, so orange, 0xffa500ff, splits into 255, 165, 0, 255.
    return ColorRGBA32(uint8_t(rgba >> 24), uint8_t(rgba >> 16), uint8_t(rgba >> 8), uint8_t(rgba));
}

int HexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

char AsciiLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

bool EqualsIgnoringAsciiCase(const char* a, const char* b)
{
    for (; *a && *b; ++a, ++b)
        if (AsciiLower(*a) != AsciiLower(*b))
            return false;
    // Equal only if both strings ended together: "blue" against "blueish" stops at '\0' and 'i'.
    return *a == *b;
}

// Text after the '#': 3 or 4 single digits, or 6 or 8 digit pairs.
bool ParseHexColor(const char* digits, size_t count, ColorRGBA32& color)
{
    // Checking the digits first means the arithmetic below cannot meet a -1.
    for (size_t i = 0; i < count; ++i)
        if (HexDigitValue(digits[i]) < 0)
            return false;
    // Alpha stays 255 when the text gives three channels only.
    uint8_t channels[4] = {0, 0, 0, 255};
    if (count == 3 || count == 4)
    {
        // Times 17 repeats the digit: 'a' gives 170, the same as "aa".
        for (size_t i = 0; i < count; ++i)
            channels[i] = uint8_t(HexDigitValue(digits[i]) * 17);
    }
    else if (count == 6 || count == 8)
    {
        for (size_t i = 0; i < count / 2; ++i)
            channels[i] = uint8_t(HexDigitValue(digits[i * 2]) * 16 + HexDigitValue(digits[i * 2 + 1]));
    }
    else
    {
        return false;
    }
    color = ColorRGBA32(channels[0], channels[1], channels[2], channels[3]);
    return true;
}
}

bool ParseColorString(const char* text, ColorRGBA32& color)
{
    color = ColorRGBA32(255, 255, 255, 255);
    if (text == nullptr)
        return false;
    if (text[0] == '#')
    {
        size_t length = std::strlen(text);
        // Nine is the '#' and eight digits.
        if (length > 9)
            return false;
        ColorRGBA32 parsed;
        if (!ParseHexColor(text + 1, length - 1, parsed))
            return false;
        color = parsed;
        return true;
    }
    for (const NamedColor& named : kNamedColors)
    {
        if (EqualsIgnoringAsciiCase(text, named.name))
        {
            color = FromWrittenOrder(named.rgba);
            return true;
        }
    }
    return false;
}
