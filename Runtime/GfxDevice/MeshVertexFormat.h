#pragma once
// The channel layout of a vertex stream, from which the device's vertex
// declarations are taken for any subset of its channels. Meshes and the
// device's own streams (immediate mode) describe their vertices with it.
//
// Threading: immutable after construction; the declarations it hands out
// belong to the device.
#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class GfxDevice;
class VertexDeclaration;

class MeshVertexFormat
{
public:
  explicit MeshVertexFormat(const ChannelInfo (&channels)[kVertexChannelCount]);

  // The declaration for the channels whose bits are set in `channelMask`
  // (absent channels stay absent).
  VertexDeclaration* GetVertexDeclaration(GfxDevice& device, uint32_t channelMask) const;
  const ChannelInfo& GetChannel(int channel) const { return m_Channels[channel]; }

private:
  ChannelInfo m_Channels[kVertexChannelCount];
};
