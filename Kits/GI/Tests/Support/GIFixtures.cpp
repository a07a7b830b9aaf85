/*
 * Makes test records and files and supplies the stream and allocator the tests watch the kit with.
 * The Make* functions fill records in kit memory; the *Bytes functions pass them through the kit's
 * own writers into a MemoryStream and free them, so the bytes follow the layout the readers
 * expect. WriteSystemFiles and WriteProbeSetFile put those bytes on disk under the path GIFilePath
 * builds from the data hash.
 */
#include "Kits/GI/Tests/Support/GIFixtures.h"

#include <sys/stat.h>

#include <algorithm>
#include <mutex>
#include <cstring>

namespace kgi::fixtures
{
size_t MemoryStream::Write(const void* source, size_t elementSize, size_t count)
{
  const size_t n = elementSize * count;
  // Grows only when the write passes the end; after a Seek back, bytes are overwritten in place.
  if (bytes.size() < position + n)
    bytes.resize(position + n);
  std::memcpy(bytes.data() + position, source, n);
  position += n;
  return count;
}

size_t MemoryStream::Read(void* destination, size_t elementSize, size_t count)
{
  const size_t n = elementSize * count;
  // A read is all or nothing: with 10 bytes, position 8 and 4 wanted, 12 > 10, so nothing is
  // copied, the position stays at 8 and ok is cleared for good.
  if (position + n > bytes.size())
  {
    ok = false;
    return 0;
  }
  std::memcpy(destination, bytes.data() + position, n);
  position += n;
  return count;
}

Guid GuidFromText(const char* hex32)
{
  uint8_t bytes[16] = {};
  // Takes digit pairs in memory order and stops at the terminator, leaving the remaining bytes 0:
  // "0a1b" gives 0x0a, 0x1b and fourteen zeros.
  for (int i = 0; i < 16 && hex32[2 * i] && hex32[2 * i + 1]; ++i)
  {
    char pair[3] = {hex32[2 * i], hex32[2 * i + 1], 0};
    bytes[i] = uint8_t(std::strtoul(pair, nullptr, 16));
  }
  Guid guid;
  std::memcpy(&guid, bytes, 16);
  return guid;
}

std::string GuidText(const Guid& guid)
{
  uint8_t bytes[16];
  std::memcpy(bytes, &guid, 16);
  static const char kDigits[] = "0123456789abcdef";
  std::string text;
  for (uint8_t byte : bytes)
  {
    // High digit first, so GuidFromText reads the text back to the same GUID.
    text += kDigits[byte >> 4];
    text += kDigits[byte & 15];
  }
  return text;
}

namespace
{
// Fills one block with the given contents, or with the byte 0xA0 + tag that tests recognise it by
// (tag 1 gives 0xA1). If the allocation fails, the tags and length are set but data stays null.
void FillBlock(DataBlock& block, uint16_t tag, int32_t length, const void* contents = nullptr)
{
  block.firstTag = tag;
  block.secondTag = uint16_t(tag + 0x100);
  block.length = length;
  block.data = AllocateBlockData(length);
  if (block.data == nullptr)
    return;
  if (contents)
    std::memcpy(block.data, contents, size_t(length));
  else
    std::memset(block.data, 0xA0 + tag, size_t(length));
}

// Fills blocks from index first on with lengths 8, 12, 16 and so on. The lengths differ, so a
// reader that skips by the wrong one lands off the next block.
template<class Record>
void FillFillerBlocks(Record& record, int first)
{
  for (int i = first; i < Record::kBlockCount; ++i)
    FillBlock(record.blocks[i], uint16_t(i + 1), 8 + 4 * i);
}

// Takes over the record: it is written, then released, and must not be used by the caller
// afterwards.
template<class Record, class Writer, class Freer>
std::vector<uint8_t> Bytes(Record* record, Writer write, Freer release)
{
  MemoryStream stream;
  write(stream, *record);
  release(record);
  return stream.bytes;
}

// Copies the value's bytes as they lie in memory, hence in host byte order and without padding
// between values.
template<class T>
void Append(std::vector<uint8_t>& bytes, const T& value)
{
  const uint8_t* p = reinterpret_cast<const uint8_t*>(&value);
  bytes.insert(bytes.end(), p, p + sizeof(T));
}
} // namespace

InputWorkspace* MakeInputWorkspace(const Guid& system)
{
  InputWorkspace* record = New<InputWorkspace>("fixture");
  record->header.system = system;
  FillFillerBlocks(*record, 0);
  return record;
}

SystemCore* MakeSystemCore(const SystemFixture& fixture)
{
  SystemCore* record = New<SystemCore>("fixture");
  record->header.system = fixture.system;
  record->header.outputWidth = fixture.outputWidth;
  record->header.outputHeight = fixture.outputHeight;
  record->header.flags = fixture.directional ? kSystemCoreDirectional : 0;
  FillFillerBlocks(*record, 0);
  return record;
}

AlbedoWorkspace* MakeAlbedoWorkspace(const SystemFixture& fixture)
{
  AlbedoWorkspace* record = New<AlbedoWorkspace>("fixture");
  // The albedo grid has half the output's size each way: an 8 x 8 output gives 4 x 4 texels.
  record->header.width = fixture.outputWidth / 2;
  record->header.height = fixture.outputHeight / 2;
  record->header.instanceCount = int32_t(fixture.instances.size());
  FillBlock(record->blocks[0], 1, int32_t(fixture.instances.size() * sizeof(AlbedoInstance)),
            fixture.instances.data());
  // Starts at 1 because blocks[0] already holds the instance table; starting at 0 would replace
  // that block and leak it.
  FillFillerBlocks(*record, 1);
  return record;
}

ProbeSetCore* MakeProbeSetCore(const ProbeSetFixture& fixture)
{
  ProbeSetCore* record = New<ProbeSetCore>("fixture");
  record->header.probeSet = fixture.probeSet;
  record->header.probeCount = fixture.probeCount;
  FillFillerBlocks(*record, 0);
  return record;
}

std::vector<uint8_t> InputWorkspaceBytes(const Guid& system)
{
  return Bytes(MakeInputWorkspace(system), WriteInputWorkspace, FreeInputWorkspace);
}

std::vector<uint8_t> SystemCoreBytes(const SystemFixture& fixture)
{
  return Bytes(MakeSystemCore(fixture), WriteSystemCore, FreeSystemCore);
}

std::vector<uint8_t> AlbedoWorkspaceBytes(const SystemFixture& fixture)
{
  return Bytes(MakeAlbedoWorkspace(fixture), WriteAlbedoWorkspace, FreeAlbedoWorkspace);
}

std::vector<uint8_t> ProbeSetCoreBytes(const ProbeSetFixture& fixture)
{
  return Bytes(MakeProbeSetCore(fixture), WriteProbeSetCore, FreeProbeSetCore);
}

std::vector<uint8_t> VisibilityBytes(int32_t length)
{
  // A negative length makes an empty buffer instead of wrapping to a huge size, while the writer
  // still gets the length as given.
  std::vector<uint8_t> filler(size_t(std::max(length, 0)), 0x5A);
  MemoryStream stream;
  WriteVisibilityData(stream, filler.data(), length);
  return stream.bytes;
}

std::vector<uint8_t> NormalTextureBytes(int32_t width, int32_t height, const uint8_t texel[4])
{
  std::vector<uint8_t> bytes;
  Append(bytes, width);
  Append(bytes, height);
  // The product is taken in 64 bits so that large sizes do not overflow int. An 8 x 8 texture is 8
  // header bytes plus 256.
  for (int64_t i = 0; i < int64_t(width) * height; ++i)
    bytes.insert(bytes.end(), texel, texel + 4);
  return bytes;
}

std::vector<uint8_t> ChartMapBytes(int32_t width, int32_t height, int32_t chart)
{
  std::vector<uint8_t> bytes;
  Append(bytes, width);
  Append(bytes, height);
  for (int64_t i = 0; i < int64_t(width) * height; ++i)
    Append(bytes, chart);
  return bytes;
}

std::string GIFilePath(const std::string& folder, const Guid& hash, const std::string& extension)
{
  // For folder "/a/b" and a hash starting with 3f, this makes /a, /a/b and /a/b/3f. The search
  // starts at index 1 to pass over a leading slash, and mkdir's failure on a folder that exists is
  // ignored.
  const std::string name = GuidText(hash);
  const std::string subfolder = folder + "/" + name.substr(0, 2);
  // Each level of the folder, so that a fresh scene folder works too.
  for (size_t slash = subfolder.find('/', 1); ; slash = subfolder.find('/', slash + 1))
  {
    ::mkdir(subfolder.substr(0, slash).c_str(), 0755);
    if (slash == std::string::npos)
      break;
  }
  return subfolder + "/" + name + "." + extension;
}

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr)
    return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // fclose stands first so that the file is closed even after a short write; its own failure, such
  // as a failed flush, also counts.
  return std::fclose(file) == 0 && written;
}

