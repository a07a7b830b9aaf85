// Redundant GL work the device filters, seen in the GL calls it makes.
#include <gtest/gtest.h>

#include <map>

#include "Runtime/Foundation/Strings/FormatString.h"
#include "Runtime/GfxDevice/GLES/Tests/Device/DeviceTestSupport.h"
#include "Runtime/GfxDevice/GLES/Tests/Device/GLCallTrace.h"

namespace {

constexpr int kTexFormatRGBA32 = 4;

// A program reading three built-in matrices.
std::string MatricesSnippet()
{
  // An ES 2 context takes GLSL 1.00 with attribute and gl_FragColor, any other level the ES 3
  // forms. The #version line starts each ES 3 stage's text because GLSL ES lets nothing but
  // comments and white space precede it.
  const bool es2 = GetDeviceTestContext().level == kGfxLevelES2;
  const std::string vertexHead = es2 ? "attribute highp vec4 _glesVertex;\n#define POSITION _glesVertex\n"
                                     : "#version 300 es\nin highp vec4 in_POSITION0;\n#define POSITION in_POSITION0\n";
  const std::string fragment = es2 ? "precision mediump float;\nvoid main() { gl_FragColor = vec4(1.0); }\n"
                                   : "#version 300 es\nprecision mediump float;\nout vec4 color;\n"
                                     "void main() { color = vec4(1.0); }\n";
  // The 1e-9 terms hardly move the vertex but keep all three matrices in use. A compiler may drop
  // a uniform that does not affect the output, and the tests that expect three matrix uploads
  // would then count fewer.
  return std::string(es2 ? "!!GLES" : "!!GLES3") + "\n#ifdef VERTEX\n" + vertexHead +
         "uniform highp mat4 glstate_matrix_mvp;\nuniform highp mat4 glstate_matrix_modelview0;\n"
         "uniform highp mat4 _Object2World;\n"
         "void main() { gl_Position = glstate_matrix_mvp * POSITION + 1e-9 * (glstate_matrix_modelview0 * POSITION"
         " + _Object2World * POSITION); }\n#endif\n#ifdef FRAGMENT\n" + fragment + "#endif\n";
}

class DeviceFiltering : public ::testing::Test
{
protected:
  // The tests share one device, so each starts by invalidating its state and setting the viewport
  // again instead of relying on what the test before it left.
  void SetUp() override
  {
    Device().InvalidateState();
    Device().SetViewport({0, 0, kBackBufferSize, kBackBufferSize});
  }
};

TEST_F(DeviceFiltering, EqualDescriptorsShareOneStateObjectAndResettingItIssuesNothing)
{
  GfxDeviceGLES& device = Device();
  GfxBlendState alpha;
  alpha.srcBlend = 5;  // SrcAlpha
  alpha.dstBlend = 10; // OneMinusSrcAlpha
  DeviceBlendState* first = device.CreateBlendState(alpha);
  EXPECT_EQ(device.CreateBlendState(alpha), first);
  GfxDepthState depth{true, 2};
  EXPECT_EQ(device.CreateDepthState(depth), device.CreateDepthState(depth));

  // Both states are set before the trace starts, so the calls they need are not recorded and the
  // trace sees only the repeat.
  device.SetBlendState(first);
  device.SetDepthState(device.CreateDepthState(depth));
  GLCallTrace trace;
  device.SetBlendState(device.CreateBlendState(alpha));
  device.SetDepthState(device.CreateDepthState(depth));
  // The message after << is evaluated only when the check fails, so front() is never called on an
  // empty list.
  EXPECT_TRUE(trace.Calls().empty()) << trace.Calls().front();

  // Switching blending off and back on: the factors and equations go again.
  device.SetBlendState(device.CreateBlendState(GfxBlendState{}));
  device.SetBlendState(first);
  // 0xbe2 is GL_BLEND. The trace was still empty before the two switches, so one disable belongs
  // to the default state and one enable to the return to alpha.
  EXPECT_EQ(trace.Count("glDisable 0xbe2"), 1);
  EXPECT_EQ(trace.Count("glEnable 0xbe2"), 1);
  EXPECT_EQ(trace.Count("glBlendFuncSeparate"), 1);
  EXPECT_EQ(trace.Count("glBlendEquationSeparate"), 1);

  // Only the depth write flag changes: only glDepthMask.
  trace.Clear();
  device.SetDepthState(device.CreateDepthState(GfxDepthState{false, 2}));
  // Comparing the whole list, not one count, also rules out a repeated glDepthFunc or glEnable.
  EXPECT_EQ(trace.Calls(), std::vector<std::string>{"glDepthMask"});
}

// A state that writes no channel draws as the default state: blending off,
// nothing written.
TEST_F(DeviceFiltering, AStateWritingNoChannelIsTheDefaultState)
{
  GfxDeviceGLES& device = Device();
  GfxBlendState alpha;
  alpha.srcBlend = 5;  // SrcAlpha
  alpha.dstBlend = 10; // OneMinusSrcAlpha
  device.SetBlendState(device.CreateBlendState(alpha));
  // The copy keeps alpha's factors, so only the empty write mask can be what turns blending off.
  GfxBlendState silent = alpha;
  silent.writeMaskAndFlags[0] = 0;
  GLCallTrace trace;
  device.SetBlendState(device.CreateBlendState(silent));
  EXPECT_EQ(trace.Calls(), (std::vector<std::string>{"glColorMask", "glDisable 0xbe2"}));
  trace.Clear();
  device.SetBlendState(device.CreateBlendState(GfxBlendState{{0, 0, 0, 0}}));  // the default itself
  EXPECT_TRUE(trace.Calls().empty());
  // A default-constructed state has the same write mask as alpha, so this turns colour writes on
  // again for whatever draws next.
  device.SetBlendState(device.CreateBlendState(GfxBlendState{}));
}

// A minimum or maximum equation the context cannot do leaves GL's equation
// as it was; the factors still change.
TEST_F(DeviceFiltering, AMinMaxEquationWithoutContextSupportKeepsTheEquation)
{
  GfxDeviceGLES& device = Device();
  GfxBlendState added, minimum;
  // The two states share the source factor but differ in the destination factor, so
  // glBlendFuncSeparate is due in both passes whatever happens to the equation.
  added.srcBlend = minimum.srcBlend = 5;  // SrcAlpha
  added.dstBlend = 10;                    // OneMinusSrcAlpha
  minimum.dstBlend = 1;                   // One
  minimum.blendOp = 3;                    // one of the minimum/maximum equations
  // A reference into the global caps, so the loop changes what the device itself reads. The loop
  // uses only EXPECT checks, which do not leave the test, so the restore after it is reached.
  bool& minMax = GetGpuCaps().hasBlendMinMax;
  const bool reported = minMax;
  for (const bool supported : {false, true})
  {
    minMax = supported;
    // Set before this pass's trace exists: it puts the additive equation back without being
    // counted. The trace ends with the pass, so two are never alive together.
    device.SetBlendState(device.CreateBlendState(added));
    GLCallTrace trace;
    device.SetBlendState(device.CreateBlendState(minimum));
    EXPECT_EQ(trace.Count("glBlendFuncSeparate"), 1) << supported;
    EXPECT_EQ(trace.Count("glBlendEquationSeparate"), supported ? 1 : 0) << supported;
  }
  minMax = reported;
}

TEST_F(DeviceFiltering, UserDepthBiasIsAddedToTheRasterStatesBias)
{
  GfxDeviceGLES& device = Device();
  device.SetUserDepthBias(1.5f, 0.0f);
  GLCallTrace trace;
  device.SetRasterState(device.CreateRasterState(GfxRasterState{2, 2, 0.0f}));
  // Count compares prefixes, so a recorded "glPolygonOffset 0 3.5", the sum of 2 and 1.5, counts
  // here as well as a plain 3.
  EXPECT_EQ(trace.Count("glPolygonOffset 0 3"), 1);
  // The device outlives the test, so the user bias goes back to zero before other tests set their
  // raster states.
  device.SetUserDepthBias(0.0f, 0.0f);
}

TEST_F(DeviceFiltering, OnlyTheMatricesWhoseInputsChangedAreSentBeforeADraw)
{
  GfxDeviceGLES& device = Device();
  TestProgram program(MatricesSnippet());
  ASSERT_TRUE(program.Built());
  TestMesh quad(FullQuad());
  device.BeginFrame();
  program.Apply();
  // The first draw sends the matrices that are still pending, so the traced draws show only what
  // the later changes cause.
  quad.Draw(*program.output.channelBindings);
  const GpuProgramParameters& params = *program.output.params;
  const int mvp = params.GetBuiltinMatrixParam(0).index;
  ASSERT_NE(mvp, -1);

  GLCallTrace trace;
  device.SetProjectionMatrix(Matrix4x4f());
  quad.Draw(*program.output.channelBindings);
  // The projection feeds only the combined matrix, so a single upload is due. The list can equal
  // that one entry because the trace does not hook the draw call itself.
  EXPECT_EQ(trace.Calls(), std::vector<std::string>{FormatString("glUniformMatrix4fv %d", mvp)});

  trace.Clear();
  device.SetWorldMatrix(Matrix4x4f());
  quad.Draw(*program.output.channelBindings);
  EXPECT_EQ(trace.Count("glUniformMatrix4fv"), 3);  // MVP, modelview and object-to-world
  device.EndFrame();
}

// Two frames of the same two objects (two programs, two textures, the same
// states): every program, texture and enable call changes what GL has, and
// no program binary is ever made or read.
TEST_F(DeviceFiltering, TwoFramesOfASceneMakeNoRedundantCalls)
{
  GfxDeviceGLES& device = Device();
  // Both are built from the same source but are separate GL programs, so going from one to the
  // other is a real change.
  TestProgram first(ColorSnippet(), "First"), second(ColorSnippet(), "Second");
  ASSERT_TRUE(first.Built() && second.Built());
  ApiLayerGLES& layer = device.GetApiLayer();
  TextureID textures[2];
  for (TextureID& texture : textures)
  {
    texture = device.CreateTextureID();
    device.RegisterNativeTexture(texture, layer.CreateTexture(2, 1, kTexFormatRGBA32, false, 0, 2, 2, 1, false));
  }
  TestMesh quad(FullQuad());
  GfxBlendState alpha;
  alpha.srcBlend = 5;
  alpha.dstBlend = 10;

  // Started after the programs and textures exist, so the binds made while creating them are not
  // counted.
  GLCallTrace trace;
  for (int frame = 0; frame < 2; ++frame)
  {
    device.BeginFrame();
    int object = 0;
    for (TestProgram* program : {&first, &second})
    {
      device.SetBlendState(device.CreateBlendState(alpha));
      device.SetDepthState(device.CreateDepthState(GfxDepthState{true, 4}));
      device.SetRasterState(device.CreateRasterState(GfxRasterState{}));
      program->Apply();
      const GfxTextureBinding binding{0, -1, textures[object++]};
      device.SetTextures(kShaderStageFragment, 1, &binding);
      quad.Draw(*program->output.channelBindings);
    }
    device.EndFrame();
    device.PresentCurrentFrame();
  }

  std::string program, texture;
  std::map<std::string, bool> enabled;
  int redundant = 0;
  for (const std::string& call : trace.Calls())
  {
    // std::exchange stores the new call and returns the previous one, so an equal result means the
    // same program was set twice running. The texture check works alike; its text holds the name
    // but not the unit.
    if (call.rfind("glUseProgram", 0) == 0)
      redundant += std::exchange(program, call) == call;
    else if (call.rfind("glBindTexture", 0) == 0)
      redundant += std::exchange(texture, call) == call;
    else if (call.rfind("glEnable", 0) == 0)
      redundant += std::exchange(enabled[call.substr(9)], true);
    else if (call.rfind("glDisable", 0) == 0)
      enabled[call.substr(10)] = false;
  }
  // For enables, substr(9) and substr(10) cut off "glEnable " and "glDisable ", leaving the same
  // key, such as "0xbe2", for both. A key not seen before starts as false, so the first enable is
  // not counted as redundant.
  EXPECT_EQ(redundant, 0);
  // Two objects in each of two frames make four switches; the second frame starts with the program
  // the first one did not end on.
  EXPECT_EQ(trace.Count("glUseProgram"), 4);
  EXPECT_EQ(trace.Count("glBindTexture"), 4);
  EXPECT_EQ(trace.Count("glEnable"), 2);  // blending and the depth test, once
  EXPECT_EQ(trace.Count("glProgramBinary") + trace.Count("glGetProgramBinary") + trace.Count("glProgramParameteri"), 0);
  for (TextureID texture : textures)
    device.DeleteTexture(texture);
}

}  // namespace

