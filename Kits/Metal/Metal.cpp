/*
 * Imitates Metal on the CPU. Textures keep their pixels in byte vectors, and encoders append each
 * call to their command buffer as a name, object pointers and argument text. Draws and state
 * changes are only recorded, while clears, resolves, mipmaps and copies change the bytes at once
 * on the calling thread, before any commit. Committing hands the buffer's completion handlers to a
 * single GpuThread, which runs them in commit order. That thread can be held so that work stays
 * pending until it is released or waited for.
 */
#include "Kits/Metal/Metal.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

#include "Kits/HostOS/Storage/Bundle.h"

namespace mtl {

// A committed command buffer's place in the GPU thread's queue.
struct Completion {
  // Numbered from 1 by submit, under the GPU thread's mutex, and compared there with the last
  // number a wait has forced through.
  uint64_t sequence = 0;
  // Turns true only after all handlers have returned. Read and written under the GPU thread's
  // mutex.
  bool done = false;
  // Filled before submit and run without the mutex, so it must not change once queued.
  std::vector<std::function<void()>> handlers;
};

namespace {

// What imageBytes needs to size a compressed image: it rounds each side up to whole blocks, then
// raises it to minBlocks.
struct BlockInfo { int width, height, bytes, minBlocks; };

// Compressed formats: block size in pixels, bytes per block, least blocks per side.
bool compressedBlock(PixelFormat format, BlockInfo& info) {
  // For a format that is not listed the result is false and info stays unset, so callers must test
  // the result first.
  switch (format) {
    case PixelFormatPVRTC_RGB_2BPP: case PixelFormatPVRTC_RGB_2BPP_sRGB:
    case PixelFormatPVRTC_RGBA_2BPP: case PixelFormatPVRTC_RGBA_2BPP_sRGB: info = {8, 4, 8, 2}; return true;
    case PixelFormatPVRTC_RGB_4BPP: case PixelFormatPVRTC_RGB_4BPP_sRGB:
    case PixelFormatPVRTC_RGBA_4BPP: case PixelFormatPVRTC_RGBA_4BPP_sRGB: info = {4, 4, 8, 2}; return true;
    case PixelFormatEAC_R11Unorm: case PixelFormatEAC_R11Snorm: case PixelFormatETC2_RGB8:
    case PixelFormatETC2_RGB8_sRGB: case PixelFormatETC2_RGB8A1: case PixelFormatETC2_RGB8A1_sRGB:
      info = {4, 4, 8, 1}; return true;
    case PixelFormatEAC_RG11Unorm: case PixelFormatEAC_RG11Snorm: case PixelFormatEAC_RGBA8:
    case PixelFormatEAC_RGBA8_sRGB: info = {4, 4, 16, 1}; return true;
    default: return false;
  }
}

// Moves the exponent from bias 127 to bias 15 and cuts the mantissa to its top 10 bits without
// rounding. For 1.0 the exponent becomes 15 and the mantissa 0, which gives 0x3C00.
uint16_t floatToHalf(float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, 4);
  const uint32_t sign = (bits >> 16) & 0x8000u;
  const int exponent = int((bits >> 23) & 0xFF) - 127 + 15;
  // Values below the smallest normal half, 2^-14, become zero with their sign kept.
  if (exponent <= 0) return uint16_t(sign);
  // Values of 65536 and up become infinity, and so do infinities and NaNs, whose exponent field of
  // 255 lands well above 31.
  if (exponent >= 31) return uint16_t(sign | 0x7C00u);
  return uint16_t(sign | uint32_t(exponent) << 10 | ((bits >> 13) & 0x3FFu));
}

// One pixel of `format` holding the clear colour (or depth, or stencil).
std::vector<uint8_t> clearPixel(PixelFormat format, const double rgba[4]) {
  // At least one byte even for formats without a pixel size, because fillImage advances by the
  // pixel's length and would not move on with an empty one.
  std::vector<uint8_t> pixel(size_t(std::max(bytesPerPixel(format), 1)), 0);
  // Clamps, then rounds to nearest: 0.5 gives 127.5 + 0.5 = 128.
  auto unorm = [](double v) { return uint8_t(std::clamp(v, 0.0, 1.0) * 255.0 + 0.5); };
  switch (format) {
    case PixelFormatRGBA8Unorm: case PixelFormatRGBA8Unorm_sRGB:
      for (int i = 0; i < 4; ++i) pixel[i] = unorm(rgba[i]);
      break;
    case PixelFormatBGRA8Unorm: case PixelFormatBGRA8Unorm_sRGB:
      pixel = {unorm(rgba[2]), unorm(rgba[1]), unorm(rgba[0]), unorm(rgba[3])};
      break;
    case PixelFormatRGBA16Float:
      for (int i = 0; i < 4; ++i) {
        const uint16_t h = floatToHalf(float(rgba[i]));
        std::memcpy(&pixel[i * 2], &h, 2);
      }
      break;
    case PixelFormatRGBA32Float: case PixelFormatDepth32Float: case PixelFormatR32Float:
      // The pixel size sets how many components are stored: four for 16 bytes, only the first for
      // 4 bytes. Depth therefore arrives in rgba[0].
      for (size_t i = 0; i * 4 < pixel.size(); ++i) {
        const float f = float(rgba[i]);
        std::memcpy(&pixel[i * 4], &f, 4);
      }
      break;
    case PixelFormatStencil8: pixel[0] = uint8_t(rgba[0]); break;
    default: break;
  }
  return pixel;
}

// Stops before a pixel that would not fit whole, so leftover bytes at the end keep their values.
void fillImage(std::vector<uint8_t>& image, const std::vector<uint8_t>& pixel) {
  for (size_t i = 0; i + pixel.size() <= image.size(); i += pixel.size())
    std::memcpy(&image[i], pixel.data(), pixel.size());
}

// Undefined contents get this fixed byte, so a pass that relies on them gives the same visible
// result on each run.
constexpr uint8_t kDontCarePoison = 0xCD;

// The attachment's load action on its (slice, level).
void load(const RenderPassAttachmentDescriptor& a, const double clear[4]) {
  // Loading means keeping what is there, so nothing is touched.
  if (!a.texture || a.loadAction == LoadActionLoad) return;
  // May create the slice and level on first use, so an attachment needs no earlier upload.
  std::vector<uint8_t>& image = a.texture->image(a.slice, a.level);
  if (a.loadAction == LoadActionClear)
    fillImage(image, clearPixel(a.texture->pixelFormat(), clear));
  else
    std::fill(image.begin(), image.end(), kDontCarePoison);
}

// Averages the samples of each pixel into the resolve texture.
void resolve(const RenderPassAttachmentDescriptor& a) {
  // An attachment without a resolve target is simply skipped.
  if (!a.texture || !a.resolveTexture) return;
  const std::vector<uint8_t>& source = a.texture->image(a.slice, a.level);
  std::vector<uint8_t>& target = a.resolveTexture->image(0, 0);
  const int samples = a.texture->sampleCount(), bpp = bytesPerPixel(a.texture->pixelFormat());
  // The source must hold exactly `samples` times the target's bytes. On any mismatch the target
  // keeps its old contents.
  if (bpp == 0 || source.size() != target.size() * size_t(samples)) return;
  // The samples of one pixel lie side by side, so sample s of pixel p starts at (p * samples + s)
  // * bpp. Each byte is averaged on its own and rounded down: 255, 255, 0 and 0 give 510 / 4 =
  // 127.
  for (size_t p = 0; p < target.size() / size_t(bpp); ++p)
    for (int c = 0; c < bpp; ++c) {
      int sum = 0;
      for (int s = 0; s < samples; ++s) sum += source[(p * samples + s) * bpp + c];
      target[p * bpp + c] = uint8_t(sum / samples);
    }
}


// The kit's GPU: a thread that completes committed command buffers in order.
class GpuThread {
 public:
  // One instance serves all devices and queues. Its thread starts with the first submit, not here.
  static GpuThread& get() {
    static GpuThread instance;
    return instance;
  }
  // Lifting the hold along with the stop lets the thread finish what is queued before it exits, so
  // the join also waits for pending handlers.
  ~GpuThread() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
      hold_ = false;
    }
    changed_.notify_all();
    if (thread_.joinable()) thread_.join();
  }
  // Unless completion is held, this returns only after the handlers have run, which makes a commit
  // synchronous. A handler must therefore not commit another buffer while nothing is held: it
  // would wait for the very thread it runs on.
  void submit(const std::shared_ptr<Completion>& completion) {
    std::unique_lock<std::mutex> lock(mutex_);
    completion->sequence = ++sequence_;
    queue_.push_back(completion);
    if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
    changed_.notify_all();
    if (!hold_) changed_.wait(lock, [&] { return completion->done; });
  }
  // Lets a held queue run up to and including this completion. With 3, 4 and 5 queued under a
  // hold, waiting for 4 completes 3 and 4 and leaves 5 pending. The limit only ever rises, and a
  // completion that is already done returns at once.
  void wait(const std::shared_ptr<Completion>& completion) {
    std::unique_lock<std::mutex> lock(mutex_);
    forcedThrough_ = std::max(forcedThrough_, completion->sequence);
    changed_.notify_all();
    changed_.wait(lock, [&] { return completion->done; });
  }
  // Turning the hold on returns at once and does not stop a handler already running. Turning it
  // off blocks until everything queued has completed.
  void hold(bool hold) {
    std::unique_lock<std::mutex> lock(mutex_);
    hold_ = hold;
    changed_.notify_all();
    // An entry leaves the queue before its handlers run, so an empty queue alone would not prove
    // that they are finished; running_ covers that gap.
    if (!hold) changed_.wait(lock, [&] { return queue_.empty() && !running_; });
  }
  bool done(const std::shared_ptr<Completion>& completion) {
    std::lock_guard<std::mutex> lock(mutex_);
    return completion->done;
  }
 private:
  // Holds the mutex except while handlers run, and takes one completion per turn from the front,
  // so the order of commits is kept.
  void run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      changed_.wait(lock, [&] {
        // Wakes for a stop, or for a front entry that is either not held or was forced through by
        // a wait. Only the front needs testing since sequence numbers rise along the queue.
        return stop_ || (!queue_.empty() && (!hold_ || queue_.front()->sequence <= forcedThrough_));
      });
      // The wait ends with an empty queue only after a stop, so the thread leaves once nothing
      // remains to be done.
      if (queue_.empty()) return;
      std::shared_ptr<Completion> next = queue_.front();
      queue_.pop_front();
      running_ = true;
      // Handlers may take time or ask whether a buffer is completed, which locks the same mutex.
      // Running them unlocked avoids a deadlock and lets other threads submit meanwhile.
      lock.unlock();
      for (auto& handler : next->handlers) handler();
      lock.lock();
      // Set after the handlers, so a handler that asks about its own buffer still sees it as not
      // completed.
      next->done = true;
      running_ = false;
      // One condition variable serves submit, wait, hold and the thread itself, so all waiters
      // must wake and test their own condition.
      changed_.notify_all();
    }
  }
  // Guards the queue, the counters, the flags and each completion's done.
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::shared_ptr<Completion>> queue_;
  std::thread thread_;
  // With forcedThrough_ at 0 no entry passes a hold, as sequence numbers start at 1.
  uint64_t sequence_ = 0, forcedThrough_ = 0;
  bool hold_ = false, stop_ = false, running_ = false;
};

}  // namespace

