/*
 * Stands in for a graphics device with plain memory, so tests can issue calls and then inspect
 * what arrived. Uploads end up in byte vectors, draws are appended to parallel lists, and many
 * other calls do nothing or give a fixed answer. ReadDrawnChunk joins those lists with the buffer
 * contents to show the geometry of one draw, so it has to run while the drawn buffers still exist
 * and hold the same data. A subclass replaces the shared state objects with one per description,
 * and two free functions switch the shared capabilities to and from ES 3 programs.
 */
#pragma once
// A small device for testing the base behaviours: state queries return what
// was set, vertex buffers are kept in memory and every update is recorded.
#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <vector>

#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GpuCaps.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/HostPresent.h"

// The device's update and write methods cast to this type without a check, so they accept only
// buffers made by its own CreateVertexBuffer.
class TestVertexBuffer : public VertexBuffer
{
public:
  std::vector<uint8_t> contents;
};

class TestIndexBuffer : public IndexBuffer
{
public:
  std::vector<uint8_t> contents;
};

class TestDynamicVBO : public GenericDynamicVBO
{
public:
  using GenericDynamicVBO::GenericDynamicVBO;
  void FrameHook() override
  {
    GenericDynamicVBO::FrameHook();
    ++frames;
  }
  int frames = 0;
};

// A program that reads nothing from the packed values.
class TestGpuProgram : public GpuProgram
{
public:
  const uint8_t* ApplyGpuProgram(const GpuProgramParameters&, const uint8_t* buffer) override { return buffer; }
};

// Stores `size` bytes of `data` (or zeros) as the buffer's contents.
template <typename Buffer>
void StoreBufferContents(Buffer* buffer, uint32_t usage, uint32_t mode, size_t size, const void* data)
{
  buffer->usage = usage;
  buffer->mode = mode;
  buffer->size = size;
  // Null data still gives `size` real bytes, so a later write through the Begin methods has memory
  // to point into. Old contents are replaced in full, even by a smaller update.
  if (data != nullptr)
    buffer->contents.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
  else
    buffer->contents.assign(size, 0);
}

// The counters and draw lists are not reset here, so they cover the device's whole life. A test
// that cares about one step has to note the values before it or clear them.
class TestGfxDevice : public GfxThreadableDevice
{
public:
  // Buffers the tests left alive go with the device.
  ~TestGfxDevice() override
  {
    // The cleanup belongs in this destructor because the virtual Delete calls reach this class's
    // versions only while this part of the object still exists.
    ReleaseDeviceResources();
    ReleaseDynamicVBO();
    // The loop ends because DeleteVertexBuffer unlinks the head of the list; without that it would
    // fetch the same deleted buffer again.
    while (GfxBuffer* buffer = GetFirstVertexBuffer())
      DeleteVertexBuffer(static_cast<VertexBuffer*>(buffer));
    while (GfxBuffer* buffer = GetFirstIndexBuffer())
      DeleteIndexBuffer(static_cast<IndexBuffer*>(buffer));
  }

