#pragma once
// The client-side stand-ins that the command stream names by address. The
// client allocates one when it asks for a device object and can name it in
// the stream at once; the worker stores the real object into it when it
// executes the creating command and looks it up for every later command.
//
// Threading: `real` is written by the worker thread and read by it; the
// client reads it only while it holds the graphics context (or without a
// render thread). Records the worker frees (buffers, surfaces) are allocated
// with new.
#include <atomic>
#include <cstdint>
#include <vector>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class VertexDeclaration;

// One distinct state description; the record begins with the description.
template <class Description, class Real>
struct ThreadedStateRecord
{
  Description description;
  const Real* real = nullptr;
};
using ThreadedBlendState = ThreadedStateRecord<GfxBlendState, DeviceBlendState>;
using ThreadedDepthState = ThreadedStateRecord<GfxDepthState, DeviceDepthState>;
using ThreadedStencilState = ThreadedStateRecord<GfxStencilState, DeviceStencilState>;
using ThreadedRasterState = ThreadedStateRecord<GfxRasterState, DeviceRasterState>;

struct ThreadedIndexBuffer
{
  IndexBuffer* real = nullptr;
};
struct ThreadedVertexBuffer
{
  VertexBuffer* real = nullptr;
};
struct ThreadedVertexDeclaration
{
  VertexDeclaration* real = nullptr;
};
// A render surface as the client names it; null `real` means the device
// could not create it.
struct ThreadedRenderSurface
{
  RenderSurfaceHandle real = nullptr;
};

// A recorded stretch of command stream, replayed by the worker. Reference
// counted: the recorder holds one reference, every pending call of the list
// holds one, and the worker drops the call's reference at the list's end.
// Threading: references may be added and dropped on any thread.
class ThreadedDisplayList
{
public:
  explicit ThreadedDisplayList(std::vector<uint8_t> bytes) : m_Bytes(std::move(bytes)) {}
  ThreadedDisplayList(const ThreadedDisplayList&) = delete;
  ThreadedDisplayList& operator=(const ThreadedDisplayList&) = delete;

  void AddRef() { m_References.fetch_add(1, std::memory_order_relaxed); }
  // Deletes the list when this was the last reference.
  void Release()
  {
    if (m_References.fetch_sub(1, std::memory_order_acq_rel) == 1)
      delete this;
  }
  const uint8_t* GetData() const { return m_Bytes.data(); }
  uint32_t GetSize() const { return static_cast<uint32_t>(m_Bytes.size()); }

  // Counts deletions, for tests that follow a list's lifetime.
  static int GetDestroyedCount() { return s_Destroyed.load(); }

private:
  ~ThreadedDisplayList() { s_Destroyed.fetch_add(1); }

  std::vector<uint8_t> m_Bytes; // the recorded stream; new aligns it to 16, enough for 8-byte items
  std::atomic<int32_t> m_References{1};
  static inline std::atomic<int> s_Destroyed{0};
};
