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
// The parsed shader, or null when the text was not accepted (the reason
// is in `errors`). A leading UTF-8 byte-order mark is skipped. `result`,
// when given, receives the parser's result: 0 accepted, 1 syntax error
// (or scanner failure), 2 parser stack limit exceeded.
ParsedShader* ParseShaderText(const char* text, size_t length, const SubProgramPlatform& platform,
                              ShaderErrors& errors, int* result = nullptr);
} // namespace Quillform
