/*
 * Plays back a stream of graphics commands on the real device. RunCommand reads a command id,
 * finds the matching Execute specialization and lets it read its arguments and call m_RealDevice,
 * so each handler must consume exactly the bytes that were written for it or the next id is read
 * from the wrong place. Commands come from the main stream, or from a display list while one is
 * playing; m_CurrentReader and m_Depth say which. Handlers fill the real handles into shared
 * records and proxies, and later commands in the stream look them up there. Commands whose sender
 * waits for a result finish with Reply, after the result has been written.
 */
#include "Runtime/GfxDevice/Threaded/GfxDeviceWorker.h"

#include <algorithm>

#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/Foundation/Strings/FormatString.h"
#include "Runtime/Foundation/Threads/Atomic.h"
#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxThreadSharedObject.h"
#include "Runtime/GfxDevice/Threaded/GfxCommands.h"
#include "Runtime/GfxDevice/ShaderPropertyBlock.h"

// All the list readers are created up front, one per nesting level, and are held by pointer so
// that m_CurrentReader can point at one without it ever moving. Level 0 serves a list called from
// the main stream, level 1 a list called from that list, and so on up to maxDepth - 1.
GfxDeviceWorker::GfxDeviceWorker(int maxDepth, CrossThreadStreamBuffer* mainStream)
  : m_CurrentReader(mainStream), m_MainStream(mainStream), m_ActiveLists(maxDepth, nullptr), m_MaxDepth(maxDepth)
{
  for (int level = 0; level < maxDepth; ++level)
    m_ListReaders.push_back(std::make_unique<CrossThreadStreamBuffer>());
}

// The worker thread must end before the device goes away, because RunLoop uses the device until
// m_Quit is set. The Quit command sets that flag, so it has to be in the stream before this
// destructor waits. With no thread started, the first block is skipped, since the context never
// left the thread that called Startup.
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
    // Ownership is claimed for the destroying thread before the device is destroyed, in both
    // cases: after a worker thread has handed the context back, and when no worker thread was
    // started.
    SetRealGfxDeviceThreadOwnership();
    DestroyRealGfxDevice();
  }
}

// Returns null and leaves m_RealDevice unset when no device can be created; the destructor then
// has nothing to destroy. With startThread false the caller's thread keeps the context and no loop
// runs, so commands are executed only when something on that thread plays them, as
// PlayDisplayListDirect does.
GfxThreadableDevice* GfxDeviceWorker::Startup(int renderer, bool startThread)
{
  GfxThreadableDevice* device = CreateGfxDevice(renderer);
  if (device == nullptr)
    return nullptr;
  // Set before the thread is started, because ThreadEntry uses m_RealDevice straight away without
  // checking it for null.
  m_RealDevice = device;
  SetRealGfxDevice(device);
  if (startThread)
  {
    m_Thread = std::make_unique<Thread>();
    m_Thread->SetName(kThreadName);
    // The context is given up before Run, since the new thread acquires it as its first step and a
    // context can be current on just one thread at a time. Starting the thread first would let it
    // ask for a context that this thread still holds.
    device->ReleaseThreadContext();
    m_Thread->Run(&GfxDeviceWorker::ThreadEntry, this, 0, GetThreadProcessor());
    m_Thread->SetPriority(GetThreadPriority());
  }
  return device;
}

void* GfxDeviceWorker::ThreadEntry(void* argument)
{
  // The argument is the worker itself, passed as this by Startup. The worker object has to outlive
  // the thread, which the destructor ensures by waiting for the exit before any member is
  // destroyed.
  GfxDeviceWorker& worker = *static_cast<GfxDeviceWorker*>(argument);
  worker.m_RealDevice->AcquireThreadContext();
  SetRealGfxDeviceThreadOwnership();
  worker.m_RealDevice->ReservedThreadableHook();
  worker.RunLoop();
  // EGL contexts are current per thread: let the destroying thread take it.
  worker.m_RealDevice->ReleaseThreadContext();
  return nullptr;
}

// m_CurrentReader is looked up again for each command because a command may change it: calling a
// display list switches it to the list's reader and ending the list switches it back. Keeping the
// reader in a local variable would go on reading the main stream while a list should be playing.
void GfxDeviceWorker::RunLoop()
{
  while (!m_Quit)
    RunCommand(*m_CurrentReader);
}

void GfxDeviceWorker::ReportUnhandledCommand(int32_t lastID, int32_t id, CrossThreadStreamBuffer&)
{
  ErrorString(FormatString("Gfx command not handled: %d (Last command: %d)", id, lastID));
}

// Finds the data block that follows a command and returns a pointer to it. The form depends on the
// size, on byPointer and on whether a list is playing, so the writing side has to reach the same
// choice from the same facts. The result is borrowed: it points at the sender's memory, at
// m_Scratch or into the reader's own buffer, and must be used before the next scratch use or the
// next release of the reader.
const void* GfxDeviceWorker::ReadBufferData(CrossThreadStreamBuffer& reader, uint32_t size, bool byPointer)
{
  switch (ChooseGfxDataBlockForm(reader, size, byPointer, m_Depth > 0))
  {
  case kGfxDataByPointer:
  {
    // Just the pointer travels in the stream here. The memory behind it belongs to the sender and
    // must stay valid and unchanged until the command has finished with it.
    const void* data = reader.ReadValue<const void*>();
    reader.ReleaseRead();
    return data;
  }
  case kGfxDataStreamed:
    // The block arrives in chunks and is gathered into m_Scratch, which makes it contiguous for
    // the device call. The next command that uses m_Scratch overwrites it.
    m_Scratch.resize(size);
    reader.ReadStreamingData(m_Scratch.data(), size, 4, kGfxStreamChunkSize);
    return m_Scratch.data();
  case kGfxDataInPlace: break;
  }
  // The bytes read so far are handed back before the block is requested, so that they don't take
  // up room while the reader waits for it. Releasing after GetReadPointer would also hand back the
  // block itself, and the writer could overwrite it while the caller still reads it. Callers
  // therefore release once they are done, or leave that to RunCommand.
  reader.ReleaseRead();
  return reader.GetReadPointer(size, 4);
}

// Swapping with an empty vector gives the memory back, which clear() or resize(0) would not do, as
// they keep the capacity. The texture uploads call this so that one large upload does not hold its
// memory afterwards; handlers that don't call it leave the capacity for the next use.
void GfxDeviceWorker::ReleaseScratch()
{
  std::vector<uint8_t>().swap(m_Scratch);
}

// Takes over one reference to the list, whether or not the list gets played. An accepted list is
// released by the EndDisplayList command, a refused one right here. With m_MaxDepth 2, lists are
// accepted at depths 0 and 1, and a third nested call finds m_Depth at 2 and is skipped.
void GfxDeviceWorker::PushDisplayList(ThreadedDisplayList* list)
{
  if (m_Depth >= m_MaxDepth)
  {
    ErrorString(FormatString("Display list nested deeper than %d levels; the call is skipped", m_MaxDepth));
    list->Release();
    return;
  }
  m_ActiveLists[m_Depth] = list;
  // Each level has its own reader, so the read position of the outer list is kept while the inner
  // one plays and the outer list resumes just after its call.
  CrossThreadStreamBuffer& listReader = *m_ListReaders[m_Depth];
  listReader.CreateReadOnlyFromMemory(list->GetData(), list->GetSize());
  m_CurrentReader = &listReader;
  ++m_Depth;
}

// Plays a list to its end on the calling thread, without the main loop. Nested lists raise m_Depth
// further and lower it again, so the loop stops when this list's own end command brings the depth
// back to outer. If the push is refused, m_Depth has not changed and the loop body never runs. The
// list's commands must finish with EndDisplayList, as that is what lowers the depth.
void GfxDeviceWorker::PlayDisplayListDirect(ThreadedDisplayList* list)
{
  // The extra reference balances the one that PushDisplayList takes over, so the caller still
  // holds its own reference when this returns.
  list->AddRef();
  const int32_t outer = m_Depth;
  PushDisplayList(list);
  while (m_Depth > outer)
    RunCommand(*m_CurrentReader);
}

