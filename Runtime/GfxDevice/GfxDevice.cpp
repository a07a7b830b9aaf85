/*
 * Implements the behaviour that render devices inherit: projection conventions, ID counters,
 * plug-in hooks, default vertex data, buffer lists and frame statistics. Device-specific work goes
 * through virtual calls such as CreateVertexBuffer and CreateDynamicVBO, which reach a derived
 * device only once it is constructed, so those shared buffers are made on first request. The ID
 * counters, the plug-in sender and callbacks and the native texture map are shared by the whole
 * process, and of these the map has a mutex and the counters are atomic. Geometry jobs have to
 * finish before the dynamic vertex buffer is deleted, and the teardown keeps that order.
 */
#include "Runtime/GfxDevice/GfxDevice.h"

#include <sparsehash/dense_hash_map>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <mutex>
#include <vector>

#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/GfxDevice/DynamicBatching.h"
#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/GeometryJobs.h"
#include "Runtime/GfxDevice/GpuCaps.h"
#include "Runtime/GfxDevice/ImmediateModeRecorder.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/PluginEvents.h"

namespace {

// IDs 1..10 never come from the counter; the first texture ID is 11.
std::atomic<uint32_t> g_TextureIDCounter{10};
// Holds the last ID given out, so the first compute buffer gets 1.
std::atomic<uint32_t> g_ComputeBufferIDCounter{0};
// Null until a sender is set; IssuePluginEvent then drops the event.
PluginRenderEventSender g_PluginSender = nullptr;

// Texture IDs bound to native textures (RegisterNativeTexture); the engine
// textures behind IDs are in TextureIdMap.h.
struct NativeTextureMap
{
  NativeTextureMap()
  {
    // dense_hash_map needs an empty key before the first insert and a deleted key before the first
    // erase. Both values are therefore reserved and must not be used as texture IDs.
    map.set_empty_key(static_cast<TextureID>(-1));
    map.set_deleted_key(static_cast<TextureID>(-2));
    map.min_load_factor(0.2f);
    map.max_load_factor(0.5f);
    map.resize(32);
  }
  std::mutex lock;
  google::dense_hash_map<TextureID, intptr_t> map;
};

// The map is built on the first call. Callers take its lock before touching the table, since
// lookups and changes may come from different threads.
NativeTextureMap& GetNativeTextureMap()
{
  static NativeTextureMap map;
  return map;
}

constexpr int kTransformOddNegativeScale = 1 << 2;
// Bytes per vertex, and the row length of the patterns in GetDefaultVertexBuffer.
constexpr int kDefaultVertexStride = 8;

}  // namespace

void SetPluginRenderEventSender(PluginRenderEventSender sender) { g_PluginSender = sender; }
PluginRenderEventSender GetPluginRenderEventSender() { return g_PluginSender; }

namespace
{
// A function-local static exists by the time it is first used, so registration also works from
// another file's static initialisers.
std::vector<PluginRenderEventCallback>& RegisteredRenderEventCallbacks()
{
  static std::vector<PluginRenderEventCallback> callbacks;
  return callbacks;
}
}  // namespace

// Null and already registered callbacks are ignored. The list has no lock, so registration and
// lookup must not overlap on different threads.
void RegisterPluginRenderEventCallback(PluginRenderEventCallback callback)
{
  std::vector<PluginRenderEventCallback>& callbacks = RegisteredRenderEventCallbacks();
  if (callback != nullptr && std::find(callbacks.begin(), callbacks.end(), callback) == callbacks.end())
    callbacks.push_back(callback);
}

// The number is compared with the registered callbacks and not cast to a function pointer, so an
// unregistered address gives null.
PluginRenderEventCallback FindPluginRenderEventCallback(uint64_t address)
{
  for (PluginRenderEventCallback callback : RegisteredRenderEventCallbacks())
    if (reinterpret_cast<uint64_t>(callback) == address)
      return callback;
  return nullptr;
}

