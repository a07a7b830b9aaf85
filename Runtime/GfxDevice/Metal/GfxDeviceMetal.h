#pragma once
// GfxDeviceMetal: the device interface over Metal (the Metal kit). Engine
// state is set piecewise; Metal wants immutable pipeline and depth-stencil
// objects, so every draw builds a key from the current programs, vertex
// layout, blend state and targets and takes the object cached for it.
// Render targets only record the targets: the pass (one render encoder on
// the frame's command buffer) begins at the first clear or draw, a clear at
// its start becomes its load action, and it ends when the targets change,
// at present or before a read-back. Each draw gets its own block of a
// constant ring, filled from the packed values, property blocks and the
// built-in matrices.
//
// Threading: the device's thread (the main thread). The kit's completion
// thread writes only the last-completed frame number.
// Ownership: the device owns its state objects, caches, buffers, surfaces
// and texture records; the host owns the MTLDevice and the command queue.
#include <atomic>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "Kits/Metal/Metal.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/Metal/HostSurfacesMetal.h"
#include "Runtime/GfxDevice/Metal/ResourcesMetal.h"

// Called when a clear must be drawn as a full-target quad (a pass is open
// already); the camera module installs the engine's quad clear here.
using ClearWithQuadHook = void (*)(uint32_t flags, const float color[4], float depth, int stencil);
void SetClearWithQuadHookMetal(ClearWithQuadHook hook);
ClearWithQuadHook GetClearWithQuadHookMetal();

// Everything a draw's pipeline state depends on, compared as bytes.
struct PipelineKeyMetal
{
  const void* programs[2];
  const void* declaration;
  const void* blend;
  uint32_t inputMask;            // bit 12 + i: program input i is fed
  int8_t inputSource[16];        // source channel per input, -1 none
  uint8_t streamStrides[4];      // low byte of each stream's stride
  uint32_t colorFormats[8];
  uint32_t depthFormat, stencilFormat;
  int32_t sampleCount;
  uint8_t depthWrite, hasStencil, needsDefaultStream, zero;
};

struct DepthStencilKeyMetal
{
  const void* depth;
  const void* stencil;
  uint64_t invertProjection;
};

class GfxDeviceMetal final : public GfxThreadableDevice
{
public:
  explicit GfxDeviceMetal(mtl::DeviceRef device);
  ~GfxDeviceMetal() override;

  // --- Host hooks ---------------------------------------------------------
  // Frame start: counts the frame, binds the back buffer (hint: don't care),
  // moves the constant ring on.
  void StartFrameMetal(RenderSurfaceBase* color, RenderSurfaceBase* depth);
  // Frame end: hands the frame's command buffer to the host (which commits it).
  mtl::CommandBufferRef FinishFrameMetal();
  int GetFrameNumber() const { return m_FrameCounter.load(); }
  int GetLastCompletedFrame() const { return m_LastCompletedFrame.load(); }
  mtl::RenderCommandEncoder* GetCurrentEncoder() const { return m_Encoder.get(); }
  int GetPassState() const { return m_PassState; }
  const ConstantRingMetal& GetConstantRing() const { return m_Ring; }
  size_t GetPipelineCacheSize() const { return m_Pipelines.size(); }
  size_t GetDepthStencilCacheSize() const { return m_DepthStencils.size(); }
  size_t GetSamplerCacheSize() const { return m_Samplers.size(); }
  TextureRecordMetal* FindTextureRecord(TextureID texture);
  mtl::Device& GetMetalDevice() { return *m_Device; }

  // --- State --------------------------------------------------------------
  bool Init(int) override { return false; }
  void InvalidateState() override;
  void Clear(uint32_t flags, const float color[4], float depth, int stencil) override;
  void SetInvertProjectionMatrix(bool invert) override;
  DeviceBlendState* CreateBlendState(const GfxBlendState& state) override;
  DeviceDepthState* CreateDepthState(GfxDepthState state) override;
  DeviceStencilState* CreateStencilState(const GfxStencilState& state) override;
  DeviceRasterState* CreateRasterState(const GfxRasterState& state) override;
  void SetBlendState(const DeviceBlendState* state) override { m_Blend = state; }
  void SetRasterState(const DeviceRasterState* state) override;
  void SetDepthState(const DeviceDepthState* state) override;
  void SetStencilState(const DeviceStencilState* state, int stencilRef) override;
  void SetSRGBWrite(bool) override {}
  bool GetSRGBWrite() override { return false; }
  void SetUserBackfaceMode(bool enable) override;
  void SetForceCullMode(int cullMode) override;
  void SetWireframe(bool wire) override;
  bool GetWireframe() const override { return m_Wireframe; }
  void SetUserDepthBias(float bias, float slopeBias) override;

