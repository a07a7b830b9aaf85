// Compute on the OpenGL ES device: compute programs, compute buffers and
// random-write targets. Every operation does nothing (or returns null) on
// contexts without compute shaders.
#include <algorithm>
#include <cstring>

#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/GfxDevice/GLES/BuffersGLES.h"
#include "Runtime/GfxDevice/GLES/DiagnosticsGLES.h"
#include "Runtime/GfxDevice/GLES/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/GLES/RenderSurfaceGLES.h"
#include "Runtime/GfxDevice/GLES/TranslationTablesGLES.h"
#include "Runtime/GfxDevice/GpuCaps.h"
#include "Runtime/Image/RenderTextureLookup.h"

namespace {
constexpr int kUsageComputeContents = 7;
constexpr int kUsageComputeCounter = 8;
constexpr uint32_t kCounterFlags = 2 | 4;  // append and counter buffers
constexpr int kStageCompute = 5;
constexpr int kMaxRandomWriteTargets = 8;
constexpr int kBarrierTextureFetch = 3;
constexpr int kBarrierShaderImage = 4;
constexpr int kBarrierCommand = 5;
constexpr int kUsageUniformData = 6;
constexpr int kBarrierBufferUpdate = 8;
constexpr int kBarrierShaderStorage = 12;
// Must stay one above the largest kind, 12. FlushMemoryBarriers would not advance lastIssued for a
// kind left out, and a write already ordered would keep asking for a barrier.
constexpr int kBarrierKindCount = 13;

bool HasCompute() { return GetGpuCaps().hasComputeShaders; }
}  // namespace

// An id already in use is replaced: its old storage goes back to the pool first, since overwriting
// the map entry alone would leak it.
void GfxDeviceGLES::CreateComputeBuffer(ComputeBufferID id, size_t count, size_t stride, uint32_t flags)
{
  if (!HasCompute() || id == 0)
    return;
  DestroyComputeBuffer(id);
  ComputeBufferGLES buffer;
  buffer.size = count * stride;
  buffer.count = count;
  buffer.stride = stride;
  buffer.flags = flags;
  // Pooled storage may hold an earlier user's bytes: start from zeros.
  buffer.contents = BufferPoolGLES::Get().Acquire(int(buffer.size), kUsageComputeContents);
  // Sized from the storage received, which may exceed the request, so the tail is cleared too;
  // GetComputeBufferData can read that far.
  const std::vector<uint8_t> zeros(size_t(buffer.contents->GetSize()));
  buffer.contents->Upload(0, int(zeros.size()), zeros.data());
  if (flags & kCounterFlags)
  {
    const uint32_t zero = 0;
    // The count lives in its own four-byte buffer, bound as an atomic counter apart from the
    // elements. A null counter marks a plain buffer.
    buffer.counter = BufferPoolGLES::Get().Acquire(sizeof(zero), kUsageComputeCounter);
    buffer.counter->Upload(0, sizeof(zero), &zero);
  }
  m_ComputeBuffers[id] = buffer;
}

void GfxDeviceGLES::DestroyComputeBuffer(ComputeBufferID id)
{
  auto it = m_ComputeBuffers.find(id);
  if (it == m_ComputeBuffers.end())
    return;
  BufferPoolGLES::Get().Release(it->second.contents);
  if (it->second.counter)
    BufferPoolGLES::Get().Release(it->second.counter);
  m_ComputeBuffers.erase(it);
}

// Copies the element count on the GPU, with no read-back. The range check keeps the write inside
// the destination: with 16 bytes, offset 12 passes (12 + 4 = 16) and 13 is refused.
void GfxDeviceGLES::CopyComputeBufferCount(ComputeBufferID source, ComputeBufferID destination, uint32_t offset)
{
  auto from = m_ComputeBuffers.find(source);
  auto to = m_ComputeBuffers.find(destination);
  if (from == m_ComputeBuffers.end() || to == m_ComputeBuffers.end() || !from->second.counter ||
      size_t(offset) + 4 > to->second.size)
    return;
  IssueMemoryBarrier(from->second.writeCounter, kBarrierBufferUpdate);
  IssueMemoryBarrier(to->second.writeCounter, kBarrierBufferUpdate);
  to->second.contents->CopyFrom(*from->second.counter, 0, int(offset), 4);
}

