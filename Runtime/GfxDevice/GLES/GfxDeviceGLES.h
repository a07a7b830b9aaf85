#pragma once
// GfxDeviceGLES: the OpenGL ES implementation of the device interface. Every
// operation becomes GL calls through the GL layer (ApiLayerGLES). On top of
// the layer's GL call filtering the device keeps a second level of caching:
// render state objects are interned once per descriptor and applied by
// comparing fields with the current object, matrices are combined lazily and
// sent to the bound program only before a draw, and texture, sampler and
// program bindings are skipped when unchanged. Render targets go through the
// current context's FramebufferCacheGLES, buffers through the process-wide
// BufferPoolGLES, programs are GlslGpuProgramGLES.
//
// Threading: one thread only, the one that created the device (the main
// thread). While the device lives its layer is the process-wide current one.
// Ownership: the device owns its state objects, buffers, declarations,
// constant buffers, context entries and their framebuffers.
#include <array>
#include <map>
#include <memory>

#include "Runtime/GfxDevice/GLES/ApiLayerGLES.h"
#include "Runtime/GfxDevice/GLES/BuffersGLES.h"
#include "Runtime/GfxDevice/GLES/FramebufferCacheGLES.h"
#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/GfxDevice.h"

class GlslGpuProgramGLES;
struct RenderSurfaceGLES;

struct DeviceBlendStateObjGLES : DeviceBlendState { DeviceBlendStateGLES gl; };
struct DeviceDepthStateObjGLES : DeviceDepthState { GLenum compare = 0; };  // 0: test off
struct DeviceStencilStateObjGLES : DeviceStencilState { DeviceStencilStateGLES gl; };
struct DeviceRasterStateObjGLES : DeviceRasterState {};

// One GL context the device has drawn with: its framebuffers and its
// vertex array object (when the device uses them).
struct ContextEntryGLES
{
  std::unique_ptr<FramebufferCacheGLES> framebuffers;
  GLuint vertexArray = 0;
};

// Native context key of the master context.
constexpr uint64_t kMasterContextKey = 1;

class GfxDeviceGLES final : public GfxThreadableDevice
{
public:
  GfxDeviceGLES();
  ~GfxDeviceGLES() override;

  // --- Start-up and contexts ----------------------------------------------
  bool Init(int level) override;
  void ReinitBackBuffer(uint64_t contextKey) override;
  void InvalidateState() override;
  void BeforePluginCall() override;
  void AfterPluginCall() override { InvalidateState(); }
  int GetBackendValue() override { return m_Api.Level(); }
  bool IsValidState() override { return true; }
  bool HandleInvalidState() override;
  void ReloadAfterContextLoss() override;
  void FinishRendering() override;
  void AcquireThreadContext() override;
  void ReleaseThreadContext() override;

  // --- Render state -------------------------------------------------------
  void Clear(uint32_t flags, const float color[4], float depth, int stencil) override;
  void SetInvertProjectionMatrix(bool) override {}
  void BlendBarrier() override;
  DeviceBlendState* CreateBlendState(const GfxBlendState& state) override;
  DeviceDepthState* CreateDepthState(GfxDepthState state) override;
  DeviceStencilState* CreateStencilState(const GfxStencilState& state) override;
  DeviceRasterState* CreateRasterState(const GfxRasterState& state) override;
  void SetBlendState(const DeviceBlendState* state) override;
  void SetRasterState(const DeviceRasterState* state) override;
  void SetDepthState(const DeviceDepthState* state) override;
  void SetStencilState(const DeviceStencilState* state, int stencilRef) override;
  // Where the context can switch sRGB encoding, the switch follows; without
  // the write control an sRGB target always encodes.
  void SetSRGBWrite(bool enable) override;
  // On only where the context reads and writes sRGB (never in gamma space).
  bool GetSRGBWrite() override { return GetGpuCaps().hasSRGBReadWrite && m_SRGBWrite; }
  void SetUserBackfaceMode(bool enable) override;
  void SetOddNegativeScale(bool odd) override;
  void SetForceCullMode(int cullMode) override;
  void SetWireframe(bool) override {}
  bool GetWireframe() const override { return false; }

