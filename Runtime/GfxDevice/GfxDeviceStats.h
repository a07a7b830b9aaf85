#pragma once
// What a device drew in the current frame: draw calls, primitives,
// vertices, batches and their objects, set-pass calls, render-target
// changes, meshes skinned on the GPU, shadow-caster draws, frame and
// batching times, and the memory the screen buffers take.
//
// Each device owns two records, the current frame's and a saved copy that
// lets nested work (a shadow or reflection pass) be left out of the figures.
// Threading: written only by the thread that owns the device.
#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

// The figures a device hands to the host's present path with each frame.
struct GfxPresentFrameStats
{
  uint32_t drawBuffersCalls, drawCalls, primitives, vertices;
  uint32_t dynamicBatches, dynamicBatchedObjects, dynamicBatchedPrimitives, dynamicBatchedVertices;
  uint32_t staticBatches, staticBatchedObjects, staticBatchedPrimitives, staticBatchedVertices;
  uint64_t frameValue;
  uint64_t dynamicBatchingTime; // host absolute-time ticks
  uint64_t frameValues[2];
};

class GfxDeviceStats
{
public:
  GfxDeviceStats() = default;
  virtual ~GfxDeviceStats() = default;

  // Stores the size; each byte count and the sample count replaces the
  // stored one only when it is not negative. Recomputes the screen memory.
  virtual void SetScreenParams(int width, int height, int backBytesPerPixel, int frontBytesPerPixel,
                               int depthBytesPerPixel, int samples);
  virtual void ReservedHook() {}

  // Zeroes the per-frame counters; screen parameters and timing stay.
  void ResetFrameCounters();
  // Brackets the frame's rendering; the elapsed seconds add to the render time.
  void BeginFrameTimer();
  void EndFrameTimer();
  // Takes time the render thread spent waiting for work out of the frame's
  // render time (seconds).
  // Between BeginFrameTimer and EndFrameTimer.
  bool IsCollecting() const { return m_InsideFrame; }
  void SubtractRenderTime(double seconds) { m_FrameRenderTime -= static_cast<float>(seconds); }
  // The clock the frame timer reads (seconds); null restores
  // GetTimeSinceStartup. Set it before the render thread starts.
  static void SetClock(double (*clock)());
  // Copies the counters, the render time and the field after it.
  static void CopyCounters(GfxDeviceStats& destination, const GfxDeviceStats& source);

  // One DrawBuffers call: a draw call with its primitives and vertices per range.
  void CountDrawBuffers(const DrawBuffersRange* ranges, int rangeCount);
  // A draw without geometry of `count` vertices (vertex count x instances;
  // 1 for an indirect draw): both draw counters by 1, both primitive
  // counters and the vertices by `count`.
  void CountProceduralDraw(uint32_t count);
  void AddStaticBatch(int primitives, int vertices, int objects);
  void AddDynamicBatch(int primitives, int vertices, int objects);
  void AddDynamicBatchingTime(uint64_t ticks) { m_DynamicBatchingTime += ticks; }
  void CountSetPassCall() { ++m_SetPassCalls; }
  void CountRenderTargetChange() { ++m_RenderTargetChanges; }
  // One upload of `bytes` bytes into a vertex or index buffer.
  void CountVertexBufferUpload(uint32_t bytes)
  {
    ++m_VertexBufferUploads;
    m_VertexBufferUploadBytes += bytes;
  }
  void CountIndexBufferUpload(uint32_t bytes)
  {
    ++m_IndexBufferUploads;
    m_IndexBufferUploadBytes += bytes;
  }
  // One mesh of `vertices` vertices skinned by the device.
  void AddSkinnedMesh(uint32_t vertices)
  {
    ++m_SkinnedMeshes;
    m_SkinnedVertices += vertices;
  }
  // One view of a shadow map: the caster draws it queued (one per pass).
  void AddShadowCasters(uint32_t draws) { m_ShadowCasters += draws; }

  GfxPresentFrameStats GetPresentFrameStats() const;