  // --- Matrices, viewport, scissor ----------------------------------------
  void SetWorldMatrix(const Matrix4x4f& matrix) override;
  void SetViewMatrix(const Matrix4x4f& matrix) override;
  void SetProjectionMatrix(const Matrix4x4f& matrix) override;
  const Matrix4x4f& GetWorldViewMatrix() const override;
  const Matrix4x4f& GetWorldMatrix() const override { return m_World; }
  const Matrix4x4f& GetViewMatrix() const override;
  const Matrix4x4f& GetProjectionMatrix() const override { return m_Projection; }
  const Matrix4x4f& GetDeviceProjectionMatrix() const override;
  void SetOddNegativeScale(bool odd) override;
  void SetViewport(const RectInt& rect) override;
  RectInt GetViewport() const override { return m_Viewport; }
  void SetScissorRect(const RectInt& rect) override;
  void DisableScissor() override;
  bool IsScissorEnabled() const override { return false; }
  RectInt GetScissorRect() const override { return m_Scissor; }

  // --- Textures and programs ----------------------------------------------
  void SetTextures(ShaderStage stage, int count, const TextureBinding* bindings) override;
  void SetTextureParams(TextureID texture, int dimension, int filter, int wrap, int anisoLevel, bool hasMipMaps,
                        int colorSpace, float mipBias) override;
  void SetShaderPropertyBlock(const ShaderPropertyBlock& block) override;
  GpuProgram* BuildGpuProgram(int kind, const char* text, CreateGpuProgramOutput& output) override;
  void SetShadersThreadable(GpuProgram* const programs[kShaderStageCount],
                            const GpuProgramParameters* const params[kShaderStageCount],
                            const uint8_t* const paramsBuffer[kShaderStageCount]) override;
  bool IsShaderActive(ShaderStage stage) const override { return m_Programs[stage] != nullptr; }
  void DestroySubProgram(Quillform::SubProgram* subProgram) override;
  // Pipelines are cached by program address: a destroyed program takes its
  // pipelines along, so a later program at the same address gets its own.
  void DestroyGpuProgram(GpuProgram* program) override;
  void SetGpuProgramName(GpuProgram* program, const char* name) override;
  // Writes the program's packed values into its stage's constant block.
  const uint8_t* ApplyProgramMetal(const GpuProgramMetal& program, const GpuProgramParameters& params,
                                   const uint8_t* buffer);

  // --- Buffers and draws --------------------------------------------------
  IndexBuffer* CreateIndexBuffer() override;
  void UpdateIndexBuffer(IndexBuffer* buffer, uint32_t usage, uint32_t mode, size_t size, const void* data,
                         uint32_t flags) override;
  void* BeginIndexBufferWrite(IndexBuffer* buffer, size_t offset, size_t size) override;
  void DeleteIndexBuffer(IndexBuffer* buffer) override;
  VertexBuffer* CreateVertexBuffer() override;
  void UpdateVertexBuffer(VertexBuffer* buffer, uint32_t usage, uint32_t mode, size_t size, const void* data,
                          uint32_t flags) override;
  void* BeginVertexBufferWrite(VertexBuffer* buffer, size_t offset, size_t size) override;
  void DeleteVertexBuffer(VertexBuffer* buffer) override;
  // Debug names label the buffer's current MTLBuffer (a dynamic buffer's
  // other copies keep theirs).
  void SetIndexBufferName(IndexBuffer* buffer, const char* name) override;
  void SetVertexBufferName(VertexBuffer* buffer, const char* name) override;
  VertexDeclaration* GetVertexDeclaration(const ChannelInfo channels[kVertexChannelCount]) override;
  void DrawBuffers(IndexBuffer* indexBuffer, const VertexStreamSource* streams, int streamCount,
                   const DrawBuffersRange* ranges, int rangeCount, VertexDeclaration* declaration,
                   const VertexChannelBindings& bindings) override;
  void BeforeDrawCall() override;
  DynamicVBO* CreateDynamicVBO() override;

