// The Metal device over the recording kit: draws are checked by the calls
// the kit records, read-backs by the kit textures' CPU memory.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Foundation/Testing/ConsoleCapture.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuCaps.h"
#include "Runtime/GfxDevice/HostPresent.h"
#include "Runtime/GfxDevice/Metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/ShaderServices.h"
#include "Runtime/GfxDevice/ShaderPropertyBlock.h"
#include "Runtime/Image/Image.h"

namespace {

// Index 7 of GetRenderTextureFormatMetal's table is RGBA8Unorm, so the first byte of a pixel in
// such a texture is red.
constexpr int kRenderFormatRGBA32 = 7;
constexpr uint32_t kClearColorDepth = 3;

// Each test gets a new kit device and queue, so creation counts and recorded commands do not carry
// over from another test. Color and Depth make surfaces and register them for TearDown, Bind makes
// them the targets, and Draw issues one triangle, which opens a pass if none is open. Log and
// LastPipeline then read what the queue's command buffers recorded.
struct MetalDeviceTest : testing::Test
{
  void SetUp() override
  {
    MetalHostHooks hooks;
    hooks.device = metal;
    hooks.queue = queue;
    SetMetalHostHooks(hooks);
    // The device records into the same queue the fixture holds, which is what lets Log find its
    // commands.
    SetCommandQueueMetal(queue);
    device = std::make_unique<GfxDeviceMetal>(metal);
    SetGfxDevice(device.get());
    SetRealGfxDevice(device.get());
    // Eight characters of tag, a separator, then the source. The kit accepts a source that does no
    // more than name the entry function.
    vertexProgram = std::make_unique<GpuProgramMetal>(*metal, "metal_vs xlatMtlMain");
    fragmentProgram = std::make_unique<GpuProgramMetal>(*metal, "metal_fs xlatMtlMain");
    // Programs without constants are set from the start, so tests that just draw need not choose
    // any.
    SetPrograms(nullptr);
  }
  void TearDown() override
  {
    // Surfaces are destroyed while the device still exists. A test may have marked one as the back
    // buffer, so the mark is cleared first and each goes as an ordinary surface.
    for (RenderSurfaceHandle surface : surfaces)
    {
      surface->backBuffer = false;
      device->DestroyRenderSurface(surface);
    }
    device.reset();
    SetGfxDevice(nullptr);
    SetRealGfxDevice(nullptr);
    // The hold belongs to the whole process, so a test that stops halfway must not leave it on for
    // the next one.
    mtl::HoldCompletion(false);
  }
  RenderSurfaceHandle Color(int width, int height, int samples = 1)
  {
    surfaces.push_back(device->CreateRenderColorSurface(device->CreateTextureID(), width, height, samples, 0, 2,
                                                        kRenderFormatRGBA32, 0));
    return surfaces.back();
  }
  RenderSurfaceHandle Depth(int width, int height)
  {
    // Depth format 2 brings a stencil texture along, so passes with this surface log a stencil
    // attachment too.
    surfaces.push_back(device->CreateRenderDepthSurface(0, width, height, 1, 2, 2, 0));
    return surfaces.back();
  }
  // As the render-target service binds: the surfaces' hints go into the setup.
  void Bind(RenderSurfaceHandle color, RenderSurfaceHandle depth = nullptr)
  {
    RenderTargetSetup setup;
    setup.color[0] = color;
    setup.depth = depth;
    setup.colorCount = 1;
    // Taking the hint resets it to 0, so it holds for one bind.
    // DiscardMakesTheNextPassLoadDontCareOnce depends on that.
    setup.colorLoadAction[0] = std::exchange(color->loadAction, 0);
    setup.colorStoreAction[0] = std::exchange(color->storeAction, 0);
    device->SetRenderTargets(setup);
  }
  void SetPrograms(const GpuProgramParameters* fragmentParams)
  {
    // Stages count from 1, vertex then fragment, so slot 0 stays empty in all three arrays.
    GpuProgram* programs[kShaderStageCount] = {nullptr, vertexProgram.get(), fragmentProgram.get()};
    const GpuProgramParameters* params[kShaderStageCount] = {nullptr, nullptr, fragmentParams};
    const uint8_t* values[kShaderStageCount] = {};
    device->SetShadersThreadable(programs, params, values);
  }
  void Draw(int channelFormat = 0)
  {
    // One channel of three components is filled in and the rest are zero. Passing 4 as its format
    // gives a vertex layout the kit refuses, which the failed-pipeline test uses.
    ChannelInfo channels[kVertexChannelCount] = {{0, 0, uint8_t(channelFormat), 3}};
    VertexDeclaration* declaration = device->GetVertexDeclaration(channels);
    VertexChannelBindings bindings;
    bindings.Add(0, 12);
    // Made at the first draw and kept, so that later draws add nothing to the kit's buffer count.
    // Its 36 bytes hold three vertices at the stride of 12.
    if (!vertices)
    {
      vertices = device->CreateVertexBuffer();
      const float data[9] = {};
      device->UpdateVertexBuffer(vertices, 0, 0, sizeof(data), data, 0);
    }
    VertexStreamSource stream{vertices, 12, 0};
    DrawBuffersRange range;
    range.vertexCount = 3;
    device->DrawBuffers(nullptr, &stream, 1, &range, 1, declaration, bindings);
  }
  // The calls recorded in the frame's command buffers (every buffer so far).
  std::vector<std::string> Log(const char* only = nullptr) const
  {
    // The list is cumulative: it covers buffers of earlier frames as well, in history order. Tests
    // that loop over cases therefore compare differences or look at the last line.
    std::vector<std::string> lines;
    for (const mtl::CommandBufferRef& buffer : queue->history())
      for (const mtl::RecordedCommand& command : buffer->commands())
        if (!only || command.kind == only)
          lines.push_back(command.kind + (command.arguments.empty() ? "" : " " + command.arguments));
    return lines;
  }
  // The pipeline state the last draw set.
  const mtl::RenderPipelineState* LastPipeline() const
  {
    // Keeps overwriting, so the last match wins; null when no draw set a pipeline. The pointer is
    // borrowed from the recorded command.
    const mtl::RenderPipelineState* state = nullptr;
    for (const auto& buffer : queue->history())
      for (const auto& command : buffer->commands())
        if (command.kind == "setRenderPipelineState")
          state = static_cast<const mtl::RenderPipelineState*>(command.object);
    return state;
  }
  static RenderSurfaceMetal& AsMetal(RenderSurfaceHandle surface) { return *static_cast<RenderSurfaceMetal*>(surface); }

