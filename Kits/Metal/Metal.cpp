#include "Kits/Metal/Metal.h"

#include "Kits/HostOS/Storage/Bundle.h"

namespace mtl {

int bytesPerPixel(PixelFormat format) {
  switch (format) {
    case PixelFormatBGRA8Unorm:
    case PixelFormatBGRA8Unorm_sRGB:
    case PixelFormatDepth32Float: return 4;
    case PixelFormatStencil8: return 1;
    default: return 0;
  }
}

Texture::Texture(const TextureDescriptor& descriptor) : descriptor_(descriptor) {
  bytes.resize(size_t(descriptor.width) * descriptor.height * descriptor.sampleCount * bytesPerPixel(descriptor.pixelFormat));
}

void CommandBuffer::presentDrawable(const DrawableRef& drawable) { commands_.push_back({"present", drawable.get(), nullptr}); }

void CommandBuffer::drawTexture(const TextureRef& source, const TextureRef& destination) {
  commands_.push_back({"blit", destination.get(), source.get()});
}

void CommandBuffer::commit() {
  commands_.push_back({"commit", this, nullptr});
  committed_ = true;
  for (auto& handler : handlers_) handler();
  handlers_.clear();
}

CommandBufferRef CommandQueue::commandBuffer() {
  history_.push_back(std::make_shared<CommandBuffer>());
  return history_.back();
}

std::shared_ptr<Device> Device::createSystemDefaultDevice() {
  if (!hostos::isFrameworkAvailable("/System/Library/Frameworks/Metal.framework")) return nullptr;
  return std::make_shared<Device>();
}

TextureRef Device::newTexture(const TextureDescriptor& descriptor) {
  if (descriptor.width <= 0 || descriptor.height <= 0 || bytesPerPixel(descriptor.pixelFormat) == 0) return nullptr;
  return std::make_shared<Texture>(descriptor);
}

DrawableRef MetalLayer::nextDrawable() {
  if (!device || !drawablesAvailable || drawableWidth <= 0 || drawableHeight <= 0) return nullptr;
  TextureDescriptor descriptor;
  descriptor.pixelFormat = pixelFormat;
  descriptor.width = drawableWidth;
  descriptor.height = drawableHeight;
  return std::make_shared<Drawable>(device->newTexture(descriptor));
}

}  // namespace mtl