  void Clear(uint32_t, const float[4], float, int) override {}
  // All descriptions share one member object and none is stored, so states cannot be told apart by
  // address here. The device owns the object.
  DeviceBlendState* CreateBlendState(const GfxBlendState& state) override { return &blend; }
  DeviceDepthState* CreateDepthState(GfxDepthState state) override { return &depth; }
  DeviceStencilState* CreateStencilState(const GfxStencilState& state) override { return &stencil; }
  DeviceRasterState* CreateRasterState(const GfxRasterState& state) override { return &raster; }
  void SetBlendState(const DeviceBlendState*) override {}
  void SetRasterState(const DeviceRasterState*) override {}
  void SetDepthState(const DeviceDepthState*) override {}
  void SetStencilState(const DeviceStencilState*, int) override {}
  void SetSRGBWrite(bool enable) override { srgbWrite = enable; }
  bool GetSRGBWrite() override { return srgbWrite; }
  void SetUserBackfaceMode(bool enable) override { m_UserBackfaceMode = enable; }
  void SetForceCullMode(int mode) override { m_ForceCullMode = mode; }
  void SetWireframe(bool wire) override { wireframe = wire; }
  bool GetWireframe() const override { return wireframe; }
  void SetWorldMatrix(const Matrix4x4f& m) override { world = m; }
  void SetViewMatrix(const Matrix4x4f& m) override { view = m; }
  void SetProjectionMatrix(const Matrix4x4f& m) override
  {
    // Kept with the built-in parameter values, so code that reads the projection from there sees
    // the same matrix as GetProjectionMatrix.
    m_BuiltinParamValues.Matrix(kBuiltinMatrixProjection) = m;
  }
  const Matrix4x4f& GetWorldViewMatrix() const override { return view; }
  const Matrix4x4f& GetWorldMatrix() const override { return world; }
  const Matrix4x4f& GetViewMatrix() const override { return view; }
  const Matrix4x4f& GetProjectionMatrix() const override
  {
    return m_BuiltinParamValues.Matrix(kBuiltinMatrixProjection);
  }
  const Matrix4x4f& GetDeviceProjectionMatrix() const override { return GetProjectionMatrix(); }
  void SetOddNegativeScale(bool odd) override { oddNegativeScale = odd; }
  void SetViewport(const RectInt& rect) override { viewport = rect; }
  RectInt GetViewport() const override { return viewport; }
  void SetScissorRect(const RectInt& rect) override { scissor = rect; }
  void DisableScissor() override {}
  bool IsScissorEnabled() const override { return false; }
  RectInt GetScissorRect() const override { return scissor; }
  // Only the latest call is kept: three textures followed by one leave one entry. The bindings are
  // copied, so the caller's array may go away afterwards.
  void SetTextures(ShaderStage stage, int count, const TextureBinding* bindings) override
  {
    boundTextureStage = stage;
    boundTextures.assign(bindings, bindings + count);
  }
  void SetTextureParams(TextureID, int, int, int, int, bool, int, float) override {}
  void SetShaderPropertyBlock(const ShaderPropertyBlock&) override {}
  bool IsShaderActive(ShaderStage) const override { return false; }
  // As the real devices: the shaders library frees the sub-program.
  void DestroySubProgram(Quillform::SubProgram* subProgram) override
  {
    // The hook is optional; without one, or with a null sub-program, the call does nothing.
    if (subProgram && GetShaderServiceHooks().destroySubProgram)
      GetShaderServiceHooks().destroySubProgram(*subProgram);
  }
  VertexBuffer* CreateVertexBuffer() override
  {
    auto* buffer = new TestVertexBuffer;
    // Linking puts the buffer into the list that the destructor empties.
    LinkVertexBuffer(buffer);
    ++vertexBuffersCreated;
    return buffer;
  }
  void UpdateVertexBuffer(VertexBuffer* buffer, uint32_t usage, uint32_t mode, size_t size, const void* data,
                          uint32_t) override
  {
    StoreBufferContents(static_cast<TestVertexBuffer*>(buffer), usage, mode, size, data);
    ++vertexUploads;
  }
  // Returns a pointer straight into the stored bytes, so writes take effect at once and do not
  // count as uploads. The length is ignored: offset plus length must stay within the size of the
  // last update. A later update may reallocate the bytes and leave the pointer dangling.
  void* BeginVertexBufferWrite(VertexBuffer* buffer, size_t offset, size_t) override
  {
    return static_cast<TestVertexBuffer*>(buffer)->contents.data() + offset;
  }
  IndexBuffer* CreateIndexBuffer() override
  {
    auto* buffer = new TestIndexBuffer;
    LinkIndexBuffer(buffer);
    return buffer;
  }
  void UpdateIndexBuffer(IndexBuffer* buffer, uint32_t usage, uint32_t mode, size_t size, const void* data,
                         uint32_t) override
  {
    StoreBufferContents(static_cast<TestIndexBuffer*>(buffer), usage, mode, size, data);
    ++indexUploads;
  }
  void* BeginIndexBufferWrite(IndexBuffer* buffer, size_t offset, size_t) override
  {
    return static_cast<TestIndexBuffer*>(buffer)->contents.data() + offset;
  }
  void DeleteIndexBuffer(IndexBuffer* buffer) override
  {
    if (!buffer)
      return;
    // Unlinking comes before the delete, since the device's list would otherwise keep a pointer to
    // freed memory.
    UnlinkIndexBuffer(buffer);
    delete buffer;
  }
  void DeleteVertexBuffer(VertexBuffer* buffer) override
  {
    if (!buffer)
      return;
    UnlinkVertexBuffer(buffer);
    delete buffer;
  }
  // Every declaration asked for is kept; the handle is its place + 1.
  VertexDeclaration* GetVertexDeclaration(const ChannelInfo channels[kVertexChannelCount]) override
  {
    // Equal channel sets are not merged: asking twice gives two entries and two handles.
    declarations.emplace_back();
    std::copy(channels, channels + kVertexChannelCount, declarations.back().begin());
    // The size after the append is the handle, so the first declaration gets 1 and no handle is
    // null. It is a number in pointer form and must not be dereferenced.
    return reinterpret_cast<VertexDeclaration*>(declarations.size());
  }
  const std::array<ChannelInfo, kVertexChannelCount>& Declaration(const VertexDeclaration* handle) const
  {
    // A null handle wraps around to the largest size_t, which makes at() throw. The returned
    // reference lasts until the next GetVertexDeclaration, which may move the entries.
    return declarations.at(reinterpret_cast<size_t>(handle) - 1);
  }
  // Draws are logged range by range and counted in the frame statistics.
  void DrawBuffers(IndexBuffer* indexBuffer, const VertexStreamSource* streams, int streamCount,
                   const DrawBuffersRange* ranges, int rangeCount, VertexDeclaration*,
                   const VertexChannelBindings&) override
  {
    // A null index buffer is recorded too and marks an unindexed draw. ReadDrawnChunk uses one
    // index for all three lists, so they stay in step only if each call passes one stream and one
    // range. After a call with two ranges, the next draw has its range at entry 2 but its index
    // buffer at entry 1.
    drawnIndexBuffers.push_back(indexBuffer);
    drawnStreams.insert(drawnStreams.end(), streams, streams + streamCount);
    DrawRanges(ranges, rangeCount);
  }
  void DrawRanges(const DrawBuffersRange* ranges, int rangeCount)
  {
    drawnRanges.insert(drawnRanges.end(), ranges, ranges + rangeCount);
    m_Stats.CountDrawBuffers(ranges, rangeCount);
  }
  void SetRenderTargets(const RenderTargetSetup&) override {}
  RenderSurfaceHandle CreateRenderColorSurface(TextureID, int, int, int, int, int, int, uint32_t) override
  {
    return nullptr;
  }
  RenderSurfaceHandle CreateRenderDepthSurface(TextureID, int, int, int, int, int, uint32_t) override
  {
    return nullptr;
  }
  void DestroyRenderSurface(RenderSurfaceHandle& surface) override { surface = nullptr; }
  void ResolveColorSurface(RenderSurfaceHandle, RenderSurfaceHandle) override {}
  void DiscardContents(RenderSurfaceHandle&) override {}
  RenderSurfaceHandle GetActiveRenderColorSurface(int) const override { return activeColor; }
  RenderSurfaceHandle GetActiveRenderDepthSurface() const override { return nullptr; }
  int GetActiveRenderTargetCount() const override { return 1; }
  // The caller owns the surface until it passes it to DeallocRenderSurface; the device keeps no
  // list of them.
  RenderSurfaceBase* AllocRenderSurface(bool isColor) override
  {
    auto* surface = new RenderSurfaceBase;
    surface->colorSurface = isColor;
    return surface;
  }
  void CopyRenderSurfaceDesc(RenderSurfaceBase* destination, const RenderSurfaceBase* source) override
  {
    *destination = *source;
  }
  void DeallocRenderSurface(RenderSurfaceBase* surface) override { delete surface; }
  void RenderTextureCreatedHint(RenderSurfaceHandle, int, int) override {}
  void UploadTexture2D(TextureID, int, const uint8_t*, size_t, int, int, int, int, uint32_t, int) override {}
  void UploadTextureSubData2D(TextureID, const uint8_t*, size_t, int, int, int, int, int, int, int) override {}
  void UploadTextureCube(TextureID, const uint8_t*, size_t, size_t, int, int, int, uint32_t, int) override {}
  void UploadTexture3D(TextureID, const uint8_t*, size_t, int, int, int, int, int, uint32_t) override {}
  void DeleteTexture(TextureID) override {}
  bool IsReadyForFrame() const override { return true; }
  void BeginFrame() override { m_InsideFrame = true; }
  void EndFrame() override { m_InsideFrame = false; }
  // As the real devices: the frame figures go to the host's present path.
  void PresentCurrentFrame() override
  {
    ++presents;
    PresentFrameToHost(m_Stats);
  }
  bool IsValidState() override { return true; }
  void FinishRendering() override {}
  bool CaptureScreenshot(int, int, int, int, uint8_t*) override { return false; }
  bool ReadbackTexture(ImageRef&, int, int, int, int, int, int) override { return false; }
  void GrabIntoRenderTexture(RenderSurfaceHandle, RenderSurfaceHandle, int, int, int, int) override {}
  void BeforeDrawCall() override {}
  void ReloadAfterContextLoss() override {}
  // Programs are recorded by kind and text.
  GpuProgram* BuildGpuProgram(int kind, const char* text, CreateGpuProgramOutput&) override
  {
    // The text is copied into a std::string, so it must not be null and may be freed by the caller
    // afterwards.
    builtPrograms.push_back({kind, text});
    return new TestGpuProgram;
  }
  void SetRenderer(int renderer) { m_Renderer = renderer; }
  // Mode and minimum size are read when the object is made, so a test has to set the fields before
  // that.
  DynamicVBO* CreateDynamicVBO() override { return new TestDynamicVBO(*this, dynamicVBOMode, dynamicVBOMinBytes, dynamicVBOMinBytes); }
  void SetShadersThreadable(GpuProgram* const[kShaderStageCount], const GpuProgramParameters* const[kShaderStageCount],
                            const uint8_t* const[kShaderStageCount]) override {}
  bool Init(int) override { return true; }
  void InvalidateState() override
  {
    GfxDevice::InvalidateState();
    ++invalidations;
  }

