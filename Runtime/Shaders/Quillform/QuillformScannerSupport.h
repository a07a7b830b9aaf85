#pragma once
// What the generated Quillform scanner needs: the parser's token numbers
// and value type, the parse context, the engine allocator for its buffers,
// failures that end the parse instead of the process, and the pure helpers
// of its rules.
#include <cstddef>
#include <cstdint>
#include <string>

#include "QuillformGrammar.hpp"
#include "Runtime/Shaders/Quillform/ParseContext.h"

#define YYSTYPE QFSTYPE

namespace Quillform
{
[[noreturn]] void ThrowScannerFailure(const char* message);

// The scanner's buffers; the allocation may be made to fail (see
// SetScannerAllocationFailure) so that the failure path can be exercised.
void* AllocateScannerMemory(ParseContext& context, size_t size);
void* ReallocateScannerMemory(ParseContext& context, void* pointer, size_t size);
void FreeScannerMemory(ParseContext& context, void* pointer);

// Sign, digits, optional fraction, accumulated in double precision without
// regard to the locale, then rounded to float.
float ParseDecimalNumber(const char* text);
// R 8, G 4, B 2, A 1 summed over the word; other characters add nothing.
int ColorMaskBits(const char* text);
// The blend-operation value of a word (ASCII case ignored), or -1.
int BlendOperationCode(const char* text);
void CountLineFeeds(ParseContext* context, const char* text, size_t length);
} // namespace Quillform

#define YY_FATAL_ERROR(message) Quillform::ThrowScannerFailure(message)
