#pragma once
// The device's dynamic vertex buffer: geometry rebuilt every frame
// (immediate mode, dynamic batches, UI, particles) is written into chunks of
// it. A caller asks for a chunk with a stride and worst-case counts, writes
// into the memory it gets, releases the chunk with the counts it wrote and
// draws it. The device creates its DynamicVBO on first use and calls
// FrameHook once a frame.
//
// Chunk records come from one process-wide pool (a client-side and a
// device-side buffer may both use it), guarded by one lock. A chunk holds its
// record as an index + generation handle: a record freed by a frame hook
// makes every chunk still holding it stale, and a stale chunk is refused with
// an error instead of touching the freed slot.
//
// Threading: the record pool is thread-safe; a DynamicVBO and the memory it
// hands out are used only on the device's thread.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class GfxDevice;
class VertexDeclaration;

// Owned by the caller and reused across frames; clear it (all three fields)
// after drawing so that the next GetChunk takes a fresh record.
struct DynamicVBOChunk
{
  void* vertices = nullptr;
  void* indices = nullptr;
  uint64_t record = 0; // pool handle, 0 = none
};

struct DynamicVBOChunkRecord
{
  static constexpr uint32_t kUnstamped = 0xFFFFFFFFu;

  bool indexed = false;
  int32_t stride = 0;          // bytes per vertex
  uint32_t vertexCount = 0;    // requested, then released count
  uint32_t indexCount = 0;
  int32_t topology = kPrimitiveTriangles;
  VertexBuffer* vertexBuffer = nullptr;
  IndexBuffer* indexBuffer = nullptr;
  uint32_t frame = kUnstamped; // frame in which the chunk was requested
  uint32_t vertexByteOffset = 0;
  uint32_t indexByteOffset = 0;
  uint32_t maxVertices = 0;    // the requested maxima; releases are clamped to them
  uint32_t maxIndices = 0;
};

// The process-wide record pool. A handle is 0 when the pool is exhausted;
// lookups of stale handles give null.
uint64_t AllocateDynamicVBOChunkRecord();
DynamicVBOChunkRecord* GetDynamicVBOChunkRecord(uint64_t handle);
uint32_t GetDynamicVBOFrame();
// Frees every record stamped in a frame up to the current one (unstamped
// records stay) and advances the frame counter, skipping the unstamped value.
void AdvanceDynamicVBOFrame();
size_t GetLiveDynamicVBOChunkRecordCount();

class DynamicVBO
{
public:
  virtual ~DynamicVBO() = default;

  // False with null pointers when no record or memory is to be had, or when
  // the chunk holds a record that a frame hook already freed.
  virtual bool GetChunk(uint32_t stride, uint32_t maxVertices, uint32_t maxIndices, int topology,
                        DynamicVBOChunk& chunk);
  // Counts above the requested maxima are clamped (with an error).
  virtual void ReleaseChunk(DynamicVBOChunk& chunk, uint32_t vertices, uint32_t indices);
  // A zero stride, vertex count or index count means the record's value.
  virtual void DrawChunk(const DynamicVBOChunk& chunk, const VertexChannelBindings& assigns,
                         VertexDeclaration* declaration, uint32_t stride, uint32_t firstVertex,
                         uint32_t vertexCount, uint32_t firstIndex, uint32_t indexCount);
  virtual void FrameHook() {}
  virtual uint64_t AllocateChunkRecord() { return 0; }
  virtual void* GetVertexMemory(size_t bytes, DynamicVBOChunkRecord& record) { return nullptr; }
  virtual void* GetIndexMemory(size_t bytes, DynamicVBOChunkRecord& record) { return nullptr; }
  virtual void DrawChunkBuffers(const DynamicVBOChunkRecord& record, const VertexChannelBindings& assigns,
                                VertexDeclaration* declaration, DrawBuffersRange range, uint32_t stride) {}
  virtual void ReleaseChunkMemory(DynamicVBOChunkRecord& record, uint32_t vertices, uint32_t indices) {}

  bool IsBusy() const { return m_Busy; }

protected:
  // The chunk's record, or null (with an error) when its handle is stale.
  static DynamicVBOChunkRecord* RecordOf(const DynamicVBOChunk& chunk, const char* operation);
  void ConvertQuadsToTriangles(DynamicVBOChunk& chunk, DynamicVBOChunkRecord& record);

  std::vector<uint16_t> m_QuadIndices; // staged caller quad indices
  bool m_Busy = false;
};

// Carves chunks out of ordinary device vertex and index buffers.
// Mode 1: each chunk gets its own buffer pair, reused round-robin and sized
// exactly; mode 2: chunks are packed one after another, a new buffer taken
// when one does not fit.
class GenericDynamicVBO : public DynamicVBO
{
public:
  GenericDynamicVBO(GfxDevice& device, int mode, size_t minVertexBufferBytes, size_t minIndexBufferBytes);
  ~GenericDynamicVBO() override;

  bool GetChunk(uint32_t stride, uint32_t maxVertices, uint32_t maxIndices, int topology,
                DynamicVBOChunk& chunk) override;
  void FrameHook() override;
  uint64_t AllocateChunkRecord() override { return AllocateDynamicVBOChunkRecord(); }
  void* GetVertexMemory(size_t bytes, DynamicVBOChunkRecord& record) override;
  void* GetIndexMemory(size_t bytes, DynamicVBOChunkRecord& record) override;
  void DrawChunkBuffers(const DynamicVBOChunkRecord& record, const VertexChannelBindings& assigns,
                        VertexDeclaration* declaration, DrawBuffersRange range, uint32_t stride) override;
  void ReleaseChunkMemory(DynamicVBOChunkRecord& record, uint32_t vertices, uint32_t indices) override;

private:
  // Moves to the buffer the next `bytes` go into and sizes it; false when
  // the buffer cannot hold them.
  template <typename Buffer>
  Buffer* PrepareBuffer(std::vector<Buffer*>& buffers, int64_t& current, size_t& offset, size_t bytes,
                        size_t minimumBytes, uint32_t stride);
  void Reserve(VertexBuffer* buffer, size_t bytes);
  void Reserve(IndexBuffer* buffer, size_t bytes);

  GfxDevice& m_Device;
  int m_Mode;
  std::vector<VertexBuffer*> m_VertexBuffers;
  std::vector<IndexBuffer*> m_IndexBuffers;
  size_t m_VertexWriteOffset = 0; // bytes
  size_t m_IndexWriteOffset = 0;
  int64_t m_CurrentVertexBuffer = -1; // -1: none used yet
  int64_t m_CurrentIndexBuffer = -1;
  size_t m_MinVertexBufferBytes;
  size_t m_MinIndexBufferBytes;
};
