/*
 * Runs one parse from raw text to a finished ParsedShader. ParseShaderText strips a byte-order
 * mark, puts a default state at the bottom of the process-wide state stack, and hands a
 * ParseContext to RunParser, which ties the lexer to the generated parser. The grammar's actions
 * fill the shader through that context. Afterwards the driver unwinds the stack, accepted or not,
 * and returns the shader or destroys it.
 */
#include "Runtime/Shaders/Quillform/ParseShaderText.h"

#include <algorithm>

#include "QuillformGrammar.hpp"
#include "Runtime/Foundation/Memory/Temp/StackAllocator.h"
#include "Runtime/Shaders/Quillform/ParseContext.h"
#include "Runtime/Shaders/Quillform/QuillformLexer.h"

int qfparse(Quillform::ParseContext* context, void* scanner);

namespace Quillform
{
namespace
{
constexpr size_t kStringArenaBlockSize = 32768;
constexpr size_t kMaxTextLength = 0x7FFFFFF0; // the scanner counts in int
int gPropertyLimit = kDefaultShaderPropertyLimit;
int gPassLimit = kDefaultShaderPassLimit;

bool StartsWithByteOrderMark(const char* text, size_t length)
{
  return length > 2 && static_cast<unsigned char>(text[0]) == 0xEF &&
         static_cast<unsigned char>(text[1]) == 0xBB && static_cast<unsigned char>(text[2]) == 0xBF;
}

int RunParser(ParseContext& context, const char* text, size_t length)
{
  QuillformLexer lexer;
  if (!lexer.BeginText(context, text, length))
    return 1;
  int result = 1;
  try
  {
    result = qfparse(&context, context.scanner);
  }
  catch (const ScannerFailure& failure)
  {
    // Swallowing the exception here turns a scanner failure into result 1 and lets EndText run on
    // this path too.
    context.ParseError(failure.message);
    result = 1;
  }
  lexer.EndText();
  return result;
}
} // namespace

void SetShaderTextLimits(int properties, int passes)
{
  gPropertyLimit = std::max(properties, 1);
  gPassLimit = std::max(passes, 1);
}

int GetShaderPropertyLimit() { return gPropertyLimit; }
int GetShaderPassLimit() { return gPassLimit; }

ParsedShader* ParseShaderText(const char* text, size_t length, const SubProgramPlatform& platform,
                              ShaderErrors& errors, int* result)
{
  if (StartsWithByteOrderMark(text, length))
  {
    text += 3;
    length -= 3;
  }
  // The null test makes start-up run on the first parse; the stack is fetched again because only
  // then does it exist.
  if (GetShaderStateStack() == nullptr)
    InitializeQuillform();
  ShaderStateStack* states = GetShaderStateStack();
  // Refused before anything is pushed or allocated, so this early return has nothing to undo.
  if (length > kMaxTextLength)
  {
    AddShaderError(errors, "Parse error: memory exhausted", 0, false);
    if (result != nullptr)
      *result = 2;
    return nullptr;
  }
  ShaderState defaultState = MakeDefaultShaderState();
  // The bottom element is this function's local, so it must never be deleted and must leave the
  // stack before the function returns.
  states->Push(&defaultState);
  CurrentShaderName().reserve(99);
  CurrentShaderName().clear();

  auto* parsed = new ParsedShader();
  StackAllocator strings(kStringArenaBlockSize, "ALLOC_TEMP_STRINGS");
  int parseResult = 1;
  {
    // The inner scope destroys the context before the string arena and state stack it points to
    // are torn down.
    ParseContext context;
    context.shader = parsed;
    context.errors = &errors;
    context.platform = platform;
    context.strings = &strings;
    context.states = states;
    parseResult = RunParser(context, text, length);
  }
  // A parse that stops inside a block leaves heap copies from PushState above the default state.
  // Deleting down to size 1 spares the local one, which Clear then drops.
  while (states->Size() > 1)
    delete states->Pop();
  states->Clear();

  if (result != nullptr)
    *result = parseResult;
  if (parseResult != 0)
  {
    DestroyParsedShader(parsed);
    return nullptr;
  }
  return parsed;
}
} // namespace Quillform
