/*
 * Stands between the engine and the real graphics device: a call is either written as a command
 * into a stream for the worker, or forwarded at once. m_Serialize usually decides; it starts equal
 * to m_Threaded, goes false when AcquireThreadContext lends the context to this thread and true
 * when BeginRecording opens a display list. Buffers, surfaces, declarations and state objects are
 * client-side records whose real member names the real device's object, so a handle can be
 * returned before that object exists. Calls that need an answer record a command and wait for it.
 * The main stream and the display list's stream live in two recording contexts, of which
 * m_CurrentContext picks one.
 */
#include "Runtime/GfxDevice/Threaded/GfxDeviceClient.h"

#include <algorithm>

#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/Foundation/Strings/FormatString.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuCaps.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/Threaded/GfxDeviceWorker.h"
#include "Runtime/GfxDevice/Threaded/ThreadedDynamicVBO.h"
#include "Runtime/GfxDevice/ShaderPropertyBlock.h"
#include "Runtime/GfxDevice/ShaderServices.h"

namespace
{
// Built-in matrices the client keeps itself.
constexpr int kBuiltinMatrixView = 0;
constexpr int kBuiltinMatrixViewProjection = 2;

// The cast is unchecked: a surface handed to the client must be one of its own records, not a
// surface of the real device.
ThreadedRenderSurface* AsRecord(RenderSurfaceHandle surface) { return static_cast<ThreadedRenderSurface*>(surface); }
template <class Description>
std::vector<uint8_t> KeyOf(const Description& description)
{
  // The key is the description's raw bytes, so two descriptions match when their bytes do, padding
  // included. A description holding a pointer would be matched by address, not by what it points
  // to.
  const auto* bytes = reinterpret_cast<const uint8_t*>(&description);
  return std::vector<uint8_t>(bytes, bytes + sizeof(Description));
}
} // namespace

// Returns null when the real device cannot be started; otherwise the caller owns the result. With
// kClientDeviceNoWorker the client is returned without a worker or a real device, and no start is
// tried.
GfxDevice* CreateClientGfxDevice(int renderer, uint32_t flags)
{
  // This flag bypasses the client altogether and wins over the other flags.
  if (flags & kClientDeviceNone)
    return CreateGfxDevice(renderer);
  const bool threaded = (flags & kClientDeviceThreaded) != 0;
  ConsolePrintf("GfxDevice: creating device client; threaded=%i\n", threaded ? 1 : 0);
  // The mode is set before the client and the real device are made, so it is already in place
  // during their start-up. The failure path below puts it back to 0.
  SetGfxThreadingMode(threaded ? 1 : 2);
  const bool withoutWorker = (flags & kClientDeviceNoWorker) != 0;
  auto client = std::make_unique<GfxDeviceClient>(threaded, withoutWorker);
  // A thread is started only for a threaded client without kClientDeviceDontStartThread. Threaded
  // but without a thread, the client still records commands, and PlayWithoutThread runs them on
  // this thread.
  if (!withoutWorker && !client->StartRealDevice(renderer, threaded && !(flags & kClientDeviceDontStartThread)))
  {
    SetGfxThreadingMode(0);
    return nullptr;
  }
  return client.release();
}

// --- Lifetime -------------------------------------------------------------------

GfxDeviceClient::GfxDeviceClient(bool threaded, bool withoutWorker)
  : m_Threaded(threaded), m_Serialize(threaded), m_CurrentContext(&m_Contexts[0])
{
  // A direct client does not record on the main stream, so its ring is not created. The list
  // stream below is created in both modes, because display lists can be recorded by either.
  if (threaded)
    m_Contexts[0].stream->Create(CrossThreadStreamBuffer::kModeThreadedRing, kMainStreamSize);
  m_Contexts[1].stream->Create(CrossThreadStreamBuffer::kModeGrowable, 0);
  // Must precede the creation of the worker, which is handed this stream as the one to read.
  m_CurrentStream = m_Contexts[0].stream.get();
  ResetTransforms();
  if (!withoutWorker)
    m_Worker = std::make_unique<GfxDeviceWorker>(GfxDeviceWorker::kDefaultMaxDepth, m_CurrentStream);
  m_BackBufferColorRecord.samples = m_BackBufferDepthRecord.samples = 1;
  m_BackBufferColorRecord.colorSurface = true;
  m_BackBufferColorRecord.backBuffer = m_BackBufferDepthRecord.backBuffer = true;
  m_BackBufferColor = &m_BackBufferColorRecord;
  m_BackBufferDepth = &m_BackBufferDepthRecord;
  // A starting value for a client that has no real device; StartRealDevice replaces it with the
  // device's own.
  m_DeviceValue = 1;
}

// Copies from the real device what the client answers or compares by itself, then runs the hook
// with the context held. On failure m_RealDevice stays null, which the destructor and several
// calls test for.
bool GfxDeviceClient::StartRealDevice(int renderer, bool startThread)
{
  m_RealDevice = m_Worker->Startup(renderer, startThread);
  if (m_RealDevice == nullptr)
    return false;
  m_Renderer = m_RealDevice->GetRenderer();
  m_DeviceValue = m_RealDevice->GetDeviceValue();
  m_FrameContextID = m_RealDevice->GetFrameContextID();
  m_BackBufferColorRecord.real = m_RealDevice->GetBackBufferColorSurface();
  m_BackBufferDepthRecord.real = m_RealDevice->GetBackBufferDepthSurface();
  // In a threaded client this lends the real device to the calling thread, so the hook can be
  // called directly on it; the release hands it back to the worker. In a direct client both calls
  // do nothing.
  AcquireThreadContext();
  m_RealDevice->ReservedThreadableHook();
  ReleaseThreadContext();
  return true;
}

// The order matters: resources are released while the stream and the worker still run, since their
// deletion may be recorded. The quit command comes after those deletions, so it is reached last.
GfxDeviceClient::~GfxDeviceClient()
{
  ReleaseDeviceResources();
  ReleaseDynamicVBO();
  if (m_Threaded && m_RealDevice != nullptr)
    RecordAndWait<kGfxCmd_Quit>();
  // Recorded draws name declarations from this cache by address, so it is cleared after the wait
  // for the quit command and not before.
  m_VertexDeclCache.Clear();
  m_Worker.reset();
}

// The main stream is committed and waited for even while a display list is being recorded, since
// the worker reads the main stream. Without a worker or real device there is nobody to wait for.
void GfxDeviceClient::WaitForWorker()
{
  m_Contexts[0].stream->CommitWrite();
  if (m_Worker == nullptr || m_RealDevice == nullptr)
    return;
  PlayWithoutThread();
  m_Worker->WaitForReply();
}

// Plays the main stream on the calling thread when the worker has no thread of its own. Without
// this, a wait for a reply, a present or a fence would not end, as nothing else would run the
// command that ends it. With a real thread it returns at once.
void GfxDeviceClient::PlayWithoutThread()
{
  if (m_Worker->GetThread() != nullptr)
    return;
  CrossThreadStreamBuffer& main = *m_Contexts[0].stream;
  main.CommitWrite();
  // An equal read and write position is not enough to stop: the worker's depth must be back to 0
  // too. The reader is asked for again at each step because running a command can change which one
  // is current.
  while (m_Worker->GetDepth() > 0 || main.GetReadStreamPosition() != main.GetWriteStreamPosition())
    m_Worker->RunCommand(m_Worker->GetCurrentReader());
}

void GfxDeviceClient::ResetTransforms()
{
  m_WorldMatrix.SetIdentity();
  m_ProjectionMatrix.SetIdentity();
  m_WorldViewMatrix.SetIdentity();
  m_BuiltinParamValues.Matrix(kBuiltinMatrixView).SetIdentity();
  m_BuiltinParamValues.Matrix(kBuiltinMatrixProjection).SetIdentity();
  m_BuiltinParamValues.Matrix(kBuiltinMatrixViewProjection).SetIdentity();
  // Bits 1 and 2 are set here, so the next GetWorldViewMatrix computes its product afresh: 7 & 3
  // is 3, and afterwards 4 is left.
  m_TransformDirty = 7;
}

// --- State -----------------------------------------------------------------------

void GfxDeviceClient::InvalidateState()
{
  // The base class and the client's own matrices are reset right away, while a recorded command
  // resets the real device later. Getters on this thread therefore see the new state before the
  // worker has reached it.
  GfxDevice::InvalidateState();
  ResetTransforms();
  if (m_Serialize)
    Record<kGfxCmd_InvalidateState>();
  else
    m_RealDevice->InvalidateState();
}

// The client keeps its own copy, because the real device may still hold the old value until the
// worker reaches the command.
void GfxDeviceClient::SetDeviceValue(int value)
{
  m_DeviceValue = value;
  if (m_Serialize)
    Record<kGfxCmd_SetDeviceValue>(static_cast<uint32_t>(value));
  else
    m_RealDevice->SetDeviceValue(value);
}

// The colour is written into the command by value, so the caller's array need not outlive the
// call, even when the worker runs the clear much later.
void GfxDeviceClient::Clear(uint32_t clearFlags, const float color[4], float depth, int stencil)
{
  if (m_Stats.IsCollecting())
  {
    // Bit 1 marks the active colour surfaces as cleared and bits 2 and 4 the depth surface. With
    // clearFlags 7 both kinds go to usage 1; with 6 only the depth surface does.
    if (clearFlags & 1)
      for (int i = 0; i < m_ActiveColorCount; ++i)
        SetSurfaceUsage(m_ActiveColorSurfaces[i], 1, true);
    if (clearFlags & 6)
      SetSurfaceUsage(m_ActiveDepthSurface, 1, true);
  }
  if (m_Serialize)
    Record<kGfxCmd_Clear>(
        GfxCmdClear{clearFlags, {color[0], color[1], color[2], color[3]}, depth, static_cast<uint32_t>(stencil)});
  else
    m_RealDevice->Clear(clearFlags, color, depth, stencil);
}

