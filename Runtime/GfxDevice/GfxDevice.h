#pragma once
// GfxDevice: the one interface through which the engine renders: render
// state, matrices, textures, buffers, GPU programs, render targets, draws,
// frame pacing, compute, plug-in events and statistics. The real devices
// derive from GfxThreadableDevice; the threaded client derives from
// GfxDevice directly. Operations marked "= 0" must be given by every device;
// the others have the base behaviour written here or in GfxDevice.cpp.
//
// Threading: every operation is called from the thread that owns the
// device. Only the texture ID and compute buffer ID counters are touched
// from other threads (atomic increments).
// Ownership: the device owns its state objects, buffers, surfaces and the
// default vertex buffers; callers never delete them.
#include "Runtime/GfxDevice/GfxVRHooks.h"
#include <cstddef>
#include <cstdint>
#include <memory>

#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/GfxDevice/BuiltinShaderParamValues.h"
#include "Runtime/GfxDevice/GfxDeviceStats.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/ShaderServices.h"

class GpuProgram;
class GpuProgramParameters;
class ShaderPropertyBlock;
class DynamicVBO;
class ImmediateModeRecorder;
class VertexDeclaration;
class ImageRef;
class CreateGpuProgramOutput;
struct GfxVertexDataLayout;
struct GfxSkinSource;
struct GfxSkinPoseBuffer;
struct GfxBillboardImage;
struct GeometryJobData;
struct GeometryJobInstance;
class GeometryJobTable;
struct DynamicVBOChunk;
struct GfxThreadSharedObject;
struct GfxComputeKernelDesc;
struct GfxComputeParamDesc;
struct GfxComputeResources;
using ComputeProgramHandle = void*;
using ComputeConstantBufferHandle = void*;
using GeometryJobFunc = void (*)(void* jobOutput); // receives the job's GeometryJobOutput
using GeometryJobPartFunc = void (*)(void* jobOutput, uint32_t part); // and the part it writes
using GeometryJobFence = uint32_t;
using PluginCallback = void (*)(void* userData);

struct SparseTileSize { int32_t width = 1, height = 1; };

class GfxDevice
{
public:
  GfxDevice();
  virtual ~GfxDevice();
  GfxDevice(const GfxDevice&) = delete;
  GfxDevice& operator=(const GfxDevice&) = delete;

  // --- State --------------------------------------------------------------
  virtual void InvalidateState();
  virtual void BeforePluginCall() { InvalidateState(); }
  virtual void AfterPluginCall() { InvalidateState(); }
  virtual int GetBackendValue() { return 0; }
  virtual void SetDeviceValue(int value) { m_DeviceValue = value; }
  virtual void Clear(uint32_t clearFlags, const float color[4], float depth, int stencil) = 0;
  virtual void SetInvertProjectionMatrix(bool invert);
  virtual void BlendBarrier() {}
  virtual DeviceBlendState* CreateBlendState(const GfxBlendState& state) = 0;
  virtual DeviceDepthState* CreateDepthState(GfxDepthState state) = 0;
  virtual DeviceStencilState* CreateStencilState(const GfxStencilState& state) = 0;
  virtual DeviceRasterState* CreateRasterState(const GfxRasterState& state) = 0;
  virtual void SetBlendState(const DeviceBlendState* state) = 0;
  virtual void SetRasterState(const DeviceRasterState* state) = 0;
  virtual void SetDepthState(const DeviceDepthState* state) = 0;
  virtual void SetStencilState(const DeviceStencilState* state, int stencilRef) = 0;
  virtual void SetDeviceValue2(int value) { m_GlobalStencilRefBits = static_cast<uint32_t>(value); }
  virtual void SetSRGBWrite(bool enable) = 0;
  virtual bool GetSRGBWrite() = 0;
  virtual void SetUserBackfaceMode(bool enable) = 0;
  virtual void SetForceCullMode(int cullMode) = 0;
  virtual void SetWireframe(bool wire) = 0;
  virtual bool GetWireframe() const = 0;

