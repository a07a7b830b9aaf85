#include "Runtime/Mono/ScriptingUTF.h"

namespace
{
bool IsHighSurrogate(uint32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(uint32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

void AppendUTF8(std::string& out, uint32_t codePoint)
{
    if (codePoint < 0x80)
        out += static_cast<char>(codePoint);
    else if (codePoint < 0x800)
    {
        out += static_cast<char>(0xC0 | (codePoint >> 6));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
    else if (codePoint < 0x10000)
    {
        out += static_cast<char>(0xE0 | (codePoint >> 12));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
    else
    {
        out += static_cast<char>(0xF0 | (codePoint >> 18));
        out += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
}

void AppendUTF16(std::u16string& out, uint32_t codePoint)
{
    if (codePoint < 0x10000)
        out += static_cast<char16_t>(codePoint);
    else
    {
        codePoint -= 0x10000;
        out += static_cast<char16_t>(0xD800 | (codePoint >> 10));
        out += static_cast<char16_t>(0xDC00 | (codePoint & 0x3FF));
    }
}

// Decodes one UTF-8 sequence at bytes[i] into `codePoint` and returns its
// length. A malformed sequence returns 0 and sets `skip`: a lead byte with too
// few continuation bytes is skipped together with them; any other bad byte
// (stray continuation, invalid lead, overlong form, surrogate, > U+10FFFF)
// alone.
size_t DecodeUTF8(const unsigned char* bytes, size_t count, size_t i, uint32_t& codePoint, size_t& skip)
{
    const unsigned char lead = bytes[i];
    size_t length;
    uint32_t minimum;
    skip = 1;
    if (lead < 0x80) { codePoint = lead; return 1; }
    else if ((lead & 0xE0) == 0xC0) { length = 2; minimum = 0x80; codePoint = lead & 0x1F; }
    else if ((lead & 0xF0) == 0xE0) { length = 3; minimum = 0x800; codePoint = lead & 0x0F; }
    else if ((lead & 0xF8) == 0xF0) { length = 4; minimum = 0x10000; codePoint = lead & 0x07; }
    else return 0;
    for (size_t k = 1; k < length; ++k)
    {
        if (i + k >= count || (bytes[i + k] & 0xC0) != 0x80)
        {
            skip = k;
            return 0;
        }
        codePoint = (codePoint << 6) | (bytes[i + k] & 0x3F);
    }
    if (codePoint < minimum || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
        return 0;
    return length;
}
}

std::string ConvertUTF16ToUTF8Lenient(const uint16_t* units, size_t count)
{
    std::string out;
    out.reserve(count * 3);
    for (size_t i = 0; i < count; ++i)
    {
        uint32_t unit = units[i];
        if (IsHighSurrogate(unit) && i + 1 < count && IsLowSurrogate(units[i + 1]))
        {
            unit = 0x10000 + ((unit - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            ++i;
        }
        AppendUTF8(out, unit);
    }
    return out;
}

std::u16string ConvertUTF8ToUTF16(const char* bytes, size_t count)
{
    std::u16string out;
    out.reserve(count);
    const auto* data = reinterpret_cast<const unsigned char*>(bytes);
    for (size_t i = 0; i < count;)
    {
        uint32_t codePoint = 0;
        size_t skip = 1;
        const size_t length = DecodeUTF8(data, count, i, codePoint, skip);
        if (length == 0)
        {
            AppendUTF16(out, 0xFFFD);
            i += skip;
            continue;
        }
        AppendUTF16(out, codePoint);
        i += length;
    }
    return out;
}