// Incomplete primitives are dropped. Quads count as two triangles each, and dividing first
// discards the leftovers: 10 vertices give 10 / 4 * 2 = 4. A strip of 5 gives 3 triangles, and the
// n >= 2 test keeps the unsigned subtraction from wrapping.
uint32_t GetPrimitiveCount(uint32_t n, int topology)
{
  switch (topology)
  {
    case kPrimitiveTriangles: return n / 3;
    case kPrimitiveTriangleStrip: return n >= 2 ? n - 2 : 0;
    case kPrimitiveQuads: return n / 4 * 2;
    case kPrimitiveLines: return n / 2;
    case kPrimitiveLineStrip: return n >= 1 ? n - 1 : 0;
    case kPrimitivePoints: return n;
    default: return 0;
  }
}

GfxDevice::GfxDevice()
    : m_Immediate(std::make_unique<ImmediateModeRecorder>(*this)), m_GeometryJobs(std::make_unique<GeometryJobTable>())
{
}

GfxDevice::~GfxDevice()
{
  // In this destructor virtual calls reach GfxDevice's own versions, because the derived part is
  // already gone. Cleanup that needs a derived override belongs in the derived destructor.
  AbandonDynamicBatch(*this);
  WaitForAllGeometryJobs();
  ReleaseDynamicVBO();
}

void GfxDevice::InvalidateState()
{
  m_Immediate->ResetCurrentVertex();
  m_UserBackfaceMode = false;
  m_ForceCullMode = -1;
}

void GfxDevice::SetInvertProjectionMatrix(bool invert)
{
  // The negations below are a toggle, so repeating them for an unchanged value would undo the
  // flip.
  if (invert == m_InvertProjectionMatrix)
    return;
  m_InvertProjectionMatrix = invert;
  m_BuiltinParamValues.Vector(kBuiltinVectorProjectionParams).x = invert ? -1.0f : 1.0f;
  // Negate the second row's scale and translation (y output).
  Matrix4x4f& projection = m_BuiltinParamValues.Matrix(kBuiltinMatrixProjection);
  projection.Get(1, 1) = -projection.Get(1, 1);
  projection.Get(1, 3) = -projection.Get(1, 3);
}

void GfxDevice::SetWorldMatrixAndType(const Matrix4x4f& matrix, int transformType)
{
  SetWorldMatrix(matrix);
  SetOddNegativeScale((transformType & kTransformOddNegativeScale) != 0);
}

void GfxDevice::ToDeviceProjectionMatrix(Matrix4x4f& m, int conventionFlags, bool renderIntoTexture) const
{
  // Bit 0 of the flags leaves the matrix as it is.
  if (conventionFlags & 1)
    return;
  if (renderIntoTexture)
    for (int column = 0; column < 4; ++column)
      m.Get(1, column) = -m.Get(1, column);
  // Maps clip depth from -w..w to 0..w: z = -w becomes 0 and z = w stays w. Only row 2 is written
  // and row 3 only read, so the columns are independent.
  for (int column = 0; column < 4; ++column)
    m.Get(2, column) = (m.Get(2, column) + m.Get(3, column)) * 0.5f;
}

void GfxDevice::SetLODFade(float fade)
{
  BuiltinVector& v = m_BuiltinParamValues.Vector(kBuiltinVectorLODFade);
  const float steps = std::floor(fade * 16.0f);
  v.x = fade;
  // The fade rounded down to sixteenths and capped at 15/16: 0.53 gives 8/16, while 1.0 would give
  // 16 steps and is held at 15.
  v.y = steps > 15.0f ? 15.0f / 16.0f : steps / 16.0f;
  v.z = 0.0f;
  v.w = 0.0f;
}

GpuProgram* GfxDevice::CreateGpuProgram(const char* source, CreateGpuProgramOutput& output)
{
  return CreateGpuProgramFromSource(*this, source, output);
}

void GfxDevice::DestroyGpuProgram(GpuProgram* program) { delete program; }

int GfxDevice::GetCurrentTargetWidth() const
{
  const RenderSurfaceHandle surface = GetActiveRenderColorSurface(0);
  return surface ? surface->width : 0;
}

int GfxDevice::GetCurrentTargetHeight() const
{
  const RenderSurfaceHandle surface = GetActiveRenderColorSurface(0);
  return surface ? surface->height : 0;
}

bool GfxDevice::IsRenderTextureSizeSupported(int width, int height) const
{
  const int maxSize = GetGpuCaps().maxRenderTextureSize;
  return width <= maxSize && height <= maxSize;
}

