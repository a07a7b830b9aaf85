/*
 * Keeps GL data buffers and recycles them once enough frames have passed since their last use. A
 * DrawBufferGLES, the storage behind an index or vertex buffer, takes a DataBufferGLES from the
 * process-wide pool and swaps it when it is too small or still busy. Released buffers wait in a
 * pending list while busy, then move to free lists by usage and size, where Acquire finds them and
 * AdvanceFrame prunes them. ConstantBufferSetGLES stands apart from the pool: it keeps CPU copies
 * and uploads the changed ones on Commit.
 */
#include "Runtime/GfxDevice/GLES/BuffersGLES.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/GfxDevice/GpuCaps.h"

namespace {

// Target indices as the layer takes them, not GL enums.
constexpr int kTargetElementArray = 0;
constexpr int kTargetArray = 1;
constexpr int kTargetCopyWrite = 2;
constexpr int kTargetUniform = 10;
constexpr int kUsageTransformFeedback = 2;
constexpr int kUsageStaticIndices = 3;
constexpr int kPruneInterval = 10;
constexpr float kPruneSizeFactor = 0.00016666666f;  // per byte, the float nearest 1/6000
constexpr float kPruneSizeCap = 50.0f;
constexpr float kPruneAge = 59.0f;

BufferPoolGLES* g_Pool = nullptr;

// A layer must be current, as the pointer is not checked; code that may run without one tests
// GetCurrentApiLayerGLES first.
ApiLayerGLES& Layer() { return *GetCurrentApiLayerGLES(); }

// Vertex buffers map to usages 0 to 2 and index buffers to 3 and 4 (see the mapping functions
// below). An unknown usage is reported and treated as dynamic.
GLenum UsageHint(int usage)
{
  switch (usage)
  {
  case 0:
  case 3:
  case 5: return GL_STATIC_DRAW;
  case 2: return GL_STATIC_COPY;
  case 1:
  case 4:
  case 6:
  case 7:
  case 8: return GL_DYNAMIC_DRAW;
  default:
    ConsolePrintf("ERROR: Invalid DataBufferGLES usage: %d", usage);
    return GL_DYNAMIC_DRAW;
  }
}

}  // namespace

// --- DataBufferGLES ---------------------------------------------------------

DataBufferGLES::DataBufferGLES(BufferPoolGLES& pool, int size, int usage)
    : m_Pool(pool), m_Size(size), m_Usage(usage), m_UsageHint(UsageHint(usage))
{
}

// With no current layer the name is dropped without a GL call.
DataBufferGLES::~DataBufferGLES()
{
  if (m_Name != 0 && GetCurrentApiLayerGLES())
    Layer().DeleteBuffer(m_Name);
}

int DataBufferGLES::GetEditTarget() const
{
  // The layer moves edits to the copy-write target when buffers are not
  // bound to their own targets; only the own target is chosen here.
  const GpuCapsGL& gl = GetGpuCaps().gl;
  if (m_Usage == 0 || m_Usage == 1)
    return kTargetArray;
  if (m_Usage == kUsageStaticIndices || m_Usage == 4)
    return kTargetElementArray;
  if (m_Usage == 6)
    return kTargetUniform;
  return gl.hasCopyBuffer ? kTargetCopyWrite : kTargetArray;
}

// Specifies the whole store anew, so the old contents are lost; null data allocates without
// filling. An existing GL name is kept.
void DataBufferGLES::RecreateStorage(int size, const void* data)
{
  if (m_Name != 0)
    Layer().BufferData(m_Name, GetEditTarget(), size_t(size), data, m_UsageHint);
  else
    m_Name = Layer().CreateBuffer(GetEditTarget(), size_t(size), data, m_UsageHint);
  m_Size = size;
  m_AllocatedFrame = m_Pool.GetFrame();
  m_Allocated = true;
}

// Grows but never shrinks, and growing discards the contents; a caller that needs the old bytes
// must carry them over itself.
void DataBufferGLES::EnsureStorage(int size)
{
  if (!m_Allocated || m_Size < size)
    RecreateStorage(size, nullptr);
}

void DataBufferGLES::Upload(int offset, int size, const void* data)
{
  if (!m_Allocated)
  {
    // A first upload covering the whole buffer allocates and fills it in one call. Any other first
    // upload allocates m_Size bytes and then writes its part. The range must fit m_Size, as an
    // allocated store is not grown here.
    if (offset == 0 && size == m_Size)
    {
      RecreateStorage(size, data);
      m_UpdatedFrame = m_Pool.GetFrame();
      return;
    }
    RecreateStorage(m_Size, nullptr);
  }
  if (data)
    Layer().BufferSubData(m_Name, GetEditTarget(), size_t(offset), size_t(size), data);
  m_UpdatedFrame = m_Pool.GetFrame();
}