  DeviceBlendState blend;
  DeviceDepthState depth;
  DeviceStencilState stencil;
  DeviceRasterState raster;
  Matrix4x4f world, view;
  RectInt viewport, scissor;
  // Set by tests and not owned: the device neither creates nor frees this surface.
  RenderSurfaceBase* activeColor = nullptr;
  bool srgbWrite = false, wireframe = false, oddNegativeScale = false;
  int vertexBuffersCreated = 0;
  int vertexUploads = 0, indexUploads = 0;
  int presents = 0;
  ShaderStage boundTextureStage = kShaderStageNone;
  std::vector<TextureBinding> boundTextures;
  // Looked up by handle, so entries must not be erased or reordered while handles are in use.
  std::vector<std::array<ChannelInfo, kVertexChannelCount>> declarations;
  std::vector<DrawBuffersRange> drawnRanges;
  std::vector<IndexBuffer*> drawnIndexBuffers;
  std::vector<VertexStreamSource> drawnStreams;
  int dynamicVBOMode = 1;
  std::vector<std::pair<int, std::string>> builtPrograms;
  size_t dynamicVBOMinBytes = 0; // both minimum buffer sizes
  int invalidations = 0;
};

// One drawn chunk of dynamic geometry as the device read it.
struct DrawnChunk
{
  std::vector<uint8_t> vertices; // the drawn vertices only
  std::vector<uint16_t> indices; // empty for unindexed draws
  uint32_t stride = 0;
  int topology = 0;