// Zero stands for compressed and unlisted formats. Callers use it to tell that pixels cannot be
// addressed one by one.
int bytesPerPixel(PixelFormat format) {
  switch (format) {
    case PixelFormatA8Unorm: case PixelFormatR8Unorm: case PixelFormatR8Unorm_sRGB: case PixelFormatStencil8:
      return 1;
    case PixelFormatR16Unorm: case PixelFormatR16Float: case PixelFormatB5G6R5Unorm:
    case PixelFormatA1BGR5Unorm: case PixelFormatABGR4Unorm: return 2;
    case PixelFormatR32Uint: case PixelFormatR32Float: case PixelFormatRG16Float: case PixelFormatRGBA8Unorm:
    case PixelFormatRGBA8Unorm_sRGB: case PixelFormatBGRA8Unorm: case PixelFormatBGRA8Unorm_sRGB:
    case PixelFormatRGB10A2Unorm: case PixelFormatRG11B10Float: case PixelFormatDepth32Float: return 4;
    case PixelFormatRG32Uint: case PixelFormatRG32Float: case PixelFormatRGBA16Float: return 8;
    case PixelFormatRGBA32Uint: case PixelFormatRGBA32Float: return 16;
    default: return 0;
  }
}

// Size of one depth plane with one sample a pixel; callers multiply by depth and sample count. A
// 10 x 10 ETC2_RGB8 image takes 3 x 3 blocks of 8 bytes, 72 in all. A 4 x 4 PVRTC 4BPP image is
// raised from 1 to 2 blocks a side, which makes 32 bytes.
size_t imageBytes(PixelFormat format, int width, int height) {
  BlockInfo block;
  if (compressedBlock(format, block)) {
    const int bw = std::max((width + block.width - 1) / block.width, block.minBlocks);
    const int bh = std::max((height + block.height - 1) / block.height, block.minBlocks);
    return size_t(bw) * bh * block.bytes;
  }
  return size_t(width) * height * bytesPerPixel(format);
}