  // --- Matrices, viewport, scissor ----------------------------------------
  void SetWorldMatrix(const Matrix4x4f& matrix) override;
  void SetViewMatrix(const Matrix4x4f& matrix) override;
  void SetProjectionMatrix(const Matrix4x4f& matrix) override;
  const Matrix4x4f& GetWorldViewMatrix() const override;
  const Matrix4x4f& GetWorldMatrix() const override { return m_World; }
  const Matrix4x4f& GetViewMatrix() const override;
  const Matrix4x4f& GetProjectionMatrix() const override { return m_Projection; }
  const Matrix4x4f& GetDeviceProjectionMatrix() const override { return GetProjectionMatrix(); }
  void SetViewport(const RectInt& rect) override;
  RectInt GetViewport() const override { return m_Viewport; }
  void SetScissorRect(const RectInt& rect) override;
  void DisableScissor() override;
  bool IsScissorEnabled() const override { return m_ScissorEnabled; }
  RectInt GetScissorRect() const override { return m_Scissor; }

  // --- Textures and programs ----------------------------------------------
  void SetTextures(ShaderStage stage, int count, const TextureBinding* bindings) override;
  void SetTextureParams(TextureID texture, int dimension, int filter, int wrap, int anisoLevel, bool hasMipMaps,
                        int colorSpace, float mipBias) override;
  void SetShaderPropertyBlock(const ShaderPropertyBlock& block) override;
  GpuProgram* BuildGpuProgram(int kind, const char* text, CreateGpuProgramOutput& output) override;
  void DestroyGpuProgram(GpuProgram* program) override;
  void SetShadersThreadable(GpuProgram* const programs[kShaderStageCount],
                            const GpuProgramParameters* const params[kShaderStageCount],
                            const uint8_t* const paramsBuffer[kShaderStageCount]) override;
  bool IsShaderActive(ShaderStage stage) const override;
  void DestroySubProgram(Quillform::SubProgram* subProgram) override;
  void RegisterConstantBuffer(int nameID, int size) override { m_ConstantBuffers.Register(nameID, size); }

  // --- Buffers and draws --------------------------------------------------
  IndexBuffer* CreateIndexBuffer() override;
  void UpdateIndexBuffer(IndexBuffer* buffer, uint32_t usage, uint32_t mode, size_t size, const void* data,
                         uint32_t flags) override;
  void* BeginIndexBufferWrite(IndexBuffer* buffer, size_t offset, size_t size) override;
  void EndIndexBufferWrite(IndexBuffer* buffer, size_t bytesWritten) override;
  void DeleteIndexBuffer(IndexBuffer* buffer) override;
  VertexBuffer* CreateVertexBuffer() override;
  void UpdateVertexBuffer(VertexBuffer* buffer, uint32_t usage, uint32_t mode, size_t size, const void* data,
                          uint32_t flags) override;
  void* BeginVertexBufferWrite(VertexBuffer* buffer, size_t offset, size_t size) override;
  void EndVertexBufferWrite(VertexBuffer* buffer, size_t bytesWritten) override;
  void DeleteVertexBuffer(VertexBuffer* buffer) override;
  VertexDeclaration* GetVertexDeclaration(const ChannelInfo channels[kVertexChannelCount]) override;
  void DrawBuffers(IndexBuffer* indexBuffer, const VertexStreamSource* streams, int streamCount,
                   const DrawBuffersRange* ranges, int rangeCount, VertexDeclaration* declaration,
                   const VertexChannelBindings& bindings) override;
  void BeforeDrawCall() override;
  void DrawNullGeometry(int topology, int vertexCount, int instanceCount) override;
  // Draws into the left (eye 0) or right back buffer of a stereo context.
  void SetStereoTarget(int eye) override;
  // Smooth lines exist on desktop contexts only; false (nothing done) on ES.
  bool SetLineSmoothing(bool enable) override;
  DynamicVBO* CreateDynamicVBO() override;
  // GPU skinning through transform feedback; null pose buffers without it.
  GfxSkinPoseBuffer* CreateGPUSkinPoseBuffer() override;
  void DeleteGPUSkinPoseBuffer(GfxSkinPoseBuffer* buffer) override;
  void UpdateSkinPoseBuffer(GfxSkinPoseBuffer* buffer, const Matrix4x4f* bones, int boneCount) override;
  void SkinOnGPU(const GfxSkinSource& source, VertexBuffer* secondSource, GfxSkinPoseBuffer* poses,
                 VertexBuffer* destination, int vertexCount, int bonesPerVertex, uint32_t channelMask,
                 bool flush) override;