  // Copies the bytes instead of casting the pointer, because an offset need not be aligned for T.
  // Nothing is bounds-checked: the vertex must be below VertexCount() and the value must end
  // inside the stored bytes.
  template <class T>
  T Read(size_t vertex, size_t offset) const
  {
    T value;
    std::memcpy(&value, vertices.data() + vertex * stride + offset, sizeof(T));
    return value;
  }
  Vector3f Position(size_t vertex) const { return Read<Vector3f>(vertex, 0); }
  size_t VertexCount() const { return stride != 0 ? vertices.size() / stride : 0; }
};

// Draw `index` of the device; indexed draws give their whole vertex range.
inline DrawnChunk ReadDrawnChunk(const TestGfxDevice& device, size_t index)
{
  DrawnChunk chunk;
  const DrawBuffersRange& range = device.drawnRanges.at(index);
  const VertexStreamSource& stream = device.drawnStreams.at(index);
  // The bytes are read now and not at draw time, so an upload made after the draw shows up here.
  const auto& bytes = static_cast<const TestVertexBuffer*>(stream.buffer)->contents;
  chunk.stride = stream.stride;
  chunk.topology = range.topology;
  size_t first = range.firstVertex, count = range.vertexCount;
  if (const auto* indexBuffer = static_cast<const TestIndexBuffer*>(device.drawnIndexBuffers.at(index)))
  {
    // firstIndexByte counts bytes, so it is added before the cast. Indices are taken to be 16 bits
    // wide.
    const auto* indices = reinterpret_cast<const uint16_t*>(indexBuffer->contents.data() + range.firstIndexByte);
    chunk.indices.assign(indices, indices + range.indexCount);
    // The copy starts at baseVertex, so index values address the chunk directly: with baseVertex
    // 4, index 0 is buffer vertex 4 and chunk vertex 0.
    first = range.baseVertex;
    // With no vertex count in the range, everything from baseVertex to the buffer's end is taken:
    // 96 bytes at stride 12 with baseVertex 2 give 96 / 12 - 2 = 6 vertices.
    if (count == 0)
      count = bytes.size() / stream.stride - first;
  }
  chunk.vertices.assign(bytes.begin() + long(first * stream.stride), bytes.begin() + long((first + count) * stream.stride));
  return chunk;
}

