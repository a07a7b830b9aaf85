/*
 * Lays out one interleaved vertex stream for a channel mask: stride and offsets come from the same
 * walk in channel order with the same sizes, so they agree.
 */
#include "Runtime/GfxDevice/DefaultVertexFormat.h"


namespace
{
// Per channel: format and dimension.
constexpr uint8_t kFormats[kVertexChannelCount] = {0, 0, kDefaultChannelFormatColor, 0, 0, 0, 0, 0};
constexpr uint8_t kDimensions[kVertexChannelCount] = {3, 3, 4, 2, 2, 2, 2, 4};

uint32_t ChannelBytes(int channel)
{
  // A colour is 4 bytes in all, not 4 per component; any other channel takes 4 bytes per
  // component, so a texture coordinate set of 2 takes 8.
  return kFormats[channel] == kDefaultChannelFormatColor ? 4u : 4u * kDimensions[channel];
}
} // namespace

uint32_t GetDefaultVertexStride(uint32_t channelMask)
{
  uint32_t stride = 0;
  for (int channel = 0; channel < kVertexChannelCount; ++channel)
    if (channelMask & (1u << channel))
      stride += ChannelBytes(channel);
  return stride;
}

void BuildDefaultVertexLayout(uint32_t channelMask, ChannelInfo (&channels)[kVertexChannelCount])
{
  uint8_t offset = 0;
  for (int channel = 0; channel < kVertexChannelCount; ++channel)
  {
    channels[channel] = {};
    if (!(channelMask & (1u << channel)))
      continue;
    channels[channel] = {0, offset, kFormats[channel], kDimensions[channel]};
    offset = static_cast<uint8_t>(offset + ChannelBytes(channel));
  }
}

const MeshVertexFormat& GetDefaultVertexFormat(uint32_t channelMask)
{
  return *GetMeshVertexFormatManager().GetDefaultVertexFormat(channelMask);
}
