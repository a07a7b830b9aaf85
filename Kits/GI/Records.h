#pragma once
// The kit's precomputed data records and their container format: the input
// workspace, the system core, the albedo workspace and the probe-set core
// (one file each), and the visibility data.
//
// Container (little-endian, no conversion on read): magic 0xAD105174; the
// kind's version; the kind's fixed header, stored as it lies in memory; then
// the kind's blocks, each {first tag (2 bytes), second tag (2 bytes), length
// (4 bytes, signed), length data bytes}. Block data sits in a 16-byte-aligned
// buffer of exactly its length (none for length 0). A read keeps the kind's
// always-loaded blocks and those whose bit is set in the mask; the others
// keep their tags and length and are passed over with a seek.
//
// Sizes are checked before anything is allocated: a negative length, or one
// that runs past `streamSize` (the bytes the stream holds), fails the read.
// A failed read frees everything it allocated and answers null.
//
// Visibility data: a 4-byte signed length, then that many bytes, kept in one
// 16-byte-aligned buffer.
//
// Ownership: a record from a reader is freed with the matching Free*, which
// frees its blocks and then the record (kit allocator).
#include <cstdint>

#include "Kits/GI/Stream.h"
#include "Kits/GI/Types.h"

namespace kgi
{
constexpr uint32_t kContainerMagic = 0xAD105174u;

struct DataBlock
{
  uint16_t firstTag = 0;
  uint16_t secondTag = 0;
  int32_t length = 0;     // bytes
  void* data = nullptr;   // null when skipped or empty
};

// Input workspace: the system's geometry as the solver sees it.
struct InputWorkspaceHeader
{
  Guid system;
};
static_assert(sizeof(InputWorkspaceHeader) == 16);
struct InputWorkspace
{
  static constexpr uint32_t kVersion = 15;
  static constexpr int kBlockCount = 6;
  InputWorkspaceHeader header;
  DataBlock blocks[kBlockCount];
};

// System core flags.
constexpr uint32_t kSystemCoreDirectional = 1; // the system has a directional output (index 1)

// System core: the system's output size and solver data.
struct SystemCoreHeader
{
  Guid system;              // the system's GUID under which the kit knows it
  int32_t outputWidth = 0;  // texels, >= 0
  int32_t outputHeight = 0; // texels, >= 0
  uint32_t flags = 0;       // kSystemCore*
  uint32_t reserved[5] = {};
};
static_assert(sizeof(SystemCoreHeader) == 48);
struct SystemCore
{
  static constexpr uint32_t kVersion = 32;
  static constexpr int kBlockCount = 3;
  SystemCoreHeader header;
  DataBlock blocks[kBlockCount];
};

// Albedo workspace: where each renderer instance lies in the system's albedo
// texture. Block 1 is the instance table, instanceCount AlbedoInstance records.
struct AlbedoWorkspaceHeader
{
  int32_t width = 0;  // albedo texels
  int32_t height = 0;
  int32_t instanceCount = 0;
  int32_t reserved = 0;
};
static_assert(sizeof(AlbedoWorkspaceHeader) == 16);
struct AlbedoInstance
{
  Guid instance;  // the renderer instance's hash
  int32_t x, y, width, height; // its rectangle of albedo texels
};
static_assert(sizeof(AlbedoInstance) == 32);
struct AlbedoWorkspace
{
  static constexpr uint32_t kVersion = 3;
  static constexpr int kBlockCount = 2;
  AlbedoWorkspaceHeader header;
  DataBlock blocks[kBlockCount];
};

// Probe-set core.
struct ProbeSetCoreHeader
{
  Guid probeSet;
  int32_t probeCount = 0; // >= 0
  uint32_t reserved[27] = {};
};
static_assert(sizeof(ProbeSetCoreHeader) == 128);
struct ProbeSetCore
{
  static constexpr uint32_t kVersion = 27;
  static constexpr int kBlockCount = 5;
  ProbeSetCoreHeader header;
  DataBlock blocks[kBlockCount];
};

// Block mask bits (a block not listed is always loaded).
// Input workspace blocks 2..6: 1, 2, 4, 8, 16. System core blocks 2, 3: 1, 2.
// Albedo workspace block 2: 1. Probe-set core blocks 1..5: 1, 8, 2, 4, 16.
constexpr uint32_t kAllBlocks = 0xFFFFFFFFu;

InputWorkspace* ReadInputWorkspace(IStream& stream, uint32_t blockMask, uint64_t streamSize);
SystemCore* ReadSystemCore(IStream& stream, uint32_t blockMask, uint64_t streamSize);
AlbedoWorkspace* ReadAlbedoWorkspace(IStream& stream, uint32_t blockMask, uint64_t streamSize);
ProbeSetCore* ReadProbeSetCore(IStream& stream, uint32_t blockMask, uint64_t streamSize);
void* ReadVisibilityData(IStream& stream, uint64_t streamSize);

void FreeInputWorkspace(InputWorkspace* record);
void FreeSystemCore(SystemCore* record);
void FreeAlbedoWorkspace(AlbedoWorkspace* record);
void FreeProbeSetCore(ProbeSetCore* record);
void FreeVisibilityData(void* data);

// Writers: every block's data (length bytes) must be present. True when the
// stream is still ok afterwards.
bool WriteInputWorkspace(IStream& stream, const InputWorkspace& record);
bool WriteSystemCore(IStream& stream, const SystemCore& record);
bool WriteAlbedoWorkspace(IStream& stream, const AlbedoWorkspace& record);
bool WriteProbeSetCore(IStream& stream, const ProbeSetCore& record);
bool WriteVisibilityData(IStream& stream, const void* bytes, int32_t length);

// Block data owned by the kit allocator (16-byte aligned), for records a
// host builds itself; null for length 0 or a failed allocation.
void* AllocateBlockData(int32_t length);
} // namespace kgi