// A test device whose state objects are distinct per description: equal
// descriptions give the same object, so tests can tell states apart by
// address and read each one's description back.
class InterningTestGfxDevice : public TestGfxDevice
{
public:
  DeviceBlendState* CreateBlendState(const GfxBlendState& state) override { return Intern(blends, state); }
  DeviceDepthState* CreateDepthState(GfxDepthState state) override { return Intern(depths, state); }
  DeviceStencilState* CreateStencilState(const GfxStencilState& state) override { return Intern(stencils, state); }
  DeviceRasterState* CreateRasterState(const GfxRasterState& state) override { return Intern(rasters, state); }

  std::vector<std::unique_ptr<DeviceBlendState>> blends;
  std::vector<std::unique_ptr<DeviceDepthState>> depths;
  std::vector<std::unique_ptr<DeviceStencilState>> stencils;
  std::vector<std::unique_ptr<DeviceRasterState>> rasters;

private:
  // Searches for an object with an equal description and makes one only if none matches. The
  // vector holds unique_ptrs, so growth moves the pointers but not the objects, and addresses
  // already handed out stay valid.
  template <typename Object, typename Desc>
  Object* Intern(std::vector<std::unique_ptr<Object>>& objects, const Desc& desc)
  {
    for (const auto& object : objects)
      if (object->sourceState == desc)
        return object.get();
    objects.push_back(std::make_unique<Object>());
    // Later searches compare against this copy, so it is what lets an equal description find the
    // object again.
    objects.back()->sourceState = desc;
    return objects.back().get();
  }
};

// Makes the capabilities say the device runs OpenGL ES 3 programs, so shaders
// whose sub-programs are marked "gles3" load on a test device; the clear
// undoes it at a test's end.
inline void ReportGLES3ProgramsInCaps()
{
  GpuCapsGL& gl = GetGpuCaps().gl;
  gl.hasES3Compatibility = true;
  // The trailing space is part of the prefix. Slot 0 is overwritten and the count becomes 1, so
  // earlier prefixes are no longer counted.
  gl.shaderPrefixes[0] = "gles3 ";
  gl.shaderPrefixCount = 1;
}
// Sets fixed values and does not restore what was there before. The prefix text stays in slot 0,
// but a count of 0 leaves it out of use.
inline void ClearGLES3ProgramsFromCaps()
{
  GpuCapsGL& gl = GetGpuCaps().gl;
  gl.hasES3Compatibility = false;
  gl.shaderPrefixCount = 0;
}
