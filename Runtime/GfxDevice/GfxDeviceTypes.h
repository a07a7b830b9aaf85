#pragma once
// Records that travel through the GfxDevice interface: rectangles, shader
// stages, state descriptors and the interned state objects, render surfaces
// and the render-target setup, draw ranges, vertex streams and layouts, and
// the device-created buffers.
//
// Threading: plain data; the device that creates an object owns it.
#include <cstdint>
#include <string>

#include "Runtime/GfxDevice/VertexChannelBindings.h"

// A rectangle in pixels: x, y, width, height.
struct RectInt
{
  int32_t x = 0, y = 0, width = 0, height = 0;
  bool operator==(const RectInt&) const = default;
};

// Shader stages; every per-stage argument of the interface uses these numbers.
enum ShaderStage : int
{
  kShaderStageNone = 0,
  kShaderStageVertex = 1,
  kShaderStageFragment = 2,
  kShaderStageGeometry = 3,
  kShaderStageHull = 4,
  kShaderStageDomain = 5,
  kShaderStageCount = 6,
};

enum GfxDeviceRenderer : int
{
  kGfxRendererOpenGLES20 = 8,
  kGfxRendererOpenGLES3x = 11,
  kGfxRendererMetal = 16,
  kGfxRendererOpenGLCore = 17,
};

enum GfxPrimitiveType : int
{
  kPrimitiveTriangles = 0,
  kPrimitiveTriangleStrip = 1,
  kPrimitiveQuads = 2,
  kPrimitiveLines = 3,
  kPrimitiveLineStrip = 4,
  kPrimitivePoints = 5,
};

// Texture IDs: 0 means none. Issued by GfxDevice::CreateTextureID.
using TextureID = uint32_t;
using ComputeBufferID = uint32_t;

// GPU skinning: the bind-pose vertices of a job (stream 0: float3
// position, then a float3 normal and a float4 tangent when the channel mask
// has them) and the bone matrices a device keeps for a skinned mesh.
class VertexBuffer;
struct GfxSkinSource
{
  VertexBuffer* vertices = nullptr;
};
struct GfxSkinPoseBuffer
{
  virtual ~GfxSkinPoseBuffer() = default;
  // Bone slots the buffer holds (the count rounded up to a multiple of 8).
  virtual int GetBoneCount() const = 0;
};

// One value parameter of a compute kernel as its program resolved it.
struct GfxComputeParamDesc
{
  int nameID = -1;
  int valueType = 0;   // 0 float, 1 int, other: unsigned int
  int location = -1;   // uniform location in the kernel's program
  int arraySize = 1;
  int rows = 1;
  int columns = 1;
};

// One texture bound for a draw (12 bytes; packed values blocks hold them).
struct GfxTextureBinding
{
  int32_t textureUnit;
  int32_t samplerIndex;
  TextureID textureID;
};
static_assert(sizeof(GfxTextureBinding) == 12, "packed values blocks hold bindings of 12 bytes");

// State descriptors (the device interns one state object per distinct value).
struct GfxBlendState
{
  uint8_t writeMaskAndFlags[4] = {0xF, 0, 0, 0};  // per-target write mask and flags
  uint8_t srcBlend = 1, dstBlend = 0, srcBlendAlpha = 1, dstBlendAlpha = 0;
  uint8_t blendOp = 0;       // 3 min, 4 max, 21..35 advanced equations
  uint8_t blendOpAlpha = 0;
  uint8_t padding[2] = {0, 0};
  bool operator==(const GfxBlendState&) const = default;
};

struct GfxDepthState
{
  bool depthWrite = true;
  uint8_t depthFunc = 4;
  bool operator==(const GfxDepthState&) const = default;
};

struct GfxStencilState
{
  bool stencilEnable = false;
  uint8_t readMask = 0xFF, writeMask = 0xFF, padding = 0;
  uint8_t stencilFuncFront = 8, stencilPassOpFront = 0, stencilFailOpFront = 0, stencilZFailOpFront = 0;
  uint8_t stencilFuncBack = 8, stencilPassOpBack = 0, stencilFailOpBack = 0, stencilZFailOpBack = 0;
  bool operator==(const GfxStencilState&) const = default;
};

struct GfxRasterState
{
  int32_t cullMode = 2;
  int32_t depthBias = 0;
  float slopeScaledDepthBias = 0.0f;
  bool operator==(const GfxRasterState&) const = default;
};

// Interned state objects: created by the device, cached for its lifetime,
// never destroyed by callers.
struct DeviceBlendState { GfxBlendState sourceState; };
struct DeviceDepthState { GfxDepthState sourceState; };
struct DeviceStencilState { GfxStencilState sourceState; };
struct DeviceRasterState { GfxRasterState sourceState; };

// Creation flags of a render surface.
enum RenderSurfaceFlags : int32_t
{
  kSurfaceCreateMipmap = 1 << 1,
  kSurfaceCreateSRGB = 1 << 2,
  kSurfaceCreateShadowmap = 1 << 3,
  kSurfaceCreateSampleOnly = 1 << 5,    // depth that can be resolved for sampling
  kSurfaceCreateNeverUsed = 1 << 6,     // placeholder without storage
  kSurfaceCreateAutoGenMips = 1 << 7,   // with kSurfaceCreateMipmap
  kSurfaceCreateResolve = 1 << 9,      // single-sample target of a multisampled surface
  kSurfaceCreateVRDevice = 1 << 10,     // storage supplied by the VR device
};

