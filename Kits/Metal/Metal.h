#pragma once
// A recording stand-in for Metal: Metal's object model in C++ with Metal's
// names. Buffers and textures live in CPU memory (contents, replaceRegion,
// getBytes, blit copies and mipmap generation act on it); render passes
// carry out their load, store and resolve actions on that memory; every
// encoder call is recorded with its arguments in its command buffer's log,
// which tests read. Nothing is rasterised: a draw is a log line.
//
// Shader "compilation": newLibraryWithSource succeeds for any text, reports
// an error for text holding "#error", and the library's functions are the
// names that occur in the text (so "xlatMtlMain" is found only when written).
//
// Threading: objects are used from one thread at a time (the device's).
// Completion handlers run on the kit's own "GPU" thread after commit; commit
// waits for them unless tests hold completion back (HoldCompletion), which
// models a GPU that has not finished yet.
// Ownership: shared references, as Metal's retain counting.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace mtl {

// Metal's published enumeration values (the ones this kit knows).
enum PixelFormat : uint32_t {
  PixelFormatInvalid = 0,
  PixelFormatA8Unorm = 1,
  PixelFormatR8Unorm = 10,
  PixelFormatR8Unorm_sRGB = 11,
  PixelFormatR16Unorm = 20,
  PixelFormatR16Float = 25,
  PixelFormatB5G6R5Unorm = 40,
  PixelFormatA1BGR5Unorm = 41,
  PixelFormatABGR4Unorm = 42,
  PixelFormatR32Uint = 53,
  PixelFormatR32Float = 55,
  PixelFormatRG16Float = 65,
  PixelFormatRGBA8Unorm = 70,
  PixelFormatRGBA8Unorm_sRGB = 71,
  PixelFormatBGRA8Unorm = 80,
  PixelFormatBGRA8Unorm_sRGB = 81,
  PixelFormatRGB10A2Unorm = 90,
  PixelFormatRG11B10Float = 92,
  PixelFormatRG32Uint = 103,
  PixelFormatRG32Float = 105,
  PixelFormatRGBA16Float = 115,
  PixelFormatRGBA32Uint = 123,
  PixelFormatRGBA32Float = 125,
  PixelFormatPVRTC_RGB_2BPP = 160,
  PixelFormatPVRTC_RGB_2BPP_sRGB = 161,
  PixelFormatPVRTC_RGB_4BPP = 162,
  PixelFormatPVRTC_RGB_4BPP_sRGB = 163,
  PixelFormatPVRTC_RGBA_2BPP = 164,
  PixelFormatPVRTC_RGBA_2BPP_sRGB = 165,
  PixelFormatPVRTC_RGBA_4BPP = 166,
  PixelFormatPVRTC_RGBA_4BPP_sRGB = 167,
  PixelFormatEAC_R11Unorm = 170,
  PixelFormatEAC_R11Snorm = 172,
  PixelFormatEAC_RG11Unorm = 174,
  PixelFormatEAC_RG11Snorm = 176,
  PixelFormatEAC_RGBA8 = 178,
  PixelFormatEAC_RGBA8_sRGB = 179,
  PixelFormatETC2_RGB8 = 180,
  PixelFormatETC2_RGB8_sRGB = 181,
  PixelFormatETC2_RGB8A1 = 182,
  PixelFormatETC2_RGB8A1_sRGB = 183,
  PixelFormatDepth32Float = 252,
  PixelFormatStencil8 = 253,
};
enum TextureType : uint32_t {
  TextureType2D = 2,
  TextureType2DMultisample = 4,
  TextureTypeCube = 5,
  TextureType3D = 7,
};
enum LoadAction : uint32_t { LoadActionDontCare = 0, LoadActionLoad = 1, LoadActionClear = 2 };
enum StoreAction : uint32_t { StoreActionDontCare = 0, StoreActionStore = 1, StoreActionMultisampleResolve = 2 };
enum IndexType : uint32_t { IndexTypeUInt16 = 0, IndexTypeUInt32 = 1 };

