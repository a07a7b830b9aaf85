#pragma once
// Dynamic batching: many small meshes that share one material pass become a
// single draw. The caller opens a batch with the vertex layout and
// worst-case sizes (GfxDevice::BeginDynamicBatching), appends meshes
// transformed to world space on the CPU, billboards or sprites, and closes
// it (EndDynamicBatching), which draws once from a chunk of the device's
// dynamic vertex buffer and adds one dynamic batch to the statistics.
// The appends write straight into the chunk's memory; an append that would
// pass the batch's maxima or does not match its vertex layout is refused
// with an error, so nothing is written past the chunk.
//
// Threading: the batch state is process-wide and unguarded: one batch at a
// time, on the device's thread.
#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class GfxDevice;

struct GfxVertexStreamInfo
{
  uint32_t channelMask = 0;
  uint32_t offset = 0; // bytes from the start of the vertex data
  uint32_t stride = 0; // bytes
};

// A copy of a mesh's vertex layout: the channels, the four streams, the
// vertex data (not owned) and its vertex count.
struct GfxVertexDataLayout
{
  ChannelInfo channels[kVertexChannelCount];
  GfxVertexStreamInfo streams[4];
  const uint8_t* data = nullptr;
  uint32_t vertexCount = 0;
};

// One image of a billboard table: vertices of two 32-bit words each and
// 16-bit indices.
struct GfxBillboardImage
{
  const uint32_t* vertices = nullptr;
  uint32_t vertexCount = 0;
  const uint16_t* indices = nullptr;
  uint32_t indexCount = 0;
};

constexpr uint32_t kBillboardInstanceWords = 8;
constexpr uint32_t kBillboardVertexSize = 40; // instance words 0-3, image vertex, instance words 4-7

// Whether a batch is open (its chunk was granted); for tests and callers
// that fall back to drawing one by one.
bool IsDynamicBatchActive();
// Forgets a batch left open on a device that goes away (its chunk goes with
// the device's dynamic vertex buffer).
void AbandonDynamicBatch(const GfxDevice& device);
