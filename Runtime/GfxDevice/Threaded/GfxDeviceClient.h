#pragma once
// GfxDeviceClient: the device engine code talks to when rendering may run
// on its own thread. It stands in front of a real device and either
// forwards a call to it at once or records the call's command (GfxCommands.h)
// for the GfxDeviceWorker to replay on "KyvexGfxDeviceWorker". A threaded
// client owns an 8 MiB ring and the worker thread and records almost
// everything; a direct client forwards almost everything and records only
// while a display list is open. Every value callers read back (matrices,
// viewport, scissor, targets, fences, ...) is kept on the client, so no
// query waits for the worker; objects are handed out as client-side proxies
// (ThreadedDeviceObjects.h) that the worker fills in later. The few calls
// that need the real device's answer wait for the worker's reply.
//
// Threading: every operation is called on the one thread that drives the
// client. Ownership: the client owns the worker (which owns the real
// device), both streams, the state records, declarations and the back-buffer
// records; buffers and surfaces recorded for deletion belong to the worker.
#include <array>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "Runtime/Foundation/Jobs/CrossThreadStreamBuffer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/Threaded/ClientGeometryJobs.h"
#include "Runtime/GfxDevice/Threaded/GfxCommands.h"
#include "Runtime/GfxDevice/Threaded/ThreadedDeviceObjects.h"

class GfxDeviceWorker;

// Flag bits of CreateClientGfxDevice.
enum ClientGfxDeviceFlags : uint32_t
{
  kClientDeviceThreaded = 1 << 0,
  kClientDeviceRealFlag = 1 << 1,    // passed on to the real device's creation
  kClientDeviceNone = 1 << 2,        // no client: the real device itself
  kClientDeviceNoWorker = 1 << 3,    // neither worker nor real device (stream tests)
  kClientDeviceDontStartThread = 1 << 4,
};

// The client in front of a new real device for `renderer`, or the real
// device alone with kClientDeviceNone; null when no real device is made.
GfxDevice* CreateClientGfxDevice(int renderer, uint32_t flags);

class GfxDeviceClient : public GfxDevice
{
public:
  static constexpr uint32_t kMainStreamSize = 8 * 1024 * 1024; // bytes

  // One stream the client can write to, with what a display list recorded
  // into it needs to know.
  struct RecordingContext
  {
    std::unique_ptr<CrossThreadStreamBuffer> stream = std::make_unique<CrossThreadStreamBuffer>();
    GpuProgramPatchRecord patches; // the property values of what was recorded
    bool invalid = false; // recorded something a list cannot replay
    bool shadersSet = false;
    std::array<bool, kShaderStageCount> stageActive = {};
    uint32_t stencilRefBits = 0;
  };

  GfxDeviceClient(bool threaded, bool withoutWorker);
  ~GfxDeviceClient() override;

  // Creation steps after construction: starts the real device on the
  // worker; false when none is made.
  bool StartRealDevice(int renderer, bool startThread);

  // --- State --------------------------------------------------------------
  void InvalidateState() override;
  void BeforePluginCall() override {}
  void AfterPluginCall() override {}
  void SetDeviceValue(int value) override;
  void Clear(uint32_t clearFlags, const float color[4], float depth, int stencil) override;
  void SetInvertProjectionMatrix(bool invert) override;
  void BlendBarrier() override;
  DeviceBlendState* CreateBlendState(const GfxBlendState& state) override;
  DeviceDepthState* CreateDepthState(GfxDepthState state) override;
  DeviceStencilState* CreateStencilState(const GfxStencilState& state) override;
  DeviceRasterState* CreateRasterState(const GfxRasterState& state) override;
  void SetBlendState(const DeviceBlendState* state) override;
  void SetRasterState(const DeviceRasterState* state) override;
  void SetDepthState(const DeviceDepthState* state) override;
  void SetStencilState(const DeviceStencilState* state, int stencilRef) override;
  void SetDeviceValue2(int value) override;
  void SetSRGBWrite(bool enable) override;
  bool GetSRGBWrite() override { return m_SRGBWrite; }
  void SetUserBackfaceMode(bool enable) override;
  void SetForceCullMode(int cullMode) override;
  void SetWireframe(bool wire) override;
  bool GetWireframe() const override { return m_Wireframe; }