void GfxDeviceClient::SetInvertProjectionMatrix(bool invert)
{
  // An unchanged value costs no command. The comparison relies on the base class call below
  // keeping m_InvertProjectionMatrix up to date.
  if (invert == m_InvertProjectionMatrix)
    return;
  GfxDevice::SetInvertProjectionMatrix(invert);
  if (m_Serialize)
    Record<kGfxCmd_SetInvertProjectionMatrix>(int32_t(invert));
  else
    m_RealDevice->SetInvertProjectionMatrix(invert);
}

void GfxDeviceClient::BlendBarrier()
{
  if (m_Serialize)
    Record<kGfxCmd_BlendBarrier>();
  else
    m_RealDevice->BlendBarrier();
}

// A descriptor already known costs one lookup; a new one one record and one
// creation command (or the real creation when forwarding).
template <uint32_t CreateID, class StateRecord, class Description, class CreateReal>
StateRecord* GfxDeviceClient::FindOrCreateState(std::map<std::vector<uint8_t>, std::unique_ptr<StateRecord>>& map,
                                                const Description& state, CreateReal createReal)
{
  // Indexing the map inserts an empty slot for a new key, so a null slot means the description has
  // not been seen before. The reference stays good, as std::map does not move its elements.
  std::unique_ptr<StateRecord>& slot = map[KeyOf(state)];
  if (slot != nullptr)
    return slot.get();
  slot = std::make_unique<StateRecord>();
  // The creation command carries just the record's address, so the description has to be in the
  // record before the command is written.
  slot->sourceState = state;
  if (m_Serialize)
    Record<CreateID>(slot.get());
  else
    slot->real = (m_RealDevice->*createReal)(state);
  return slot.get();
}

DeviceBlendState* GfxDeviceClient::CreateBlendState(const GfxBlendState& state)
{
  return FindOrCreateState<kGfxCmd_CreateBlendState>(m_BlendStateCache, state, &GfxDevice::CreateBlendState);
}

DeviceDepthState* GfxDeviceClient::CreateDepthState(GfxDepthState state)
{
  return FindOrCreateState<kGfxCmd_CreateDepthState>(m_DepthStateCache, state, &GfxDevice::CreateDepthState);
}

DeviceStencilState* GfxDeviceClient::CreateStencilState(const GfxStencilState& state)
{
  return FindOrCreateState<kGfxCmd_CreateStencilState>(m_StencilStateCache, state, &GfxDevice::CreateStencilState);
}

DeviceRasterState* GfxDeviceClient::CreateRasterState(const GfxRasterState& state)
{
  return FindOrCreateState<kGfxCmd_CreateRasterState>(m_RasterStateCache, state, &GfxDevice::CreateRasterState);
}

// Counts distinct descriptions, not calls: creating the same blend state three times adds one.
size_t GfxDeviceClient::GetStateRecordCount() const
{
  return m_BlendStateCache.size() + m_DepthStateCache.size() + m_StencilStateCache.size() + m_RasterStateCache.size();
}

void GfxDeviceClient::SetBlendState(const DeviceBlendState* state)
{
  SetState<kGfxCmd_SetBlendState, ThreadedBlendState>(state, &GfxDevice::SetBlendState);
}

void GfxDeviceClient::SetRasterState(const DeviceRasterState* state)
{
  SetState<kGfxCmd_SetRasterState, ThreadedRasterState>(state, &GfxDevice::SetRasterState);
}

void GfxDeviceClient::SetDepthState(const DeviceDepthState* state)
{
  SetState<kGfxCmd_SetDepthState, ThreadedDepthState>(state, &GfxDevice::SetDepthState);
}

// When recording, only the record's address is written and its real member is left alone, since
// the command that creates the real state may still be waiting in the stream. When forwarding, the
// record is read at once and must not be null.
void GfxDeviceClient::SetStencilState(const DeviceStencilState* state, int stencilRef)
{
  auto* record = static_cast<const ThreadedStencilState*>(state);
  if (m_Serialize)
    Record<kGfxCmd_SetStencilState>(const_cast<ThreadedStencilState*>(record), static_cast<uint32_t>(stencilRef));
  else
    m_RealDevice->SetStencilState(record->real, stencilRef);
}

// Sends no command. The value is kept for the device and for the current context; while a list is
// recorded that is the list's context, from which EndRecording passes it to the new list.
// CallDisplayList then applies it to the caller's context.
void GfxDeviceClient::SetDeviceValue2(int value)
{
  m_GlobalStencilRefBits = static_cast<uint32_t>(value);
  m_CurrentContext->stencilRefBits = m_GlobalStencilRefBits;
}

void GfxDeviceClient::SetSRGBWrite(bool enable)
{
  // Kept on this side as well, since the real device may change only later. The setters below keep
  // their copies for the same reason.
  m_SRGBWrite = enable;
  if (m_Serialize)
    Record<kGfxCmd_SetSRGBWrite>(int32_t(enable));
  else
    m_RealDevice->SetSRGBWrite(enable);
}

void GfxDeviceClient::SetUserBackfaceMode(bool enable)
{
  m_UserBackfaceMode = enable;
  if (m_Serialize)
    Record<kGfxCmd_SetUserBackfaceMode>(int32_t(enable));
  else
    m_RealDevice->SetUserBackfaceMode(enable);
}

void GfxDeviceClient::SetForceCullMode(int cullMode)
{
  m_ForceCullMode = cullMode;
  if (m_Serialize)
    Record<kGfxCmd_SetForceCullMode>(static_cast<uint32_t>(cullMode));
  else
    m_RealDevice->SetForceCullMode(cullMode);
}

void GfxDeviceClient::SetWireframe(bool wire)
{
  m_Wireframe = wire;
  if (m_Serialize)
    Record<kGfxCmd_SetWireframe>(int32_t(wire));
  else
    m_RealDevice->SetWireframe(wire);
}

// --- Matrices ----------------------------------------------------------------------

void GfxDeviceClient::SetWorldMatrix(const Matrix4x4f& matrix)
{
  m_WorldMatrix = matrix;
  // Marks the world-view product as stale; it is computed when GetWorldViewMatrix is next called,
  // so several changes in a row cost one multiplication.
  m_TransformDirty |= 1;
  if (m_Serialize)
    Record<kGfxCmd_SetWorldMatrix>(matrix);
  else
    m_RealDevice->SetWorldMatrix(matrix);
}

// Besides storing the view, this rebuilds the view-projection matrix and resets the world matrix.
// It has to come after SetProjectionMatrix, whose result it multiplies in, and before the
// SetWorldMatrix of the object to draw.
void GfxDeviceClient::SetViewMatrix(const Matrix4x4f& matrix)
{
  m_BuiltinParamValues.Matrix(kBuiltinMatrixView) = matrix;
  // The projection used here is the converted one for the device, not the matrix the caller passed
  // to SetProjectionMatrix.
  m_BuiltinParamValues.Matrix(kBuiltinMatrixViewProjection) =
      m_BuiltinParamValues.Matrix(kBuiltinMatrixProjection) * matrix;
  // A world matrix set earlier is lost here: until SetWorldMatrix is called again,
  // GetWorldViewMatrix returns the view matrix itself.
  m_WorldMatrix.SetIdentity();
  m_TransformDirty |= 3;
  if (m_Serialize)
    Record<kGfxCmd_SetViewMatrix>(matrix);
  else
    m_RealDevice->SetViewMatrix(matrix);
}

// Keeps two versions: m_ProjectionMatrix as given, and a copy converted to the device's
// conventions among the built-in values. The stored view-projection matrix is not touched and
// takes up the new projection at the next SetViewMatrix.
void GfxDeviceClient::SetProjectionMatrix(const Matrix4x4f& matrix)
{
  m_ProjectionMatrix = matrix;
  Matrix4x4f device = matrix;
  // The conversion depends on the depth range of the device and on the invert flag as they are
  // now. The command further down carries the matrix as given, not this converted copy.
  ToDeviceProjectionMatrix(device, GetGpuCaps().usesMinusOneToOneDepth ? 1 : 0, m_InvertProjectionMatrix);
  m_BuiltinParamValues.Matrix(kBuiltinMatrixProjection) = device;
  if (m_Serialize)
    Record<kGfxCmd_SetProjectionMatrix>(matrix);
  else
    m_RealDevice->SetProjectionMatrix(matrix);
}

// Returns a reference to a cached product. The matrix behind it changes when this is called again
// after a new world or view matrix, so copy it if the old value is still needed.
const Matrix4x4f& GfxDeviceClient::GetWorldViewMatrix() const
{
  if (m_TransformDirty & 3)
  {
    m_WorldViewMatrix = GetViewMatrix() * m_WorldMatrix;
    // Clears the world and view bits and leaves the others: 7 becomes 4, 3 becomes 0.
    m_TransformDirty &= ~3u;
  }
  return m_WorldViewMatrix;
}

const Matrix4x4f& GfxDeviceClient::GetViewMatrix() const
{
  return m_BuiltinParamValues.Matrix(kBuiltinMatrixView);
}

const Matrix4x4f& GfxDeviceClient::GetDeviceProjectionMatrix() const
{
  return m_BuiltinParamValues.Matrix(kBuiltinMatrixProjection);
}

void GfxDeviceClient::SetLODFade(float fade)
{
  GfxDevice::SetLODFade(fade);
  if (m_Serialize)
    Record<kGfxCmd_SetLODFade>(fade);
  else
    m_RealDevice->SetLODFade(fade);
}

void GfxDeviceClient::SetOddNegativeScale(bool odd)
{
  if (m_Serialize)
    Record<kGfxCmd_SetOddNegativeScale>(GfxCmdByte4{uint8_t(odd), {}});
  else
    m_RealDevice->SetOddNegativeScale(odd);
}

