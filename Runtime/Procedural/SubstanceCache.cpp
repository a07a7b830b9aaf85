/*
 * Stores generated outputs as one file each and brings them back as kit records keyed by texture
 * ID. Loading reads a file for each output that has a texture, hands the records to the system's
 * output table and reports their stored UIDs; saving later uses those UIDs to skip what came from
 * disk. Both end by writing back the folder's name list, from which failed files have been
 * removed. They share the material's flags: a stale cache is neither read nor written, and a
 * successful save marks the material so that it is not saved again.
 */
#include "Runtime/Procedural/SubstanceCache.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "Runtime/DownloadCache/CachingManager.h"
#include "Runtime/Files/Host/HostFolders.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Procedural/SubstanceMaterialData.h"
#include "Runtime/Procedural/SubstanceSystem.h"

namespace
{
constexpr size_t kRecordBytes = 16;
// Bytes in front of the pixels: 16 for the record and 4 for the data size, so 1000 bytes of pixels
// need 1020 on disk.
constexpr size_t kHeaderBytes = kRecordBytes + 4;

bool UsesCache(const SubstanceMaterialData& data)
{
  return data.m_LoadingBehavior == kSubstanceLoadingCached ||
         data.m_LoadingBehavior == kSubstanceLoadingNotGeneratedCached;
}

std::string FilePath(const std::string& folder, const SubstanceOutputInfo& output)
{
  return folder + "/" + GetOutputCacheFileName(output);
}

void RemoveName(std::vector<std::string>& names, const std::string& name)
{
  names.erase(std::remove(names.begin(), names.end(), name), names.end());
}

void DeletePath(const std::string& path)
{
  // The error_code overload reports a failed removal through its argument instead of throwing, and
  // a path that does not exist counts as no error. The result is dropped, so deletion is best
  // effort.
  std::error_code error;
  std::filesystem::remove_all(path, error);
}

// Writes the list back with the current time and touches the folder in the
// cache's index; deletes the folder when the list is empty.
void StoreFolderList(const std::string& folder, const std::vector<std::string>& names)
{
  if (names.empty())
  {
    DeletePath(folder);
    return;
  }
  const int64_t now = CurrentCacheTime();
  DownloadCache::WriteFolderInfo(folder, names, now);
  if (DownloadCache* cache = GetCachingManager().GetCurrentCache())
    cache->Touch(folder, now);
}

// Closes its handle at the end of the scope. The handle is null when opening failed, and Read and
// Write do not test for that, so check it first.
struct File
{
  explicit File(const std::string& path, const char* mode) : handle(std::fopen(path.c_str(), mode)) {}
  ~File()
  {
    if (handle != nullptr)
      std::fclose(handle);
  }
  bool Read(void* bytes, size_t size) { return std::fread(bytes, 1, size, handle) == size; }
  bool Write(const void* bytes, size_t size) { return std::fwrite(bytes, 1, size, handle) == size; }
  FILE* handle;
};

// Reads one output into `loaded`. Every read must be whole, and the stored
// size must be the one the record describes before anything is allocated.
bool ReadOutputCacheFile(const std::string& path, const SubstanceOutputInfo& output,
                         std::map<int, SubstanceTexture>& loaded)
{
  File file(path, "rb");
  if (file.handle == nullptr)
    return false;
  SubstanceTexture record{};
  uint32_t size = 0;
  // The tests run left to right, so the record and size are compared only once both were read
  // whole. The buffer pointer that came from disk is never followed: it is replaced by the
  // allocation below.
  if (!file.Read(&record, kRecordBytes) || !file.Read(&size, sizeof(size)) || record.level0Width == 0 ||
      record.level0Height == 0 ||
      size != GetOutputCacheDataSize(output, record.level0Width, record.level0Height, record.mipmapCount))
    return false;
  record.buffer = SubstanceAllocate(size);
  if (record.buffer == nullptr)
    return false;
  if (!file.Read(record.buffer, size))
  {
    SubstanceFree(record.buffer);
    return false;
  }
  // The table is touched only after the whole file was read, so a damaged file leaves an earlier
  // entry intact. When two outputs share a texture ID, the earlier block is freed and the later
  // one kept.
  SubstanceTexture& entry = loaded[output.textureInstanceID];
  SubstanceFree(entry.buffer);
  entry = record;
  return true;
}

bool WriteOutputCacheFile(const std::string& path, const SubstanceOutputInfo& output, const SubstanceTexture& record)
{
  std::error_code error;
  // An existing file is kept, and reported as written so that its name stays in the list, when the
  // output's upload state is baked or generated. In other states it is written anew.
  if (std::filesystem::exists(path, error) &&
      (output.uploadState == kSubstanceUploadBaked || output.uploadState == kSubstanceUploadGenerated))
    return true;
  const uint32_t size = GetOutputCacheDataSize(output, record.level0Width, record.level0Height, record.mipmapCount);
  DownloadCache* cache = GetCachingManager().GetCurrentCache();
  if (cache == nullptr || !cache->EnsureSpace(uint64_t(size) + kHeaderBytes))
    return false;
  // The inner scope closes the file, which flushes its buffered bytes, before the backup attribute
  // is set on the path.
  bool written = false;
  {
    File file(path, "wb");
    if (file.handle == nullptr)
      return false;
    written = file.Write(&record, kRecordBytes) && file.Write(&size, sizeof(size)) && file.Write(record.buffer, size);
  }
  SetFileExcludedFromBackup(path, true);
  return written;
}

std::vector<std::string> ReadFolderList(const std::string& folder)
{
  std::vector<std::string> names;
  int64_t time = 0;
  if (!DownloadCache::ReadFolderInfo(folder, &time, &names))
    names.clear();
  return names;
}
} // namespace