  // --- Matrices -----------------------------------------------------------
  void SetWorldMatrix(const Matrix4x4f& matrix) override;
  void SetViewMatrix(const Matrix4x4f& matrix) override;
  void SetProjectionMatrix(const Matrix4x4f& matrix) override;
  const Matrix4x4f& GetWorldViewMatrix() const override;
  const Matrix4x4f& GetWorldMatrix() const override { return m_WorldMatrix; }
  const Matrix4x4f& GetViewMatrix() const override;
  const Matrix4x4f& GetProjectionMatrix() const override { return m_ProjectionMatrix; }
  const Matrix4x4f& GetDeviceProjectionMatrix() const override;
  void SetLODFade(float fade) override;
  void SetOddNegativeScale(bool odd) override;
  void SetViewport(const RectInt& rect) override;
  RectInt GetViewport() const override { return m_Viewport; }
  void SetScissorRect(const RectInt& rect) override;
  void DisableScissor() override;
  bool IsScissorEnabled() const override { return m_ScissorEnabled == 1; }
  RectInt GetScissorRect() const override { return m_ScissorRect; }

  // --- Textures and programs ----------------------------------------------
  void SetTextures(ShaderStage stage, int count, const TextureBinding* bindings) override;
  void SetTextureParams(TextureID texture, int dimension, int filter, int wrap, int anisoLevel, bool hasMipMaps,
                        int colorSpace, float mipBias) override;
  void SetShaderPropertyBlock(const ShaderPropertyBlock& block) override;
  GpuProgram* CreateGpuProgram(const char* source, CreateGpuProgramOutput& output) override;
  void SetShadersMainThread(GpuProgram* const programs[kShaderStageCount],
                            const GpuProgramParameters* const params[kShaderStageCount],
                            const Quillform::PropertySheet* properties) override;
  bool IsShaderActive(ShaderStage stage) const override;
  void DestroySubProgram(Quillform::SubProgram* subProgram) override;
  void DestroyGpuProgram(GpuProgram* program) override;
  void RegisterConstantBuffer(int nameID, int size) override;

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
  void DynamicVBOFrameHook() override;
  // Geometry jobs run on the real device's job set (ClientGeometryJobs.h);
  // threaded, the job records are copied into the stream, but the output
  // records they name must live until the jobs' wait has run on the worker.
  void ScheduleGeometryJobs(GeometryJobFunc function, GeometryJobData* jobs, int count) override;
  // Threaded, the parts reach the worker as one plain geometry job that
  // writes them in order (the command set has no parts form).
  void ScheduleGeometryJobParts(GeometryJobPartFunc function, GeometryJobFunc finish, GeometryJobData& job,
                                uint32_t parts) override;
  void ScheduleDynamicVBOGeometryJobs(GeometryJobFunc function, GeometryJobData* jobs, int count, int topology,
                                      DynamicVBOChunk* chunk) override;
  void WaitForGeometryJob(GeometryJobFence fence) override;
  void WaitForAllGeometryJobs() override;
  void AddBatchStats(int primitives, int vertices, int objects) override;
  void BeginDynamicBatching(const VertexChannelBindings& bindings, uint32_t channelMask, uint32_t stride,
                            VertexDeclaration* declaration, size_t vertexCount, size_t indexCount,
                            int topology) override;
  size_t DynamicBatchMesh(const Matrix4x4f& matrix, const GfxVertexDataLayout& layout, size_t firstVertex,
                          size_t vertexCount, const uint16_t* indices, size_t indexCount,
                          uint32_t transformFlags) override;
  void EndDynamicBatching(int transformType) override;
  void DynamicBatchBillboards(const GfxBillboardImage* images, int imageCount, const uint32_t* instanceData,
                              int wordCount, size_t vertexCount, size_t indexCount) override;
  void DynamicBatchSprite(const Matrix4x4f* matrix, const void* vertices, size_t vertexCount,
                          const uint16_t* indices, size_t indexCount, uint32_t color) override;
  void AddBatchStats2(int primitives, int vertices, int objects) override;
  void CountSetPassCall() override;
  // Mesh data and command arguments: the caller hands its reference over.
  // Texture data: the caller keeps its own; a threaded client takes one for
  // the worker.
  void ReleaseSharedMeshData(GfxThreadSharedObject* shared) override;
  void ReleaseSharedTextureData(GfxThreadSharedObject* shared) override;
  void ReleaseAsyncCommandArg(GfxThreadSharedObject* argument) override;
  GfxSkinPoseBuffer* CreateGPUSkinPoseBuffer() override;
  void DeleteGPUSkinPoseBuffer(GfxSkinPoseBuffer* buffer) override;
  void UpdateSkinPoseBuffer(GfxSkinPoseBuffer* buffer, const Matrix4x4f* bones, int boneCount) override;
  void SkinOnGPU(const GfxSkinSource& source, VertexBuffer* secondSource, GfxSkinPoseBuffer* poses,
                 VertexBuffer* destination, int vertexCount, int bonesPerVertex, uint32_t channelMask,
                 bool flush) override;