TextureDescriptor TextureDescriptor::texture2DDescriptor(PixelFormat format, int width, int height, bool mipmapped) {
  TextureDescriptor d;
  d.pixelFormat = format;
  d.width = width;
  d.height = height;
  // Level 0 always counts, and further levels are added until both sides have shifted down to
  // zero. For 80 x 40 that is 7 levels, the last one 1 x 1.
  int levels = 1;
  while (mipmapped && (width >> levels || height >> levels)) ++levels;
  d.mipmapLevelCount = levels;
  return d;
}

// Given pixels must cover the whole of level 0, tightly packed over all depth planes and samples.
// Without them the level starts as zeros. Neither case marks a level in written_, which tracks
// replaceRegion alone.
Texture::Texture(const TextureDescriptor& descriptor, const void* level0)
    : descriptor_(descriptor), written_(size_t(std::max(descriptor.mipmapLevelCount, 1)), false) {
  const size_t size =
      imageBytes(descriptor.pixelFormat, descriptor.width, descriptor.height) * descriptor.depth * descriptor.sampleCount;
  if (level0 == nullptr)
    bytes.resize(size);
  else
    bytes.assign(static_cast<const uint8_t*>(level0), static_cast<const uint8_t*>(level0) + size);
}

// The first slice's top level lives in `bytes`, and all others are created as zeros when first
// asked for. Slice and level are used as given, so the range checks belong to the callers.
std::vector<uint8_t>& Texture::image(int slice, int level) {
  if (slice == 0 && level == 0) return bytes;
  std::vector<uint8_t>& image = images_[{slice, level}];
  if (image.empty()) {
    const int w = std::max(width() >> level, 1), h = std::max(height() >> level, 1);
    // Only 3D textures lose depth from level to level.
    const int d = descriptor_.textureType == TextureType3D ? std::max(depth() >> level, 1) : 1;
    image.resize(imageBytes(pixelFormat(), w, h) * d * sampleCount());
  }
  return image;
}

