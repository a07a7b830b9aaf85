/*
 * Lends out memory for short-lived vertices and indices and draws what was written there. A chunk
 * passes through GetChunk, the caller's writes, ReleaseChunk with the counts used, and DrawChunk;
 * between these calls its state lives in a process-wide pool of records, found by a versioned
 * handle. The base class looks after records, clamping and quad conversion, while
 * GenericDynamicVBO supplies the memory from lists of device buffers. FrameHook expires the
 * stamped records and starts again at the first buffers, so a chunk is good for one frame.
 */
#include "Runtime/GfxDevice/DynamicVBO.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <memory>
#include <string>

#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/Foundation/Types/VersionedHandleAllocator.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Platform/PlatformSemaphore.h"

namespace
{

// A lock that costs one atomic add when uncontended: the first holder
// passes, later ones wait on the semaphore until signalled.
class SemaphoreLock
{
public:
  // Not recursive: a thread that locks twice waits for its own signal. The pool functions below
  // therefore do not call one another while they hold the lock.
  void Lock()
  {
    if (m_Waiters.fetch_add(1, std::memory_order_acquire) + 1 != 1)
      m_Semaphore.WaitForSignal();
  }
  void Unlock()
  {
    // With three threads counted, the holder leaves two and wakes one of them, which then owns the
    // lock.
    if (m_Waiters.fetch_sub(1, std::memory_order_release) - 1 != 0)
      m_Semaphore.Signal();
  }

private:
  std::atomic<int> m_Waiters{0};
  PlatformSemaphore m_Semaphore;
};

class ScopedSemaphoreLock
{
public:
  explicit ScopedSemaphoreLock(SemaphoreLock& lock) : m_Lock(lock) { m_Lock.Lock(); }
  ~ScopedSemaphoreLock() { m_Lock.Unlock(); }

private:
  SemaphoreLock& m_Lock;
};

constexpr uint32_t kRecordsPerPage = 255;

struct ChunkRecordPool
{
  SemaphoreLock lock;
  VersionedHandleAllocator handles{kMemGfxDevice};
  // Pages are separate arrays, so a record keeps its address when the list grows.
  // GetDynamicVBOChunkRecord relies on this, as its pointer is used after the lock is released.
  std::vector<std::unique_ptr<DynamicVBOChunkRecord[]>> pages;
  std::vector<uint32_t> live; // handles of the live records
  uint32_t frame = 0;

  DynamicVBOChunkRecord& Slot(uint32_t handle)
  {
    // Index 1 is the first entry of page 0, and index 256 becomes 255, the first entry of page 1.
    const uint32_t index = VersionedHandleAllocator::IndexOf(handle) - 1; // entry 0 is reserved
    return pages[index / kRecordsPerPage][index % kRecordsPerPage];
  }
};

ChunkRecordPool& Pool()
{
  static ChunkRecordPool pool;
  return pool;
}

} // namespace

uint64_t AllocateDynamicVBOChunkRecord()
{
  ChunkRecordPool& pool = Pool();
  ScopedSemaphoreLock guard(pool.lock);
  const uint32_t handle = pool.handles.Allocate();
  if (handle == 0)
    return 0;
  const uint32_t index = VersionedHandleAllocator::IndexOf(handle) - 1;
  while (index / kRecordsPerPage >= pool.pages.size())
    pool.pages.push_back(std::make_unique<DynamicVBOChunkRecord[]>(kRecordsPerPage));
  // A slot may have served an earlier handle, so its old fields are cleared.
  pool.Slot(handle) = DynamicVBOChunkRecord();
  pool.live.push_back(handle);
  return handle;
}

DynamicVBOChunkRecord* GetDynamicVBOChunkRecord(uint64_t handle)
{
  ChunkRecordPool& pool = Pool();
  ScopedSemaphoreLock guard(pool.lock);
  // The range is tested before the cast, which could otherwise turn a too large value into a live
  // handle. The validity check refuses the handle of a freed record even when its slot is in use
  // again.
  if (handle == 0 || handle > 0xFFFFFFFFu || !pool.handles.IsValid(static_cast<uint32_t>(handle)))
    return nullptr;
  return &pool.Slot(static_cast<uint32_t>(handle));
}

