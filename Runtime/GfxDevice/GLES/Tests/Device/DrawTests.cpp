// Pixels drawn by the device at the process's level: programs, render
// states, clears, targets and multi-range draws.
#include <gtest/gtest.h>

#include "Runtime/Foundation/Testing/ConsoleCapture.h"

#include "Runtime/GfxDevice/GLES/Tests/Device/DeviceTestSupport.h"
#include "Runtime/GfxDevice/ShaderPropertyBlock.h"

namespace {

constexpr float kBlue[4] = {0, 0, 1, 1};
constexpr uint32_t kBluePixel = Rgba(0, 0, 255);
constexpr int kCenter = kBackBufferSize / 2;

class DeviceDraw : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_TRUE(program.Built());
    GfxDeviceGLES& device = Device();
    device.InvalidateState();
    device.BeginFrame();
    device.SetViewport({0, 0, kBackBufferSize, kBackBufferSize});
    device.SetWorldMatrix(Matrix4x4f());
    device.SetViewMatrix(Matrix4x4f());
    device.SetProjectionMatrix(Matrix4x4f());
    device.DisableScissor();
    device.SetBlendState(device.CreateBlendState(GfxBlendState{}));
    device.SetDepthState(device.CreateDepthState(GfxDepthState{false, 8}));
    device.SetRasterState(device.CreateRasterState(GfxRasterState{}));
    device.SetStencilState(device.CreateStencilState(GfxStencilState{}), 0);
    device.Clear(7, kBlue, 1.0f, 0);
  }
  void TearDown() override
  {
    Device().EndFrame();
    Device().PresentCurrentFrame();
  }
  void DrawColored(TestMesh& mesh, float r, float g, float b, float a = 1)
  {
    SetColor(r, g, b, a);
    program.Apply();
    mesh.Draw(*program.output.channelBindings);
  }

  TestProgram program{ColorSnippet()};
};

// A property block overrides what the applied program got for the draws
// after it, until a program is applied again; names the program does not
// read, built-in entries and an entry naming no texture change nothing.
TEST_F(DeviceDraw, APropertyBlockOverridesTheAppliedProgramsValues)
{
  TestMesh left({-1, -1, 0, -1, 1, 0, 0, 1, 0, 0, 1, 0, 0, -1, 0, -1, -1, 0});
  TestMesh right({0, -1, 0, 0, 1, 0, 1, 1, 0, 1, 1, 0, 1, -1, 0, 0, -1, 0});
  SetColor(1, 0, 0, 1);
  program.Apply();
  ShaderPropertyBlock block;
  const float green[4] = {0, 1, 0, 1};
  const float white[4] = {1, 1, 1, 1};
  block.AddVector(Sheet().Name("_Unread"), white);
  block.AddVector(2 | kBuiltinVectorPropertyBit, white);
  block.AddTexture(Sheet().Name("_MainTex"), 0, 2);
  block.AddVector(Sheet().Name("_Color"), green);
  block.AddVector(Sheet().Name("_Color"), white);  // a second entry of a name: the first counts
  Device().SetShaderPropertyBlock(block);
  left.Draw(*program.output.channelBindings);
  program.Apply();
  right.Draw(*program.output.channelBindings);
  EXPECT_EQ(ReadPixel(2, kCenter), Rgba(0, 255, 0));
  EXPECT_EQ(ReadPixel(kBackBufferSize - 3, kCenter), Rgba(255, 0, 0));
}

// A block entry whose shape is not the parameter's is left out: a matrix
// given for a colour would write its first column.
TEST_F(DeviceDraw, APropertyBlockEntryOfAnotherShapeThanTheParameterChangesNothing)
{
  TestMesh quad(FullQuad());
  SetColor(1, 0, 0, 1);
  program.Apply();
  ShaderPropertyBlock block;
  const float greenColumn[16] = {0, 1, 0, 1};
  block.AddMatrix(Sheet().Name("_Color"), greenColumn);
  Device().SetShaderPropertyBlock(block);
  quad.Draw(*program.output.channelBindings);
  EXPECT_EQ(ReadPixel(kCenter, kCenter), Rgba(255, 0, 0));
}

TEST_F(DeviceDraw, ClockwiseTrianglesAreFrontFacesAndCounterClockwiseOnesAreCulled)
{
  TestMesh clockwise({-1, -1, 0, -1, 1, 0, 1, 1, 0});       // upper-left half
  TestMesh counterClockwise({-1, -1, 0, 1, -1, 0, 1, 1, 0}); // lower-right half
  DrawColored(clockwise, 1, 0, 0);
  DrawColored(counterClockwise, 0, 1, 0);
  EXPECT_EQ(ReadPixel(1, kBackBufferSize - 2), Rgba(255, 0, 0));
  EXPECT_EQ(ReadPixel(kBackBufferSize - 2, 1), kBluePixel);
}