  uint32_t GetDrawBuffersCalls() const { return m_DrawBuffersCalls; }
  uint32_t GetDrawCalls() const { return m_DrawCalls; }
  uint32_t GetPrimitives() const { return m_Primitives; }
  uint32_t GetVertices() const { return m_Vertices; }
  uint32_t GetDynamicBatches() const { return m_DynamicBatches; }
  uint32_t GetDynamicBatchedObjects() const { return m_DynamicBatchedObjects; }
  uint32_t GetStaticBatches() const { return m_StaticBatches; }
  uint32_t GetStaticBatchedObjects() const { return m_StaticBatchedObjects; }
  uint32_t GetStaticBatchedPrimitives() const { return m_StaticBatchedPrimitives; }
  uint32_t GetSetPassCalls() const { return m_SetPassCalls; }
  uint32_t GetRenderTargetChanges() const { return m_RenderTargetChanges; }
  uint32_t GetVertexBufferUploads() const { return m_VertexBufferUploads; }
  uint32_t GetVertexBufferUploadBytes() const { return m_VertexBufferUploadBytes; }
  uint32_t GetIndexBufferUploads() const { return m_IndexBufferUploads; }
  uint32_t GetIndexBufferUploadBytes() const { return m_IndexBufferUploadBytes; }
  uint32_t GetSkinnedMeshes() const { return m_SkinnedMeshes; }
  uint32_t GetSkinnedVertices() const { return m_SkinnedVertices; }
  uint32_t GetShadowCasters() const { return m_ShadowCasters; }
  uint64_t GetDynamicBatchingTime() const { return m_DynamicBatchingTime; }
  int GetScreenWidth() const { return m_ScreenWidth; }
  int GetScreenHeight() const { return m_ScreenHeight; }
  int GetScreenBytes() const { return m_ScreenBytes; }
  double GetFrameStartTime() const { return m_FrameStartTime; }
  float GetFrameRenderTime() const { return m_FrameRenderTime; }
  bool IsInsideFrame() const { return m_InsideFrame; }

private:
  // Per-frame counters, in the order the present path reads them.
  uint32_t m_RenderTargetChanges = 0;
  uint32_t m_VertexBufferUploads = 0;
  uint32_t m_VertexBufferUploadBytes = 0;
  uint32_t m_IndexBufferUploads = 0;
  uint32_t m_IndexBufferUploadBytes = 0;
  uint32_t m_UploadsReserved = 0; // neither reset nor copied
  uint32_t m_DrawBuffersCalls = 0;
  uint32_t m_DrawCalls = 0;
  uint32_t m_Primitives = 0;
  uint32_t m_PrimitivesSecond = 0;
  uint32_t m_Vertices = 0;
  uint32_t m_DynamicBatches = 0;
  uint32_t m_DynamicBatchedObjects = 0;
  uint32_t m_DynamicBatchedPrimitives = 0;
  uint32_t m_DynamicBatchedVertices = 0;
  uint32_t m_StaticBatches = 0;
  uint32_t m_StaticBatchedObjects = 0;
  uint32_t m_StaticBatchedPrimitives = 0;
  uint32_t m_StaticBatchedVertices = 0;
  uint32_t m_SetPassCalls = 0;
  uint64_t m_FrameValue = 0;
  uint64_t m_DynamicBatchingTime = 0; // host absolute-time ticks
  uint32_t m_SkinnedMeshes = 0;
  uint32_t m_SkinnedVertices = 0;
  uint32_t m_ShadowCasters = 0; // shadow-caster draws
  uint32_t m_FrameReserved = 0; // left alone by the reset
  uint64_t m_FrameValues[2] = {};

  // Screen parameters; the defaults give 64 x 64 x (4 + 1 x (4 + 4)) bytes.
  int32_t m_ScreenWidth = 64;
  int32_t m_ScreenHeight = 64;
  int32_t m_FrontBytesPerPixel = 4;
  int32_t m_BackBytesPerPixel = 4;
  int32_t m_DepthBytesPerPixel = 4;
  int32_t m_Samples = 0;
  int32_t m_ScreenBytes = 0xC000;
  uint64_t m_ScreenReserved = 0;

  uint8_t m_MemoryCounters[64] = {}; // per-frame memory figures

  double m_FrameStartTime = 0.0; // seconds since start-up
  float m_FrameRenderTime = 0.0f; // seconds
  uint32_t m_FrameTimeReserved = 0;
  bool m_InsideFrame = false;
};

static_assert(sizeof(GfxDeviceStats) == 264, "the present path reads the record by layout");
