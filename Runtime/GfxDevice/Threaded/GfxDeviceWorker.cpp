#include "Runtime/GfxDevice/Threaded/GfxDeviceWorker.h"

#include <algorithm>

#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/Foundation/Strings/FormatString.h"
#include "Runtime/Foundation/Threads/Atomic.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Threaded/GfxCommands.h"
#include "Runtime/Shaders/ShaderPropertyBlock.h"

GfxDeviceWorker::GfxDeviceWorker(int maxDepth, CrossThreadStreamBuffer* mainStream)
  : m_CurrentReader(mainStream), m_MainStream(mainStream), m_ActiveLists(maxDepth, nullptr), m_MaxDepth(maxDepth)
{
  for (int level = 0; level < maxDepth; ++level)
    m_ListReaders.push_back(std::make_unique<CrossThreadStreamBuffer>());
}

GfxDeviceWorker::~GfxDeviceWorker()
{
  if (m_Thread)
  {
    m_Thread->WaitForExit(true);
    m_Thread.reset();
    // The worker thread gave the context up as it ended.
    if (m_RealDevice != nullptr)
      m_RealDevice->AcquireThreadContext();
  }
  if (m_RealDevice != nullptr)
  {
    SetRealGfxDeviceThreadOwnership();
    DestroyRealGfxDevice();
  }
}

GfxThreadableDevice* GfxDeviceWorker::Startup(int renderer, bool startThread)
{
  GfxThreadableDevice* device = CreateGfxDevice(renderer);
  if (device == nullptr)
    return nullptr;
  m_RealDevice = device;
  SetRealGfxDevice(device);
  if (startThread)
  {
    m_Thread = std::make_unique<Thread>();
    m_Thread->SetName(kThreadName);
    device->ReleaseThreadContext();
    m_Thread->Run(&GfxDeviceWorker::ThreadEntry, this, 0, GetThreadProcessor());
    m_Thread->SetPriority(GetThreadPriority());
  }
  return device;
}

void* GfxDeviceWorker::ThreadEntry(void* argument)
{
  GfxDeviceWorker& worker = *static_cast<GfxDeviceWorker*>(argument);
  worker.m_RealDevice->AcquireThreadContext();
  SetRealGfxDeviceThreadOwnership();
  worker.m_RealDevice->ReservedThreadableHook();
  worker.RunLoop();
  // EGL contexts are current per thread: let the destroying thread take it.
  worker.m_RealDevice->ReleaseThreadContext();
  return nullptr;
}

void GfxDeviceWorker::RunLoop()
{
  while (!m_Quit)
    RunCommand(*m_CurrentReader);
}

void GfxDeviceWorker::ReportUnhandledCommand(int32_t lastID, int32_t id, CrossThreadStreamBuffer&)
{
  ErrorString(FormatString("Gfx command not handled: %d (Last command: %d)", id, lastID));
}

const void* GfxDeviceWorker::ReadBufferData(CrossThreadStreamBuffer& reader, uint32_t size, bool byPointer)
{
  switch (ChooseGfxDataBlockForm(reader, size, byPointer, m_Depth > 0))
  {
  case kGfxDataByPointer:
  {
    const void* data = reader.ReadValue<const void*>();
    reader.ReleaseRead();
    return data;
  }
  case kGfxDataStreamed:
    m_Scratch.resize(size);
    reader.ReadStreamingData(m_Scratch.data(), size, 4, kGfxStreamChunkSize);
    return m_Scratch.data();
  case kGfxDataInPlace: break;
  }
  reader.ReleaseRead();
  return reader.GetReadPointer(size, 4);
}

void GfxDeviceWorker::ReleaseScratch()
{
  std::vector<uint8_t>().swap(m_Scratch);
}

