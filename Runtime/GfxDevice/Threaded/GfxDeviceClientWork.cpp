// The device client's geometry jobs, dynamic batching, shared data, GPU
// skinning, compute, sparse textures, naming and the remaining pass-through
// operations (the rest of GfxDeviceClient is in GfxDeviceClient.cpp).
#include <algorithm>

#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/Foundation/Strings/FormatString.h"
#include "Runtime/Foundation/Types/VersionedHandleAllocator.h"
#include "Runtime/GfxDevice/GfxThreadSharedObject.h"
#include "Runtime/GfxDevice/Threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/Threaded/GfxDeviceWorker.h"

namespace
{
// Vertex buffer pointers that reach this class are taken to be ThreadedVertexBuffer proxies. The
// cast is unchecked, so a buffer made directly by the real device must not be passed in.
ThreadedVertexBuffer* AsProxy(VertexBuffer* buffer) { return static_cast<ThreadedVertexBuffer*>(buffer); }
// Unwraps a proxy for a direct call on the real device, and lets null through so that optional
// buffers need no test at the call. The recorded paths send the proxy itself instead.
VertexBuffer* RealOf(VertexBuffer* buffer) { return buffer != nullptr ? AsProxy(buffer)->real : nullptr; }
ComputeProgramCell* AsCell(ComputeProgramHandle program) { return static_cast<ComputeProgramCell*>(program); }
ComputeConstantBufferRecord* AsRecord(ComputeConstantBufferHandle handle)
{
  return static_cast<ComputeConstantBufferRecord*>(handle);
}

// Returns true when the call must be dropped. The limit is inclusive: with a limit of 8, a count
// of 8 passes and 9 logs an error and is refused. The callers copy into fixed arrays of `limit`
// entries, so this test has to come before any of those arrays is filled.
bool RefuseCount(unsigned count, unsigned limit, const char* operation, const char* what)
{
  if (count <= limit)
    return false;
  ErrorString(FormatString("%s: %u %s, at most %u in one call", operation, count, what, limit));
  return true;
}
bool RefuseConstantBufferCount(unsigned count, const char* operation)
{
  return RefuseCount(count, kMaxComputeConstantBuffers, operation, "constant buffers");
}

// A job written in parts, carried to the worker as one plain geometry job
// (the command set has no parts form): the device locks the buffers into
// `locked`; the job hands the locked ranges to the caller's record, writes
// the parts in order and the finish, and frees this record.
struct GeometryJobPartsInOne
{
  // The worker's job receives a pointer to this member and casts it back to the whole record. That
  // works only while it stays the first member, at offset zero.
  GeometryJobOutput locked;  // first: the job's output record as the device sees it
  // Written only when the job runs, so the caller's record must stay alive until the job has been
  // waited for.
  GeometryJobOutput* output; // the caller's record, as its functions expect
  GeometryJobPartFunc function;
  GeometryJobFunc finish;    // may be null
  uint32_t parts;            // >= 1
};

// Runs as an ordinary geometry job. The argument is the address of `locked`, which is also the
// address of the heap record holding it. Since the record is deleted at the end, the function must
// run exactly once for each record scheduled.
void RunGeometryJobPartsInOne(void* jobOutput)
{
  auto* carried = static_cast<GeometryJobPartsInOne*>(jobOutput);
  *carried->output = carried->locked;
  // The copy above has to come first: the part function and the finish are given the caller's
  // record, and would otherwise not see the ranges that were locked for this job.
  RunGeometryJobPartsInOrder(carried->function, carried->finish, carried->output, carried->parts);
  delete carried;
}
} // namespace

// --- Geometry jobs --------------------------------------------------------------------

void GfxDeviceClient::ScheduleGeometryJobs(GeometryJobFunc function, GeometryJobData* jobs, int count)
{
  // Unthreaded, the jobs go to m_DirectGeometryJobs together with the real device, and the count
  // is passed on as it is. The test for an empty list below covers only the recorded path.
  if (!m_Threaded)
    return m_DirectGeometryJobs.Schedule(*m_RealDevice, function, jobs, count);
  if (count <= 0)
    return;
  // The function and the count form the command's head and the job array follows it. Whatever
  // reads the stream has to take them in this same order.
  BeginGfxCommand<kGfxCmd_ScheduleGeometryJobs>(*m_CurrentStream, function, int32_t(count));
  WriteGfxArray(*m_CurrentStream, jobs, count);
  EndGfxCommand<kGfxCmd_ScheduleGeometryJobs>(*m_CurrentStream);
}

void GfxDeviceClient::ScheduleGeometryJobParts(GeometryJobPartFunc function, GeometryJobFunc finish,
                                               GeometryJobData& job, uint32_t parts)
{
  if (!m_Threaded)
    return m_DirectGeometryJobs.ScheduleParts(*m_RealDevice, function, finish, job, parts);
  // Threaded: the command set has no parts form, so on the worker one
  // plain geometry job writes the parts one after another.
  auto* carried = new GeometryJobPartsInOne{GeometryJobOutput(), job.output, function, finish, std::max(parts, 1u)};
  // Works on a copy so that the caller's job keeps its own output pointer. Only the output is
  // redirected, to `locked`; everything else in the job, such as its fence and buffers, is
  // scheduled unchanged.
  GeometryJobData one = job;
  one.output = &carried->locked;
  // The copy is a local and ends with this call, while `carried` is on the heap because the job
  // uses it later. From here on RunGeometryJobPartsInOne owns `carried`. A `parts` of 0 has been
  // raised to 1, so the part function is still given one part to write.
  ScheduleGeometryJobs(&RunGeometryJobPartsInOne, &one, 1);
}