// Checks level, slice and region before touching any storage, so a refused call changes nothing.
// The last argument, the source's bytes per image, is ignored: depth planes are expected to follow
// one another directly.
bool Texture::replaceRegion(const Region& region, int level, int slice, const void* source, size_t bytesPerRow,
                            size_t) {
  if (level < 0 || level >= mipmapLevelCount() || slice < 0 || slice >= sliceCount()) return false;
  const int w = std::max(width() >> level, 1), h = std::max(height() >> level, 1);
  const int d = descriptor_.textureType == TextureType3D ? std::max(depth() >> level, 1) : 1;
  const Origin& o = region.origin;
  if (o.x < 0 || o.y < 0 || o.z < 0 || o.x + region.size.width > w || o.y + region.size.height > h ||
      o.z + region.size.depth > d)
    return false;
  std::vector<uint8_t>& target = image(slice, level);
  // Bytes of one depth plane at this level, used to step along z.
  const size_t planeBytes = target.size() / size_t(d);
  const int bpp = bytesPerPixel(pixelFormat());
  if (bpp == 0) {  // compressed: whole planes only
    // The region's depth sets how many planes are copied, and the source must hold that many full
    // planes.
    std::memcpy(&target[planeBytes * o.z], source, planeBytes * region.size.depth);
  } else {
    const size_t rowBytes = size_t(region.size.width) * bpp;
    // Zero stands for tightly packed rows.
    const size_t stride = bytesPerRow ? bytesPerRow : rowBytes;
    for (int z = 0; z < region.size.depth; ++z)
      for (int y = 0; y < region.size.height; ++y)
        std::memcpy(&target[planeBytes * (o.z + z) + (size_t(o.y + y) * w + o.x) * bpp],
                    static_cast<const uint8_t*>(source) + (size_t(z) * region.size.height + y) * stride, rowBytes);
  }
  // Uploads to other slices are stored but do not count in levelsWritten.
  if (slice == 0) written_[size_t(level)] = true;
  return true;
}

// Reads from slice 0 and the first depth plane. Compressed and multisampled textures are refused,
// and false leaves the destination untouched. Unlike in replaceRegion, a row stride of zero is not
// replaced by the packed width, so callers must pass the real one.
bool Texture::getBytes(void* destination, size_t bytesPerRow, const Region& region, int level) {
  const int bpp = bytesPerPixel(pixelFormat());
  const int w = std::max(width() >> level, 1), h = std::max(height() >> level, 1);
  const Origin& o = region.origin;
  if (bpp == 0 || sampleCount() != 1 || level < 0 || level >= mipmapLevelCount() || o.x < 0 || o.y < 0 ||
      o.x + region.size.width > w || o.y + region.size.height > h)
    return false;
  const std::vector<uint8_t>& source = image(0, level);
  for (int y = 0; y < region.size.height; ++y)
    std::memcpy(static_cast<uint8_t*>(destination) + size_t(y) * bytesPerRow,
                &source[(size_t(o.y + y) * w + o.x) * bpp], size_t(region.size.width) * bpp);
  return true;
}