void GfxDeviceWorker::PushDisplayList(ThreadedDisplayList* list)
{
  if (m_Depth >= m_MaxDepth)
  {
    ErrorString(FormatString("Display list nested deeper than %d levels; the call is skipped", m_MaxDepth));
    list->Release();
    return;
  }
  m_ActiveLists[m_Depth] = list;
  CrossThreadStreamBuffer& listReader = *m_ListReaders[m_Depth];
  listReader.CreateReadOnlyFromMemory(list->GetData(), list->GetSize());
  m_CurrentReader = &listReader;
  ++m_Depth;
}

void GfxDeviceWorker::PlayDisplayListDirect(ThreadedDisplayList* list)
{
  list->AddRef();
  const int32_t outer = m_Depth;
  PushDisplayList(list);
  while (m_Depth > outer)
    RunCommand(*m_CurrentReader);
}

void GfxDeviceWorker::WaitForCPUFence(int32_t fence)
{
  while (static_cast<int32_t>(static_cast<uint32_t>(fence) - static_cast<uint32_t>(GetCompletedFences())) > 0)
    m_FenceSemaphore.WaitForSignal();
}

void GfxDeviceWorker::WaitForIssuedCPUFence(int32_t issued, int32_t fence)
{
  // Signed differences keep the comparisons right across the counters' wrap.
  if (static_cast<int32_t>(static_cast<uint32_t>(fence) - static_cast<uint32_t>(issued)) < 1)
    WaitForCPUFence(fence);
  else
    ErrorString("CPU fence is invalid or very old!");
}

void GfxDeviceWorker::GetStatsSnapshot(GfxDeviceStats& destination)
{
  Mutex::AutoLock lock(m_StatsMutex);
  destination = m_StatsSnapshot;
}

// --- Device state and transforms ---------------------------------------------

template <>
void GfxDeviceWorker::Execute<kGfxCmd_InvalidateState>(CrossThreadStreamBuffer&)
{
  m_RealDevice->InvalidateState();
}

template <>
void GfxDeviceWorker::Execute<kGfxCmd_SetDeviceValue>(CrossThreadStreamBuffer& reader)
{
  auto [value] = ReadGfxCommandItems<kGfxCmd_SetDeviceValue>(reader);
  m_RealDevice->SetDeviceValue(static_cast<int>(value));
}

template <>
void GfxDeviceWorker::Execute<kGfxCmd_Clear>(CrossThreadStreamBuffer& reader)
{
  auto [clear] = ReadGfxCommandItems<kGfxCmd_Clear>(reader);
  m_RealDevice->Clear(clear.flags, clear.color, clear.depth, static_cast<int>(clear.stencil));
}

template <>
void GfxDeviceWorker::Execute<kGfxCmd_SetUserBackfaceMode>(CrossThreadStreamBuffer& reader)
{
  auto [enable] = ReadGfxCommandItems<kGfxCmd_SetUserBackfaceMode>(reader);
  m_RealDevice->SetUserBackfaceMode(enable != 0);
}

template <>
void GfxDeviceWorker::Execute<kGfxCmd_SetForceCullMode>(CrossThreadStreamBuffer& reader)
{
  auto [mode] = ReadGfxCommandItems<kGfxCmd_SetForceCullMode>(reader);
  m_RealDevice->SetForceCullMode(static_cast<int>(mode));
}

template <>
void GfxDeviceWorker::Execute<kGfxCmd_SetInvertProjectionMatrix>(CrossThreadStreamBuffer& reader)
{
  auto [invert] = ReadGfxCommandItems<kGfxCmd_SetInvertProjectionMatrix>(reader);
  m_RealDevice->SetInvertProjectionMatrix(invert != 0);
}

template <>
void GfxDeviceWorker::Execute<kGfxCmd_BlendBarrier>(CrossThreadStreamBuffer&)
{
  m_RealDevice->BlendBarrier();
}

template <>
void GfxDeviceWorker::Execute<kGfxCmd_CreateBlendState>(CrossThreadStreamBuffer& reader)
{
  auto [record] = ReadGfxCommandItems<kGfxCmd_CreateBlendState>(reader);
  record->real = m_RealDevice->CreateBlendState(record->description);
}