// The worker fills the chunk; the caller's record names it from now on, so
// that the caller can draw it after waiting for the jobs.
void GfxDeviceClient::ScheduleDynamicVBOGeometryJobs(GeometryJobFunc function, GeometryJobData* jobs, int count,
                                                     int topology, DynamicVBOChunk* chunk)
{
  if (!m_Threaded)
    return m_DirectGeometryJobs.ScheduleDynamicVBO(*m_RealDevice, function, jobs, count, topology, chunk, false);
  if (count <= 0)
    return;
  // Stays default constructed when the caller passes no chunk, so the command has the same layout
  // with and without one.
  DynamicVBOChunk named;
  if (chunk != nullptr)
  {
    // No memory is mapped on this thread, so the pointers are cleared, and the record allocated
    // next is what identifies the chunk. The copy into `named` must come after both steps, because
    // the worker has to receive the same record the caller will draw with.
    chunk->vertices = chunk->indices = nullptr;
    chunk->record = AllocateDynamicVBOChunkRecord();
    named = *chunk;
  }
  BeginGfxCommand<kGfxCmd_ScheduleDynamicVBOGeometryJobs>(*m_CurrentStream, function, int32_t(count));
  WriteGfxArray(*m_CurrentStream, jobs, count);
  // The topology and the chunk follow the job array, after the head shared with the plain form of
  // the command.
  m_CurrentStream->WriteValue<uint32_t>(static_cast<uint32_t>(topology));
  m_CurrentStream->WriteValue(named);
  EndGfxCommand<kGfxCmd_ScheduleDynamicVBOGeometryJobs>(*m_CurrentStream);
}

// The fence is a versioned handle. One that is no longer valid, for example because it was already
// waited for, returns at once, so waiting twice on the same fence does no harm.
void GfxDeviceClient::WaitForGeometryJob(GeometryJobFence fence)
{
  if (!m_GeometryJobs->IsValid(fence))
    return;
  m_GeometryJobs->FreeFence(fence);
  // The index is computed from the fence value itself, so it can still be taken after the fence is
  // freed. Only the index goes on to the worker or to the direct jobs; the version is checked on
  // this side alone.
  const uint32_t index = VersionedHandleAllocator::IndexOf(fence);
  // The threaded wait is itself a command. This thread does not block here; the wait takes its
  // place in the stream, ahead of the commands recorded after it.
  if (m_Threaded)
    Record<kGfxCmd_WaitForGeometryJob>(index);
  else
    m_DirectGeometryJobs.Wait(*m_RealDevice, index);
}

void GfxDeviceClient::WaitForAllGeometryJobs()
{
  // Frees every outstanding fence in one go, so a later WaitForGeometryJob on any of them finds it
  // invalid and records nothing.
  m_GeometryJobs->FreeAllFences();
  // Unlike the wait for a single fence, this one tolerates a null real device when unthreaded, and
  // then only frees the fences.
  if (m_Threaded)
    Record<kGfxCmd_WaitForAllGeometryJobs>();
  else if (m_RealDevice != nullptr)
    m_DirectGeometryJobs.WaitAll(*m_RealDevice);
}

// --- Dynamic batching and batch statistics ------------------------------------------------

void GfxDeviceClient::AddBatchStats(int primitives, int vertices, int objects)
{
  // Recorded rather than added up here, so that the numbers reach the real device in order with
  // the draws around them.
  if (m_Threaded)
    Record<kGfxCmd_AddBatchStats>(uint32_t(primitives), uint32_t(vertices), uint32_t(objects));
  else
    m_RealDevice->AddBatchStats(primitives, vertices, objects);
}

void GfxDeviceClient::AddBatchStats2(int primitives, int vertices, int objects)
{
  if (m_Threaded)
    Record<kGfxCmd_AddBatchStats2>(uint32_t(primitives), uint32_t(vertices), uint32_t(objects));
  else
    m_RealDevice->AddBatchStats2(primitives, vertices, objects);
}

void GfxDeviceClient::CountSetPassCall()
{
  if (m_Threaded)
    Record<kGfxCmd_CountSetPassCall>();
  else
    m_RealDevice->CountSetPassCall();
}

// The batch runs on the real device (and its dynamic buffer) either way.
void GfxDeviceClient::BeginDynamicBatching(const VertexChannelBindings& bindings, uint32_t channelMask,
                                           uint32_t stride, VertexDeclaration* declaration, size_t vertexCount,
                                           size_t indexCount, int topology)
{
  // The declaration is a proxy and may be null. The direct call unwraps it to the real
  // declaration; the command carries the proxy.
  auto* record = static_cast<ThreadedVertexDeclaration*>(declaration);
  if (!m_Threaded)
    return m_RealDevice->BeginDynamicBatching(bindings, channelMask, stride, record != nullptr ? record->real : nullptr,
                                              vertexCount, indexCount, topology);
  Record<kGfxCmd_BeginDynamicBatching>(GfxCmdBeginDynamicBatching{bindings, channelMask, stride, record, vertexCount,
                                                                  indexCount, uint32_t(topology), 0});
}