  // --- Matrices -----------------------------------------------------------
  virtual void SetWorldMatrixAndType(const Matrix4x4f& matrix, int transformType);
  virtual void SetWorldMatrix(const Matrix4x4f& matrix) = 0;
  virtual void SetViewMatrix(const Matrix4x4f& matrix) = 0;
  virtual void SetProjectionMatrix(const Matrix4x4f& matrix) = 0;
  virtual const Matrix4x4f& GetWorldViewMatrix() const = 0;
  virtual const Matrix4x4f& GetWorldMatrix() const = 0;
  virtual const Matrix4x4f& GetViewMatrix() const = 0;
  virtual const Matrix4x4f& GetProjectionMatrix() const = 0;
  virtual const Matrix4x4f& GetDeviceProjectionMatrix() const = 0;
  virtual void ToDeviceProjectionMatrix(Matrix4x4f& matrix, int conventionFlags, bool renderIntoTexture) const;
  virtual void SetLODFade(float fade);
  virtual void SetOddNegativeScale(bool odd) = 0;
  virtual void SetViewport(const RectInt& rect) = 0;
  virtual RectInt GetViewport() const = 0;
  virtual void SetScissorRect(const RectInt& rect) = 0;
  virtual void DisableScissor() = 0;
  virtual bool IsScissorEnabled() const = 0;
  virtual RectInt GetScissorRect() const = 0;

  // --- Textures and programs ----------------------------------------------
  using TextureBinding = GfxTextureBinding;
  virtual void SetTextures(ShaderStage stage, int count, const TextureBinding* bindings) = 0;
  virtual void SetTextureParams(TextureID texture, int dimension, int filter, int wrap, int anisoLevel,
                                bool hasMipMaps, int colorSpace, float mipBias) = 0;
  virtual void SetShaderPropertyBlock(const ShaderPropertyBlock& block) = 0;
  virtual GpuProgram* CreateGpuProgram(const char* source, CreateGpuProgramOutput& output);
  // Builds a program of a usable snippet's class from the text after its
  // prefix; the devices that run programs override it.
  virtual GpuProgram* BuildGpuProgram(int kind, const char* text, CreateGpuProgramOutput& output) { return nullptr; }
  virtual void SetShadersMainThread(GpuProgram* const programs[kShaderStageCount],
                                    const GpuProgramParameters* const params[kShaderStageCount],
                                    const Quillform::PropertySheet* properties) = 0;
  virtual bool IsShaderActive(ShaderStage stage) const = 0;
  virtual void DestroySubProgram(Quillform::SubProgram* subProgram) = 0;
  virtual void DestroyGpuProgram(GpuProgram* program);
  virtual void RegisterConstantBuffer(int nameID, int size) {}