void GfxDeviceClient::SetViewport(const RectInt& rect)
{
  m_Viewport = rect;
  if (m_Serialize)
    Record<kGfxCmd_SetViewport>(rect);
  else
    m_RealDevice->SetViewport(rect);
}

// Setting a rectangle also switches the scissor test on; there is no separate call to enable it.
void GfxDeviceClient::SetScissorRect(const RectInt& rect)
{
  m_ScissorRect = rect;
  m_ScissorEnabled = 1;
  if (m_Serialize)
    Record<kGfxCmd_SetScissorRect>(rect);
  else
    m_RealDevice->SetScissorRect(rect);
}

void GfxDeviceClient::DisableScissor()
{
  // m_ScissorRect keeps the last rectangle; only the flag tells whether it applies.
  m_ScissorEnabled = 0;
  if (m_Serialize)
    Record<kGfxCmd_DisableScissor>();
  else
    m_RealDevice->DisableScissor();
}

// --- Textures and programs -------------------------------------------------------------

void GfxDeviceClient::SetTextures(ShaderStage stage, int count, const TextureBinding* bindings)
{
  if (!m_Serialize)
    return m_RealDevice->SetTextures(stage, count, bindings);
  // The count travels in the header ahead of the array, so that the reader can tell how many
  // bindings follow. The begin and end calls must frame the array, and both must name the same
  // command.
  BeginGfxCommand<kGfxCmd_SetTextures>(*m_CurrentStream, static_cast<uint32_t>(stage), int32_t(count));
  WriteGfxArray(*m_CurrentStream, bindings, count);
  EndGfxCommand<kGfxCmd_SetTextures>(*m_CurrentStream);
}

// Tests IsRecordingUploads, as the texture uploads do, and not m_Serialize. Parameters and pixels
// of a texture thus take the same route and keep their order.
void GfxDeviceClient::SetTextureParams(TextureID texture, int dimension, int filter, int wrap, int anisoLevel,
                                       bool hasMipMaps, int colorSpace, float mipBias)
{
  if (!IsRecordingUploads())
    return m_RealDevice->SetTextureParams(texture, dimension, filter, wrap, anisoLevel, hasMipMaps, colorSpace,
                                          mipBias);
  Record<kGfxCmd_SetTextureParams>(GfxCmdSetTextureParams{
      texture, uint32_t(dimension), uint32_t(filter), uint32_t(wrap), uint32_t(anisoLevel), mipBias,
      GfxCmdByte4{uint8_t(hasMipMaps), {}}, uint32_t(colorSpace)});
}

void GfxDeviceClient::SetShaderPropertyBlock(const ShaderPropertyBlock& block)
{
  if (!m_Serialize)
    return m_RealDevice->SetShaderPropertyBlock(block);
  // Both counts go into the header and the two arrays follow, entries first. The reader has to
  // take them in the same order, or it would read values as entries.
  const int32_t entries = static_cast<int32_t>(block.GetEntryCount());
  const int32_t values = static_cast<int32_t>(block.GetValueCount());
  BeginGfxCommand<kGfxCmd_SetShaderPropertyBlock>(*m_CurrentStream, entries, values);
  WriteGfxArray(*m_CurrentStream, block.GetEntryData(), entries);
  WriteGfxArray(*m_CurrentStream, block.GetValueData(), values);
  EndGfxCommand<kGfxCmd_SetShaderPropertyBlock>(*m_CurrentStream);
}

// Programs are made on the main stream even while a list is recorded, so a
// list never creates one.
GpuProgram* GfxDeviceClient::CreateGpuProgram(const char* source, CreateGpuProgramOutput& output)
{
  // Forwarding is possible only when no worker has to be waited for; the output and the returned
  // program are then ready straight away.
  if (!WaitsForWorker())
    return m_RealDevice->CreateGpuProgram(source, output);
  GpuProgram* program = nullptr;
  // The command holds addresses of the caller's source and output and of a local variable. That is
  // sound because this call does not return before the worker has answered; recording without the
  // wait would leave the worker writing to a dead stack frame.
  RecordAndWait<kGfxCmd_CreateGpuProgram>(GfxCmdCreateGpuProgram{source, &output, &program});
  // Orders the reads that follow after the worker's writes, so the caller sees the finished
  // program and output. The result is null if the worker stored none.
  std::atomic_thread_fence(std::memory_order_seq_cst);
  return program;
}

// Sets the programs of the stages together with their values. The values are worked out on this
// thread at the time of the call, so later changes to the property sheet do not reach a command
// already recorded. While a list is recorded, the places of those values are kept as well, so that
// CallDisplayList can compute them afresh.
void GfxDeviceClient::SetShadersMainThread(GpuProgram* const programs[kShaderStageCount],
                                           const GpuProgramParameters* const params[kShaderStageCount],
                                           const Quillform::PropertySheet* properties)
{
  RecordingContext& context = *m_CurrentContext;
  // The flags describe this set of programs alone; a stage active before and absent now must go
  // back to false.
  context.stageActive.fill(false);
  for (int stage = 0; stage < kShaderStageCount; ++stage)
  {
    if (programs[stage] == nullptr)
      continue;
    // Flags follow the program's own type, not the slot it sits in. One with type 6 marks stages 1
    // and 2 together; for other types the range check keeps the index inside the array, and one
    // out of range marks nothing.
    const int type = programs[stage]->GetImplType();
    if (type == 6)
      context.stageActive[1] = context.stageActive[2] = true;
    else if (type >= 0 && type < kShaderStageCount)
      context.stageActive[type] = true;
  }
  // EndRecording passes this on to the list, so that calling a list which sets no shaders leaves
  // the caller's stage flags as they are.
  context.shadersSet = true;

  // Each stage's values, packed from the sheet and the built-ins now; a
  // recorded list also keeps where each value lies, to refresh it per call.
  std::vector<uint8_t> blocks[kShaderStageCount];
  GpuProgramPatchRecord patches[kShaderStageCount];
  // Patches are gathered only for a list. An ordinary recorded command runs once, with the values
  // packed here, and has nothing to refresh.
  const bool recordingList = m_Serialize && m_IsRecordingDisplayList;
  const GlobalShaderState* global = GetServicesGlobalShaderState();
  for (int stage = 0; stage < kShaderStageCount; ++stage)
    if (programs[stage] != nullptr && params[stage] != nullptr)
    {
      patches[stage].everyValue = true;
      // A stage without a program or without parameters is skipped and keeps an empty block. The
      // cast is needed because PrepareValues is not a const method.
      const_cast<GpuProgramParameters*>(params[stage])->PrepareValues(
          properties, global, blocks[stage], 0, recordingList ? &patches[stage] : nullptr, nullptr);
    }
  if (!m_Serialize)
  {
    const uint8_t* buffers[kShaderStageCount] = {};
    // An empty block is passed as null, so a null entry stands for a stage without packed values.
    for (int stage = 0; stage < kShaderStageCount; ++stage)
      buffers[stage] = blocks[stage].empty() ? nullptr : blocks[stage].data();
    m_RealDevice->SetShadersThreadable(programs, params, buffers);
    return;
  }
  GfxCmdSetShaders command = {};
  for (int stage = 0; stage < kShaderStageCount; ++stage)
  {
    command.programs[stage] = programs[stage];
    // Parameters without a program are dropped, which matches the loop above: such a stage has an
    // empty block and a data size of 0.
    command.params[stage] = programs[stage] != nullptr ? params[stage] : nullptr;
    command.dataSizes[stage] = static_cast<int32_t>(blocks[stage].size());
  }
  BeginGfxCommand<kGfxCmd_SetShadersMainThread>(*m_CurrentStream, command);
  // The blocks follow the command in stage order with nothing to mark their ends; the reader tells
  // them apart by dataSizes. For sizes 64, 0 and 32 the second stage adds no bytes.
  for (int stage = 0; stage < kShaderStageCount; ++stage)
  {
    // The position handed over is where this stage's block is about to start. It must be read
    // before the write below moves it on, or the refreshed values would land in the wrong place of
    // the list.
    if (recordingList)
      AppendDisplayListPatches(context.patches, patches[stage], m_CurrentStream->GetWriteStreamPosition());
    WriteGfxArray(*m_CurrentStream, blocks[stage].data(), static_cast<int32_t>(blocks[stage].size()));
  }
  EndGfxCommand<kGfxCmd_SetShadersMainThread>(*m_CurrentStream);
}

bool GfxDeviceClient::IsShaderActive(ShaderStage stage) const
{
  // Answers from the current context, so during a recording it tells what the list has set, not
  // the main stream.
  return m_CurrentContext->stageActive[static_cast<int>(stage)];
}

void GfxDeviceClient::DestroySubProgram(Quillform::SubProgram* subProgram)
{
  if (!m_Serialize)
    return m_RealDevice->DestroySubProgram(subProgram);
  // A list can be called many times, while a subprogram can be destroyed once. That is why the
  // recording is marked before the command is added; EndRecording does not hand out a list whose
  // context is invalid.
  MarkInvalid();
  Record<kGfxCmd_DestroySubProgram>(subProgram);
}

// The real device deletes the program, so that it forgets it when it is
// the one applied last. The program may still be named by commands the
// worker has not run: a threaded client deletes it with the context lent to
// this thread, which the worker hands over only after running everything
// recorded before (a direct client holds the context already).
void GfxDeviceClient::DestroyGpuProgram(GpuProgram* program)
{
  // A client made without a worker has no real device to ask, so the base class does the deletion.
  if (m_RealDevice == nullptr)
    return GfxDevice::DestroyGpuProgram(program);
  AcquireThreadContext();
  m_RealDevice->DestroyGpuProgram(program);
  ReleaseThreadContext();
}

void GfxDeviceClient::RegisterConstantBuffer(int nameID, int size)
{
  if (m_Serialize)
    Record<kGfxCmd_RegisterConstantBuffer>(static_cast<uint32_t>(nameID), static_cast<uint32_t>(size));
  else
    m_RealDevice->RegisterConstantBuffer(nameID, size);
}