template <>
void GfxDeviceWorker::Execute<kGfxCmd_CreateDepthState>(CrossThreadStreamBuffer& reader)
{
  auto [record] = ReadGfxCommandItems<kGfxCmd_CreateDepthState>(reader);
  record->real = m_RealDevice->CreateDepthState(record->description);
}

template <>
void GfxDeviceWorker::Execute<kGfxCmd_CreateStencilState>(CrossThreadStreamBuffer& reader)
{
  auto [record] = ReadGfxCommandItems<kGfxCmd_CreateStencilState>(reader);
  record->real = m_RealDevice->CreateStencilState(record->description);
}

template <>
void GfxDeviceWorker::Execute<kGfxCmd_CreateRasterState>(CrossThreadStreamBuffer& reader)
{
  auto [record] = ReadGfxCommandItems<kGfxCmd_CreateRasterState>(reader);
  record->real = m_RealDevice->CreateRasterState(record->description);
}

template <>
void GfxDeviceWorker::Execute<kGfxCmd_SetBlendState>(CrossThreadStreamBuffer& reader)
{
  auto [record] = ReadGfxCommandItems<kGfxCmd_SetBlendState>(reader);
  m_RealDevice->SetBlendState(record->real);
}

template <>
void GfxDeviceWorker::Execute<kGfxCmd_SetDepthState>(CrossThreadStreamBuffer& reader)
{
  auto [record] = ReadGfxCommandItems<kGfxCmd_SetDepthState>(reader);
  m_RealDevice->SetDepthState(record->real);
}

template <>
void GfxDeviceWorker::Execute<kGfxCmd_SetStencilState>(CrossThreadStreamBuffer& reader)
{
  auto [record, reference] = ReadGfxCommandItems<kGfxCmd_SetStencilState>(reader);
  m_RealDevice->SetStencilState(record->real, static_cast<int>(reference));
}

template <>
void GfxDeviceWorker::Execute<kGfxCmd_SetRasterState>(CrossThreadStreamBuffer& reader)
{
  auto [record] = ReadGfxCommandItems<kGfxCmd_SetRasterState>(reader);
  m_RealDevice->SetRasterState(record->real);
}

template <>
void GfxDeviceWorker::Execute<kGfxCmd_SetSRGBWrite>(CrossThreadStreamBuffer& reader)
{
  auto [enable] = ReadGfxCommandItems<kGfxCmd_SetSRGBWrite>(reader);
  m_RealDevice->SetSRGBWrite(enable != 0);
}

template <>
void GfxDeviceWorker::Execute<kGfxCmd_SetWireframe>(CrossThreadStreamBuffer& reader)
{
  auto [wire] = ReadGfxCommandItems<kGfxCmd_SetWireframe>(reader);
  m_RealDevice->SetWireframe(wire != 0);
}

template <>
void GfxDeviceWorker::Execute<kGfxCmd_SetWorldMatrix>(CrossThreadStreamBuffer& reader)
{
  auto [matrix] = ReadGfxCommandItems<kGfxCmd_SetWorldMatrix>(reader);
  m_RealDevice->SetWorldMatrix(matrix);
}

template <>
void GfxDeviceWorker::Execute<kGfxCmd_SetViewMatrix>(CrossThreadStreamBuffer& reader)
{
  auto [matrix] = ReadGfxCommandItems<kGfxCmd_SetViewMatrix>(reader);
  m_RealDevice->SetViewMatrix(matrix);
}

template <>
void GfxDeviceWorker::Execute<kGfxCmd_SetProjectionMatrix>(CrossThreadStreamBuffer& reader)
{
  auto [matrix] = ReadGfxCommandItems<kGfxCmd_SetProjectionMatrix>(reader);
  m_RealDevice->SetProjectionMatrix(matrix);
}