void GfxDeviceGLES::SetComputeBufferData(ComputeBufferID id, const void* data, size_t size)
{
  auto it = m_ComputeBuffers.find(id);
  if (id == 0 || it == m_ComputeBuffers.end() || !data)
    return;
  ComputeBufferGLES& buffer = it->second;
  if (buffer.contents->IsBusy() || size_t(buffer.contents->GetSize()) < size)
  {
    // The GPU may still read the old data: write a fresh buffer instead of waiting.
    BufferPoolGLES::Get().Release(buffer.contents);
    buffer.contents = BufferPoolGLES::Get().Acquire(int(size), kUsageComputeContents);
    buffer.size = std::max(buffer.size, size);
  }
  else
  {
    // Kernels that wrote the buffer must finish before the CPU data lands.
    IssueMemoryBarrier(buffer.writeCounter, kBarrierBufferUpdate);
  }
  buffer.contents->Upload(0, int(size), data);
  // A barrier stores the counter in lastIssued and then raises it, so the current value ranks
  // above the barriers issued so far. With the counter at 7 and the last barrier at 6, the next
  // use sees 7 > 6 and asks for a barrier.
  buffer.writeCounter = m_Barriers.counter;
  MarkPending(buffer.writeCounter, kBarrierBufferUpdate);
}

// The request is cut to the storage size, so destination bytes past it keep their old values, as
// does the whole destination when mapping fails.
void GfxDeviceGLES::GetComputeBufferData(ComputeBufferID id, void* destination, size_t size)
{
  auto it = m_ComputeBuffers.find(id);
  if (id == 0 || it == m_ComputeBuffers.end() || !destination)
    return;
  size = std::min(size, size_t(it->second.contents->GetSize()));
  IssueMemoryBarrier(it->second.writeCounter, kBarrierBufferUpdate);
  void* mapped = it->second.contents->Map(0, int(size), GL_MAP_READ_BIT);
  if (!mapped)
    return;
  std::memcpy(destination, mapped, size);
  it->second.contents->Unmap();
}

void GfxDeviceGLES::BindComputeBuffer(ComputeBufferID id, int binding, bool written)
{
  auto it = m_ComputeBuffers.find(id);
  if (id == 0 || it == m_ComputeBuffers.end())
    return;
  ComputeBufferGLES& buffer = it->second;
  m_Api.BindShaderStorageBufferBase(binding, buffer.contents->GetName());
  buffer.contents->MarkUsed();
  // Must see the old stamp, so it runs before the new one is set. Afterwards the fresh stamp would
  // ask for a barrier even if nothing had been written before.
  MarkPending(buffer.writeCounter, kBarrierShaderStorage);
  if (written)
  {
    // The write comes after the next flush, which raises the counter by one. At counter 5 the
    // stamp is 6; the flush records its barriers as 5 and moves to 6, so the next use finds 6 > 5
    // and asks for a barrier.
    buffer.writeCounter = m_Barriers.counter + 1;
    buffer.contents->MarkUpdated();
  }
}

void GfxDeviceGLES::BindImageTexture(TextureID texture, int unit)
{
  if (texture == 0)
    return;
  const int format = ::FindRenderTextureFormat(texture);
  TextureRecordGLES* record = FindTextureRecordGLES(texture);
  if (format < 0 || format >= kRTFormatCount || !GetGpuCaps().supportsRandomWriteFormat[format] || !record)
  {
    WarningString("Bad render texture format for random writes: Not supported as GL image unit format.");
    return;
  }
  MarkPending(record->writeCounter, kBarrierShaderImage);
  record->writeCounter = m_Barriers.counter + 1;
  // Binds level 0 with layered set, which exposes all layers of an array, volume or cube texture.
  // Access is write-only, so shaders may not load through this binding.
  GLES_CALL(m_Api, glBindImageTexture)(unit, record->name, 0, GL_TRUE, 0, GL_WRITE_ONLY,
                                       m_Api.tables->GetRenderTextureInternalFormat(format));
}

