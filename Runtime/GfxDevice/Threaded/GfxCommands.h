#pragma once
// The threaded device's command stream: what the client writes and the
// worker reads. A command is its 4-byte ID followed by its payload items,
// each at the stream position (8-byte items and records holding one at the
// next multiple of 8); there is no length field, so both sides take the
// layout from the one table below. Variable tails (data blocks, strings,
// arrays) follow the items and are written and read by the helpers here.
//
// Writer and reader live in one process: objects travel as addresses of the
// client-side records (ThreadedDeviceObjects.h), textures as their IDs.
// Threading: one thread writes a stream, one other thread reads it.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <tuple>

#include "Runtime/Foundation/Jobs/CrossThreadStreamBuffer.h"
#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/GfxDevice/DynamicBatching.h"
#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/GeometryJobs.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/ShaderServices.h"
#include "Runtime/GfxDevice/Threaded/ThreadedDeviceObjects.h"
#include "Runtime/GfxDevice/VertexChannelBindings.h"

class GpuProgram;
class GpuProgramParameters;
struct GfxThreadSharedObject;
using GeometryJobFunc = void (*)(void* jobOutput);
using PluginCallback = void (*)(void* userData);
class CreateGpuProgramOutput;
class ImageRef;
struct SparseTileSize;

// When the writer makes a command visible to the reader.
enum GfxCommandPublish : uint8_t
{
  kGfxPublishNone = 0,  // with the next publishing command
  kGfxPublishAfter = 1, // right after the command
  kGfxPublishWait = 2,  // after it, then the writer waits for the worker's reply
  kGfxPublishData = 3,  // only through its data block
};

// Payload records (sizes are part of the format).
struct GfxCmdClear
{
  uint32_t flags;
  float color[4];
  float depth;
  uint32_t stencil;
};
static_assert(sizeof(GfxCmdClear) == 28);
struct GfxCmdByte4 // one byte in the lowest byte of a 4-byte slot
{
  uint8_t value;
  uint8_t unused[3];
};
struct GfxCmdUploadTexture2D // ten words; the data block's by-pointer flag is bit 0 of uploadFlags
{
  uint32_t texture, dimension, dataSize, width, height, format, mipCount, uploadFlags, colorSpace, unused;
};
static_assert(sizeof(GfxCmdUploadTexture2D) == 40);
struct GfxCmdUploadSparseTile // a data block follows when dataSize is not 0
{
  uint32_t texture, tileX, tileY, mip, dataSize, rowPitch;
};
struct GfxCmdCreateGpuProgram
{
  const char* source;
  CreateGpuProgramOutput* output;
  GpuProgram** result;
};
static_assert(sizeof(GfxCmdCreateGpuProgram) == 24);
struct GfxCmdSetShaders // then the prepared values of each stage whose size is positive
{
  GpuProgram* programs[kShaderStageCount];
  const GpuProgramParameters* params[kShaderStageCount];
  int32_t dataSizes[kShaderStageCount]; // bytes
};
static_assert(sizeof(GfxCmdSetShaders) == 120);
struct GfxCmdSetRenderTargets // the setup whose surfaces are client records
{
  RenderTargetSetup setup;
};
static_assert(sizeof(GfxCmdSetRenderTargets) == 112 && alignof(GfxCmdSetRenderTargets) == 8);
struct GfxCmdPresentFrame // 8 bytes, not 8-aligned; a 36-byte present record follows when flagged
{
  uint8_t signalPresent; // bit 0: signal the present semaphore afterwards
  uint8_t hasRecord;     // bit 0: a present record follows
  uint8_t unused[2];
  uint32_t presentCount;
};
struct GfxCmdCaptureScreenshot
{
  int32_t x, y, width, height;
  uint8_t* pixels; // RGBA8 destination
  bool* result;
};
static_assert(sizeof(GfxCmdCaptureScreenshot) == 32);
struct GfxCmdUpdateBuffer // a data block follows when hasData is not 0
{
  void* proxy;
  uint32_t usage, mode;
  uint64_t dataSize;
  uint32_t flags; // bit 0: the data block goes by pointer
  uint32_t hasData;
};
static_assert(sizeof(GfxCmdUpdateBuffer) == 32);
struct GfxCmdEndBufferWrite // a data block of size bytes follows
{
  void* proxy;
  uint64_t offset, size; // bytes
};
struct GfxCmdDrawBuffers // then the stream records, then the draw ranges
{
  ThreadedIndexBuffer* indexBuffer; // null: not indexed
  int32_t streamCount, rangeCount;
  ThreadedVertexDeclaration* declaration;
  VertexChannelBindings bindings; // the engine's own record, whole
};
static_assert(offsetof(GfxCmdDrawBuffers, bindings) == 24);
struct GfxCmdVertexStream
{
  ThreadedVertexBuffer* buffer;
  uint32_t stride;
  uint32_t unused;
};
static_assert(sizeof(GfxCmdVertexStream) == 16 && sizeof(DrawBuffersRange) == 28);
struct GfxCmdVertexDescription
{
  ChannelInfo channels[kVertexChannelCount];
};
static_assert(sizeof(GfxCmdVertexDescription) == 32);

