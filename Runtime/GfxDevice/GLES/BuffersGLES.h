#pragma once
// GL buffers of the OpenGL ES device. Every GL buffer is a DataBufferGLES
// handed out by the one process-wide BufferPoolGLES, which never lets the CPU
// rewrite a buffer the GPU may still read: a buffer used for drawing in one
// of the last four pool frames is not reused, and a busy buffer that must be
// rewritten is swapped for another one from the pool. On top of the pool sit
// the device's index and vertex buffers (DrawBufferGLES), the constant
// buffers that feed uniform blocks (ConstantBufferSetGLES), the vertex
// declarations and the transform-feedback pose buffer.
//
// Threading: the device thread only; the pool is process-wide and unlocked.
// Ownership: a data buffer belongs to one user while in use and to the pool
// otherwise; the device owns its draw buffers, constant buffers and
// declarations.
#include <cstdint>
#include <map>
#include <vector>

#include "Runtime/GfxDevice/GLES/ApiLayerGLES.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/VertexDeclaration.h"

class BufferPoolGLES;

// Data-buffer usages: 0 static vertices, 1 dynamic vertices, 2 vertices the
// GPU writes (transform feedback), 3 static indices, 4 dynamic indices,
// 5 unused, 6 uniform data, 7 compute contents, 8 compute counters.
constexpr int kDataBufferUsageCount = 9;
// Frames a buffer stays untouched after the GPU last used it.
constexpr uint64_t kBufferBusyFrames = 4;

class DataBufferGLES
{
public:
  DataBufferGLES(BufferPoolGLES& pool, int size, int usage);
  ~DataBufferGLES();
  DataBufferGLES(const DataBufferGLES&) = delete;
  DataBufferGLES& operator=(const DataBufferGLES&) = delete;

  void RecreateStorage(int size, const void* data);
  void EnsureStorage(int size);
  void Upload(int offset, int size, const void* data);
  void* Map(int offset, int size, GLbitfield access);
  void FlushMappedRange(int offset, int size);
  void Unmap();
  void CopyFrom(const DataBufferGLES& source, int sourceOffset, int offset, int size);
  void MarkUpdated();
  void MarkUsed();  // defined below the pool
  bool IsBusy() const;
  // Back to the pool (the caller gives up the pointer).
  void Release();

  GLuint GetName() const { return m_Name; }
  int GetSize() const { return m_Size; }
  int GetUsage() const { return m_Usage; }
  bool IsAllocated() const { return m_Allocated; }
  uint64_t GetLastUse() const { return m_LastUseFrame; }
  int GetEditTarget() const;
  // Drops the GL name without deleting it (the context that owned it is gone).
  void ForgetName() { m_Name = 0; m_Allocated = false; }

private:
  BufferPoolGLES& m_Pool;
  GLuint m_Name = 0;       // 0: none yet
  int m_Size;              // bytes
  int m_Usage;
  GLenum m_UsageHint;
  bool m_Allocated = false;
  bool m_MappedForReading = false;
  uint64_t m_AllocatedFrame = 0, m_UpdatedFrame = 0, m_LastUseFrame = 0;
};

class BufferPoolGLES
{
public:
  static BufferPoolGLES& Get();
  // Destroys the process-wide pool with every GL buffer it holds.
  static void Destroy();

  // The smallest free buffer of the usage holding at least `size` bytes and
  // less than twice that; otherwise a new one without storage.
  DataBufferGLES* Acquire(int size, int usage);
  void Release(DataBufferGLES* buffer);
  void AdvanceFrame();
  // After a context loss: every pending and free buffer is dropped without GL calls.
  void ForgetAll();

  uint64_t GetFrame() const { return m_Frame; }
  size_t GetFreeCount() const;
  size_t GetPendingCount() const { return m_Pending.size(); }

private:
  BufferPoolGLES() = default;
  ~BufferPoolGLES();
  void PutFree(DataBufferGLES* buffer);

  uint64_t m_Frame = kBufferBusyFrames;  // fresh buffers (last use 0) are free at once
  std::vector<DataBufferGLES*> m_Pending;
  std::multimap<int, DataBufferGLES*> m_Free[kDataBufferUsageCount];
};

inline void DataBufferGLES::MarkUsed() { m_LastUseFrame = m_Pool.GetFrame(); }

// The device's index and vertex buffers.
template <class Base>
class DrawBufferGLES final : public Base
{
public:
  DrawBufferGLES();
  ~DrawBufferGLES() override;

  void Update(uint32_t usage, uint32_t mode, size_t size, const void* data);
  // size 0: the buffer's size. The pointer stays valid until EndWrite.
  void* BeginWrite(size_t offset, size_t size);
  void EndWrite(size_t written);
  // Stamps the data buffer as read by the GPU this frame.
  void MarkUsed()
  {
    if (m_Data)
      m_Data->MarkUsed();
  }
  GLuint GetGLName() const { return m_Data ? m_Data->GetName() : 0; }
  DataBufferGLES* GetDataBuffer() const { return m_Data; }

private:
  // A data buffer of at least `size` bytes that the CPU may write. With
  // `keepContents`, bytes of a replaced buffer are carried over.
  void Ensure(int size, bool keepContents);

  DataBufferGLES* m_Data = nullptr;
  int m_DataUsage;
  std::vector<uint8_t> m_Shadow;  // writes without buffer mapping
  bool m_MappedForWriting = false;
  int m_WriteOffset = 0;
};
using IndexBufferGLES = DrawBufferGLES<IndexBuffer>;
using VertexBufferGLES = DrawBufferGLES<VertexBuffer>;

int MapIndexBufferUsageGLES(uint32_t usage);
int MapVertexBufferUsageGLES(uint32_t usage);

// Uniform-block storage, one buffer per (name, size).
class ConstantBufferSetGLES
{
public:
  ~ConstantBufferSetGLES() { Clear(); }
  void Register(int name, int size);
  // The entry of (name, size) or -1; a non-negative bind point is stored.
  int Find(int name, int size, int bindPoint);
  void Write(int index, int offset, const void* data, int size);
  // Uploads the dirty buffers and binds every buffer with a bind point.
  void Commit();
  void Clear();
  size_t GetCount() const { return m_Entries.size(); }
  const uint8_t* GetCPUCopy(int index) const { return m_Entries[size_t(index)].data.data(); }
  bool IsDirty(int index) const { return m_Entries[size_t(index)].dirty; }

  static uint64_t MakeKey(int name, int size) { return (uint64_t(uint32_t(size)) << 32) | uint32_t(name); }

private:
  struct Entry
  {
    std::vector<uint8_t> data;  // CPU copy
    GLuint name = 0;
    int bindPoint = -1;
    bool dirty = true;
  };
  std::vector<Entry> m_Entries;
  std::vector<uint64_t> m_Keys;  // parallel to m_Entries
};

class VertexDeclarationGLES final : public VertexDeclaration
{
public:
  using VertexDeclaration::VertexDeclaration;
};

class VertexDeclarationCacheGLES final : public VertexDeclarationCache
{
public:
  ~VertexDeclarationCacheGLES() override { Clear(); }

protected:
  VertexDeclaration* CreateVertexDeclaration(const ChannelInfo (&channels)[kVertexChannelCount]) override
  {
    return new VertexDeclarationGLES(channels);
  }
  void DestroyVertexDeclaration(VertexDeclaration* declaration) override { delete declaration; }
};
