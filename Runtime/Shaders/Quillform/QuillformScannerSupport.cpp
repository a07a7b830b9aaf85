/*
 * Gives the scanner its buffers, its failure path and the conversions its rules use. Blocks from
 * the allocator are entered in the context's scannerBlocks, renamed there when they move and
 * struck off when freed, so the list names the live ones. One process-wide countdown, shared by
 * allocation and reallocation, can make both return null. The text helpers keep no state, apart
 * from the line counter, which advances the context.
 */
#include "Runtime/Shaders/Quillform/QuillformScannerSupport.h"

#include <algorithm>
#include <strings.h>

#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Shaders/Quillform/QuillformLexer.h"

namespace Quillform
{
namespace
{
int gFailAllocationsAfter = -1; // -1: never fail

// Counts down once per request: with 2 set, two requests succeed and the third fails. The count
// then stays at 0, so later requests fail too until it is set again.
bool AllocationFails()
{
  if (gFailAllocationsAfter < 0)
    return false;
  if (gFailAllocationsAfter == 0)
    return true;
  --gFailAllocationsAfter;
  return false;
}

// A name's position is its value ("Add" 0, "Multiply" 21, "HSLLuminosity" 35), so inserting or
// reordering names changes what BlendOperationCode returns.
const char* const kBlendOperations[] = {
    "Add", "Sub", "RevSub", "Min", "Max", "LogicalClear", "LogicalSet", "LogicalCopy", "LogicalCopyInverted",
    "LogicalNoop", "LogicalInvert", "LogicalAnd", "LogicalNand", "LogicalOr", "LogicalNor", "LogicalXor",
    "LogicalEquiv", "LogicalAndReverse", "LogicalAndInverted", "LogicalOrReverse", "LogicalOrInverted",
    "Multiply", "Screen", "Overlay", "Darken", "Lighten", "ColorDodge", "ColorBurn", "HardLight", "SoftLight",
    "Difference", "Exclusion", "HSLHue", "HSLSaturation", "HSLColor", "HSLLuminosity"};
} // namespace

void SetScannerAllocationFailure(int allocationsBeforeFailure) { gFailAllocationsAfter = allocationsBeforeFailure; }

void ThrowScannerFailure(const char* message) { throw ScannerFailure{message}; }

void* AllocateScannerMemory(ParseContext& context, size_t size)
{
  if (AllocationFails())
    return nullptr;
  void* block = KYVEX_MALLOC(kMemShader, size);
  context.scannerBlocks.push_back(block);
  return block;
}

void* ReallocateScannerMemory(ParseContext& context, void* pointer, size_t size)
{
  // Delegating before the countdown check makes a first-time request count once, not twice.
  if (pointer == nullptr)
    return AllocateScannerMemory(context, size);
  if (AllocationFails())
    return nullptr;
  void* block = KYVEX_REALLOC(kMemShader, pointer, size);
  std::replace(context.scannerBlocks.begin(), context.scannerBlocks.end(), pointer, block);
  return block;
}

void FreeScannerMemory(ParseContext& context, void* pointer)
{
  if (pointer == nullptr)
    return;
  std::erase(context.scannerBlocks, pointer);
  KYVEX_FREE(kMemShader, pointer);
}

float ParseDecimalNumber(const char* text)
{
  bool negative = false;
  if (*text == '-' || *text == '+')
    negative = *text++ == '-';
  double value = 0.0;
  for (; *text >= '0' && *text <= '9'; ++text)
    value = value * 10.0 + (*text - '0');
  if (*text == '.')
  {
    // Each digit weighs a tenth of the one before: "-1.25" gives 1 + 0.2 + 0.05, negated at the
    // end. Reading stops at the first other character, so "1e3" is 1.
    double weight = 0.1;
    for (++text; *text >= '0' && *text <= '9'; ++text, weight *= 0.1)
      value += (*text - '0') * weight;
  }
  return static_cast<float>(negative ? -value : value);
}

int ColorMaskBits(const char* text)
{
  int bits = 0;
  for (; *text != 0; ++text)
  {
    // Setting bit 0x20 turns an ASCII capital into its small letter, so "RGB" and "rgb" both give
    // 14.
    switch (*text | 0x20)
    {
    case 'r': bits += 8; break;
    case 'g': bits += 4; break;
    case 'b': bits += 2; break;
    case 'a': bits += 1; break;
    default: break;
    }
  }
  return bits;
}

int BlendOperationCode(const char* text)
{
  for (int i = 0; i < static_cast<int>(sizeof kBlendOperations / sizeof kBlendOperations[0]); ++i)
    if (strcasecmp(text, kBlendOperations[i]) == 0)
      return i;
  return -1;
}

void CountLineFeeds(ParseContext* context, const char* text, size_t length)
{
  for (size_t i = 0; i < length; ++i)
    if (text[i] == '\n')
      context->NextLine();
}
} // namespace Quillform