uint32_t GetDynamicVBOFrame()
{
  ChunkRecordPool& pool = Pool();
  ScopedSemaphoreLock guard(pool.lock);
  return pool.frame;
}

void AdvanceDynamicVBOFrame()
{
  ChunkRecordPool& pool = Pool();
  ScopedSemaphoreLock guard(pool.lock);
  auto expired = [&pool](uint32_t handle) {
    const uint32_t frame = pool.Slot(handle).frame;
    // A record stamped in frame 7 is freed by the call that moves the counter from 7 to 8.
    // Unstamped records stay.
    if (frame == DynamicVBOChunkRecord::kUnstamped || frame > pool.frame)
      return false;
    pool.handles.Free(handle);
    return true;
  };
  // The predicate frees the handle while it tests, which works because remove_if applies it
  // exactly once to each element.
  pool.live.erase(std::remove_if(pool.live.begin(), pool.live.end(), expired), pool.live.end());
  // Moved on after the sweep, which compares with the frame that is ending. The counter passes
  // over kUnstamped, so no real frame can be mistaken for it.
  pool.frame = pool.frame + 1 == DynamicVBOChunkRecord::kUnstamped ? 0 : pool.frame + 1;
}

size_t GetLiveDynamicVBOChunkRecordCount()
{
  ChunkRecordPool& pool = Pool();
  ScopedSemaphoreLock guard(pool.lock);
  return pool.live.size();
}

// --- DynamicVBO -------------------------------------------------------------

DynamicVBOChunkRecord* DynamicVBO::RecordOf(const DynamicVBOChunk& chunk, const char* operation)
{
  DynamicVBOChunkRecord* record = GetDynamicVBOChunkRecord(chunk.record);
  if (record == nullptr)
    ErrorString(std::string("DynamicVBO::") + operation +
                ": the chunk's record is no longer valid (was the chunk kept across a frame?)");
  return record;
}

bool DynamicVBO::GetChunk(uint32_t stride, uint32_t maxVertices, uint32_t maxIndices, int topology,
                          DynamicVBOChunk& chunk)
{
  chunk.vertices = nullptr;
  chunk.indices = nullptr;
  // Cleared before the early returns, so the buffer counts as busy only while a granted chunk
  // awaits its release.
  m_Busy = false;
  if (chunk.record == 0)
    chunk.record = AllocateChunkRecord();
  if (chunk.record == 0)
    return false;
  DynamicVBOChunkRecord* record = RecordOf(chunk, "GetChunk");
  if (record == nullptr)
  {
    // Forgetting the stale handle lets the next call with this chunk allocate a new record.
    chunk.record = 0;
    return false;
  }
  record->stride = static_cast<int32_t>(stride);
  record->topology = topology;
  record->indexed = maxIndices > 0;
  record->vertexCount = record->maxVertices = maxVertices;
  record->indexCount = record->maxIndices = maxIndices;
  // Cleared because a chunk may bring its record back for another use, and ReleaseChunkMemory ends
  // a write on each buffer it finds set.
  record->vertexBuffer = nullptr;
  record->indexBuffer = nullptr;

  const bool quads = topology == kPrimitiveQuads;
  if (quads)
  {
    // Quad indices are collected in ordinary memory, since the index buffer needs six for every
    // four and the real count is known only at release.
    m_QuadIndices.resize(maxIndices);
    chunk.indices = m_QuadIndices.data();
  }
  bool ok = true;
  // Widened before the multiplication, so a large chunk does not wrap at 32 bits. A size of 0 asks
  // for no memory and is no failure.
  const size_t vertexBytes = static_cast<size_t>(stride) * maxVertices;
  if (vertexBytes != 0)
  {
    chunk.vertices = GetVertexMemory(vertexBytes, *record);
    ok = chunk.vertices != nullptr;
  }
  if (ok && !quads && maxIndices > 0)
  {
    chunk.indices = GetIndexMemory(2 * static_cast<size_t>(maxIndices), *record);
    ok = chunk.indices != nullptr;
  }
  if (!ok)
  {
    // The vertex write may already be open when the index memory is refused, and has to be ended.
    // Zero counts leave the write offsets where they were.
    ReleaseChunkMemory(*record, 0, 0);
    chunk.vertices = nullptr;
    chunk.indices = nullptr;
  }
  m_Busy = ok;
  return ok;
}