// Counts distinct levels of slice 0 that went through replaceRegion, including those filled by
// copyFromTexture. Repeated uploads count once, and generated mipmaps do not count since they
// write to the image directly.
int Texture::levelsWritten() const { return int(std::count(written_.begin(), written_.end(), true)); }

// A plain text search without parsing: the name may occur anywhere in the source, even inside a
// longer word. A name that does not occur gives null.
FunctionRef Library::newFunctionWithName(const std::string& functionName) const {
  return source_.find(functionName) == std::string::npos ? nullptr : std::make_shared<Function>(functionName);
}

// Load actions run here, when the encoder is created, so the attachments are already cleared
// before the first recorded draw.
RenderCommandEncoder::RenderCommandEncoder(std::shared_ptr<CommandBuffer> buffer, const RenderPassDescriptor& pass)
    : buffer_(std::move(buffer)), pass_(pass) {
  for (const auto& color : pass_.colorAttachments) load(color, color.clearColor);
  // Depth and stencil are padded to four values because clearPixel expects a full colour; it reads
  // only the first for these formats.
  const double depth[4] = {pass_.depthAttachment.clearDepth, 0, 0, 0};
  load(pass_.depthAttachment, depth);
  const double stencil[4] = {double(pass_.stencilAttachment.clearStencil), 0, 0, 0};
  load(pass_.stencilAttachment, stencil);
}

// The object goes in as a plain pointer that identifies it, while the values the call was given go
// in as text.
void RenderCommandEncoder::record(const std::string& kind, std::string arguments, const void* object) {
  buffer_->record({kind, object, nullptr, std::move(arguments)});
}

// A null state is recorded too, with a null pointer and the text "nil", so unbinding stays visible
// in the command list.
void RenderCommandEncoder::setRenderPipelineState(const RenderPipelineStateRef& state) {
  record("setRenderPipelineState", state ? state->descriptor.label : "nil", state.get());
}
void RenderCommandEncoder::setDepthStencilState(const DepthStencilStateRef& state) {
  record("setDepthStencilState", state ? state->descriptor.label : "nil", state.get());
}
void RenderCommandEncoder::setStencilReferenceValue(uint32_t value) {
  record("setStencilReferenceValue", std::to_string(value));
}
void RenderCommandEncoder::setCullMode(uint32_t mode) { record("setCullMode", std::to_string(mode)); }
void RenderCommandEncoder::setFrontFacingWinding(uint32_t winding) {
  record("setFrontFacingWinding", std::to_string(winding));
}
// std::to_string writes six decimals, so a bias of 0.5 appears as "0.500000", unlike the shorter
// numbers of setViewport.
void RenderCommandEncoder::setDepthBias(float bias, float slopeScale, float clamp) {
  record("setDepthBias", std::to_string(bias) + " " + std::to_string(slopeScale) + " " + std::to_string(clamp));
}
void RenderCommandEncoder::setTriangleFillMode(uint32_t mode) { record("setTriangleFillMode", std::to_string(mode)); }
// The text holds the offset first and then the index, the same order as the parameters. The
// fragment version matches it.
void RenderCommandEncoder::setVertexBuffer(const BufferRef& buffer, size_t offset, int index) {
  record("setVertexBuffer", std::to_string(offset) + " " + std::to_string(index), buffer.get());
}
void RenderCommandEncoder::setFragmentBuffer(const BufferRef& buffer, size_t offset, int index) {
  record("setFragmentBuffer", std::to_string(offset) + " " + std::to_string(index), buffer.get());
}
void RenderCommandEncoder::setVertexTexture(const TextureRef& texture, int index) {
  record("setVertexTexture", std::to_string(index), texture.get());
}
void RenderCommandEncoder::setFragmentTexture(const TextureRef& texture, int index) {
  record("setFragmentTexture", std::to_string(index), texture.get());
}
void RenderCommandEncoder::setVertexSamplerState(const SamplerStateRef& sampler, int index) {
  record("setVertexSamplerState", std::to_string(index), sampler.get());
}
void RenderCommandEncoder::setFragmentSamplerState(const SamplerStateRef& sampler, int index) {
  record("setFragmentSamplerState", std::to_string(index), sampler.get());
}
void RenderCommandEncoder::setViewport(double x, double y, double width, double height, double znear, double zfar) {
  char text[128];
  // %g drops trailing zeros, so a full 80 x 40 viewport reads "0 0 80 40 0 1". Six such numbers
  // fit easily in the 128 characters.
  std::snprintf(text, sizeof text, "%g %g %g %g %g %g", x, y, width, height, znear, zfar);
  record("setViewport", text);
}
void RenderCommandEncoder::setScissorRect(int x, int y, int width, int height) {
  record("setScissorRect", std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(width) + " " +
                               std::to_string(height));
}
void RenderCommandEncoder::drawPrimitives(uint32_t type, int vertexStart, int vertexCount) {
  record("drawPrimitives", std::to_string(type) + " " + std::to_string(vertexStart) + " " + std::to_string(vertexCount));
}
void RenderCommandEncoder::drawIndexedPrimitives(uint32_t type, int indexCount, IndexType indexType,
                                                 const BufferRef& indexBuffer, size_t indexBufferOffset) {
  // The text lists primitive type, index count, index type and byte offset; the index buffer
  // itself is the recorded object.
  record("drawIndexedPrimitives", std::to_string(type) + " " + std::to_string(indexCount) + " " +
                                      std::to_string(indexType) + " " + std::to_string(indexBufferOffset),
         indexBuffer.get());
}

