/*
 * Turns a channel layout into device vertex declarations for the channels a draw asks for, and
 * appends the default streams that stand in for what a mesh lacks. A lookup reduces the requested
 * mask, searches the format's sorted cache and builds a declaration only on a miss. The manager
 * hands out one format per distinct layout. CreateDeclaration and AddDefaultVertexStreams number
 * the default streams separately, so both must walk the channels in the same ascending order.
 */
#include "Runtime/GfxDevice/MeshVertexFormat.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "Runtime/GfxDevice/DefaultVertexFormat.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GpuCaps.h"

namespace
{
constexpr int kChannelNormal = 1;
constexpr int kChannelTangent = 7;
constexpr int kFirstTexCoord = 3;
constexpr int kLastTexCoord = 6;
constexpr uint8_t kDefaultStreamFormat = 2; // four bytes
// Where each channel reads inside an 8-byte default vertex (kind 0 holds
// 1,1,1,1 then 0,0,0,0; kind 1 holds 0,0,1,0 then 1,0,0,0).
constexpr uint8_t kDefaultStreamOffsets[kVertexChannelCount] = {4, 0, 0, 4, 4, 4, 4, 4};

uint32_t DeviceDefaultChannels() { return static_cast<uint32_t>(GetGpuCaps().implicitVertexChannels); }

int DefaultStreamKind(int channel) { return channel == kChannelNormal || channel == kChannelTangent ? 1 : 0; }

bool IsTexCoord(int channel) { return channel >= kFirstTexCoord && channel <= kLastTexCoord; }

uint32_t AvailableMask(const ChannelInfo* channels)
{
  uint32_t mask = 0;
  for (int i = 0; i < kVertexChannelCount; ++i)
    if (channels[i].IsValid())
      mask |= 1u << i;
  return mask;
}
} // namespace

MeshVertexFormat::MeshVertexFormat(const ChannelInfo (&channels)[kVertexChannelCount], int id, bool useRealDevice)
    : m_ID(id), m_AvailableChannels(AvailableMask(channels)), m_UseRealDevice(useRealDevice)
{
  std::copy(std::begin(channels), std::end(channels), m_Channels);
}

// The loop ends after the highest available channel. A gap still counts: channels in streams 0 and
// 2 give 3.
int MeshVertexFormat::GetStreamCount() const
{
  int highest = 0;
  for (int i = 0; i < kVertexChannelCount && (1u << i) <= m_AvailableChannels; ++i)
    if (m_Channels[i].IsValid())
      highest = std::max<int>(highest, m_Channels[i].stream);
  return highest + 1;
}

VertexDeclaration* MeshVertexFormat::GetVertexDeclaration(GfxDevice& device, uint32_t channelMask,
                                                          const MeshVertexFormat* second) const
{
  // Declarations belong to a device: a format asked on another one starts over.
  if (m_CacheDevice != &device)
  {
    m_Cache.clear();
    m_CacheDevice = &device;
  }
  // Texture coordinate bits stay even when absent here, because CreateDeclaration can fill them
  // from an earlier set. Other channels neither held here nor defaulted by the device are dropped,
  // so requests that differ only in those share one entry.
  const uint32_t mask = channelMask & (m_AvailableChannels | DeviceDefaultChannels() | kTexCoordChannelMask);
  // Mask 0x0B with second format 3 gives the key 0x30000000B.
  const uint64_t key = mask | (second != nullptr ? uint64_t(uint32_t(second->GetID())) << 32 : 0);
  auto at = std::lower_bound(m_Cache.begin(), m_Cache.end(), key,
                             [](const auto& entry, uint64_t k) { return entry.first < k; });
  if (at != m_Cache.end() && at->first == key)
    return at->second;
  VertexDeclaration* declaration = CreateDeclaration(device, mask, second);
  // Inserting at the lower bound keeps the vector sorted, which the next binary search relies on.
  m_Cache.insert(at, {key, declaration});
  return declaration;
}

VertexDeclaration* MeshVertexFormat::CreateDeclaration(GfxDevice& device, uint32_t mask,
                                                       const MeshVertexFormat* second) const
{
  int nextStream = GetStreamCount();
  ChannelInfo secondChannels[kVertexChannelCount];
  if (second != nullptr)
  {
    for (int i = 0; i < kVertexChannelCount; ++i)
    {
      secondChannels[i] = second->m_Channels[i];
      // The second layout's streams are bound after this one's: with two streams here, its stream
      // 0 becomes stream 2.
      if (secondChannels[i].IsValid())
        secondChannels[i].stream = static_cast<uint8_t>(secondChannels[i].stream + nextStream);
    }
    nextStream += second->GetStreamCount();
  }
  ChannelInfo output[kVertexChannelCount];
  int defaultStreams[2] = {-1, -1};
  const ChannelInfo* lastTexCoord = nullptr;
  const uint32_t deviceDefaults = DeviceDefaultChannels();
  for (int i = 0; i < kVertexChannelCount && (1u << i) <= mask; ++i)
  {
    const ChannelInfo* d = &m_Channels[i];
    if (second != nullptr && secondChannels[i].IsValid())
      d = &secondChannels[i];
    // Remembered before the mask test, so a set that was not requested can still feed a later one:
    // with only channel 3 present and mask 0x10, channel 4 reads channel 3.
    if (IsTexCoord(i) && d->IsValid())
      lastTexCoord = d;
    if (!(mask & (1u << i)))
      continue;
    if (d->IsValid())
      output[i] = *d;
    else if (IsTexCoord(i) && lastTexCoord != nullptr)
      output[i] = *lastTexCoord; // a missing set reads the previous one
    else if (deviceDefaults & (1u << i))
    {
      // The first defaulted channel of a kind opens its stream and later ones share it. With
      // channels 1 and 2 both defaulted, kind 1 gets the lower stream number.
      int& stream = defaultStreams[DefaultStreamKind(i)];
      if (stream < 0)
        stream = nextStream++;
      output[i] = {static_cast<uint8_t>(stream), kDefaultStreamOffsets[i], kDefaultStreamFormat, 4};
    }
  }
  // Device-side formats make their declarations on the device they belong to.
  return device.GetVertexDeclaration(output);
}