  // --- Buffers and draws --------------------------------------------------
  virtual IndexBuffer* CreateIndexBuffer() { return nullptr; }
  virtual void UpdateIndexBuffer(IndexBuffer* buffer, uint32_t usage, uint32_t mode, size_t size, const void* data,
                                 uint32_t flags) {}
  virtual void* BeginIndexBufferWrite(IndexBuffer* buffer, size_t offset, size_t size) { return nullptr; }
  virtual void EndIndexBufferWrite(IndexBuffer* buffer, size_t bytesWritten) {}
  virtual void DeleteIndexBuffer(IndexBuffer* buffer) {}
  virtual VertexBuffer* CreateVertexBuffer() { return nullptr; }
  virtual void UpdateVertexBuffer(VertexBuffer* buffer, uint32_t usage, uint32_t mode, size_t size, const void* data,
                                  uint32_t flags) {}
  virtual void* BeginVertexBufferWrite(VertexBuffer* buffer, size_t offset, size_t size) { return nullptr; }
  virtual void EndVertexBufferWrite(VertexBuffer* buffer, size_t bytesWritten) {}
  virtual void DeleteVertexBuffer(VertexBuffer* buffer) {}
  virtual VertexDeclaration* GetVertexDeclaration(const ChannelInfo channels[kVertexChannelCount]) { return nullptr; }
  virtual void DrawBuffers(IndexBuffer* indexBuffer, const VertexStreamSource* streams, int streamCount,
                           const DrawBuffersRange* ranges, int rangeCount, VertexDeclaration* declaration,
                           const VertexChannelBindings& bindings) {}
  // Geometry jobs (GeometryJobs.h): the buffer form locks each job's
  // buffers; the dynamic-buffer form places every job in one shared chunk
  // (and sorts the caller's job array, largest first).
  virtual void ScheduleGeometryJobs(GeometryJobFunc function, GeometryJobData* jobs, int count);
  virtual void ScheduleDynamicVBOGeometryJobs(GeometryJobFunc function, GeometryJobData* jobs, int count,
                                              int topology, DynamicVBOChunk* chunk);
  // The buffer form for one job written in `parts` parts (at least 1) side
  // by side: its buffers are locked once (a buffer maps once), then
  // function(output, p) runs for every p in [0, parts) and finish(output)
  // (may be null) once after all (on the job system; here, in order, without
  // one). Each part writes only its own ranges; the fence waits for all.
  virtual void ScheduleGeometryJobParts(GeometryJobPartFunc function, GeometryJobFunc finish, GeometryJobData& job,
                                        uint32_t parts);
  // A fence that is not live (already waited for, say) is ignored.
  virtual void WaitForGeometryJob(GeometryJobFence fence);
  virtual void WaitForAllGeometryJobs();
  virtual void AddBatchStats(int primitives, int vertices, int objects);
  // Dynamic batching (DynamicBatching.h): one batch open at a time, in the
  // whole process; appends without an open batch do nothing.
  virtual void BeginDynamicBatching(const VertexChannelBindings& bindings, uint32_t channelMask, uint32_t stride,
                                    VertexDeclaration* declaration, size_t vertexCount, size_t indexCount,
                                    int topology);
  virtual size_t DynamicBatchMesh(const Matrix4x4f& matrix, const GfxVertexDataLayout& layout, size_t firstVertex,
                                  size_t vertexCount, const uint16_t* indices, size_t indexCount,
                                  uint32_t transformFlags);
  virtual void EndDynamicBatching(int transformType);
  virtual void DynamicBatchBillboards(const GfxBillboardImage* images, int imageCount, const uint32_t* instanceData,
                                      int wordCount, size_t vertexCount, size_t indexCount);
  virtual void DynamicBatchSprite(const Matrix4x4f* matrix, const void* vertices, size_t vertexCount,
                                  const uint16_t* indices, size_t indexCount, uint32_t color);
  virtual void AddBatchStats2(int primitives, int vertices, int objects);
  virtual void CountSetPassCall();
  virtual void ReleaseSharedMeshData(GfxThreadSharedObject* shared) {}
  virtual void ReleaseSharedTextureData(GfxThreadSharedObject* shared) {}
  virtual void ReleaseAsyncCommandArg(GfxThreadSharedObject* argument) {}
  virtual GfxSkinPoseBuffer* CreateGPUSkinPoseBuffer() { return nullptr; }
  virtual void DeleteGPUSkinPoseBuffer(GfxSkinPoseBuffer* buffer) {}
  virtual void UpdateSkinPoseBuffer(GfxSkinPoseBuffer* buffer, const Matrix4x4f* bones, int boneCount) {}
  virtual void SkinOnGPU(const GfxSkinSource& source, VertexBuffer* secondSource, GfxSkinPoseBuffer* poses,
                         VertexBuffer* destination, int vertexCount, int bonesPerVertex, uint32_t channelMask,
                         bool flush) {}

  // --- Render surfaces ----------------------------------------------------
  virtual void SetRenderTargets(const RenderTargetSetup& setup) = 0;
  virtual RenderSurfaceHandle CreateRenderColorSurface(TextureID texture, int width, int height, int samples,
                                                       int depth, int dimension, int format, uint32_t flags) = 0;
  virtual RenderSurfaceHandle CreateRenderDepthSurface(TextureID texture, int width, int height, int samples,
                                                       int dimension, int depthFormat, uint32_t flags) = 0;
  virtual void DestroyRenderSurface(RenderSurfaceHandle& surface) = 0;
  virtual void ResolveColorSurface(RenderSurfaceHandle source, RenderSurfaceHandle destination) = 0;
  virtual void ResolveDepthIntoTexture(RenderSurfaceHandle color, RenderSurfaceHandle depth) {}
  virtual void DiscardContents(RenderSurfaceHandle& surface) = 0;
  virtual void TargetHint() {}
  virtual void SurfaceHint(RenderSurfaceHandle surface) {}
  virtual RenderSurfaceHandle GetActiveRenderColorSurface(int index) const = 0;
  virtual RenderSurfaceHandle GetActiveRenderDepthSurface() const = 0;
  virtual int GetActiveRenderTargetCount() const = 0;
  virtual int GetCurrentTargetWidth() const;
  virtual int GetCurrentTargetHeight() const;
  virtual RenderSurfaceHandle GetBackBufferColorSurface() { return m_BackBufferColor; }
  virtual RenderSurfaceHandle GetBackBufferDepthSurface() { return m_BackBufferDepth; }
  virtual void SetBackBufferColorSurface(RenderSurfaceBase* surface) { CopyRenderSurfaceDesc(m_BackBufferColor, surface); }
  virtual void SetBackBufferDepthSurface(RenderSurfaceBase* surface) { CopyRenderSurfaceDesc(m_BackBufferDepth, surface); }
  virtual RenderSurfaceBase* AllocRenderSurface(bool isColor) = 0;
  virtual void CopyRenderSurfaceDesc(RenderSurfaceBase* destination, const RenderSurfaceBase* source) = 0;
  virtual void DeallocRenderSurface(RenderSurfaceBase* surface) = 0;
  virtual bool IsRenderTextureSizeSupported(int width, int height) const;
  virtual void RenderTextureCreatedHint(RenderSurfaceHandle surface, int hint, int extra) = 0;

