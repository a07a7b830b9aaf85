/*
 * Reads and writes the record kinds through one shared container routine. A ContainerKind holds
 * what differs between them, so the public readers and writers only pick a kind and a record type.
 * A read goes from ReadRecord through ReadContainer to ReadBlock, which checks each length against
 * the stream before allocating. On failure ReadContainer frees the blocks and ReadRecord then
 * frees the record. Visibility data bypasses the container and is handled as a plain length and
 * buffer.
 */
#include "Kits/GI/Records.h"

#include <cstring>

namespace kgi
{
namespace
{
constexpr size_t kBlockAlignment = 16;

// How one record kind lies in its file.
struct ContainerKind
{
  uint32_t version;
  size_t headerSize;
  int blockCount;
  const uint32_t* maskBits; // per block; 0: always loaded
};

// Entry i belongs to blocks[i], so each table needs as many entries as its record's kBlockCount.
constexpr uint32_t kInputWorkspaceBits[] = {0, 1, 2, 4, 8, 16};
constexpr uint32_t kSystemCoreBits[] = {0, 1, 2};
constexpr uint32_t kAlbedoWorkspaceBits[] = {0, 1};
// The bits do not follow block order here: mask 2 loads blocks[2] and mask 8 loads blocks[1]. No
// entry is 0, so a mask of 0 loads no block data at all.
constexpr uint32_t kProbeSetCoreBits[] = {1, 8, 2, 4, 16};

constexpr ContainerKind kInputWorkspaceKind{InputWorkspace::kVersion, sizeof(InputWorkspaceHeader),
                                            InputWorkspace::kBlockCount, kInputWorkspaceBits};
constexpr ContainerKind kSystemCoreKind{SystemCore::kVersion, sizeof(SystemCoreHeader), SystemCore::kBlockCount,
                                        kSystemCoreBits};
constexpr ContainerKind kAlbedoWorkspaceKind{AlbedoWorkspace::kVersion, sizeof(AlbedoWorkspaceHeader),
                                             AlbedoWorkspace::kBlockCount, kAlbedoWorkspaceBits};
constexpr ContainerKind kProbeSetCoreKind{ProbeSetCore::kVersion, sizeof(ProbeSetCoreHeader),
                                          ProbeSetCore::kBlockCount, kProbeSetCoreBits};

template<class T>
bool ReadValue(IStream& stream, T& value)
{
  return stream.Read(&value, sizeof(T), 1) == 1;
}

template<class T>
void WriteValue(IStream& stream, const T& value)
{
  // The result of the write is not looked at here; the writers ask IsOk once at the end.
  stream.Write(&value, sizeof(T), 1);
}

// Whether `length` more bytes lie in the stream after its position.
bool FitsInStream(IStream& stream, int64_t length, uint64_t streamSize)
{
  const uint64_t position = stream.Tell();
  // Subtracting the position cannot wrap once position <= streamSize holds, whereas adding it to
  // the length could. With 100 bytes in the stream and the position at 90, a length of 10 passes
  // and 11 fails.
  return length >= 0 && position <= streamSize && uint64_t(length) <= streamSize - position;
}

void FreeBlocks(DataBlock* blocks, int count)
{
  for (int i = 0; i < count; ++i)
  {
    Free(blocks[i].data);
    blocks[i].data = nullptr;
  }
}

bool ReadBlock(IStream& stream, DataBlock& block, bool load, uint64_t streamSize)
{
  if (!ReadValue(stream, block.firstTag) || !ReadValue(stream, block.secondTag) || !ReadValue(stream, block.length))
    return false;
  if (!FitsInStream(stream, block.length, streamSize))
    return false;
  // The tags and length are already in the record, so a skipped block (length above 0, null data)
  // can be told from an empty one.
  if (!load)
    return stream.Seek(stream.Tell() + uint64_t(block.length));
  if (block.length == 0)
    return true;
  block.data = Allocate(size_t(block.length), kBlockAlignment, "DataBlock");
  if (block.data == nullptr)
    return false;
  // After a short read the buffer stays in block.data, where ReadContainer's cleanup finds and
  // frees it.
  return stream.Read(block.data, 1, size_t(block.length)) == size_t(block.length);
}

bool ReadContainer(IStream& stream, const ContainerKind& kind, uint32_t mask, uint64_t streamSize, void* header,
                   DataBlock* blocks)
{
  uint32_t magic = 0, version = 0;
  if (!ReadValue(stream, magic) || !ReadValue(stream, version) || magic != kContainerMagic ||
      version != kind.version)
    return false;
  // The bytes land straight in the header struct, so its field order and sizes are the file
  // layout.
  if (stream.Read(header, 1, kind.headerSize) != kind.headerSize)
    return false;
  bool ok = true;
  for (int i = 0; i < kind.blockCount && ok; ++i)
  {
    const bool load = kind.maskBits[i] == 0 || (mask & kind.maskBits[i]) != 0;
    ok = ReadBlock(stream, blocks[i], load, streamSize);
  }
  if (ok && stream.IsOk())
    return true;
  // Goes over all blocks, including those the loop did not reach, so a record must start with null
  // data pointers.
  FreeBlocks(blocks, kind.blockCount);
  return false;
}

template<class Record>
Record* ReadRecord(IStream& stream, const ContainerKind& kind, uint32_t mask, uint64_t streamSize, const char* what)
{
  Record* record = New<Record>(what);
  if (record == nullptr)
    return nullptr;
  if (!ReadContainer(stream, kind, mask, streamSize, &record->header, record->blocks))
  {
    // The blocks are already freed by ReadContainer, so only the record itself is left.
    Delete(record);
    return nullptr;
  }
  return record;
}

template<class Record>
void FreeRecord(Record* record)
{
  // Null is accepted, so the result of a failed read can be passed to the Free functions.
  if (record == nullptr)
    return;
  FreeBlocks(record->blocks, Record::kBlockCount);
  Delete(record);
}

bool WriteContainer(IStream& stream, const ContainerKind& kind, const void* header, const DataBlock* blocks)
{
  WriteValue(stream, kContainerMagic);
  WriteValue(stream, kind.version);
  stream.Write(header, 1, kind.headerSize);
  for (int i = 0; i < kind.blockCount; ++i)
  {
    const DataBlock& block = blocks[i];
    // A record read with a partial mask fails here if a skipped block had bytes: a system core
    // read with mask 0 and a non-empty blocks[1] cannot be written back. By then the magic,
    // version, header and earlier blocks are already in the stream, so a false result can leave
    // partial output behind.
    if (block.length < 0 || (block.length > 0 && block.data == nullptr))
      return false;
    WriteValue(stream, block.firstTag);
    WriteValue(stream, block.secondTag);
    WriteValue(stream, block.length);
    if (block.length > 0)
      stream.Write(block.data, 1, size_t(block.length));
  }
  return stream.IsOk();
}
} // namespace

InputWorkspace* ReadInputWorkspace(IStream& stream, uint32_t blockMask, uint64_t streamSize)
{
  return ReadRecord<InputWorkspace>(stream, kInputWorkspaceKind, blockMask, streamSize, "InputWorkspace");
}

SystemCore* ReadSystemCore(IStream& stream, uint32_t blockMask, uint64_t streamSize)
{
  return ReadRecord<SystemCore>(stream, kSystemCoreKind, blockMask, streamSize, "SystemCore");
}

AlbedoWorkspace* ReadAlbedoWorkspace(IStream& stream, uint32_t blockMask, uint64_t streamSize)
{
  return ReadRecord<AlbedoWorkspace>(stream, kAlbedoWorkspaceKind, blockMask, streamSize, "AlbedoWorkspace");
}

ProbeSetCore* ReadProbeSetCore(IStream& stream, uint32_t blockMask, uint64_t streamSize)
{
  return ReadRecord<ProbeSetCore>(stream, kProbeSetCoreKind, blockMask, streamSize, "ProbeSetCore");
}

void* ReadVisibilityData(IStream& stream, uint64_t streamSize)
{
  int32_t length = 0;
  if (!ReadValue(stream, length) || !FitsInStream(stream, length, streamSize))
    return nullptr;
  // An empty visibility still needs a buffer to stand for it.
  void* data = Allocate(length == 0 ? kBlockAlignment : size_t(length), kBlockAlignment, "VisibilityData");
  if (data == nullptr)
    return nullptr;
  // Reads by length, not by buffer size: for length 0 nothing is read and the placeholder's 16
  // bytes stay unfilled.
  if (stream.Read(data, 1, size_t(length)) != size_t(length) || !stream.IsOk())
  {
    Free(data);
    return nullptr;
  }
  return data;
}

void FreeInputWorkspace(InputWorkspace* record) { FreeRecord(record); }
void FreeSystemCore(SystemCore* record) { FreeRecord(record); }
void FreeAlbedoWorkspace(AlbedoWorkspace* record) { FreeRecord(record); }
void FreeProbeSetCore(ProbeSetCore* record) { FreeRecord(record); }
void FreeVisibilityData(void* data) { Free(data); }

bool WriteInputWorkspace(IStream& stream, const InputWorkspace& record)
{
  return WriteContainer(stream, kInputWorkspaceKind, &record.header, record.blocks);
}

bool WriteSystemCore(IStream& stream, const SystemCore& record)
{
  return WriteContainer(stream, kSystemCoreKind, &record.header, record.blocks);
}

bool WriteAlbedoWorkspace(IStream& stream, const AlbedoWorkspace& record)
{
  return WriteContainer(stream, kAlbedoWorkspaceKind, &record.header, record.blocks);
}

bool WriteProbeSetCore(IStream& stream, const ProbeSetCore& record)
{
  return WriteContainer(stream, kProbeSetCoreKind, &record.header, record.blocks);
}

bool WriteVisibilityData(IStream& stream, const void* bytes, int32_t length)
{
  if (length < 0 || (length > 0 && bytes == nullptr))
    return false;
  // Length 0 writes just these four bytes, which ReadVisibilityData turns back into a non-null
  // placeholder buffer.
  WriteValue(stream, length);
  if (length > 0)
    stream.Write(bytes, 1, size_t(length));
  return stream.IsOk();
}

void* AllocateBlockData(int32_t length)
{
  // Same allocator and alignment as ReadBlock, so FreeBlocks can release the buffer along with its
  // record. A negative length also gives null.
  return length > 0 ? Allocate(size_t(length), kBlockAlignment, "DataBlock") : nullptr;
}
} // namespace kgi