struct GfxCmdSetTextureParams
{
  uint32_t texture, dimension, filter, wrap, anisoLevel;
  float mipBias;
  GfxCmdByte4 hasMipMaps;
  uint32_t colorSpace;
};
static_assert(sizeof(GfxCmdSetTextureParams) == 32);
struct GfxCmdRegisterNativeTexture
{
  uint32_t texture, unused;
  uint64_t nativeTexture;
  uint64_t reserved; // written 0, not read
};
static_assert(sizeof(GfxCmdRegisterNativeTexture) == 24);
struct GfxCmdUploadTextureSubData2D // a data block follows, never by pointer
{
  uint32_t texture, dataSize, mip, x, y, width, height, format, colorSpace;
};
struct GfxCmdUploadTextureCube // the by-pointer flag is bit 0 of uploadFlags
{
  uint32_t texture, dataSize, faceDataSize, width, format, mipCount, uploadFlags, colorSpace;
};
struct GfxCmdUploadTexture3D // the by-pointer flag is bit 0 of uploadFlags
{
  uint32_t texture, dataSize, width, height, depth, format, mipCount, uploadFlags;
};
struct GfxCmdCreateSparseTexture
{
  uint32_t texture, width, height, format, mipCount, colorSpace;
  SparseTileSize* result;
};
static_assert(sizeof(GfxCmdCreateSparseTexture) == 32);
struct GfxCmdCreateColorSurface
{
  uint32_t texture, width, height, samples, depth, dimension, format, flags;
};
struct GfxCmdCreateDepthSurface
{
  uint32_t texture, width, height, samples, dimension, depthFormat, flags;
};
struct GfxCmdSurfacePair // null records give null surfaces
{
  ThreadedRenderSurface* color;
  ThreadedRenderSurface* depth;
};
struct GfxCmdRenderTextureHint
{
  ThreadedRenderSurface* surface;
  uint32_t hint, extra;
};
struct GfxCmdGrabIntoRenderTexture
{
  ThreadedRenderSurface* color;
  ThreadedRenderSurface* depth;
  uint32_t x, y, width, height;
};
static_assert(sizeof(GfxCmdGrabIntoRenderTexture) == 32);
// An object and the length of the text after the record (n bytes, padded).
template <class Object>
struct GfxCmdNamed
{
  Object* object;
  int32_t length;
  uint32_t unused;
};
struct GfxCmdReadbackTexture
{
  ImageRef* image;
  uint32_t left, bottom, width, height, destX, destY;
  bool* result;
};
static_assert(sizeof(GfxCmdReadbackTexture) == 40);
struct GfxCmdImmediateBegin // the channel bindings follow when hasBindings is set
{
  uint32_t shape;
  uint32_t hasBindings; // bit 0
};
struct GfxCmdDynamicVBOReleaseChunk // then the vertex bytes, then the index bytes when indexCount is not 0 (streamed)
{
  uint32_t stride, vertexCount, indexCount, renderMode;
  uint64_t chunkRecord; // the chunk's record handle, taken by the client
};
static_assert(sizeof(GfxCmdDynamicVBOReleaseChunk) == 24);
struct GfxCmdDynamicVBODrawChunk
{
  VertexChannelBindings bindings; // the engine's own record, whole
  ThreadedVertexDeclaration* declaration;
  DynamicVBOChunk chunk;
  uint32_t stride, firstVertex, vertexCount, firstIndex, indexCount;
};