  // --- Textures -----------------------------------------------------------
  virtual TextureID CreateTextureID();
  virtual void FreeTextureID(TextureID texture) {}
  virtual void RegisterNativeTexture(TextureID texture, intptr_t nativeTexture);
  virtual void UnregisterNativeTexture(TextureID texture);
  // Uploads: `data` holds dataSize bytes of levels 0..mipCount-1 back to back
  // in the texture format `format` (TextureFormat), each level max(1, size >>
  // level) per side; a cube holds six such chains faceDataSize bytes apart.
  // Data smaller than its levels need is refused with a logged error.
  // colorSpace 1 samples the texture as sRGB. The texture is created on
  // first upload under its ID; uploading again replaces its levels.
  virtual void UploadTexture2D(TextureID texture, int dimension, const uint8_t* data, size_t dataSize, int width,
                               int height, int format, int mipCount, uint32_t uploadFlags, int colorSpace) = 0;
  virtual void UploadTextureSubData2D(TextureID texture, const uint8_t* data, size_t dataSize, int mip, int x, int y,
                                      int width, int height, int format, int colorSpace) = 0;
  virtual void UploadTextureCube(TextureID texture, const uint8_t* data, size_t dataSize, size_t faceDataSize,
                                 int width, int format, int mipCount, uint32_t uploadFlags, int colorSpace) = 0;
  virtual void UploadTexture3D(TextureID texture, const uint8_t* data, size_t dataSize, int width, int height,
                               int depth, int format, int mipCount, uint32_t uploadFlags) = 0;
  virtual void DeleteTexture(TextureID texture) = 0;
  virtual SparseTileSize CreateSparseTexture(TextureID texture, int width, int height, int format, int mipCount,
                                             int colorSpace) { return {}; }
  virtual void UploadSparseTextureTile(TextureID texture, int tileX, int tileY, int mip, const uint8_t* data,
                                       size_t dataSize, int32_t dataStride) {}

  // --- Frames -------------------------------------------------------------
  virtual bool IsReadyForFrame() const = 0;
  virtual void BeginFrame() = 0;
  virtual void EndFrame() = 0;
  virtual void PresentCurrentFrame() = 0;
  virtual void PresentFrame(const GfxPresentRecord* record) { PresentCurrentFrame(); }
  virtual void DynamicVBOFrameHook();
  virtual bool IsValidState() = 0;
  virtual bool HandleInvalidState() { return true; }
  virtual void ReservedHookA() {}
  virtual void FinishRendering() = 0;
  virtual int InsertCPUFence() { return 0; }
  virtual int GetNextCPUFence() { return 0; }
  virtual void WaitOnCPUFence(int fence) {}
  virtual void AcquireThreadContext() {}
  virtual void ReleaseThreadContext() {}

  // --- Immediate mode -----------------------------------------------------
  // Forwarded to the device's ImmediateModeRecorder.
  virtual void ImmediateShape(float x, float y, float z, float size, int shape);
  virtual void ImmediateVertex(float x, float y, float z);
  virtual void ImmediateNormal(float x, float y, float z);
  virtual void ImmediateColor(float r, float g, float b, float a);
  virtual void ImmediateTexCoordAll(float x, float y, float z);
  virtual void ImmediateTexCoord(int unit, float x, float y, float z);
  virtual void ImmediateBegin(int primitiveType, const VertexChannelBindings* bindings);
  virtual void ImmediateEnd();