// --- Buffers and draws -------------------------------------------------------------

template <class Proxy, uint32_t CreateID>
Proxy* GfxDeviceClient::CreateBuffer()
{
  // The proxy is returned at once and can be named in further commands although its real buffer
  // may not exist yet. When recording, nothing on this thread may rely on proxy->real.
  auto* proxy = new Proxy;
  if (m_Serialize)
    Record<CreateID>(proxy);
  else if constexpr (std::is_same_v<Proxy, ThreadedIndexBuffer>)
    proxy->real = m_RealDevice->CreateIndexBuffer();
  else
    proxy->real = m_RealDevice->CreateVertexBuffer();
  return proxy;
}

IndexBuffer* GfxDeviceClient::CreateIndexBuffer()
{
  IndexBuffer* buffer = CreateBuffer<ThreadedIndexBuffer, kGfxCmd_CreateIndexBuffer>();
  // Has its counterpart in DeleteIndexBuffer, which unlinks the buffer before anything else; the
  // vertex buffers are paired in the same way.
  LinkIndexBuffer(buffer);
  return buffer;
}

VertexBuffer* GfxDeviceClient::CreateVertexBuffer()
{
  VertexBuffer* buffer = CreateBuffer<ThreadedVertexBuffer, kGfxCmd_CreateVertexBuffer>();
  LinkVertexBuffer(buffer);
  return buffer;
}

template <class Proxy, uint32_t UpdateID>
void GfxDeviceClient::UpdateBuffer(Proxy* proxy, uint32_t usage, uint32_t mode, size_t size, const void* data,
                                   uint32_t flags)
{
  // Remembered on this side because a recorded update has not happened yet. BeginBufferWrite takes
  // its default size from here.
  proxy->usage = usage;
  proxy->mode = mode;
  proxy->size = size;
  if (!m_Serialize)
  {
    if constexpr (std::is_same_v<Proxy, ThreadedIndexBuffer>)
      m_RealDevice->UpdateIndexBuffer(proxy->real, usage, mode, size, data, flags);
    else
      m_RealDevice->UpdateVertexBuffer(proxy->real, usage, mode, size, data, flags);
    return;
  }
  BeginGfxCommand<UpdateID>(*m_CurrentStream,
                            GfxCmdUpdateBuffer{proxy, usage, mode, size, flags, uint32_t(data != nullptr)});
  // Either way the command ends with a commit: WriteBufferData makes one after the data, and an
  // update without data makes its own. The header says which case it is, so the reader does not
  // look for bytes that were not written.
  if (data != nullptr)
    WriteBufferData(data, size, (flags & 1) != 0);
  else
    m_CurrentStream->CommitWrite();
}

void GfxDeviceClient::UpdateIndexBuffer(IndexBuffer* buffer, uint32_t usage, uint32_t mode, size_t size,
                                        const void* data, uint32_t flags)
{
  UpdateBuffer<ThreadedIndexBuffer, kGfxCmd_UpdateIndexBuffer>(static_cast<ThreadedIndexBuffer*>(buffer), usage, mode,
                                                              size, data, flags);
}

void GfxDeviceClient::UpdateVertexBuffer(VertexBuffer* buffer, uint32_t usage, uint32_t mode, size_t size,
                                         const void* data, uint32_t flags)
{
  UpdateBuffer<ThreadedVertexBuffer, kGfxCmd_UpdateVertexBuffer>(static_cast<ThreadedVertexBuffer*>(buffer), usage,
                                                                mode, size, data, flags);
}

// Recording: the write is staged here and travels whole at its end, so a
// half-written buffer never reaches the worker.
template <class Proxy>
void* GfxDeviceClient::BeginBufferWrite(Proxy* proxy, size_t offset, size_t size)
{
  // A direct client gets the real device's own write pointer, so staging memory is used only when
  // recording.
  if (!m_Serialize)
  {
    if constexpr (std::is_same_v<Proxy, ThreadedIndexBuffer>)
      return m_RealDevice->BeginIndexBufferWrite(proxy->real, offset, size);
    else
      return m_RealDevice->BeginVertexBufferWrite(proxy->real, offset, size);
  }
  // Offset 0 with size 0 means the whole buffer as last sized by an update. After an update of
  // 4096 bytes, a write begun with 0 and 0 gets 4096 bytes, while offset 256 with size 0 stays a
  // write of size 0.
  if (offset == 0 && size == 0)
    size = proxy->size;
  // A write begun twice without an end in between loses the first one, and the pointer returned
  // for it is no longer valid.
  delete[] proxy->stagingData;
  // The memory is not initialised, so the caller must fill the bytes it later reports as written.
  // Size 0 still allocates one byte.
  proxy->stagingData = new uint8_t[std::max<size_t>(size, 1)];
  proxy->stagingOffset = offset;
  proxy->stagingSize = size;
  return proxy->stagingData;
}

template <class Proxy, uint32_t EndID>
void GfxDeviceClient::EndBufferWrite(Proxy* proxy, size_t bytesWritten)
{
  if (!m_Serialize)
  {
    if constexpr (std::is_same_v<Proxy, ThreadedIndexBuffer>)
      m_RealDevice->EndIndexBufferWrite(proxy->real, bytesWritten);
    else
      m_RealDevice->EndVertexBufferWrite(proxy->real, bytesWritten);
    return;
  }
  // A write that ends with 0 bytes sends no command and just frees the staging memory. Otherwise
  // bytesWritten counts from the start of the staged block and must not exceed its size.
  if (bytesWritten != 0)
  {
    BeginGfxCommand<EndID>(*m_CurrentStream, GfxCmdEndBufferWrite{proxy, proxy->stagingOffset, bytesWritten});
    // The data must not go by pointer here, whatever its size: the staging memory is freed a few
    // lines below, long before the worker may read it.
    WriteBufferData(proxy->stagingData, bytesWritten, false);
  }
  delete[] proxy->stagingData;
  proxy->stagingData = nullptr;
  // With the staging fields cleared, a later delete of the buffer finds a null pointer and frees
  // nothing twice.
  proxy->stagingOffset = proxy->stagingSize = 0;
}

void* GfxDeviceClient::BeginIndexBufferWrite(IndexBuffer* buffer, size_t offset, size_t size)
{
  return BeginBufferWrite(static_cast<ThreadedIndexBuffer*>(buffer), offset, size);
}

void GfxDeviceClient::EndIndexBufferWrite(IndexBuffer* buffer, size_t bytesWritten)
{
  EndBufferWrite<ThreadedIndexBuffer, kGfxCmd_EndIndexBufferWrite>(static_cast<ThreadedIndexBuffer*>(buffer),
                                                                   bytesWritten);
}

void* GfxDeviceClient::BeginVertexBufferWrite(VertexBuffer* buffer, size_t offset, size_t size)
{
  return BeginBufferWrite(static_cast<ThreadedVertexBuffer*>(buffer), offset, size);
}

void GfxDeviceClient::EndVertexBufferWrite(VertexBuffer* buffer, size_t bytesWritten)
{
  EndBufferWrite<ThreadedVertexBuffer, kGfxCmd_EndVertexBufferWrite>(static_cast<ThreadedVertexBuffer*>(buffer),
                                                                     bytesWritten);
}

void GfxDeviceClient::DeleteIndexBuffer(IndexBuffer* buffer)
{
  if (buffer == nullptr)
    return;
  // Unlinked first, while the buffer still exists; after the branches below it may be gone.
  UnlinkIndexBuffer(buffer);
  auto* proxy = static_cast<ThreadedIndexBuffer*>(buffer);
  delete[] proxy->stagingData;
  proxy->stagingData = nullptr;
  // The proxy is not deleted on this path, because commands recorded earlier may still name it. It
  // travels with the delete command, and the caller must not use it again.
  if (m_Serialize)
    return Record<kGfxCmd_DeleteIndexBuffer>(proxy);
  m_RealDevice->DeleteIndexBuffer(proxy->real);
  delete proxy;
}

void GfxDeviceClient::DeleteVertexBuffer(VertexBuffer* buffer)
{
  if (buffer == nullptr)
    return;
  UnlinkVertexBuffer(buffer);
  auto* proxy = static_cast<ThreadedVertexBuffer*>(buffer);
  delete[] proxy->stagingData;
  proxy->stagingData = nullptr;
  if (m_Serialize)
    return Record<kGfxCmd_DeleteVertexBuffer>(proxy);
  // A client without a real device has no real buffer to delete and just frees the proxy.
  if (m_RealDevice != nullptr)
    m_RealDevice->DeleteVertexBuffer(proxy->real);
  delete proxy;
}

// Equal channel layouts share one declaration from the cache, and the initialized flag makes sure
// the real one is asked for once. The caller does not own the result.
VertexDeclaration* GfxDeviceClient::GetVertexDeclaration(const ChannelInfo channels[kVertexChannelCount])
{
  GfxCmdVertexDescription description;
  // The size is taken from the member because the parameter is a plain pointer; its own sizeof
  // would give the size of an address.
  std::memcpy(description.channels, channels, sizeof(description.channels));
  auto* declaration = static_cast<ThreadedVertexDeclaration*>(m_VertexDeclCache.GetVertexDecl(description.channels));
  if (declaration->initialized)
    return declaration;
  // Branches on m_Threaded, as DrawBuffers does, so a declaration and the draws that name it take
  // the same route and the creation comes first.
  if (m_Threaded)
    Record<kGfxCmd_GetVertexDeclaration>(declaration, description);
  else
    declaration->real = m_RealDevice->GetVertexDeclaration(channels);
  declaration->initialized = true;
  return declaration;
}