// Resolves happen here and not at commit, so the resolve texture keeps its old contents until the
// pass ends. A second call does nothing, which avoids a repeated resolve and a second record.
void RenderCommandEncoder::endEncoding() {
  if (ended_) return;
  ended_ = true;
  for (const auto& color : pass_.colorAttachments)
    if (color.storeAction == StoreActionMultisampleResolve) resolve(color);
  record("endEncoding", "");
}

// Builds each level of slice 0 from the one above it, so the levels must be made in rising order.
// Every byte is the average of a 2 x 2 block, rounded down: 10, 10, 10 and 13 give 43 / 4 = 10.
void BlitCommandEncoder::generateMipmapsForTexture(const TextureRef& texture) {
  buffer_->record({"generateMipmapsForTexture", texture.get(), nullptr, ""});
  const int bpp = bytesPerPixel(texture->pixelFormat());
  // Compressed textures keep their levels as they are, although the call has been recorded.
  if (bpp == 0) return;
  for (int level = 1; level < texture->mipmapLevelCount(); ++level) {
    const int pw = std::max(texture->width() >> (level - 1), 1), ph = std::max(texture->height() >> (level - 1), 1);
    const int w = std::max(pw / 2, 1), h = std::max(ph / 2, 1);
    // Copied, so the source stays independent of the storage that asking for the child may create.
    const std::vector<uint8_t> parent = texture->image(0, level - 1);
    std::vector<uint8_t>& child = texture->image(0, level);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        for (int c = 0; c < bpp; ++c) {
          int sum = 0;
          for (int dy = 0; dy < 2; ++dy)
            for (int dx = 0; dx < 2; ++dx)
              sum += parent[(size_t(std::min(y * 2 + dy, ph - 1)) * pw + std::min(x * 2 + dx, pw - 1)) * bpp + c];
          child[(size_t(y) * w + x) * bpp + c] = uint8_t(sum / 4);
        }
  }
}

// Moves the pixels through a temporary buffer, so overlapping regions of one texture do not
// disturb each other. Both formats need the same bytes per pixel, since the rows are packed by the
// source's size and unpacked by the destination's.
void BlitCommandEncoder::copyFromTexture(const TextureRef& source, int sourceSlice, int sourceLevel,
                                         Origin sourceOrigin, Size sourceSize, const TextureRef& destination,
                                         int destinationSlice, int destinationLevel, Origin destinationOrigin) {
  char text[160];
  std::snprintf(text, sizeof text, "%d %d %d %d %d %d %d %d", sourceOrigin.x, sourceOrigin.y, sourceSize.width,
                sourceSize.height, destinationSlice, destinationLevel, destinationOrigin.x, destinationOrigin.y);
  // Destination first, then source, as in drawTexture. The command is recorded even when the copy
  // below is refused.
  buffer_->record({"copyFromTexture", destination.get(), source.get(), text});
  const int bpp = bytesPerPixel(source->pixelFormat());
  std::vector<uint8_t> pixels(size_t(sourceSize.width) * sourceSize.height * size_t(std::max(bpp, 0)));
  (void)sourceSlice;
  // getBytes checks the source region and replaceRegion the destination region, so an out-of-range
  // copy leaves the destination unchanged.
  if (bpp && source->getBytes(pixels.data(), size_t(sourceSize.width) * bpp, {sourceOrigin, sourceSize}, sourceLevel))
    destination->replaceRegion({destinationOrigin, sourceSize}, destinationLevel, destinationSlice, pixels.data(),
                               size_t(sourceSize.width) * bpp, 0);
}

// The text "blit" tells this end from that of a render pass, which records an empty text.
void BlitCommandEncoder::endEncoding() { buffer_->record({"endEncoding", nullptr, nullptr, "blit"}); }

CommandBuffer::~CommandBuffer() = default;