// Bytes per pixel of an uncompressed format; 0 for compressed or unknown ones.
int bytesPerPixel(PixelFormat format);
// Bytes of one width x height image of the format (compressed formats by
// their blocks); 0 for an unknown format.
size_t imageBytes(PixelFormat format, int width, int height);

struct Origin { int x = 0, y = 0, z = 0; };
struct Size { int width = 0, height = 0, depth = 1; };
struct Region { Origin origin; Size size; };

// Descriptors: plain records, made through the bundle (ClassNamed) as the
// device makes them, or directly.
struct TextureDescriptor {
  TextureType textureType = TextureType2D;
  PixelFormat pixelFormat = PixelFormatBGRA8Unorm;
  int width = 1, height = 1, depth = 1;  // pixels
  int mipmapLevelCount = 1;
  int sampleCount = 1;
  int arrayLength = 1;
  static TextureDescriptor texture2DDescriptor(PixelFormat format, int width, int height, bool mipmapped);
};

class Texture {
 public:
  // Level 0 of slice 0 starts as a copy of `level0` (bytes.size() bytes,
  // laid out as `bytes`) where one is given, else as zeros.
  explicit Texture(const TextureDescriptor& descriptor, const void* level0 = nullptr);
  const TextureDescriptor& descriptor() const { return descriptor_; }
  int width() const { return descriptor_.width; }
  int height() const { return descriptor_.height; }
  int depth() const { return descriptor_.depth; }
  PixelFormat pixelFormat() const { return descriptor_.pixelFormat; }
  TextureType textureType() const { return descriptor_.textureType; }
  int sampleCount() const { return descriptor_.sampleCount; }
  int mipmapLevelCount() const { return descriptor_.mipmapLevelCount; }
  int sliceCount() const { return descriptor_.textureType == TextureTypeCube ? 6 : descriptor_.arrayLength; }
  std::string label;
  // Level 0 of slice 0: width * height * depth * sampleCount pixels, rows
  // top to bottom.
  std::vector<uint8_t> bytes;
  // Storage of (slice, level): depth planes back to back.
  std::vector<uint8_t>& image(int slice, int level);
  // Writes a region of one level (bytesPerRow 0: the whole level of a
  // compressed format, as PVRTC uploads give it). Regions outside the level
  // are refused (returns false) rather than written past the storage.
  bool replaceRegion(const Region& region, int level, int slice, const void* bytes, size_t bytesPerRow,
                     size_t bytesPerImage);
  bool replaceRegion(const Region& region, int level, const void* bytes, size_t bytesPerRow) {
    return replaceRegion(region, level, 0, bytes, bytesPerRow, 0);
  }
  bool getBytes(void* bytes, size_t bytesPerRow, const Region& region, int level);
  // Levels written by replaceRegion (slice 0), for tests.
  int levelsWritten() const;
 private:
  TextureDescriptor descriptor_;
  std::map<std::pair<int, int>, std::vector<uint8_t>> images_;  // other than (0, 0)
  std::vector<bool> written_;
};
using TextureRef = std::shared_ptr<Texture>;

class Buffer {
 public:
  explicit Buffer(size_t length) : storage_(length) {}
  void* contents() { return storage_.data(); }
  size_t length() const { return storage_.size(); }
  std::string label;
 private:
  std::vector<uint8_t> storage_;
};
using BufferRef = std::shared_ptr<Buffer>;

class Drawable {
 public:
  explicit Drawable(TextureRef texture) : texture_(std::move(texture)) {}
  const TextureRef& texture() const { return texture_; }
 private:
  TextureRef texture_;
};
using DrawableRef = std::shared_ptr<Drawable>;

// Errors as Foundation's NSError gives them.
struct Error {
  std::string localizedDescription;
  std::string localizedFailureReason;
};