template <>
void GfxDeviceWorker::Execute<kGfxCmd_SetLODFade>(CrossThreadStreamBuffer& reader)
{
  auto [fade] = ReadGfxCommandItems<kGfxCmd_SetLODFade>(reader);
  m_RealDevice->SetLODFade(fade);
}

template <>
void GfxDeviceWorker::Execute<kGfxCmd_SetOddNegativeScale>(CrossThreadStreamBuffer& reader)
{
  auto [odd] = ReadGfxCommandItems<kGfxCmd_SetOddNegativeScale>(reader);
  m_RealDevice->SetOddNegativeScale(odd.value != 0);
}

template <>
void GfxDeviceWorker::Execute<kGfxCmd_SetViewport>(CrossThreadStreamBuffer& reader)
{
  auto [rect] = ReadGfxCommandItems<kGfxCmd_SetViewport>(reader);
  m_RealDevice->SetViewport(rect);
}

template <>
void GfxDeviceWorker::Execute<kGfxCmd_SetScissorRect>(CrossThreadStreamBuffer& reader)
{
  auto [rect] = ReadGfxCommandItems<kGfxCmd_SetScissorRect>(reader);
  m_RealDevice->SetScissorRect(rect);
}

template <>
void GfxDeviceWorker::Execute<kGfxCmd_DisableScissor>(CrossThreadStreamBuffer&)
{
  m_RealDevice->DisableScissor();
}

template <>
void GfxDeviceWorker::Execute<kGfxCmd_SetUserDepthBias>(CrossThreadStreamBuffer& reader)
{
  auto [bias, slopeBias] = ReadGfxCommandItems<kGfxCmd_SetUserDepthBias>(reader);
  m_RealDevice->SetUserDepthBias(bias, slopeBias);
}

// --- Textures, programs and shader constants -----------------------------------

template <>
void GfxDeviceWorker::Execute<kGfxCmd_UploadTexture2D>(CrossThreadStreamBuffer& reader)
{
  auto [upload] = ReadGfxCommandItems<kGfxCmd_UploadTexture2D>(reader);
  const void* data = ReadBufferData(reader, upload.dataSize, (upload.uploadFlags & 1) != 0);
  m_RealDevice->UploadTexture2D(upload.texture, static_cast<int>(upload.dimension), static_cast<const uint8_t*>(data),
                                upload.dataSize, static_cast<int>(upload.width), static_cast<int>(upload.height),
                                static_cast<int>(upload.format), static_cast<int>(upload.mipCount), upload.uploadFlags,
                                static_cast<int>(upload.colorSpace));
  reader.ReleaseRead();
  ReleaseScratch();
}

template <>
void GfxDeviceWorker::Execute<kGfxCmd_UploadSparseTextureTile>(CrossThreadStreamBuffer& reader)
{
  auto [tile] = ReadGfxCommandItems<kGfxCmd_UploadSparseTextureTile>(reader);
  const void* data = tile.dataSize != 0 ? ReadBufferData(reader, tile.dataSize, false) : nullptr;
  m_RealDevice->UploadSparseTextureTile(tile.texture, static_cast<int>(tile.tileX), static_cast<int>(tile.tileY),
                                        static_cast<int>(tile.mip), static_cast<const uint8_t*>(data), tile.dataSize,
                                        static_cast<int32_t>(tile.rowPitch));
  reader.ReleaseRead();
  ReleaseScratch();
}

template <>
void GfxDeviceWorker::Execute<kGfxCmd_DeleteTexture>(CrossThreadStreamBuffer& reader)
{
  auto [texture] = ReadGfxCommandItems<kGfxCmd_DeleteTexture>(reader);
  m_RealDevice->DeleteTexture(texture);
}

template <>
void GfxDeviceWorker::Execute<kGfxCmd_SetTextureName>(CrossThreadStreamBuffer& reader)
{
  auto [texture] = ReadGfxCommandItems<kGfxCmd_SetTextureName>(reader);
  m_RealDevice->SetTextureName(texture, ReadGfxString(reader));
}

