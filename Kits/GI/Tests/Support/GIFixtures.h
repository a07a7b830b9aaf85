#pragma once
// Test support of the GI kit: streams over memory and over files, record
// makers, and the writer of a scene's GI files (the layout the engine reads:
// <folder>/<first two digits>/<32 hex digits>.<kind>[.neo]) with the
// engine's own normal-texture and chart-map formats beside the kit's.
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "Kits/GI/Records.h"
#include "Kits/GI/Stream.h"

namespace kgi::fixtures
{
class MemoryStream : public IStream
{
public:
  MemoryStream() = default;
  explicit MemoryStream(std::vector<uint8_t> bytes) : bytes(std::move(bytes)) {}
  size_t Write(const void* source, size_t elementSize, size_t count) override;
  size_t Read(void* destination, size_t elementSize, size_t count) override;
  uint64_t Tell() override { return position; }
  bool Seek(uint64_t to) override
  {
    position = to;
    return true;
  }
  bool IsEof() override { return false; }
  bool IsOk() override { return ok; }

  std::vector<uint8_t> bytes;
  uint64_t position = 0;
  bool ok = true;
};

// Guid <-> the 16 bytes a hash file name is made of (memory order).
Guid GuidFromText(const char* hex32);
std::string GuidText(const Guid& guid);

struct SystemFixture
{
  Guid system;                 // the kit GUID (the first 16 bytes of the core)
  int32_t outputWidth = 8;
  int32_t outputHeight = 8;
  bool directional = false;
  std::vector<AlbedoInstance> instances; // the albedo workspace's table
  uint8_t normal[4] = {128, 128, 255, 255}; // every normal-texture texel
  int32_t chart = 0;                        // every chart-map index
};

struct ProbeSetFixture
{
  Guid probeSet;
  int32_t probeCount = 1;
};

// Records in kit memory (free with the kit's Free*). Blocks the kit does
// not read hold a few filler bytes, so that skipping has something to skip.
InputWorkspace* MakeInputWorkspace(const Guid& system);
SystemCore* MakeSystemCore(const SystemFixture& fixture);
AlbedoWorkspace* MakeAlbedoWorkspace(const SystemFixture& fixture);
ProbeSetCore* MakeProbeSetCore(const ProbeSetFixture& fixture);

// Whole files as bytes.
std::vector<uint8_t> InputWorkspaceBytes(const Guid& system);
std::vector<uint8_t> SystemCoreBytes(const SystemFixture& fixture);
std::vector<uint8_t> AlbedoWorkspaceBytes(const SystemFixture& fixture);
std::vector<uint8_t> ProbeSetCoreBytes(const ProbeSetFixture& fixture);
std::vector<uint8_t> VisibilityBytes(int32_t length);
std::vector<uint8_t> NormalTextureBytes(int32_t width, int32_t height, const uint8_t texel[4]);
std::vector<uint8_t> ChartMapBytes(int32_t width, int32_t height, int32_t chart);

// <folder>/<2 digits>/<hash>.<extension> (folders made as needed).
std::string GIFilePath(const std::string& folder, const Guid& hash, const std::string& extension);
bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes);
// The six files of a system under its data hash; the probe-set core file.
bool WriteSystemFiles(const std::string& folder, const Guid& dataHash, const SystemFixture& fixture);
bool WriteProbeSetFile(const std::string& folder, const Guid& dataHash, const ProbeSetFixture& fixture);

// Test allocator: counts, records the largest request and fails the
// allocations whose name is `failWhat` (all of them when empty and
// failAll is set). Thread-safe, as the kit asks of its allocator: the
// counts change under `lock` (read them once the kit is idle).
class RecordingAllocator : public IAllocator
{
public:
  void* Allocate(size_t size, size_t alignment, const char* what) override;
  void Free(void* block) override;

  std::string failWhat;
  bool failAll = false;
  size_t largest = 0;
  int live = 0;
  std::mutex lock;
};
} // namespace kgi::fixtures