bool WriteSystemFiles(const std::string& folder, const Guid& dataHash, const SystemFixture& fixture)
{
  // The files are named by the data hash, while the records inside carry the kit GUID. The chain
  // stops at the first failure and leaves the files already written.
  return WriteFile(GIFilePath(folder, dataHash, "iws.neo"), InputWorkspaceBytes(fixture.system)) &&
         WriteFile(GIFilePath(folder, dataHash, "vis"), VisibilityBytes(24)) &&
         WriteFile(GIFilePath(folder, dataHash, "rsc.neo"), SystemCoreBytes(fixture)) &&
         WriteFile(GIFilePath(folder, dataHash, "taw"), AlbedoWorkspaceBytes(fixture)) &&
         WriteFile(GIFilePath(folder, dataHash, "rnt"),
                   NormalTextureBytes(fixture.outputWidth, fixture.outputHeight, fixture.normal)) &&
         WriteFile(GIFilePath(folder, dataHash, "ecm"),
                   ChartMapBytes(fixture.outputWidth, fixture.outputHeight, fixture.chart));
}

bool WriteProbeSetFile(const std::string& folder, const Guid& dataHash, const ProbeSetFixture& fixture)
{
  return WriteFile(GIFilePath(folder, dataHash, "rpc.neo"), ProbeSetCoreBytes(fixture));
}

void* RecordingAllocator::Allocate(size_t size, size_t alignment, const char* what)
{
  std::lock_guard<std::mutex> hold(lock);
  // Recorded before the failure check, so a refused request counts towards the largest too.
  largest = std::max(largest, size);
  if (failAll || (!failWhat.empty() && failWhat == what))
    return nullptr;
  void* block = CHeapAllocator().Allocate(size, alignment, what);
  if (block)
    ++live;
  return block;
}

void RecordingAllocator::Free(void* block)
{
  // Null returns before the count, which would otherwise drop below the number of live blocks.
  if (block == nullptr)
    return;
  std::lock_guard<std::mutex> hold(lock);
  --live;
  CHeapAllocator().Free(block);
}
} // namespace kgi::fixtures
