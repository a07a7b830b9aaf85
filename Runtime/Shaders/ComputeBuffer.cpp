/*
 * Pairs a device compute buffer with its ID and guards the calls scripts make on it. Create checks
 * the size, the constructor allocates, and after Release the handle is 0, which turns later
 * operations into no-ops.
 */
#include "Runtime/Shaders/ComputeBuffer.h"

#include <algorithm>

#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"

namespace {
constexpr uint32_t kCounterFlags = 2 | 4;
}

ComputeBuffer* ComputeBuffer::Create(int count, int stride, uint32_t typeFlags)
{
  // Widened first, since 50000 x 50000 is 2500000000 and exceeds 32 bits. The signs are tested
  // separately because -4 x -4 gives a plausible 16.
  const int64_t bytes = int64_t(count) * int64_t(stride);
  if (count < 0 || stride < 0 || bytes > INT32_MAX)
  {
    ErrorString(FormatString("ComputeBuffer: count %d x stride %d is not a valid buffer size", count, stride));
    return nullptr;
  }
  return new ComputeBuffer(count, stride, typeFlags);
}

ComputeBuffer::ComputeBuffer(int count, int stride, uint32_t typeFlags)
    : m_Count(count), m_Stride(stride), m_TypeFlags(typeFlags)
{
  m_Handle = GetThreadableGfxDevice().CreateComputeBufferID();
  GetGfxDevice().CreateComputeBuffer(m_Handle, size_t(count), size_t(stride), typeFlags);
}

void ComputeBuffer::Release()
{
  // Lets the destructor follow an explicit Release without freeing twice.
  if (!m_Handle)
    return;
  GetGfxDevice().DestroyComputeBuffer(m_Handle);
  GetThreadableGfxDevice().FreeComputeBufferID(m_Handle);
  m_Handle = 0;
}

void ComputeBuffer::SetData(const void* data, size_t size)
{
  if (!data || size == 0 || !m_Handle)
    return;
  const size_t capacity = size_t(m_Count) * size_t(m_Stride);
  // Rounds down to whole elements: 4 elements of 12 bytes given 30 bytes copy 24. A zero stride
  // would divide by zero, so it copies nothing.
  const size_t bytes = m_Stride > 0 ? std::min(capacity, size) / size_t(m_Stride) * size_t(m_Stride) : 0;
  GetGfxDevice().SetComputeBufferData(m_Handle, data, bytes);
}

void ComputeBuffer::CopyCount(ComputeBuffer* source, ComputeBuffer* destination, uint32_t destinationOffset)
{
  if (!source || !destination || !source->m_Handle || !destination->m_Handle ||
      !(source->m_TypeFlags & kCounterFlags))
    return;
  GetGfxDevice().CopyComputeBufferCount(source->m_Handle, destination->m_Handle, destinationOffset);
}