void* DataBufferGLES::Map(int offset, int size, GLbitfield access)
{
  EnsureStorage(m_Size);
  // Remembered for Unmap: a read-only mapping must not count as an update.
  m_MappedForReading = (access & GL_MAP_READ_BIT) && !(access & GL_MAP_WRITE_BIT);
  return Layer().MapBufferRange(m_Name, GetEditTarget(), size_t(offset), size_t(size), access);
}

void DataBufferGLES::FlushMappedRange(int offset, int size)
{
  if (GetGpuCaps().gl.hasMapBufferRange)
    Layer().FlushMappedBufferRange(m_Name, GetEditTarget(), size_t(offset), size_t(size));
}

void DataBufferGLES::Unmap()
{
  Layer().UnmapBuffer(m_Name, GetEditTarget());
  if (!m_MappedForReading)
    m_UpdatedFrame = m_Pool.GetFrame();
}

void DataBufferGLES::CopyFrom(const DataBufferGLES& source, int sourceOffset, int offset, int size)
{
  // Only the destination is allocated here; the source must already have storage.
  EnsureStorage(m_Size);
  Layer().CopyBufferSubData(source.m_Name, m_Name, size_t(sourceOffset), size_t(offset), size_t(size));
  m_UpdatedFrame = m_Pool.GetFrame();
}

void DataBufferGLES::MarkUpdated() { m_UpdatedFrame = m_Pool.GetFrame(); }
// An estimate by frame count; the driver is not asked whether the GPU has finished.
bool DataBufferGLES::IsBusy() const { return m_Pool.GetFrame() - m_LastUseFrame < kBufferBusyFrames; }
void DataBufferGLES::Release() { m_Pool.Release(this); }

// --- BufferPoolGLES ---------------------------------------------------------

BufferPoolGLES& BufferPoolGLES::Get()
{
  if (!g_Pool)
    g_Pool = new BufferPoolGLES;
  return *g_Pool;
}

// Buffers hold a reference to their pool, so those still handed out must be released first.
void BufferPoolGLES::Destroy()
{
  delete g_Pool;
  g_Pool = nullptr;
}

BufferPoolGLES::~BufferPoolGLES()
{
  for (DataBufferGLES* buffer : m_Pending)
    delete buffer;
  for (auto& list : m_Free)
    for (auto& [size, buffer] : list)
      delete buffer;
}

DataBufferGLES* BufferPoolGLES::Acquire(int size, int usage)
{
  if (usage >= 0 && usage < kDataBufferUsageCount)
  {
    auto& list = m_Free[usage];
    // Takes the smallest free buffer that fits, if it is under twice the request: for 1000 bytes a
    // free one of 1500 is taken, one of 2000 is not. The result may thus be larger than asked and
    // hold old contents.
    const auto found = list.lower_bound(size);
    if (found != list.end() && found->first < 2 * size)
    {
      DataBufferGLES* buffer = found->second;
      list.erase(found);
      return buffer;
    }
  }
  return new DataBufferGLES(*this, size, usage);
}

void BufferPoolGLES::PutFree(DataBufferGLES* buffer)
{
  const int usage = buffer->GetUsage();
  // Such a usage has no free list, so the buffer cannot be recycled.
  if (usage < 0 || usage >= kDataBufferUsageCount)
  {
    delete buffer;
    return;
  }
  m_Free[usage].emplace(buffer->GetSize(), buffer);
}

// The caller must drop its pointer: the buffer may go to another user or be deleted.
void BufferPoolGLES::Release(DataBufferGLES* buffer)
{
  if (m_Frame - buffer->GetLastUse() >= kBufferBusyFrames)
    PutFree(buffer);
  else
    m_Pending.push_back(buffer);
}

void BufferPoolGLES::AdvanceFrame()
{
  ++m_Frame;
  // Buffers still busy stay in front; `idle` marks the start of those to file, which reach the
  // free lists before the tail is erased.
  auto idle = std::stable_partition(m_Pending.begin(), m_Pending.end(), [this](DataBufferGLES* buffer) {
    return m_Frame - buffer->GetLastUse() < kBufferBusyFrames;
  });
  for (auto it = idle; it != m_Pending.end(); ++it)
    PutFree(*it);
  m_Pending.erase(idle, m_Pending.end());
  if (m_Frame % kPruneInterval != 0)
    return;
  for (auto& list : m_Free)
  {
    for (auto it = list.begin(); it != list.end();)
    {
      // Size counts as extra age, so large buffers go sooner: 60000 bytes add 10, leaving about 49
      // idle frames, while from 300000 bytes the cap of 50 leaves 9.
      const float age = float(m_Frame - it->second->GetLastUse()) +
                        std::min(float(it->first) * kPruneSizeFactor, kPruneSizeCap);
      if (age >= kPruneAge)
      {
        delete it->second;
        it = list.erase(it);
      }
      else
      {
        ++it;
      }
    }
  }
}