class Function {
 public:
  explicit Function(std::string name) : name(std::move(name)) {}
  std::string name;
};
using FunctionRef = std::shared_ptr<Function>;

class Library {
 public:
  explicit Library(std::string source) : source_(std::move(source)) {}
  // A function of that name when the source mentions it; null otherwise.
  FunctionRef newFunctionWithName(const std::string& name) const;
 private:
  std::string source_;
};
using LibraryRef = std::shared_ptr<Library>;

struct VertexAttributeDescriptor { uint32_t format = 0; int offset = 0; int bufferIndex = 0; };
struct VertexBufferLayoutDescriptor { int stride = 0; uint32_t stepFunction = 1; int stepRate = 1; };
struct VertexDescriptor {
  VertexAttributeDescriptor attributes[31];
  VertexBufferLayoutDescriptor layouts[31];
};

struct RenderPipelineColorAttachmentDescriptor {
  PixelFormat pixelFormat = PixelFormatInvalid;
  bool blendingEnabled = false;
  uint32_t rgbBlendOperation = 0, alphaBlendOperation = 0;
  uint32_t sourceRGBBlendFactor = 1, sourceAlphaBlendFactor = 1;
  uint32_t destinationRGBBlendFactor = 0, destinationAlphaBlendFactor = 0;
  uint32_t writeMask = 15;
};
struct RenderPipelineDescriptor {
  PixelFormat depthAttachmentPixelFormat = PixelFormatInvalid;
  PixelFormat stencilAttachmentPixelFormat = PixelFormatInvalid;
  int sampleCount = 1;
  RenderPipelineColorAttachmentDescriptor colorAttachments[8];
  FunctionRef vertexFunction, fragmentFunction;
  VertexDescriptor vertexDescriptor;
  std::string label;
};
class RenderPipelineState {
 public:
  explicit RenderPipelineState(const RenderPipelineDescriptor& d) : descriptor(d) {}
  RenderPipelineDescriptor descriptor;  // as created, for tests
};
using RenderPipelineStateRef = std::shared_ptr<RenderPipelineState>;

struct StencilDescriptor {
  uint32_t stencilCompareFunction = 7;
  uint32_t stencilFailureOperation = 0, depthFailureOperation = 0, depthStencilPassOperation = 0;
  uint32_t readMask = 0xFF, writeMask = 0xFF;
};
struct DepthStencilDescriptor {
  uint32_t depthCompareFunction = 7;
  bool depthWriteEnabled = false;
  std::shared_ptr<StencilDescriptor> frontFaceStencil, backFaceStencil;
  std::string label;
};
class DepthStencilState {
 public:
  explicit DepthStencilState(const DepthStencilDescriptor& d) : descriptor(d) {}
  DepthStencilDescriptor descriptor;
};
using DepthStencilStateRef = std::shared_ptr<DepthStencilState>;

struct SamplerDescriptor {
  uint32_t minFilter = 0, magFilter = 0, mipFilter = 0;
  int maxAnisotropy = 1;
  uint32_t sAddressMode = 0, tAddressMode = 0, rAddressMode = 0;
  std::string label;
};
class SamplerState {
 public:
  explicit SamplerState(const SamplerDescriptor& d) : descriptor(d) {}
  SamplerDescriptor descriptor;
};
using SamplerStateRef = std::shared_ptr<SamplerState>;

struct RenderPassAttachmentDescriptor {
  TextureRef texture;
  int level = 0, slice = 0;
  LoadAction loadAction = LoadActionDontCare;
  StoreAction storeAction = StoreActionDontCare;
  TextureRef resolveTexture;
};
struct RenderPassColorAttachmentDescriptor : RenderPassAttachmentDescriptor { double clearColor[4] = {0, 0, 0, 1}; };
struct RenderPassDepthAttachmentDescriptor : RenderPassAttachmentDescriptor { double clearDepth = 1.0; };
struct RenderPassStencilAttachmentDescriptor : RenderPassAttachmentDescriptor { uint32_t clearStencil = 0; };
struct RenderPassDescriptor {
  RenderPassColorAttachmentDescriptor colorAttachments[8];
  RenderPassDepthAttachmentDescriptor depthAttachment;
  RenderPassStencilAttachmentDescriptor stencilAttachment;
};