  // --- Read-back ----------------------------------------------------------
  virtual bool CaptureScreenshot(int x, int y, int width, int height, uint8_t* rgba32) = 0;
  // Reads (left, bottom, width, height) of the current target into the
  // image at (destX, destY); false, with a log, for a region outside the image.
  virtual bool ReadbackTexture(ImageRef& image, int left, int bottom, int width, int height, int destX,
                               int destY) = 0;
  virtual void GrabIntoRenderTexture(RenderSurfaceHandle color, RenderSurfaceHandle depth, int x, int y, int width,
                                     int height) = 0;
  virtual void BeforeDrawCall() = 0;
  virtual void ReservedHookB() {}
  virtual void ReinitBackBuffer(uint64_t contextKey) {}

  // --- Statistics ---------------------------------------------------------
  virtual void ResetFrameStats();
  virtual void BeginFrameStats();
  virtual void EndFrameStats();
  // Save before nested work (a shadow or reflection pass) and restore after
  // it to keep that work out of the frame's figures.
  virtual void SaveStats();
  virtual void RestoreStats();
  virtual void SynchronizeStats() {}

  virtual void SetUserDepthBias(float bias, float slopeBias)
  {
    m_UserDepthBias = bias;
    m_UserSlopeDepthBias = slopeBias;
  }
  virtual void SetTextureName(TextureID texture, const char* name) {}
  virtual void SetRenderSurfaceName(RenderSurfaceHandle surface, const char* name) {}
  virtual void SetIndexBufferName(IndexBuffer* buffer, const char* name) {}
  virtual void SetVertexBufferName(VertexBuffer* buffer, const char* name) {}
  virtual void SetGpuProgramName(GpuProgram* program, const char* name) {}
  virtual void ReloadAfterContextLoss() = 0;
  virtual void CommitCommands() {}
  virtual int GetDefaultRenderTextureFormat() { return 0; }
  virtual int GetDefaultHDRRenderTextureFormat() { return 2; }
  virtual void* GetNativeGfxDevice() { return nullptr; }
  virtual intptr_t GetNativeTexturePointer(TextureID texture) { return 0; }
  virtual void IssuePluginEvent(int eventID);
  virtual void InvokePluginCallback(PluginCallback callback, void* userData);

  // --- Compute ------------------------------------------------------------
  virtual ComputeBufferID CreateComputeBufferID();
  virtual void FreeComputeBufferID(ComputeBufferID id) {}
  virtual void SetComputeBufferData(ComputeBufferID id, const void* data, size_t size) {}
  virtual void GetComputeBufferData(ComputeBufferID id, void* destination, size_t size) {}
  virtual void CopyComputeBufferCount(ComputeBufferID source, ComputeBufferID destination, uint32_t offset) {}
  virtual void SetRandomWriteTargetTexture(int index, TextureID texture) {}
  virtual void SetRandomWriteTargetBuffer(int index, ComputeBufferID buffer) {}
  virtual void ClearRandomWriteTargets() {}
  virtual ComputeProgramHandle CreateComputeProgram(const uint8_t* code, size_t codeSize) { return nullptr; }
  virtual void DestroyComputeProgram(ComputeProgramHandle& program) {}
  virtual void ResolveComputeProgramResources(ComputeProgramHandle program, GfxComputeKernelDesc& kernel,
                                              const void* constantBuffers, GfxComputeResources& resolved,
                                              bool alreadyResolved) {}
  virtual void CreateComputeConstantBuffers(unsigned count, const uint32_t* sizes,
                                            ComputeConstantBufferHandle* outHandles) {}
  virtual void DestroyComputeConstantBuffers(unsigned count, ComputeConstantBufferHandle* handles) {}
  virtual void CreateComputeBuffer(ComputeBufferID id, size_t count, size_t stride, uint32_t flags) {}
  virtual void DestroyComputeBuffer(ComputeBufferID id) {}
  virtual void SetComputeUniform(ComputeProgramHandle program, const GfxComputeParamDesc& param, size_t byteSize,
                                 const void* data) {}
  virtual void UpdateComputeConstantBuffers(unsigned count, ComputeConstantBufferHandle* handles, uint32_t dirtyMask,
                                            const uint8_t* data, const uint32_t* sizes, const uint32_t* offsets,
                                            const int* bindPoints) {}
  virtual void UpdateComputeResources(unsigned textureCount, const TextureID* textures, const int* textureDimensions,
                                      const int* textureUnits, const uint32_t* samplers, unsigned bufferCount,
                                      const ComputeBufferID* buffers, const int* bufferBindings,
                                      const int* bufferCounterBindings, unsigned randomWriteCount,
                                      const ComputeBufferID* randomWriteBuffers,
                                      const TextureID* randomWriteTextures, const uint32_t* randomWriteBindings,
                                      const int* randomWriteCounterBindings) {}
  virtual void ReservedComputeHook(ComputeProgramHandle program) {}
  virtual void DispatchComputeProgram(ComputeProgramHandle program, unsigned x, unsigned y, unsigned z) {}
  virtual void DrawNullGeometry(int topology, int vertexCount, int instanceCount) {}
  virtual void DrawNullGeometryIndirect(int topology, ComputeBufferID buffer, uint32_t byteOffset) {}

