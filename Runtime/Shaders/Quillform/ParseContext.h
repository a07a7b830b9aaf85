#pragma once
// The working state of one Quillform parse, shared by the scanner, the
// parser actions and the parse driver. One parse runs at a time; the
// driver builds the context, runs the parser and destroys it.
//
// Ownership: the context owns whatever the parser has built but not yet
// handed to the ParsedShader (pending programs, passes, the sub-program
// being read) and the token texts that did not fit the string arena's block
// (the arena's own block goes with the arena, but these live in the job
// allocator); its destructor frees those, so a failed parse leaks nothing.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Shaders/Quillform/ParsedShader.h"
#include "Runtime/Shaders/Quillform/ShaderErrors.h"
#include "Runtime/Shaders/Quillform/ShaderStateStack.h"
#include "Runtime/Shaders/Quillform/SubProgramPlatform.h"

class StackAllocator;

namespace Quillform
{
// A failure inside the generated scanner (out of memory and the like); it
// ends the parse, never the process.
struct ScannerFailure
{
  const char* message;
};

struct ParseContext
{
  ParseContext() = default;
  ParseContext(const ParseContext&) = delete;
  ParseContext& operator=(const ParseContext&) = delete;
  ~ParseContext();

  ParsedShader* shader = nullptr;
  ShaderErrors* errors = nullptr;
  SubProgramPlatform platform;
  StackAllocator* strings = nullptr; // the parse's temporary string arena
  ShaderStateStack* states = nullptr;
  void* scanner = nullptr;
  int line = 1;             // the scanner's current line
  bool inputEnded = false;  // raw reading met the end of the text

  std::array<ParsedProgram*, kProgramSlotCount> pendingPrograms = {};
  ParsedProgram* currentProgram = nullptr;
  ParsedSubProgram* currentSubProgram = nullptr;
  bool skipSubProgram = false;
  std::vector<std::string> attributes;
  std::vector<ParsedProperty> properties;
  std::vector<ParserBasePass*> passes;
  int passCount = 0; // passes begun so far, every sub-shader's
  ParserGrabPass* grabPass = nullptr;
  std::vector<TexEnvRecord> texEnvs;
  ShaderTagMap pendingTags;
  VertexChannelBindings freshBindings;
  std::vector<std::string> keywordNames;
  std::vector<void*> parserStackBlocks; // grown parser stacks, freed on any exit
  std::vector<void*> scannerBlocks;     // the scanner's live memory, freed on any exit
  std::vector<char*> largeTexts;        // live token texts outside the arena's block, freed on any exit

  // Text of a token, NUL-terminated, in the string arena.
  char* CopyText(const char* text, size_t length);
  // Copies a token text out of the arena and releases it there.
  std::string TakeText(char* text);
  void ReleaseText(char* text);

  void* AllocateParserStack(size_t size);
  void FreeParserStack(void* block);

  // "Parse error: <message>" at the current line.
  void ParseError(const char* message);
  void Error(const std::string& message) { AddShaderError(*errors, message, line, false); }
  void Warning(const std::string& message) { AddShaderError(*errors, message, line, true); }
  void ClearPendingPrograms();
  // Advances the line counter, stopping at the largest line number.
  void NextLine() { line += line < INT32_MAX ? 1 : 0; }
};
} // namespace Quillform
