/*
 * Finds, opens and reads one precomputed GI file per call, named by hash and extension, and hands
 * the caller an object to own. The public readers each give ReadGIFile a small read step; it
 * builds the relative name, opens the file, wraps it in a stream and logs a failed read. Kit
 * records go through ReadKitRecord, while the two engine formats check their sizes against the
 * stream before they allocate texels or indices. Out pointers are nulled before the file is
 * opened, so a failed call leaves null.
 */
#include "Runtime/Lighting/GI/RadiosityDataFiles.h"

#include <functional>

#include "Runtime/Files/Paths/PathNameUtility.h"
#include "Runtime/Files/VFS/FileAccessor.h"
#include "Runtime/Files/VFS/FileSystem.h"
#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Lighting/GI/KyvexGeoStream.h"

namespace
{
// The blocks each kind is read with.
constexpr uint32_t kInputWorkspaceMask = 4;
constexpr uint32_t kSystemCoreMask = 0;
constexpr uint32_t kAlbedoWorkspaceMask = 1;
constexpr int kOpenFlags = 3;

std::string FullPath(const std::string& folder, const std::string& relative)
{
  FileSystem* fileSystem = GetFileSystem();
  const std::string joined = AppendPathComponent(folder, relative);
  // An absolute folder, or a missing file system, gets a plain slash join. Any other folder is
  // resolved by the file system from the joined path.
  if (fileSystem == nullptr || fileSystem->IsAbsoluteFilePath(folder.c_str()))
    return folder + "/" + relative;
  return fileSystem->ToAbsolute(joined.c_str());
}

bool OpenGIFile(const std::string& folder, const std::string& relative, FileAccessor& accessor)
{
  if (accessor.Open(FullPath(folder, relative).c_str(), kFileModeRead, kOpenFlags))
    return true;
  static const char kArchivePrefix[] = "archive:/";
  // sizeof counts the terminating zero, so one is taken off and the 9 characters of the prefix are
  // compared with the start of the folder only.
  if (folder.compare(0, sizeof(kArchivePrefix) - 1, kArchivePrefix) == 0)
  {
    // The accessor is closed after the failed attempt because the same one is opened again for the
    // second folder.
    accessor.Close();
    const std::string lightmaps =
        AppendPathComponent(RemoveLastPathComponent(RemoveLastPathComponent(folder)), "Lightmaps");
    if (accessor.Open(FullPath(lightmaps, relative).c_str(), kFileModeRead, kOpenFlags))
      return true;
  }
  ErrorString(FormatString("Failed opening GI file: '%s'.\n", relative.c_str()));
  return false;
}

// Opens the file of `hash` and `extension`, runs `read` over a stream of it
// (with the file's size) and reports a failed read.
bool ReadGIFile(const std::string& folder, const Hash128& hash, const char* extension,
                const std::function<bool(kgi::IStream&, uint64_t)>& read)
{
  const std::string relative = GIFileRelativeName(hash, extension);
  FileAccessor accessor;
  if (!OpenGIFile(folder, relative, accessor))
    return false;
  bool ok;
  {
    // The inner block ends the stream's life before the accessor it reads from is closed.
    KyvexGeoStream stream(accessor);
    ok = read(stream, accessor.Size());
  }
  accessor.Close();
  // Only the read is reported here; OpenGIFile has already logged a failed open, so each failure
  // gives one message.
  if (!ok)
    ErrorString(FormatString("Failed reading from: '%s'.\n", relative.c_str()));
  return ok;
}

// Adapts a kit reader to ReadGIFile. A null result from the reader is the failure signal, so a
// true return and a non-null out go together.
template<class Record>
bool ReadKitRecord(const std::string& folder, const Hash128& hash, const char* extension, Record*& out,
                   Record* (*reader)(kgi::IStream&, uint32_t, uint64_t), uint32_t mask)
{
  out = nullptr;
  return ReadGIFile(folder, hash, extension, [&](kgi::IStream& stream, uint64_t size) {
    out = reader(stream, mask, size);
    return out != nullptr;
  });
}

// Reads a width and height.
bool ReadSizes(kgi::IStream& stream, int32_t& width, int32_t& height)
{
  return stream.Read(&width, sizeof(width), 1) == 1 && stream.Read(&height, sizeof(height), 1) == 1;
}

// Whether count elements of elementSize bytes fit the rest of the stream.
bool FitsInRest(kgi::IStream& stream, uint64_t streamSize, uint64_t count, uint64_t elementSize)
{
  // Dividing the rest avoids the overflow that count * elementSize could have, and testing the
  // position first keeps the unsigned subtraction from wrapping. With 108 bytes, 8 of them read,
  // 100 remain: 25 elements of 4 bytes fit and 26 do not. Bytes left over are accepted.
  const uint64_t position = stream.Tell();
  return position <= streamSize && count <= (streamSize - position) / elementSize;
}
} // namespace

