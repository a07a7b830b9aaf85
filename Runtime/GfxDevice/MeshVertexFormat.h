#pragma once
// The channel layout of vertex data, from which the device's vertex
// declarations are taken for any subset of its channels, optionally
// combined with a second layout (a mesh's additional vertex streams).
// Channels a geometry lacks are filled from the previous texture
// coordinate set or from the device's default streams. Meshes and all
// dynamic geometry share one MeshVertexFormat per distinct layout through
// the MeshVertexFormatManager, so equal layouts share one ID and one cache
// of declarations.
//
// Threading: main thread (the manager, the caches). Ownership: the manager
// owns its formats until clean-up; the declarations belong to the device
// (a format forgets its cache when it is asked on another device).
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class GfxDevice;
class VertexDeclaration;

// What a draw of a mesh needs: its index buffer, its vertex streams (and
// those of an additional-streams mesh, then default streams) and the
// declaration of the channels asked for.
struct MeshBuffers
{
  static constexpr int kMaxStreams = kMaxVertexStreams;
  IndexBuffer* indexBuffer = nullptr;
  VertexStreamSource streams[kMaxStreams];
  int32_t streamCount = 0;
  VertexDeclaration* declaration = nullptr;
};

using VertexChannelLayout = std::array<ChannelInfo, kVertexChannelCount>;

// Channels that may read another texture coordinate set (0x78).
constexpr uint32_t kTexCoordChannelMask = 0x78;

class MeshVertexFormat
{
public:
  // A format outside the manager has ID 0 (device-side code makes its own).
  explicit MeshVertexFormat(const ChannelInfo (&channels)[kVertexChannelCount], int id = 0,
                            bool useRealDevice = false);

  // The declaration for the requested channels, with the second layout's
  // channels (which win) in streams after this layout's; cached per
  // (mask, second format ID).
  VertexDeclaration* GetVertexDeclaration(GfxDevice& device, uint32_t channelMask,
                                          const MeshVertexFormat* second = nullptr) const;
  // 1 + the highest stream a present channel uses (1 without channels).
  int GetStreamCount() const;
  int GetID() const { return m_ID; }
  uint32_t GetAvailableChannels() const { return m_AvailableChannels; }
  const ChannelInfo& GetChannel(int channel) const { return m_Channels[channel]; }
  bool UsesRealDevice() const { return m_UseRealDevice; }
  size_t GetCachedDeclarationCount() const { return m_Cache.size(); }

private:
  VertexDeclaration* CreateDeclaration(GfxDevice& device, uint32_t mask, const MeshVertexFormat* second) const;

  ChannelInfo m_Channels[kVertexChannelCount];
  int m_ID;
  uint32_t m_AvailableChannels = 0; // bit per channel with a non-zero dimension
  bool m_UseRealDevice;
  // Sorted by key: mask in the low word, second format's ID in the high word.
  mutable std::vector<std::pair<uint64_t, VertexDeclaration*>> m_Cache;
  mutable const GfxDevice* m_CacheDevice = nullptr;
};

class MeshVertexFormatManager
{
public:
  // The shared format of a layout (made on first sight; never fails).
  MeshVertexFormat* GetVertexFormat(const ChannelInfo* layout);
  // The shared format of the single-stream default layout of a mask.
  MeshVertexFormat* GetDefaultVertexFormat(uint32_t channelMask);
  size_t GetFormatCount() const { return m_Formats.size(); }

private:
  struct LayoutLess
  {
    bool operator()(const VertexChannelLayout& a, const VertexChannelLayout& b) const;
  };
  std::map<VertexChannelLayout, std::unique_ptr<MeshVertexFormat>, LayoutLess> m_Formats;
  int m_LastID = 0;
};

// The process-wide manager, made on first use and freed at clean-up.
MeshVertexFormatManager& GetMeshVertexFormatManager();
void CleanupMeshVertexFormatManager();

// Default streams for the channels a draw requires that neither the
// geometry nor the device's default-channel mask leaves out: one stream of
// the device's default buffer per kind (0: colour and texture coordinates,
// 1: normal and tangent), appended after the streams already in `buffers`.
// Returns false (adding nothing) when they would not fit in four streams.
bool AddDefaultVertexStreams(GfxDevice& device, MeshBuffers& buffers, uint32_t vertexCount, uint32_t requiredChannels,
                             uint32_t presentChannels);
bool AddDefaultVertexStreamsForDrawRange(GfxDevice& device, MeshBuffers& buffers, const DrawBuffersRange& range,
                                         uint32_t requiredChannels, uint32_t presentChannels);
// How many default streams AddDefaultVertexStreams would append (0..2).
int CountDefaultVertexStreams(uint32_t requiredChannels, uint32_t presentChannels);
