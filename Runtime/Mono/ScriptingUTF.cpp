/*
 * Converts into a worst-case buffer, then trims it to the length written.
 */
#include "Runtime/Mono/ScriptingUTF.h"

#include "Runtime/Foundation/Types/UnicodeConversion.h"

std::string ConvertUTF16ToUTF8Lenient(const uint16_t* units, size_t count)
{
    // Enough room: a lone unit needs at most 3 bytes, a surrogate pair 4 for two units.
    std::string out(count * 4, '\0');
    size_t written = 0;
    UTF16ToUTF8Text(units, count, out.data(), written);
    out.resize(written);
    return out;
}

std::u16string ConvertUTF8ToUTF16(const char* bytes, size_t count)
{
    std::u16string out(count, u'\0');
    size_t written = 0;
    size_t consumed = 0;
    // For bytes 41 E2 82, one of three is consumed, so the mark lands at index 1, within the
    // buffer.
    UTF8ToUTF16Text(bytes, count, reinterpret_cast<uint16_t*>(out.data()), written, &consumed);
    // A managed string keeps a mark where the engine text was cut short.
    if (consumed < count)
        out[written++] = u'\xFFFD';
    out.resize(written);
    return out;
}