template <>
void GfxDeviceWorker::Execute<kGfxCmd_SetShaderPropertyBlock>(CrossThreadStreamBuffer& reader)
{
  auto [entryCount, valueCount] = ReadGfxCommandItems<kGfxCmd_SetShaderPropertyBlock>(reader);
  const auto* entries = ReadGfxArray<ShaderPropertyBlock::Entry>(reader, entryCount);
  const float* values = ReadGfxArray<float>(reader, valueCount);
  ShaderPropertyBlock block;
  block.Assign(entries, std::max(entryCount, 0), values, std::max(valueCount, 0));
  m_RealDevice->SetShaderPropertyBlock(block);
}

template <>
void GfxDeviceWorker::Execute<kGfxCmd_CreateGpuProgram>(CrossThreadStreamBuffer& reader)
{
  auto [create] = ReadGfxCommandItems<kGfxCmd_CreateGpuProgram>(reader);
  *create.result = m_RealDevice->CreateGpuProgram(create.source, *create.output);
  MemoryBarrier();
  Reply();
}

template <>
void GfxDeviceWorker::Execute<kGfxCmd_SetShadersMainThread>(CrossThreadStreamBuffer& reader)
{
  auto [shaders] = ReadGfxCommandItems<kGfxCmd_SetShadersMainThread>(reader);
  const uint8_t* values[kShaderStageCount] = {};
  for (int stage = 0; stage < kShaderStageCount; ++stage)
    values[stage] = ReadGfxArray<uint8_t>(reader, shaders.dataSizes[stage]);
  m_RealDevice->SetShadersThreadable(shaders.programs, shaders.params, values);
}

// --- Render targets and read-back ------------------------------------------------

template <>
void GfxDeviceWorker::Execute<kGfxCmd_SetRenderTargets>(CrossThreadStreamBuffer& reader)
{
  auto [targets] = ReadGfxCommandItems<kGfxCmd_SetRenderTargets>(reader);
  RenderTargetSetup setup = targets.setup;
  auto realSurface = [](RenderSurfaceHandle record) {
    return record != nullptr ? reinterpret_cast<ThreadedRenderSurface*>(record)->real : nullptr;
  };
  const int colorCount = std::clamp(setup.colorCount, 0, kMaxColorRenderTargets);
  for (int i = 0; i < colorCount; ++i)
  {
    RenderSurfaceHandle real = realSurface(setup.color[i]);
    setup.color[i] = real != nullptr ? real : m_RealDevice->GetBackBufferColorSurface();
  }
  RenderSurfaceHandle depth = realSurface(setup.depth);
  setup.depth = depth != nullptr ? depth : m_RealDevice->GetBackBufferDepthSurface();
  m_RealDevice->SetRenderTargets(setup);
}

template <>
void GfxDeviceWorker::Execute<kGfxCmd_CaptureScreenshot>(CrossThreadStreamBuffer& reader)
{
  auto [capture] = ReadGfxCommandItems<kGfxCmd_CaptureScreenshot>(reader);
  *capture.result = m_RealDevice->CaptureScreenshot(capture.x, capture.y, capture.width, capture.height, capture.pixels);
  reader.ReleaseRead();
  Reply();
}

// --- Frames, synchronisation and statistics --------------------------------------

template <>
void GfxDeviceWorker::Execute<kGfxCmd_BeginFrame>(CrossThreadStreamBuffer&)
{
  m_RealDevice->BeginFrame();
}

template <>
void GfxDeviceWorker::Execute<kGfxCmd_EndFrame>(CrossThreadStreamBuffer&)
{
  m_RealDevice->EndFrame();
}

