/*
 * Formats printf-style text into a stack buffer first, then builds a std::string or a TempString
 * from the characters kept.
 */
#include "Runtime/Foundation/Strings/FormatString.h"

#include <cstdio>

namespace
{
// Formats into a stack buffer; answers the length kept (cut at capacity-1).
size_t FormatIntoBuffer(char (&buffer)[kFormatStringBufferSize], const char* format, va_list arguments)
{
  int written = vsnprintf(buffer, sizeof(buffer), format, arguments);
  // A failed conversion gives an empty text.
  if (written < 0)
    return 0;
  // vsnprintf answers the length the full text needs, not the length stored: for 12,000 characters
  // it answers 12000, while the buffer holds 10,239 and the NUL.
  return static_cast<size_t>(written) < sizeof(buffer) ? static_cast<size_t>(written) : sizeof(buffer) - 1;
}
} // namespace

std::string FormatStringV(const char* format, va_list arguments)
{
  char buffer[kFormatStringBufferSize];
  size_t length = FormatIntoBuffer(buffer, format, arguments);
  return std::string(buffer, length);
}

std::string FormatString(const char* format, ...)
{
  va_list arguments;
  va_start(arguments, format);
  std::string result = FormatStringV(format, arguments);
  va_end(arguments);
  return result;
}

TempString FormatTempString(const char* format, ...)
{
  char buffer[kFormatStringBufferSize];
  va_list arguments;
  va_start(arguments, format);
  size_t length = FormatIntoBuffer(buffer, format, arguments);
  va_end(arguments);
  return TempString(buffer, length);
}