// Only notes the need for a barrier, so that one glMemoryBarrier call in the flush can serve
// several resources. A stamp no newer than the last barrier of its kind is already ordered.
void GfxDeviceGLES::MarkPending(uint64_t writeCounter, int kind)
{
  if (writeCounter > m_Barriers.lastIssued[kind])
    m_Barriers.pending |= GetMemoryBarrierBitsGLES(kind);
}

// The immediate form, for copies, uploads and read-backs that do not go through a flush. With
// stamp 6, lastIssued 5 and counter 6 it issues the barrier, stores 6 and moves the counter to 7;
// a repeat returns early, as 6 >= 6.
void GfxDeviceGLES::IssueMemoryBarrier(uint64_t writeCounter, int kind)
{
  if (m_Barriers.lastIssued[kind] >= writeCounter)
    return;
  const uint32_t bit = GetMemoryBarrierBitsGLES(kind);
  GLES_CALL(m_Api, glMemoryBarrier)(bit);
  m_Barriers.lastIssued[kind] = m_Barriers.counter++;
  m_Barriers.pending &= ~bit;
}

// The kernel or draw that follows a flush writes its random-write targets,
// which were stamped with the counter's next value when they were bound: the
// counter always advances here so only barriers issued after that work count
// as ordering it, while the barriers this flush issues do not.
void GfxDeviceGLES::FlushMemoryBarriers()
{
  if (!m_Barriers.pending)
  {
    ++m_Barriers.counter;
    return;
  }
  // Bits outside the mask stay pending and their lastIssued entries stay old, so a later flush
  // with another mask can still issue them.
  const uint32_t issue = m_Barriers.pending & m_Barriers.needed;
  if (issue)
    GLES_CALL(m_Api, glMemoryBarrier)(issue);
  for (int kind = 0; kind < kBarrierKindCount; ++kind)
    if (issue & GetMemoryBarrierBitsGLES(kind))
      m_Barriers.lastIssued[kind] = m_Barriers.counter;
  m_Barriers.pending &= ~issue;
  ++m_Barriers.counter;
  m_Barriers.needed = kDrawBarriers;
}

// Must run before the flush, because binding marks earlier writes to the targets as pending and
// stamps them with the counter value that flush will reach. Empty slots below highest are skipped.
void GfxDeviceGLES::BindRandomWriteTargets()
{
  for (int index = 0; index <= m_RandomWrite.highest; ++index)
  {
    if (m_RandomWrite.textures[index])
      BindImageTexture(m_RandomWrite.textures[index], index);
    else if (m_RandomWrite.buffers[index])
    {
      BindComputeBuffer(m_RandomWrite.buffers[index], index, true);
      BindComputeBufferCounter(m_RandomWrite.buffers[index], index);
    }
  }
}

// Buffers without a counter and bindings past the context's limit are skipped silently. The
// counter may share its number with the storage buffer, since GL keeps separate binding points for
// each.
void GfxDeviceGLES::BindComputeBufferCounter(ComputeBufferID id, int binding)
{
  auto it = m_ComputeBuffers.find(id);
  if (id == 0 || binding < 0 || it == m_ComputeBuffers.end() || !it->second.counter ||
      binding >= GetGpuCaps().gl.maxAtomicCounterBufferBindings)
    return;
  m_Api.BindAtomicCounterBufferBase(binding, it->second.counter->GetName());
  it->second.counter->MarkUsed();
}

bool GfxDeviceGLES::SetRandomWriteSlot(int index)
{
  if (index < 0 || index >= kMaxRandomWriteTargets)
  {
    WarningString("Random write target index out of bounds");
    return false;
  }
  // Rises even when a slot is emptied with id 0, and falls only in ClearRandomWriteTargets. After
  // slots 1 and 5 are set, binding visits 0 to 5.
  m_RandomWrite.highest = std::max(m_RandomWrite.highest, index);
  return true;
}