// Threaded: the vertex data and indices are read when the worker gets to
// the command (callers keep them alive through the shared mesh data), and
// the count returned is the one asked for.
size_t GfxDeviceClient::DynamicBatchMesh(const Matrix4x4f& matrix, const GfxVertexDataLayout& layout,
                                         size_t firstVertex, size_t vertexCount, const uint16_t* indices,
                                         size_t indexCount, uint32_t transformFlags)
{
  if (!m_Threaded)
    return m_RealDevice->DynamicBatchMesh(matrix, layout, firstVertex, vertexCount, indices, indexCount,
                                          transformFlags);
  // The layout is stored in the command by value, but the indices travel as a bare pointer. They
  // must not be changed or freed until the worker has passed this command.
  Record<kGfxCmd_DynamicBatchMesh>(GfxCmdDynamicBatchMesh{matrix, layout, uint32_t(firstVertex),
                                                          uint32_t(vertexCount), indices, uint32_t(indexCount),
                                                          transformFlags});
  // The worker has not batched anything yet, so its own result cannot be returned. A caller that
  // adds up these counts gets the requested total: two meshes of 100 and 50 vertices give 150.
  return vertexCount;
}

void GfxDeviceClient::DynamicBatchBillboards(const GfxBillboardImage* images, int imageCount,
                                             const uint32_t* instanceData, int wordCount, size_t vertexCount,
                                             size_t indexCount)
{
  if (!m_Threaded)
    return m_RealDevice->DynamicBatchBillboards(images, imageCount, instanceData, wordCount, vertexCount,
                                                indexCount);
  // Negative counts become 0 before they are written, so the counts in the stream agree with the
  // arrays that follow. The 64-bit word count in particular would turn -1 into a huge number.
  imageCount = std::max(imageCount, 0);
  wordCount = std::max(wordCount, 0);
  // Here the images and the instance words are written into the stream, so the caller's arrays are
  // not needed after the call. This differs from the mesh and sprite commands, which carry
  // pointers.
  BeginGfxCommand<kGfxCmd_DynamicBatchBillboards>(*m_CurrentStream, int32_t(imageCount));
  WriteGfxArray(*m_CurrentStream, images, imageCount);
  m_CurrentStream->WriteValue<uint64_t>(uint64_t(wordCount));
  WriteGfxArray(*m_CurrentStream, instanceData, wordCount);
  m_CurrentStream->WriteValue<uint64_t>(vertexCount);
  m_CurrentStream->WriteValue<uint64_t>(indexCount);
  EndGfxCommand<kGfxCmd_DynamicBatchBillboards>(*m_CurrentStream);
}

void GfxDeviceClient::DynamicBatchSprite(const Matrix4x4f* matrix, const void* vertices, size_t vertexCount,
                                         const uint16_t* indices, size_t indexCount, uint32_t color)
{
  if (!m_Threaded)
    return m_RealDevice->DynamicBatchSprite(matrix, vertices, vertexCount, indices, indexCount, color);
  // The matrix is copied into the command, with a default constructed one standing in for null.
  // The vertices and indices are carried as pointers and have to stay valid until the command has
  // run.
  Record<kGfxCmd_DynamicBatchSprite>(GfxCmdDynamicBatchSprite{matrix != nullptr ? *matrix : Matrix4x4f(), vertices,
                                                              uint32_t(vertexCount), 0, indices,
                                                              uint32_t(indexCount), color});
}

// The batch is drawn in world space: the device's world matrix is reset.
void GfxDeviceClient::EndDynamicBatching(int transformType)
{
  // The client keeps its own copy of the world matrix, so it is reset here on both paths, and the
  // dirty bit makes the change count as a transform update.
  m_WorldMatrix.SetIdentity();
  m_TransformDirty |= 1;
  if (m_Threaded)
    Record<kGfxCmd_EndDynamicBatching>(uint32_t(transformType));
  else
    m_RealDevice->EndDynamicBatching(transformType);
}

// --- Shared data and GPU skinning ------------------------------------------------------------

void GfxDeviceClient::ReleaseSharedMeshData(GfxThreadSharedObject* shared)
{
  if (!m_Threaded)
    return m_RealDevice->ReleaseSharedMeshData(shared);
  // No reference is added here, unlike in ReleaseSharedTextureData below. The command carries the
  // pointer as given, so the caller must leave the object alone afterwards unless it holds a
  // reference of its own.
  if (shared != nullptr)
    Record<kGfxCmd_ReleaseSharedMeshData>(shared);
}

void GfxDeviceClient::ReleaseSharedTextureData(GfxThreadSharedObject* shared)
{
  if (!m_Threaded)
    return m_RealDevice->ReleaseSharedTextureData(shared);
  if (shared == nullptr)
    return;
  // The command holds only a raw pointer. The extra reference keeps the object alive until the
  // command is reached, even if the caller drops its own reference straight after this call. It
  // must be taken before recording.
  shared->AddRef();
  Record<kGfxCmd_ReleaseSharedTextureData>(shared);
}

void GfxDeviceClient::ReleaseAsyncCommandArg(GfxThreadSharedObject* argument)
{
  if (!m_Threaded)
    return m_RealDevice->ReleaseAsyncCommandArg(argument);
  if (argument != nullptr)
    Record<kGfxCmd_ReleaseAsyncCommandArg>(argument);
}

// Returns a proxy at once on either path. Threaded, `real` is not filled in by this function, so
// code on this thread should pass the proxy along in commands and not read `real` from it.
GfxSkinPoseBuffer* GfxDeviceClient::CreateGPUSkinPoseBuffer()
{
  auto* proxy = new ThreadedGPUSkinPoseBuffer;
  if (m_Threaded)
    Record<kGfxCmd_CreateGPUSkinPoseBuffer>(proxy);
  else
    proxy->real = m_RealDevice->CreateGPUSkinPoseBuffer();
  return proxy;
}