// Blocks until the count of completed fences has reached the given number. The subtraction is done
// unsigned and then read as signed, so it still works when the counter wraps: fence -2147483648
// with 2147483647 completed gives 1, so it waits, and a fence of 5 with 5 completed gives 0 and
// returns. The loop is needed because a fence that was already done returns without taking its
// signal, so a later wait can wake early and has to check again.
void GfxDeviceWorker::WaitForCPUFence(int32_t fence)
{
  while (static_cast<int32_t>(static_cast<uint32_t>(fence) - static_cast<uint32_t>(GetCompletedFences())) > 0)
    m_FenceSemaphore.WaitForSignal();
}

// Copies the snapshot under the lock that the SynchronizeStats command also takes, so a reader
// never sees a half-written set of figures. The values are as old as the last SynchronizeStats
// that was executed.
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

// Fills in record->real when the stream reaches this command. Commands that use the state carry
// the same record and read real when they run, so the create command must come before them in the
// stream. There is no Reply, so the sender is not told when the field is set. The depth, stencil
// and raster versions follow the same pattern.
template <>
void GfxDeviceWorker::Execute<kGfxCmd_CreateBlendState>(CrossThreadStreamBuffer& reader)
{
  auto [record] = ReadGfxCommandItems<kGfxCmd_CreateBlendState>(reader);
  record->real = m_RealDevice->CreateBlendState(record->sourceState);
}

template <>
void GfxDeviceWorker::Execute<kGfxCmd_CreateDepthState>(CrossThreadStreamBuffer& reader)
{
  auto [record] = ReadGfxCommandItems<kGfxCmd_CreateDepthState>(reader);
  record->real = m_RealDevice->CreateDepthState(record->sourceState);
}

template <>
void GfxDeviceWorker::Execute<kGfxCmd_CreateStencilState>(CrossThreadStreamBuffer& reader)
{
  auto [record] = ReadGfxCommandItems<kGfxCmd_CreateStencilState>(reader);
  record->real = m_RealDevice->CreateStencilState(record->sourceState);
}

template <>
void GfxDeviceWorker::Execute<kGfxCmd_CreateRasterState>(CrossThreadStreamBuffer& reader)
{
  auto [record] = ReadGfxCommandItems<kGfxCmd_CreateRasterState>(reader);
  record->real = m_RealDevice->CreateRasterState(record->sourceState);
}

// The record is looked up when the command runs, not when it was queued. That lets a sender queue
// a create and a set one after the other without waiting for the real state in between.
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

// The reference value travels with the command instead of the record, so one stencil record can be
// used with different reference values.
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
  // Bit 0 of the upload flags tells whether the data may be passed by pointer: flags of 5 have it
  // set, flags of 4 do not. The whole flag word still goes on to the device.
  const void* data = ReadBufferData(reader, upload.dataSize, (upload.uploadFlags & 1) != 0);
  m_RealDevice->UploadTexture2D(upload.texture, static_cast<int>(upload.dimension), static_cast<const uint8_t*>(data),
                                upload.dataSize, static_cast<int>(upload.width), static_cast<int>(upload.height),
                                static_cast<int>(upload.format), static_cast<int>(upload.mipCount), upload.uploadFlags,
                                static_cast<int>(upload.colorSpace));
  // Released only after the upload call, because the data may lie in the reader's own buffer.
  // Releasing earlier would let the writer reuse those bytes during the upload.
  reader.ReleaseRead();
  ReleaseScratch();
}

template <>
void GfxDeviceWorker::Execute<kGfxCmd_UploadSparseTextureTile>(CrossThreadStreamBuffer& reader)
{
  auto [tile] = ReadGfxCommandItems<kGfxCmd_UploadSparseTextureTile>(reader);
  // A size of 0 means that no data block was written, so nothing may be read from the stream, and
  // the device gets a null pointer. Asking for a block here anyway could take bytes that belong to
  // the next command.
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

// Rebuilds a property block from two arrays that lie in the stream one after the other, entries
// first and then the values. A negative count is passed to Assign as 0. The block is a local
// object and is gone once the device call has returned.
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

// The sender supplies pointers for the result and the output, and both must stay valid until
// Reply. The worker writes straight through them.
template <>
void GfxDeviceWorker::Execute<kGfxCmd_CreateGpuProgram>(CrossThreadStreamBuffer& reader)
{
  auto [create] = ReadGfxCommandItems<kGfxCmd_CreateGpuProgram>(reader);
  *create.result = m_RealDevice->CreateGpuProgram(create.source, *create.output);
  // The barrier comes after the result is stored and before the reply, so a sender that wakes on
  // the reply cannot still see the old result.
  MemoryBarrier();
  Reply();
}

template <>
void GfxDeviceWorker::Execute<kGfxCmd_SetShadersMainThread>(CrossThreadStreamBuffer& reader)
{
  auto [shaders] = ReadGfxCommandItems<kGfxCmd_SetShadersMainThread>(reader);
  // The parameter values of the stages lie back to back in the stream, so they have to be read in
  // stage order, each with its own size. Skipping a stage that has data would shift all later
  // stages.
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
  // Works on a copy of the setup, because the handles in it are records of the sending side and
  // are replaced one by one with real surfaces. A missing record and a record whose real surface
  // is null are treated alike: both select the back buffer. With colorCount 2 and color[1] null,
  // the second target becomes the back buffer's colour surface.
  RenderTargetSetup setup = targets.setup;
  auto realSurface = [](RenderSurfaceHandle record) {
    return record != nullptr ? static_cast<ThreadedRenderSurface*>(record)->real : nullptr;
  };
  // Limits the loop to the size of the color array, so a count outside the range cannot index past
  // it; a negative count replaces no colour targets at all.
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
  // The ring space is returned before the reply, so it is already free when the sender wakes up
  // and writes its next command. RunCommand would release it too, but only after the reply.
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
  // The record follows in the stream only when bit 0 of hasRecord is set, so it must be read in
  // exactly that case. It is copied to the stack, and the pointer given to the device is valid
  // just for the call.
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

// The reply is sent after the device call has returned, so a sender that waits for it resumes only
// once FinishRendering is through.
template <>
void GfxDeviceWorker::Execute<kGfxCmd_FinishRendering>(CrossThreadStreamBuffer&)
{
  m_RealDevice->FinishRendering();
  Reply();
}

// Each fence command raises the count by exactly one, so fence numbers must follow the order in
// which the fences were put into the stream. The count is raised before the signal: a waiter that
// wakes compares the numbers again and would go back to sleep if the count were still the old one.
// The release order makes the work done before the fence visible to a thread that reads the count
// with acquire order.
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
  // Starts the wait count afresh, so that EndFrameStats can take off the time this frame's reader
  // spent waiting for commands. With 16 units measured and 5 of them spent waiting, 11 remain as
  // render time. The main stream is used even inside a display list, as that is the stream with a
  // writer to wait for.
  m_MainStream->ResetReaderWaitTime();
}

template <>
void GfxDeviceWorker::Execute<kGfxCmd_EndFrameStats>(CrossThreadStreamBuffer&)
{
  m_RealDevice->EndFrameStats();
  // Runs after EndFrameStats, so the correction is applied to figures that are already complete
  // for the frame.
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

// Publishes the device's live figures to other threads. The device's own stats are changed without
// this lock, so other threads should go through GetStatsSnapshot and not read them directly.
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
  // Replied to after the release, so the client does not try to take the context while this thread
  // still holds it. Until the client gives it back, no command that needs the context may be put
  // into the stream.
  Reply();
}

// The client gives the context back: the worker takes it again.
template <>
void GfxDeviceWorker::Execute<kGfxCmd_ReleaseThreadContext>(CrossThreadStreamBuffer&)
{
  // The client must have let go of the context before it sends this command. The reply comes last,
  // so when the client goes on, the worker holds the context and the ownership again.
  m_RealDevice->AcquireThreadContext();
  SetRealGfxDeviceThreadOwnership();
  Reply();
}

// RunLoop tests m_Quit once this command has returned, so anything queued behind it is not
// executed. Work that has to reach the device must come earlier in the stream.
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

// Without hasData no block follows in the stream and the device gets a null pointer along with the
// size. Bit 0 of the flags permits passing the data by pointer, as with texture uploads. The real
// buffer is looked up through the proxy at this point, so the command that created it must have
// run before.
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
  // The begin and end member pointers let one body serve index and vertex buffers; the caller name
  // is used just for the error message. The write is the second half of a mapped write: the sender
  // has filled its own memory, and the bytes are copied into the real buffer here.
  const GfxCmdEndBufferWrite write = reader.ReadValue<GfxCmdEndBufferWrite>();
  const void* data = ReadBufferData(reader, static_cast<uint32_t>(write.size), false);
  auto* buffer = static_cast<Proxy*>(write.proxy)->real;
  const uint64_t capacity = buffer != nullptr ? buffer->size : 0;
  // The sum alone is not enough, since offset plus size can wrap to a small number; the two single
  // comparisons catch that. With a capacity of 100, offset 80 and size 20 pass, while offset 80
  // and size 30 are refused. A buffer that has no real object counts as having capacity 0.
  if (capacity < write.offset + write.size || capacity < write.offset || capacity < write.size)
  {
    ErrorString(FormatString("Illegal offset/size in %s()", caller));
    return;
  }
  void* destination = (m_RealDevice->*begin)(buffer, write.offset, write.size);
  // When the device gives no memory, the write is dropped without a message and the end call is
  // left out, because no write was begun.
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

// The worker deletes the proxy itself, because commands queued earlier still point to it and have
// all run by now. The sender gives up ownership with this command and must not name the proxy in
// any later one.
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
  // Both arrays are read with the counts as sent, before the stream count is limited, so the
  // stream stays in step even when more streams were sent than are used. Just the copy into the
  // fixed array uses the limited count.
  const GfxCmdVertexStream* records = ReadGfxArray<GfxCmdVertexStream>(reader, draw.streamCount);
  const DrawBuffersRange* ranges = ReadGfxArray<DrawBuffersRange>(reader, draw.rangeCount);
  const int streamCount = std::clamp(draw.streamCount, 0, kMaxVertexStreams);
  VertexStreamSource streams[kMaxVertexStreams];
  for (int i = 0; i < streamCount; ++i)
    streams[i] = {records[i].buffer != nullptr ? records[i].buffer->real : nullptr, records[i].stride, 0};
  // The index buffer and the stream buffers may be null and are passed on as null. The declaration
  // has no such check, so a draw must always carry one whose create command has already run.
  IndexBuffer* indices = draw.indexBuffer != nullptr ? draw.indexBuffer->real : nullptr;
  m_RealDevice->DrawBuffers(indices, streams, streamCount, ranges, std::max(draw.rangeCount, 0),
                            draw.declaration->real, draw.bindings);
}