// One recorded call: the Metal selector and its arguments as text
// (objects by label, or "nil"), e.g. "setViewport: 0 140 100 50 0 1".
struct RecordedCommand {
  std::string kind;
  const void* object = nullptr;   // the drawable presented, texture drawn into, or object set
  const void* source = nullptr;   // the texture drawn from
  std::string arguments;
};

class CommandBuffer;

class RenderCommandEncoder {
 public:
  // The encoder keeps its command buffer alive, as Metal's does.
  RenderCommandEncoder(std::shared_ptr<CommandBuffer> buffer, const RenderPassDescriptor& pass);
  const RenderPassDescriptor& pass() const { return pass_; }
  void setRenderPipelineState(const RenderPipelineStateRef& state);
  void setDepthStencilState(const DepthStencilStateRef& state);
  void setStencilReferenceValue(uint32_t value);
  void setCullMode(uint32_t mode);
  void setFrontFacingWinding(uint32_t winding);
  void setDepthBias(float bias, float slopeScale, float clamp);
  void setTriangleFillMode(uint32_t mode);
  void setVertexBuffer(const BufferRef& buffer, size_t offset, int index);
  void setFragmentBuffer(const BufferRef& buffer, size_t offset, int index);
  void setVertexTexture(const TextureRef& texture, int index);
  void setFragmentTexture(const TextureRef& texture, int index);
  void setVertexSamplerState(const SamplerStateRef& sampler, int index);
  void setFragmentSamplerState(const SamplerStateRef& sampler, int index);
  void setViewport(double x, double y, double width, double height, double znear, double zfar);
  void setScissorRect(int x, int y, int width, int height);
  void drawPrimitives(uint32_t type, int vertexStart, int vertexCount);
  void drawIndexedPrimitives(uint32_t type, int indexCount, IndexType indexType, const BufferRef& indexBuffer,
                             size_t indexBufferOffset);
  // Carries out the store and resolve actions.
  void endEncoding();
 private:
  void record(const std::string& kind, std::string arguments, const void* object = nullptr);
  std::shared_ptr<CommandBuffer> buffer_;
  RenderPassDescriptor pass_;
  bool ended_ = false;
};
using RenderCommandEncoderRef = std::shared_ptr<RenderCommandEncoder>;

class BlitCommandEncoder {
 public:
  explicit BlitCommandEncoder(std::shared_ptr<CommandBuffer> buffer) : buffer_(std::move(buffer)) {}
  // Box-filters each level from the one above (uncompressed formats).
  void generateMipmapsForTexture(const TextureRef& texture);
  void copyFromTexture(const TextureRef& source, int sourceSlice, int sourceLevel, Origin sourceOrigin,
                       Size sourceSize, const TextureRef& destination, int destinationSlice, int destinationLevel,
                       Origin destinationOrigin);
  void endEncoding();
 private:
  std::shared_ptr<CommandBuffer> buffer_;
};
using BlitCommandEncoderRef = std::shared_ptr<BlitCommandEncoder>;