void GfxDeviceClient::DeleteGPUSkinPoseBuffer(GfxSkinPoseBuffer* buffer)
{
  if (buffer == nullptr)
    return;
  auto* proxy = static_cast<ThreadedGPUSkinPoseBuffer*>(buffer);
  // Threaded, the proxy is handed over and not deleted here, because commands recorded earlier may
  // still name it. Unthreaded, the real buffer goes first and then the proxy.
  if (m_Threaded)
    return Record<kGfxCmd_DeleteGPUSkinPoseBuffer>(proxy);
  if (proxy->real != nullptr)
    m_RealDevice->DeleteGPUSkinPoseBuffer(proxy->real);
  delete proxy;
}

void GfxDeviceClient::UpdateSkinPoseBuffer(GfxSkinPoseBuffer* buffer, const Matrix4x4f* bones, int boneCount)
{
  auto* proxy = static_cast<ThreadedGPUSkinPoseBuffer*>(buffer);
  boneCount = std::max(boneCount, 0);
  // The bone count is kept on the proxy on both paths, after negative counts have been raised to
  // 0. The size of the data written below is derived from the same value.
  proxy->boneCount = boneCount;
  if (!m_Threaded)
    return m_RealDevice->UpdateSkinPoseBuffer(proxy->real, bones, boneCount);
  BeginGfxCommand<kGfxCmd_UpdateSkinPoseBuffer>(*m_CurrentStream, proxy, int32_t(boneCount));
  WriteBufferData(bones, sizeof(Matrix4x4f) * size_t(boneCount), false);
}

void GfxDeviceClient::SkinOnGPU(const GfxSkinSource& source, VertexBuffer* secondSource, GfxSkinPoseBuffer* poses,
                                VertexBuffer* destination, int vertexCount, int bonesPerVertex, uint32_t channelMask,
                                bool flush)
{
  auto* proxy = static_cast<ThreadedGPUSkinPoseBuffer*>(poses);
  if (!m_Threaded)
    return m_RealDevice->SkinOnGPU(GfxSkinSource{RealOf(source.vertices)}, RealOf(secondSource),
                                   proxy != nullptr ? proxy->real : nullptr, RealOf(destination), vertexCount,
                                   bonesPerVertex, channelMask, flush);
  // The command names the proxies and not their real buffers. The order of commands in the stream
  // then ensures that a pose buffer created or updated earlier is ready when the skinning runs.
  Record<kGfxCmd_SkinOnGPU>(GfxCmdSkinOnGPU{{AsProxy(source.vertices), 0}, AsProxy(secondSource), proxy,
                                            AsProxy(destination), uint32_t(vertexCount), uint32_t(bonesPerVertex),
                                            channelMask, GfxCmdByte4{uint8_t(flush), {}}});
}

// --- Sparse textures, back buffer, statistics and names ---------------------------------------

SparseTileSize GfxDeviceClient::CreateSparseTexture(TextureID texture, int width, int height, int format,
                                                    int mipCount, int colorSpace)
{
  // The caller needs the tile size as a return value, so this cannot simply be recorded and left.
  // Either the real device is called directly or the command is recorded and waited for.
  if (!WaitsForWorker())
    return m_RealDevice->CreateSparseTexture(texture, width, height, format, mipCount, colorSpace);
  MarkInvalid();
  SparseTileSize tile;
  // The command carries the address of the local `tile`. That is valid only because this call does
  // not return before the worker has finished with it.
  RecordAndWait<kGfxCmd_CreateSparseTexture>(GfxCmdCreateSparseTexture{
      texture, uint32_t(width), uint32_t(height), uint32_t(format), uint32_t(mipCount), uint32_t(colorSpace), &tile});
  return tile;
}

void GfxDeviceClient::UploadSparseTextureTile(TextureID texture, int tileX, int tileY, int mip, const uint8_t* data,
                                              size_t dataSize, int32_t dataStride)
{
  if (!m_Serialize)
    return m_RealDevice->UploadSparseTextureTile(texture, tileX, tileY, mip, data, dataSize, dataStride);
  MarkInvalid();
  // Null data counts as size 0: the command is still recorded, but no bytes follow it. The size in
  // the command therefore always matches what is in the stream.
  const uint32_t size = data != nullptr ? uint32_t(dataSize) : 0;
  // The signed stride travels as its 32-bit pattern. A stride of -256 is stored as 4294967040 and
  // gives -256 again when it is converted back to int32_t.
  BeginGfxCommand<kGfxCmd_UploadSparseTextureTile>(
      *m_CurrentStream,
      GfxCmdUploadSparseTile{texture, uint32_t(tileX), uint32_t(tileY), uint32_t(mip), size, uint32_t(dataStride)});
  if (size != 0)
    WriteBufferData(data, size, false);
}

void GfxDeviceClient::ReinitBackBuffer(uint64_t contextKey)
{
  if (WaitsForWorker())
    RecordAndWait<kGfxCmd_ReinitBackBuffer>(contextKey);
  else
    m_RealDevice->ReinitBackBuffer(contextKey);
}

void GfxDeviceClient::SynchronizeStats()
{
  if (!m_Threaded)
  {
    // Unthreaded, the statistics are read straight from the real device. Without a device, m_Stats
    // keeps its previous values.
    if (m_RealDevice != nullptr)
      m_Stats = m_RealDevice->GetFrameStats();
    return;
  }
  // The snapshot is taken before the new command is recorded, and nothing waits for that command.
  // The figures are thus those the worker had already published, and this request can show up only
  // in a later call.
  if (m_Worker != nullptr)
    m_Worker->GetStatsSnapshot(m_Stats);
  Record<kGfxCmd_SynchronizeStats>();
}

void GfxDeviceClient::SetTextureName(TextureID texture, const char* name)
{
  if (!m_Serialize)
    return m_RealDevice->SetTextureName(texture, name);
  BeginGfxCommand<kGfxCmd_SetTextureName>(*m_CurrentStream, texture);
  // A null name is written as an empty string, since the stream needs characters to copy. The
  // direct path passes null on unchanged.
  WriteGfxString(*m_CurrentStream, name != nullptr ? name : "");
  EndGfxCommand<kGfxCmd_SetTextureName>(*m_CurrentStream);
}