// Presenting leaves only a record; no pixels move.
void CommandBuffer::presentDrawable(const DrawableRef& drawable) { commands_.push_back({"present", drawable.get(), nullptr, ""}); }

void CommandBuffer::drawTexture(const TextureRef& source, const TextureRef& destination) {
  commands_.push_back({"blit", destination.get(), source.get(), ""});
}

// Describes the pass as text, with the load and store action of each attachment that has a
// texture, in the order colour, depth, stencil.
RenderCommandEncoderRef CommandBuffer::renderCommandEncoderWithDescriptor(const RenderPassDescriptor& pass) {
  std::string actions;
  for (const auto& color : pass.colorAttachments)
    if (color.texture)
      actions += "color " + std::to_string(color.loadAction) + " " + std::to_string(color.storeAction) + " ";
  if (pass.depthAttachment.texture)
    actions += "depth " + std::to_string(pass.depthAttachment.loadAction) + " " +
               std::to_string(pass.depthAttachment.storeAction) + " ";
  if (pass.stencilAttachment.texture)
    actions += "stencil " + std::to_string(pass.stencilAttachment.loadAction) + " " +
               std::to_string(pass.stencilAttachment.storeAction) + " ";
  // Recorded before the encoder is built. The first colour texture identifies the pass, and it is
  // null for a pass that draws only depth or stencil.
  commands_.push_back({"renderCommandEncoder", pass.colorAttachments[0].texture.get(), nullptr, actions});
  // The encoder shares ownership of this buffer, which requires that the buffer itself is held by
  // a shared_ptr, as CommandQueue makes it.
  return std::make_shared<RenderCommandEncoder>(shared_from_this(), pass);
}

BlitCommandEncoderRef CommandBuffer::blitCommandEncoder() {
  commands_.push_back({"blitCommandEncoder", nullptr, nullptr, ""});
  return std::make_shared<BlitCommandEncoder>(shared_from_this());
}

// The commit is recorded before the handlers can run, so they find it in the command list. Unless
// completion is held, the handlers have finished when this returns.
void CommandBuffer::commit() {
  commands_.push_back({"commit", this, nullptr, ""});
  committed_ = true;
  completion_ = std::make_shared<Completion>();
  // Handlers move into the completion, so one added after the commit is not run by it.
  completion_->handlers = std::move(handlers_);
  handlers_.clear();
  GpuThread::get().submit(completion_);
}

// A buffer that was never committed has nothing to wait for and returns at once.
void CommandBuffer::waitUntilCompleted() {
  if (completion_) GpuThread::get().wait(completion_);
}

bool CommandBuffer::completed() const { return completion_ && GpuThread::get().done(completion_); }

// While held, committed buffers stay incomplete unless waited for; releasing blocks until the
// queue has drained.
void HoldCompletion(bool hold) { GpuThread::get().hold(hold); }

CommandBufferRef CommandQueue::commandBuffer() {
  // The queue keeps its own reference, so the recorded commands can still be read after the caller
  // has dropped the buffer.
  history_.push_back(std::make_shared<CommandBuffer>());
  return history_.back();
}

std::shared_ptr<Device> Device::createSystemDefaultDevice() {
  // Callers get null when the framework is reported as unavailable and must be ready to go without
  // Metal.
  if (!hostos::isFrameworkAvailable("/System/Library/Frameworks/Metal.framework")) return nullptr;
  return std::make_shared<Device>();
}

TextureRef Device::newTexture(const TextureDescriptor& descriptor, const void* level0) {
  // Sizing a 1 x 1 image tests the format: compressed ones take at least one block, so only
  // unlisted formats give zero. Refused descriptors are not counted in `created`.
  if (descriptor.width <= 0 || descriptor.height <= 0 || imageBytes(descriptor.pixelFormat, 1, 1) == 0) return nullptr;
  ++created["texture"];
  return std::make_shared<Texture>(descriptor, level0);
}

BufferRef Device::newBuffer(size_t length, uint32_t) {
  ++created["buffer"];
  return std::make_shared<Buffer>(length);
}

// Goes through the other overload, so the buffer is counted once. With a null pointer or zero
// length nothing is copied.
BufferRef Device::newBuffer(const void* bytes, size_t length, uint32_t options) {
  BufferRef buffer = newBuffer(length, options);
  if (bytes && length) std::memcpy(buffer->contents(), bytes, length);
  return buffer;
}

LibraryRef Device::newLibraryWithSource(const std::string& source, std::shared_ptr<Error>* error) {
  // Counts attempts, so a library that fails to compile is included.
  ++created["library"];
  // Stands in for the compiler: source with "#error" anywhere in its text fails, and all other
  // source is accepted. The error is filled in only if the caller passed a place for it.
  if (source.find("#error") != std::string::npos) {
    if (error) *error = std::make_shared<Error>(Error{"Compilation failed", "program_source: error: #error"});
    return nullptr;
  }
  return std::make_shared<Library>(source);
}