void GfxDeviceGLES::SetRandomWriteTargetTexture(int index, TextureID texture)
{
  if (!SetRandomWriteSlot(index))
    return;
  m_RandomWrite.textures[index] = texture;
  m_RandomWrite.buffers[index] = 0;
}

void GfxDeviceGLES::SetRandomWriteTargetBuffer(int index, ComputeBufferID buffer)
{
  if (!SetRandomWriteSlot(index))
    return;
  m_RandomWrite.buffers[index] = buffer;
  m_RandomWrite.textures[index] = 0;
  // An append buffer bound for writing starts empty, as each frame's
  // appends must not pile onto the last frame's.
  auto it = m_ComputeBuffers.find(buffer);
  if (it != m_ComputeBuffers.end() && it->second.counter)
  {
    IssueMemoryBarrier(it->second.writeCounter, kBarrierBufferUpdate);
    const uint32_t zero = 0;
    // Only the count returns to zero; the elements keep their old bytes.
    it->second.counter->Upload(0, sizeof(zero), &zero);
  }
}

void GfxDeviceGLES::ClearRandomWriteTargets() { m_RandomWrite = RandomWriteTargets{}; }

ComputeProgramHandle GfxDeviceGLES::CreateComputeProgram(const uint8_t* code, size_t codeSize)
{
  if (!HasCompute() || !code)
    return nullptr;
  const std::string source(reinterpret_cast<const char*>(code), codeSize);
  GLuint shader = m_Api.CreateShader(kStageCompute, source.c_str());
  if (!CheckShaderCompileGLES(m_Api, shader))
  {
    m_Api.DeleteShader(shader);
    return nullptr;
  }
  GLuint program = m_Api.CreateComputeProgram(shader);
  m_Api.DeleteShader(shader);
  if (!CheckProgramLinkGLES(m_Api, program))
  {
    ErrorString("ERROR: Unable to link compute shader!");
    m_Api.DeleteProgram(program);
    return nullptr;
  }
  // The handle is a heap cell holding the GL name, owned by the caller until DestroyComputeProgram
  // deletes it; null means failure.
  return new GLuint(program);
}

// Nulls the caller's handle, so a second call returns at once. Other copies of the handle dangle
// after this.
void GfxDeviceGLES::DestroyComputeProgram(ComputeProgramHandle& program)
{
  if (!program)
    return;
  GLuint* name = static_cast<GLuint*>(program);
  m_Api.DeleteProgram(*name);
  delete name;
  program = nullptr;
}

void GfxDeviceGLES::CreateComputeConstantBuffers(unsigned count, const uint32_t* sizes,
                                                 ComputeConstantBufferHandle* outHandles)
{
  for (unsigned i = 0; i < count; ++i)
    outHandles[i] = HasCompute() ? BufferPoolGLES::Get().Acquire(int(sizes[i]), kUsageUniformData) : nullptr;
}

void GfxDeviceGLES::DestroyComputeConstantBuffers(unsigned count, ComputeConstantBufferHandle* handles)
{
  for (unsigned i = 0; i < count; ++i)
    if (handles[i])
    {
      BufferPoolGLES::Get().Release(static_cast<DataBufferGLES*>(handles[i]));
      handles[i] = nullptr;
    }
}