  // --- Render surfaces ----------------------------------------------------
  void SetRenderTargets(const RenderTargetSetup& setup) override;
  RenderSurfaceHandle CreateRenderColorSurface(TextureID texture, int width, int height, int samples, int depth,
                                               int dimension, int format, uint32_t flags) override;
  RenderSurfaceHandle CreateRenderDepthSurface(TextureID texture, int width, int height, int samples,
                                               int dimension, int depthFormat, uint32_t flags) override;
  void DestroyRenderSurface(RenderSurfaceHandle& surface) override;
  void ResolveColorSurface(RenderSurfaceHandle source, RenderSurfaceHandle destination) override;
  void ResolveDepthIntoTexture(RenderSurfaceHandle color, RenderSurfaceHandle depth) override;
  void DiscardContents(RenderSurfaceHandle& surface) override;
  void TargetHint() override;
  void SurfaceHint(RenderSurfaceHandle surface) override;
  RenderSurfaceHandle GetActiveRenderColorSurface(int index) const override { return m_ActiveColorSurfaces[index]; }
  RenderSurfaceHandle GetActiveRenderDepthSurface() const override { return m_ActiveDepthSurface; }
  int GetActiveRenderTargetCount() const override { return m_ActiveColorCount; }
  int GetCurrentTargetWidth() const override;
  int GetCurrentTargetHeight() const override;
  RenderSurfaceBase* AllocRenderSurface(bool isColor) override;
  void CopyRenderSurfaceDesc(RenderSurfaceBase* destination, const RenderSurfaceBase* source) override;
  void DeallocRenderSurface(RenderSurfaceBase* surface) override;
  bool IsRenderTextureSizeSupported(int width, int height) const override;
  void RenderTextureCreatedHint(RenderSurfaceHandle surface, int hint, int extra) override;

  // --- Textures -----------------------------------------------------------
  void RegisterNativeTexture(TextureID texture, intptr_t nativeTexture) override;
  void UnregisterNativeTexture(TextureID texture) override;
  void UploadTexture2D(TextureID texture, int dimension, const uint8_t* data, size_t dataSize, int width, int height,
                       int format, int mipCount, uint32_t uploadFlags, int colorSpace) override;
  void UploadTextureSubData2D(TextureID texture, const uint8_t* data, size_t dataSize, int mip, int x, int y,
                              int width, int height, int format, int colorSpace) override;
  void UploadTextureCube(TextureID texture, const uint8_t* data, size_t dataSize, size_t faceDataSize, int width,
                         int format, int mipCount, uint32_t uploadFlags, int colorSpace) override;
  void UploadTexture3D(TextureID texture, const uint8_t* data, size_t dataSize, int width, int height, int depth,
                       int format, int mipCount, uint32_t uploadFlags) override;
  void DeleteTexture(TextureID texture) override;
  SparseTileSize CreateSparseTexture(TextureID texture, int width, int height, int format, int mipCount,
                                     int colorSpace) override;
  void UploadSparseTextureTile(TextureID texture, int tileX, int tileY, int mip, const uint8_t* data,
                               size_t dataSize, int32_t dataStride) override;