  // --- Render surfaces ----------------------------------------------------
  void SetRenderTargets(const RenderTargetSetup& setup) override;
  RenderSurfaceHandle CreateRenderColorSurface(TextureID texture, int width, int height, int samples, int depth,
                                               int dimension, int format, uint32_t flags) override;
  RenderSurfaceHandle CreateRenderDepthSurface(TextureID texture, int width, int height, int samples,
                                               int dimension, int depthFormat, uint32_t flags) override;
  void DestroyRenderSurface(RenderSurfaceHandle& surface) override;
  void ResolveColorSurface(RenderSurfaceHandle source, RenderSurfaceHandle destination) override;
  void DiscardContents(RenderSurfaceHandle& surface) override;
  RenderSurfaceHandle GetActiveRenderColorSurface(int index) const override { return m_Setup.color[index]; }
  RenderSurfaceHandle GetActiveRenderDepthSurface() const override { return m_Setup.depth; }
  int GetActiveRenderTargetCount() const override { return m_Setup.colorCount; }
  RenderSurfaceBase* AllocRenderSurface(bool isColor) override;
  void CopyRenderSurfaceDesc(RenderSurfaceBase* destination, const RenderSurfaceBase* source) override;
  void DeallocRenderSurface(RenderSurfaceBase* surface) override;
  void RenderTextureCreatedHint(RenderSurfaceHandle, int, int) override {}
  void SetRenderSurfaceName(RenderSurfaceHandle surface, const char* name) override;

  // --- Textures -----------------------------------------------------------
  void RegisterNativeTexture(TextureID texture, intptr_t nativeTexture) override;
  void UnregisterNativeTexture(TextureID texture) override;
  intptr_t GetNativeTexturePointer(TextureID texture) override;
  void UploadTexture2D(TextureID texture, int dimension, const uint8_t* data, size_t dataSize, int width, int height,
                       int format, int mipCount, uint32_t uploadFlags, int colorSpace) override;
  void UploadTextureSubData2D(TextureID texture, const uint8_t* data, size_t dataSize, int mip, int x, int y,
                              int width, int height, int format, int colorSpace) override;
  void UploadTextureCube(TextureID texture, const uint8_t* data, size_t dataSize, size_t faceDataSize, int width,
                         int format, int mipCount, uint32_t uploadFlags, int colorSpace) override;
  void UploadTexture3D(TextureID texture, const uint8_t* data, size_t dataSize, int width, int height, int depth,
                       int format, int mipCount, uint32_t uploadFlags) override;
  void DeleteTexture(TextureID texture) override;
  void SetTextureName(TextureID texture, const char* name) override;
  void RegisterTextureMetal(TextureID texture, const mtl::TextureRef& metalTexture);
  // Gives the ID the shared 4x4 default texture (bilinear, clamped) until
  // real contents arrive; the webcam texture uses it once capture started.
  void SetDefaultTextureMetal(TextureID texture);

  // --- Frames -------------------------------------------------------------
  bool IsReadyForFrame() const override { return true; }
  void BeginFrame() override;
  void EndFrame() override { m_InsideFrame = false; }
  void PresentCurrentFrame() override;
  bool IsValidState() override { return true; }
  void FinishRendering() override {}
  void ReloadAfterContextLoss() override {}
  void* GetNativeGfxDevice() override { return m_Device.get(); }
  virtual int ReservedMetalQuery() { return 0; }

  // --- Read-back ----------------------------------------------------------
  bool CaptureScreenshot(int x, int y, int width, int height, uint8_t* rgba32) override;
  bool ReadbackTexture(ImageRef& image, int left, int bottom, int width, int height, int destX, int destY) override;
  void GrabIntoRenderTexture(RenderSurfaceHandle color, RenderSurfaceHandle depth, int x, int y, int width,
                             int height) override;

private:
  mtl::CommandBuffer& EnsureCommandBuffer();
  void SetRenderTargetsMetal(const RenderTargetSetup& setup);
  void BeginRenderPass(uint32_t flags, const float color[4], int stencil, float depth);
  void EnsureRenderPass();
  void EndRenderPass();
  void ApplyViewport();
  void ApplyScissor(const RectInt& rect);
  RenderSurfaceMetal* ColorTarget0() const { return static_cast<RenderSurfaceMetal*>(m_Setup.color[0]); }
  RenderSurfaceMetal* DepthTarget() const { return static_cast<RenderSurfaceMetal*>(m_Setup.depth); }
  void CreateSurfaceTexture(RenderSurfaceMetal& surface, int dimension, mtl::PixelFormat format, bool resolveOrStencil,
                            mtl::PixelFormat secondFormat);
  // Pipeline and depth-stencil objects, one per key.
  PipelineKeyMetal BuildPipelineKey(const VertexStreamSource* streams, int streamCount, VertexDeclaration* declaration,
                                    const VertexChannelBindings& bindings) const;
  mtl::RenderPipelineStateRef GetPipelineState(const PipelineKeyMetal& key);
  mtl::DepthStencilStateRef GetDepthStencilState();
  mtl::SamplerStateRef GetSamplerState(const TextureRecordMetal& record);
  bool BindTexture(int stage, int unit, int sampler, TextureID texture);
  void UploadTexture(TextureID texture, int dimension, int format, const uint8_t* data, size_t dataSize,
                     size_t sliceStride, int width, int height, int depth, int mipCount, int colorSpace);
  void WriteBuiltinMatrices(int stage);
  // Reads (x, y from the bottom, w, h) of the surface after finishing the
  // GPU's work; false (logged) for a region outside the surface.
  bool ReadPixels(RenderSurfaceMetal& surface, int x, int y, int width, int height, std::vector<uint8_t>& pixels,
                  int& format, int& rowBytes);
  void ResetLoadHintsForReadback();
  void ContinueFrameAfterReadback();
  void UpdateWorldView() const;
  template <class Object, class Desc>
  Object* Intern(std::map<std::vector<uint8_t>, std::unique_ptr<Object>>& map, const Desc& desc);