void DynamicVBO::ConvertQuadsToTriangles(DynamicVBOChunk& chunk, DynamicVBOChunkRecord& record)
{
  const uint32_t corners = record.indexed ? record.indexCount : record.vertexCount;
  const uint32_t quadCount = corners / 4;
  // Six 16-bit indices are 12 bytes per quad. Ten corners make 2 quads and 24 bytes; the 2 corners
  // left over are dropped.
  uint16_t* out = quadCount > 0 ? static_cast<uint16_t*>(GetIndexMemory(quadCount * 12, record)) : nullptr;
  if (out != nullptr)
  {
    for (uint32_t q = 0; q < quadCount; ++q)
    {
      uint16_t c[4];
      for (uint32_t i = 0; i < 4; ++i)
        c[i] = record.indexed ? m_QuadIndices[4 * q + i] : static_cast<uint16_t>(4 * q + i);
      const uint16_t triangles[6] = {c[0], c[1], c[2], c[0], c[2], c[3]};
      std::copy(triangles, triangles + 6, out + 6 * q);
    }
    // From here on the record describes plain indexed triangles, even if the quads came without
    // indices, so releasing and drawing need no case for quads.
    record.indexed = true;
    record.topology = kPrimitiveTriangles;
    record.indexCount = quadCount * 6;
  }
  else
  {
    // Nothing whole to draw.
    record.vertexCount = 0;
    // Reached with no whole quad or no index memory; the zero counts make DrawChunk return early.
    record.indexCount = 0;
  }
  // Replaced before the scratch array is freed, as the old pointer led into it. The swap gives the
  // memory back, which clear() would not.
  chunk.indices = out;
  std::vector<uint16_t>().swap(m_QuadIndices);
}

void DynamicVBO::ReleaseChunk(DynamicVBOChunk& chunk, uint32_t vertices, uint32_t indices)
{
  DynamicVBOChunkRecord* record = RecordOf(chunk, "ReleaseChunk");
  if (record == nullptr)
    return;
  if (vertices > record->maxVertices || indices > record->maxIndices)
  {
    ErrorString("DynamicVBO::ReleaseChunk: " + std::to_string(vertices) + " vertices and " +
                std::to_string(indices) + " indices written, more than the " + std::to_string(record->maxVertices) +
                " and " + std::to_string(record->maxIndices) + " requested; clamped");
    vertices = std::min(vertices, record->maxVertices);
    indices = std::min(indices, record->maxIndices);
  }
  record->vertexCount = vertices;
  record->indexCount = indices;
  if (record->topology == kPrimitiveQuads)
    ConvertQuadsToTriangles(chunk, *record);
  // The counts come from the record and not from the arguments, because the conversion may have
  // changed them: 8 quad indices are 12 by now.
  ReleaseChunkMemory(*record, record->vertexCount, record->indexed ? record->indexCount : 0);
  m_Busy = false;
}

void DynamicVBO::DrawChunk(const DynamicVBOChunk& chunk, const VertexChannelBindings& assigns,
                           VertexDeclaration* declaration, uint32_t stride, uint32_t firstVertex,
                           uint32_t vertexCount, uint32_t firstIndex, uint32_t indexCount)
{
  const DynamicVBOChunkRecord* record = RecordOf(chunk, "DrawChunk");
  if (record == nullptr || (record->indexed && record->indexCount == 0) || record->vertexCount == 0)
    return;
  DrawBuffersRange range;
  range.topology = record->topology;
  // A count of 0 means all that was released, for vertices and indices alike.
  range.vertexCount = vertexCount != 0 ? vertexCount : record->vertexCount;
  if (record->indexed)
  {
    // The range wants bytes, so first index 30 becomes byte 60.
    range.firstIndexByte = firstIndex * 2;
    range.indexCount = indexCount != 0 ? indexCount : record->indexCount;
    range.baseVertex = firstVertex;
  }
  else
  {
    range.firstVertex = firstVertex;
  }
  DrawChunkBuffers(*record, assigns, declaration, range, stride != 0 ? stride : record->stride);
}