// fetch_add returns the old value, hence the + 1; the atomic step keeps two threads from getting
// the same ID.
TextureID AllocateTextureID() { return g_TextureIDCounter.fetch_add(1) + 1; }

TextureID GfxDevice::CreateTextureID() { return AllocateTextureID(); }

void SetNativeTexture(TextureID texture, intptr_t nativeTexture)
{
  NativeTextureMap& ids = GetNativeTextureMap();
  std::lock_guard<std::mutex> hold(ids.lock);
  if (nativeTexture)
    ids.map[texture] = nativeTexture;
  else
    ids.map.erase(texture);
}

void GfxDevice::RegisterNativeTexture(TextureID texture, intptr_t nativeTexture)
{
  SetNativeTexture(texture, nativeTexture);
}

void GfxDevice::UnregisterNativeTexture(TextureID texture) { SetNativeTexture(texture, 0); }

// Returns 0 for an unknown ID. This is unambiguous because SetNativeTexture erases an entry
// instead of storing 0.
intptr_t FindNativeTexture(TextureID texture)
{
  NativeTextureMap& ids = GetNativeTextureMap();
  std::lock_guard<std::mutex> hold(ids.lock);
  const auto found = ids.map.find(texture);
  return found == ids.map.end() ? 0 : found->second;
}

void GfxDevice::DynamicVBOFrameHook() { GetDynamicVBO().FrameHook(); }

void GfxDevice::IssuePluginEvent(int eventID)
{
  if (g_PluginSender)
    g_PluginSender(eventID);
}

void GfxDevice::InvokePluginCallback(PluginCallback callback, void* userData)
{
  // The callback may change graphics state behind the device's back, so cached state is
  // invalidated on both sides of the call. The callback must not be null.
  BeforePluginCall();
  callback(userData);
  AfterPluginCall();
}

ComputeBufferID GfxDevice::CreateComputeBufferID() { return g_ComputeBufferIDCounter.fetch_add(1) + 1; }

// Created on first use, and again after ReleaseDynamicVBO. CreateDynamicVBO must return an object,
// as the result is dereferenced.
DynamicVBO& GfxDevice::GetDynamicVBO()
{
  if (!m_DynamicVBO)
    m_DynamicVBO = CreateDynamicVBO();
  return *m_DynamicVBO;
}

// The kind indexes two-element arrays, so it must be 0 or 1. Growing refills the same buffer
// object, so pointers returned earlier stay valid until ReleaseDeviceResources.
VertexBuffer* GfxDevice::GetDefaultVertexBuffer(int kind, size_t vertexCount)
{
  vertexCount = std::max<size_t>(vertexCount, 1);
  VertexBuffer*& buffer = m_DefaultVertexBuffers[kind];
  size_t& capacity = m_DefaultVertexBufferCapacity[kind];
  if (buffer && vertexCount <= capacity)
    return buffer;
  if (!buffer)
    buffer = CreateVertexBuffer();
  // The capacity is still unchanged here, so a later call tries the creation again.
  if (!buffer)
    return nullptr;
  // A request for 100 vertices gives 128, or 1024 bytes; later requests up to 128 reuse the buffer
  // without an upload.
  capacity = std::bit_ceil(vertexCount);
  static constexpr uint8_t kPatterns[2][kDefaultVertexStride] = {
      {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00},
      {0x00, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0x00, 0x00},
  };
  std::vector<uint8_t> block(capacity * kDefaultVertexStride);
  for (size_t i = 0; i < capacity; ++i)
    std::copy(kPatterns[kind], kPatterns[kind] + kDefaultVertexStride, block.data() + i * kDefaultVertexStride);
  UpdateVertexBuffer(buffer, 0, 1, block.size(), block.data(), 0);
  return buffer;
}

void GfxDevice::LinkBuffer(GfxBuffer*& head, GfxBuffer* buffer)
{
  // Unlinking first lets a buffer already in this list be linked again without forming a cycle,
  // and leaves its prev null as the head needs.
  UnlinkBuffer(head, buffer);
  buffer->next = head;
  if (head)
    head->prev = buffer;
  head = buffer;
}

