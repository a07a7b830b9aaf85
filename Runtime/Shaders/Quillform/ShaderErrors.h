#pragma once
// The error list of one shader: messages of the Quillform scanner and
// parser and of the runtime builder, kept ordered and without duplicates.
//
// Order: errors before warnings, then by file, line and message. Two
// entries are equal when warning flag, file, line and message match (the
// details and the program-error flag are not compared: the first is kept).
//
// Threading: owned by its shader; main thread only.
#include <cstdint>
#include <set>
#include <string>

namespace Quillform
{
struct ShaderError
{
  std::string message;
  std::string messageDetails;
  std::string file;
  int32_t line = 0; // scanner line (from 1), or 0 / -1 when the adder has none
  bool warning = false;
  bool programError = false;
};

struct ShaderErrorOrder
{
  bool operator()(const ShaderError& a, const ShaderError& b) const;
};

class ShaderErrors
{
public:
  using Set = std::set<ShaderError, ShaderErrorOrder>;

  void Add(const ShaderError& error) { m_Errors.insert(error); }
  // Erases every entry whose program-error flag is clear.
  void RemoveNonProgramErrors();
  // True when any entry is not a warning.
  bool HasErrors() const;
  void Clear() { m_Errors.clear(); }

  const Set& GetErrors() const { return m_Errors; }
  size_t Size() const { return m_Errors.size(); }
  bool Empty() const { return m_Errors.empty(); }

private:
  Set m_Errors;
};

// Adds {message, line, flags} with empty details and file.
void AddShaderError(ShaderErrors& errors, const std::string& message, int32_t line, bool warning,
                    bool programError = false);
} // namespace Quillform