  // --- VR and display -----------------------------------------------------
  virtual void SetStereoTarget(int eye) {}
  // Forwarded to the VR device (GfxVRHooks.h).
  virtual void VRDeviceRelayA(int value) { ForwardGfxVRRelay(0, value); }
  virtual void VRDeviceRelayB(int value) { ForwardGfxVRRelay(1, value); }
  virtual void VRDeviceRelayC(int value) { ForwardGfxVRRelay(2, value); }
  virtual bool ReservedQueryTrue() { return true; }
  virtual uint64_t GetFrameContextID() { return 0; }
  virtual bool ReservedQueryFalse() { return false; }
  virtual bool SetTargetDisplay(int displayIndex) { return false; }
  virtual DynamicVBO* CreateDynamicVBO() = 0;

  // --- Non-virtual services ----------------------------------------------
  // A new geometry-job fence; store it as the first field of the job's data.
  GeometryJobFence CreateGeometryJobFence();
  DynamicVBO& GetDynamicVBO();
  // One cached buffer per kind (0: all-ones then zeros, 1: 00 00 FF 00 then
  // FF 00 00 00), 8 bytes per vertex, grown to a power of two.
  VertexBuffer* GetDefaultVertexBuffer(int kind, size_t vertexCount);
  size_t GetDefaultVertexBufferCapacity(int kind) const { return m_DefaultVertexBufferCapacity[kind]; }
  void LinkIndexBuffer(IndexBuffer* buffer) { LinkBuffer(m_IndexBuffers, buffer); }
  void UnlinkIndexBuffer(IndexBuffer* buffer) { UnlinkBuffer(m_IndexBuffers, buffer); }
  void LinkVertexBuffer(VertexBuffer* buffer) { LinkBuffer(m_VertexBuffers, buffer); }
  void UnlinkVertexBuffer(VertexBuffer* buffer) { UnlinkBuffer(m_VertexBuffers, buffer); }
  GfxBuffer* GetFirstIndexBuffer() const { return m_IndexBuffers; }
  GfxBuffer* GetFirstVertexBuffer() const { return m_VertexBuffers; }
  void ReleaseDeviceResources();
  // Waits for the geometry jobs (they may write into its chunks) first.
  void ReleaseDynamicVBO();
  // After a lost context: textures, then shaders, then render textures, as
  // the kReload* bits of `flags` ask (through the reload hooks).
  void ReloadResources(int flags);