std::string GetSubstanceCacheFolderName(const SubstanceMaterialData& data)
{
  std::string name;
  const unsigned char* bytes = data.m_Hash.bytes();
  for (int i = 0; i < 16; ++i)
    name += std::to_string(int(bytes[i]));
  return name;
}

std::string GetSubstanceCacheFolder(const SubstanceMaterialData& data)
{
  DownloadCache* cache = GetCachingManager().GetCurrentCache();
  return cache != nullptr ? cache->GetFolder(GetSubstanceCacheFolderName(data), true) : std::string();
}

std::string GetOutputCacheFileName(const SubstanceOutputInfo& output)
{
  // A 32-bit UID has at most 10 digits, so with ".cache" and the terminator the name takes 17
  // characters at most.
  char name[24];
  std::snprintf(name, sizeof(name), "%u.cache", output.storedUID);
  return name;
}

uint32_t GetOutputCacheDataSize(const SubstanceOutputInfo& output, int width, int height, int mipmapCount)
{
  // For 4 x 4 pixels, 0 stands for three levels (4, 2 and 1 wide); at 4 bytes a pixel that is (16
  // + 4 + 1) * 4 = 84 bytes.
  const int levels = mipmapCount != 0 ? mipmapCount : CalculateMipMapCount(width, height, 1);
  return uint32_t(CalculateImageMipMapSize(width, height, output.textureFormat, levels));
}

bool LoadOutputsFromCache(SubstanceMaterialData& data, std::set<uint32_t>& loaded)
{
  if (!UsesCache(data) || (data.m_Flags & kSubstanceCacheStale) != 0)
    return false;
  const std::string folder = GetSubstanceCacheFolder(data);
  if (folder.empty())
    return false;
  std::vector<std::string> names = ReadFolderList(folder);
  if (names.empty())
    return false;
  // One bad file does not discard the others. With three outputs and one damaged file, two UIDs go
  // into the loaded set, the result is false, and the caller computes only the third.
  bool result = true;
  std::map<int, SubstanceTexture> outputs;
  for (const SubstanceOutputInfo& output : data.outputs)
  {
    if (output.textureInstanceID == 0)
      continue;
    const std::string path = FilePath(folder, output);
    if (ReadOutputCacheFile(path, output, outputs))
    {
      loaded.insert(output.storedUID);
      continue;
    }
    DeletePath(path);
    RemoveName(names, GetOutputCacheFileName(output));
    result = false;
  }
  // The table takes over the pixel blocks; without a system nobody would, so they are freed here.
  if (SubstanceSystem* system = GetSubstanceSystem())
    system->SetOutputTable(std::move(outputs));
  else
    for (auto& [textureID, output] : outputs)
      SubstanceFree(output.buffer);
  StoreFolderList(folder, names);
  return !names.empty() && result;
}

void SaveOutputsToCache(SubstanceMaterialData& data, const std::map<int, SubstanceTexture>& generated,
                        const std::set<uint32_t>& loaded)
{
  if (!UsesCache(data) || (data.m_Flags & (kSubstanceOutputsCached | kSubstanceCacheStale)) != 0)
    return;
  const std::string folder = GetSubstanceCacheFolder(data);
  if (folder.empty())
    return;
  std::vector<std::string> names = ReadFolderList(folder);
  for (const auto& [textureID, record] : generated)
  {
    // Generated records are keyed by texture ID while files are named by stored UID, so the output
    // info has to be found first.
    const auto output = std::find_if(data.outputs.begin(), data.outputs.end(),
                                     [&](const SubstanceOutputInfo& info) { return info.textureInstanceID == textureID; });
    if (output == data.outputs.end() || loaded.count(output->storedUID) != 0)
      continue;
    const std::string name = GetOutputCacheFileName(*output);
    if (WriteOutputCacheFile(FilePath(folder, *output), *output, record))
    {
      if (std::find(names.begin(), names.end(), name) == names.end())
        names.push_back(name);
    }
    else
    {
      // A failed write can leave a partial file. Removing both the file and its name keeps the
      // list from naming a file that is not whole.
      DeletePath(FilePath(folder, *output));
      RemoveName(names, name);
    }
  }
  StoreFolderList(folder, names);
  if (!names.empty())
    data.m_Flags |= kSubstanceOutputsCached;
}