// Uploads only dirty buffers but binds each one that has a handle and a bind point, since other
// work may have taken the binding. With count 3 and dirtyMask 5, buffers 0 and 2 are uploaded and
// all three bound. The mask has one bit per buffer, so count may not exceed 32.
void GfxDeviceGLES::UpdateComputeConstantBuffers(unsigned count, ComputeConstantBufferHandle* handles,
                                                 uint32_t dirtyMask, const uint8_t* data, const uint32_t* sizes,
                                                 const uint32_t* offsets, const int* bindPoints)
{
  for (unsigned i = 0; i < count; ++i)
  {
    if (bindPoints[i] < 0 || !handles[i])
      continue;
    auto* buffer = static_cast<DataBufferGLES*>(handles[i]);
    if (dirtyMask & (1u << i))
    {
      // The GPU may still read the old contents: take a fresh buffer then.
      if (buffer->IsBusy())
      {
        BufferPoolGLES::Get().Release(buffer);
        buffer = BufferPoolGLES::Get().Acquire(int(sizes[i]), kUsageUniformData);
        // Written back to the caller's array, because the old buffer now belongs to the pool and
        // must not be reached through that handle again.
        handles[i] = buffer;
      }
      buffer->Upload(0, int(sizes[i]), data + offsets[i]);
    }
    m_Api.BindUniformBufferBase(bindPoints[i], buffer->GetName());
  }
}

// Call right before DispatchComputeProgram: the bindings collect pending barriers and stamp
// written resources with the value the counter reaches in the dispatch's flush. Another flush in
// between would make the stamps too old.
void GfxDeviceGLES::UpdateComputeResources(unsigned textureCount, const TextureID* textures,
                                           const int* textureDimensions, const int* textureUnits,
                                           const uint32_t* samplers, unsigned bufferCount,
                                           const ComputeBufferID* buffers, const int* bufferBindings,
                                           const int*, unsigned randomWriteCount,
                                           const ComputeBufferID* randomWriteBuffers,
                                           const TextureID* randomWriteTextures, const uint32_t* randomWriteBindings,
                                           const int*)
{
  for (unsigned i = 0; i < textureCount; ++i)
  {
    const TextureRecordGLES* record = textures[i] ? FindTextureRecordGLES(textures[i]) : nullptr;
    if (!record)
      continue;
    MarkPending(record->writeCounter, kBarrierTextureFetch);
    BindTextureToUnit(record->name, textureDimensions[i], textureUnits[i], int(samplers[i]));
  }
  for (unsigned i = 0; i < bufferCount; ++i)
    BindComputeBuffer(buffers[i], bufferBindings[i], false);
  // A binding of 0x80000002 is image unit 2 and uses randomWriteTextures; plain 3 is storage
  // binding 3 and uses randomWriteBuffers.
  for (unsigned i = 0; i < randomWriteCount; ++i)
  {
    // The high bit marks an image unit; otherwise a storage-buffer binding.
    if (randomWriteBindings[i] & 0x80000000u)
      BindImageTexture(randomWriteTextures[i], int(randomWriteBindings[i] & 0x7FFFFFFFu));
    else
      BindComputeBuffer(randomWriteBuffers[i], int(randomWriteBindings[i]), true);
  }
}

void GfxDeviceGLES::DrawNullGeometryIndirect(int topology, ComputeBufferID buffer, uint32_t byteOffset)
{
  auto it = m_ComputeBuffers.find(buffer);
  if (buffer == 0 || it == m_ComputeBuffers.end())
    return;
  // Arguments written by a kernel must land before the draw reads them.
  MarkPending(it->second.writeCounter, kBarrierCommand);
  m_Barriers.needed = kIndirectDrawBarriers;
  BeforeDrawCall();
  m_Api.BindDrawIndirectBuffer(it->second.contents->GetName());
  m_Api.DrawArraysIndirect(topology, byteOffset);
}