  BuiltinShaderParamValues& GetBuiltinParamValues() { return m_BuiltinParamValues; }
  GfxDeviceStats& GetFrameStats() { return m_Stats; }
  const GfxDeviceStats& GetFrameStats() const { return m_Stats; }
  int GetRenderer() const { return m_Renderer; }
  // The real devices bind programs with values packed by the caller
  // (SetShadersThreadable); the others take the sheets (SetShadersMainThread).
  bool SupportsThreadableShaders() const { return m_SupportsThreadableShaders; }
  bool IsInsideFrame() const { return m_InsideFrame; }
  bool GetInvertProjectionMatrix() const { return m_InvertProjectionMatrix; }
  int GetForceCullMode() const { return m_ForceCullMode; }
  bool GetUserBackfaceMode() const { return m_UserBackfaceMode; }
  uint32_t GetGlobalStencilRefBits() const { return m_GlobalStencilRefBits; }
  int GetDeviceValue() const { return m_DeviceValue; }
  // The render textures (engine objects) of the current targets, index 0 the
  // first colour target; kept by the render-target switch.
  static constexpr int kMaxActiveRenderTextures = 8;
  void* GetActiveRenderTexture(int index) const { return m_ActiveRenderTextures[index]; }
  void SetActiveRenderTexture(int index, void* texture) { m_ActiveRenderTextures[index] = texture; }
  int GetActiveCubemapFace() const { return m_ActiveCubemapFace; }
  void SetActiveCubemapFace(int face) { m_ActiveCubemapFace = face; }
  // Running total of render-texture memory (bytes).
  int64_t GetRenderTextureMemory() const { return m_RenderTextureMemory; }
  void AddRenderTextureMemory(int64_t bytes) { m_RenderTextureMemory += bytes; }
  // Copies of the current target into render textures since start-up.
  int GetGrabCount() const { return m_GrabCount; }
  void CountGrab() { ++m_GrabCount; }
  float GetUserDepthBias() const { return m_UserDepthBias; }
  float GetUserSlopeDepthBias() const { return m_UserSlopeDepthBias; }

protected:
  static void LinkBuffer(GfxBuffer*& head, GfxBuffer* buffer);
  static void UnlinkBuffer(GfxBuffer*& head, GfxBuffer* buffer);
  // Waits for the instance's job, unlocks its memory and clears it.
  void FinishGeometryJobInstance(GeometryJobInstance& instance);
  // Locks the job's buffers into its output record, noting them in the instance.
  void LockGeometryJobOutput(const GeometryJobData& job, GeometryJobInstance& instance);

  BuiltinShaderParamValues m_BuiltinParamValues;
  GfxDeviceStats m_Stats;      // the current frame
  GfxDeviceStats m_SavedStats; // SaveStats/RestoreStats
  std::unique_ptr<ImmediateModeRecorder> m_Immediate; // created with the device
  std::unique_ptr<GeometryJobTable> m_GeometryJobs;    // created with the device
  bool m_InsideFrame = false;
  bool m_IsRecordingDisplayList = false;
  bool m_SupportsThreadableShaders = false;
  void* m_ActiveRenderTextures[8] = {};
  int m_ActiveCubemapFace = -1;
  int64_t m_RenderTextureMemory = 0; // bytes
  int m_GrabCount = 0;
  VertexBuffer* m_DefaultVertexBuffers[2] = {nullptr, nullptr};
  size_t m_DefaultVertexBufferCapacity[2] = {0, 0};
  float m_UserDepthBias = 0.0f;
  float m_UserSlopeDepthBias = 0.0f;
  uint32_t m_GlobalStencilRefBits = 0;
  bool m_InvertProjectionMatrix = false;
  bool m_UserBackfaceMode = false;
  int m_ForceCullMode = -1;
  int m_Renderer = 0;
  int m_DeviceValue = 0;
  int m_DeviceMode = 0;
  RenderSurfaceBase* m_BackBufferColor = nullptr;
  RenderSurfaceBase* m_BackBufferDepth = nullptr;
  DynamicVBO* m_DynamicVBO = nullptr;
  GfxBuffer* m_IndexBuffers = nullptr;
  GfxBuffer* m_VertexBuffers = nullptr;
};

// Base of the real devices, the ones that may run on the worker thread.
class GfxThreadableDevice : public GfxDevice
{
public:
  virtual void ReservedThreadableHook() {}
  virtual void SetShadersThreadable(GpuProgram* const programs[kShaderStageCount],
                                    const GpuProgramParameters* const params[kShaderStageCount],
                                    const uint8_t* const paramsBuffer[kShaderStageCount]) = 0;
  virtual bool Init(int contextLevel) = 0;
  virtual void* GetNativeContext() { return nullptr; }
  virtual bool SetLineSmoothing(bool enable) { return false; }

  // Real devices bind programs on their own thread: this entry only reports misuse.
  void SetShadersMainThread(GpuProgram* const programs[kShaderStageCount],
                            const GpuProgramParameters* const params[kShaderStageCount],
                            const Quillform::PropertySheet* properties) override;
};

// Converts a rectangle between bottom-left and top-left origin inside a
// target of the given height, clamped to the target.
RectInt FlipRectInTarget(const RectInt& rect, int targetHeight);

// The process-wide map from texture IDs to the devices' native textures.
intptr_t FindNativeTexture(TextureID texture);
// Sets (0: removes) the entry of a texture ID; for code that owns textures
// beside the device (the host's display surfaces).
void SetNativeTexture(TextureID texture, intptr_t nativeTexture);
// A new texture ID from the process-wide counter every device uses.
TextureID AllocateTextureID();
