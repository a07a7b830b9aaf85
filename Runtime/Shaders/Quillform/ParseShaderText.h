#pragma once
// The parse driver: one parse of a Quillform text into a ParsedShader.
//
// Threading: main thread only; not re-entrant (one parse at a time; the
// shader state stack is process-wide). Runs the shader subsystem's start-up
// (InitializeQuillform) first when it has not run.
// Ownership: the caller owns the result (DestroyParsedShader).
#include <cstddef>

#include "Runtime/Shaders/Quillform/ParsedShader.h"
#include "Runtime/Shaders/Quillform/ShaderErrors.h"
#include "Runtime/Shaders/Quillform/SubProgramPlatform.h"

namespace Quillform
{
// Most properties, and most passes (every sub-shader's together, use and
// grab passes included), one shader text may declare; a text that declares
// more fails with a parse error at the first one past the limit, before it
// costs its memory. Settings (>= 1), main thread.
constexpr int kDefaultShaderPropertyLimit = 1024;
constexpr int kDefaultShaderPassLimit = 1024;
void SetShaderTextLimits(int properties, int passes);
int GetShaderPropertyLimit();
int GetShaderPassLimit();

// The parsed shader, or null when the text was not accepted (the reason
// is in `errors`). A leading UTF-8 byte-order mark is skipped. `result`,
// when given, receives the parser's result: 0 accepted, 1 syntax error
// (or scanner failure, or a limit above exceeded), 2 parser stack limit
// exceeded.
ParsedShader* ParseShaderText(const char* text, size_t length, const SubProgramPlatform& platform,
                              ShaderErrors& errors, int* result = nullptr);
} // namespace Quillform