// Geometry jobs: the job records (count of them, a8) follow the count;
// the dynamic-buffer form then carries the topology and the chunk record.
static_assert(sizeof(GeometryJobData) == 80 && alignof(GeometryJobData) == 8);
static_assert(sizeof(DynamicVBOChunk) == 24);
struct GfxCmdBeginDynamicBatching
{
  VertexChannelBindings bindings; // the engine's own record, whole
  uint32_t channelMask, stride;
  ThreadedVertexDeclaration* declaration;
  uint64_t vertexCount, indexCount;
  uint32_t topology, unused;
};
struct GfxCmdDynamicBatchMesh // the layout's vertex data and the indices stay the caller's until executed
{
  Matrix4x4f matrix;
  GfxVertexDataLayout layout;
  uint32_t firstVertex, vertexCount;
  const uint16_t* indices;
  uint32_t indexCount, transformFlags;
};
static_assert(sizeof(GfxVertexDataLayout) == 96 && sizeof(GfxCmdDynamicBatchMesh) == 184);
struct GfxCmdDynamicBatchSprite
{
  Matrix4x4f matrix; // identity when the caller gave none
  const void* vertices;
  uint32_t vertexCount, unused;
  const uint16_t* indices;
  uint32_t indexCount, color;
};
static_assert(sizeof(GfxCmdDynamicBatchSprite) == 96);
// GPU skinning: the source record's first 8 bytes name the bind-pose buffer.
struct GfxCmdSkinSource
{
  ThreadedVertexBuffer* vertices;
  uint64_t reserved;
};
struct GfxCmdSkinOnGPU
{
  GfxCmdSkinSource source;
  ThreadedVertexBuffer* secondSource;
  ThreadedGPUSkinPoseBuffer* poses;
  ThreadedVertexBuffer* destination;
  uint32_t vertexCount, bonesPerVertex, channelMask;
  GfxCmdByte4 flush;
};
static_assert(sizeof(GfxCmdSkinOnGPU) == 56);
// The callback's argument travels as the full address it is.
struct GfxCmdPluginCallback
{
  PluginCallback callback;
  void* userData;
};
// Compute calls carry at most this many constant buffers and resources of
// each kind; larger calls are refused with a logged error by the client.
constexpr int32_t kMaxComputeConstantBuffers = 16;
constexpr uint32_t kMaxComputeResources = 16;
// Compute: one updated constant buffer (its record and where its bytes lie
// in the streamed data), and the three resource lists of a kernel.
struct GfxCmdComputeConstantBufferUpdate
{
  ComputeConstantBufferRecord* record; // null: no buffer
  uint32_t size, offset;               // bytes
  int32_t bindPoint;
  uint32_t unused;
};
struct GfxCmdComputeTexture
{
  TextureID texture;
  int32_t dimension, unit;
  uint32_t sampler;
};
struct GfxCmdComputeBuffer
{
  ComputeBufferID buffer;
  int32_t binding, counterBinding;
};
struct GfxCmdComputeRandomWrite
{
  ComputeBufferID buffer;
  TextureID texture;
  uint32_t binding;
  int32_t counterBinding;
};