void GfxDeviceClient::SetRenderSurfaceName(RenderSurfaceHandle surface, const char* name)
{
  // The handle is a proxy that both paths go on to use, so null is turned away first.
  if (surface == nullptr)
    return;
  if (!m_Serialize)
    return m_RealDevice->SetRenderSurfaceName(RealSurface(surface), name);
  WriteGfxNamingCommand<kGfxCmd_SetRenderSurfaceName>(*m_CurrentStream, static_cast<ThreadedRenderSurface*>(surface),
                                                      name != nullptr ? name : "");
}

void GfxDeviceClient::SetIndexBufferName(IndexBuffer* buffer, const char* name)
{
  if (buffer == nullptr)
    return;
  // The direct path reads `real` from the proxy, while the recorded path sends the proxy, so a
  // buffer can be named right after its creation was recorded.
  auto* proxy = static_cast<ThreadedIndexBuffer*>(buffer);
  if (!m_Serialize)
    return m_RealDevice->SetIndexBufferName(proxy->real, name);
  WriteGfxNamingCommand<kGfxCmd_SetIndexBufferName>(*m_CurrentStream, proxy, name != nullptr ? name : "");
}

void GfxDeviceClient::SetVertexBufferName(VertexBuffer* buffer, const char* name)
{
  if (buffer == nullptr)
    return;
  if (!m_Serialize)
    return m_RealDevice->SetVertexBufferName(RealOf(buffer), name);
  WriteGfxNamingCommand<kGfxCmd_SetVertexBufferName>(*m_CurrentStream, AsProxy(buffer), name != nullptr ? name : "");
}

void GfxDeviceClient::SetGpuProgramName(GpuProgram* program, const char* name)
{
  // A program has no proxy to unwrap: the same pointer goes to the real device and into the
  // command. There is no test for null here, unlike in the buffer and surface versions.
  if (!m_Serialize)
    return m_RealDevice->SetGpuProgramName(program, name);
  WriteGfxNamingCommand<kGfxCmd_SetGpuProgramName>(*m_CurrentStream, program, name != nullptr ? name : "");
}

void GfxDeviceClient::InvokePluginCallback(PluginCallback callback, void* userData)
{
  // Recorded, the callback runs later than this call, and only the userData pointer is stored.
  // What it points to must live until the callback has run.
  if (m_Serialize)
    Record<kGfxCmd_InvokePluginCallback>(GfxCmdPluginCallback{callback, userData});
  else
    m_RealDevice->InvokePluginCallback(callback, userData);
}

void* GfxDeviceClient::GetNativeGfxDevice()
{
  if (m_RealDevice == nullptr)
    return nullptr;
  // The real device is called from this thread, so the thread context is held around the call and
  // given back before returning. GetNativeTexturePointer below follows the same pattern.
  AcquireThreadContext();
  void* native = m_RealDevice->GetNativeGfxDevice();
  ReleaseThreadContext();
  return native;
}

intptr_t GfxDeviceClient::GetNativeTexturePointer(TextureID texture)
{
  if (m_RealDevice == nullptr)
    return 0;
  AcquireThreadContext();
  const intptr_t native = m_RealDevice->GetNativeTexturePointer(texture);
  ReleaseThreadContext();
  return native;
}

// Returns true when the device is usable, either because its state was valid all along or because
// the real device recovered. On false, a frame that was open has been ended and is not begun
// again.
bool GfxDeviceClient::HandleInvalidState()
{
  if (IsValidState())
    return true;
  ReloadResources(1);
  // Remembered before EndFrame, because the flag describes the frame that is about to be closed.
  // The frame is ended before the thread context is taken, and begun again only after it has been
  // released.
  const bool insideFrame = m_InsideFrame;
  if (insideFrame)
    EndFrame();
  AcquireThreadContext();
  const bool recovered = m_RealDevice->HandleInvalidState();
  ReleaseThreadContext();
  if (insideFrame && recovered)
    BeginFrame();
  return recovered;
}

int GfxDeviceClient::GetDefaultRenderTextureFormat()
{
  // Without a real device the base class supplies the answer, so the query can be made at any
  // time. The HDR format and ReservedQueryTrue fall back in the same way.
  return m_RealDevice != nullptr ? m_RealDevice->GetDefaultRenderTextureFormat()
                                 : GfxDevice::GetDefaultRenderTextureFormat();
}

int GfxDeviceClient::GetDefaultHDRRenderTextureFormat()
{
  return m_RealDevice != nullptr ? m_RealDevice->GetDefaultHDRRenderTextureFormat()
                                 : GfxDevice::GetDefaultHDRRenderTextureFormat();
}

bool GfxDeviceClient::ReservedQueryTrue()
{
  return m_RealDevice != nullptr ? m_RealDevice->ReservedQueryTrue() : GfxDevice::ReservedQueryTrue();
}

void GfxDeviceClient::SetStereoTarget(int eye)
{
  // Signed arguments are stored as unsigned words here and in the relays below, so -1 travels as
  // 4294967295 and becomes -1 again when converted back to int.
  if (m_Serialize)
    Record<kGfxCmd_SetStereoTarget>(uint32_t(eye));
  else
    m_RealDevice->SetStereoTarget(eye);
}

void GfxDeviceClient::VRDeviceRelayA(int value)
{
  if (m_Serialize)
    Record<kGfxCmd_VRDeviceRelayA>(uint32_t(value));
  else
    m_RealDevice->VRDeviceRelayA(value);
}

