#pragma once
// ComputeBuffer: the native object behind the script class of the same
// name: a GPU buffer of `count` elements of `stride` bytes, made, filled and
// released through the device's compute-buffer operations. Type flags 2 and
// 4 mark buffers with a hidden counter.
//
// Threading: main thread. Ownership: the script object owns the buffer;
// the buffer owns its device ID until Release.
#include <cstddef>
#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class ComputeBuffer
{
public:
  // Null (with a logged error) when count x stride is negative or does not
  // fit in 32 bits: such a size would reach the device's allocation.
  static ComputeBuffer* Create(int count, int stride, uint32_t typeFlags);
  ComputeBuffer(int count, int stride, uint32_t typeFlags);
  ~ComputeBuffer() { Release(); }
  ComputeBuffer(const ComputeBuffer&) = delete;
  ComputeBuffer& operator=(const ComputeBuffer&) = delete;

  void Release();
  // Copies whole elements only, never more than the buffer holds.
  void SetData(const void* data, size_t size);
  // Copies the hidden counter of `source` into `destination` at a byte offset.
  static void CopyCount(ComputeBuffer* source, ComputeBuffer* destination, uint32_t destinationOffset);

  int GetCount() const { return m_Count; }
  int GetStride() const { return m_Stride; }
  ComputeBufferID GetHandle() const { return m_Handle; }

private:
  int m_Count;
  int m_Stride;
  uint32_t m_TypeFlags;
  ComputeBufferID m_Handle = 0;  // 0 once released
};