void GfxDevice::UnlinkBuffer(GfxBuffer*& head, GfxBuffer* buffer)
{
  if (buffer->prev)
    buffer->prev->next = buffer->next;
  else if (head == buffer)
    head = buffer->next;
  if (buffer->next)
    buffer->next->prev = buffer->prev;
  // Cleared links make a second unlink harmless.
  buffer->prev = buffer->next = nullptr;
}

// Must run while the derived device still exists, since DeleteVertexBuffer does nothing in the
// base class. Clearing the pointers and capacities makes the next GetDefaultVertexBuffer call
// start afresh.
void GfxDevice::ReleaseDeviceResources()
{
  m_Immediate->ReleaseResources();
  for (VertexBuffer*& buffer : m_DefaultVertexBuffers)
  {
    if (buffer)
      DeleteVertexBuffer(buffer);
    buffer = nullptr;
  }
  m_DefaultVertexBufferCapacity[0] = m_DefaultVertexBufferCapacity[1] = 0;
}

void GfxDevice::ReleaseDynamicVBO()
{
  // Geometry jobs may still write into its chunks.
  WaitForAllGeometryJobs();
  delete m_DynamicVBO;
  // Lets a repeated release pass harmlessly and GetDynamicVBO create a new one.
  m_DynamicVBO = nullptr;
}

void GfxThreadableDevice::SetShadersMainThread(GpuProgram* const programs[kShaderStageCount],
                                               const GpuProgramParameters* const params[kShaderStageCount],
                                               const Quillform::PropertySheet* properties)
{
  ErrorString("Don't call SetShadersMainThread on threadable device! Use GraphicsHelper instead");
}

RectInt FlipRectInTarget(const RectInt& rect, int targetHeight)
{
  // In a target 100 high, y 10 and height 20 give edges 70 and 90, so y becomes 70 with height 20.
  // With y 90 the edges are -10 and 10, and the result is cut to y 0, height 10.
  const int top = targetHeight - rect.y - rect.height;
  const int bottom = targetHeight - rect.y;
  RectInt flipped = rect;
  flipped.y = std::max(0, std::min(top, bottom));
  flipped.height = std::max(0, std::max(top, bottom) - flipped.y);
  return flipped;
}

void GfxDevice::ResetFrameStats() { m_Stats.ResetFrameCounters(); }
void GfxDevice::BeginFrameStats() { m_Stats.BeginFrameTimer(); }
void GfxDevice::EndFrameStats() { m_Stats.EndFrameTimer(); }
// There is one saved copy, so a second save before the restore overwrites the first.
void GfxDevice::SaveStats() { GfxDeviceStats::CopyCounters(m_SavedStats, m_Stats); }
void GfxDevice::RestoreStats() { GfxDeviceStats::CopyCounters(m_Stats, m_SavedStats); }
void GfxDevice::AddBatchStats(int primitives, int vertices, int objects)
{
  m_Stats.AddStaticBatch(primitives, vertices, objects);
}
// Counts as a dynamic batch, where AddBatchStats counts a static one.
void GfxDevice::AddBatchStats2(int primitives, int vertices, int objects)
{
  m_Stats.AddDynamicBatch(primitives, vertices, objects);
}
void GfxDevice::CountSetPassCall() { m_Stats.CountSetPassCall(); }

void GfxDevice::ImmediateShape(float x, float y, float z, float size, int shape)
{
  m_Immediate->Shape(x, y, z, size, shape);
}
void GfxDevice::ImmediateVertex(float x, float y, float z) { m_Immediate->Vertex(x, y, z); }
void GfxDevice::ImmediateNormal(float x, float y, float z) { m_Immediate->Normal(x, y, z); }
void GfxDevice::ImmediateColor(float r, float g, float b, float a) { m_Immediate->Color(r, g, b, a); }
void GfxDevice::ImmediateTexCoordAll(float x, float y, float z) { m_Immediate->TexCoordAll(x, y, z); }
void GfxDevice::ImmediateTexCoord(int unit, float x, float y, float z) { m_Immediate->TexCoord(unit, x, y, z); }
void GfxDevice::ImmediateBegin(int primitiveType, const VertexChannelBindings* bindings)
{
  m_Immediate->Begin(primitiveType, bindings);
}
void GfxDevice::ImmediateEnd() { m_Immediate->End(); }
