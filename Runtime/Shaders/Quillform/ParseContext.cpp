/*
 * Tracks memory taken during a parse, so that whatever is still held when the context dies is
 * freed. Oversized token texts and parser stacks are listed when allocated and unlisted when
 * released; the destructor frees what remains.
 */
#include "Runtime/Shaders/Quillform/ParseContext.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Memory/Temp/StackAllocator.h"

namespace Quillform
{
ParseContext::~ParseContext()
{
  ClearPendingPrograms();
  delete currentProgram;
  delete currentSubProgram;
  for (ParserBasePass* pass : passes)
    delete pass;
  delete grabPass;
  for (void* block : parserStackBlocks)
    KYVEX_FREE(kMemShader, block);
  for (void* block : scannerBlocks)
    KYVEX_FREE(kMemShader, block);
  // Calls the arena directly, since ReleaseText would erase from the list being walked. The arena
  // must still exist here.
  for (char* text : largeTexts)
    strings->Deallocate(text);
}

char* ParseContext::CopyText(const char* text, size_t length)
{
  // The arena keeps a pointer-sized record before each block.
  char* copy = static_cast<char*>(strings->Allocate(length + 1, alignof(void*)));
  std::memcpy(copy, text, length);
  copy[length] = 0;
  if (!strings->BlockContains(copy))
    largeTexts.push_back(copy);
  return copy;
}

std::string ParseContext::TakeText(char* text)
{
  // Copied before the release, and only up to the first NUL byte.
  std::string result(text);
  ReleaseText(text);
  return result;
}

void ParseContext::ReleaseText(char* text)
{
  // `text` must be a live result of CopyText: erasing a large one that is not listed would be
  // undefined.
  if (!strings->BlockContains(text))
    largeTexts.erase(std::find(largeTexts.begin(), largeTexts.end(), text));
  strings->Deallocate(text);
}

void* ParseContext::AllocateParserStack(size_t size)
{
  void* block = KYVEX_MALLOC(kMemShader, size);
  parserStackBlocks.push_back(block);
  return block;
}

void ParseContext::FreeParserStack(void* block)
{
  auto found = std::find(parserStackBlocks.begin(), parserStackBlocks.end(), block);
  if (found == parserStackBlocks.end())
    return;
  parserStackBlocks.erase(found);
  KYVEX_FREE(kMemShader, block);
}

void ParseContext::ParseError(const char* message) { Error(std::string("Parse error: ") + message); }

void ParseContext::ClearPendingPrograms()
{
  for (ParsedProgram*& program : pendingPrograms)
  {
    delete program;
    // Nulled so that the destructor's later call deletes nothing twice.
    program = nullptr;
  }
}
} // namespace Quillform
