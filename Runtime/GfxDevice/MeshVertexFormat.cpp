#include "Runtime/GfxDevice/MeshVertexFormat.h"

#include <algorithm>
#include <iterator>

#include "Runtime/GfxDevice/GfxDevice.h"

MeshVertexFormat::MeshVertexFormat(const ChannelInfo (&channels)[kVertexChannelCount])
{
  std::copy(std::begin(channels), std::end(channels), m_Channels);
}

VertexDeclaration* MeshVertexFormat::GetVertexDeclaration(GfxDevice& device, uint32_t channelMask) const
{
  ChannelInfo selected[kVertexChannelCount];
  for (int i = 0; i < kVertexChannelCount; ++i)
    if (channelMask & (1u << i))
      selected[i] = m_Channels[i];
  return device.GetVertexDeclaration(selected);
}