void GfxDeviceClient::VRDeviceRelayB(int value)
{
  if (m_Serialize)
    Record<kGfxCmd_VRDeviceRelayB>(uint32_t(value));
  else
    m_RealDevice->VRDeviceRelayB(value);
}

void GfxDeviceClient::VRDeviceRelayC(int value)
{
  if (m_Serialize)
    Record<kGfxCmd_VRDeviceRelayC>(uint32_t(value));
  else
    m_RealDevice->VRDeviceRelayC(value);
}

// --- Compute buffers and null geometry ------------------------------------------------------------

void GfxDeviceClient::SetComputeBufferData(ComputeBufferID id, const void* data, size_t size)
{
  if (!m_Serialize)
    return m_RealDevice->SetComputeBufferData(id, data, size);
  // Null data is dropped only on the recorded path, where the bytes would have to be read for the
  // stream; the real device receives it as it is.
  if (data == nullptr)
    return;
  MarkInvalid();
  BeginGfxCommand<kGfxCmd_SetComputeBufferData>(*m_CurrentStream, id, uint64_t(size));
  // The total size is in the command's head and the bytes follow in chunks, so a large upload need
  // not fit in the stream as one block. The caller may reuse its data once this returns.
  m_CurrentStream->WriteStreamingData(data, uint32_t(size), 4, kGfxStreamChunkSize);
  EndGfxCommand<kGfxCmd_SetComputeBufferData>(*m_CurrentStream);
}

void GfxDeviceClient::GetComputeBufferData(ComputeBufferID id, void* destination, size_t size)
{
  // The destination belongs to the caller and is written by the worker, so the call has to wait
  // until the copy is complete.
  if (WaitsForWorker())
    RecordAndWait<kGfxCmd_GetComputeBufferData>(id, uint64_t(size), destination);
  else
    m_RealDevice->GetComputeBufferData(id, destination, size);
}

void GfxDeviceClient::CopyComputeBufferCount(ComputeBufferID source, ComputeBufferID destination, uint32_t offset)
{
  // Recorded in order with the dispatches around it, so the counter copied is the one the earlier
  // commands left behind.
  if (m_Serialize)
    Record<kGfxCmd_CopyComputeBufferCount>(source, destination, offset);
  else
    m_RealDevice->CopyComputeBufferCount(source, destination, offset);
}

void GfxDeviceClient::SetRandomWriteTargetTexture(int index, TextureID texture)
{
  if (m_Serialize)
    Record<kGfxCmd_SetRandomWriteTargetTexture>(uint32_t(index), texture);
  else
    m_RealDevice->SetRandomWriteTargetTexture(index, texture);
}

void GfxDeviceClient::SetRandomWriteTargetBuffer(int index, ComputeBufferID buffer)
{
  if (m_Serialize)
    Record<kGfxCmd_SetRandomWriteTargetBuffer>(uint32_t(index), buffer);
  else
    m_RealDevice->SetRandomWriteTargetBuffer(index, buffer);
}

void GfxDeviceClient::ClearRandomWriteTargets()
{
  if (m_Serialize)
    Record<kGfxCmd_ClearRandomWriteTargets>();
  else
    m_RealDevice->ClearRandomWriteTargets();
}

void GfxDeviceClient::CreateComputeBuffer(ComputeBufferID id, size_t count, size_t stride, uint32_t flags)
{
  if (m_Serialize)
    Record<kGfxCmd_CreateComputeBuffer>(id, uint64_t(count), uint64_t(stride), flags);
  else
    m_RealDevice->CreateComputeBuffer(id, count, stride, flags);
}

void GfxDeviceClient::DestroyComputeBuffer(ComputeBufferID id)
{
  // An id of 0 names no buffer and is ignored on both paths.
  if (id == 0)
    return;
  if (m_Serialize)
    Record<kGfxCmd_DestroyComputeBuffer>(id);
  else
    m_RealDevice->DestroyComputeBuffer(id);
}

void GfxDeviceClient::DrawNullGeometry(int topology, int vertexCount, int instanceCount)
{
  // Runs on both paths and before the draw is recorded, so whatever it issues comes ahead of the
  // draw. The indirect version keeps the same order.
  BeforeDrawCall();
  if (m_Serialize)
    Record<kGfxCmd_DrawNullGeometry>(uint32_t(topology), uint32_t(vertexCount), uint32_t(instanceCount));
  else
    m_RealDevice->DrawNullGeometry(topology, vertexCount, instanceCount);
}

void GfxDeviceClient::DrawNullGeometryIndirect(int topology, ComputeBufferID buffer, uint32_t byteOffset)
{
  BeforeDrawCall();
  if (m_Serialize)
    Record<kGfxCmd_DrawNullGeometryIndirect>(uint32_t(topology), buffer, byteOffset);
  else
    m_RealDevice->DrawNullGeometryIndirect(topology, buffer, byteOffset);
}

// --- Compute programs, constant buffers and resources --------------------------------------------

// A handle cell whatever the path, so that a program made while forwarding
// can be named by a recorded command and the other way round.
ComputeProgramHandle GfxDeviceClient::CreateComputeProgram(const uint8_t* code, size_t codeSize)
{
  if (!m_Serialize)
  {
    ComputeProgramHandle real = m_RealDevice->CreateComputeProgram(code, codeSize);
    // A failed creation returns null, with no cell allocated, so the caller sees the failure
    // directly.
    return real != nullptr ? new ComputeProgramCell{real} : nullptr;
  }
  if (code == nullptr)
    return nullptr;
  MarkInvalid();
  // The cell serves as the handle before the program exists. A non-null result on this path
  // therefore means only that the creation was recorded, not that it succeeded.
  auto* cell = new ComputeProgramCell;
  BeginGfxCommand<kGfxCmd_CreateComputeProgram>(*m_CurrentStream, cell, uint64_t(codeSize));
  m_CurrentStream->WriteStreamingData(code, uint32_t(codeSize), 4, kGfxStreamChunkSize);
  EndGfxCommand<kGfxCmd_CreateComputeProgram>(*m_CurrentStream);
  return cell;
}