// The direct path swaps proxies for real buffers on the spot; the threaded path writes the
// proxies' addresses, since the real buffers may not exist until the worker gets there. A null
// index buffer or stream buffer is passed on as null, but the declaration must not be null when
// drawing directly.
void GfxDeviceClient::DrawBuffers(IndexBuffer* indexBuffer, const VertexStreamSource* streams, int streamCount,
                                  const DrawBuffersRange* ranges, int rangeCount, VertexDeclaration* declaration,
                                  const VertexChannelBindings& bindings)
{
  BeforeDrawCall();
  auto* indices = static_cast<ThreadedIndexBuffer*>(indexBuffer);
  auto* record = static_cast<ThreadedVertexDeclaration*>(declaration);
  // Both branches below fill arrays of kMaxVertexStreams entries. A negative count becomes 0, and
  // streams beyond the limit are ignored.
  streamCount = std::clamp(streamCount, 0, kMaxVertexStreams);
  if (!m_Threaded)
  {
    VertexStreamSource real[kMaxVertexStreams];
    for (int i = 0; i < streamCount; ++i)
    {
      auto* buffer = static_cast<ThreadedVertexBuffer*>(streams[i].buffer);
      real[i] = {buffer != nullptr ? buffer->real : nullptr, streams[i].stride, streams[i].offset};
    }
    m_RealDevice->DrawBuffers(indices != nullptr ? indices->real : nullptr, real, streamCount, ranges, rangeCount,
                              record->real, bindings);
    return;
  }
  GfxCmdVertexStream records[kMaxVertexStreams] = {};
  for (int i = 0; i < streamCount; ++i)
    records[i] = {static_cast<ThreadedVertexBuffer*>(streams[i].buffer), streams[i].stride, 0};
  // Both counts stand in the header; the stream records follow and then the ranges, an order the
  // reader has to share.
  BeginGfxCommand<kGfxCmd_DrawBuffers>(*m_CurrentStream,
                                       GfxCmdDrawBuffers{indices, streamCount, rangeCount, record, bindings});
  WriteGfxArray(*m_CurrentStream, records, streamCount);
  WriteGfxArray(*m_CurrentStream, ranges, rangeCount);
  EndGfxCommand<kGfxCmd_DrawBuffers>(*m_CurrentStream);
}

void GfxDeviceClient::DynamicVBOFrameHook()
{
  // A direct client without a real device does nothing here.
  if (m_Threaded)
    Record<kGfxCmd_DynamicVBOFrameHook>();
  else if (m_RealDevice != nullptr)
    m_RealDevice->DynamicVBOFrameHook();
}

// The new object refers back to this client, so it must not outlive it; the destructor releases
// the dynamic buffers near its start.
DynamicVBO* GfxDeviceClient::CreateDynamicVBO() { return new ThreadedDynamicVBO(*this); }

// --- Render surfaces ------------------------------------------------------------------

void GfxDeviceClient::SetSurfaceUsage(RenderSurfaceHandle surface, int32_t state, bool onlyWhileCollecting)
{
  // The usage state of a surface is 0 when its contents no longer matter (discarded, hinted or
  // presented), 1 after a clear, 2 after a draw and 3 once it has been replaced as a target while
  // in use. It is kept in the client's record and no command is sent for it.
  if (surface == nullptr || (onlyWhileCollecting && !m_Stats.IsCollecting()))
    return;
  AsRecord(surface)->usageState = state;
}

void GfxDeviceClient::SetActiveSurfacesUsage(int32_t state)
{
  // Passing state != 0 as the last argument limits the states above 0 to times when statistics are
  // collected. Going back to 0 is allowed whenever it is asked for, so no old state lingers.
  for (int i = 0; i < m_ActiveColorCount && i < kMaxColorRenderTargets; ++i)
    SetSurfaceUsage(m_ActiveColorSurfaces[i], state, state != 0);
  SetSurfaceUsage(m_ActiveDepthSurface, state, state != 0);
}

// Meant for the forwarding branches. While commands are recorded, the real surface may not have
// been made yet, and the record itself is passed instead.
RenderSurfaceHandle GfxDeviceClient::RealSurface(RenderSurfaceHandle surface) const
{
  return surface != nullptr ? AsRecord(surface)->real : nullptr;
}

// Updates the client's view of the active targets first, then records the setup with the client's
// surfaces or forwards it with real ones in their place.
void GfxDeviceClient::SetRenderTargets(const RenderTargetSetup& setup)
{
  const int colorCount = std::clamp(setup.colorCount, 0, kMaxColorRenderTargets);
  // Runs before the active slots are overwritten, as it needs the old surfaces. Slots are compared
  // one by one: a used surface that moves from slot 0 to slot 1 counts as replaced in slot 0 and
  // goes to state 3. Surfaces with state 0 are left at 0.
  if (m_Stats.IsCollecting())
  {
    for (int i = 0; i < kMaxColorRenderTargets; ++i)
    {
      RenderSurfaceHandle old = m_ActiveColorSurfaces[i];
      if (old != nullptr && old != (i < colorCount ? setup.color[i] : nullptr) && AsRecord(old)->usageState != 0)
        AsRecord(old)->usageState = 3;
    }
    if (m_ActiveDepthSurface != nullptr && m_ActiveDepthSurface != setup.depth &&
        AsRecord(m_ActiveDepthSurface)->usageState != 0)
      AsRecord(m_ActiveDepthSurface)->usageState = 3;
  }
  // Slots beyond the count are set to null, so no surface of an earlier setup stays behind in
  // them.
  for (int i = 0; i < kMaxColorRenderTargets; ++i)
    m_ActiveColorSurfaces[i] = i < colorCount ? setup.color[i] : nullptr;
  m_ActiveDepthSurface = setup.depth;
  m_ActiveColorCount = setup.colorCount;
  m_ActiveCubemapFace = setup.cubemapFace;
  const RenderSurfaceHandle color = setup.color[0];
  // The mismatch is reported and the call goes on with the targets as given. A back-buffer colour
  // surface is exempt from the check.
  if (color != nullptr && !color->backBuffer && setup.depth != nullptr &&
      (setup.depth->width != color->width || setup.depth->height != color->height))
    ErrorString("Dimensions of color surface does not match dimensions of depth surface");

  if (m_Serialize)
    return Record<kGfxCmd_SetRenderTargets>(GfxCmdSetRenderTargets{setup});
  // The setup belongs to the caller, so real surfaces are put into a copy. A null entry, or a
  // record without a real surface, becomes the back buffer's surface.
  RenderTargetSetup real = setup;
  for (int i = 0; i < colorCount; ++i)
  {
    RenderSurfaceHandle surface = RealSurface(setup.color[i]);
    real.color[i] = surface != nullptr ? surface : m_RealDevice->GetBackBufferColorSurface();
  }
  RenderSurfaceHandle depth = RealSurface(setup.depth);
  real.depth = depth != nullptr ? depth : m_RealDevice->GetBackBufferDepthSurface();
  m_RealDevice->SetRenderTargets(real);
}

RenderSurfaceHandle GfxDeviceClient::CreateRenderColorSurface(TextureID texture, int width, int height, int samples,
                                                              int depth, int dimension, int format, uint32_t flags)
{
  // The description is kept in the record at once, so that size checks and GetCurrentTargetWidth
  // work before the worker has created the surface. Creation failures are not reported through the
  // returned handle.
  auto* record = new ThreadedRenderSurface;
  record->textureID = texture;
  record->width = width;
  record->height = height;
  record->samples = samples;
  record->flags = static_cast<int32_t>(flags);
  record->dimension = dimension;
  record->colorSurface = true;
  if (m_Serialize)
    Record<kGfxCmd_CreateRenderColorSurface>(
        record, GfxCmdCreateColorSurface{texture, uint32_t(width), uint32_t(height), uint32_t(samples),
                                         uint32_t(depth), uint32_t(dimension), uint32_t(format), flags});
  else
    record->real =
        m_RealDevice->CreateRenderColorSurface(texture, width, height, samples, depth, dimension, format, flags);
  return record;
}

RenderSurfaceHandle GfxDeviceClient::CreateRenderDepthSurface(TextureID texture, int width, int height, int samples,
                                                              int dimension, int depthFormat, uint32_t flags)
{
  auto* record = new ThreadedRenderSurface;
  record->textureID = texture;
  record->width = width;
  record->height = height;
  record->samples = samples;
  record->flags = static_cast<int32_t>(flags);
  record->dimension = dimension;
  // The depth format is kept in the record, whereas CreateRenderColorSurface passes its format on
  // without storing it.
  record->depthFormat = depthFormat;
  if (m_Serialize)
    Record<kGfxCmd_CreateRenderDepthSurface>(
        record, GfxCmdCreateDepthSurface{texture, uint32_t(width), uint32_t(height), uint32_t(samples),
                                         uint32_t(dimension), uint32_t(depthFormat), flags});
  else
    record->real =
        m_RealDevice->CreateRenderDepthSurface(texture, width, height, samples, dimension, depthFormat, flags);
  return record;
}

void GfxDeviceClient::DestroyRenderSurface(RenderSurfaceHandle& surface)
{
  if (surface == nullptr)
    return;
  ThreadedRenderSurface* record = AsRecord(surface);
  // The caller's handle is cleared before the record is handed on, so it cannot be used again
  // through this variable. Other copies of the handle are not affected.
  surface = nullptr;
  // When recorded, the record stays allocated and goes along with the command, since earlier
  // commands may still refer to it.
  if (m_Serialize)
    return Record<kGfxCmd_DestroyRenderSurface>(record);
  m_RealDevice->DestroyRenderSurface(record->real);
  delete record;
}

void GfxDeviceClient::ResolveColorSurface(RenderSurfaceHandle source, RenderSurfaceHandle destination)
{
  if (m_Serialize)
    Record<kGfxCmd_ResolveColorSurface>(AsRecord(source), AsRecord(destination));
  else
    m_RealDevice->ResolveColorSurface(RealSurface(source), RealSurface(destination));
}