  // --- Render surfaces ----------------------------------------------------
  void SetRenderTargets(const RenderTargetSetup& setup) override;
  // The host's display surfaces once it gave them (drawn through their own
  // framebuffer), else the default framebuffer's.
  RenderSurfaceHandle GetBackBufferColorSurface() override;
  RenderSurfaceHandle GetBackBufferDepthSurface() override;
  // A surface with a texture ID is backed by that GL texture (sampled
  // render textures); without one by a renderbuffer. Flag bit 6 makes a
  // placeholder without GL storage.
  RenderSurfaceHandle CreateRenderColorSurface(TextureID texture, int width, int height, int samples, int depth,
                                               int dimension, int format, uint32_t flags) override;
  RenderSurfaceHandle CreateRenderDepthSurface(TextureID texture, int width, int height, int samples,
                                               int dimension, int depthFormat, uint32_t flags) override;
  void DestroyRenderSurface(RenderSurfaceHandle& surface) override;
  void ResolveColorSurface(RenderSurfaceHandle source, RenderSurfaceHandle destination) override;
  // Copies the current target's depth into the depth surface `depth` (a
  // depth texture, so it can be sampled) at that surface's size; needs
  // framebuffer blits (OpenGL ES 3): without them nothing is copied.
  void ResolveDepthIntoTexture(RenderSurfaceHandle color, RenderSurfaceHandle depth) override;
  void DiscardContents(RenderSurfaceHandle& surface) override;
  RenderSurfaceHandle GetActiveRenderColorSurface(int index) const override;
  RenderSurfaceHandle GetActiveRenderDepthSurface() const override;
  int GetActiveRenderTargetCount() const override;
  RenderSurfaceBase* AllocRenderSurface(bool isColor) override;
  void CopyRenderSurfaceDesc(RenderSurfaceBase* destination, const RenderSurfaceBase* source) override;
  void DeallocRenderSurface(RenderSurfaceBase* surface) override;
  void RenderTextureCreatedHint(RenderSurfaceHandle, int, int) override {}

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

  // --- Frames and read-back -----------------------------------------------
  bool IsReadyForFrame() const override { return true; }
  void BeginFrame() override;
  void EndFrame() override;
  void PresentCurrentFrame() override;
  bool CaptureScreenshot(int x, int y, int width, int height, uint8_t* rgba32) override;
  bool ReadbackTexture(ImageRef& image, int left, int bottom, int width, int height, int destX, int destY) override;
  void GrabIntoRenderTexture(RenderSurfaceHandle color, RenderSurfaceHandle depth, int x, int y, int width,
                             int height) override;
  int GetDefaultRenderTextureFormat() override;
  int GetDefaultHDRRenderTextureFormat() override;

  // --- Compute (contexts with compute shaders only) -----------------------
  void CreateComputeBuffer(ComputeBufferID id, size_t count, size_t stride, uint32_t flags) override;
  void DestroyComputeBuffer(ComputeBufferID id) override;
  void SetComputeBufferData(ComputeBufferID id, const void* data, size_t size) override;
  void GetComputeBufferData(ComputeBufferID id, void* destination, size_t size) override;
  void CopyComputeBufferCount(ComputeBufferID source, ComputeBufferID destination, uint32_t offset) override;
  void SetRandomWriteTargetTexture(int index, TextureID texture) override;
  void SetRandomWriteTargetBuffer(int index, ComputeBufferID buffer) override;
  void ClearRandomWriteTargets() override;
  ComputeProgramHandle CreateComputeProgram(const uint8_t* code, size_t codeSize) override;
  void DestroyComputeProgram(ComputeProgramHandle& program) override;
  void CreateComputeConstantBuffers(unsigned count, const uint32_t* sizes,
                                    ComputeConstantBufferHandle* outHandles) override;
  void DestroyComputeConstantBuffers(unsigned count, ComputeConstantBufferHandle* handles) override;
  void UpdateComputeConstantBuffers(unsigned count, ComputeConstantBufferHandle* handles, uint32_t dirtyMask,
                                    const uint8_t* data, const uint32_t* sizes, const uint32_t* offsets,
                                    const int* bindPoints) override;
  void UpdateComputeResources(unsigned textureCount, const TextureID* textures, const int* textureDimensions,
                              const int* textureUnits, const uint32_t* samplers, unsigned bufferCount,
                              const ComputeBufferID* buffers, const int* bufferBindings,
                              const int* bufferCounterBindings, unsigned randomWriteCount,
                              const ComputeBufferID* randomWriteBuffers, const TextureID* randomWriteTextures,
                              const uint32_t* randomWriteBindings, const int* randomWriteCounterBindings) override;
  void DrawNullGeometryIndirect(int topology, ComputeBufferID buffer, uint32_t byteOffset) override;
  void SetComputeUniform(ComputeProgramHandle program, const GfxComputeParamDesc& param, size_t byteSize,
                         const void* data) override;
  void DispatchComputeProgram(ComputeProgramHandle program, unsigned x, unsigned y, unsigned z) override;
  // Binds a compute buffer's storage to a shader-storage binding; with
  // written, the buffer counts as written by the GPU from now on.
  void BindComputeBuffer(ComputeBufferID id, int binding, bool written);
  // Binds the hidden counter of an append or counter buffer to an
  // atomic-counter binding (the counter a shader's "<block>_counter" names);
  // a buffer without a counter binds nothing.
  void BindComputeBufferCounter(ComputeBufferID id, int binding);
  // Binds a render texture as a write-only image on a unit.
  void BindImageTexture(TextureID texture, int unit);