// The command table: ID, name, publish mark, payload items in stream order.
// A flag32 travels as int32_t, a byte4 as GfxCmdByte4, an address as a
// pointer. Commands not listed are reported as not handled by the worker.
#define KYVEX_GFX_COMMANDS(X)                                                                     \
  X(10001, InvalidateState, kGfxPublishNone)                                                      \
  X(10003, SetDeviceValue, kGfxPublishNone, uint32_t)                                             \
  X(10004, Clear, kGfxPublishAfter, GfxCmdClear)                                                  \
  X(10005, SetUserBackfaceMode, kGfxPublishNone, int32_t)                                         \
  X(10006, SetForceCullMode, kGfxPublishNone, uint32_t)                                           \
  X(10007, SetInvertProjectionMatrix, kGfxPublishNone, int32_t)                                   \
  X(10008, BlendBarrier, kGfxPublishNone)                                                         \
  X(10009, CreateBlendState, kGfxPublishAfter, ThreadedBlendState*)                               \
  X(10010, CreateDepthState, kGfxPublishAfter, ThreadedDepthState*)                               \
  X(10011, CreateStencilState, kGfxPublishAfter, ThreadedStencilState*)                           \
  X(10012, CreateRasterState, kGfxPublishAfter, ThreadedRasterState*)                             \
  X(10013, SetBlendState, kGfxPublishNone, ThreadedBlendState*)                                   \
  X(10014, SetDepthState, kGfxPublishNone, ThreadedDepthState*)                                   \
  X(10015, SetStencilState, kGfxPublishNone, ThreadedStencilState*, uint32_t)                     \
  X(10016, SetRasterState, kGfxPublishNone, ThreadedRasterState*)                                 \
  X(10017, SetSRGBWrite, kGfxPublishNone, int32_t)                                                \
  X(10018, SetWorldMatrix, kGfxPublishNone, Matrix4x4f)                                           \
  X(10019, SetViewMatrix, kGfxPublishNone, Matrix4x4f)                                            \
  X(10020, SetProjectionMatrix, kGfxPublishNone, Matrix4x4f)                                      \
  X(10021, SetLODFade, kGfxPublishNone, float)                                                    \
  X(10022, SetOddNegativeScale, kGfxPublishNone, GfxCmdByte4)                                     \
  X(10023, SetViewport, kGfxPublishNone, RectInt)                                                 \
  X(10024, SetScissorRect, kGfxPublishNone, RectInt)                                              \
  X(10025, DisableScissor, kGfxPublishNone)                                                       \
  X(10026, SetTextures, kGfxPublishNone, uint32_t, int32_t)                                       \
  X(10027, SetTextureParams, kGfxPublishAfter, GfxCmdSetTextureParams)                            \
  X(10028, SetShaderPropertyBlock, kGfxPublishNone, int32_t, int32_t)                             \
  X(10029, CreateGpuProgram, kGfxPublishWait, GfxCmdCreateGpuProgram)                             \
  X(10030, SetShadersMainThread, kGfxPublishNone, GfxCmdSetShaders)                               \
  X(10031, DestroySubProgram, kGfxPublishNone, Quillform::SubProgram*)                            \
  X(10032, RegisterConstantBuffer, kGfxPublishNone, uint32_t, uint32_t)                           \
  X(10033, WaitForAllGeometryJobs, kGfxPublishAfter)                                              \
  X(10034, WaitForGeometryJob, kGfxPublishNone, uint32_t)                                         \
  X(10035, ScheduleGeometryJobs, kGfxPublishAfter, GeometryJobFunc, int32_t)                      \
  X(10036, ScheduleDynamicVBOGeometryJobs, kGfxPublishAfter, GeometryJobFunc, int32_t)            \
  X(10037, BeginDynamicBatching, kGfxPublishNone, GfxCmdBeginDynamicBatching)                     \
  X(10038, AddBatchStats, kGfxPublishNone, uint32_t, uint32_t, uint32_t)                          \
  X(10039, DynamicBatchMesh, kGfxPublishAfter, GfxCmdDynamicBatchMesh)                            \
  X(10040, DynamicBatchBillboards, kGfxPublishNone, int32_t)                                      \
  X(10041, DynamicBatchSprite, kGfxPublishAfter, GfxCmdDynamicBatchSprite)                        \
  X(10042, EndDynamicBatching, kGfxPublishAfter, uint32_t)                                        \
  X(10043, AddBatchStats2, kGfxPublishNone, uint32_t, uint32_t, uint32_t)                         \
  X(10044, CountSetPassCall, kGfxPublishNone)                                                     \
  X(10045, ReleaseSharedMeshData, kGfxPublishNone, GfxThreadSharedObject*)                        \
  X(10046, ReleaseSharedTextureData, kGfxPublishNone, GfxThreadSharedObject*)                     \
  X(10047, ReleaseAsyncCommandArg, kGfxPublishNone, GfxThreadSharedObject*)                       \
  X(10048, CreateGPUSkinPoseBuffer, kGfxPublishAfter, ThreadedGPUSkinPoseBuffer*)                 \
  X(10049, DeleteGPUSkinPoseBuffer, kGfxPublishAfter, ThreadedGPUSkinPoseBuffer*)                 \
  X(10050, UpdateSkinPoseBuffer, kGfxPublishData, ThreadedGPUSkinPoseBuffer*, int32_t)            \
  X(10051, SkinOnGPU, kGfxPublishAfter, GfxCmdSkinOnGPU)                                          \
  X(10052, CreateRenderColorSurface, kGfxPublishNone, ThreadedRenderSurface*, GfxCmdCreateColorSurface) \
  X(10053, CreateRenderDepthSurface, kGfxPublishNone, ThreadedRenderSurface*, GfxCmdCreateDepthSurface) \
  X(10054, DestroyRenderSurface, kGfxPublishNone, ThreadedRenderSurface*)                         \
  X(10055, DiscardContents, kGfxPublishNone, ThreadedRenderSurface*)                              \
  X(10056, SetRenderTargets, kGfxPublishAfter, GfxCmdSetRenderTargets)                            \
  X(10057, ResolveColorSurface, kGfxPublishNone, ThreadedRenderSurface*, ThreadedRenderSurface*)  \
  X(10058, ResolveDepthIntoTexture, kGfxPublishNone, GfxCmdSurfacePair)                           \
  X(10059, RenderTextureCreatedHint, kGfxPublishNone, GfxCmdRenderTextureHint)                    \
  X(10060, RegisterNativeTexture, kGfxPublishAfter, GfxCmdRegisterNativeTexture)                  \
  X(10061, UnregisterNativeTexture, kGfxPublishAfter, uint32_t)                                   \
  X(10062, UploadTexture2D, kGfxPublishData, GfxCmdUploadTexture2D)                               \
  X(10063, UploadTextureSubData2D, kGfxPublishData, GfxCmdUploadTextureSubData2D)                 \
  X(10064, UploadTextureCube, kGfxPublishData, GfxCmdUploadTextureCube)                           \
  X(10065, UploadTexture3D, kGfxPublishData, GfxCmdUploadTexture3D)                               \
  X(10066, DeleteTexture, kGfxPublishNone, uint32_t)                                              \
  X(10067, CreateSparseTexture, kGfxPublishWait, GfxCmdCreateSparseTexture)                       \
  X(10068, UploadSparseTextureTile, kGfxPublishData, GfxCmdUploadSparseTile)                      \
  X(10069, BeginFrame, kGfxPublishNone)                                                           \
  X(10070, EndFrame, kGfxPublishNone)                                                             \
  X(10071, PresentFrame, kGfxPublishAfter, GfxCmdPresentFrame)                                    \
  X(10073, FinishRendering, kGfxPublishWait)                                                      \
  X(10074, InsertCPUFence, kGfxPublishAfter)                                                      \
  X(10075, ImmediateVertex, kGfxPublishAfter, float, float, float)                                \
  X(10076, ImmediateNormal, kGfxPublishNone, float, float, float)                                 \
  X(10077, ImmediateColor, kGfxPublishNone, float, float, float, float)                           \
  X(10078, ImmediateTexCoordAll, kGfxPublishNone, float, float, float)                            \
  X(10079, ImmediateTexCoord, kGfxPublishNone, uint32_t, float, float, float)                     \
  X(10080, ImmediateBegin, kGfxPublishAfter, GfxCmdImmediateBegin)                                \
  X(10081, ImmediateEnd, kGfxPublishAfter)                                                        \
  X(10082, CaptureScreenshot, kGfxPublishWait, GfxCmdCaptureScreenshot)                           \
  X(10083, ReadbackTexture, kGfxPublishWait, GfxCmdReadbackTexture)                               \
  X(10084, GrabIntoRenderTexture, kGfxPublishAfter, GfxCmdGrabIntoRenderTexture)                  \
  X(10085, ReinitBackBuffer, kGfxPublishWait, uint64_t)                                           \
  X(10086, ResetFrameStats, kGfxPublishNone)                                                      \
  X(10087, BeginFrameStats, kGfxPublishNone)                                                      \
  X(10088, EndFrameStats, kGfxPublishNone)                                                        \
  X(10089, SaveStats, kGfxPublishNone)                                                            \
  X(10090, RestoreStats, kGfxPublishNone)                                                         \
  X(10091, SynchronizeStats, kGfxPublishNone)                                                     \
  X(10092, SetUserDepthBias, kGfxPublishNone, float, float)                                       \
  X(10094, SetWireframe, kGfxPublishNone, int32_t)                                                \
  X(10095, Quit, kGfxPublishWait)                                                                 \
  X(10096, CreateIndexBuffer, kGfxPublishAfter, ThreadedIndexBuffer*)                             \
  X(10097, UpdateIndexBuffer, kGfxPublishData, GfxCmdUpdateBuffer)                                \
  X(10098, EndIndexBufferWrite, kGfxPublishData, GfxCmdEndBufferWrite)                            \
  X(10099, DeleteIndexBuffer, kGfxPublishAfter, ThreadedIndexBuffer*)                             \
  X(10100, CreateVertexBuffer, kGfxPublishAfter, ThreadedVertexBuffer*)                           \
  X(10101, UpdateVertexBuffer, kGfxPublishData, GfxCmdUpdateBuffer)                               \
  X(10102, EndVertexBufferWrite, kGfxPublishData, GfxCmdEndBufferWrite)                           \
  X(10103, DeleteVertexBuffer, kGfxPublishAfter, ThreadedVertexBuffer*)                           \
  X(10104, GetVertexDeclaration, kGfxPublishAfter, ThreadedVertexDeclaration*, GfxCmdVertexDescription) \
  X(10105, DrawBuffers, kGfxPublishAfter, GfxCmdDrawBuffers)                                      \
  X(10106, DynamicVBOReleaseChunk, kGfxPublishAfter, GfxCmdDynamicVBOReleaseChunk)              \
  X(10107, DynamicVBODrawChunk, kGfxPublishAfter, GfxCmdDynamicVBODrawChunk)                      \
  X(10108, DynamicVBOFrameHook, kGfxPublishAfter)                                                 \
  X(10117, AllocRenderSurface, kGfxPublishNone, ThreadedRenderSurface*, GfxCmdByte4)              \
  X(10118, CopyRenderSurfaceDesc, kGfxPublishNone, ThreadedRenderSurface*, ThreadedRenderSurface*) \
  X(10119, DeallocRenderSurface, kGfxPublishNone, ThreadedRenderSurface*)                         \
  X(10109, CallDisplayList, kGfxPublishNone, ThreadedDisplayList*)                                \
  X(10110, EndDisplayList, kGfxPublishNone)                                                       \
  X(10120, ReleaseThreadContext, kGfxPublishWait)                                                 \
  X(10121, AcquireThreadContext, kGfxPublishWait)                                                 \
  X(10131, IssuePluginEvent, kGfxPublishNone, uint32_t)                                           \
  X(10132, InvokePluginCallback, kGfxPublishNone, GfxCmdPluginCallback)                           \
  X(10133, SetComputeBufferData, kGfxPublishAfter, uint32_t, uint64_t)                            \
  X(10134, GetComputeBufferData, kGfxPublishWait, uint32_t, uint64_t, void*)                      \
  X(10135, CopyComputeBufferCount, kGfxPublishNone, uint32_t, uint32_t, uint32_t)                 \
  X(10136, SetRandomWriteTargetTexture, kGfxPublishNone, uint32_t, uint32_t)                      \
  X(10137, SetRandomWriteTargetBuffer, kGfxPublishNone, uint32_t, uint32_t)                       \
  X(10138, ClearRandomWriteTargets, kGfxPublishNone)                                              \
  X(10139, CreateComputeProgram, kGfxPublishAfter, ComputeProgramCell*, uint64_t)                 \
  X(10140, DestroyComputeProgram, kGfxPublishNone, ComputeProgramCell*)                           \
  X(10141, CreateComputeConstantBuffers, kGfxPublishNone, int32_t)                                \
  X(10142, DestroyComputeConstantBuffers, kGfxPublishNone, int32_t)                               \
  X(10143, CreateComputeBuffer, kGfxPublishNone, uint32_t, uint64_t, uint64_t, uint32_t)          \
  X(10144, DestroyComputeBuffer, kGfxPublishNone, uint32_t)                                       \
  X(10145, UpdateComputeConstantBuffers, kGfxPublishData, uint32_t, uint32_t)                     \
  X(10146, ReservedComputeHook, kGfxPublishNone, ComputeProgramCell*)                             \
  X(10147, UpdateComputeResources, kGfxPublishNone)                                               \
  X(10148, DispatchComputeProgram, kGfxPublishNone, ComputeProgramCell*, uint32_t, uint32_t, uint32_t) \
  X(10149, DrawNullGeometry, kGfxPublishNone, uint32_t, uint32_t, uint32_t)                       \
  X(10150, DrawNullGeometryIndirect, kGfxPublishNone, uint32_t, uint32_t, uint32_t)               \
  X(10153, SetStereoTarget, kGfxPublishNone, uint32_t)                                            \
  X(10154, VRDeviceRelayA, kGfxPublishNone, uint32_t)                                             \
  X(10155, VRDeviceRelayB, kGfxPublishNone, uint32_t)                                             \
  X(10156, VRDeviceRelayC, kGfxPublishNone, uint32_t)                                             \
  X(10157, SetTextureName, kGfxPublishNone, uint32_t)                                             \
  X(10158, SetRenderSurfaceName, kGfxPublishNone, GfxCmdNamed<ThreadedRenderSurface>)            \
  X(10159, SetIndexBufferName, kGfxPublishNone, GfxCmdNamed<ThreadedIndexBuffer>)                 \
  X(10160, SetVertexBufferName, kGfxPublishNone, GfxCmdNamed<ThreadedVertexBuffer>)               \
  X(10161, SetGpuProgramName, kGfxPublishNone, GfxCmdNamed<GpuProgram>)                           \
  X(10162, SetTargetDisplay, kGfxPublishAfter, uint32_t)