void GfxDeviceClient::ResolveDepthIntoTexture(RenderSurfaceHandle color, RenderSurfaceHandle depth)
{
  if (m_Serialize)
    Record<kGfxCmd_ResolveDepthIntoTexture>(GfxCmdSurfacePair{AsRecord(color), AsRecord(depth)});
  else
    m_RealDevice->ResolveDepthIntoTexture(RealSurface(color), RealSurface(depth));
}

void GfxDeviceClient::DiscardContents(RenderSurfaceHandle& surface)
{
  if (surface == nullptr)
    return;
  // Takes effect on this side right away. The handle itself stays valid, though it is passed by
  // reference.
  AsRecord(surface)->usageState = 0;
  if (m_Serialize)
    return Record<kGfxCmd_DiscardContents>(AsRecord(surface));
  m_RealDevice->DiscardContents(AsRecord(surface)->real);
}

// A hint about the active targets: it marks their contents as no longer needed and neither records
// nor forwards a call.
void GfxDeviceClient::TargetHint() { SetActiveSurfacesUsage(0); }
void GfxDeviceClient::SurfaceHint(RenderSurfaceHandle surface) { SetSurfaceUsage(surface, 0, false); }

// With no colour surface 0 (the back buffer named by a null entry) the
// size is the back buffer's.
int GfxDeviceClient::GetCurrentTargetWidth() const
{
  const ThreadedRenderSurface* surface =
      m_ActiveColorSurfaces[0] != nullptr ? AsRecord(m_ActiveColorSurfaces[0]) : &m_BackBufferColorRecord;
  // The back buffer's record is given no size in the constructor, so its size comes from the real
  // surface. For a surface with a size of its own the real one is not looked at; with neither, the
  // result is 0.
  if (surface->width != 0)
    return surface->width;
  return surface->real != nullptr ? surface->real->width : 0;
}

int GfxDeviceClient::GetCurrentTargetHeight() const
{
  const ThreadedRenderSurface* surface =
      m_ActiveColorSurfaces[0] != nullptr ? AsRecord(m_ActiveColorSurfaces[0]) : &m_BackBufferColorRecord;
  if (surface->height != 0)
    return surface->height;
  return surface->real != nullptr ? surface->real->height : 0;
}

// Makes a record with no size or texture yet; CopyRenderSurfaceDesc can fill these in from another
// surface.
RenderSurfaceBase* GfxDeviceClient::AllocRenderSurface(bool isColor)
{
  auto* record = new ThreadedRenderSurface;
  record->samples = 1;
  record->colorSurface = isColor;
  if (m_Serialize)
    Record<kGfxCmd_AllocRenderSurface>(record, GfxCmdByte4{uint8_t(isColor), {}});
  else
    record->real = m_RealDevice->AllocRenderSurface(isColor);
  return record;
}

void GfxDeviceClient::CopyRenderSurfaceDesc(RenderSurfaceBase* destination, const RenderSurfaceBase* source)
{
  ThreadedRenderSurface* target = AsRecord(destination);
  const auto* from = static_cast<const ThreadedRenderSurface*>(source);
  // The assignment below copies the whole record, its real member included. The target keeps its
  // own, since two records naming one real surface would lead to that surface being released
  // twice.
  const RenderSurfaceHandle real = target->real;
  *target = *from;
  target->real = real;
  if (m_Serialize)
    Record<kGfxCmd_CopyRenderSurfaceDesc>(target, const_cast<ThreadedRenderSurface*>(from));
  else
    m_RealDevice->CopyRenderSurfaceDesc(target->real, from->real);
}

// Counterpart of AllocRenderSurface. Unlike DestroyRenderSurface it does not accept null and
// leaves the caller's pointer as it is.
void GfxDeviceClient::DeallocRenderSurface(RenderSurfaceBase* surface)
{
  ThreadedRenderSurface* record = AsRecord(surface);
  if (m_Serialize)
    return Record<kGfxCmd_DeallocRenderSurface>(record);
  m_RealDevice->DeallocRenderSurface(record->real);
  delete record;
}

// Answers at once by asking the real device from the calling thread, without a command or a wait.
// Without a real device the base class decides.
bool GfxDeviceClient::IsRenderTextureSizeSupported(int width, int height) const
{
  return m_RealDevice != nullptr ? m_RealDevice->IsRenderTextureSizeSupported(width, height)
                                 : GfxDevice::IsRenderTextureSizeSupported(width, height);
}

void GfxDeviceClient::RenderTextureCreatedHint(RenderSurfaceHandle surface, int hint, int extra)
{
  if (m_Serialize)
    Record<kGfxCmd_RenderTextureCreatedHint>(GfxCmdRenderTextureHint{AsRecord(surface), uint32_t(hint), uint32_t(extra)});
  else
    m_RealDevice->RenderTextureCreatedHint(RealSurface(surface), hint, extra);
}

// --- Textures ---------------------------------------------------------------------------

void GfxDeviceClient::RegisterNativeTexture(TextureID texture, intptr_t nativeTexture)
{
  if (m_Serialize)
    Record<kGfxCmd_RegisterNativeTexture>(GfxCmdRegisterNativeTexture{texture, 0, uint64_t(nativeTexture), 0});
  else
    m_RealDevice->RegisterNativeTexture(texture, nativeTexture);
}

void GfxDeviceClient::UnregisterNativeTexture(TextureID texture)
{
  if (m_Serialize)
    Record<kGfxCmd_UnregisterNativeTexture>(texture);
  else
    m_RealDevice->UnregisterNativeTexture(texture);
}

void GfxDeviceClient::UploadTexture2D(TextureID texture, int dimension, const uint8_t* data, size_t dataSize,
                                      int width, int height, int format, int mipCount, uint32_t uploadFlags,
                                      int colorSpace)
{
  if (!IsRecordingUploads())
    return m_RealDevice->UploadTexture2D(texture, dimension, data, dataSize, width, height, format, mipCount,
                                         uploadFlags, colorSpace);
  // A list holding an upload would send the same pixels again at each call, so the recording is
  // marked before the command is written.
  MarkInvalid();
  // The data size travels as 32 bits and must therefore stay below 4 GiB; the other uploads share
  // this limit.
  BeginGfxCommand<kGfxCmd_UploadTexture2D>(
      *m_CurrentStream, GfxCmdUploadTexture2D{texture, uint32_t(dimension), uint32_t(dataSize), uint32_t(width),
                                              uint32_t(height), uint32_t(format), uint32_t(mipCount), uploadFlags,
                                              uint32_t(colorSpace), 0});
  // Bit 1 of uploadFlags asks for the data to go by pointer. The caller then has to keep the
  // memory alive until the worker has used it, not just until this call returns.
  WriteBufferData(data, dataSize, (uploadFlags & 1) != 0);
}

void GfxDeviceClient::UploadTextureSubData2D(TextureID texture, const uint8_t* data, size_t dataSize, int mip, int x,
                                             int y, int width, int height, int format, int colorSpace)
{
  if (!IsRecordingUploads())
    return m_RealDevice->UploadTextureSubData2D(texture, data, dataSize, mip, x, y, width, height, format, colorSpace);
  MarkInvalid();
  BeginGfxCommand<kGfxCmd_UploadTextureSubData2D>(
      *m_CurrentStream,
      GfxCmdUploadTextureSubData2D{texture, uint32_t(dataSize), uint32_t(mip), uint32_t(x), uint32_t(y),
                                   uint32_t(width), uint32_t(height), uint32_t(format), uint32_t(colorSpace)});
  // There are no upload flags here that could ask for the data to go by pointer.
  WriteBufferData(data, dataSize, false);
}

void GfxDeviceClient::UploadTextureCube(TextureID texture, const uint8_t* data, size_t dataSize,
                                        size_t faceDataSize, int width, int format, int mipCount,
                                        uint32_t uploadFlags, int colorSpace)
{
  if (!IsRecordingUploads())
    return m_RealDevice->UploadTextureCube(texture, data, dataSize, faceDataSize, width, format, mipCount,
                                           uploadFlags, colorSpace);
  MarkInvalid();
  BeginGfxCommand<kGfxCmd_UploadTextureCube>(
      *m_CurrentStream, GfxCmdUploadTextureCube{texture, uint32_t(dataSize), uint32_t(faceDataSize), uint32_t(width),
                                                uint32_t(format), uint32_t(mipCount), uploadFlags,
                                                uint32_t(colorSpace)});
  WriteBufferData(data, dataSize, (uploadFlags & 1) != 0);
}

void GfxDeviceClient::UploadTexture3D(TextureID texture, const uint8_t* data, size_t dataSize, int width,
                                      int height, int depth, int format, int mipCount, uint32_t uploadFlags)
{
  if (!IsRecordingUploads())
    return m_RealDevice->UploadTexture3D(texture, data, dataSize, width, height, depth, format, mipCount,
                                         uploadFlags);
  MarkInvalid();
  BeginGfxCommand<kGfxCmd_UploadTexture3D>(
      *m_CurrentStream, GfxCmdUploadTexture3D{texture, uint32_t(dataSize), uint32_t(width), uint32_t(height),
                                              uint32_t(depth), uint32_t(format), uint32_t(mipCount), uploadFlags});
  WriteBufferData(data, dataSize, (uploadFlags & 1) != 0);
}

void GfxDeviceClient::DeleteTexture(TextureID texture)
{
  if (m_Serialize)
    Record<kGfxCmd_DeleteTexture>(texture);
  else
    m_RealDevice->DeleteTexture(texture);
}

// Finishes a command that was begun without a matching end call: the data block comes last and the
// commit here makes the whole command available to the reader. The writer is also told whether it
// writes into a display list, whose bytes are kept and played later.
void GfxDeviceClient::WriteBufferData(const void* data, size_t size, bool byPointer)
{
  WriteGfxDataBlock(*m_CurrentStream, data, static_cast<uint32_t>(size), byPointer, m_IsRecordingDisplayList);
  m_CurrentStream->CommitWrite();
}