  // --- Frames -------------------------------------------------------------
  bool IsReadyForFrame() const override;
  void BeginFrame() override;
  void EndFrame() override;
  void PresentCurrentFrame() override { PresentFrame(nullptr); }
  void PresentFrame(const GfxPresentRecord* record) override;
  bool IsValidState() override;
  // Reloads render textures and lets the real device recover, with the
  // context lent to this thread.
  bool HandleInvalidState() override;
  void FinishRendering() override;
  int InsertCPUFence() override;
  int GetNextCPUFence() override;
  void WaitOnCPUFence(int fence) override;
  void AcquireThreadContext() override;
  void ReleaseThreadContext() override;

  // --- Immediate mode -----------------------------------------------------
  void ImmediateVertex(float x, float y, float z) override;
  void ImmediateNormal(float x, float y, float z) override;
  void ImmediateColor(float r, float g, float b, float a) override;
  void ImmediateTexCoordAll(float x, float y, float z) override;
  void ImmediateTexCoord(int unit, float x, float y, float z) override;
  void ImmediateBegin(int primitiveType, const VertexChannelBindings* bindings) override;
  void ImmediateEnd() override;

  // --- Read-back ----------------------------------------------------------
  bool CaptureScreenshot(int x, int y, int width, int height, uint8_t* rgba32) override;
  bool ReadbackTexture(ImageRef& image, int left, int bottom, int width, int height, int destX, int destY) override;
  void GrabIntoRenderTexture(RenderSurfaceHandle color, RenderSurfaceHandle depth, int x, int y, int width,
                             int height) override;
  void BeforeDrawCall() override;
  void ReinitBackBuffer(uint64_t contextKey) override;

  // --- Statistics and the rest ---------------------------------------------
  void ResetFrameStats() override;
  void BeginFrameStats() override;
  void EndFrameStats() override;
  void SaveStats() override;
  void RestoreStats() override;
  // Threaded: the figures the worker had at the previous request.
  void SynchronizeStats() override;
  void SetUserDepthBias(float bias, float slopeBias) override;
  void SetTextureName(TextureID texture, const char* name) override;
  void SetRenderSurfaceName(RenderSurfaceHandle surface, const char* name) override;
  void SetIndexBufferName(IndexBuffer* buffer, const char* name) override;
  void SetVertexBufferName(VertexBuffer* buffer, const char* name) override;
  void SetGpuProgramName(GpuProgram* program, const char* name) override;
  void ReloadAfterContextLoss() override {}
  void CommitCommands() override { m_CurrentStream->CommitWrite(); }
  void IssuePluginEvent(int eventID) override;
  void InvokePluginCallback(PluginCallback callback, void* userData) override;
  // Read on this thread with the context lent (native objects) or without
  // waiting (formats and fixed answers).
  void* GetNativeGfxDevice() override;
  intptr_t GetNativeTexturePointer(TextureID texture) override;
  int GetDefaultRenderTextureFormat() override;
  int GetDefaultHDRRenderTextureFormat() override;
  bool ReservedQueryTrue() override;
  uint64_t GetFrameContextID() override { return m_FrameContextID; }
  bool SetTargetDisplay(int displayIndex) override;
  void SetStereoTarget(int eye) override;
  void VRDeviceRelayA(int value) override;
  void VRDeviceRelayB(int value) override;
  void VRDeviceRelayC(int value) override;