enum GfxCommandID : uint32_t
{
#define KYVEX_GFX_COMMAND_ID(id, name, publish, ...) kGfxCmd_##name = id,
  KYVEX_GFX_COMMANDS(KYVEX_GFX_COMMAND_ID)
#undef KYVEX_GFX_COMMAND_ID
};
constexpr uint32_t kFirstGfxCommandID = 10001;
constexpr uint32_t kLastGfxCommandID = 10162;

// The layout of each command, from the table.
template <uint32_t ID>
struct GfxCommand;
#define KYVEX_GFX_COMMAND_LAYOUT(id, name, publishMark, ...)   \
  template <>                                                  \
  struct GfxCommand<id>                                        \
  {                                                            \
    static constexpr GfxCommandPublish publish = publishMark;  \
    using Items = std::tuple<__VA_ARGS__>;                     \
  };
KYVEX_GFX_COMMANDS(KYVEX_GFX_COMMAND_LAYOUT)
#undef KYVEX_GFX_COMMAND_LAYOUT

// Outside 10001..10162, or one of the IDs no writer emits.
bool IsGfxCommandIDReserved(uint32_t id);
// The table's name ("kGfxCmd_Clear"), or null for an ID not in the table.
const char* GetGfxCommandName(uint32_t id);

// Writes the ID and the payload items of a command; tails come after it.
template <uint32_t ID, class... Args>
void BeginGfxCommand(CrossThreadStreamBuffer& stream, const Args&... args)
{
  const typename GfxCommand<ID>::Items items(args...);
  stream.WriteValue<uint32_t>(ID);
  std::apply([&](const auto&... item) { (stream.WriteValue(item), ...); }, items);
}
// Publishes the command when its mark asks (the reply wait is the caller's).
template <uint32_t ID>
void EndGfxCommand(CrossThreadStreamBuffer& stream)
{
  if (GfxCommand<ID>::publish == kGfxPublishAfter || GfxCommand<ID>::publish == kGfxPublishWait)
    stream.CommitWrite();
}
template <uint32_t ID, class... Args>
void WriteGfxCommand(CrossThreadStreamBuffer& stream, const Args&... args)
{
  BeginGfxCommand<ID>(stream, args...);
  EndGfxCommand<ID>(stream);
}
// Reads a command's payload items (after its ID), copied out of the stream.
template <uint32_t ID>
typename GfxCommand<ID>::Items ReadGfxCommandItems(CrossThreadStreamBuffer& stream)
{
  typename GfxCommand<ID>::Items items;
  std::apply([&](auto&... item) { ((item = stream.ReadValue<std::decay_t<decltype(item)>>()), ...); }, items);
  return items;
}