std::string GIFileRelativeName(const Hash128& hash, const char* extension)
{
  const std::string text = Hash128ToString(hash);
  return AppendFileExtension(AppendPathComponent(text.substr(0, 2), text), extension);
}

bool ReadInputWorkspaceFile(const std::string& folder, const Hash128& hash, kgi::InputWorkspace*& out)
{
  return ReadKitRecord(folder, hash, "iws.neo", out, &kgi::ReadInputWorkspace, kInputWorkspaceMask);
}

bool ReadSystemCoreFile(const std::string& folder, const Hash128& hash, kgi::SystemCore*& out)
{
  return ReadKitRecord(folder, hash, "rsc.neo", out, &kgi::ReadSystemCore, kSystemCoreMask);
}

bool ReadAlbedoWorkspaceFile(const std::string& folder, const Hash128& hash, kgi::AlbedoWorkspace*& out)
{
  return ReadKitRecord(folder, hash, "taw", out, &kgi::ReadAlbedoWorkspace, kAlbedoWorkspaceMask);
}

bool ReadProbeSetFile(const std::string& folder, const Hash128& hash, kgi::ProbeSetCore*& out)
{
  return ReadKitRecord(folder, hash, "rpc.neo", out, &kgi::ReadProbeSetCore, kgi::kAllBlocks);
}

bool ReadVisibilityFile(const std::string& folder, const Hash128& hash, void*& out)
{
  out = nullptr;
  // Goes to ReadGIFile directly because this kit reader takes no block mask.
  return ReadGIFile(folder, hash, "vis", [&](kgi::IStream& stream, uint64_t size) {
    out = kgi::ReadVisibilityData(stream, size);
    return out != nullptr;
  });
}

bool ReadNormalTextureFile(const std::string& folder, const Hash128& hash, RadiosityNormalTexture*& out)
{
  out = nullptr;
  return ReadGIFile(folder, hash, "rnt", [&](kgi::IStream& stream, uint64_t size) {
    int32_t width = 0, height = 0;
    if (!ReadSizes(stream, width, height) || width < 0 || height < 0)
      return false;
    // Both sizes are below 2^31 and not negative here, so the 64-bit product cannot overflow.
    const uint64_t count = uint64_t(width) * uint64_t(height);
    if (!FitsInRest(stream, size, count, 4))
      return false;
    // Header and texels share one block: a 4 x 2 texture takes 8 + 32 = 40 bytes.
    auto* texture = static_cast<RadiosityNormalTexture*>(
        KYVEX_MALLOC_NULL(kMemGI, sizeof(RadiosityNormalTexture) + count * 4));
    if (texture == nullptr)
      return false;
    texture->width = width;
    texture->height = height;
    // A texture of no area skips the read and still succeeds, as a header without texels.
    if (count > 0 && stream.Read(texture->Texels(), 4, size_t(count)) != count)
    {
      FreeNormalTexture(texture);
      return false;
    }
    out = texture;
    return true;
  });
}

bool ReadChartMapFile(const std::string& folder, const Hash128& hash, ChartIndexMap*& out)
{
  out = nullptr;
  return ReadGIFile(folder, hash, "ecm", [&](kgi::IStream& stream, uint64_t size) {
    int32_t width = 0, height = 0;
    if (!ReadSizes(stream, width, height))
      return false;
    // A map of no area (either size 0 or below) holds no indices.
    const int64_t area = int64_t(width) * int64_t(height);
    const uint64_t count = area > 0 ? uint64_t(area) : 0;
    if (!FitsInRest(stream, size, count, 4))
      return false;
    ChartIndexMap* map = KYVEX_NEW(ChartIndexMap, kMemGI)();
    // The sizes are kept as read even for an empty map, whose indices stay null.
    map->width = width;
    map->height = height;
    if (count > 0)
    {
      map->indices = static_cast<int32_t*>(KYVEX_MALLOC_NULL(kMemGI, count * 4));
      // Either failure frees the map along with any index block it already has, and out is still
      // null.
      if (map->indices == nullptr || stream.Read(map->indices, 4, size_t(count)) != count)
      {
        FreeChartIndexMap(map);
        return false;
      }
    }
    out = map;
    return true;
  });
}

// One free covers the texels too, since they lie in the same block.
void FreeNormalTexture(RadiosityNormalTexture* texture) { KYVEX_FREE(kMemGI, texture); }

void FreeChartIndexMap(ChartIndexMap* map)
{
  if (map == nullptr)
    return;
  // The indices go first because the map holds the pointer to them.
  KYVEX_FREE(kMemGI, map->indices);
  KYVEX_DELETE(map, kMemGI);
}