// The head every device's colour or depth surface starts with.
struct RenderSurfaceBase
{
  TextureID textureID = 0;
  int32_t width = 0;
  int32_t height = 0;
  int32_t depth = 0;          // depth or slice count
  int32_t samples = 0;
  int32_t flags = 0;          // RenderSurfaceFlags
  uint8_t loadAction = 0;     // 2: old contents not needed
  uint8_t storeAction = 0;    // 1: contents need not be kept
  bool colorSurface = false;
  bool backBuffer = false;
};
using RenderSurfaceHandle = RenderSurfaceBase*;

constexpr int kMaxColorRenderTargets = 8;

struct RenderTargetSetup
{
  RenderSurfaceHandle color[kMaxColorRenderTargets] = {};
  RenderSurfaceHandle depth = nullptr;
  int32_t colorCount = 0;
  int32_t mipLevel = 0;
  int32_t cubemapFace = -1;
  int32_t reserved[2] = {0, 0};
  uint8_t colorLoadAction[kMaxColorRenderTargets] = {};
  uint8_t colorStoreAction[kMaxColorRenderTargets] = {};
  uint8_t depthLoadAction = 0;
  uint8_t depthStoreAction = 0;
};

struct DrawBuffersRange
{
  int32_t topology = kPrimitiveTriangles;
  uint32_t firstIndexByte = 0;
  uint32_t indexCount = 0;
  uint32_t baseVertex = 0;
  uint32_t firstVertex = 0;
  uint32_t vertexCount = 0;
  uint32_t instanceCount = 0;
};

// Primitives drawn from n indices (or vertices) of a topology.
uint32_t GetPrimitiveCount(uint32_t n, int topology);

// Device-created buffer: the head of IndexBuffer and VertexBuffer. The list
// links let a device reach every live buffer (after a context loss, say).
struct GfxBuffer
{
  virtual ~GfxBuffer() = default;
  GfxBuffer* prev = nullptr;
  GfxBuffer* next = nullptr;
  uint32_t usage = 0;
  uint32_t mode = 0;
  uint64_t size = 0;
  std::string name;
};
struct IndexBuffer : GfxBuffer {};
struct VertexBuffer : GfxBuffer {};

struct VertexStreamSource
{
  VertexBuffer* buffer = nullptr;
  uint32_t stride = 0;
  uint32_t offset = 0;
};

// Vertex channels of a mesh layout; bit c of a channel mask is channel c.
enum ShaderChannel
{
  kShaderChannelVertex = 0,
  kShaderChannelNormal = 1,
  kShaderChannelColor = 2,
  kShaderChannelTexCoord0 = 3,
  kShaderChannelTexCoord1 = 4,
  kShaderChannelTexCoord2 = 5,
  kShaderChannelTexCoord3 = 6,
  kShaderChannelTangent = 7,
  kShaderChannelCount = 8,
};

// Component formats of a vertex channel.
enum VertexChannelFormat
{
  kChannelFormatFloat = 0,   // 4 bytes
  kChannelFormatFloat16 = 1, // 2 bytes, IEEE binary16
  kChannelFormatColor = 2,   // 1 byte, value / 255
  kChannelFormatByte = 3,    // 1 byte signed, value / 127
  kChannelFormatCount = 4,
};

// Bytes per component of a format (0 for an unknown format).
constexpr int GetVertexFormatSize(int format)
{
  constexpr int kSizes[kChannelFormatCount] = {4, 2, 1, 1};
  return format >= 0 && format < kChannelFormatCount ? kSizes[format] : 0;
}

// One vertex channel of a layout; dimension 0 means the channel is absent.
// Stored in mesh records as "ChannelInfo" (four bytes).
struct ChannelInfo
{
  uint8_t stream = 0, offset = 0, format = 0, dimension = 0;

  bool IsValid() const { return dimension != 0; }
  bool operator==(const ChannelInfo&) const = default;
  static const char* GetTypeString() { return "ChannelInfo"; }
  template <class TransferFunction>
  void Transfer(TransferFunction& transfer)
  {
    transfer.Transfer(stream, "stream");
    transfer.Transfer(offset, "offset");
    transfer.Transfer(format, "format");
    transfer.Transfer(dimension, "dimension");
  }
};
static_assert(sizeof(ChannelInfo) == 4, "channel records are 4 bytes");

// Bytes of one channel: component size times dimension.
inline uint32_t GetChannelSize(const ChannelInfo& channel)
{
  return uint32_t(GetVertexFormatSize(channel.format)) * channel.dimension;
}
constexpr int kVertexChannelCount = 8;
// At most this many vertex streams feed one draw (a mesh's own, those of
// its additional-streams mesh, then default streams).
constexpr int kMaxVertexStreams = 4;

// Present record: no caller passes one and no device reads it.
struct GfxPresentRecord { uint8_t bytes[36]; };