void GfxDeviceClient::DestroyComputeProgram(ComputeProgramHandle& program)
{
  if (program == nullptr)
    return;
  ComputeProgramCell* cell = AsCell(program);
  // The handle is a reference to the caller's variable. Clearing it turns a second destroy through
  // the same variable into a no-op; other copies of the handle are left dangling.
  program = nullptr;
  // Commands recorded earlier may still name the cell, so it is passed along with the destroy
  // command and freed here only on the direct path.
  if (m_Serialize)
    return Record<kGfxCmd_DestroyComputeProgram>(cell);
  m_RealDevice->DestroyComputeProgram(cell->real);
  delete cell;
}

void GfxDeviceClient::ReservedComputeHook(ComputeProgramHandle program)
{
  if (program == nullptr)
    return;
  if (m_Serialize)
    Record<kGfxCmd_ReservedComputeHook>(AsCell(program));
  else
    m_RealDevice->ReservedComputeHook(AsCell(program)->real);
}

void GfxDeviceClient::DispatchComputeProgram(ComputeProgramHandle program, unsigned x, unsigned y, unsigned z)
{
  if (program == nullptr)
    return;
  // The recorded dispatch carries the cell, so a program whose creation is still waiting in the
  // stream can already be dispatched.
  if (m_Serialize)
    Record<kGfxCmd_DispatchComputeProgram>(AsCell(program), uint32_t(x), uint32_t(y), uint32_t(z));
  else
    m_RealDevice->DispatchComputeProgram(AsCell(program)->real, x, y, z);
}

void GfxDeviceClient::CreateComputeConstantBuffers(unsigned count, const uint32_t* sizes,
                                                   ComputeConstantBufferHandle* outHandles)
{
  // When the count is refused, outHandles is left untouched, so callers should not rely on it
  // being cleared.
  if (RefuseConstantBufferCount(count, "CreateComputeConstantBuffers"))
    return;
  ComputeConstantBufferRecord* records[kMaxComputeConstantBuffers] = {};
  for (unsigned i = 0; i < count; ++i)
    outHandles[i] = records[i] = new ComputeConstantBufferRecord{nullptr, sizes[i]};
  if (m_Serialize)
  {
    BeginGfxCommand<kGfxCmd_CreateComputeConstantBuffers>(*m_CurrentStream, int32_t(count));
    WriteGfxArray(*m_CurrentStream, records, int32_t(count));
    return EndGfxCommand<kGfxCmd_CreateComputeConstantBuffers>(*m_CurrentStream);
  }
  // The real device writes to a plain array of handles, which is then copied into the records
  // entry by entry. Index i means the same buffer in `sizes`, `real`, `records` and `outHandles`.
  ComputeConstantBufferHandle real[kMaxComputeConstantBuffers] = {};
  m_RealDevice->CreateComputeConstantBuffers(count, sizes, real);
  for (unsigned i = 0; i < count; ++i)
    records[i]->real = real[i];
}

void GfxDeviceClient::DestroyComputeConstantBuffers(unsigned count, ComputeConstantBufferHandle* handles)
{
  if (RefuseConstantBufferCount(count, "DestroyComputeConstantBuffers"))
    return;
  ComputeConstantBufferRecord* records[kMaxComputeConstantBuffers] = {};
  for (unsigned i = 0; i < count; ++i)
  {
    // The record is saved before the caller's handle is cleared, as it is needed on both paths
    // below. Null handles are allowed and stay null entries, so the positions do not shift.
    records[i] = AsRecord(handles[i]);
    handles[i] = nullptr;
  }
  if (m_Serialize)
  {
    BeginGfxCommand<kGfxCmd_DestroyComputeConstantBuffers>(*m_CurrentStream, int32_t(count));
    WriteGfxArray(*m_CurrentStream, records, int32_t(count));
    return EndGfxCommand<kGfxCmd_DestroyComputeConstantBuffers>(*m_CurrentStream);
  }
  ComputeConstantBufferHandle real[kMaxComputeConstantBuffers] = {};
  for (unsigned i = 0; i < count; ++i)
  {
    // The real handle has to be read before its record is deleted. The real device is called
    // afterwards with the collected handles, and deleting a null record does nothing.
    real[i] = records[i] != nullptr ? records[i]->real : nullptr;
    delete records[i];
  }
  m_RealDevice->DestroyComputeConstantBuffers(count, real);
}