TEST_F(DeviceDraw, AdditiveBlendAddsToTheClearColor)
{
  GfxBlendState additive;
  additive.srcBlend = additive.dstBlend = additive.srcBlendAlpha = additive.dstBlendAlpha = 1;  // One, One
  Device().SetBlendState(Device().CreateBlendState(additive));
  TestMesh quad(FullQuad());
  DrawColored(quad, 128 / 255.0f, 64 / 255.0f, 0);
  EXPECT_EQ(ReadPixel(kCenter, kCenter), Rgba(128, 64, 255));
}

TEST_F(DeviceDraw, ColorWriteMaskKeepsMaskedChannels)
{
  GfxBlendState redOnly;
  redOnly.writeMaskAndFlags[0] = 8;
  Device().SetBlendState(Device().CreateBlendState(redOnly));
  TestMesh quad(FullQuad());
  DrawColored(quad, 1, 1, 0);
  EXPECT_EQ(ReadPixel(kCenter, kCenter), Rgba(255, 0, 255));
}

TEST_F(DeviceDraw, DepthTestKeepsTheNearerSurface)
{
  Device().SetDepthState(Device().CreateDepthState(GfxDepthState{true, 4}));  // LessEqual, writes on
  TestMesh nearQuad(FullQuad(-0.5f)), farQuad(FullQuad(0.5f));
  DrawColored(nearQuad, 1, 0, 0);
  DrawColored(farQuad, 0, 1, 0);
  EXPECT_EQ(ReadPixel(kCenter, kCenter), Rgba(255, 0, 0));
}

TEST_F(DeviceDraw, StencilLimitsTheSecondDrawToTheFirstOnesShape)
{
  GfxStencilState write;
  write.stencilEnable = true;
  write.stencilPassOpFront = write.stencilPassOpBack = 2;  // Replace
  Device().SetStencilState(Device().CreateStencilState(write), 1);
  GfxBlendState noColor;
  noColor.writeMaskAndFlags[0] = 0;
  Device().SetBlendState(Device().CreateBlendState(noColor));
  TestMesh upperLeft({-1, -1, 0, -1, 1, 0, 1, 1, 0});
  DrawColored(upperLeft, 1, 1, 1);

  GfxStencilState equal;
  equal.stencilEnable = true;
  equal.stencilFuncFront = equal.stencilFuncBack = 3;  // Equal
  Device().SetStencilState(Device().CreateStencilState(equal), 1);
  Device().SetBlendState(Device().CreateBlendState(GfxBlendState{}));
  TestMesh quad(FullQuad());
  DrawColored(quad, 0, 1, 0);
  EXPECT_EQ(ReadPixel(1, kBackBufferSize - 2), Rgba(0, 255, 0));
  EXPECT_EQ(ReadPixel(kBackBufferSize - 2, 1), kBluePixel);
}

TEST_F(DeviceDraw, ScissorAndViewportLimitTheDraw)
{
  TestMesh quad(FullQuad());
  Device().SetScissorRect({0, 0, 4, 4});
  DrawColored(quad, 1, 0, 0);
  EXPECT_EQ(ReadPixel(1, 1), Rgba(255, 0, 0));
  EXPECT_EQ(ReadPixel(6, 6), kBluePixel);
  Device().DisableScissor();

  Device().SetViewport({8, 0, 8, 16});  // right half
  DrawColored(quad, 0, 1, 0);
  EXPECT_EQ(ReadPixel(12, 12), Rgba(0, 255, 0));
  EXPECT_EQ(ReadPixel(6, 12), kBluePixel);
}

TEST_F(DeviceDraw, EachRangeDrawsFromItsOwnBaseVertex)
{
  // Two triangles stored one after the other; both ranges use indices 0..2.
  TestMesh mesh({-1, -1, 0, -1, 1, 0, 0, 1, 0,   // left
                 0, -1, 0, 0, 1, 0, 1, 1, 0},    // right
                {0, 1, 2});
  DrawBuffersRange left, right;
  left.indexCount = right.indexCount = 3;
  left.vertexCount = right.vertexCount = 3;
  right.baseVertex = 3;
  SetColor(1, 1, 0, 1);
  program.Apply();
  const uint32_t drawCalls = Device().GetFrameStats().GetDrawCalls();
  mesh.Draw(*program.output.channelBindings, {left, right});
  EXPECT_EQ(ReadPixel(1, 12), Rgba(255, 255, 0));
  EXPECT_EQ(ReadPixel(9, 12), Rgba(255, 255, 0));
  EXPECT_EQ(Device().GetFrameStats().GetDrawCalls() - drawCalls, 2u);
}