  // --- Compute ------------------------------------------------------------
  // Programs and constant buffers are client records (ThreadedDeviceObjects.h).
  // At most kMaxComputeConstantBuffers constant buffers and
  // kMaxComputeResources resources of each kind per call; larger calls are
  // refused with a logged error.
  void SetComputeBufferData(ComputeBufferID id, const void* data, size_t size) override;
  void GetComputeBufferData(ComputeBufferID id, void* destination, size_t size) override;
  void CopyComputeBufferCount(ComputeBufferID source, ComputeBufferID destination, uint32_t offset) override;
  void SetRandomWriteTargetTexture(int index, TextureID texture) override;
  void SetRandomWriteTargetBuffer(int index, ComputeBufferID buffer) override;
  void ClearRandomWriteTargets() override;
  ComputeProgramHandle CreateComputeProgram(const uint8_t* code, size_t codeSize) override;
  void DestroyComputeProgram(ComputeProgramHandle& program) override;
  void CreateComputeBuffer(ComputeBufferID id, size_t count, size_t stride, uint32_t flags) override;
  void DestroyComputeBuffer(ComputeBufferID id) override;
  void UpdateComputeResources(unsigned textureCount, const TextureID* textures, const int* textureDimensions,
                              const int* textureUnits, const uint32_t* samplers, unsigned bufferCount,
                              const ComputeBufferID* buffers, const int* bufferBindings,
                              const int* bufferCounterBindings, unsigned randomWriteCount,
                              const ComputeBufferID* randomWriteBuffers, const TextureID* randomWriteTextures,
                              const uint32_t* randomWriteBindings, const int* randomWriteCounterBindings) override;
  void ReservedComputeHook(ComputeProgramHandle program) override;
  void DispatchComputeProgram(ComputeProgramHandle program, unsigned x, unsigned y, unsigned z) override;
  void DrawNullGeometry(int topology, int vertexCount, int instanceCount) override;
  void DrawNullGeometryIndirect(int topology, ComputeBufferID buffer, uint32_t byteOffset) override;
  void CreateComputeConstantBuffers(unsigned count, const uint32_t* sizes,
                                    ComputeConstantBufferHandle* outHandles) override;
  void DestroyComputeConstantBuffers(unsigned count, ComputeConstantBufferHandle* handles) override;
  void UpdateComputeConstantBuffers(unsigned count, ComputeConstantBufferHandle* handles, uint32_t dirtyMask,
                                    const uint8_t* data, const uint32_t* sizes, const uint32_t* offsets,
                                    const int* bindPoints) override;
  DynamicVBO* CreateDynamicVBO() override;

  // --- The client's own ------------------------------------------------------
  // Opens a display-list recording; false (with a logged error) while one
  // is already open: recordings do not nest.
  bool BeginRecording();
  // Closes the recording into a list, plays it once and hands it out (one
  // reference, the caller's); false and null when it cannot be replayed.
  bool EndRecording(ThreadedDisplayList** list, const Quillform::PropertySheet* properties);
  void SetActiveStageFlags(const std::array<bool, kShaderStageCount>& flags);
  // Writes a data block after the current command.
  void WriteBufferData(const void* data, size_t size, bool byPointer);

