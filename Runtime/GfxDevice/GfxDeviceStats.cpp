/*
 * Accumulates what a device draws in a frame and hands the figures on as a snapshot. The counting
 * methods only add, so ResetFrameCounters has to run between frames to keep the figures per frame.
 * Reset and copy treat the counters as one block of memory bounded by m_RenderTargetChanges and
 * m_ScreenWidth, which makes the declaration order of the fields part of the logic. The frame
 * timer works apart from that block, through a clock shared by all records.
 */
#include "Runtime/GfxDevice/GfxDeviceStats.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Platform/PlatformTime.h"

void GfxDeviceStats::SetScreenParams(int width, int height, int backBytesPerPixel, int frontBytesPerPixel,
                                     int depthBytesPerPixel, int samples)
{
  m_ScreenWidth = width;
  m_ScreenHeight = height;
  if (backBytesPerPixel >= 0)
    m_BackBytesPerPixel = backBytesPerPixel;
  if (frontBytesPerPixel >= 0)
    m_FrontBytesPerPixel = frontBytesPerPixel;
  if (depthBytesPerPixel >= 0)
    m_DepthBytesPerPixel = depthBytesPerPixel;
  if (samples >= 0)
    m_Samples = samples;
  // Back and depth buffers are held per sample, the front buffer once, and 0 samples count as 1.
  // With 4 bytes each and 4 samples a pixel takes 4 + 4 x (4 + 4) = 36 bytes.
  const int bytesPerPixel =
      m_FrontBytesPerPixel + std::max(m_Samples, 1) * (m_BackBytesPerPixel + m_DepthBytesPerPixel);
  m_ScreenBytes = m_ScreenWidth * m_ScreenHeight * bytesPerPixel;
}

void GfxDeviceStats::ResetFrameCounters()
{
  // Both reserved fields lie inside the zeroed block, so they are saved here and put back
  // afterwards.
  const uint32_t uploadsReserved = m_UploadsReserved;
  const uint32_t frameReserved = m_FrameReserved;
  // The counters run contiguously from the first to the last per-frame value.
  std::memset(&m_RenderTargetChanges, 0,
              reinterpret_cast<const char*>(&m_ScreenWidth) - reinterpret_cast<const char*>(&m_RenderTargetChanges));
  std::memset(m_MemoryCounters, 0, sizeof(m_MemoryCounters));
  m_UploadsReserved = uploadsReserved;
  m_FrameReserved = frameReserved;
}

namespace
{
double (*g_StatsClock)() = nullptr;
double ReadStatsClock() { return g_StatsClock != nullptr ? g_StatsClock() : GetTimeSinceStartup(); }
} // namespace

void GfxDeviceStats::SetClock(double (*clock)()) { g_StatsClock = clock; }

void GfxDeviceStats::BeginFrameTimer()
{
  m_InsideFrame = true;
  m_FrameStartTime = ReadStatsClock();
}

void GfxDeviceStats::EndFrameTimer()
{
  m_InsideFrame = false;
  // Subtracts in double and narrows only the small difference, since a float would lose precision
  // on a large clock value. The result is added, so several begin/end pairs sum up.
  m_FrameRenderTime += static_cast<float>(ReadStatsClock() - m_FrameStartTime);
}

void GfxDeviceStats::CopyCounters(GfxDeviceStats& destination, const GfxDeviceStats& source)
{
  // Only this field keeps the destination's value; m_FrameReserved is copied with the block. The
  // two records must be distinct, because memcpy does not allow overlap.
  const uint32_t uploadsReserved = destination.m_UploadsReserved;
  std::memcpy(&destination.m_RenderTargetChanges, &source.m_RenderTargetChanges,
              reinterpret_cast<const char*>(&source.m_ScreenWidth) -
                  reinterpret_cast<const char*>(&source.m_RenderTargetChanges));
  destination.m_UploadsReserved = uploadsReserved;
  std::memcpy(destination.m_MemoryCounters, source.m_MemoryCounters, sizeof(source.m_MemoryCounters));
  destination.m_FrameRenderTime = source.m_FrameRenderTime;
  destination.m_FrameTimeReserved = source.m_FrameTimeReserved;
}

void GfxDeviceStats::CountDrawBuffers(const DrawBuffersRange* ranges, int rangeCount)
{
  ++m_DrawBuffersCalls;
  for (int i = 0; i < rangeCount; ++i)
  {
    const DrawBuffersRange& range = ranges[i];
    // An index count of 0 marks a non-indexed range. A triangle list with 36 indices over 24
    // vertices adds 12 primitives and 24 vertices.
    const uint32_t elements = range.indexCount != 0 ? range.indexCount : range.vertexCount;
    const uint32_t primitives = GetPrimitiveCount(elements, range.topology);
    ++m_DrawCalls;
    m_Primitives += primitives;
    m_PrimitivesSecond += primitives;
    m_Vertices += range.vertexCount;
  }
}

void GfxDeviceStats::CountProceduralDraw(uint32_t count)
{
  ++m_DrawBuffersCalls;
  ++m_DrawCalls;
  m_Primitives += count;
  m_PrimitivesSecond += count;
  m_Vertices += count;
}

void GfxDeviceStats::AddStaticBatch(int primitives, int vertices, int objects)
{
  ++m_StaticBatches;
  m_StaticBatchedObjects += objects;
  m_StaticBatchedPrimitives += primitives;
  m_StaticBatchedVertices += vertices;
}

void GfxDeviceStats::AddDynamicBatch(int primitives, int vertices, int objects)
{
  ++m_DynamicBatches;
  m_DynamicBatchedObjects += objects;
  m_DynamicBatchedPrimitives += primitives;
  m_DynamicBatchedVertices += vertices;
}

GfxPresentFrameStats GfxDeviceStats::GetPresentFrameStats() const
{
  // Filled by position, so the order must match GfxPresentFrameStats; two swapped counters of the
  // same type would still compile.
  return {m_DrawBuffersCalls,
          m_DrawCalls,
          m_Primitives,
          m_Vertices,
          m_DynamicBatches,
          m_DynamicBatchedObjects,
          m_DynamicBatchedPrimitives,
          m_DynamicBatchedVertices,
          m_StaticBatches,
          m_StaticBatchedObjects,
          m_StaticBatchedPrimitives,
          m_StaticBatchedVertices,
          m_FrameValue,
          m_DynamicBatchingTime,
          {m_FrameValues[0], m_FrameValues[1]}};
}