namespace {

// Asking for the world-view matrix between a world change and the draw does
// not keep the draw from sending the matrices the change made stale.
TEST_F(DeviceFiltering, AWorldViewQueryBeforeTheDrawLeavesItsMatricesDirty)
{
  GfxDeviceGLES& device = Device();
  TestProgram program(MatricesSnippet());
  ASSERT_TRUE(program.Built());
  TestMesh quad(FullQuad());
  device.BeginFrame();
  program.Apply();
  quad.Draw(*program.output.channelBindings);
  Matrix4x4f world;
  world.SetTranslate({0.25f, 0, 0});
  device.SetWorldMatrix(world);
  // Element (0, 3) is the x translation. The query comes after the world change and before the
  // draw, the moment at which a cached product could hide the change.
  EXPECT_EQ(device.GetWorldViewMatrix().Get(0, 3), 0.25f);
  GLCallTrace trace;
  quad.Draw(*program.output.channelBindings);
  EXPECT_EQ(trace.Count("glUniformMatrix4fv"), 3);
  device.SetViewMatrix(Matrix4x4f());
  EXPECT_EQ(device.GetWorldMatrix().Get(0, 3), 0.0f);  // a view change resets the world matrix
  device.EndFrame();
}

TEST_F(DeviceFiltering, ForcedCullModeOverridesTheRasterStateUntilLifted)
{
  GfxDeviceGLES& device = Device();
  device.SetRasterState(device.CreateRasterState(GfxRasterState{2, 0, 0}));
  GLCallTrace trace;
  // Forcing takes effect at once, with no new raster state needed: mode 1 replaces the state's
  // mode 2.
  device.SetForceCullMode(1);
  EXPECT_EQ(trace.Count("glCullFace"), 1);
  device.SetRasterState(device.CreateRasterState(GfxRasterState{2, 0, 0}));
  EXPECT_EQ(trace.Count("glCullFace"), 1);  // still forced: nothing changes
  // -1 lifts the override, and the state's own mode 2 goes to GL right away, which is the second
  // glCullFace.
  device.SetForceCullMode(-1);
  EXPECT_EQ(trace.Count("glCullFace"), 2);
}

TEST_F(DeviceFiltering, TextureUnitsForgetADeletedTexturesName)
{
  GfxDeviceGLES& device = Device();
  ApiLayerGLES& layer = device.GetApiLayer();
  const TextureID first = device.CreateTextureID();
  device.RegisterNativeTexture(first, layer.CreateTexture(2, 1, kTexFormatRGBA32, false, 0, 2, 2, 1, false));
  const GfxTextureBinding binding{0, -1, first};
  device.SetTextures(kShaderStageFragment, 1, &binding);
  // Read before the deletion, since afterwards the same query returns 0.
  const GLuint name = GLuint(device.GetNativeTexturePointer(first));
  device.DeleteTexture(first);
  EXPECT_EQ(device.GetNativeTexturePointer(first), 0);
  // A new texture handed the same GL name is bound again.
  const TextureID second = device.CreateTextureID();
  device.RegisterNativeTexture(second, name);
  GLCallTrace trace;
  const GfxTextureBinding again{0, -1, second};
  device.SetTextures(kShaderStageFragment, 1, &again);
  // Had the unit kept the old name, this bind would look redundant and the count would be 0,
  // leaving the new texture unbound.
  EXPECT_EQ(trace.Count("glBindTexture"), 1);
  device.UnregisterNativeTexture(second);
}

TEST_F(DeviceFiltering, TrilinearFilteringWithoutMipMapsBecomesBilinear)
{
  GfxDeviceGLES& device = Device();
  const TextureID texture = device.CreateTextureID();
  device.SetTextureParams(texture, 2, 2, 0, 1, false, 0, 0.0f);
  GLint filter = 0;
  // The query reads the texture bound to GL_TEXTURE_2D on the active unit, so it relies on
  // SetTextureParams leaving this one bound.
  GLES_CALL(device.GetApiLayer(), glGetTexParameteriv)(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &filter);
  // GL_LINEAR samples the base level only. A filter that uses mip levels would make a texture
  // without them incomplete.
  EXPECT_EQ(filter, GL_LINEAR);
  device.DeleteTexture(texture);
}

}  // namespace