// The frame figures of one DrawBuffers call: one batch, a draw call per
// range; without a vertex layout nothing is drawn or counted.
TEST_F(DeviceDraw, ARangeListCountsOneBatchAndNoLayoutDrawsNothing)
{
  TestMesh quad(FullQuad());
  SetColor(0, 1, 0, 1);
  program.Apply();
  DrawBuffersRange first, second, third;
  first.vertexCount = second.vertexCount = third.vertexCount = 3;
  second.firstVertex = 3;
  const GfxDeviceStats& stats = Device().GetFrameStats();
  const uint32_t batches = stats.GetDrawBuffersCalls(), drawCalls = stats.GetDrawCalls();
  const uint32_t primitives = stats.GetPrimitives(), vertices = stats.GetVertices();
  quad.Draw(*program.output.channelBindings, {first, second, third});
  EXPECT_EQ(stats.GetDrawBuffersCalls() - batches, 1u);
  EXPECT_EQ(stats.GetDrawCalls() - drawCalls, 3u);
  EXPECT_EQ(stats.GetPrimitives() - primitives, 3u);
  EXPECT_EQ(stats.GetVertices() - vertices, 9u);
  EXPECT_EQ(ReadPixel(kCenter, kCenter), Rgba(0, 255, 0));

  Device().Clear(1, kBlue, 1.0f, 0);
  SetColor(1, 0, 0, 1);
  program.Apply();
  const VertexStreamSource stream{quad.vertices, 12, 0};
  DrawBuffersRange all;
  all.vertexCount = 6;
  Device().DrawBuffers(nullptr, &stream, 1, &all, 1, nullptr, *program.output.channelBindings);
  EXPECT_EQ(stats.GetDrawBuffersCalls() - batches, 1u);
  EXPECT_EQ(stats.GetDrawCalls() - drawCalls, 3u);
  EXPECT_EQ(ReadPixel(kCenter, kCenter), kBluePixel);
}

// After BeginFrame the back buffer's contents do not matter: the first time
// it is bound again it is cleared to opaque black, unless a clear of the
// whole target replaces that.
TEST_F(DeviceDraw, FirstBindOfTheBackBufferInAFrameClearsItToBlack)
{
  GfxDeviceGLES& device = Device();
  device.EndFrame();
  device.BeginFrame();
  TestRenderTexture target(4, 4);
  RenderTargetSetup toTexture, toBackBuffer;
  InitRenderTargetSetup(toTexture, target.surface, nullptr);
  InitRenderTargetSetup(toBackBuffer, device.GetBackBufferColorSurface(), device.GetBackBufferDepthSurface());
  device.SetRenderTargets(toTexture);
  device.Clear(1, kBlue, 1.0f, 0);
  device.SetRenderTargets(toBackBuffer);
  TestMesh upperLeft({-1, -1, 0, -1, 1, 0, 1, 1, 0});
  DrawColored(upperLeft, 1, 0, 0);
  EXPECT_EQ(ReadPixel(1, kBackBufferSize - 2), Rgba(255, 0, 0));
  EXPECT_EQ(ReadPixel(kBackBufferSize - 2, 1), Rgba(0, 0, 0, 255));

  device.EndFrame();
  device.BeginFrame();
  device.SetRenderTargets(toTexture);
  device.Clear(1, kBlue, 1.0f, 0);
  device.SetRenderTargets(toBackBuffer);
  constexpr float kGreen[4] = {0, 1, 0, 1};
  device.Clear(1, kGreen, 1.0f, 0);
  EXPECT_EQ(ReadPixel(kBackBufferSize - 2, 1), Rgba(0, 255, 0));
}