  // Whether calls are recorded now (threaded outside a context hand-over,
  // or a display list is open).
  bool IsSerializing() const { return m_Serialize; }
  bool IsThreaded() const { return m_Threaded; }
  GfxThreadableDevice* GetRealDevice() const { return m_RealDevice; }
  GfxDeviceWorker* GetWorker() const { return m_Worker.get(); }
  CrossThreadStreamBuffer& GetCurrentStream() const { return *m_CurrentStream; }
  RecordingContext& GetCurrentContext() { return *m_CurrentContext; }
  size_t GetStateRecordCount() const;
  size_t GetVertexDeclarationCount() const { return m_VertexDeclCache.GetCount(); }
  // Publishes and waits for the worker's reply to a synchronous command.
  void WaitForWorker();
  // Calls a display list with its property values computed now from the
  // sheet and the built-ins: queued for the worker while recording, else
  // played at once; then the client's stage flags and stencil bits are
  // what the list left.
  void CallDisplayList(ThreadedDisplayList& list, const Quillform::PropertySheet* properties);

private:
  template <uint32_t ID, class... Args>
  void Record(const Args&... args)
  {
    WriteGfxCommand<ID>(*m_CurrentStream, args...);
  }
  // A synchronous command: written to the main stream (a list being
  // recorded would hold it until its call, and the reply with it), published,
  // and the worker's reply waited for. Only a threaded client that records
  // waits; the others call the real device at once (WaitsForWorker).
  template <uint32_t ID, class... Args>
  void RecordAndWait(const Args&... args)
  {
    WriteGfxCommand<ID>(*m_Contexts[0].stream, args...);
    WaitForWorker();
  }
  bool WaitsForWorker() const { return m_Threaded && m_Serialize; }
  // Without a render thread: runs everything published on this thread.
  void PlayWithoutThread();
  void MarkInvalid() { m_CurrentContext->invalid = true; }
  bool IsRecordingUploads() const { return m_Threaded || m_Serialize; }
  // Binds a state object: its record into the stream, or its real state on the device.
  template <uint32_t ID, class StateRecord, class RealState>
  void SetState(const RealState* state, void (GfxDevice::*set)(const RealState*))
  {
    auto* record = static_cast<const StateRecord*>(state);
    if (m_Serialize)
      Record<ID>(const_cast<StateRecord*>(record));
    else
      (m_RealDevice->*set)(record->real);
  }
  // One record per distinct descriptor: a new one is recorded with command
  // CreateID, or created on the real device by `createReal` when forwarding.
  template <uint32_t CreateID, class StateRecord, class Description, class CreateReal>
  StateRecord* FindOrCreateState(std::map<std::vector<uint8_t>, std::unique_ptr<StateRecord>>& map, const Description& state,
                                 CreateReal createReal);
  template <class Proxy, uint32_t CreateID>
  Proxy* CreateBuffer();
  template <class Proxy, uint32_t UpdateID>
  void UpdateBuffer(Proxy* proxy, uint32_t usage, uint32_t mode, size_t size, const void* data, uint32_t flags);
  template <class Proxy>
  void* BeginBufferWrite(Proxy* proxy, size_t offset, size_t size);
  template <class Proxy, uint32_t EndID>
  void EndBufferWrite(Proxy* proxy, size_t bytesWritten);
  void SetSurfaceUsage(RenderSurfaceHandle surface, int32_t state, bool onlyWhileCollecting);
  void SetActiveSurfacesUsage(int32_t state);
  RenderSurfaceHandle RealSurface(RenderSurfaceHandle surface) const;
  void ResetTransforms();

  std::unique_ptr<GfxDeviceWorker> m_Worker;
  GfxThreadableDevice* m_RealDevice = nullptr;
  const bool m_Threaded;
  bool m_Serialize;
  int32_t m_RecordingDepth = 0;
  RecordingContext m_Contexts[2];
  RecordingContext* m_CurrentContext;
  CrossThreadStreamBuffer* m_CurrentStream;
  std::map<std::vector<uint8_t>, std::unique_ptr<ThreadedBlendState>> m_BlendStateCache;
  std::map<std::vector<uint8_t>, std::unique_ptr<ThreadedDepthState>> m_DepthStateCache;
  std::map<std::vector<uint8_t>, std::unique_ptr<ThreadedStencilState>> m_StencilStateCache;
  std::map<std::vector<uint8_t>, std::unique_ptr<ThreadedRasterState>> m_RasterStateCache;
  Matrix4x4f m_WorldMatrix;
  Matrix4x4f m_ProjectionMatrix;
  mutable Matrix4x4f m_WorldViewMatrix;
  mutable uint32_t m_TransformDirty = 7; // bit 0 world, bit 1 view changed
  RectInt m_Viewport{};
  RectInt m_ScissorRect{};
  int32_t m_ScissorEnabled = -1; // -1 not yet set
  RenderSurfaceHandle m_ActiveColorSurfaces[kMaxColorRenderTargets] = {};
  RenderSurfaceHandle m_ActiveDepthSurface = nullptr;
  int32_t m_ActiveColorCount = 1;
  int32_t m_ThreadContextDepth = 0;
  int32_t m_CPUFenceCount = 0;
  uint64_t m_FrameContextID = 0;
  int32_t m_PresentCount = 0;
  bool m_PresentPending = false;
  bool m_Wireframe = false;
  bool m_SRGBWrite = false;
  ThreadedVertexDeclarationCache m_VertexDeclCache;
  ClientGeometryJobs m_DirectGeometryJobs; // a direct client's jobs on the real device
  ThreadedRenderSurface m_BackBufferColorRecord;
  ThreadedRenderSurface m_BackBufferDepthRecord;
};