bool MeshVertexFormatManager::LayoutLess::operator()(const VertexChannelLayout& a, const VertexChannelLayout& b) const
{
  // The order has no meaning beyond being consistent. The bytes of invalid channels count too, so
  // layouts that differ only there get separate formats.
  return std::memcmp(a.data(), b.data(), sizeof(ChannelInfo) * kVertexChannelCount) < 0;
}

MeshVertexFormat* MeshVertexFormatManager::GetVertexFormat(const ChannelInfo* layout)
{
  VertexChannelLayout key;
  std::copy(layout, layout + kVertexChannelCount, key.begin());
  // A new key leaves an empty pointer here, which marks the format as still to be made. IDs start
  // at 1, so they never meet the 0 of formats made outside the manager.
  std::unique_ptr<MeshVertexFormat>& format = m_Formats[key];
  if (!format)
  {
    ChannelInfo channels[kVertexChannelCount];
    std::copy(key.begin(), key.end(), channels);
    format = std::make_unique<MeshVertexFormat>(channels, ++m_LastID);
  }
  return format.get();
}

MeshVertexFormat* MeshVertexFormatManager::GetDefaultVertexFormat(uint32_t channelMask)
{
  ChannelInfo layout[kVertexChannelCount];
  BuildDefaultVertexLayout(channelMask, layout);
  return GetVertexFormat(layout);
}

namespace
{
std::unique_ptr<MeshVertexFormatManager>& ManagerSlot()
{
  static std::unique_ptr<MeshVertexFormatManager> manager;
  return manager;
}
} // namespace

MeshVertexFormatManager& GetMeshVertexFormatManager()
{
  std::unique_ptr<MeshVertexFormatManager>& slot = ManagerSlot();
  if (!slot)
    slot = std::make_unique<MeshVertexFormatManager>();
  return *slot;
}

// Every format pointer handed out before dangles after this. The next use makes a new manager
// whose IDs start again at 1.
void CleanupMeshVertexFormatManager() { ManagerSlot().reset(); }

int CountDefaultVertexStreams(uint32_t requiredChannels, uint32_t presentChannels)
{
  // Channels 1 and 7 form kind 1 (mask 0x82). If 0x06 is missing, bit 1 needs kind 1 and bit 2
  // needs kind 0, so the count is 2.
  const uint32_t missing = requiredChannels & ~presentChannels & DeviceDefaultChannels() & 0xFF;
  const uint32_t kind1 = (1u << kChannelNormal) | (1u << kChannelTangent);
  return ((missing & ~kind1) != 0 ? 1 : 0) + ((missing & kind1) != 0 ? 1 : 0);
}

bool AddDefaultVertexStreams(GfxDevice& device, MeshBuffers& buffers, uint32_t vertexCount, uint32_t requiredChannels,
                             uint32_t presentChannels)
{
  // Tested before anything is appended, so a failure leaves the buffers untouched.
  if (buffers.streamCount + CountDefaultVertexStreams(requiredChannels, presentChannels) > kMaxVertexStreams)
    return false;
  const uint32_t missing = requiredChannels & ~presentChannels & DeviceDefaultChannels();
  bool added[2] = {false, false};
  for (int i = 0; i < kVertexChannelCount; ++i)
  {
    const int kind = DefaultStreamKind(i);
    if (!(missing & (1u << i)) || added[kind])
      continue;
    added[kind] = true;
    buffers.streams[buffers.streamCount++] = {device.GetDefaultVertexBuffer(kind, vertexCount), 8, 0};
  }
  return true;
}

bool AddDefaultVertexStreamsForDrawRange(GfxDevice& device, MeshBuffers& buffers, const DrawBuffersRange& range,
                                         uint32_t requiredChannels, uint32_t presentChannels)
{
  // The default buffer must reach the last vertex the range can address: first 10, count 100 and
  // base 50 ask for 160 vertices.
  return AddDefaultVertexStreams(device, buffers, range.firstVertex + range.vertexCount + range.baseVertex,
                                 requiredChannels, presentChannels);
}