// Data blocks: by pointer (only the address), streamed (size word, chunks of
// up to kGfxStreamChunkSize bytes each followed by the marker, so a block
// larger than the ring passes through it) or in place (the bytes padded to
// 4). Both sides choose with this one rule; display lists never stream.
constexpr uint32_t kGfxStreamChunkSize = 4096; // bytes
enum GfxDataBlockForm
{
  kGfxDataByPointer,
  kGfxDataStreamed,
  kGfxDataInPlace,
};
GfxDataBlockForm ChooseGfxDataBlockForm(const CrossThreadStreamBuffer& stream, uint32_t size, bool byPointer,
                                        bool inDisplayList);
void WriteGfxDataBlock(CrossThreadStreamBuffer& stream, const void* data, uint32_t size, bool byPointer,
                       bool recordingDisplayList);
// Strings: int32 n (length + 1), then the text and its zero padded to 4.
void WriteGfxString(CrossThreadStreamBuffer& stream, const char* text);
const char* ReadGfxString(CrossThreadStreamBuffer& stream);
// A run of count records of T as one item (aligned as T), read in place.
template <class T>
void WriteGfxArray(CrossThreadStreamBuffer& stream, const T* items, int32_t count)
{
  if (count > 0)
    std::memcpy(stream.GetWritePointer(sizeof(T) * count, alignof(T)), items, sizeof(T) * count);
}
template <class T>
const T* ReadGfxArray(CrossThreadStreamBuffer& stream, int32_t count)
{
  return count > 0 ? static_cast<const T*>(stream.GetReadPointer(sizeof(T) * count, alignof(T))) : nullptr;
}
// A naming command: the record with the text's length (with its zero), then
// the text padded to 4.
template <uint32_t ID, class Object>
void WriteGfxNamingCommand(CrossThreadStreamBuffer& stream, Object* object, const char* text)
{
  const int32_t length = static_cast<int32_t>(std::strlen(text)) + 1;
  BeginGfxCommand<ID>(stream, GfxCmdNamed<Object>{object, length, 0});
  WriteGfxArray(stream, text, length);
  EndGfxCommand<ID>(stream);
}
