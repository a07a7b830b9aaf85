/*
 * Copies a C text into a std::string only after checking all of it; one bad sequence empties the
 * whole result, so no partial text comes back.
 */
#include "Runtime/Platform/PlatformStrings.h"

#include <cstdint>

namespace
{
// Well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool IsWellFormedUTF8(const unsigned char* text)
{
  while (*text)
  {
    const unsigned char lead = *text++;
    int continuation = 0;
    uint32_t value = 0;
    uint32_t smallest = 0;
    if (lead < 0x80)
      continue;
    else if ((lead & 0xE0) == 0xC0)
      continuation = 1, value = lead & 0x1F, smallest = 0x80;
    else if ((lead & 0xF0) == 0xE0)
      continuation = 2, value = lead & 0x0F, smallest = 0x800;
    else if ((lead & 0xF8) == 0xF0)
      continuation = 3, value = lead & 0x07, smallest = 0x10000;
    else
      return false;
    for (int i = 0; i < continuation; ++i)
    {
      // The terminating zero fails this test as well, so a sequence cut short by the end of the
      // text is refused before anything beyond it is read.
      if ((*text & 0xC0) != 0x80)
        return false;
      value = (value << 6) | (*text++ & 0x3F);
    }
    // C0 AF decodes to 0x2F, below the two-byte minimum of 0x80, so it counts as overlong.
    if (value < smallest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
      return false;
  }
  return true;
}
} // namespace

std::string ToPlatformString(const char* utf8)
{
  if (!utf8 || !IsWellFormedUTF8(reinterpret_cast<const unsigned char*>(utf8)))
    return std::string();
  return std::string(utf8);
}