// glProgramUniform calls name the program, so it need not be current. A 4x4 array of two expects
// 32 elements, or 128 bytes: 144 bytes give 36, so a warning is logged and 32 are used; 64 bytes
// give 16, and nothing is set.
void GfxDeviceGLES::SetComputeUniform(ComputeProgramHandle program, const GfxComputeParamDesc& param, size_t byteSize,
                                      const void* data)
{
  if (!program)
    return;
  const long expected = long(param.rows) * param.columns * param.arraySize;
  const long given = long(byteSize / 4);
  if (given > expected)
    WarningString(FormatString("ComputeShader: Trying to set uniform with %i elements whereas only %i were expected. "
                               "The excess data is being discarded.",
                               int(given), int(expected)));
  else if (given < expected)
  {
    ErrorString(FormatString("ComputeShader: Trying to set uniform with %i elements whereas %i were expected. Could "
                             "not set uniform.",
                             int(given), int(expected)));
    return;
  }
  const GLuint name = *static_cast<GLuint*>(program);
  const GLint location = param.location;
  const GLsizei count = param.arraySize;
  const auto* f = static_cast<const GLfloat*>(data);
  const auto* i = static_cast<const GLint*>(data);
  const auto* u = static_cast<const GLuint*>(data);
  if (param.rows == 1)
  {
    const int c = param.columns;
    if (param.valueType == 0)
      c == 1 ? GLES_CALL(m_Api, glProgramUniform1fv)(name, location, count, f)
      : c == 2 ? GLES_CALL(m_Api, glProgramUniform2fv)(name, location, count, f)
      : c == 3 ? GLES_CALL(m_Api, glProgramUniform3fv)(name, location, count, f)
               : GLES_CALL(m_Api, glProgramUniform4fv)(name, location, count, f);
    else if (param.valueType == 1)
      c == 1 ? GLES_CALL(m_Api, glProgramUniform1iv)(name, location, count, i)
      : c == 2 ? GLES_CALL(m_Api, glProgramUniform2iv)(name, location, count, i)
      : c == 3 ? GLES_CALL(m_Api, glProgramUniform3iv)(name, location, count, i)
               : GLES_CALL(m_Api, glProgramUniform4iv)(name, location, count, i);
    else
      c == 1 ? GLES_CALL(m_Api, glProgramUniform1uiv)(name, location, count, u)
      : c == 2 ? GLES_CALL(m_Api, glProgramUniform2uiv)(name, location, count, u)
      : c == 3 ? GLES_CALL(m_Api, glProgramUniform3uiv)(name, location, count, u)
               : GLES_CALL(m_Api, glProgramUniform4uiv)(name, location, count, u);
    return;
  }
  using MatrixSetter = void (*)(GLuint, GLint, GLsizei, GLboolean, const GLfloat*);
  // Indexed by columns minus 2, then rows minus 2, as GL names these calls columns first: 4
  // columns and 3 rows pick [2][1], glProgramUniformMatrix4x3fv. Matrices go out as floats
  // whatever valueType says, column by column as GL_FALSE demands.
  const MatrixSetter setters[3][3] = {
      {(MatrixSetter)m_Api.gl.glProgramUniformMatrix2fv, (MatrixSetter)m_Api.gl.glProgramUniformMatrix2x3fv,
       (MatrixSetter)m_Api.gl.glProgramUniformMatrix2x4fv},
      {(MatrixSetter)m_Api.gl.glProgramUniformMatrix3x2fv, (MatrixSetter)m_Api.gl.glProgramUniformMatrix3fv,
       (MatrixSetter)m_Api.gl.glProgramUniformMatrix3x4fv},
      {(MatrixSetter)m_Api.gl.glProgramUniformMatrix4x2fv, (MatrixSetter)m_Api.gl.glProgramUniformMatrix4x3fv,
       (MatrixSetter)m_Api.gl.glProgramUniformMatrix4fv}};
  const int c = std::clamp(param.columns, 2, 4) - 2, r = std::clamp(param.rows, 2, 4) - 2;
  if (setters[c][r])
    setters[c][r](name, location, count, GL_FALSE, f);
}

// Targets are bound first so that their earlier writes become pending, then the mask is set, and
// the flush issues the barriers ahead of the work. Binding after the flush would leave those
// writes unordered.
void GfxDeviceGLES::DispatchComputeProgram(ComputeProgramHandle program, unsigned x, unsigned y, unsigned z)
{
  if (!program)
    return;
  m_Api.UseProgram(*static_cast<GLuint*>(program), false);
  BindRandomWriteTargets();
  m_Barriers.needed = kDispatchBarriers;
  FlushMemoryBarriers();
  GLES_CALL(m_Api, glDispatchCompute)(x, y, z);
}