// --- Frames and synchronisation ------------------------------------------------------------

bool GfxDeviceClient::IsReadyForFrame() const { return m_Threaded || m_RealDevice->IsReadyForFrame(); }

// A client without a real device has nothing that could become invalid and answers true.
bool GfxDeviceClient::IsValidState() { return m_RealDevice == nullptr || m_RealDevice->IsValidState(); }

void GfxDeviceClient::BeginFrame()
{
  m_InsideFrame = true;
  if (m_Serialize)
  {
    // At most one frame in flight: wait for the worker's last present,
    // unless the VR device paces frames itself. A worker without a thread
    // presents only when this thread plays the stream.
    if (m_PresentPending && m_Worker != nullptr && m_RealDevice != nullptr && !VRDevicePacesFrames())
    {
      PlayWithoutThread();
      m_Worker->WaitForPresent();
    }
    // Cleared even when the wait was skipped, so that the first PresentFrame of the new frame asks
    // for a signal again.
    m_PresentPending = false;
    Record<kGfxCmd_BeginFrame>();
  }
  else
    m_RealDevice->BeginFrame();
  if (m_RealDevice != nullptr)
    m_FrameContextID = m_RealDevice->GetFrameContextID();
}

void GfxDeviceClient::EndFrame()
{
  // An EndFrame without a BeginFrame, or a second one in a row, is ignored and sends nothing.
  if (!m_InsideFrame)
    return;
  m_InsideFrame = false;
  if (m_Serialize)
    Record<kGfxCmd_EndFrame>();
  else
    m_RealDevice->EndFrame();
}

// A null record presents the current frame. When recording, the call returns before the frame is
// shown, and BeginFrame does the waiting.
void GfxDeviceClient::PresentFrame(const GfxPresentRecord* record)
{
  m_BackBufferColorRecord.usageState = m_BackBufferDepthRecord.usageState = 0;
  if (!m_Serialize)
    return record != nullptr ? m_RealDevice->PresentFrame(record) : m_RealDevice->PresentCurrentFrame();
  // Asks for a signal on the first present since the last BeginFrame and not on later ones,
  // because BeginFrame waits once. With two presents in one frame and m_PresentCount at 7, the
  // commands carry signal 1 with count 8, then signal 0 with count 9.
  const bool signal = !m_PresentPending;
  m_PresentPending = true;
  ++m_PresentCount;
  BeginGfxCommand<kGfxCmd_PresentFrame>(
      *m_CurrentStream, GfxCmdPresentFrame{uint8_t(signal), uint8_t(record != nullptr), {}, uint32_t(m_PresentCount)});
  // The record is optional, so the header tells the reader whether one follows.
  if (record != nullptr)
    m_CurrentStream->WriteValue(*record);
  EndGfxCommand<kGfxCmd_PresentFrame>(*m_CurrentStream);
}

// Returns when the worker has replied to the command, and so has also run what was recorded on
// that stream before it.
void GfxDeviceClient::FinishRendering()
{
  if (WaitsForWorker())
    RecordAndWait<kGfxCmd_FinishRendering>();
  else
    m_RealDevice->FinishRendering();
}

// The number returned is the one to pass to WaitOnCPUFence. A direct client runs its calls at
// once, so it returns 0 and has nothing to wait for.
int GfxDeviceClient::InsertCPUFence()
{
  if (!m_Threaded)
    return 0;
  // On the main stream: a fence inside a recorded list would pass at every call.
  WriteGfxCommand<kGfxCmd_InsertCPUFence>(*m_Contexts[0].stream);
  return ++m_CPUFenceCount;
}

// Tells the number the next InsertCPUFence will return, without inserting a fence.
int GfxDeviceClient::GetNextCPUFence() { return m_Threaded ? m_CPUFenceCount + 1 : 0; }

// A fence number not yet handed out is refused, since waiting for it could go on forever. With the
// counter at 5, fence 6 gives 1 and is an error, while fence 5 gives 0 and is waited for. Just
// after a wrap, fence 2147483647 against counter -2147483648 gives -1 and is still accepted.
void GfxDeviceClient::WaitOnCPUFence(int fence)
{
  if (!m_Threaded)
    return;
  // Signed differences keep the comparison right across the counter's wrap.
  if (static_cast<int32_t>(static_cast<uint32_t>(fence) - static_cast<uint32_t>(m_CPUFenceCount)) > 0)
  {
    ErrorString("CPU fence is invalid or very old!");
    return;
  }
  if (m_Worker == nullptr || m_RealDevice == nullptr)
    return;
  // Without a worker thread, this thread has to run the stream up to the fence itself, or the wait
  // below would block for good.
  PlayWithoutThread();
  m_Worker->WaitForCPUFence(fence);
}

// Lends the real device's context to the calling thread. Calls may nest: the depth goes from 0 to
// 1 and the work is done, then from 1 to 2 and nothing more happens. Each call needs its own
// ReleaseThreadContext.
void GfxDeviceClient::AcquireThreadContext()
{
  if (!m_Threaded || m_ThreadContextDepth++ > 0)
    return;
  // By the time the worker answers it has run what was recorded before, so calls forwarded from
  // now on cannot overtake older commands.
  RecordAndWait<kGfxCmd_AcquireThreadContext>();
  if (m_RealDevice != nullptr)
  {
    m_RealDevice->AcquireThreadContext();
    SetRealGfxDeviceThreadOwnership();
  }
  // From here on the calls that test m_Serialize go straight to the real device.
  m_Serialize = false;
}

// Undoes one AcquireThreadContext. From depth 2 it only counts down to 1; from depth 1 it goes to
// 0 and gives the context back.
void GfxDeviceClient::ReleaseThreadContext()
{
  if (!m_Threaded || m_ThreadContextDepth-- > 1)
    return;
  // This thread lets go of the context before the worker is told to take it, as the two must not
  // hold it together.
  if (m_RealDevice != nullptr)
    m_RealDevice->ReleaseThreadContext();
  m_Serialize = true;
  RecordAndWait<kGfxCmd_ReleaseThreadContext>();
}

// --- Immediate mode -------------------------------------------------------------------

void GfxDeviceClient::ImmediateVertex(float x, float y, float z)
{
  if (m_Serialize)
    Record<kGfxCmd_ImmediateVertex>(x, y, z);
  else
    m_RealDevice->ImmediateVertex(x, y, z);
}

void GfxDeviceClient::ImmediateNormal(float x, float y, float z)
{
  if (m_Serialize)
    Record<kGfxCmd_ImmediateNormal>(x, y, z);
  else
    m_RealDevice->ImmediateNormal(x, y, z);
}

void GfxDeviceClient::ImmediateColor(float r, float g, float b, float a)
{
  if (m_Serialize)
    Record<kGfxCmd_ImmediateColor>(r, g, b, a);
  else
    m_RealDevice->ImmediateColor(r, g, b, a);
}

void GfxDeviceClient::ImmediateTexCoordAll(float x, float y, float z)
{
  if (m_Serialize)
    Record<kGfxCmd_ImmediateTexCoordAll>(x, y, z);
  else
    m_RealDevice->ImmediateTexCoordAll(x, y, z);
}

void GfxDeviceClient::ImmediateTexCoord(int unit, float x, float y, float z)
{
  if (m_Serialize)
    Record<kGfxCmd_ImmediateTexCoord>(static_cast<uint32_t>(unit), x, y, z);
  else
    m_RealDevice->ImmediateTexCoord(unit, x, y, z);
}

void GfxDeviceClient::ImmediateBegin(int primitiveType, const VertexChannelBindings* bindings)
{
  if (!m_Serialize)
    return m_RealDevice->ImmediateBegin(primitiveType, bindings);
  // The bindings may be absent; the header says so, and only then does the reader know whether to
  // expect them.
  BeginGfxCommand<kGfxCmd_ImmediateBegin>(*m_CurrentStream,
                                          GfxCmdImmediateBegin{uint32_t(primitiveType), uint32_t(bindings != nullptr)});
  if (bindings != nullptr)
    m_CurrentStream->WriteValue(*bindings);
  EndGfxCommand<kGfxCmd_ImmediateBegin>(*m_CurrentStream);
}

void GfxDeviceClient::ImmediateEnd()
{
  // Drawing in immediate mode does not pass through BeforeDrawCall, so the active targets are
  // marked as drawn to here.
  SetActiveSurfacesUsage(2);
  if (m_Serialize)
    Record<kGfxCmd_ImmediateEnd>();
  else
    m_RealDevice->ImmediateEnd();
}

// --- Read-back ------------------------------------------------------------------------

bool GfxDeviceClient::CaptureScreenshot(int x, int y, int width, int height, uint8_t* rgba32)
{
  if (!WaitsForWorker())
    return m_RealDevice->CaptureScreenshot(x, y, width, height, rgba32);
  // The worker writes through the addresses of this local and of the caller's buffer. Both stay
  // valid because the call waits, and the result is false unless the worker says otherwise.
  bool result = false;
  RecordAndWait<kGfxCmd_CaptureScreenshot>(GfxCmdCaptureScreenshot{x, y, width, height, rgba32, &result});
  return result;
}

bool GfxDeviceClient::ReadbackTexture(ImageRef& image, int left, int bottom, int width, int height, int destX,
                                      int destY)
{
  if (!WaitsForWorker())
    return m_RealDevice->ReadbackTexture(image, left, bottom, width, height, destX, destY);
  // Waits like CaptureScreenshot, which keeps the image reference and the local result valid while
  // the worker uses them.
  bool result = false;
  RecordAndWait<kGfxCmd_ReadbackTexture>(GfxCmdReadbackTexture{&image, uint32_t(left), uint32_t(bottom),
                                                               uint32_t(width), uint32_t(height), uint32_t(destX),
                                                               uint32_t(destY), &result});
  return result;
}