  // --- Memory barriers: issued only when a resource about to be read was
  // written by the GPU after the last barrier of that kind (kinds 0..12,
  // the GL barrier bits in that order).
  void IssueMemoryBarrier(uint64_t writeCounter, int kind);
  void FlushMemoryBarriers();

  // --- Debug labels -------------------------------------------------------
  void SetTextureName(TextureID texture, const char* name) override;
  void SetRenderSurfaceName(RenderSurfaceHandle surface, const char* name) override;
  void SetIndexBufferName(IndexBuffer* buffer, const char* name) override;
  void SetVertexBufferName(VertexBuffer* buffer, const char* name) override;
  void SetGpuProgramName(GpuProgram* program, const char* name) override;

  // --- Services to the other OpenGL ES code -------------------------------
  void BindTextureToUnit(GLuint name, int dimension, int unit, int samplerIndex);
  void ActivateProgram(const GlslGpuProgramGLES& program);
  FramebufferCacheGLES& GetFramebufferCache() { return *m_Contexts.current->framebuffers; }
  ConstantBufferSetGLES& GetConstantBuffers() { return m_ConstantBuffers; }
  ApiLayerGLES& GetApiLayer() { return m_Api; }
  // The host's drawable size: both back-buffer surfaces take it and the back
  // buffer becomes the current target with a full viewport.
  void DescribeBackBuffer(int width, int height);

  // The four current state objects, saved around the framebuffer cache's
  // clears; ApplyClearStates makes derived ones current that let colour,
  // depth and stencil be written.
  struct StateObjects
  {
    const DeviceBlendStateObjGLES* blend;
    const DeviceDepthStateObjGLES* depth;
    const DeviceStencilStateObjGLES* stencil;
    int stencilRef;
  };
  StateObjects GetStateObjects() const { return {m_Blend, m_Depth, m_Stencil, m_StencilRef}; }
  void ApplyClearStates(bool color, bool depth, bool stencil);
  void RestoreStateObjects(const StateObjects& states);

private:
  struct ContextTable
  {
    std::map<uint64_t, std::unique_ptr<ContextEntryGLES>> entries;
    uint64_t currentKey = 0;
    ContextEntryGLES* current = nullptr;
    uint64_t masterKey = 0;
    ContextEntryGLES* master = nullptr;
  };
  // Bound program's per-object matrix slot, in slot order.
  enum { kSlotMVP, kSlotModelView, kSlotObject2World, kSlotWorld2Object, kSlotTransposeMV, kSlotInvTransMV };

  void ResetRenderState(bool resetGL);
  void ApplyBlendState(const DeviceBlendStateObjGLES* state);
  void ApplyDepthState(const DeviceDepthStateObjGLES* state);
  void ApplyRasterState(const DeviceRasterStateObjGLES* state);
  void ApplyFrontFace();
  void WriteBuiltinMatrix(int slot, const Matrix4x4f& matrix);
  void UpdateWorldView() const;
  void ResetTextureUnits();
  // The GL texture of an ID (made on first use), bound on unit 0. A whole
  // upload passes its shape: a texture whose immutable storage has another
  // shape is replaced by a new one.
  GLuint BindTextureForUpload(TextureID texture, int dimension, const struct TextureShapeGLES* shape = nullptr);
  // Deletes a GL texture and forgets the units that held it.
  void DeleteTextureName(GLuint& name);
  void UploadTexture(TextureID texture, const struct TextureUploadDescGLES& desc);
  RenderSurfaceBase* CurrentColor0() const;

  ContextTable m_Contexts;
  ApiLayerGLES m_Api;
  VertexDeclarationCacheGLES m_VertexDeclarations;
  ConstantBufferSetGLES m_ConstantBuffers;

