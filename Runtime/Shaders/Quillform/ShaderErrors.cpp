/*
 * Sorts, merges and queries the errors of one shader. The comparator serves the set twice: it
 * fixes the order of iteration, and two entries of which neither precedes the other count as
 * duplicates, so the later one is dropped.
 */
#include "Runtime/Shaders/Quillform/ShaderErrors.h"

#include <cstring>

namespace Quillform
{
namespace
{
// Byte-wise over the common length, then the shorter first.
int CompareText(const std::string& a, const std::string& b)
{
  const size_t common = a.size() < b.size() ? a.size() : b.size();
  const int bytes = common == 0 ? 0 : std::memcmp(a.data(), b.data(), common);
  if (bytes != 0)
    return bytes;
  return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}
} // namespace

bool ShaderErrorOrder::operator()(const ShaderError& a, const ShaderError& b) const
{
  // The flags differ here, so exactly one of the two is an error, and that one goes first.
  if (a.warning != b.warning)
    return !a.warning;
  if (const int file = CompareText(a.file, b.file); file != 0)
    return file < 0;
  if (a.line != b.line)
    return a.line < b.line;
  return CompareText(a.message, b.message) < 0;
}

void ShaderErrors::RemoveNonProgramErrors()
{
  std::erase_if(m_Errors, [](const ShaderError& error) { return !error.programError; });
}

bool ShaderErrors::HasErrors() const
{
  // An empty list and a list of warnings alone both give false.
  for (const ShaderError& error : m_Errors)
    if (!error.warning)
      return true;
  return false;
}

void AddShaderError(ShaderErrors& errors, const std::string& message, int32_t line, bool warning,
                    bool programError)
{
  ShaderError error;
  error.message = message;
  error.line = line;
  error.warning = warning;
  error.programError = programError;
  errors.Add(error);
}
} // namespace Quillform