template <>
void GfxDeviceWorker::Execute<kGfxCmd_PresentFrame>(CrossThreadStreamBuffer& reader)
{
  auto [present] = ReadGfxCommandItems<kGfxCmd_PresentFrame>(reader);
  if (present.hasRecord & 1)
  {
    const GfxPresentRecord record = reader.ReadValue<GfxPresentRecord>();
    m_RealDevice->PresentFrame(&record);
  }
  else
    m_RealDevice->PresentCurrentFrame();
  if (present.signalPresent & 1)
    m_PresentSemaphore.Signal();
}

template <>
void GfxDeviceWorker::Execute<kGfxCmd_FinishRendering>(CrossThreadStreamBuffer&)
{
  m_RealDevice->FinishRendering();
  Reply();
}

template <>
void GfxDeviceWorker::Execute<kGfxCmd_InsertCPUFence>(CrossThreadStreamBuffer& reader)
{
  reader.ReleaseRead();
  m_CompletedFences.fetch_add(1, std::memory_order_release);
  m_FenceSemaphore.Signal();
}

template <>
void GfxDeviceWorker::Execute<kGfxCmd_ResetFrameStats>(CrossThreadStreamBuffer&)
{
  m_RealDevice->ResetFrameStats();
}

template <>
void GfxDeviceWorker::Execute<kGfxCmd_BeginFrameStats>(CrossThreadStreamBuffer&)
{
  m_RealDevice->BeginFrameStats();
  m_MainStream->ResetReaderWaitTime();
}

template <>
void GfxDeviceWorker::Execute<kGfxCmd_EndFrameStats>(CrossThreadStreamBuffer&)
{
  m_RealDevice->EndFrameStats();
  m_RealDevice->GetFrameStats().SubtractRenderTime(m_MainStream->GetReaderWaitTime());
}

template <>
void GfxDeviceWorker::Execute<kGfxCmd_SaveStats>(CrossThreadStreamBuffer&)
{
  m_RealDevice->SaveStats();
}

template <>
void GfxDeviceWorker::Execute<kGfxCmd_RestoreStats>(CrossThreadStreamBuffer&)
{
  m_RealDevice->RestoreStats();
}

template <>
void GfxDeviceWorker::Execute<kGfxCmd_SynchronizeStats>(CrossThreadStreamBuffer&)
{
  Mutex::AutoLock lock(m_StatsMutex);
  m_StatsSnapshot = m_RealDevice->GetFrameStats();
}

// The client lends the context: the worker gives it up.
template <>
void GfxDeviceWorker::Execute<kGfxCmd_AcquireThreadContext>(CrossThreadStreamBuffer&)
{
  m_RealDevice->ReleaseThreadContext();
  Reply();
}

// The client gives the context back: the worker takes it again.
template <>
void GfxDeviceWorker::Execute<kGfxCmd_ReleaseThreadContext>(CrossThreadStreamBuffer&)
{
  m_RealDevice->AcquireThreadContext();
  SetRealGfxDeviceThreadOwnership();
  Reply();
}

template <>
void GfxDeviceWorker::Execute<kGfxCmd_Quit>(CrossThreadStreamBuffer&)
{
  m_Quit = true;
  Reply();
}

// --- Buffers, declarations and draws ------------------------------------------------

template <>
void GfxDeviceWorker::Execute<kGfxCmd_CreateIndexBuffer>(CrossThreadStreamBuffer& reader)
{
  auto [proxy] = ReadGfxCommandItems<kGfxCmd_CreateIndexBuffer>(reader);
  proxy->real = m_RealDevice->CreateIndexBuffer();
}

template <>
void GfxDeviceWorker::Execute<kGfxCmd_CreateVertexBuffer>(CrossThreadStreamBuffer& reader)
{
  auto [proxy] = ReadGfxCommandItems<kGfxCmd_CreateVertexBuffer>(reader);
  proxy->real = m_RealDevice->CreateVertexBuffer();
}