// --- GenericDynamicVBO ------------------------------------------------------

GenericDynamicVBO::GenericDynamicVBO(GfxDevice& device, int mode, size_t minVertexBufferBytes,
                                     size_t minIndexBufferBytes)
    : m_Device(device), m_Mode(mode), m_MinVertexBufferBytes(minVertexBufferBytes),
      m_MinIndexBufferBytes(minIndexBufferBytes)
{
}

GenericDynamicVBO::~GenericDynamicVBO()
{
  // The buffers belong to this object but are deleted through the device, which must still exist
  // here.
  for (VertexBuffer* buffer : m_VertexBuffers)
    m_Device.DeleteVertexBuffer(buffer);
  for (IndexBuffer* buffer : m_IndexBuffers)
    m_Device.DeleteIndexBuffer(buffer);
}

bool GenericDynamicVBO::GetChunk(uint32_t stride, uint32_t maxVertices, uint32_t maxIndices, int topology,
                                 DynamicVBOChunk& chunk)
{
  if (!DynamicVBO::GetChunk(stride, maxVertices, maxIndices, topology, chunk))
    return false;
  // The stamp is what lets the next FrameHook expire the record.
  if (DynamicVBOChunkRecord* record = GetDynamicVBOChunkRecord(chunk.record))
    record->frame = GetDynamicVBOFrame();
  return true;
}

void GenericDynamicVBO::Reserve(VertexBuffer* buffer, size_t bytes)
{
  m_Device.UpdateVertexBuffer(buffer, static_cast<uint32_t>(m_Mode), 1, bytes, nullptr, 0);
}

void GenericDynamicVBO::Reserve(IndexBuffer* buffer, size_t bytes)
{
  m_Device.UpdateIndexBuffer(buffer, static_cast<uint32_t>(m_Mode), 1, bytes, nullptr, 0);
}

template <typename Buffer>
Buffer* GenericDynamicVBO::PrepareBuffer(std::vector<Buffer*>& buffers, int64_t& current, size_t& offset,
                                         size_t bytes, size_t minimumBytes, uint32_t stride)
{
  // Outside mode 2 a chunk moves on to the next buffer and starts at its beginning; mode 2 packs
  // chunks one after another until one does not fit.
  if (m_Mode != 2)
  {
    ++current;
    offset = 0;
  }
  else if (current < 0)
  {
    current = 0;
  }
  else
  {
    // Starts the chunk on a whole vertex: offset 100 with stride 24 becomes 120, vertex 5. Draws
    // address the shared buffer by vertex number, so a start in between could not be expressed.
    if (stride != 0)
      offset = (offset + stride - 1) / stride * stride;
    // A chunk that would end exactly at the buffer's end also goes to the next buffer.
    if (offset + bytes >= buffers[current]->size)
    {
      ++current;
      offset = 0;
    }
  }
  if (static_cast<size_t>(current) >= buffers.size())
  {
    Buffer* created;
    if constexpr (std::is_same_v<Buffer, VertexBuffer>)
      created = m_Device.CreateVertexBuffer();
    else
      created = m_Device.CreateIndexBuffer();
    if (created == nullptr)
    {
      // Takes the step back, so the index names an existing buffer again, or is -1 if there is
      // none.
      --current;
      return nullptr;
    }
    buffers.push_back(created);
  }
  Buffer* buffer = buffers[current];
  const size_t required = std::max(bytes, minimumBytes);
  if (m_Mode == 1 || m_Mode == 4)
  {
    // These two modes keep the exact size and so also change a buffer that is too large; the
    // others only grow, to a power of two, so 5000 bytes become 8192.
    if (buffer->size != required)
      Reserve(buffer, required);
  }
  else if (buffer->size < required)
  {
    Reserve(buffer, std::bit_ceil(required));
  }
  // The size is read again after Reserve, so a buffer that did not grow enough gives null and not
  // a write past its end.
  return buffer->size >= required && offset + bytes <= buffer->size ? buffer : nullptr;
}