void BufferPoolGLES::ForgetAll()
{
  for (DataBufferGLES* buffer : m_Pending)
  {
    // Must precede the delete, since the destructor deletes any GL name still set.
    buffer->ForgetName();
    delete buffer;
  }
  m_Pending.clear();
  for (auto& list : m_Free)
  {
    for (auto& [size, buffer] : list)
    {
      buffer->ForgetName();
      delete buffer;
    }
    list.clear();
  }
}

size_t BufferPoolGLES::GetFreeCount() const
{
  size_t count = 0;
  for (const auto& list : m_Free)
    count += list.size();
  return count;
}

// --- DrawBufferGLES ---------------------------------------------------------

int MapIndexBufferUsageGLES(uint32_t usage) { return usage == 0 ? 3 : 4; }

int MapVertexBufferUsageGLES(uint32_t usage)
{
  switch (usage)
  {
  case 0: return 0;
  // Transform feedback, whose storage Ensure allocates at once.
  case 3: return 2;
  default: return 1;
  }
}

namespace {
template <class Base> int MapUsage(uint32_t usage);
template <> int MapUsage<IndexBuffer>(uint32_t usage) { return MapIndexBufferUsageGLES(usage); }
template <> int MapUsage<VertexBuffer>(uint32_t usage) { return MapVertexBufferUsageGLES(usage); }
}  // namespace

template <class Base>
DrawBufferGLES<Base>::DrawBufferGLES() : m_DataUsage(MapUsage<Base>(0))
{
}

template <class Base>
DrawBufferGLES<Base>::~DrawBufferGLES()
{
  if (m_Data)
    m_Data->Release();
}

namespace {
// Copies what `from` holds to the start of `to`: on the GPU when buffers can
// be copied, else through a read mapping.
void CarryContents(DataBufferGLES& from, DataBufferGLES& to, bool canCopy)
{
  // Only the overlap is carried; when `to` is larger, its tail stays undefined.
  const int bytes = std::min(from.GetSize(), to.GetSize());
  to.EnsureStorage(to.GetSize());
  if (canCopy)
  {
    to.CopyFrom(from, 0, 0, bytes);
    return;
  }
  if (!GetGpuCaps().gl.hasMapBufferRange)
    return;  // nothing can read the old bytes back
  const void* old = from.Map(0, bytes, GL_MAP_READ_BIT);
  if (old)
    to.Upload(0, bytes, old);
  from.Unmap();
}
}  // namespace

template <class Base>
void DrawBufferGLES<Base>::Ensure(int size, bool keepContents)
{
  // A busy buffer is replaced rather than waited for; the old one goes back to the pool.
  if (m_Data && (m_Data->GetSize() < size || m_Data->IsBusy()))
  {
    DataBufferGLES* old = m_Data;
    const bool canCopy = GetGpuCaps().gl.hasCopyBuffer && old->IsAllocated();
    // Without a GPU-side copy, a partial write into a busy buffer of the
    // right size writes in place (the driver waits) rather than lose the rest.
    if (keepContents && !canCopy && old->GetSize() >= size)
      return;
    // To keep the contents, the new buffer may not be smaller than the old: a write ending at byte
    // 1000 of a 4000-byte buffer asks for 4000.
    m_Data = BufferPoolGLES::Get().Acquire(keepContents ? std::max(size, old->GetSize()) : size, m_DataUsage);
    if (keepContents && old->IsAllocated())
      CarryContents(*old, *m_Data, canCopy);
    old->Release();
  }
  if (!m_Data)
    m_Data = BufferPoolGLES::Get().Acquire(size, m_DataUsage);
  if (m_DataUsage == kUsageTransformFeedback)
    m_Data->EnsureStorage(size);
}

template <class Base>
void DrawBufferGLES<Base>::Update(uint32_t usage, uint32_t mode, size_t size, const void* data)
{
  this->mode = mode;
  if (usage != this->usage)
  {
    this->usage = usage;
    const int dataUsage = MapUsage<Base>(usage);
    // A data buffer's usage is fixed at construction and decides its target, hint and free list,
    // so a change needs another buffer.
    if (dataUsage != m_DataUsage && m_Data)
    {
      m_Data->Release();
      m_Data = nullptr;
    }
    m_DataUsage = dataUsage;
  }
  this->size = size;
  Ensure(int(size), false);
  m_Data->Upload(0, int(size), data);
}

