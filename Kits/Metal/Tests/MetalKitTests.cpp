// The recording Metal kit: CPU-memory resources, pass actions, the
// stand-in compiler and completion on the kit's GPU thread.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "Kits/Metal/Metal.h"

namespace {

// The textures are RGBA8, so byte 0 is the red channel of the first pixel, the one clearColor[0]
// sets. All passes share one command buffer, and each result is read right after endEncoding,
// without a commit.
TEST(MetalKit, PassActionsRunOnTheTexturesMemory) {
  mtl::Device device;
  mtl::TextureDescriptor d;
  d.pixelFormat = mtl::PixelFormatRGBA8Unorm;
  d.width = d.height = 2;
  d.sampleCount = 2;
  d.textureType = mtl::TextureType2DMultisample;
  mtl::TextureRef msaa = device.newTexture(d);
  d.sampleCount = 1;
  d.textureType = mtl::TextureType2D;
  mtl::TextureRef resolved = device.newTexture(d), plain = device.newTexture(d);
  auto buffer = device.newCommandQueue()->commandBuffer();

  struct Case { mtl::LoadAction load; uint8_t expected; };
  // The order of the cases matters: DontCare overwrites the 255 left by the clear with 0xCD, and
  // Load must then find that 0xCD still there.
  for (const Case& c : {Case{mtl::LoadActionClear, 255}, Case{mtl::LoadActionDontCare, 0xCD}, Case{mtl::LoadActionLoad, 0xCD}}) {
    mtl::RenderPassDescriptor pass;
    pass.colorAttachments[0].texture = plain;
    pass.colorAttachments[0].loadAction = c.load;
    pass.colorAttachments[0].clearColor[0] = 1.0;
    buffer->renderCommandEncoderWithDescriptor(pass)->endEncoding();
    EXPECT_EQ(plain->bytes[0], c.expected) << c.load;
  }

  // Four bytes make one sample, so i / 4 is the sample index: even samples get 10 and odd ones 30.
  // With the two samples of a pixel side by side, the resolve averages 10 and 30 to 20.
  for (size_t i = 0; i < msaa->bytes.size(); ++i) msaa->bytes[i] = (i / 4) % 2 ? 30 : 10;
  mtl::RenderPassDescriptor pass;
  pass.colorAttachments[0].texture = msaa;
  pass.colorAttachments[0].loadAction = mtl::LoadActionLoad;
  pass.colorAttachments[0].storeAction = mtl::StoreActionMultisampleResolve;
  pass.colorAttachments[0].resolveTexture = resolved;
  buffer->renderCommandEncoderWithDescriptor(pass)->endEncoding();
  EXPECT_EQ(resolved->bytes[0], 20);
  EXPECT_EQ(buffer->commands().back().kind, "endEncoding");
}

TEST(MetalKit, ReplaceRegionAndGetBytesStayInsideTheLevel) {
  mtl::Device device;
  mtl::TextureRef texture = device.newTexture(mtl::TextureDescriptor::texture2DDescriptor(mtl::PixelFormatR8Unorm, 4, 4, true));
  // Sizes 4x4, 2x2 and 1x1 make three levels, numbered 0 to 2, which is why level 3 is refused
  // below.
  ASSERT_EQ(texture->mipmapLevelCount(), 3);
  const uint8_t two[4] = {1, 2, 3, 4};
  // Offset 2 plus size 2 ends exactly at the width of 4 and is accepted; offset 3 would end at 5.
  // The last argument is the row pitch, 2 bytes for two R8 pixels.
  EXPECT_TRUE(texture->replaceRegion({{2, 2, 0}, {2, 2, 1}}, 0, two, 2));
  EXPECT_FALSE(texture->replaceRegion({{3, 3, 0}, {2, 2, 1}}, 0, two, 2)) << "past the edge";
  EXPECT_FALSE(texture->replaceRegion({{0, 0, 0}, {2, 2, 1}}, 3, two, 2)) << "no such level";
  uint8_t read[4] = {};
  ASSERT_TRUE(texture->getBytes(read, 2, {{2, 2, 0}, {2, 2, 1}}, 0));
  EXPECT_EQ(std::vector<uint8_t>(read, read + 4), std::vector<uint8_t>(two, two + 4));
  EXPECT_FALSE(texture->getBytes(read, 2, {{3, 0, 0}, {2, 2, 1}}, 0));

  auto blit = device.newCommandQueue()->commandBuffer()->blitCommandEncoder();
  std::fill(texture->bytes.begin(), texture->bytes.end(), 80);
  blit->generateMipmapsForTexture(texture);
  EXPECT_EQ(texture->image(0, 2)[0], 80);
}

TEST(MetalKit, LibrariesFailOnErrorMarkerAndOfferOnlyNamedFunctions) {
  mtl::Device device;
  std::shared_ptr<mtl::Error> error;
  EXPECT_FALSE(device.newLibraryWithSource("#error no", &error));
  ASSERT_TRUE(error);
  // Cleared so that the later check on error speaks for the second compile alone.
  error.reset();
  mtl::LibraryRef library = device.newLibraryWithSource("fragment half4 xlatMtlMain()", &error);
  ASSERT_TRUE(library);
  EXPECT_FALSE(error);
  EXPECT_TRUE(library->newFunctionWithName("xlatMtlMain"));
  EXPECT_FALSE(library->newFunctionWithName("vprog"));
}

TEST(MetalKit, DescriptorClassesAreFoundByName) {
  for (const char* name : {"MTLDepthStencilDescriptor", "MTLStencilDescriptor", "MTLRenderPipelineDescriptor",
                           "MTLRenderPipelineColorAttachmentDescriptor", "MTLRenderPassDescriptor",
                           "MTLRenderPassAttachmentDescriptor", "MTLRenderPassColorAttachmentDescriptor",
                           "MTLRenderPassDepthAttachmentDescriptor", "MTLRenderPassStencilAttachmentDescriptor",
                           "MTLSamplerDescriptor", "MTLVertexDescriptor", "MTLVertexAttributeDescriptor",
                           "MTLVertexBufferLayoutDescriptor", "MTLTextureDescriptor"}) {
    // The lookup yields a factory, not an object; ASSERT stops the test before an empty one would
    // be called.
    mtl::DescriptorFactory factory = mtl::ClassNamed(name);
    ASSERT_TRUE(factory) << name;
    EXPECT_TRUE(factory()) << name;
  }
  EXPECT_FALSE(mtl::ClassNamed("MTLHeapDescriptor"));
}

TEST(MetalKit, CompletionRunsOnTheGpuThreadAndCanBeHeldBack) {
  auto queue = mtl::Device().newCommandQueue();
  std::atomic<int> completed{0};
  std::thread::id handlerThread;
  auto buffer = queue->commandBuffer();
  buffer->addCompletedHandler([&] {
    handlerThread = std::this_thread::get_id();
    ++completed;
  });
  buffer->commit();
  // Without a hold, commit returns after the handler has run, so the count and the plain
  // handlerThread can be read here without further waiting.
  EXPECT_EQ(completed, 1);
  EXPECT_NE(handlerThread, std::this_thread::get_id());

  // The hold applies to the whole kit, not to one queue, so it has to be lifted before the test
  // ends. The checks in between use EXPECT, which lets the test run on to that call.
  mtl::HoldCompletion(true);
  auto held = queue->commandBuffer(), waited = queue->commandBuffer(), later = queue->commandBuffer();
  for (auto& b : {held, waited, later}) {
    b->addCompletedHandler([&] { ++completed; });
    b->commit();
  }
  EXPECT_EQ(completed, 1);
  EXPECT_FALSE(held->completed());
  // The first two buffers finish here, which makes 1 + 2 = 3. The third stays pending until the
  // hold is lifted, and its handler has run by the time that call returns.
  waited->waitUntilCompleted();
  EXPECT_EQ(completed, 3) << "waiting completes that buffer and the ones before it";
  EXPECT_FALSE(later->completed());
  mtl::HoldCompletion(false);
  EXPECT_EQ(completed, 4);
}

}  // namespace