template <>
void GfxDeviceWorker::Execute<kGfxCmd_UpdateIndexBuffer>(CrossThreadStreamBuffer& reader)
{
  auto [update] = ReadGfxCommandItems<kGfxCmd_UpdateIndexBuffer>(reader);
  const uint32_t size = static_cast<uint32_t>(update.dataSize);
  const void* data = update.hasData != 0 ? ReadBufferData(reader, size, (update.flags & 1) != 0) : nullptr;
  m_RealDevice->UpdateIndexBuffer(static_cast<ThreadedIndexBuffer*>(update.proxy)->real, update.usage, update.mode,
                                  update.dataSize, data, update.flags);
}

template <>
void GfxDeviceWorker::Execute<kGfxCmd_UpdateVertexBuffer>(CrossThreadStreamBuffer& reader)
{
  auto [update] = ReadGfxCommandItems<kGfxCmd_UpdateVertexBuffer>(reader);
  const uint32_t size = static_cast<uint32_t>(update.dataSize);
  const void* data = update.hasData != 0 ? ReadBufferData(reader, size, (update.flags & 1) != 0) : nullptr;
  m_RealDevice->UpdateVertexBuffer(static_cast<ThreadedVertexBuffer*>(update.proxy)->real, update.usage, update.mode,
                                   update.dataSize, data, update.flags);
}

// The data block is consumed before the range is checked, so a refused
// write keeps the stream in step.
template <class Proxy, class Begin, class End>
void GfxDeviceWorker::WriteIntoBuffer(CrossThreadStreamBuffer& reader, Begin begin, End end, const char* caller)
{
  const GfxCmdEndBufferWrite write = reader.ReadValue<GfxCmdEndBufferWrite>();
  const void* data = ReadBufferData(reader, static_cast<uint32_t>(write.size), false);
  auto* buffer = static_cast<Proxy*>(write.proxy)->real;
  const uint64_t capacity = buffer != nullptr ? buffer->size : 0;
  if (capacity < write.offset + write.size || capacity < write.offset || capacity < write.size)
  {
    ErrorString(FormatString("Illegal offset/size in %s()", caller));
    return;
  }
  void* destination = (m_RealDevice->*begin)(buffer, write.offset, write.size);
  if (destination == nullptr)
    return;
  std::memcpy(destination, data, write.size);
  (m_RealDevice->*end)(buffer, write.size);
}

template <>
void GfxDeviceWorker::Execute<kGfxCmd_EndIndexBufferWrite>(CrossThreadStreamBuffer& reader)
{
  WriteIntoBuffer<ThreadedIndexBuffer>(reader, &GfxDevice::BeginIndexBufferWrite, &GfxDevice::EndIndexBufferWrite,
                                       "BeginWriteIndices");
}

template <>
void GfxDeviceWorker::Execute<kGfxCmd_EndVertexBufferWrite>(CrossThreadStreamBuffer& reader)
{
  WriteIntoBuffer<ThreadedVertexBuffer>(reader, &GfxDevice::BeginVertexBufferWrite, &GfxDevice::EndVertexBufferWrite,
                                        "BeginWriteVertices");
}

template <>
void GfxDeviceWorker::Execute<kGfxCmd_DeleteIndexBuffer>(CrossThreadStreamBuffer& reader)
{
  auto [proxy] = ReadGfxCommandItems<kGfxCmd_DeleteIndexBuffer>(reader);
  m_RealDevice->DeleteIndexBuffer(proxy->real);
  delete proxy;
}

template <>
void GfxDeviceWorker::Execute<kGfxCmd_DeleteVertexBuffer>(CrossThreadStreamBuffer& reader)
{
  auto [proxy] = ReadGfxCommandItems<kGfxCmd_DeleteVertexBuffer>(reader);
  m_RealDevice->DeleteVertexBuffer(proxy->real);
  delete proxy;
}

template <>
void GfxDeviceWorker::Execute<kGfxCmd_GetVertexDeclaration>(CrossThreadStreamBuffer& reader)
{
  auto [record, description] = ReadGfxCommandItems<kGfxCmd_GetVertexDeclaration>(reader);
  record->real = m_RealDevice->GetVertexDeclaration(description.channels);
}

