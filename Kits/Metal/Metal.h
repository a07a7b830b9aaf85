#pragma once
// A recording stand-in for Metal: a device, command queues and buffers,
// textures held in CPU memory, a layer that hands out drawables, and the
// record of what command buffers were asked to do (presents, commits,
// final blits), which tests read. Nothing is drawn on a GPU: a present or a
// draw is a recorded entry.
//
// Threading: objects are used from one thread at a time (the main thread
// in the host). Ownership: shared references, as Metal's retain counting.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace mtl {

// Metal's published pixel-format and texture-type values.
enum PixelFormat : uint32_t {
  PixelFormatInvalid = 0,
  PixelFormatBGRA8Unorm = 80,
  PixelFormatBGRA8Unorm_sRGB = 81,
  PixelFormatDepth32Float = 252,
  PixelFormatStencil8 = 253,
};
enum TextureType : uint32_t { TextureType2D = 2, TextureType2DMultisample = 4 };

// Bytes per pixel of a format this stand-in knows; 0 for others.
int bytesPerPixel(PixelFormat format);

struct TextureDescriptor {
  TextureType textureType = TextureType2D;
  PixelFormat pixelFormat = PixelFormatBGRA8Unorm;
  int width = 1, height = 1, depth = 1;  // pixels
  int mipmapLevelCount = 1;
  int sampleCount = 1;
  int arrayLength = 1;
};

class Texture {
 public:
  explicit Texture(const TextureDescriptor& descriptor);
  const TextureDescriptor& descriptor() const { return descriptor_; }
  int width() const { return descriptor_.width; }
  int height() const { return descriptor_.height; }
  PixelFormat pixelFormat() const { return descriptor_.pixelFormat; }
  int sampleCount() const { return descriptor_.sampleCount; }
  std::string label;
  // width * height * sampleCount * bytesPerPixel bytes, rows top to bottom.
  std::vector<uint8_t> bytes;
 private:
  TextureDescriptor descriptor_;
};
using TextureRef = std::shared_ptr<Texture>;

class Drawable {
 public:
  explicit Drawable(TextureRef texture) : texture_(std::move(texture)) {}
  const TextureRef& texture() const { return texture_; }
 private:
  TextureRef texture_;
};
using DrawableRef = std::shared_ptr<Drawable>;

// One recorded command: "present", "blit", "commit" with its objects.
struct RecordedCommand {
  std::string kind;
  const void* object = nullptr;   // the drawable presented or the texture drawn into
  const void* source = nullptr;   // the texture drawn from
};

class CommandBuffer {
 public:
  void presentDrawable(const DrawableRef& drawable);
  // A full-screen draw of `source` into `destination` (the final blit).
  void drawTexture(const TextureRef& source, const TextureRef& destination);
  void addCompletedHandler(std::function<void()> handler) { handlers_.push_back(std::move(handler)); }
  // Records the commit and runs the completion handlers (nothing is pending).
  void commit();
  bool committed() const { return committed_; }
  const std::vector<RecordedCommand>& commands() const { return commands_; }
 private:
  std::vector<RecordedCommand> commands_;
  std::vector<std::function<void()>> handlers_;
  bool committed_ = false;
};
using CommandBufferRef = std::shared_ptr<CommandBuffer>;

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
  TextureRef newTexture(const TextureDescriptor& descriptor);
  CommandQueueRef newCommandQueue() { return std::make_shared<CommandQueue>(); }
};
using DeviceRef = std::shared_ptr<Device>;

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