// Recorded: the dirty buffers' bytes travel streamed, as far as the last of them reaches.
void GfxDeviceClient::UpdateComputeConstantBuffers(unsigned count, ComputeConstantBufferHandle* handles,
                                                   uint32_t dirtyMask, const uint8_t* data, const uint32_t* sizes,
                                                   const uint32_t* offsets, const int* bindPoints)
{
  if (count == 0 || RefuseConstantBufferCount(count, "UpdateComputeConstantBuffers"))
    return;
  if (!m_Serialize)
  {
    // The device takes the handles through a non-const array and may replace them. The loop after
    // the call therefore stores each entry back in its record; otherwise the records could go on
    // naming old buffers.
    ComputeConstantBufferHandle real[kMaxComputeConstantBuffers] = {};
    for (unsigned i = 0; i < count; ++i)
      real[i] = handles[i] != nullptr ? AsRecord(handles[i])->real : nullptr;
    m_RealDevice->UpdateComputeConstantBuffers(count, real, dirtyMask, data, sizes, offsets, bindPoints);
    for (unsigned i = 0; i < count; ++i)
      if (handles[i] != nullptr)
        AsRecord(handles[i])->real = real[i];
    return;
  }
  GfxCmdComputeConstantBufferUpdate updates[kMaxComputeConstantBuffers] = {};
  uint64_t dataSize = 0;
  for (unsigned i = 0; i < count; ++i)
  {
    // All the buffers are described, including those not dirty, because each still brings its bind
    // point. The dirty mask in the command's head tells which of them have new data.
    updates[i] = {AsRecord(handles[i]), sizes[i], offsets[i], bindPoints[i], 0};
    // Bit i of the mask belongs to handles[i]. Take buffer 0 at offset 0 with 64 bytes and buffer
    // 1 at offset 64 with 32 bytes. Mask 1 gives a dataSize of 64, while masks 2 and 3 both give
    // 96: the bytes always start at the beginning of `data`, so the offsets stay valid as they
    // are. Widening to 64 bits keeps the sum from wrapping.
    if (dirtyMask & (1u << i))
      dataSize = std::max<uint64_t>(dataSize, uint64_t(offsets[i]) + sizes[i]);
  }
  // Without data the command is still sent, with the buffers and their bindings but no bytes.
  if (data == nullptr)
    dataSize = 0;
  BeginGfxCommand<kGfxCmd_UpdateComputeConstantBuffers>(*m_CurrentStream, uint32_t(count), dirtyMask);
  WriteGfxArray(*m_CurrentStream, updates, int32_t(count));
  m_CurrentStream->WriteValue<uint64_t>(dataSize);
  m_CurrentStream->WriteStreamingData(data, uint32_t(dataSize), 4, kGfxStreamChunkSize);
  EndGfxCommand<kGfxCmd_UpdateComputeConstantBuffers>(*m_CurrentStream);
}

void GfxDeviceClient::UpdateComputeResources(unsigned textureCount, const TextureID* textures,
                                             const int* textureDimensions, const int* textureUnits,
                                             const uint32_t* samplers, unsigned bufferCount,
                                             const ComputeBufferID* buffers, const int* bufferBindings,
                                             const int* bufferCounterBindings, unsigned randomWriteCount,
                                             const ComputeBufferID* randomWriteBuffers,
                                             const TextureID* randomWriteTextures, const uint32_t* randomWriteBindings,
                                             const int* randomWriteCounterBindings)
{
  const char* operation = "UpdateComputeResources";
  // All three counts are tested before anything is written, so a refused call leaves no partial
  // command in the stream. The tests stop at the first count that is too large, and only that one
  // is logged.
  if (RefuseCount(textureCount, kMaxComputeResources, operation, "textures") ||
      RefuseCount(bufferCount, kMaxComputeResources, operation, "buffers") ||
      RefuseCount(randomWriteCount, kMaxComputeResources, operation, "random-write targets"))
    return;
  if (!m_Serialize)
    return m_RealDevice->UpdateComputeResources(textureCount, textures, textureDimensions, textureUnits, samplers,
                                                bufferCount, buffers, bufferBindings, bufferCounterBindings,
                                                randomWriteCount, randomWriteBuffers, randomWriteTextures,
                                                randomWriteBindings, randomWriteCounterBindings);
  // One record per resource; a list the caller left out (null) travels as -1 or 0.
  auto at = [](const auto* list, unsigned i, auto missing) { return list != nullptr ? list[i] : missing; };
  // These arrays are not cleared. Only the first `count` entries of each are filled below, and
  // only those are written to the stream.
  GfxCmdComputeTexture textureRecords[kMaxComputeResources];
  GfxCmdComputeBuffer bufferRecords[kMaxComputeResources];
  GfxCmdComputeRandomWrite writeRecords[kMaxComputeResources];
  for (unsigned i = 0; i < textureCount; ++i)
    textureRecords[i] = {at(textures, i, 0u), at(textureDimensions, i, 0), at(textureUnits, i, 0), at(samplers, i, 0u)};
  // A buffer binding or counter binding left out becomes -1, since 0 is a usable index. Ids,
  // texture units, dimensions and samplers become 0 instead.
  for (unsigned i = 0; i < bufferCount; ++i)
    bufferRecords[i] = {at(buffers, i, 0u), at(bufferBindings, i, -1), at(bufferCounterBindings, i, -1)};
  for (unsigned i = 0; i < randomWriteCount; ++i)
    writeRecords[i] = {at(randomWriteBuffers, i, 0u), at(randomWriteTextures, i, 0u), at(randomWriteBindings, i, 0u),
                       at(randomWriteCounterBindings, i, -1)};
  CrossThreadStreamBuffer& stream = *m_CurrentStream;
  BeginGfxCommand<kGfxCmd_UpdateComputeResources>(stream);
  // Each array is preceded by its own count, and a count of 0 is written too. The three groups can
  // then be read one after another without any other length in the command.
  stream.WriteValue<uint32_t>(textureCount);
  WriteGfxArray(stream, textureRecords, int32_t(textureCount));
  stream.WriteValue<uint32_t>(bufferCount);
  WriteGfxArray(stream, bufferRecords, int32_t(bufferCount));
  stream.WriteValue<uint32_t>(randomWriteCount);
  WriteGfxArray(stream, writeRecords, int32_t(randomWriteCount));
  EndGfxCommand<kGfxCmd_UpdateComputeResources>(stream);
}