  // Matrices (column-major) and their dirty bits: 1 world, 2 view, 4 projection.
  Matrix4x4f m_World, m_Projection;
  mutable Matrix4x4f m_WorldView;
  mutable uint32_t m_MatrixDirty = 7;  // what the next draw must write
  mutable uint32_t m_WorldViewDirty = 3;  // what GetWorldViewMatrix must recompute
  Matrix4x4f m_ProjectionView;            // P * V, for the MVP
  bool m_ProjectionViewDirty = true;

  struct TextureUnit
  {
    GLuint name = kGLNameNone;
    int sampler = 4;     // 4: none
    int dimension = 0;   // 0: not cached
  };
  TextureUnit m_TextureUnits[kGLMaxTextureUnits];
  int m_TextureUnitsInUse = 0;
  int m_ActiveUnit = -1;
  GLuint m_BuiltinSamplers[4] = {};

  const GlslGpuProgramGLES* m_Program = nullptr;
  const GpuProgramParameters* m_ProgramParams = nullptr;
  const BuiltinMatrixParam* m_MatrixSlots = nullptr;

  const DeviceBlendStateObjGLES* m_Blend = nullptr;
  const DeviceDepthStateObjGLES* m_Depth = nullptr;
  const DeviceStencilStateObjGLES* m_Stencil = nullptr;
  const DeviceRasterStateObjGLES* m_Raster = nullptr;       // as set by the caller
  const DeviceRasterStateObjGLES* m_RasterApplied = nullptr; // with bias and forced cull
  std::map<uint32_t, std::unique_ptr<DeviceDepthStateObjGLES>> m_DepthStates;
  std::map<std::array<uint8_t, 12>, std::unique_ptr<DeviceStencilStateObjGLES>> m_StencilStates;
  std::map<std::array<uint8_t, 12>, std::unique_ptr<DeviceBlendStateObjGLES>> m_BlendStates;
  std::map<std::array<uint8_t, 12>, std::unique_ptr<DeviceRasterStateObjGLES>> m_RasterStates;
  const DeviceDepthStateObjGLES* m_DefaultDepth = nullptr;
  const DeviceBlendStateObjGLES* m_DefaultBlend = nullptr;

  static constexpr uint32_t kDrawBarriers = 0x3C2F;
  static constexpr uint32_t kDispatchBarriers = 0x382C;
  static constexpr uint32_t kIndirectDrawBarriers = 0x3C6F;
  struct MemoryBarrierState
  {
    uint64_t lastIssued[13] = {};
    uint64_t counter = 1;
    uint32_t pending = 0;          // GL barrier bits
    uint32_t needed = kDrawBarriers;
  } m_Barriers;
  void MarkPending(uint64_t writeCounter, int kind);
  void BindRandomWriteTargets();

  struct ComputeBufferGLES
  {
    DataBufferGLES* contents = nullptr;  // pooled; swapped for a fresh one when busy
    DataBufferGLES* counter = nullptr;   // 32-bit hidden counter of append and counter buffers
    size_t size = 0;                     // bytes the buffer holds
    size_t count = 0, stride = 0;
    uint32_t flags = 0;
    uint64_t writeCounter = 0;  // barrier counter of the last GPU write
  };
  std::map<ComputeBufferID, ComputeBufferGLES> m_ComputeBuffers;
  struct RandomWriteTargets
  {
    TextureID textures[8] = {};
    ComputeBufferID buffers[8] = {};
    int highest = -1;
  } m_RandomWrite;
  bool SetRandomWriteSlot(int index);

  RenderSurfaceGLES* InitSurface(bool isColor, TextureID texture, GLenum internalFormat, int dimension,
                                 uint32_t flags, int width, int height, int depth, int samples);
  void CreateSurfaceStorage(RenderSurfaceGLES& surface);
  void CreateSurfaceTexture(const RenderSurfaceGLES& surface);
  // A single-sample copy of a multisampled source (null when none is needed);
  // its framebuffer is bound for reading.
  RenderSurfaceGLES* ResolveToTemporary(RenderSurfaceGLES& source);
  GLenum SurfaceFormat(const RenderSurfaceGLES& surface) const;
  std::unique_ptr<class BlitProgramGLES> m_Blit;

  RectInt m_Viewport{}, m_Scissor{};
  bool m_ScissorEnabled = false;
  int m_StencilRef = -1;
  bool m_OddNegativeScale = false;
  bool m_SRGBWrite = false;
};

// Creates and starts the device for a context level (ES31Ext asks for the
// level the host's rendering API gives); null when its start-up fails.
GfxDeviceGLES* CreateGfxDeviceGLES(int level);
