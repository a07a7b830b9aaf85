#pragma once
// The default single-stream vertex layouts: for a channel mask, every
// channel of the mask packed in channel order into one stream. Sizes:
// position and normal 3 floats, colour 4 bytes, each texture coordinate set
// 2 floats, tangent 4 floats (mask 0x9F gives 60 bytes per vertex).
//
// Threading: main thread (the formats are made on first use and kept).
#include <cstdint>

#include "Runtime/GfxDevice/MeshVertexFormat.h"

// Channel format codes of the default layouts.
constexpr uint8_t kDefaultChannelFormatFloat = 0;
constexpr uint8_t kDefaultChannelFormatColor = 2; // 4 unsigned bytes

// The shared format of the default layout (MeshVertexFormatManager).
const MeshVertexFormat& GetDefaultVertexFormat(uint32_t channelMask);
void BuildDefaultVertexLayout(uint32_t channelMask, ChannelInfo (&channels)[kVertexChannelCount]);
// Bytes per vertex of the default layout of `channelMask`.
uint32_t GetDefaultVertexStride(uint32_t channelMask);