// The back buffer's depth copied into a depth texture, then read through
// the depth test: with the texture as the depth of another target, a probe
// at depth 0.2 passes where the copy holds at least 0.2, one at 0.3 where
// it holds at least 0.3. The texture starts at depth 0, so where nothing
// was copied (no framebuffer blits) neither probe passes.
TEST_F(DeviceDraw, TheBackBufferDepthResolvesIntoADepthTexture)
{
  GfxDeviceGLES& device = Device();
  TestRenderTexture probeColor(kBackBufferSize, kBackBufferSize);
  RenderSurfaceHandle depthTexture = device.CreateRenderDepthSurface(
      device.CreateTextureID(), kBackBufferSize, kBackBufferSize, 1, 2, 2, 0);
  RenderTargetSetup probe;
  InitRenderTargetSetup(probe, probeColor.surface, depthTexture);
  TestMesh leftHalf({-1, -1, -0.5f, -1, 1, -0.5f, 0, 1, -0.5f, 0, 1, -0.5f, 0, -1, -0.5f, -1, -1, -0.5f});
  TestMesh probeAt02(FullQuad(-0.6f)), probeAt03(FullQuad(-0.4f));
  const bool copies = GetGpuCaps().gl.hasFramebufferBlit;
  constexpr uint32_t kNone = Rgba(0, 0, 0), kRed = Rgba(255, 0, 0), kGreen = Rgba(0, 255, 0);
  const struct
  {
    const char* name;
    bool drawLeftHalf;  // at depth 0.25; the rest stays cleared at 1
    uint32_t left, right;
  } cases[] = {
      {"cleared", false, copies ? kRed : kNone, copies ? kRed : kNone},
      {"drawn", true, copies ? kGreen : kNone, copies ? kRed : kNone},
  };
  constexpr float kBlack[4] = {0, 0, 0, 1};
  for (const auto& c : cases)
  {
    device.SetRenderTargets(probe);
    device.Clear(2, kBlack, 0.0f, 0);
    device.SetRenderTargets(BackBufferSetup());
    device.Clear(7, kBlue, 1.0f, 0);
    device.SetDepthState(device.CreateDepthState(GfxDepthState{true, 4}));  // LessEqual, writes on
    if (c.drawLeftHalf)
      DrawColored(leftHalf, 1, 1, 1);
    device.ResolveDepthIntoTexture(nullptr, depthTexture);
    device.ResolveDepthIntoTexture(nullptr, nullptr);  // a surface that failed to be created: nothing

    device.SetRenderTargets(probe);
    device.Clear(1, kBlack, 1.0f, 0);
    device.SetDepthState(device.CreateDepthState(GfxDepthState{false, 4}));  // LessEqual, no writes
    DrawColored(probeAt02, 0, 1, 0);
    DrawColored(probeAt03, 1, 0, 0);
    EXPECT_EQ(ReadPixel(2, kCenter), c.left) << c.name;
    EXPECT_EQ(ReadPixel(kBackBufferSize - 3, kCenter), c.right) << c.name;
  }
  device.SetRenderTargets(BackBufferSetup());
  device.DestroyRenderSurface(depthTexture);
}

}  // namespace