  mtl::DeviceRef m_Device;
  std::vector<mtl::DescriptorFactory> m_DescriptorClasses;  // looked up by name once
  // Frame and pass state.
  std::atomic<int> m_FrameCounter{0};
  std::shared_ptr<std::atomic<int>> m_CompletedFrame;
  std::atomic<int>& m_LastCompletedFrame;
  mtl::RenderCommandEncoderRef m_Encoder;
  RenderTargetSetup m_Setup;
  RectInt m_AppliedViewport, m_AppliedScissor;
  int m_PassState = 2;  // 0 targets set, 1 encoder open, 2 pass ended
  int m_LastBeginFrame = -1;
  RenderSurfaceMetal m_BackColor, m_BackDepth;
  // Matrices.
  Matrix4x4f m_World, m_Projection, m_DeviceProjection;
  mutable Matrix4x4f m_WorldView;
  mutable int m_MatrixDirty = 0;  // bit 0 world, bit 1 view, bit 2 projection
  // Programs and constants.
  ConstantRingMetal m_Ring;
  GpuProgramMetal* m_Programs[kShaderStageCount] = {};
  const GpuProgramParameters* m_Params[kShaderStageCount] = {};
  // State objects and caches.
  std::map<std::vector<uint8_t>, std::unique_ptr<DeviceBlendState>> m_BlendStates;
  std::map<std::vector<uint8_t>, std::unique_ptr<DeviceDepthState>> m_DepthStates;
  std::map<std::vector<uint8_t>, std::unique_ptr<DeviceStencilState>> m_StencilStates;
  std::map<std::vector<uint8_t>, std::unique_ptr<DeviceRasterState>> m_RasterStates;
  std::map<std::vector<uint8_t>, mtl::RenderPipelineStateRef> m_Pipelines;
  std::map<std::vector<uint8_t>, mtl::DepthStencilStateRef> m_DepthStencils;
  std::map<uint64_t, mtl::SamplerStateRef> m_Samplers;
  const DeviceBlendState* m_Blend = nullptr;
  const DeviceRasterState* m_Raster = nullptr;
  const DeviceDepthState* m_Depth = nullptr;
  const DeviceStencilState* m_Stencil = nullptr;
  bool m_RasterDirty = true, m_DepthStencilDirty = true, m_TexturesDirty = true;
  int m_StencilRef = 0, m_AppliedStencilRef = -1;
  const void* m_BoundStreams[kMaxVertexStreams] = {};
  int64_t m_BoundOffsets[kMaxVertexStreams] = {-1, -1, -1, -1};
  TextureID m_TextureTable[kShaderStageCount][32] = {};
  const mtl::RenderPipelineState* m_LastPipeline = nullptr;
  VertexDeclarationCacheMetal m_Declarations;
  RectInt m_Viewport, m_Scissor;
  std::map<TextureID, TextureRecordMetal> m_Textures;
  mtl::BufferRef m_DefaultStream;
  bool m_OddNegativeScale = false, m_Wireframe = false;
};

// Creates the Metal device for renderer 16 over the host's MTLDevice:
// prints the screen size, fills the capability record; null without a
// Metal device.
GfxDeviceMetal* CreateGfxDeviceMetal();
// What the host shell gives the Metal device: its MTLDevice and command
// queue, rendering set-up for the main display (which fixes the screen
// size) and the start of a display frame (which acquires the drawable).
struct MetalHostHooks
{
  mtl::DeviceRef device;
  mtl::CommandQueueRef queue;
  void (*initializeRendering)() = nullptr;
  void (*getScreenSize)(unsigned& width, unsigned& height) = nullptr;
  void (*startFrameRendering)() = nullptr;
  // The host's operating-system version test; null = a current system.
  // Systems before 8.1 take the stencil faces the other way round while
  // rendering into a texture, so the device exchanges them there.
  bool (*systemVersionAtLeast)(const char* version) = nullptr;
};
void SetMetalHostHooks(const MetalHostHooks& hooks);
// The Metal column of the capability record.
void InitGpuCapsMetal(const mtl::Device& device);