// --- Dynamic vertex buffer ----------------------------------------------------------

// The chunk's bytes are consumed even when the real buffer gives no memory,
// so the stream stays in step; such a chunk is neither released nor drawn.
template <>
void GfxDeviceWorker::Execute<kGfxCmd_DynamicVBOReleaseChunk>(CrossThreadStreamBuffer& reader)
{
  // Moves a chunk that the sender filled in its own memory into the real dynamic buffer. The real
  // chunk is requested here, with the sender's record number set first, and the bytes are read
  // straight into it. If there is no memory for them, they go to m_Scratch and are ignored.
  auto [release] = ReadGfxCommandItems<kGfxCmd_DynamicVBOReleaseChunk>(reader);
  DynamicVBO& vbo = m_RealDevice->GetDynamicVBO();
  DynamicVBOChunk chunk;
  chunk.record = release.chunkRecord;
  const bool acquired = vbo.GetChunk(release.stride, release.vertexCount, release.indexCount,
                                     static_cast<int>(release.renderMode), chunk);
  auto readInto = [&](void* memory, uint32_t size) {
    if (acquired && memory != nullptr)
      reader.ReadStreamingData(memory, size, 4, kGfxStreamChunkSize);
    else
    {
      m_Scratch.resize(size);
      reader.ReadStreamingData(m_Scratch.data(), size, 4, kGfxStreamChunkSize);
    }
  };
  // The sizes follow from the counts, with two bytes per index: 100 vertices with a stride of 24
  // take 2400 bytes, and 6 indices take 12. The index block is present only when the index count
  // is not 0, and it comes after the vertices.
  readInto(chunk.vertices, release.vertexCount * release.stride);
  if (release.indexCount != 0)
    readInto(chunk.indices, release.indexCount * 2);
  if (acquired)
    vbo.ReleaseChunk(chunk, release.vertexCount, release.indexCount);
  reader.ReleaseRead();
}

template <>
void GfxDeviceWorker::Execute<kGfxCmd_DynamicVBODrawChunk>(CrossThreadStreamBuffer& reader)
{
  auto [draw] = ReadGfxCommandItems<kGfxCmd_DynamicVBODrawChunk>(reader);
  m_RealDevice->GetDynamicVBO().DrawChunk(draw.chunk, draw.bindings, draw.declaration->real, draw.stride,
                                         draw.firstVertex, draw.vertexCount, draw.firstIndex, draw.indexCount);
  reader.ReleaseRead();
}

template <>
void GfxDeviceWorker::Execute<kGfxCmd_DynamicVBOFrameHook>(CrossThreadStreamBuffer&)
{
  m_RealDevice->DynamicVBOFrameHook();
}

// --- Display lists, plug-ins and displays ----------------------------------------------