void GfxDeviceClient::GrabIntoRenderTexture(RenderSurfaceHandle color, RenderSurfaceHandle depth, int x, int y,
                                            int width, int height)
{
  if (m_Serialize)
    Record<kGfxCmd_GrabIntoRenderTexture>(GfxCmdGrabIntoRenderTexture{AsRecord(color), AsRecord(depth), uint32_t(x),
                                                                      uint32_t(y), uint32_t(width), uint32_t(height)});
  else
    m_RealDevice->GrabIntoRenderTexture(RealSurface(color), RealSurface(depth), x, y, width, height);
}

// Called at the start of DrawBuffers, for the direct and the threaded path alike.
void GfxDeviceClient::BeforeDrawCall() { SetActiveSurfacesUsage(2); }

// --- Statistics and the rest ---------------------------------------------------------------

void GfxDeviceClient::ResetFrameStats()
{
  // Two sets of statistics are kept, the client's own in the base class and the real device's. The
  // calls below also act on both, so the sets cover the same stretch of work.
  GfxDevice::ResetFrameStats();
  if (m_Serialize)
    Record<kGfxCmd_ResetFrameStats>();
  else
    m_RealDevice->ResetFrameStats();
}

void GfxDeviceClient::BeginFrameStats()
{
  GfxDevice::BeginFrameStats();
  // The back buffers start a collection as unused, so a state left from earlier is not counted.
  m_BackBufferColorRecord.usageState = m_BackBufferDepthRecord.usageState = 0;
  if (!m_Serialize)
    return m_RealDevice->BeginFrameStats();
  // Starts the writer's wait time from zero, so that EndFrameStats subtracts just the waiting done
  // since here.
  m_CurrentStream->ResetWriterWaitTime();
  Record<kGfxCmd_BeginFrameStats>();
}

void GfxDeviceClient::EndFrameStats()
{
  GfxDevice::EndFrameStats();
  if (!m_Serialize)
    return m_RealDevice->EndFrameStats();
  // Time this thread spent waiting to write into the stream is not rendering work and is taken
  // off. It comes after the base class has closed the measurement.
  m_Stats.SubtractRenderTime(m_CurrentStream->GetWriterWaitTime());
  Record<kGfxCmd_EndFrameStats>();
}

void GfxDeviceClient::SaveStats()
{
  GfxDevice::SaveStats();
  if (m_Serialize)
    Record<kGfxCmd_SaveStats>();
  else
    m_RealDevice->SaveStats();
}

void GfxDeviceClient::RestoreStats()
{
  GfxDevice::RestoreStats();
  if (m_Serialize)
    Record<kGfxCmd_RestoreStats>();
  else
    m_RealDevice->RestoreStats();
}

void GfxDeviceClient::SetUserDepthBias(float bias, float slopeBias)
{
  GfxDevice::SetUserDepthBias(bias, slopeBias);
  if (m_Serialize)
    Record<kGfxCmd_SetUserDepthBias>(bias, slopeBias);
  else
    m_RealDevice->SetUserDepthBias(bias, slopeBias);
}

// When recorded, the event happens where it stands among the surrounding commands, on the thread
// that plays them. When forwarded, it happens on the calling thread before this returns.
void GfxDeviceClient::IssuePluginEvent(int eventID)
{
  if (m_Serialize)
    Record<kGfxCmd_IssuePluginEvent>(static_cast<uint32_t>(eventID));
  else
    m_RealDevice->IssuePluginEvent(eventID);
}

bool GfxDeviceClient::SetTargetDisplay(int displayIndex)
{
  if (m_Serialize)
    Record<kGfxCmd_SetTargetDisplay>(static_cast<uint32_t>(displayIndex));
  else
    m_RealDevice->SetTargetDisplay(displayIndex);
  // The result is true on both paths and does not tell whether the display could be switched; a
  // recorded command has no answer yet at this point.
  return true;
}

// --- Display-list recording -----------------------------------------------------------------

bool GfxDeviceClient::BeginRecording()
{
  if (m_RecordingDepth > 0)
  {
    ErrorString("BeginRecording: a display list is already being recorded; recordings do not nest");
    return false;
  }
  RecordingContext& context = m_Contexts[1];
  // The list starts with the caller's stage flags, so IsShaderActive goes on answering correctly
  // until the list sets shaders itself. This has to be read before m_CurrentContext is switched
  // below.
  context.stageActive = m_CurrentContext->stageActive;
  context.shadersSet = false;
  context.stencilRefBits = 0;
  context.invalid = false;
  context.patches = GpuProgramPatchRecord();
  ++m_RecordingDepth;
  m_IsRecordingDisplayList = true;
  // Calls must be recorded now even in a direct client, or one holding the context, that would
  // otherwise forward them. EndRecording works out the earlier setting again.
  m_Serialize = true;
  m_CurrentContext = &context;
  m_CurrentStream = context.stream.get();
  return true;
}

// Closes the recording, turns the stream into a list and plays it once. On success the caller gets
// the list and has to release it; if the recording was marked invalid, the result is false and the
// list stays null, although its commands have been played.
bool GfxDeviceClient::EndRecording(ThreadedDisplayList** list, const Quillform::PropertySheet* properties)
{
  *list = nullptr;
  if (m_RecordingDepth == 0)
  {
    ErrorString("EndRecording: no display list is being recorded");
    return false;
  }
  RecordingContext& context = *m_CurrentContext;
  // The end marker is part of the list, so the size must be taken after it has been written.
  WriteGfxCommand<kGfxCmd_EndDisplayList>(*m_CurrentStream);
  const uint32_t size = m_CurrentStream->GetWriteStreamPosition();
  // The bytes are copied out because the stream is reset below and used again by the next
  // recording.
  std::vector<uint8_t> bytes(m_CurrentStream->GetBuffer(), m_CurrentStream->GetBuffer() + size);
  auto* recorded = new ThreadedDisplayList(std::move(bytes), context.shadersSet, context.stageActive,
                                           static_cast<int32_t>(context.stencilRefBits), std::move(context.patches),
                                           this);
  context.patches = GpuProgramPatchRecord();
  // Saved before the flag is cleared for the next recording; the result is decided at the end from
  // this copy.
  const bool valid = !context.invalid;
  context.invalid = context.shadersSet = false;
  context.stageActive.fill(false);
  context.stencilRefBits = 0;
  m_CurrentStream->Reset();
  --m_RecordingDepth;
  m_IsRecordingDisplayList = m_RecordingDepth != 0;
  // Returns to the state from before BeginRecording. A direct client goes back to forwarding. A
  // threaded one goes back to recording, unless this thread holds the context: then the value
  // becomes true here and false just below.
  m_Serialize = m_Threaded || m_RecordingDepth != 0;
  if (m_Threaded && m_ThreadContextDepth > 0)
    m_Serialize = false;
  m_CurrentContext = &m_Contexts[m_RecordingDepth];
  m_CurrentStream = m_CurrentContext->stream.get();
  // The recorded calls have so far only been stored, so they take effect here. The main context
  // has to be current again by now, or the call would be written into the stream just emptied.
  CallDisplayList(*recorded, properties);
  if (valid)
  {
    *list = recorded;
    return true;
  }
  // Drops the reference from creation. If the call above was recorded, it took a reference of its
  // own, so the list lives on until the worker is done with it.
  recorded->Release();
  return false;
}

// Evaluates the list's patched values on this thread with the given properties, then records the
// call with those values or plays the list directly. Afterwards the client's stage flags and
// stencil bits are brought in line with what the list leaves behind.
void GfxDeviceClient::CallDisplayList(ThreadedDisplayList& list, const Quillform::PropertySheet* properties)
{
  const GpuProgramPatchRecord& patches = list.GetPatches();
  if (m_Serialize)
  {
    // The values follow the list's address, one block per kind.
    list.AddRef();
    BeginGfxCommand<kGfxCmd_CallDisplayList>(*m_CurrentStream, &list);
    // Kinds without patches add no bytes. The others get their count times the size of one value,
    // aligned to 4: three patches of a 16-byte kind take 48 bytes. The values are computed
    // straight into the stream, so none are stored in the shared list while the worker may be
    // playing it.
    for (int kind = 0; kind < kDisplayListPatchKinds; ++kind)
      if (const size_t count = GetDisplayListPatches(patches, kind).size(); count != 0)
        EvaluateDisplayListPatches(patches, kind, properties,
                                   static_cast<uint8_t*>(m_CurrentStream->GetWritePointer(
                                       uint32_t(count) * kDisplayListPatchSizes[kind], 4)));
    EndGfxCommand<kGfxCmd_CallDisplayList>(*m_CurrentStream);
  }
  else if (m_Worker != nullptr && m_RealDevice != nullptr)
  {
    std::vector<uint8_t> values;
    for (int kind = 0; kind < kDisplayListPatchKinds; ++kind)
      if (const size_t count = GetDisplayListPatches(patches, kind).size(); count != 0)
      {
        values.resize(count * kDisplayListPatchSizes[kind]);
        EvaluateDisplayListPatches(patches, kind, properties, values.data());
        // With no stream to carry the values, they are written into the list itself. This suits
        // the direct path, where the list is played right below, before another call can replace
        // them.
        list.WritePatchValues(kind, values.data());
      }
    m_Worker->PlayDisplayListDirect(&list);
  }
  // A list that sets no shaders leaves the flags of the caller's context alone.
  if (list.SetsShaders())
    SetActiveStageFlags(list.GetStageFlags());
  SetDeviceValue2(list.GetDeviceValue());
}

void ThreadedDisplayList::Call(const Quillform::PropertySheet* properties)
{
  // A list without a client has nothing to play it, and the call does nothing.
  if (m_Client != nullptr)
    m_Client->CallDisplayList(*this, properties);
}

void GfxDeviceClient::SetActiveStageFlags(const std::array<bool, kShaderStageCount>& flags)
{
  // Changes what IsShaderActive answers for the current context; no command is sent.
  m_CurrentContext->stageActive = flags;
}