RenderPipelineStateRef Device::newRenderPipelineState(const RenderPipelineDescriptor& descriptor,
                                                      std::shared_ptr<Error>* error) {
  // Counted before the checks, so failed pipelines are included as well.
  ++created["pipeline"];
  auto fail = [&](const char* reason) -> RenderPipelineStateRef {
    if (error) *error = std::make_shared<Error>(Error{"Pipeline creation failed", reason});
    return nullptr;
  };
  if (!descriptor.vertexFunction) return fail("vertex function missing");
  for (const auto& attribute : descriptor.vertexDescriptor.attributes)
    if (attribute.bufferIndex != 0 && attribute.format == 0) return fail("invalid vertex attribute format");
  return std::make_shared<RenderPipelineState>(descriptor);
}

DepthStencilStateRef Device::newDepthStencilState(const DepthStencilDescriptor& descriptor) {
  ++created["depthStencil"];
  return std::make_shared<DepthStencilState>(descriptor);
}

SamplerStateRef Device::newSamplerState(const SamplerDescriptor& descriptor) {
  ++created["sampler"];
  return std::make_shared<SamplerState>(descriptor);
}

// Looks up a maker of default descriptors by class name; an unknown name gives an empty factory,
// which must be tested before it is called. The shared_ptr<void> still destroys the object by its
// real type, but the caller has to cast it back to the type that belongs to the name.
DescriptorFactory ClassNamed(const std::string& className) {
  static const std::map<std::string, DescriptorFactory> kClasses = {
      {"MTLDepthStencilDescriptor", [] { return std::shared_ptr<void>(std::make_shared<DepthStencilDescriptor>()); }},
      {"MTLStencilDescriptor", [] { return std::shared_ptr<void>(std::make_shared<StencilDescriptor>()); }},
      {"MTLRenderPipelineDescriptor", [] { return std::shared_ptr<void>(std::make_shared<RenderPipelineDescriptor>()); }},
      {"MTLRenderPipelineColorAttachmentDescriptor",
       [] { return std::shared_ptr<void>(std::make_shared<RenderPipelineColorAttachmentDescriptor>()); }},
      {"MTLRenderPassDescriptor", [] { return std::shared_ptr<void>(std::make_shared<RenderPassDescriptor>()); }},
      {"MTLRenderPassAttachmentDescriptor",
       [] { return std::shared_ptr<void>(std::make_shared<RenderPassAttachmentDescriptor>()); }},
      {"MTLRenderPassColorAttachmentDescriptor",
       [] { return std::shared_ptr<void>(std::make_shared<RenderPassColorAttachmentDescriptor>()); }},
      {"MTLRenderPassDepthAttachmentDescriptor",
       [] { return std::shared_ptr<void>(std::make_shared<RenderPassDepthAttachmentDescriptor>()); }},
      {"MTLRenderPassStencilAttachmentDescriptor",
       [] { return std::shared_ptr<void>(std::make_shared<RenderPassStencilAttachmentDescriptor>()); }},
      {"MTLSamplerDescriptor", [] { return std::shared_ptr<void>(std::make_shared<SamplerDescriptor>()); }},
      {"MTLVertexDescriptor", [] { return std::shared_ptr<void>(std::make_shared<VertexDescriptor>()); }},
      {"MTLVertexAttributeDescriptor", [] { return std::shared_ptr<void>(std::make_shared<VertexAttributeDescriptor>()); }},
      {"MTLVertexBufferLayoutDescriptor",
       [] { return std::shared_ptr<void>(std::make_shared<VertexBufferLayoutDescriptor>()); }},
      {"MTLTextureDescriptor", [] { return std::shared_ptr<void>(std::make_shared<TextureDescriptor>()); }},
  };
  auto found = kClasses.find(className);
  return found == kClasses.end() ? nullptr : found->second;
}

// Makes a fresh texture on each call, so every drawable adds one to the device's texture count.
// Null means there is no device, no drawable is available or a side is not positive, and the
// caller has to skip the frame.
DrawableRef MetalLayer::nextDrawable() {
  if (!device || !drawablesAvailable || drawableWidth <= 0 || drawableHeight <= 0) return nullptr;
  TextureDescriptor descriptor;
  descriptor.pixelFormat = pixelFormat;
  descriptor.width = drawableWidth;
  descriptor.height = drawableHeight;
  return std::make_shared<Drawable>(device->newTexture(descriptor));
}

}  // namespace mtl
