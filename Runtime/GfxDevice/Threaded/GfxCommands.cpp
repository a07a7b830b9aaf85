/*
 * Encodes the variable tails of stream commands and answers questions about command IDs.
 * WriteGfxDataBlock takes a block's form from ChooseGfxDataBlockForm; the reading side must reach
 * the same choice from matching arguments, since the block itself carries no form tag.
 */
#include "Runtime/GfxDevice/Threaded/GfxCommands.h"

namespace
{
// The bytes at the write position, padded with zeros to a multiple of 4.
void WritePadded(CrossThreadStreamBuffer& stream, const void* data, uint32_t size)
{
  uint8_t* destination = static_cast<uint8_t*>(stream.GetWritePointer(size, 4));
  std::memcpy(destination, data, size);
  // The outer modulo turns a full 4 into 0: size 6 gets two zero bytes, size 8 none.
  std::memset(destination + size, 0, (4 - size % 4) % 4);
}
} // namespace

bool IsGfxCommandIDReserved(uint32_t id)
{
  if (id < kFirstGfxCommandID || id > kLastGfxCommandID)
    return true;
  // These runs and the single IDs below are the gaps in the command table; a command added at one
  // must leave this list.
  const bool inReservedRun = (id >= 10111 && id <= 10116) || (id >= 10122 && id <= 10130);
  return inReservedRun || id == 10002 || id == 10072 || id == 10093 || id == 10151 || id == 10152;
}

const char* GetGfxCommandName(uint32_t id)
{
  switch (id)
  {
#define KYVEX_GFX_COMMAND_NAME(id, name, ...) \
  case id: return "kGfxCmd_" #name;
    KYVEX_GFX_COMMANDS(KYVEX_GFX_COMMAND_NAME)
#undef KYVEX_GFX_COMMAND_NAME
  default: return nullptr;
  }
}

GfxDataBlockForm ChooseGfxDataBlockForm(const CrossThreadStreamBuffer& stream, uint32_t size, bool byPointer,
                                        bool inDisplayList)
{
  if (byPointer)
    return kGfxDataByPointer;
  if (size > stream.GetMaxNonStreamingSize() && !inDisplayList)
    return kGfxDataStreamed;
  return kGfxDataInPlace;
}

void WriteGfxDataBlock(CrossThreadStreamBuffer& stream, const void* data, uint32_t size, bool byPointer,
                       bool recordingDisplayList)
{
  switch (ChooseGfxDataBlockForm(stream, size, byPointer, recordingDisplayList))
  {
  case kGfxDataByPointer: stream.WriteValue(data); return;
  case kGfxDataStreamed: stream.WriteStreamingData(data, size, 4, kGfxStreamChunkSize); return;
  case kGfxDataInPlace:
    // Publishes the command's items before space for the block is requested; the second commit
    // publishes the block, which EndGfxCommand does not do for kGfxPublishData.
    stream.CommitWrite();
    WritePadded(stream, data, size);
    stream.CommitWrite();
    return;
  }
}

void WriteGfxString(CrossThreadStreamBuffer& stream, const char* text)
{
  // Counts the closing zero: "abcd" gives 5, followed by three padding bytes.
  const int32_t count = static_cast<int32_t>(std::strlen(text)) + 1;
  stream.WriteValue(count);
  WritePadded(stream, text, count);
}

const char* ReadGfxString(CrossThreadStreamBuffer& stream)
{
  const int32_t count = stream.ReadValue<int32_t>();
  return static_cast<const char*>(stream.GetReadPointer(count, 4));
}