void* GenericDynamicVBO::GetVertexMemory(size_t bytes, DynamicVBOChunkRecord& record)
{
  VertexBuffer* buffer = PrepareBuffer(m_VertexBuffers, m_CurrentVertexBuffer, m_VertexWriteOffset, bytes,
                                       m_MinVertexBufferBytes, static_cast<uint32_t>(record.stride));
  if (buffer == nullptr)
    return nullptr;
  // Set before the write begins, as ReleaseChunkMemory knows by this pointer which buffer to end.
  record.vertexBuffer = buffer;
  return m_Device.BeginVertexBufferWrite(buffer, m_VertexWriteOffset, bytes);
}

void* GenericDynamicVBO::GetIndexMemory(size_t bytes, DynamicVBOChunkRecord& record)
{
  IndexBuffer* buffer = PrepareBuffer(m_IndexBuffers, m_CurrentIndexBuffer, m_IndexWriteOffset, bytes,
                                      m_MinIndexBufferBytes, static_cast<uint32_t>(record.stride));
  if (buffer == nullptr)
    return nullptr;
  record.indexBuffer = buffer;
  return m_Device.BeginIndexBufferWrite(buffer, m_IndexWriteOffset, bytes);
}

void GenericDynamicVBO::ReleaseChunkMemory(DynamicVBOChunkRecord& record, uint32_t vertices, uint32_t indices)
{
  const size_t vertexBytes = static_cast<size_t>(vertices) * static_cast<uint32_t>(record.stride);
  const size_t indexBytes = static_cast<size_t>(indices) * 2;
  // The record keeps the chunk's start before the offset moves on, and it moves by what was
  // written, not by what was requested: 10 vertices of 24 bytes use 240 even if 1000 were asked
  // for.
  record.vertexByteOffset = static_cast<uint32_t>(m_VertexWriteOffset);
  m_VertexWriteOffset += vertexBytes;
  record.indexByteOffset = static_cast<uint32_t>(m_IndexWriteOffset);
  m_IndexWriteOffset += indexBytes;
  if (record.vertexBuffer != nullptr)
    m_Device.EndVertexBufferWrite(record.vertexBuffer, vertexBytes);
  if (record.indexBuffer != nullptr)
    m_Device.EndIndexBufferWrite(record.indexBuffer, indexBytes);
}

void GenericDynamicVBO::DrawChunkBuffers(const DynamicVBOChunkRecord& record, const VertexChannelBindings& assigns,
                                         VertexDeclaration* declaration, DrawBuffersRange range, uint32_t stride)
{
  // The chunk's first whole vertex in the shared buffer, then the caller's
  // vertex offset within the chunk.
  auto firstVertexOf = [&](uint32_t value) {
    // Byte offset 120 with stride 24 is vertex 5, so the caller's vertex 3 is vertex 8 of the
    // buffer. A stride of 0 would divide by zero and leaves the value as it is.
    return stride != 0 ? (record.vertexByteOffset + stride - 1) / stride + value : value;
  };
  if (record.indexed)
  {
    range.firstIndexByte += record.indexByteOffset;
    // Indices in the chunk count from its own first vertex; the base vertex moves them to its
    // place in the shared buffer without rewriting them.
    range.baseVertex = firstVertexOf(range.baseVertex);
  }
  else
  {
    range.firstVertex = firstVertexOf(range.firstVertex);
  }
  VertexStreamSource stream;
  stream.buffer = record.vertexBuffer;
  stream.stride = stride;
  m_Device.DrawBuffers(record.indexed ? record.indexBuffer : nullptr, &stream, 1, &range, 1, declaration, assigns);
}

void GenericDynamicVBO::FrameHook()
{
  AdvanceDynamicVBOFrame();
  // Buffers are kept and filled again from the first one; -1 stays, since it means that none
  // exists yet.
  if (m_CurrentVertexBuffer != -1)
    m_CurrentVertexBuffer = 0;
  if (m_CurrentIndexBuffer != -1)
    m_CurrentIndexBuffer = 0;
  m_VertexWriteOffset = 0;
  m_IndexWriteOffset = 0;
}