class CommandBuffer : public std::enable_shared_from_this<CommandBuffer> {
 public:
  ~CommandBuffer();
  void presentDrawable(const DrawableRef& drawable);
  // A full-screen draw of `source` into `destination` (the final blit).
  void drawTexture(const TextureRef& source, const TextureRef& destination);
  // Opens a pass and carries out its load actions.
  RenderCommandEncoderRef renderCommandEncoderWithDescriptor(const RenderPassDescriptor& pass);
  BlitCommandEncoderRef blitCommandEncoder();
  void addCompletedHandler(std::function<void()> handler) { handlers_.push_back(std::move(handler)); }
  // Records the commit and hands the completion handlers to the kit's GPU
  // thread; returns once they ran unless completion is held back.
  void commit();
  // Waits until this buffer's handlers ran (released if held back).
  void waitUntilCompleted();
  bool committed() const { return committed_; }
  bool completed() const;
  const std::vector<RecordedCommand>& commands() const { return commands_; }
  void record(RecordedCommand command) { commands_.push_back(std::move(command)); }
  std::string label;
 private:
  std::vector<RecordedCommand> commands_;
  std::vector<std::function<void()>> handlers_;
  bool committed_ = false;
  std::shared_ptr<struct Completion> completion_;
};
using CommandBufferRef = std::shared_ptr<CommandBuffer>;

// While held, committed buffers do not complete (their handlers wait);
// releasing runs every waiting handler on the GPU thread, in commit order,
// and returns once they ran.
void HoldCompletion(bool hold);

class CommandQueue {
 public:
  CommandBufferRef commandBuffer();
  // Every command buffer made by this queue, in order.
  const std::vector<CommandBufferRef>& history() const { return history_; }
 private:
  std::vector<CommandBufferRef> history_;
};
using CommandQueueRef = std::shared_ptr<CommandQueue>;

class Device : public std::enable_shared_from_this<Device> {
 public:
  // The system's default device; null unless the Metal framework is marked
  // present (hostos framework registry, "/System/Library/Frameworks/Metal.framework").
  static std::shared_ptr<Device> createSystemDefaultDevice();
  std::string name = "Kyvex Recording GPU";
  // Null for an empty size or an unknown format; `level0` as Texture takes it.
  TextureRef newTexture(const TextureDescriptor& descriptor, const void* level0 = nullptr);
  BufferRef newBuffer(size_t length, uint32_t options);
  BufferRef newBuffer(const void* bytes, size_t length, uint32_t options);
  CommandQueueRef newCommandQueue() { return std::make_shared<CommandQueue>(); }
  // Null library and an error for text holding "#error"; otherwise a library
  // (and no error).
  LibraryRef newLibraryWithSource(const std::string& source, std::shared_ptr<Error>* error);
  // Fails (null and an error) when an attribute has the invalid format 0
  // while its buffer layout is used, or when a function is missing.
  RenderPipelineStateRef newRenderPipelineState(const RenderPipelineDescriptor& descriptor,
                                                std::shared_ptr<Error>* error);
  DepthStencilStateRef newDepthStencilState(const DepthStencilDescriptor& descriptor);
  SamplerStateRef newSamplerState(const SamplerDescriptor& descriptor);
  // Objects made so far, by kind ("buffer", "texture", "pipeline", ...).
  std::map<std::string, int> created;
};
using DeviceRef = std::shared_ptr<Device>;

// The framework bundle: descriptor classes found by name. `classNamed`
// gives a factory for the 14 descriptor classes the kit has, null otherwise.
using DescriptorFactory = std::shared_ptr<void> (*)();
DescriptorFactory ClassNamed(const std::string& name);

// The view's Metal layer: its configuration and a drawable per frame.
class MetalLayer {
 public:
  DeviceRef device;
  PixelFormat pixelFormat = PixelFormatBGRA8Unorm;
  bool framebufferOnly = true;
  bool presentsWithTransaction = false;
  bool drawsAsynchronously = false;
  float backgroundColor[4] = {0, 0, 0, 0};
  int drawableWidth = 0, drawableHeight = 0;  // pixels
  // Tests turn drawables off to model a layer that has none to give.
  bool drawablesAvailable = true;
  // A drawable with a texture of the drawable size and pixel format; null
  // without a device, without a size or when none is available.
  DrawableRef nextDrawable();
};

}  // namespace mtl