template <>
void GfxDeviceWorker::Execute<kGfxCmd_DrawBuffers>(CrossThreadStreamBuffer& reader)
{
  auto [draw] = ReadGfxCommandItems<kGfxCmd_DrawBuffers>(reader);
  const GfxCmdVertexStream* records = ReadGfxArray<GfxCmdVertexStream>(reader, draw.streamCount);
  const DrawBuffersRange* ranges = ReadGfxArray<DrawBuffersRange>(reader, draw.rangeCount);
  const int streamCount = std::clamp(draw.streamCount, 0, kMaxVertexStreams);
  VertexStreamSource streams[kMaxVertexStreams];
  for (int i = 0; i < streamCount; ++i)
    streams[i] = {records[i].buffer != nullptr ? records[i].buffer->real : nullptr, records[i].stride, 0};
  IndexBuffer* indices = draw.indexBuffer != nullptr ? draw.indexBuffer->real : nullptr;
  m_RealDevice->DrawBuffers(indices, streams, streamCount, ranges, std::max(draw.rangeCount, 0),
                            draw.declaration->real, draw.bindings);
}

// --- Display lists, plug-ins and displays ----------------------------------------------

template <>
void GfxDeviceWorker::Execute<kGfxCmd_CallDisplayList>(CrossThreadStreamBuffer& reader)
{
  auto [list] = ReadGfxCommandItems<kGfxCmd_CallDisplayList>(reader);
  PushDisplayList(list);
}

template <>
void GfxDeviceWorker::Execute<kGfxCmd_EndDisplayList>(CrossThreadStreamBuffer&)
{
  if (m_Depth == 0)
  {
    ErrorString("Display list end outside a display list");
    return;
  }
  --m_Depth;
  ThreadedDisplayList* list = m_ActiveLists[m_Depth];
  m_ActiveLists[m_Depth] = nullptr;
  list->Release();
  m_CurrentReader = m_Depth > 0 ? m_ListReaders[m_Depth - 1].get() : m_MainStream;
}

template <>
void GfxDeviceWorker::Execute<kGfxCmd_IssuePluginEvent>(CrossThreadStreamBuffer& reader)
{
  auto [event] = ReadGfxCommandItems<kGfxCmd_IssuePluginEvent>(reader);
  m_RealDevice->IssuePluginEvent(static_cast<int>(event));
}

template <>
void GfxDeviceWorker::Execute<kGfxCmd_SetTargetDisplay>(CrossThreadStreamBuffer& reader)
{
  auto [display] = ReadGfxCommandItems<kGfxCmd_SetTargetDisplay>(reader);
  m_RealDevice->SetTargetDisplay(static_cast<int>(display));
}

// --- Dispatch ---------------------------------------------------------------------------

namespace
{
using CommandHandler = void (GfxDeviceWorker::*)(CrossThreadStreamBuffer&);

CommandHandler FindCommandHandler(uint32_t id)
{
  switch (id)
  {
#define KYVEX_GFX_COMMAND_HANDLER(id, ...) \
  case id: return &GfxDeviceWorker::Execute<id>;
    KYVEX_GFX_COMMANDS(KYVEX_GFX_COMMAND_HANDLER)
#undef KYVEX_GFX_COMMAND_HANDLER
  default: return nullptr;
  }
}
} // namespace

void GfxDeviceWorker::RunCommand(CrossThreadStreamBuffer& reader)
{
  const uint32_t id = reader.ReadValue<uint32_t>();
  const CommandHandler handler = IsGfxCommandIDReserved(id) ? nullptr : FindCommandHandler(id);
  if (handler != nullptr)
    (this->*handler)(reader);
  else
    ReportUnhandledCommand(GetLastCommandID(), static_cast<int32_t>(id), reader);
  s_LastCommandID.store(static_cast<int32_t>(id), std::memory_order_relaxed);
}
