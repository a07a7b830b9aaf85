#pragma once
// Fixtures of the realtime-GI tests: the file system and the texture
// classes set up once for the process, a device that takes uploads, and a
// test that runs in a temporary folder (the file system's current
// directory) with the messages it logged and printed recorded.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Kits/GI/Types.h"
#include "Runtime/Files/Memory/MemoryFileSystem.h"
#include "Runtime/Foundation/Hash/Hash128.h"
#include "Runtime/GfxDevice/Tests/TestGfxDevice.h"

// Counts the texture uploads it is asked for.
class GIDevice : public TestGfxDevice
{
public:
  void UploadTexture2D(TextureID, int, const uint8_t*, size_t, int, int, int, int, uint32_t, int) override
  {
    ++uploads2D;
  }
  void UploadTextureCube(TextureID, const uint8_t*, size_t, size_t, int, int, int, uint32_t, int) override
  {
    ++cubeUploads;
  }
  int uploads2D = 0, cubeUploads = 0;
};

class GITest : public ::testing::Test
{
protected:
  void SetUp() override;
  void TearDown() override;

  std::string Temp(const std::string& name) const { return m_Folder + "/" + name; }
  static std::vector<std::string> Logged();
  static std::string Printed();
  static void ClearRecords();

  GIDevice device;

private:
  std::string m_Folder;
  std::string m_PreviousDirectory;
};

Hash128 HashFromText(const char* hex32);
kgi::Guid GuidOf(const Hash128& hash);

// A memory file system that counts the reads at an offset it serves.
class CountingFileSystem : public MemoryFileSystem
{
public:
  explicit CountingFileSystem(const char* root) : MemoryFileSystem(root) {}
  bool ReadAt(FileEntry& entry, uint64_t position, uint64_t size, void* buffer, uint64_t* read) override
  {
    reads.push_back({position, size});
    return MemoryFileSystem::ReadAt(entry, position, size, buffer, read);
  }
  struct Read
  {
    uint64_t position, size;
    bool operator==(const Read& other) const { return position == other.position && size == other.size; }
  };
  std::vector<Read> reads;
};