template <class Base>
void* DrawBufferGLES<Base>::BeginWrite(size_t offset, size_t size)
{
  // Zero stands for the buffer's current size.
  if (size == 0)
    size = this->size;
  const size_t end = offset + size;
  if (end > this->size)
    this->size = end;
  if (GetGpuCaps().gl.hasMapBufferRange)
  {
    m_MappedForWriting = true;
    // A write over the entire data buffer needs no old bytes, so nothing is carried and the driver
    // may discard the store. A 1000-byte write into a pooled buffer of 1500 is partial: the rest
    // is kept and only the range invalidated.
    const bool whole = offset == 0 && (!m_Data || int(size) >= m_Data->GetSize());
    Ensure(int(end), !whole);
    m_Data->EnsureStorage(int(end));
    const GLbitfield invalidate = whole ? GL_MAP_INVALIDATE_BUFFER_BIT : GL_MAP_INVALIDATE_RANGE_BIT;
    return m_Data->Map(int(offset), int(size), GL_MAP_WRITE_BIT | invalidate | GL_MAP_FLUSH_EXPLICIT_BIT);
  }
  // Without mapping, the caller writes into this CPU copy and EndWrite uploads the written part.
  if (m_Shadow.size() < this->size)
    m_Shadow.resize(this->size);
  m_WriteOffset = int(offset);
  return m_Shadow.data() + offset;
}

template <class Base>
void DrawBufferGLES<Base>::EndWrite(size_t written)
{
  if (m_MappedForWriting)
  {
    // Flush offsets count from the start of the mapping, hence 0 whatever offset BeginWrite was
    // given.
    m_Data->FlushMappedRange(0, int(written));
    m_Data->Unmap();
    m_MappedForWriting = false;
    return;
  }
  Ensure(m_WriteOffset + int(written), true);
  m_Data->Upload(m_WriteOffset, int(written), m_Shadow.data() + m_WriteOffset);
  if (this->usage == 0)
  {
    m_Shadow.clear();
    m_Shadow.shrink_to_fit();
  }
}

// The template's members are defined in this source, so each type in use must be instantiated
// here.
template class DrawBufferGLES<IndexBuffer>;
template class DrawBufferGLES<VertexBuffer>;

// --- ConstantBufferSetGLES --------------------------------------------------

void ConstantBufferSetGLES::Register(int name, int size)
{
  // Name and size together identify a buffer: one name with two sizes gives two entries.
  const uint64_t key = MakeKey(name, size);
  if (std::find(m_Keys.begin(), m_Keys.end(), key) != m_Keys.end())
    return;
  Entry entry;
  entry.data.assign(size_t(size), 0);
  entry.name = Layer().CreateBuffer(kTargetUniform, size_t(size), nullptr, GL_DYNAMIC_DRAW);
  // m_Entries and m_Keys grow in step, so a position in one is the index in the other.
  m_Entries.push_back(std::move(entry));
  m_Keys.push_back(key);
}

int ConstantBufferSetGLES::Find(int name, int size, int bindPoint)
{
  const auto found = std::find(m_Keys.begin(), m_Keys.end(), MakeKey(name, size));
  if (found == m_Keys.end())
    return -1;
  const int index = int(found - m_Keys.begin());
  // Remembered for Commit; a negative bind point makes this a plain lookup.
  if (bindPoint >= 0)
    m_Entries[size_t(index)].bindPoint = bindPoint;
  return index;
}

void ConstantBufferSetGLES::Write(int index, int offset, const void* data, int size)
{
  // The index is not checked: it must come from a successful Find, not be -1.
  Entry& entry = m_Entries[size_t(index)];
  if (offset < 0 || size < 0 || size_t(offset) + size_t(size) > entry.data.size())
  {
    ErrorString("Constant buffer write outside the buffer");
    return;
  }
  uint8_t* target = entry.data.data() + offset;
  // Unchanged data leaves the entry as it is, which spares an upload in Commit.
  if (std::memcmp(target, data, size_t(size)) == 0)
    return;
  std::memcpy(target, data, size_t(size));
  entry.dirty = true;
}

void ConstantBufferSetGLES::Commit()
{
  ApiLayerGLES& layer = Layer();
  for (Entry& entry : m_Entries)
  {
    if (entry.dirty)
      layer.BufferSubData(entry.name, kTargetUniform, 0, entry.data.size(), entry.data.data());
    // Binds unchanged entries too. If two entries share a bind point, the one registered later
    // wins.
    if (entry.bindPoint >= 0)
      layer.BindUniformBufferBase(entry.bindPoint, entry.name);
    entry.dirty = false;
  }
}

// Indices obtained from Find are invalid afterwards.
void ConstantBufferSetGLES::Clear()
{
  if (GetCurrentApiLayerGLES())
    for (Entry& entry : m_Entries)
      Layer().DeleteBuffer(entry.name);
  m_Entries.clear();
  m_Keys.clear();
}
