#pragma once
// The Quillform scanner over one text (generated from QuillformLexer.l):
// tokens for the parser, the line counter in the parse context, nine
// lexical contexts switched by the tokens themselves.
//
// Threading: one scanner per parse; the parse driver runs one at a time.
// Ownership: the scanner copies the text into its own buffer (two NUL
// bytes after it); token texts live in the context's string arena.
#include <cstddef>

union QFSTYPE;

namespace Quillform
{
struct ParseContext;

class QuillformLexer
{
public:
  // Starts scanning a copy of `text`, line 1, context Main. False when the
  // scanner could not be set up (its failure is in the error list).
  bool BeginText(ParseContext& context, const char* text, size_t length);
  // The next token (0 at the end of the text); its value goes to *value.
  // A scanner failure is thrown as ScannerFailure.
  int NextToken(QFSTYPE* value);
  void EndText();

private:
  void* m_Scanner = nullptr;
};

// Makes the scanner's buffer allocations fail after the given number of
// successful ones (-1: never), to exercise the failure path.
void SetScannerAllocationFailure(int allocationsBeforeFailure);
} // namespace Quillform