  mtl::DeviceRef metal = std::make_shared<mtl::Device>();
  mtl::CommandQueueRef queue = metal->newCommandQueue();
  std::unique_ptr<GfxDeviceMetal> device;
  std::unique_ptr<GpuProgramMetal> vertexProgram, fragmentProgram;
  std::vector<RenderSurfaceHandle> surfaces;
  VertexBuffer* vertices = nullptr;
};

// --- Creation ----------------------------------------------------------------

struct PresentRecord
{
  // Global because the present hook captures nothing and has nowhere else to report.
  int presents = 0;
  GfxPresentFrameStats stats{};
} g_Present;

// Runs without the fixture, because creating the device through InitializeGfxDevice is what it
// checks; it must therefore clear its present hook and destroy the device itself at the end.
TEST(MetalInit, HostApiFourCreatesTheMetalDeviceAndFillsItsCaps)
{
  auto metal = std::make_shared<mtl::Device>();
  MetalHostHooks hooks;
  hooks.getScreenSize = [](unsigned& width, unsigned& height) { width = 320, height = 480; };
  SetMetalHostHooks(hooks);
  SetGfxHostRenderingAPI(4);
  {
    ConsoleCapture capture;
    EXPECT_FALSE(InitializeGfxDevice()) << "no Metal device from the host";
  }
  hooks.device = metal;
  hooks.queue = metal->newCommandQueue();
  SetMetalHostHooks(hooks);
  ConsoleCapture capture;
  ASSERT_TRUE(InitializeGfxDevice());
  EXPECT_NE(capture.Text().find("Init: screen size 320x480\n"), std::string::npos);
  EXPECT_NE(capture.Text().find("Initializing Metal device caps\n"), std::string::npos);
  EXPECT_EQ(GetGfxDevice().GetRenderer(), kGfxRendererMetal);
  const GpuCaps& caps = GetGpuCaps();
  EXPECT_EQ(caps.rendererString, metal->name);
  EXPECT_EQ(caps.vendorString, "Apple");
  EXPECT_EQ(caps.versionString, "Metal");
  EXPECT_EQ(caps.shaderLevel, 30);
  EXPECT_EQ(caps.maxRenderTargets, 4);
  EXPECT_FALSE(caps.hasPartialTargetClear);
  for (int format : {14, 15, 20, 30, 33, 41, 47})
    EXPECT_TRUE(caps.supportsTextureFormat[format]) << format;
  // Format 9 has a pixel format in GetTextureFormatMetal, but that alone does not make it
  // supported.
  EXPECT_FALSE(caps.supportsTextureFormat[9]);
  for (int format : {0, 6, 8, 11, 19})
    EXPECT_TRUE(caps.supportsRenderTextureFormat[format]) << format;
  // Index 10 is one of the invalid entries in GetRenderTextureFormatMetal's table.
  EXPECT_FALSE(caps.supportsRenderTextureFormat[10]);

  // Present hands the frame's figures to the host's present path.
  SetGfxHostPresentHooks({[](const GfxPresentFrameStats& stats) {
    ++g_Present.presents;
    g_Present.stats = stats;
  }});
  GetGfxDevice().PresentCurrentFrame();
  EXPECT_EQ(g_Present.presents, 1);
  SetGfxHostPresentHooks({});
  DestroyGfxDevice();
}

// --- Passes --------------------------------------------------------------------

int g_QuadClears = 0;

TEST_F(MetalDeviceTest, ClearAtPassStartBecomesLoadActionsAndLaterClearIsAQuad)
{
  SetClearWithQuadHookMetal([](uint32_t, const float*, float, int) { ++g_QuadClears; });
  g_QuadClears = 0;
  RenderSurfaceHandle color = Color(8, 8), depth = Depth(8, 8);
  const float red[4] = {1, 0, 0, 1};
  Bind(color, depth);
  // No pass is open yet, so the clear can become the load action. Both draws then share that pass,
  // which is why one encoder line is expected for two draw lines.
  device->Clear(kClearColorDepth, red, 1.0f, 0);
  Draw();
  Draw();
  // load 2 Clear, store 1 Store; the stencil texture of depth format 2 loads (no stencil clear).
  EXPECT_EQ(Log("renderCommandEncoder"), std::vector<std::string>{"renderCommandEncoder color 2 1 depth 2 1 stencil 1 1 "});
  EXPECT_EQ(Log("drawPrimitives").size(), 2u);
  EXPECT_EQ(g_QuadClears, 0);
  EXPECT_EQ(AsMetal(color).texture->bytes[0], 255) << "the load action cleared the texture";

  // The pass is already open and its load actions are spent, so this clear has to be drawn.
  device->Clear(kClearColorDepth, red, 1.0f, 0);
  EXPECT_EQ(g_QuadClears, 1);
  EXPECT_EQ(Log("renderCommandEncoder").size(), 1u) << "the quad is drawn inside the same pass";
  SetClearWithQuadHookMetal(nullptr);
}

TEST_F(MetalDeviceTest, CubeFaceTargetsThatFaceOfColourDepthAndStencil)
{
  // Dimension 4 makes cube surfaces. Face 3 must select slice 3 of all three attachments; if depth
  // stayed at slice 0, the faces would share one depth image.
  surfaces.push_back(device->CreateRenderColorSurface(device->CreateTextureID(), 8, 8, 1, 0, 4, kRenderFormatRGBA32, 0));
  RenderSurfaceHandle color = surfaces.back();
  surfaces.push_back(device->CreateRenderDepthSurface(0, 8, 8, 1, 4, 2, 0));
  RenderSurfaceHandle depth = surfaces.back();
  RenderTargetSetup setup;
  setup.color[0] = color;
  setup.depth = depth;
  setup.colorCount = 1;
  setup.cubemapFace = 3;
  device->SetRenderTargets(setup);
  Draw();
  ASSERT_TRUE(device->GetCurrentEncoder());
  const mtl::RenderPassDescriptor& pass = device->GetCurrentEncoder()->pass();
  EXPECT_EQ(pass.colorAttachments[0].slice, 3);
  EXPECT_EQ(pass.depthAttachment.slice, 3) << "each face keeps its own depth";
  EXPECT_EQ(pass.stencilAttachment.slice, 3);
}

TEST_F(MetalDeviceTest, DiscardMakesTheNextPassLoadDontCareOnce)
{
  RenderSurfaceHandle color = Color(8, 8), other = Color(8, 8);
  // Leaves a hint on the surface, which the first Bind consumes.
  device->DiscardContents(color);
  Bind(color);
  Draw();
  // No draw follows, so this target opens no pass of its own. Binding it still counts as a change,
  // so returning to `color` starts a second pass, now with load action 1, Load, instead of 0,
  // DontCare.
  Bind(other);
  Bind(color);
  Draw();
  EXPECT_EQ(Log("renderCommandEncoder"),
            (std::vector<std::string>{"renderCommandEncoder color 0 1 ", "renderCommandEncoder color 1 1 "}));
}

TEST_F(MetalDeviceTest, MultisampledSurfaceResolvesAtPassEndEvenWhenNotStored)
{
  RenderSurfaceHandle color = Color(4, 4, 4);
  ASSERT_TRUE(AsMetal(color).resolveTexture);
  // A store hint of 1 asks for the contents to be dropped. The samples still have to be resolved,
  // so the store action logged is 2, MultisampleResolve.
  color->storeAction = 1;
  Bind(color);
  const float gray[4] = {0.2f, 0.2f, 0.2f, 1};
  device->Clear(1, gray, 1.0f, 0);
  EXPECT_EQ(Log("renderCommandEncoder"), std::vector<std::string>{"renderCommandEncoder color 2 2 "});
  // Presenting ends the pass, and the resolve happens then: 0.2 x 255 is 51.
  device->PresentCurrentFrame();
  EXPECT_EQ(AsMetal(color).resolveTexture->bytes[0], 51);
}

TEST_F(MetalDeviceTest, BackBufferViewportIsFlippedRenderTextureViewportIsNot)
{
  RenderSurfaceHandle back = Color(100, 200);
  back->backBuffer = true;
  Bind(back);
  Draw();
  // Metal counts rows from the top, so on the back buffer the rectangle starts at 200 - (10 + 50)
  // = 140. It is sent at once, because the draw before it opened the pass.
  device->SetViewport({0, 10, 100, 50});
  RenderSurfaceHandle texture = Color(100, 200);
  Bind(texture);
  // No pass is open for this target yet, so the viewport waits for the draw. With the line from
  // the very first draw, that makes three.
  device->SetViewport({0, 10, 100, 50});
  Draw();
  const std::vector<std::string> viewports = Log("setViewport");
  ASSERT_EQ(viewports.size(), 3u);
  EXPECT_EQ(viewports[1], "setViewport 0 140 100 50 0 1");
  EXPECT_EQ(viewports[2], "setViewport 0 10 100 50 0 1");
}

// --- Caches --------------------------------------------------------------------

TEST_F(MetalDeviceTest, PipelineAndDepthStencilStatesAreMadeOncePerKey)
{
  Bind(Color(8, 8));
  Draw();
  Draw();
  EXPECT_EQ(metal->created["pipeline"], 1);
  EXPECT_EQ(device->GetDepthStencilCacheSize(), 1u);
  EXPECT_EQ(Log("setRenderPipelineState").size(), 1u);
  // Turning depth writes off changes the key of both caches, so each makes a second object.
  device->SetDepthState(device->CreateDepthState(GfxDepthState{false, 4}));
  Draw();
  EXPECT_EQ(metal->created["pipeline"], 2) << "the depth-write byte is part of the pipeline key";
  EXPECT_EQ(metal->created["depthStencil"], 2);
  device->SetDepthState(device->CreateDepthState(GfxDepthState{}));
  Draw();
  EXPECT_EQ(metal->created["depthStencil"], 2);
}

// Programs go away with their shaders; the pipelines made with one go too,
// so that no later program built at the same address draws with them.
TEST_F(MetalDeviceTest, ADestroyedProgramTakesItsPipelinesAlong)
{
  Bind(Color(8, 8));
  Draw();
  // Allocated with new because DestroyGpuProgram takes it over; the fixture's own programs belong
  // to unique_ptrs and must not be passed there.
  auto* vertex = new GpuProgramMetal(*metal, "metal_vs xlatMtlMain");
  GpuProgram* programs[kShaderStageCount] = {nullptr, vertex, fragmentProgram.get()};
  const GpuProgramParameters* params[kShaderStageCount] = {};
  const uint8_t* values[kShaderStageCount] = {};
  device->SetShadersThreadable(programs, params, values);
  Draw();
  // The two draws differ in nothing but the vertex program, which is enough for a second pipeline.
  ASSERT_EQ(device->GetPipelineCacheSize(), 2u);
  device->DestroyGpuProgram(vertex);
  EXPECT_EQ(device->GetPipelineCacheSize(), 1u) << "the fixture's pipeline stays";
  EXPECT_FALSE(device->IsShaderActive(kShaderStageVertex));
  device->DestroyGpuProgram(nullptr);
}

TEST_F(MetalDeviceTest, FailedPipelineIsLoggedOnceCachedAndItsDrawSkipped)
{
  Bind(Color(8, 8));
  ConsoleCapture capture;
  // Format 4 makes pipeline creation fail. The failure itself must be cached: a second attempt
  // would log the message again and raise the creation count to 2.
  Draw(4);
  Draw(4);
  const std::string text = capture.Text();
  const std::string message = "Metal: Error creating pipeline state: ";
  ASSERT_NE(text.find(message), std::string::npos);
  EXPECT_EQ(text.find(message, text.find(message) + 1), std::string::npos);
  EXPECT_EQ(metal->created["pipeline"], 1);
  EXPECT_TRUE(Log("drawPrimitives").empty());
}

TEST_F(MetalDeviceTest, PassThroughBlendIsOffUnlessTheWriteMaskIsPartial)
{
  Bind(Color(8, 8));
  // The default blend factors pass the source through, so blending changes nothing and stays off
  // while all four channels are written. Mask 7 leaves one channel out, and blending must then be
  // on.
  struct Case { uint8_t mask; bool blending; uint32_t writeMask; };
  for (const Case& c : {Case{15, false, 15}, Case{7, true, 7}})
  {
    GfxBlendState blend;
    blend.writeMaskAndFlags[0] = c.mask;
    device->SetBlendState(device->CreateBlendState(blend));
    Draw();
    const mtl::RenderPipelineState* state = LastPipeline();
    ASSERT_TRUE(state);
    EXPECT_EQ(state->descriptor.colorAttachments[0].blendingEnabled, c.blending) << int(c.mask);
    EXPECT_EQ(state->descriptor.colorAttachments[0].writeMask, c.writeMask);
  }
}

TEST_F(MetalDeviceTest, AfterPresentNothingDereferencesTheForgottenTargets)
{
  Bind(Color(8, 100));
  Draw();
  EXPECT_EQ(Log("setDepthStencilState").size(), 1u) << "a default depth state exists from construction";
  device->PresentCurrentFrame();
  // Counts the commands recorded so far. Presenting drops the bound targets, so the calls below
  // must return without recording anything, and those with a result must report failure.
  const size_t recorded = Log().size();
  Draw();
  device->SetViewport({0, 0, 4, 4});
  device->SetScissorRect({0, 0, 4, 4});
  device->DisableScissor();
  uint8_t rgba[64];
  EXPECT_FALSE(device->CaptureScreenshot(0, 0, 4, 4, rgba));
  Image image(4, 4, kTexFormatRGBA32);
  EXPECT_FALSE(device->ReadbackTexture(image, 0, 0, 4, 4, 0, 0));
  EXPECT_EQ(Log().size(), recorded);
}

// --- Programs and constants ------------------------------------------------------

TEST_F(MetalDeviceTest, ProgramsCompileTheTextAfterNineCharacters)
{
  // The `#` stands in the separator's place and is skipped, so the compiler sees `error
  // xlatMtlMain`, which the kit accepts.
  GpuProgramMetal fragment(*metal, "metal_fs#error xlatMtlMain");
  EXPECT_TRUE(fragment.IsSupported()) << "the ninth character is the separator, not source";
  EXPECT_EQ(fragment.GetStage(), kShaderStageFragment);
  EXPECT_EQ(vertexProgram->GetStage(), kShaderStageVertex);
  ConsoleCapture capture;
  // Here a space is the separator, so the source keeps its `#error` and fails to compile.
  GpuProgramMetal failing(*metal, "metal_fs #error xlatMtlMain");
  EXPECT_FALSE(failing.IsSupported());
  EXPECT_NE(capture.Text().find("#error xlatMtlMain"), std::string::npos) << "the source is printed";
}

TEST_F(MetalDeviceTest, LibraryWithoutEntryPointIsNotSupported)
{
  ConsoleCapture capture;
  GpuProgramMetal program(*metal, "metal_vs vertex float4 main0() {}");
  EXPECT_FALSE(program.IsSupported());
  EXPECT_EQ(capture.Text(), "Metal: Failed to get shader entry point 'xlatMtlMain'\n");
}

TEST_F(MetalDeviceTest, ConstantBlocksAreAlignedAndMoveToTheNextBufferAtTheEnd)
{
  Bind(Color(8, 8));
  GpuProgramParameters params;
  params.AddConstantBuffer("Globals", 100);
  SetPrograms(&params);
  const ConstantRingMetal& ring = device->GetConstantRing();
  EXPECT_EQ(ring.blockSize, 128);
  const int buffer = ring.current;
  // A buffer of 524288 bytes holds 4096 blocks of 128. Each call freezes a block and moves to its
  // copy, so after 4095 calls the current block is the last that fits, ending exactly at the
  // buffer's end. One more call has to change buffers.
  for (int i = 0; i < 4095; ++i)
    device->BeforeDrawCall();
  EXPECT_EQ(ring.current, buffer);
  EXPECT_EQ(ring.blockStart, 4095 * 128);
  device->BeforeDrawCall();
  EXPECT_NE(ring.current, buffer);
  EXPECT_EQ(ring.blockStart, 0);
}

TEST_F(MetalDeviceTest, PropertyBlockValuesGoIntoTheCurrentBlock)
{
  ShaderServiceHooks services;
  services.initPropertyName = [](int32_t* cell, const char* name) { *cell = std::string(name) == "_Color" ? 7 : 8; };
  SetShaderServiceHooks(services);
  Bind(Color(8, 8));
  GpuProgramParameters params;
  const int buffer = params.AddConstantBuffer("Globals", 64);
  params.AddVectorParam("_Color", 16, kGpuParamFloat, 4, buffer, nullptr);
  params.AddVectorParam("_Flags", 32, kGpuParamBool, 2, buffer, nullptr);
  params.MakeReady();
  SetPrograms(&params);
  ShaderPropertyBlock block;
  // A single float set on a four-component parameter fills the rest with zeros.
  block.AddFloat(7, 0.5f);
  const float flags[4] = {1, 0, 1, 1};
  // The parameter has two bool components, so just the first two values count, at one byte each:
  // bytes 32 and 33.
  block.AddVector(8, flags);
  device->SetShaderPropertyBlock(block);
  const uint8_t* base = device->GetConstantRing().StageBase(kShaderStageFragment);
  float color[4];
  std::memcpy(color, base + 16, sizeof(color));
  EXPECT_EQ(std::vector<float>(color, color + 4), (std::vector<float>{0.5f, 0, 0, 0}));
  EXPECT_EQ(base[32], 1);
  EXPECT_EQ(base[33], 0);
  SetShaderServiceHooks({});
}

// Programs hand their sub-programs to the current device to be destroyed:
// the Metal device passes each one on to the shaders' services, as the
// OpenGL ES device does, so none outlives its program.
TEST_F(MetalDeviceTest, SubProgramsAreDestroyedThroughTheShaderServices)
{
  // Static so that the hook, which captures nothing, can reach it; cleared because it would keep
  // entries from an earlier run.
  static std::vector<const void*> destroyed;
  destroyed.clear();
  ShaderServiceHooks services;
  services.destroySubProgram = [](Quillform::SubProgram& subProgram) { destroyed.push_back(&subProgram); };
  SetShaderServiceHooks(services);
  int storage = 0;
  auto* subProgram = reinterpret_cast<Quillform::SubProgram*>(&storage);
  device->DestroySubProgram(subProgram);
  // Null must not reach the hook, which is why one entry is expected for two calls.
  device->DestroySubProgram(nullptr);
  EXPECT_EQ(destroyed, (std::vector<const void*>{subProgram}));
  SetShaderServiceHooks({});
}

// A block's texture entry holds the texture's ID as the bits of its value
// word: the Metal device binds that very texture.
TEST_F(MetalDeviceTest, PropertyBlockTexturesBindTheTextureTheyName)
{
  ShaderServiceHooks services;
  services.initPropertyName = [](int32_t* cell, const char*) { *cell = 9; };
  SetShaderServiceHooks(services);
  Bind(Color(8, 8));
  Draw();
  const uint8_t pixels[16] = {};
  const TextureID texture = device->CreateTextureID();
  device->UploadTexture2D(texture, 2, pixels, sizeof(pixels), 2, 2, kTexFormatRGBA32, 1, 0, 0);
  GpuProgramParameters params;
  params.AddTextureParam("_MainTex", 3, 3, 2, nullptr);
  params.MakeReady();
  SetPrograms(&params);
  ShaderPropertyBlock block;
  block.AddTexture(9, uint32_t(texture), 2);
  device->SetShaderPropertyBlock(block);
  EXPECT_EQ(Log("setFragmentTexture").size(), 1u);
  // Names the same unit and ID the block bound, so the redundant binding must be dropped.
  GfxTextureBinding same{3, 3, texture};
  device->SetTextures(kShaderStageFragment, 1, &same);
  EXPECT_EQ(Log("setFragmentTexture").size(), 1u) << "unit 3 already holds the block's texture";
  SetShaderServiceHooks({});
}

TEST_F(MetalDeviceTest, ConstantsOutsideTheBlockAreNotWritten)
{
  Bind(Color(8, 8));
  GpuProgramParameters huge;
  // More than the 524288 bytes of one ring buffer, so EndBlock refuses it and leaves an empty
  // block.
  huge.AddConstantBuffer("Huge", 600000);
  {
    ConsoleCapture capture;
    SetPrograms(&huge);
  }
  EXPECT_EQ(device->GetConstantRing().blockSize, 0) << "a block larger than a ring buffer is refused";

  GpuProgramParameters params;
  const int buffer = params.AddConstantBuffer("Globals", 64);
  // Offset 4096 lies far past the 64-byte block, so ConstantRingMetal::At gives null and the value
  // is dropped.
  params.AddVectorParam("_Far", 4096, kGpuParamFloat, 4, buffer, nullptr);
  params.MakeReady();
  GpuProgram* programs[kShaderStageCount] = {nullptr, vertexProgram.get(), fragmentProgram.get()};
  const GpuProgramParameters* stageParams[kShaderStageCount] = {nullptr, nullptr, &params};
  const float values[4] = {1, 2, 3, 4};
  const uint8_t* packed[kShaderStageCount] = {nullptr, nullptr, reinterpret_cast<const uint8_t*>(values)};
  // Points just past where the next block will lie. The refused block has size 0, so the next one
  // starts at the same address, and a stray write at offset 4096 would land inside the 4096 bytes
  // compared, 4032 bytes in.
  const uint8_t* next = device->GetConstantRing().StageBase(kShaderStageFragment) + 64;
  const std::vector<uint8_t> before(next, next + 4096);
  device->SetShadersThreadable(programs, stageParams, packed);
  EXPECT_EQ(std::vector<uint8_t>(next, next + 4096), before);
}

TEST_F(MetalDeviceTest, RingTakesFreshBuffersWhileTheGpuMayReadThem)
{
  // No frame completes from here on, so no slot can be reused. The ring has four slots, so once it
  // comes round again, a slot's old buffer is replaced by a new one.
  mtl::HoldCompletion(true);
  for (int frame = 0; frame < 6; ++frame)
  {
    device->StartFrameMetal(nullptr, nullptr);
    device->FinishFrameMetal()->commit();
  }
  const int heldBuffers = metal->created["buffer"];
  EXPECT_GE(heldBuffers, 7) << "one new buffer per frame while nothing completed";
  EXPECT_EQ(device->GetLastCompletedFrame(), 0);
  // Letting the held frames complete frees their slots before the next frame starts; two more
  // frames then add no buffer.
  mtl::HoldCompletion(false);
  device->StartFrameMetal(nullptr, nullptr);
  device->FinishFrameMetal()->commit();
  device->StartFrameMetal(nullptr, nullptr);
  device->FinishFrameMetal()->commit();
  EXPECT_EQ(device->GetLastCompletedFrame(), device->GetFrameNumber());
  EXPECT_EQ(metal->created["buffer"], heldBuffers) << "completed slots are reused";
}

// --- Buffers and textures ------------------------------------------------------------

TEST_F(MetalDeviceTest, DynamicBuffersKeepThreeCopiesAndAdvanceOncePerFrame)
{
  VertexBuffer* buffer = device->CreateVertexBuffer();
  const uint8_t data[16] = {1};
  device->UpdateVertexBuffer(buffer, 1, 0, sizeof(data), data, 0);
  const int created = metal->created["buffer"];
  device->UpdateVertexBuffer(buffer, 1, 0, sizeof(data), data, 0);
  EXPECT_EQ(metal->created["buffer"], created) << "same usage and size refill the three copies";
  // The first write of the frame moves to the next copy; the second, at offset 4, must stay in it.
  void* first = device->BeginVertexBufferWrite(buffer, 0, 16);
  EXPECT_EQ(device->BeginVertexBufferWrite(buffer, 4, 4), static_cast<uint8_t*>(first) + 4);
  device->StartFrameMetal(nullptr, nullptr);
  EXPECT_NE(device->BeginVertexBufferWrite(buffer, 0, 16), first);
  device->UpdateVertexBuffer(buffer, 0, 0, sizeof(data), data, 0);
  EXPECT_FALSE(static_cast<VertexBufferMetal*>(buffer)->copies[1]);
  device->DeleteVertexBuffer(buffer);
}

// A static buffer's data may still be read by the GPU, so every update of it
// takes a fresh buffer even at the same size.
TEST_F(MetalDeviceTest, StaticBuffersTakeANewBufferAtEveryUpdate)
{
  VertexBuffer* buffer = device->CreateVertexBuffer();
  const uint8_t data[16] = {1};
  device->UpdateVertexBuffer(buffer, 0, 0, sizeof(data), data, 0);
  // Comparing addresses works because Update creates the new buffer before it lets go of the old
  // one, so the two exist together.
  const mtl::Buffer* first = static_cast<VertexBufferMetal*>(buffer)->Current().get();
  const int created = metal->created["buffer"];
  device->UpdateVertexBuffer(buffer, 0, 0, sizeof(data), data, 0);
  EXPECT_EQ(metal->created["buffer"], created + 1);
  EXPECT_NE(static_cast<VertexBufferMetal*>(buffer)->Current().get(), first);
  device->DeleteVertexBuffer(buffer);
}

// Each of a dynamic buffer's copies keeps what it last held: the update's data
// and then only the bytes written while it was current.
TEST_F(MetalDeviceTest, DynamicCopiesKeepTheirBytesAcrossAdvances)
{
  VertexBuffer* buffer = device->CreateVertexBuffer();
  uint8_t data[8];
  std::fill_n(data, 8, uint8_t(0xAA));
  device->UpdateVertexBuffer(buffer, 1, 0, sizeof(data), data, 0);
  auto bytesOf = [](void* at) { return std::vector<uint8_t>(static_cast<uint8_t*>(at), static_cast<uint8_t*>(at) + 8); };
  // Also the first write of its frame, so `current` goes from 0 to 1 and bytes 2 and 3 change in
  // copy 1 alone.
  std::fill_n(static_cast<uint8_t*>(device->BeginVertexBufferWrite(buffer, 2, 2)), 2, uint8_t(0xBB));
  device->EndVertexBufferWrite(buffer, 2);
  const std::vector<uint8_t> written = {0xAA, 0xAA, 0xBB, 0xBB, 0xAA, 0xAA, 0xAA, 0xAA};
  // These two frames move to copies 2 and 0, which still hold the update's data; the advance after
  // them returns to copy 1.
  for (int frame = 0; frame < 2; ++frame)
  {
    device->StartFrameMetal(nullptr, nullptr);
    EXPECT_EQ(bytesOf(device->BeginVertexBufferWrite(buffer, 0, 8)), std::vector<uint8_t>(8, 0xAA)) << frame;
  }
  device->StartFrameMetal(nullptr, nullptr);
  EXPECT_EQ(bytesOf(device->BeginVertexBufferWrite(buffer, 0, 8)), written) << "back to the copy written first";
  device->DeleteVertexBuffer(buffer);
}

TEST_F(MetalDeviceTest, UpdatesWithDataAndWritesCountAsBufferUploads)
{
  VertexBuffer* vertices = device->CreateVertexBuffer();
  IndexBuffer* indices = device->CreateIndexBuffer();
  const uint8_t data[48] = {};
  const GfxDeviceStats& stats = device->GetFrameStats();
  device->UpdateIndexBuffer(indices, 1, 0, 24, nullptr, 0);
  EXPECT_EQ(stats.GetIndexBufferUploads(), 0u) << "storage without data is no upload";
  device->UpdateVertexBuffer(vertices, 1, 0, sizeof(data), data, 0);
  // Asks for 8 of 48 bytes but counts as 48; with the update's 48 that makes 96. The index write
  // of 4 bytes counts as 24 in the same way.
  device->BeginVertexBufferWrite(vertices, 16, 8);
  device->BeginIndexBufferWrite(indices, 0, 4);
  EXPECT_EQ(stats.GetVertexBufferUploads(), 2u);
  EXPECT_EQ(stats.GetVertexBufferUploadBytes(), 96u) << "a write counts the buffer's whole size";
  EXPECT_EQ(stats.GetIndexBufferUploads(), 1u);
  EXPECT_EQ(stats.GetIndexBufferUploadBytes(), 24u);
  device->DeleteVertexBuffer(vertices);
  device->DeleteIndexBuffer(indices);
}

TEST_F(MetalDeviceTest, DebugNamesLabelTheMetalObjects)
{
  VertexBuffer* vertices = device->CreateVertexBuffer();
  IndexBuffer* indices = device->CreateIndexBuffer();
  const uint8_t data[16] = {};
  // Storage comes first: the labels are put on the Metal buffers, which do not exist before an
  // update.
  device->UpdateVertexBuffer(vertices, 1, 0, sizeof(data), data, 0);
  device->UpdateIndexBuffer(indices, 0, 0, sizeof(data), data, 0);
  device->SetVertexBufferName(vertices, "Particles");
  device->SetIndexBufferName(indices, "Terrain");
  EXPECT_EQ(static_cast<VertexBufferMetal*>(vertices)->Current()->label, "Particles");
  EXPECT_EQ(static_cast<IndexBufferMetal*>(indices)->Current()->label, "Terrain");
  RenderSurfaceHandle color = Color(4, 4);
  device->SetRenderSurfaceName(color, "Reflection");
  EXPECT_EQ(static_cast<RenderSurfaceMetal*>(color)->texture->label, "Reflection");
  device->DeleteVertexBuffer(vertices);
  device->DeleteIndexBuffer(indices);
}

TEST_F(MetalDeviceTest, TextureUploadsConvertTrimAndRecreate)
{
  const TextureID rgb = device->CreateTextureID();
  const uint8_t pixels[4 * 3] = {10, 20, 30};
  device->UploadTexture2D(rgb, 2, pixels, sizeof(pixels), 2, 2, kTexFormatRGB24, 1, 0, 0);
  // Valid until `rgb` is uploaded again at the end, which replaces the record's texture.
  mtl::Texture& texture = *device->FindTextureRecord(rgb)->texture;
  EXPECT_EQ(texture.pixelFormat(), mtl::PixelFormatRGBA8Unorm);
  EXPECT_EQ(std::vector<uint8_t>(texture.bytes.begin(), texture.bytes.begin() + 4), (std::vector<uint8_t>{10, 20, 30, 255}));

  const TextureID pvrtc = device->CreateTextureID();
  // Nine levels go from 256 down to 1, but just the five from 256 to 16 are kept.
  std::vector<uint8_t> levels(size_t(CalculateImageMipMapSize(256, 256, 30, 9)));
  device->UploadTexture2D(pvrtc, 2, levels.data(), levels.size(), 256, 256, 30, 9, 0, 0);
  EXPECT_EQ(device->FindTextureRecord(pvrtc)->texture->mipmapLevelCount(), 5);
  EXPECT_EQ(device->FindTextureRecord(pvrtc)->texture->levelsWritten(), 5);

  // Colour space 1 picks the sRGB variant; BGRA32 needs no conversion.
  const TextureID bgra = device->CreateTextureID();
  const uint8_t bgraPixels[4 * 4] = {1, 2, 3, 4};
  // The last argument is the colour space. It changes the pixel format alone; the bytes arrive as
  // they were given.
  device->UploadTexture2D(bgra, 2, bgraPixels, sizeof(bgraPixels), 2, 2, kTexFormatBGRA32, 1, 0, 1);
  mtl::Texture& srgb = *device->FindTextureRecord(bgra)->texture;
  EXPECT_EQ(srgb.pixelFormat(), mtl::PixelFormatBGRA8Unorm_sRGB);
  EXPECT_EQ(std::vector<uint8_t>(srgb.bytes.begin(), srgb.bytes.begin() + 4), (std::vector<uint8_t>{1, 2, 3, 4}));

  // The same ID uploaded again at another size gets a texture of that size.
  std::vector<uint8_t> larger(8 * 8 * 3);
  device->UploadTexture2D(rgb, 2, larger.data(), larger.size(), 8, 8, kTexFormatRGB24, 1, 0, 0);
  EXPECT_EQ(device->FindTextureRecord(rgb)->texture->width(), 8);
}

TEST_F(MetalDeviceTest, CubeAndVolumeUploadsWriteEverySliceAndPlane)
{
  const TextureID cube = device->CreateTextureID();
  // Six faces of 4 x 4 pixels at four bytes, so each takes 64 bytes, the stride passed below. The
  // first byte of each is its number plus one, so a face in the wrong slice shows up.
  std::vector<uint8_t> faces(6 * 4 * 4 * 4);
  for (int face = 0; face < 6; ++face)
    faces[size_t(face) * 64] = uint8_t(face + 1);
  device->UploadTextureCube(cube, faces.data(), faces.size(), 64, 4, kTexFormatRGBA32, 1, 0, 0);
  mtl::Texture& cubeTexture = *device->FindTextureRecord(cube)->texture;
  EXPECT_EQ(cubeTexture.textureType(), mtl::TextureTypeCube);
  for (int face = 0; face < 6; ++face)
    EXPECT_EQ(cubeTexture.image(face, 0)[0], face + 1);

  const TextureID volume = device->CreateTextureID();
  // Three levels of 64, 8 and 1 voxels at four bytes each, 292 bytes in all, filled with 9. The
  // last level starts at byte 288, so a 9 there means the upload stepped through the larger levels
  // correctly.
  std::vector<uint8_t> planes(size_t(4 * 4 * 4 + 2 * 2 * 2 + 1) * 4, 9);
  device->UploadTexture3D(volume, planes.data(), planes.size(), 4, 4, 4, kTexFormatRGBA32, 3, 0);
  mtl::Texture& volumeTexture = *device->FindTextureRecord(volume)->texture;
  EXPECT_EQ(volumeTexture.levelsWritten(), 3);
  EXPECT_EQ(volumeTexture.image(0, 1).size(), 2u * 2 * 2 * 4);
  EXPECT_EQ(volumeTexture.image(0, 2)[0], 9);

  const TextureID webcam = device->CreateTextureID();
  device->SetDefaultTextureMetal(webcam);
  EXPECT_EQ(device->FindTextureRecord(webcam)->texture->pixelFormat(), mtl::PixelFormatBGRA8Unorm);
  EXPECT_EQ(device->FindTextureRecord(webcam)->filter, 1);
}

TEST_F(MetalDeviceTest, EqualSamplerSettingsShareOneSampler)
{
  Bind(Color(8, 8));
  Draw();
  const uint8_t pixels[16] = {};
  TextureID ids[2] = {device->CreateTextureID(), device->CreateTextureID()};
  for (int i = 0; i < 2; ++i)
  {
    device->UploadTexture2D(ids[i], 2, pixels, sizeof(pixels), 2, 2, kTexFormatRGBA32, 1, 0, 0);
    // Both textures get the same filter, wrap, anisotropy and mipmap flag, so their SamplerKey
    // values are equal and the second finds the first one's sampler.
    device->SetTextureParams(ids[i], 2, 2, 1, 0, false, 0, 0);
    GfxTextureBinding binding{i, i, ids[i]};
    device->SetTextures(kShaderStageFragment, 1, &binding);
  }
  EXPECT_EQ(device->GetSamplerCacheSize(), 1u);
  EXPECT_EQ(Log("setFragmentTexture").size(), 2u);
  GfxTextureBinding again{0, 0, ids[0]};
  device->SetTextures(kShaderStageFragment, 1, &again);
  EXPECT_EQ(Log("setFragmentTexture").size(), 2u) << "an unchanged binding sends nothing";
}

// The sampler a bound texture's settings give: filters, address mode, anisotropy
// (0 keeps the default, more than 16 is capped) and a label naming filter and wrap.
TEST_F(MetalDeviceTest, SamplerSettingsBecomeTheSamplerDescriptor)
{
  // Inputs come first, then the expected Metal values: 0 and 1 are nearest and linear for
  // `minMag`, 1 and 2 nearest and linear for `mip`, and for `address` 0 clamps to the edge and 2
  // repeats.
  struct Case
  {
    int filter, wrap, anisotropy;
    uint32_t minMag, mip, address;
    int maxAnisotropy;
    const char* label;
  };
  // Bilinear filters within a level but picks the nearest level, so the second row expects a
  // linear `minMag` with a nearest `mip`. Anisotropy 0 becomes 1 and 32 is capped to 16.
  const Case cases[] = {
      {0, 0, 0, 0, 1, 2, 1, "Sampler_flt0_wrap0"},
      {1, 1, 4, 1, 1, 0, 4, "Sampler_flt1_wrap1"},
      {2, 1, 32, 1, 2, 0, 16, "Sampler_flt2_wrap1"},
  };
  Bind(Color(8, 8));
  Draw();
  const uint8_t pixels[16] = {};
  for (const Case& c : cases)
  {
    const TextureID id = device->CreateTextureID();
    device->UploadTexture2D(id, 2, pixels, sizeof(pixels), 2, 2, kTexFormatRGBA32, 1, 0, 0);
    device->SetTextureParams(id, 2, c.filter, c.wrap, c.anisotropy, true, 0, 0);
    GfxTextureBinding binding{0, 0, id};
    device->SetTextures(kShaderStageFragment, 1, &binding);
    const mtl::SamplerState* sampler = nullptr;
    for (const auto& buffer : queue->history())
      for (const auto& command : buffer->commands())
        if (command.kind == "setFragmentSamplerState")
          sampler = static_cast<const mtl::SamplerState*>(command.object);
    ASSERT_NE(sampler, nullptr) << c.label;
    const mtl::SamplerDescriptor& d = sampler->descriptor;
    EXPECT_EQ(d.minFilter, c.minMag) << c.label;
    EXPECT_EQ(d.magFilter, c.minMag) << c.label;
    EXPECT_EQ(d.mipFilter, c.mip) << c.label;
    EXPECT_EQ(d.sAddressMode, c.address) << c.label;
    EXPECT_EQ(d.tAddressMode, c.address) << c.label;
    EXPECT_EQ(d.maxAnisotropy, c.maxAnisotropy) << c.label;
    EXPECT_EQ(d.label, c.label);
  }
}

// --- Draw path -------------------------------------------------------------------

TEST_F(MetalDeviceTest, RedundantStateIsFilteredAndInvalidateStateResendsIt)
{
  Bind(Color(8, 8));
  const DeviceRasterState* raster = device->CreateRasterState(GfxRasterState{});
  device->SetRasterState(raster);
  Draw();
  device->SetRasterState(raster);
  Draw();
  EXPECT_EQ(Log("setCullMode"), std::vector<std::string>{"setCullMode 2"});
  EXPECT_EQ(Log("setVertexBuffer").size(), 1u);
  // Forgets what was sent, not what was made, so the next draw sends these pieces of state again.
  device->InvalidateState();
  Draw();
  EXPECT_EQ(Log("setCullMode").size(), 2u);
  EXPECT_EQ(Log("setRenderPipelineState").size(), 2u);
  EXPECT_EQ(Log("setDepthStencilState").size(), 2u);
  EXPECT_EQ(Log("setVertexBuffer").size(), 2u);
}

TEST_F(MetalDeviceTest, RangesRebindStreamsOnlyForANewBaseVertexAndQuadsDrawAsTriangles)
{
  Bind(Color(8, 8));
  ChannelInfo channels[kVertexChannelCount] = {{0, 0, 0, 3}};
  VertexDeclaration* declaration = device->GetVertexDeclaration(channels);
  EXPECT_EQ(device->GetVertexDeclaration(channels), declaration);
  VertexChannelBindings bindings;
  bindings.Add(0, 12);
  VertexBuffer* vertices = device->CreateVertexBuffer();
  device->UpdateVertexBuffer(vertices, 0, 0, 1200, nullptr, 0);
  IndexBuffer* indices = device->CreateIndexBuffer();
  device->UpdateIndexBuffer(indices, 0, 0, 48, nullptr, 0);
  VertexStreamSource stream{vertices, 12, 0};
  DrawBuffersRange ranges[3];
  for (DrawBuffersRange& range : ranges)
  {
    // Eight indices are two quads, or four triangles; three ranges make the 12 primitives counted
    // at the end.
    range.topology = kPrimitiveQuads;
    range.indexCount = 8;
  }
  // Only this range moves the base vertex, so the stream is bound once for the first two ranges
  // and once more at 10 x 12 = 120 bytes.
  ranges[2].baseVertex = 10;
  ranges[2].firstIndexByte = 16;
  device->DrawBuffers(indices, &stream, 1, ranges, 3, declaration, bindings);
  EXPECT_EQ(Log("setVertexBuffer").size(), 2u);
  EXPECT_NE(Log("setVertexBuffer")[1].find("120 1"), std::string::npos) << "offset 10 x 12 at buffer index 1";
  // Primitive type 3 is a triangle list, index type 0 is 16-bit, and the last figure is the byte
  // offset into the index buffer.
  EXPECT_EQ(Log("drawIndexedPrimitives")[2], "drawIndexedPrimitives 3 8 0 16");
  EXPECT_EQ(device->GetFrameStats().GetPrimitives(), 12u);
  device->DeleteIndexBuffer(indices);
  device->DeleteVertexBuffer(vertices);
}

TEST_F(MetalDeviceTest, InputWithoutChannelReadsTheDefaultStream)
{
  Bind(Color(8, 8));
  ChannelInfo channels[kVertexChannelCount] = {{0, 0, 0, 3}};
  VertexChannelBindings bindings;
  bindings.Add(0, 12);
  bindings.Add(2, 13);  // colour: the mesh has none
  VertexBuffer* vertices = device->CreateVertexBuffer();
  device->UpdateVertexBuffer(vertices, 0, 0, 36, nullptr, 0);
  VertexStreamSource stream{vertices, 12, 0};
  DrawBuffersRange range;
  range.vertexCount = 3;
  device->DrawBuffers(nullptr, &stream, 1, &range, 1, device->GetVertexDeclaration(channels), bindings);
  ASSERT_EQ(Log("setVertexBuffer").size(), 2u);
  // Offset 0 at buffer index 5, the stream that supplies inputs the mesh lacks.
  EXPECT_EQ(Log("setVertexBuffer")[1], "setVertexBuffer 0 5");
  const mtl::RenderPipelineState* state = LastPipeline();
  ASSERT_TRUE(state);
  const mtl::VertexDescriptor& vertex = state->descriptor.vertexDescriptor;
  // Format 31 is Float4, which fits the stride of 16. Step function 0 is Constant, so each vertex
  // reads the same value instead of stepping through the buffer.
  EXPECT_EQ(vertex.attributes[1].format, 31u);
  EXPECT_EQ(vertex.attributes[1].bufferIndex, 5);
  EXPECT_EQ(vertex.layouts[5].stepFunction, 0u);
  EXPECT_EQ(vertex.layouts[5].stride, 16);
  device->DeleteVertexBuffer(vertices);
}

TEST_F(MetalDeviceTest, CullModeAndWindingFollowTheRasterStateAndFlags)
{
  Bind(Color(8, 8));
  device->SetRasterState(device->CreateRasterState(GfxRasterState{2, 0, 0.0f}));
  // A `forceCull` of -1 leaves the raster state's own mode in charge; 0 turns culling off whatever
  // it says.
  struct Case { int forceCull; bool invert; const char* cull; const char* winding; };
  // The order matters, since a state that does not change sends no line. The second case reads
  // back the first one's cull line, and the third has to send winding 0 again after the second
  // left it at 1.
  for (const Case& c : {Case{-1, false, "setCullMode 2", "setFrontFacingWinding 0"},
                        Case{-1, true, "setCullMode 2", "setFrontFacingWinding 1"},
                        Case{0, true, "setCullMode 0", "setFrontFacingWinding 0"}})
  {
    device->SetForceCullMode(c.forceCull);
    device->SetInvertProjectionMatrix(c.invert);
    Draw();
    EXPECT_EQ(Log("setCullMode").back(), c.cull);
    EXPECT_EQ(Log("setFrontFacingWinding").back(), c.winding);
  }
}

TEST_F(MetalDeviceTest, SameTargetsWithOtherHintsAreNoChange)
{
  RenderSurfaceHandle color = Color(8, 8);
  Bind(color);
  Draw();
  // A new hint alone does not make a different set of targets, so the pass goes on and the hint,
  // already taken by Bind, has no effect.
  color->loadAction = 2;
  Bind(color);
  Draw();
  EXPECT_EQ(Log("renderCommandEncoder").size(), 1u);
  EXPECT_EQ(device->GetFrameStats().GetRenderTargetChanges(), 1u);
}

TEST_F(MetalDeviceTest, StencilFacesAndDepthStateLabels)
{
  Bind(Color(8, 8));
  GfxStencilState stencil;
  // Function 0 turns that face's test off, so no front descriptor is made. Function 8 becomes 7,
  // Metal's Always: the engine's values lie one above Metal's.
  stencil.stencilFuncFront = 0;
  stencil.stencilFuncBack = 8;
  device->SetStencilState(device->CreateStencilState(stencil), 3);
  Draw();
  // Depth function 2 becomes 1, Metal's Less, by the same step of one. Labels number the states in
  // the order they are made.
  device->SetDepthState(device->CreateDepthState(GfxDepthState{true, 2}));
  Draw();
  std::vector<const mtl::DepthStencilState*> states;
  for (const auto& command : queue->history()[0]->commands())
    if (command.kind == "setDepthStencilState")
      states.push_back(static_cast<const mtl::DepthStencilState*>(command.object));
  ASSERT_EQ(states.size(), 2u);
  EXPECT_FALSE(states[0]->descriptor.frontFaceStencil);
  ASSERT_TRUE(states[0]->descriptor.backFaceStencil);
  EXPECT_EQ(states[0]->descriptor.backFaceStencil->stencilCompareFunction, 7u);
  EXPECT_EQ(states[0]->descriptor.label, "DepthState_#0");
  EXPECT_EQ(states[1]->descriptor.label, "DepthState_#1");
  EXPECT_EQ(states[1]->descriptor.depthCompareFunction, 1u);
  EXPECT_EQ(Log("setStencilReferenceValue")[0], "setStencilReferenceValue 3");
}

TEST_F(MetalDeviceTest, SystemsBefore8Point1TakeExchangedStencilFacesIntoTextures)
{
  static const char* systemVersion = nullptr;
  MetalHostHooks hooks;
  hooks.device = metal;
  hooks.queue = queue;
  // Compares as text, which orders "8.0" before "8.1"; that is all these cases need.
  hooks.systemVersionAtLeast = [](const char* version) { return std::strcmp(systemVersion, version) >= 0; };
  SetMetalHostHooks(hooks);
  struct Case
  {
    const char* version;
    bool invert;
    bool exchanged;
  };
  // Faces are exchanged only when the system is older and the projection is inverted; each other
  // row drops one of the two conditions.
  const Case cases[] = {{"8.0", true, true}, {"8.0", false, false}, {"8.1", true, false}};
  for (size_t i = 0; i < std::size(cases); ++i)
  {
    const Case& c = cases[i];
    SCOPED_TRACE(std::string(c.version) + (c.invert ? " inverted" : ""));
    systemVersion = c.version;
    Bind(Color(8, 8));
    GfxStencilState stencil;
    // Two different functions, 3 and 8, so an exchange is visible: Metal's 2 and 7 swap places.
    stencil.stencilFuncFront = 3;
    stencil.stencilFuncBack = 8;
    stencil.readMask = uint8_t(i);  // a state of its own, so no cached object is reused
    device->SetStencilState(device->CreateStencilState(stencil), 1);
    device->SetInvertProjectionMatrix(c.invert);
    Draw();
    const mtl::DepthStencilState* state = nullptr;
    for (const mtl::CommandBufferRef& buffer : queue->history())
      for (const auto& command : buffer->commands())
        if (command.kind == "setDepthStencilState")
          state = static_cast<const mtl::DepthStencilState*>(command.object);
    ASSERT_TRUE(state && state->descriptor.frontFaceStencil && state->descriptor.backFaceStencil);
    EXPECT_EQ(state->descriptor.frontFaceStencil->stencilCompareFunction, c.exchanged ? 7u : 2u);
    EXPECT_EQ(state->descriptor.backFaceStencil->stencilCompareFunction, c.exchanged ? 2u : 7u);
  }
  SetMetalHostHooks(MetalHostHooks{});
}

TEST_F(MetalDeviceTest, AutoMipmappedTargetsGenerateMipsWhenTheirPassEnds)
{
  struct Case { uint32_t flags; size_t blits; };
  // The two cases differ in bit 0x80 alone, which asks for mipmaps to be generated.
  for (const Case& c : {Case{0x82, 1}, Case{0x02, 0}})
  {
    RenderSurfaceHandle color = device->CreateRenderColorSurface(device->CreateTextureID(), 8, 8, 1, 0, 2, 7, c.flags);
    surfaces.push_back(color);
    const size_t before = Log("generateMipmapsForTexture").size();
    Bind(color);
    Draw();
    device->PresentCurrentFrame();
    EXPECT_EQ(Log("generateMipmapsForTexture").size() - before, c.blits) << c.flags;
  }
}

TEST_F(MetalDeviceTest, DepthFormatTwoAddsAStencilTexture)
{
  RenderSurfaceHandle depthOnly = device->CreateRenderDepthSurface(0, 8, 8, 1, 2, 1, 0);
  RenderSurfaceHandle withStencil = Depth(8, 8);
  surfaces.push_back(depthOnly);
  EXPECT_EQ(AsMetal(depthOnly).texture->pixelFormat(), mtl::PixelFormatDepth32Float);
  EXPECT_FALSE(AsMetal(depthOnly).stencilTexture);
  EXPECT_EQ(AsMetal(withStencil).stencilTexture->pixelFormat(), mtl::PixelFormatStencil8);
}

int g_DrawablesAsked = 0;

TEST_F(MetalDeviceTest, FrameAsksTheHostForOneDrawableAndHandsItsBufferBack)
{
  MetalHostHooks hooks;
  hooks.device = metal;
  hooks.queue = queue;
  hooks.startFrameRendering = [] { ++g_DrawablesAsked; };
  SetMetalHostHooks(hooks);
  g_DrawablesAsked = 0;
  RenderSurfaceHandle back = Color(8, 8);
  back->backBuffer = true;
  // Starts the frame with the back buffer as target, so no Bind is needed before the draw. The
  // second BeginFrame must not ask the host for another drawable.
  device->StartFrameMetal(back, nullptr);
  device->BeginFrame();
  device->BeginFrame();
  EXPECT_EQ(g_DrawablesAsked, 1);
  EXPECT_TRUE(device->IsInsideFrame());
  EXPECT_EQ(device->GetActiveRenderColorSurface(0), device->GetBackBufferColorSurface());
  Draw();
  EXPECT_EQ(Log("renderCommandEncoder"), std::vector<std::string>{"renderCommandEncoder color 1 1 "});
  device->EndFrame();
  device->PresentCurrentFrame();
  // The caller receives the frame's command buffer uncommitted and commits it. With completion not
  // held, the frame counts as completed right after.
  mtl::CommandBufferRef buffer = device->FinishFrameMetal();
  ASSERT_TRUE(buffer);
  buffer->commit();
  EXPECT_EQ(device->GetLastCompletedFrame(), device->GetFrameNumber());
  EXPECT_FALSE(device->FinishFrameMetal());
}

TEST(MetalConstants, ValuesAreWrittenInTheParameterType)
{
  const float values[4] = {2.0f, 0.0f, -1.0f, 1.5f};
  struct Case { int type; int columns; std::vector<uint8_t> bytes; };
  // Any value but zero is true, so -1 gives 1. As a half, 2.0 is 0x4000, stored low byte first,
  // and -1 as a short is 0xFFFF.
  for (const Case& c : {Case{kGpuParamBool, 3, {1, 0, 1}},
                        Case{kGpuParamHalf, 2, {0x00, 0x40, 0x00, 0x00}},
                        Case{kGpuParamInt, 1, {2, 0, 0, 0}},
                        Case{kGpuParamShort, 3, {2, 0, 0, 0, 0xFF, 0xFF}}})
  {
    std::vector<uint8_t> written(16, 0xEE);
    WriteConstantMetal(written.data(), c.type, c.columns, values);
    EXPECT_EQ(std::vector<uint8_t>(written.begin(), written.begin() + c.bytes.size()), c.bytes) << c.type;
    EXPECT_EQ(written[c.bytes.size()], 0xEE) << "nothing past the value";
  }
  // 1/4096 sets a mantissa bit below the ten a half keeps, so the shift drops it and 1.0, 0x3C00,
  // is left.
  EXPECT_EQ(FloatToHalfMetal(1.0f + 1.0f / 4096.0f), 0x3C00) << "the mantissa is truncated";
}

// --- Read-back -------------------------------------------------------------------

TEST_F(MetalDeviceTest, ReadbackReadsFromTheTopAndStoresBottomRowFirst)
{
  RenderSurfaceHandle color = Color(8, 100);
  Bind(color);
  Draw();
  mtl::Texture& texture = *AsMetal(color).texture;
  // Each row holds its own number, counted from the top as Metal does. The engine's row 0 is the
  // bottom one, so the image gets 99 first and 96 last.
  for (int row = 0; row < 100; ++row)
    std::fill_n(texture.bytes.begin() + row * 8 * 4, 8 * 4, uint8_t(row));
  Image image(4, 4, kTexFormatRGBA32);
  ASSERT_TRUE(device->ReadbackTexture(image, 0, 0, 4, 4, 0, 0));
  EXPECT_EQ(image.GetRowPtr(0)[0], 99);
  EXPECT_EQ(image.GetRowPtr(3)[0], 96);

  ConsoleCapture capture;
  EXPECT_FALSE(device->ReadbackTexture(image, 0, 98, 4, 4, 0, 0)) << "an origin above the target is refused";
  EXPECT_FALSE(device->ReadbackTexture(image, 0, 0, 4, 4, 2, 2)) << "a destination outside the image is refused";
}

TEST_F(MetalDeviceTest, MultisampledTargetIsReadFromItsResolveTexture)
{
  RenderSurfaceHandle color = Color(4, 4, 4);
  Bind(color);
  Draw();
  // Samples of 6 and 8: the pass ends before the read, resolving them to 7.
  std::vector<uint8_t>& samples = AsMetal(color).texture->bytes;
  // Samples of four bytes alternate between 6 and 8, so the four samples of a pixel average to 28
  // / 4 = 7. Filling them after the draw works because the resolve happens when the screenshot
  // ends the pass.
  for (size_t i = 0; i < samples.size(); ++i)
    samples[i] = (i / 4) % 2 ? 8 : 6;
  uint8_t rgba[4 * 4 * 4] = {};
  ASSERT_TRUE(device->CaptureScreenshot(0, 0, 4, 4, rgba));
  EXPECT_EQ(rgba[0], 7);
}

TEST_F(MetalDeviceTest, GrabWithoutAnOpenPassDoesNothing)
{
  RenderSurfaceHandle color = Color(8, 8), destination = Color(8, 8);
  Bind(color);
  // Targets are bound, but without a draw no pass is open, so the grab must record nothing.
  device->GrabIntoRenderTexture(destination, nullptr, 0, 0, 4, 4);
  EXPECT_TRUE(Log().empty());
  Draw();
  device->GrabIntoRenderTexture(destination, nullptr, 0, 0, 4, 4);
  EXPECT_EQ(Log("copyFromTexture").size(), 1u);
}

// A blit grab takes its region as the viewport does: on the back buffer
// (Metal's origin top-left) the bottom four rows of an 8-high target are
// Metal rows 4 to 7; a render texture is drawn flipped, so they are rows 0
// to 3 there.
// A grab between different formats converts the read pixels into the
// destination's own layout, so an 8-bit grab texture holds the same colour.
TEST_F(MetalDeviceTest, GrabIntoAnotherFormatKeepsTheColour)
{
  constexpr int kRenderFormatBGRA32 = 0;
  RenderSurfaceHandle color = Color(4, 4);
  surfaces.push_back(
      device->CreateRenderColorSurface(device->CreateTextureID(), 4, 4, 1, 0, 2, kRenderFormatBGRA32, 0));
  RenderSurfaceHandle destination = surfaces.back();
  ASSERT_EQ(AsMetal(destination).texture->pixelFormat(), mtl::PixelFormatBGRA8Unorm);
  Bind(color);
  Draw();
  std::vector<uint8_t>& source = AsMetal(color).texture->bytes;
  for (size_t pixel = 0; pixel < 16; ++pixel)
    std::copy_n(std::begin({uint8_t(10), uint8_t(20), uint8_t(30), uint8_t(40)}), 4, source.begin() + pixel * 4);
  device->GrabIntoRenderTexture(destination, nullptr, 0, 0, 4, 4);
  const std::vector<uint8_t>& grabbed = AsMetal(destination).texture->bytes;
  ASSERT_EQ(grabbed.size(), 4u * 4 * 4);
  // Red and blue change places because BGRA stores blue first; a copy of the raw bytes would leave
  // 10, 20, 30, 40.
  for (size_t pixel = 0; pixel < 16; ++pixel)
    EXPECT_EQ(std::vector<uint8_t>(grabbed.begin() + pixel * 4, grabbed.begin() + pixel * 4 + 4),
              (std::vector<uint8_t>{30, 20, 10, 40}))
        << "pixel " << pixel;
}

TEST_F(MetalDeviceTest, BlitGrabFlipsItsRegionOnTheBackBufferOnly)
{
  for (const bool backBuffer : {true, false})
  {
    SCOPED_TRACE(backBuffer);
    RenderSurfaceHandle color = Color(8, 8), destination = Color(4, 4);
    color->backBuffer = backBuffer;
    Bind(color);
    Draw();
    std::vector<uint8_t>& source = AsMetal(color).texture->bytes;
    // Row r holds 10 x r, so the grabbed bytes tell which rows were taken: 40 to 70 for Metal rows
    // 4 to 7 of the back buffer, 0 to 30 for rows 0 to 3 of a texture.
    for (int row = 0; row < 8; ++row)
      std::fill_n(source.begin() + row * 8 * 4, 8 * 4, uint8_t(10 * row));
    device->GrabIntoRenderTexture(destination, nullptr, 0, 0, 4, 4);
    const std::vector<uint8_t>& grabbed = AsMetal(destination).texture->bytes;
    EXPECT_EQ(grabbed[0], backBuffer ? 40 : 0);
    // Byte 48 begins the last row: three rows of four pixels at four bytes.
    EXPECT_EQ(grabbed[3 * 4 * 4], backBuffer ? 70 : 30);
  }
}

TEST_F(MetalDeviceTest, DrawsAfterAMidFrameScreenshotGoToANewPassThatLoads)
{
  RenderSurfaceHandle color = Color(8, 8);
  Bind(color);
  const float black[4] = {0, 0, 0, 1};
  device->Clear(1, black, 1.0f, 0);
  Draw();
  uint8_t rgba[4 * 4 * 4];
  // Reading the pixels needs finished work, so the first command buffer is committed here.
  ASSERT_TRUE(device->CaptureScreenshot(0, 0, 4, 4, rgba));
  // The pass that opens now must load, action 1; clearing again would wipe out the first draw.
  Draw();
  ASSERT_EQ(queue->history().size(), 2u) << "the frame continues in a new command buffer";
  EXPECT_TRUE(queue->history()[0]->committed());
  EXPECT_EQ(Log("renderCommandEncoder"),
            (std::vector<std::string>{"renderCommandEncoder color 2 1 ", "renderCommandEncoder color 1 1 "}));
}

}  // namespace