namespace {

class DeviceInputs : public DeviceDraw
{
protected:
  // Position from input 0 (attribute 0), colour from input 2 (attribute 2).
  static std::string PositionAndColourSnippet()
  {
    return GetDeviceTestContext().level == kGfxLevelES2
               ? "!!GLES\n#ifdef VERTEX\nattribute highp vec4 _glesVertex;\nattribute lowp vec4 _glesColor;\n"
                 "varying lowp vec4 c;\nvoid main() { gl_Position = _glesVertex; c = _glesColor; }\n#endif\n"
                 "#ifdef FRAGMENT\nvarying lowp vec4 c;\nvoid main() { gl_FragColor = c; }\n#endif\n"
               : "!!GLES3\n#ifdef VERTEX\n#version 300 es\nin highp vec4 in_POSITION0;\nin lowp vec4 in_COLOR0;\n"
                 "out lowp vec4 c;\nvoid main() { gl_Position = in_POSITION0; c = in_COLOR0; }\n#endif\n"
                 "#ifdef FRAGMENT\n#version 300 es\nin lowp vec4 c;\nout lowp vec4 color;\n"
                 "void main() { color = c; }\n#endif\n";
  }
};

// A channel whose stream is the stream count reads the device's default
// vertex buffer (colour: all ones); program input 3 names no attribute, and
// an input past the last attribute is left out.
TEST_F(DeviceInputs, ChannelsOfTheStreamCountReadTheDefaultVertexBuffer)
{
  TestProgram colored(PositionAndColourSnippet());
  ASSERT_TRUE(colored.Built());
  TestMesh quad(FullQuad());
  ChannelInfo channels[kVertexChannelCount] = {};
  channels[0] = {0, 0, 0, 3};
  channels[2] = {1, 0, 2, 4};  // Color from stream 1, the stream count: the default buffer
  VertexDeclaration* declaration = Device().GetVertexDeclaration(channels);
  colored.Apply();
  VertexChannelBindings bindings = *colored.output.channelBindings;
  bindings.Add(0, 3);  // input 3, a placeholder, fed by a present channel
  const VertexStreamSource stream{quad.vertices, 12, 0};
  DrawBuffersRange range;
  range.vertexCount = 6;
  ConsoleCapture console;
  Device().DrawBuffers(nullptr, &stream, 1, &range, 1, declaration, bindings);
  EXPECT_EQ(ReadPixel(kCenter, kCenter), Rgba(255, 255, 255));
  EXPECT_EQ(console.Text(), "Warning: unspecified texcoord bound\n");

  // Input 23 would be attribute 11, one past the last: reported and left
  // out, and the draw goes on.
  ASSERT_EQ(GetGpuCaps().gl.maxVertexAttribs, 11);
  bindings.Add(0, 23);
  Device().Clear(1, kBlue, 1.0f, 0);
  Device().DrawBuffers(nullptr, &stream, 1, &range, 1, declaration, bindings);
  EXPECT_EQ(ReadPixel(kCenter, kCenter), Rgba(255, 255, 255));
  EXPECT_EQ(console.Text(), "Warning: unspecified texcoord bound\nWarning: unspecified texcoord bound\n"
                            "Warning: Exceeds maximum vertex attributes.\n");
}

// A draw turns off the attributes it does not feed, except attribute 0.
TEST_F(DeviceInputs, AttributeZeroStaysEnabledWhenADrawLeavesItUnfed)
{
  TestProgram colored(PositionAndColourSnippet());
  ASSERT_TRUE(colored.Built());
  TestMesh quad(FullQuad());
  ChannelInfo channels[kVertexChannelCount] = {};
  channels[0] = {0, 0, 0, 3};
  channels[2] = {0, 0, 0, 3};  // the positions again, as colours
  VertexDeclaration* declaration = Device().GetVertexDeclaration(channels);
  colored.Apply();
  const VertexStreamSource stream{quad.vertices, 12, 0};
  DrawBuffersRange range;
  range.vertexCount = 6;
  ApiLayerGLES& layer = Device().GetApiLayer();
  auto enabled = [&](GLuint attribute) {
    GLint value = -1;
    GLES_CALL(layer, glGetVertexAttribiv)(attribute, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &value);
    return value;
  };
  struct Case
  {
    int input;  // the one input the draw feeds
    GLint attribute0, attribute2;
  };
  for (const Case& c : {Case{0, 1, 0}, Case{2, 1, 1}, Case{0, 1, 0}})
  {
    VertexChannelBindings bindings;
    bindings.Add(c.input, c.input);
    Device().DrawBuffers(nullptr, &stream, 1, &range, 1, declaration, bindings);
    EXPECT_EQ(enabled(0), c.attribute0) << c.input;
    EXPECT_EQ(enabled(2), c.attribute2) << c.input;
  }
}

}  // namespace

namespace {

// Values and the built-in MVP inside a uniform block go through the
// device's constant buffers.
TEST_F(DeviceDraw, UniformBlockValuesReachTheDraw)
{
  if (!GetGpuCaps().gl.hasUniformBuffers)
    GTEST_SKIP() << "no uniform blocks at this level";
  TestProgram blocks("!!GLES3\n#ifdef VERTEX\n#version 300 es\nlayout(std140) uniform PerDraw {\n"
                     "  highp mat4 glstate_matrix_mvp;\n  lowp vec4 _Color;\n};\nin highp vec4 in_POSITION0;\n"
                     "void main() { gl_Position = glstate_matrix_mvp * in_POSITION0; }\n#endif\n"
                     "#ifdef FRAGMENT\n#version 300 es\nlayout(std140) uniform PerDraw {\n"
                     "  highp mat4 glstate_matrix_mvp;\n  lowp vec4 _Color;\n};\nout lowp vec4 color;\n"
                     "void main() { color = _Color; }\n#endif\n");
  ASSERT_TRUE(blocks.Built());
  const GpuProgramParameters& params = *blocks.output.params;
  ASSERT_EQ(params.GetConstantBuffers().size(), 1u);
  EXPECT_EQ(params.GetBuiltinMatrixParam(0).constantBuffer, 1);  // the first buffer of the list
  Matrix4x4f world;
  world.SetScale({0.5f, 0.5f, 1});
  Device().SetWorldMatrix(world);
  TestMesh quad(FullQuad());
  SetColor(0, 1, 1, 1);
  blocks.Apply();
  quad.Draw(*blocks.output.channelBindings);
  EXPECT_EQ(ReadPixel(kCenter, kCenter), Rgba(0, 255, 255));
  EXPECT_EQ(ReadPixel(1, 1), kBluePixel);  // the world matrix halved the quad
}

}  // namespace