template <>
void GfxDeviceWorker::Execute<kGfxCmd_CallDisplayList>(CrossThreadStreamBuffer& reader)
{
  // The number of values per kind comes from the list's own patches and is not stored in the
  // stream, so the sender must write values for exactly those patches, in order of kind. A kind
  // with 3 patches of 64 bytes takes 192 bytes, and a kind without patches takes none. The command
  // carries one list reference, which PushDisplayList takes over.
  auto [list] = ReadGfxCommandItems<kGfxCmd_CallDisplayList>(reader);
  // The values this call computed go into the bytes just before they run.
  for (int kind = 0; kind < kDisplayListPatchKinds; ++kind)
    if (const size_t count = GetDisplayListPatches(list->GetPatches(), kind).size(); count != 0)
      list->WritePatchValues(kind, static_cast<const uint8_t*>(reader.GetReadPointer(
                                       uint32_t(count) * kDisplayListPatchSizes[kind], 4)));
  // Comes after the patching, because from here on the list's bytes may be read. The list does not
  // play inside this handler: the push switches m_CurrentReader, and the loop that called
  // RunCommand takes the list's first command next.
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
  // Leaves one level: the list's reference is dropped and the reader of the level below takes
  // over. Going from depth 2 to 1 resumes m_ListReaders[0], and going from 1 to 0 resumes the main
  // stream. The release may free the list and its bytes, which is why the reader that used them is
  // set up anew by the next push.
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

// --- Further textures, surfaces, immediate mode, compute and the rest ----------------

namespace
{
// Signed values travel as unsigned words, and the cast restores them: 0xFFFFFFFF becomes -1.
int AsInt(uint32_t value) { return static_cast<int>(value); }
// Here a null record stays a null surface, unlike in SetRenderTargets, where it selects the back
// buffer. A record that is present must already have been filled by its create command if a real
// surface is expected.
RenderSurfaceHandle RealSurface(const ThreadedRenderSurface* record)
{
  return record != nullptr ? record->real : nullptr;
}
} // namespace

template <>
void GfxDeviceWorker::Execute<kGfxCmd_SetTextures>(CrossThreadStreamBuffer& reader)
{
  auto [stage, count] = ReadGfxCommandItems<kGfxCmd_SetTextures>(reader);
  const GfxTextureBinding* bindings = ReadGfxArray<GfxTextureBinding>(reader, count);
  m_RealDevice->SetTextures(static_cast<ShaderStage>(stage), std::max(count, 0), bindings);
}

template <>
void GfxDeviceWorker::Execute<kGfxCmd_SetTextureParams>(CrossThreadStreamBuffer& reader)
{
  auto [p] = ReadGfxCommandItems<kGfxCmd_SetTextureParams>(reader);
  m_RealDevice->SetTextureParams(p.texture, AsInt(p.dimension), AsInt(p.filter), AsInt(p.wrap), AsInt(p.anisoLevel),
                                 p.hasMipMaps.value != 0, AsInt(p.colorSpace), p.mipBias);
}

template <>
void GfxDeviceWorker::Execute<kGfxCmd_RegisterNativeTexture>(CrossThreadStreamBuffer& reader)
{
  auto [record] = ReadGfxCommandItems<kGfxCmd_RegisterNativeTexture>(reader);
  m_RealDevice->RegisterNativeTexture(record.texture, static_cast<intptr_t>(record.nativeTexture));
}

template <>
void GfxDeviceWorker::Execute<kGfxCmd_UnregisterNativeTexture>(CrossThreadStreamBuffer& reader)
{
  auto [texture] = ReadGfxCommandItems<kGfxCmd_UnregisterNativeTexture>(reader);
  m_RealDevice->UnregisterNativeTexture(texture);
}

template <>
void GfxDeviceWorker::Execute<kGfxCmd_UploadTextureSubData2D>(CrossThreadStreamBuffer& reader)
{
  auto [u] = ReadGfxCommandItems<kGfxCmd_UploadTextureSubData2D>(reader);
  // The false here rules out the by-pointer form: the bytes are in the stream itself, so the
  // sender may reuse its own memory after writing them.
  const void* data = ReadBufferData(reader, u.dataSize, false);
  m_RealDevice->UploadTextureSubData2D(u.texture, static_cast<const uint8_t*>(data), u.dataSize, AsInt(u.mip),
                                       AsInt(u.x), AsInt(u.y), AsInt(u.width), AsInt(u.height), AsInt(u.format),
                                       AsInt(u.colorSpace));
  reader.ReleaseRead();
  ReleaseScratch();
}

template <>
void GfxDeviceWorker::Execute<kGfxCmd_UploadTextureCube>(CrossThreadStreamBuffer& reader)
{
  auto [u] = ReadGfxCommandItems<kGfxCmd_UploadTextureCube>(reader);
  const void* data = ReadBufferData(reader, u.dataSize, (u.uploadFlags & 1) != 0);
  m_RealDevice->UploadTextureCube(u.texture, static_cast<const uint8_t*>(data), u.dataSize, u.faceDataSize,
                                  AsInt(u.width), AsInt(u.format), AsInt(u.mipCount), u.uploadFlags,
                                  AsInt(u.colorSpace));
  reader.ReleaseRead();
  ReleaseScratch();
}

template <>
void GfxDeviceWorker::Execute<kGfxCmd_UploadTexture3D>(CrossThreadStreamBuffer& reader)
{
  auto [u] = ReadGfxCommandItems<kGfxCmd_UploadTexture3D>(reader);
  const void* data = ReadBufferData(reader, u.dataSize, (u.uploadFlags & 1) != 0);
  m_RealDevice->UploadTexture3D(u.texture, static_cast<const uint8_t*>(data), u.dataSize, AsInt(u.width),
                                AsInt(u.height), AsInt(u.depth), AsInt(u.format), AsInt(u.mipCount), u.uploadFlags);
  reader.ReleaseRead();
  ReleaseScratch();
}

// The result is written through the sender's pointer before the reply, and the sender has to keep
// that variable alive until then.
template <>
void GfxDeviceWorker::Execute<kGfxCmd_CreateSparseTexture>(CrossThreadStreamBuffer& reader)
{
  auto [c] = ReadGfxCommandItems<kGfxCmd_CreateSparseTexture>(reader);
  *c.result = m_RealDevice->CreateSparseTexture(c.texture, AsInt(c.width), AsInt(c.height), AsInt(c.format),
                                                AsInt(c.mipCount), AsInt(c.colorSpace));
  reader.ReleaseRead();
  Reply();
}

template <>
void GfxDeviceWorker::Execute<kGfxCmd_DestroySubProgram>(CrossThreadStreamBuffer& reader)
{
  auto [subProgram] = ReadGfxCommandItems<kGfxCmd_DestroySubProgram>(reader);
  m_RealDevice->DestroySubProgram(subProgram);
}

template <>
void GfxDeviceWorker::Execute<kGfxCmd_RegisterConstantBuffer>(CrossThreadStreamBuffer& reader)
{
  auto [name, size] = ReadGfxCommandItems<kGfxCmd_RegisterConstantBuffer>(reader);
  m_RealDevice->RegisterConstantBuffer(AsInt(name), AsInt(size));
}

template <>
void GfxDeviceWorker::Execute<kGfxCmd_AddBatchStats>(CrossThreadStreamBuffer& reader)
{
  auto [primitives, vertices, objects] = ReadGfxCommandItems<kGfxCmd_AddBatchStats>(reader);
  m_RealDevice->AddBatchStats(AsInt(primitives), AsInt(vertices), AsInt(objects));
}

template <>
void GfxDeviceWorker::Execute<kGfxCmd_AddBatchStats2>(CrossThreadStreamBuffer& reader)
{
  auto [primitives, vertices, objects] = ReadGfxCommandItems<kGfxCmd_AddBatchStats2>(reader);
  m_RealDevice->AddBatchStats2(AsInt(primitives), AsInt(vertices), AsInt(objects));
}

template <>
void GfxDeviceWorker::Execute<kGfxCmd_CountSetPassCall>(CrossThreadStreamBuffer&)
{
  m_RealDevice->CountSetPassCall();
}

template <>
void GfxDeviceWorker::Execute<kGfxCmd_CreateRenderColorSurface>(CrossThreadStreamBuffer& reader)
{
  auto [record, c] = ReadGfxCommandItems<kGfxCmd_CreateRenderColorSurface>(reader);
  record->real = m_RealDevice->CreateRenderColorSurface(c.texture, AsInt(c.width), AsInt(c.height), AsInt(c.samples),
                                                        AsInt(c.depth), AsInt(c.dimension), AsInt(c.format), c.flags);
}

template <>
void GfxDeviceWorker::Execute<kGfxCmd_CreateRenderDepthSurface>(CrossThreadStreamBuffer& reader)
{
  auto [record, c] = ReadGfxCommandItems<kGfxCmd_CreateRenderDepthSurface>(reader);
  record->real = m_RealDevice->CreateRenderDepthSurface(c.texture, AsInt(c.width), AsInt(c.height), AsInt(c.samples),
                                                        AsInt(c.dimension), AsInt(c.depthFormat), c.flags);
}

// The record is deleted after the real surface has been destroyed, as its handle is needed for
// that call. As with buffer proxies, later commands must not refer to the record again.
// DeallocRenderSurface ends a record in the same way.
template <>
void GfxDeviceWorker::Execute<kGfxCmd_DestroyRenderSurface>(CrossThreadStreamBuffer& reader)
{
  auto [record] = ReadGfxCommandItems<kGfxCmd_DestroyRenderSurface>(reader);
  RenderSurfaceHandle surface = record->real;
  m_RealDevice->DestroyRenderSurface(surface);
  delete record;
}

template <>
void GfxDeviceWorker::Execute<kGfxCmd_DiscardContents>(CrossThreadStreamBuffer& reader)
{
  auto [record] = ReadGfxCommandItems<kGfxCmd_DiscardContents>(reader);
  RenderSurfaceHandle surface = record->real;
  m_RealDevice->DiscardContents(surface);
}

template <>
void GfxDeviceWorker::Execute<kGfxCmd_AllocRenderSurface>(CrossThreadStreamBuffer& reader)
{
  auto [record, isColor] = ReadGfxCommandItems<kGfxCmd_AllocRenderSurface>(reader);
  record->real = m_RealDevice->AllocRenderSurface(isColor.value != 0);
}

// Both records must exist and have their real surfaces by now, since neither pointer is checked. A
// destination made by AllocRenderSurface gets its surface from that command, which therefore has
// to come first.
template <>
void GfxDeviceWorker::Execute<kGfxCmd_CopyRenderSurfaceDesc>(CrossThreadStreamBuffer& reader)
{
  auto [destination, source] = ReadGfxCommandItems<kGfxCmd_CopyRenderSurfaceDesc>(reader);
  m_RealDevice->CopyRenderSurfaceDesc(destination->real, source->real);
}

template <>
void GfxDeviceWorker::Execute<kGfxCmd_DeallocRenderSurface>(CrossThreadStreamBuffer& reader)
{
  auto [record] = ReadGfxCommandItems<kGfxCmd_DeallocRenderSurface>(reader);
  m_RealDevice->DeallocRenderSurface(record->real);
  delete record;
}

template <>
void GfxDeviceWorker::Execute<kGfxCmd_ResolveColorSurface>(CrossThreadStreamBuffer& reader)
{
  auto [source, destination] = ReadGfxCommandItems<kGfxCmd_ResolveColorSurface>(reader);
  m_RealDevice->ResolveColorSurface(RealSurface(source), RealSurface(destination));
}

template <>
void GfxDeviceWorker::Execute<kGfxCmd_ResolveDepthIntoTexture>(CrossThreadStreamBuffer& reader)
{
  auto [pair] = ReadGfxCommandItems<kGfxCmd_ResolveDepthIntoTexture>(reader);
  m_RealDevice->ResolveDepthIntoTexture(RealSurface(pair.color), RealSurface(pair.depth));
}

template <>
void GfxDeviceWorker::Execute<kGfxCmd_RenderTextureCreatedHint>(CrossThreadStreamBuffer& reader)
{
  auto [h] = ReadGfxCommandItems<kGfxCmd_RenderTextureCreatedHint>(reader);
  m_RealDevice->RenderTextureCreatedHint(RealSurface(h.surface), AsInt(h.hint), AsInt(h.extra));
}

template <>
void GfxDeviceWorker::Execute<kGfxCmd_GrabIntoRenderTexture>(CrossThreadStreamBuffer& reader)
{
  auto [g] = ReadGfxCommandItems<kGfxCmd_GrabIntoRenderTexture>(reader);
  m_RealDevice->GrabIntoRenderTexture(RealSurface(g.color), RealSurface(g.depth), AsInt(g.x), AsInt(g.y),
                                      AsInt(g.width), AsInt(g.height));
}

// The image and the result belong to the sender, which must leave both alone until the reply. The
// reply is sent only after the pixels and the result have been written.
template <>
void GfxDeviceWorker::Execute<kGfxCmd_ReadbackTexture>(CrossThreadStreamBuffer& reader)
{
  auto [r] = ReadGfxCommandItems<kGfxCmd_ReadbackTexture>(reader);
  *r.result = m_RealDevice->ReadbackTexture(*r.image, AsInt(r.left), AsInt(r.bottom), AsInt(r.width),
                                            AsInt(r.height), AsInt(r.destX), AsInt(r.destY));
  Reply();
}

template <>
void GfxDeviceWorker::Execute<kGfxCmd_ReinitBackBuffer>(CrossThreadStreamBuffer& reader)
{
  auto [contextKey] = ReadGfxCommandItems<kGfxCmd_ReinitBackBuffer>(reader);
  m_RealDevice->ReinitBackBuffer(contextKey);
  Reply();
}

template <>
void GfxDeviceWorker::Execute<kGfxCmd_ImmediateBegin>(CrossThreadStreamBuffer& reader)
{
  auto [begin] = ReadGfxCommandItems<kGfxCmd_ImmediateBegin>(reader);
  // The bindings follow in the stream only if bit 0 of hasBindings is set; otherwise the device
  // gets a null pointer and not the default-built bindings. The pointer refers to this local
  // object and is valid for the call alone.
  VertexChannelBindings bindings;
  if (begin.hasBindings & 1)
    bindings = reader.ReadValue<VertexChannelBindings>();
  m_RealDevice->ImmediateBegin(AsInt(begin.shape), (begin.hasBindings & 1) ? &bindings : nullptr);
}

template <>
void GfxDeviceWorker::Execute<kGfxCmd_ImmediateVertex>(CrossThreadStreamBuffer& reader)
{
  auto [x, y, z] = ReadGfxCommandItems<kGfxCmd_ImmediateVertex>(reader);
  m_RealDevice->ImmediateVertex(x, y, z);
}

template <>
void GfxDeviceWorker::Execute<kGfxCmd_ImmediateNormal>(CrossThreadStreamBuffer& reader)
{
  auto [x, y, z] = ReadGfxCommandItems<kGfxCmd_ImmediateNormal>(reader);
  m_RealDevice->ImmediateNormal(x, y, z);
}

template <>
void GfxDeviceWorker::Execute<kGfxCmd_ImmediateColor>(CrossThreadStreamBuffer& reader)
{
  auto [r, g, b, a] = ReadGfxCommandItems<kGfxCmd_ImmediateColor>(reader);
  m_RealDevice->ImmediateColor(r, g, b, a);
}

template <>
void GfxDeviceWorker::Execute<kGfxCmd_ImmediateTexCoordAll>(CrossThreadStreamBuffer& reader)
{
  auto [x, y, z] = ReadGfxCommandItems<kGfxCmd_ImmediateTexCoordAll>(reader);
  m_RealDevice->ImmediateTexCoordAll(x, y, z);
}

template <>
void GfxDeviceWorker::Execute<kGfxCmd_ImmediateTexCoord>(CrossThreadStreamBuffer& reader)
{
  auto [unit, x, y, z] = ReadGfxCommandItems<kGfxCmd_ImmediateTexCoord>(reader);
  m_RealDevice->ImmediateTexCoord(AsInt(unit), x, y, z);
}

template <>
void GfxDeviceWorker::Execute<kGfxCmd_ImmediateEnd>(CrossThreadStreamBuffer&)
{
  m_RealDevice->ImmediateEnd();
}

// The data always comes through m_Scratch, as there is no by-pointer or in-place form for this
// command. The scratch memory is kept afterwards, so repeated updates of similar size do not
// allocate again.
template <>
void GfxDeviceWorker::Execute<kGfxCmd_SetComputeBufferData>(CrossThreadStreamBuffer& reader)
{
  auto [buffer, size] = ReadGfxCommandItems<kGfxCmd_SetComputeBufferData>(reader);
  m_Scratch.resize(size);
  reader.ReadStreamingData(m_Scratch.data(), static_cast<uint32_t>(size), 4, kGfxStreamChunkSize);
  m_RealDevice->SetComputeBufferData(buffer, m_Scratch.data(), size);
}

// The device writes directly into the sender's destination, which has to be large enough for size
// bytes and stay valid until the reply.
template <>
void GfxDeviceWorker::Execute<kGfxCmd_GetComputeBufferData>(CrossThreadStreamBuffer& reader)
{
  auto [buffer, size, destination] = ReadGfxCommandItems<kGfxCmd_GetComputeBufferData>(reader);
  m_RealDevice->GetComputeBufferData(buffer, destination, size);
  reader.ReleaseRead();
  Reply();
}

template <>
void GfxDeviceWorker::Execute<kGfxCmd_CopyComputeBufferCount>(CrossThreadStreamBuffer& reader)
{
  auto [source, destination, offset] = ReadGfxCommandItems<kGfxCmd_CopyComputeBufferCount>(reader);
  m_RealDevice->CopyComputeBufferCount(source, destination, offset);
}

template <>
void GfxDeviceWorker::Execute<kGfxCmd_SetRandomWriteTargetTexture>(CrossThreadStreamBuffer& reader)
{
  auto [index, texture] = ReadGfxCommandItems<kGfxCmd_SetRandomWriteTargetTexture>(reader);
  m_RealDevice->SetRandomWriteTargetTexture(AsInt(index), texture);
}

template <>
void GfxDeviceWorker::Execute<kGfxCmd_SetRandomWriteTargetBuffer>(CrossThreadStreamBuffer& reader)
{
  auto [index, buffer] = ReadGfxCommandItems<kGfxCmd_SetRandomWriteTargetBuffer>(reader);
  m_RealDevice->SetRandomWriteTargetBuffer(AsInt(index), buffer);
}

template <>
void GfxDeviceWorker::Execute<kGfxCmd_ClearRandomWriteTargets>(CrossThreadStreamBuffer&)
{
  m_RealDevice->ClearRandomWriteTargets();
}

// The buffer ID is chosen by the sender and passed in, not returned, so no reply is needed and
// commands that use the ID can be queued right behind this one.
template <>
void GfxDeviceWorker::Execute<kGfxCmd_CreateComputeBuffer>(CrossThreadStreamBuffer& reader)
{
  auto [buffer, count, stride, flags] = ReadGfxCommandItems<kGfxCmd_CreateComputeBuffer>(reader);
  m_RealDevice->CreateComputeBuffer(buffer, count, stride, flags);
}

template <>
void GfxDeviceWorker::Execute<kGfxCmd_DestroyComputeBuffer>(CrossThreadStreamBuffer& reader)
{
  auto [buffer] = ReadGfxCommandItems<kGfxCmd_DestroyComputeBuffer>(reader);
  m_RealDevice->DestroyComputeBuffer(buffer);
}

template <>
void GfxDeviceWorker::Execute<kGfxCmd_DrawNullGeometry>(CrossThreadStreamBuffer& reader)
{
  auto [topology, vertexCount, instanceCount] = ReadGfxCommandItems<kGfxCmd_DrawNullGeometry>(reader);
  m_RealDevice->DrawNullGeometry(AsInt(topology), AsInt(vertexCount), AsInt(instanceCount));
}

template <>
void GfxDeviceWorker::Execute<kGfxCmd_DrawNullGeometryIndirect>(CrossThreadStreamBuffer& reader)
{
  auto [topology, buffer, offset] = ReadGfxCommandItems<kGfxCmd_DrawNullGeometryIndirect>(reader);
  m_RealDevice->DrawNullGeometryIndirect(AsInt(topology), buffer, offset);
}

template <>
void GfxDeviceWorker::Execute<kGfxCmd_SetStereoTarget>(CrossThreadStreamBuffer& reader)
{
  auto [eye] = ReadGfxCommandItems<kGfxCmd_SetStereoTarget>(reader);
  m_RealDevice->SetStereoTarget(AsInt(eye));
}

template <>
void GfxDeviceWorker::Execute<kGfxCmd_VRDeviceRelayA>(CrossThreadStreamBuffer& reader)
{
  auto [value] = ReadGfxCommandItems<kGfxCmd_VRDeviceRelayA>(reader);
  m_RealDevice->VRDeviceRelayA(AsInt(value));
}

template <>
void GfxDeviceWorker::Execute<kGfxCmd_VRDeviceRelayB>(CrossThreadStreamBuffer& reader)
{
  auto [value] = ReadGfxCommandItems<kGfxCmd_VRDeviceRelayB>(reader);
  m_RealDevice->VRDeviceRelayB(AsInt(value));
}

template <>
void GfxDeviceWorker::Execute<kGfxCmd_VRDeviceRelayC>(CrossThreadStreamBuffer& reader)
{
  auto [value] = ReadGfxCommandItems<kGfxCmd_VRDeviceRelayC>(reader);
  m_RealDevice->VRDeviceRelayC(AsInt(value));
}

// The name is sent as an array of length characters right after the command. The device gets the
// real object, so the command that created it must have run first.
template <>
void GfxDeviceWorker::Execute<kGfxCmd_SetRenderSurfaceName>(CrossThreadStreamBuffer& reader)
{
  auto [named] = ReadGfxCommandItems<kGfxCmd_SetRenderSurfaceName>(reader);
  m_RealDevice->SetRenderSurfaceName(named.object->real, ReadGfxArray<char>(reader, named.length));
}

template <>
void GfxDeviceWorker::Execute<kGfxCmd_SetIndexBufferName>(CrossThreadStreamBuffer& reader)
{
  auto [named] = ReadGfxCommandItems<kGfxCmd_SetIndexBufferName>(reader);
  m_RealDevice->SetIndexBufferName(named.object->real, ReadGfxArray<char>(reader, named.length));
}

template <>
void GfxDeviceWorker::Execute<kGfxCmd_SetVertexBufferName>(CrossThreadStreamBuffer& reader)
{
  auto [named] = ReadGfxCommandItems<kGfxCmd_SetVertexBufferName>(reader);
  m_RealDevice->SetVertexBufferName(named.object->real, ReadGfxArray<char>(reader, named.length));
}

// Unlike the other naming commands, this one passes the object on as it is, without looking up a
// real field.
template <>
void GfxDeviceWorker::Execute<kGfxCmd_SetGpuProgramName>(CrossThreadStreamBuffer& reader)
{
  auto [named] = ReadGfxCommandItems<kGfxCmd_SetGpuProgramName>(reader);
  m_RealDevice->SetGpuProgramName(named.object, ReadGfxArray<char>(reader, named.length));
}

// --- Geometry jobs and dynamic batching ----------------------------------------------

template <>
void GfxDeviceWorker::Execute<kGfxCmd_WaitForAllGeometryJobs>(CrossThreadStreamBuffer&)
{
  m_GeometryJobs.WaitAll(*m_RealDevice);
}

template <>
void GfxDeviceWorker::Execute<kGfxCmd_WaitForGeometryJob>(CrossThreadStreamBuffer& reader)
{
  auto [index] = ReadGfxCommandItems<kGfxCmd_WaitForGeometryJob>(reader);
  m_GeometryJobs.Wait(*m_RealDevice, index);
}

// Scheduling and waiting share m_GeometryJobs, so a wait command has to come after the schedule
// command it refers to. The job array follows the header in the stream.
template <>
void GfxDeviceWorker::Execute<kGfxCmd_ScheduleGeometryJobs>(CrossThreadStreamBuffer& reader)
{
  auto [function, count] = ReadGfxCommandItems<kGfxCmd_ScheduleGeometryJobs>(reader);
  const GeometryJobData* jobs = ReadGfxArray<GeometryJobData>(reader, count);
  m_GeometryJobs.Schedule(*m_RealDevice, function, jobs, count);
}

template <>
void GfxDeviceWorker::Execute<kGfxCmd_ScheduleDynamicVBOGeometryJobs>(CrossThreadStreamBuffer& reader)
{
  auto [function, count] = ReadGfxCommandItems<kGfxCmd_ScheduleDynamicVBOGeometryJobs>(reader);
  const GeometryJobData* jobs = ReadGfxArray<GeometryJobData>(reader, count);
  // The topology and the chunk are always present after the job array, even when the sender had no
  // chunk. They must be read in this order; a chunk with record 0 is read as well but passed on as
  // null.
  const uint32_t topology = reader.ReadValue<uint32_t>();
  DynamicVBOChunk chunk = reader.ReadValue<DynamicVBOChunk>();
  // A chunk without a record: the caller gave none (the device logs it).
  m_GeometryJobs.ScheduleDynamicVBO(*m_RealDevice, function, jobs, count, AsInt(topology),
                                    chunk.record != 0 ? &chunk : nullptr, true);
}

// The declaration may be null here and is then passed as null, in contrast to DrawBuffers, which
// needs one.
template <>
void GfxDeviceWorker::Execute<kGfxCmd_BeginDynamicBatching>(CrossThreadStreamBuffer& reader)
{
  auto [b] = ReadGfxCommandItems<kGfxCmd_BeginDynamicBatching>(reader);
  m_RealDevice->BeginDynamicBatching(b.bindings, b.channelMask, b.stride,
                                     b.declaration != nullptr ? b.declaration->real : nullptr, b.vertexCount,
                                     b.indexCount, AsInt(b.topology));
}

template <>
void GfxDeviceWorker::Execute<kGfxCmd_DynamicBatchMesh>(CrossThreadStreamBuffer& reader)
{
  auto [m] = ReadGfxCommandItems<kGfxCmd_DynamicBatchMesh>(reader);
  m_RealDevice->DynamicBatchMesh(m.matrix, m.layout, m.firstVertex, m.vertexCount, m.indices, m.indexCount,
                                 m.transformFlags);
}

template <>
void GfxDeviceWorker::Execute<kGfxCmd_DynamicBatchBillboards>(CrossThreadStreamBuffer& reader)
{
  auto [imageCount] = ReadGfxCommandItems<kGfxCmd_DynamicBatchBillboards>(reader);
  const GfxBillboardImage* images = ReadGfxArray<GfxBillboardImage>(reader, imageCount);
  // The stream holds the images, the word count, the words and then the two totals. The order of
  // these reads is therefore fixed, and the totals can be reached only after the words have been
  // consumed.
  const uint64_t wordCount = reader.ReadValue<uint64_t>();
  const uint32_t* words = ReadGfxArray<uint32_t>(reader, static_cast<int32_t>(wordCount));
  const uint64_t vertexCount = reader.ReadValue<uint64_t>();
  const uint64_t indexCount = reader.ReadValue<uint64_t>();
  m_RealDevice->DynamicBatchBillboards(images, std::max(imageCount, 0), words, static_cast<int>(wordCount),
                                       vertexCount, indexCount);
}

template <>
void GfxDeviceWorker::Execute<kGfxCmd_DynamicBatchSprite>(CrossThreadStreamBuffer& reader)
{
  auto [s] = ReadGfxCommandItems<kGfxCmd_DynamicBatchSprite>(reader);
  m_RealDevice->DynamicBatchSprite(&s.matrix, s.vertices, s.vertexCount, s.indices, s.indexCount, s.color);
}

template <>
void GfxDeviceWorker::Execute<kGfxCmd_EndDynamicBatching>(CrossThreadStreamBuffer& reader)
{
  auto [transformType] = ReadGfxCommandItems<kGfxCmd_EndDynamicBatching>(reader);
  m_RealDevice->EndDynamicBatching(AsInt(transformType));
}

// --- Shared data and skinning ---------------------------------------------------------

namespace
{
// The command carries one reference for the worker to drop.
void DropSharedReference(GfxThreadSharedObject* shared)
{
  // Null is accepted and does nothing, so a command may be sent without an object.
  if (shared != nullptr)
    shared->Release();
}
} // namespace

// Commands run in stream order, so whatever an earlier command read from the shared data has been
// read before this reference is dropped. The sender must have taken that reference for the command
// and may not drop it itself.
template <>
void GfxDeviceWorker::Execute<kGfxCmd_ReleaseSharedMeshData>(CrossThreadStreamBuffer& reader)
{
  DropSharedReference(std::get<0>(ReadGfxCommandItems<kGfxCmd_ReleaseSharedMeshData>(reader)));
}

template <>
void GfxDeviceWorker::Execute<kGfxCmd_ReleaseSharedTextureData>(CrossThreadStreamBuffer& reader)
{
  DropSharedReference(std::get<0>(ReadGfxCommandItems<kGfxCmd_ReleaseSharedTextureData>(reader)));
}

template <>
void GfxDeviceWorker::Execute<kGfxCmd_ReleaseAsyncCommandArg>(CrossThreadStreamBuffer& reader)
{
  DropSharedReference(std::get<0>(ReadGfxCommandItems<kGfxCmd_ReleaseAsyncCommandArg>(reader)));
}

template <>
void GfxDeviceWorker::Execute<kGfxCmd_CreateGPUSkinPoseBuffer>(CrossThreadStreamBuffer& reader)
{
  auto [proxy] = ReadGfxCommandItems<kGfxCmd_CreateGPUSkinPoseBuffer>(reader);
  proxy->real = m_RealDevice->CreateGPUSkinPoseBuffer();
}

// The real buffer may be missing, and then there is nothing for the device to delete, but the
// proxy is still freed here.
template <>
void GfxDeviceWorker::Execute<kGfxCmd_DeleteGPUSkinPoseBuffer>(CrossThreadStreamBuffer& reader)
{
  auto [proxy] = ReadGfxCommandItems<kGfxCmd_DeleteGPUSkinPoseBuffer>(reader);
  if (proxy->real != nullptr)
    m_RealDevice->DeleteGPUSkinPoseBuffer(proxy->real);
  delete proxy;
}

template <>
void GfxDeviceWorker::Execute<kGfxCmd_UpdateSkinPoseBuffer>(CrossThreadStreamBuffer& reader)
{
  auto [proxy, boneCount] = ReadGfxCommandItems<kGfxCmd_UpdateSkinPoseBuffer>(reader);
  // The size of the block is not sent but worked out from the bone count: with 64-byte matrices,
  // 30 bones take 1920 bytes. A negative count gives a size of 0 instead of wrapping to a huge
  // one.
  const uint32_t size = static_cast<uint32_t>(std::max(boneCount, 0)) * sizeof(Matrix4x4f);
  const void* bones = ReadBufferData(reader, size, false);
  m_RealDevice->UpdateSkinPoseBuffer(proxy->real, static_cast<const Matrix4x4f*>(bones), boneCount);
}

template <>
void GfxDeviceWorker::Execute<kGfxCmd_SkinOnGPU>(CrossThreadStreamBuffer& reader)
{
  auto [s] = ReadGfxCommandItems<kGfxCmd_SkinOnGPU>(reader);
  // The command names proxies while the device needs real buffers, so each one is translated and a
  // missing proxy becomes null. The source structure is built anew for the same reason, since the
  // one in the command holds a proxy.
  auto real = [](ThreadedVertexBuffer* proxy) -> VertexBuffer* { return proxy != nullptr ? proxy->real : nullptr; };
  m_RealDevice->SkinOnGPU(GfxSkinSource{real(s.source.vertices)}, real(s.secondSource),
                          s.poses != nullptr ? s.poses->real : nullptr, real(s.destination), AsInt(s.vertexCount),
                          AsInt(s.bonesPerVertex), s.channelMask, s.flush.value != 0);
}

// --- Compute programs, constant buffers and resources ----------------------------------

template <>
void GfxDeviceWorker::Execute<kGfxCmd_CreateComputeProgram>(CrossThreadStreamBuffer& reader)
{
  auto [cell, size] = ReadGfxCommandItems<kGfxCmd_CreateComputeProgram>(reader);
  m_Scratch.resize(size);
  reader.ReadStreamingData(m_Scratch.data(), static_cast<uint32_t>(size), 4, kGfxStreamChunkSize);
  cell->real = m_RealDevice->CreateComputeProgram(m_Scratch.data(), size);
}

template <>
void GfxDeviceWorker::Execute<kGfxCmd_DestroyComputeProgram>(CrossThreadStreamBuffer& reader)
{
  auto [cell] = ReadGfxCommandItems<kGfxCmd_DestroyComputeProgram>(reader);
  m_RealDevice->DestroyComputeProgram(cell->real);
  delete cell;
}

template <>
void GfxDeviceWorker::Execute<kGfxCmd_CreateComputeConstantBuffers>(CrossThreadStreamBuffer& reader)
{
  auto [count] = ReadGfxCommandItems<kGfxCmd_CreateComputeConstantBuffers>(reader);
  ComputeConstantBufferRecord* const* records = ReadGfxArray<ComputeConstantBufferRecord*>(reader, count);
  const unsigned n = static_cast<unsigned>(std::clamp(count, 0, kMaxComputeConstantBuffers));
  uint32_t sizes[kMaxComputeConstantBuffers] = {};
  ComputeConstantBufferHandle handles[kMaxComputeConstantBuffers] = {};
  for (unsigned i = 0; i < n; ++i)
    sizes[i] = records[i]->size;
  m_RealDevice->CreateComputeConstantBuffers(n, sizes, handles);
  for (unsigned i = 0; i < n; ++i)
    records[i]->real = handles[i];
}

template <>
void GfxDeviceWorker::Execute<kGfxCmd_DestroyComputeConstantBuffers>(CrossThreadStreamBuffer& reader)
{
  auto [count] = ReadGfxCommandItems<kGfxCmd_DestroyComputeConstantBuffers>(reader);
  ComputeConstantBufferRecord* const* records = ReadGfxArray<ComputeConstantBufferRecord*>(reader, count);
  const unsigned n = static_cast<unsigned>(std::clamp(count, 0, kMaxComputeConstantBuffers));
  ComputeConstantBufferHandle handles[kMaxComputeConstantBuffers] = {};
  for (unsigned i = 0; i < n; ++i)
  {
    handles[i] = records[i] != nullptr ? records[i]->real : nullptr;
    delete records[i];
  }
  m_RealDevice->DestroyComputeConstantBuffers(n, handles);
}

template <>
void GfxDeviceWorker::Execute<kGfxCmd_UpdateComputeConstantBuffers>(CrossThreadStreamBuffer& reader)
{
  auto [count, dirtyMask] = ReadGfxCommandItems<kGfxCmd_UpdateComputeConstantBuffers>(reader);
  const unsigned n = std::min<unsigned>(count, kMaxComputeConstantBuffers);
  const GfxCmdComputeConstantBufferUpdate* updates =
      ReadGfxArray<GfxCmdComputeConstantBufferUpdate>(reader, static_cast<int32_t>(count));
  ComputeConstantBufferHandle handles[kMaxComputeConstantBuffers] = {};
  uint32_t sizes[kMaxComputeConstantBuffers] = {}, offsets[kMaxComputeConstantBuffers] = {};
  int bindPoints[kMaxComputeConstantBuffers] = {};
  for (unsigned i = 0; i < n; ++i)
  {
    handles[i] = updates[i].record != nullptr ? updates[i].record->real : nullptr;
    sizes[i] = updates[i].size;
    offsets[i] = updates[i].offset;
    bindPoints[i] = updates[i].bindPoint;
  }
  const uint64_t size = reader.ReadValue<uint64_t>();
  m_Scratch.resize(size);
  reader.ReadStreamingData(m_Scratch.data(), static_cast<uint32_t>(size), 4, kGfxStreamChunkSize);
  m_RealDevice->UpdateComputeConstantBuffers(n, handles, dirtyMask, m_Scratch.data(), sizes, offsets, bindPoints);
  // A buffer the GPU was still reading has been replaced.
  for (unsigned i = 0; i < n; ++i)
    if (updates[i].record != nullptr)
      updates[i].record->real = handles[i];
}

template <>
void GfxDeviceWorker::Execute<kGfxCmd_ReservedComputeHook>(CrossThreadStreamBuffer& reader)
{
  auto [cell] = ReadGfxCommandItems<kGfxCmd_ReservedComputeHook>(reader);
  m_RealDevice->ReservedComputeHook(cell->real);
}

template <>
void GfxDeviceWorker::Execute<kGfxCmd_UpdateComputeResources>(CrossThreadStreamBuffer& reader)
{
  const auto readList = [&](auto* type) {
    using Entry = std::remove_pointer_t<decltype(type)>;
    const uint32_t count = reader.ReadValue<uint32_t>();
    const Entry* entries = ReadGfxArray<Entry>(reader, static_cast<int32_t>(count));
    return std::vector<Entry>(entries, entries + std::min<uint32_t>(count, kMaxComputeResources));
  };
  const auto textures = readList(static_cast<GfxCmdComputeTexture*>(nullptr));
  const auto buffers = readList(static_cast<GfxCmdComputeBuffer*>(nullptr));
  const auto writes = readList(static_cast<GfxCmdComputeRandomWrite*>(nullptr));
  // Regrouped into one list per argument.
  TextureID textureIDs[kMaxComputeResources], writeTextures[kMaxComputeResources];
  int dimensions[kMaxComputeResources], units[kMaxComputeResources], bufferBindings[kMaxComputeResources],
      counterBindings[kMaxComputeResources], writeCounterBindings[kMaxComputeResources];
  uint32_t samplers[kMaxComputeResources], writeBindings[kMaxComputeResources];
  ComputeBufferID bufferIDs[kMaxComputeResources], writeBuffers[kMaxComputeResources];
  for (size_t i = 0; i < textures.size(); ++i)
  {
    textureIDs[i] = textures[i].texture;
    dimensions[i] = textures[i].dimension;
    units[i] = textures[i].unit;
    samplers[i] = textures[i].sampler;
  }
  for (size_t i = 0; i < buffers.size(); ++i)
  {
    bufferIDs[i] = buffers[i].buffer;
    bufferBindings[i] = buffers[i].binding;
    counterBindings[i] = buffers[i].counterBinding;
  }
  for (size_t i = 0; i < writes.size(); ++i)
  {
    writeBuffers[i] = writes[i].buffer;
    writeTextures[i] = writes[i].texture;
    writeBindings[i] = writes[i].binding;
    writeCounterBindings[i] = writes[i].counterBinding;
  }
  m_RealDevice->UpdateComputeResources(unsigned(textures.size()), textureIDs, dimensions, units, samplers,
                                       unsigned(buffers.size()), bufferIDs, bufferBindings, counterBindings,
                                       unsigned(writes.size()), writeBuffers, writeTextures, writeBindings,
                                       writeCounterBindings);
}

template <>
void GfxDeviceWorker::Execute<kGfxCmd_DispatchComputeProgram>(CrossThreadStreamBuffer& reader)
{
  auto [cell, x, y, z] = ReadGfxCommandItems<kGfxCmd_DispatchComputeProgram>(reader);
  m_RealDevice->DispatchComputeProgram(cell->real, x, y, z);
}

template <>
void GfxDeviceWorker::Execute<kGfxCmd_InvokePluginCallback>(CrossThreadStreamBuffer& reader)
{
  auto [call] = ReadGfxCommandItems<kGfxCmd_InvokePluginCallback>(reader);
  m_RealDevice->InvokePluginCallback(call.callback, call.userData);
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
  // Every command read hands its ring space back, so a writer waiting for
  // room never waits on commands that were already executed.
  if (&reader == m_MainStream)
    reader.ReleaseRead();
}
