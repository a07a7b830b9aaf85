// The GL state trace the frame checks rely on, over raw calls of the device's
// layer, and the state the device's framebuffers keep between bindings.
#include <gtest/gtest.h>

#include "Runtime/GfxDevice/GLES/GlslGpuProgramGLES.h"
#include "Runtime/GfxDevice/GLES/Tests/Device/DeviceTestSupport.h"
#include "Runtime/GfxDevice/GLES/Tests/Trace/GLStateTrace.h"

namespace {

constexpr float kRed[4] = {1, 0, 0, 1};

#define GL(function) GLES_CALL(layer, function)

// Each step is a raw call; the trace reports exactly the steps that set
// what GL already held, and learns what it did not know.
TEST(GLStateTraceOnDevice, ReportsTheCallsThatChangeNothing)
{
  ApiLayerGLES& layer = Device().GetApiLayer();
  Device().InvalidateState();
  GLuint textures[2];
  GL(glGenTextures)(2, textures);
  const float value[4] = {1, 2, 3, 4}, other[4] = {4, 3, 2, 1};
  TestProgram program(ColorSnippet());
  ASSERT_TRUE(program.Built());
  const GLuint name = static_cast<GlslGpuProgramGLES*>(program.program)->GetGLName();
  const GLint location = GL(glGetUniformLocation)(name, "_Color");
  ASSERT_NE(location, -1);

  GLStateTrace trace(layer);
  GL(glEnable)(GL_SCISSOR_TEST);                  // #0 unknown before: learnt
  GL(glEnable)(GL_SCISSOR_TEST);                  // #1 reported
  GL(glDisable)(GL_SCISSOR_TEST);                 // #2
  GL(glActiveTexture)(GL_TEXTURE0);               // #3
  GL(glBindTexture)(GL_TEXTURE_2D, textures[0]);  // #4
  GL(glActiveTexture)(GL_TEXTURE1);               // #5
  GL(glBindTexture)(GL_TEXTURE_2D, textures[0]);  // #6 another unit
  GL(glActiveTexture)(GL_TEXTURE0);               // #7
  GL(glBindTexture)(GL_TEXTURE_2D, textures[0]);  // #8 reported
  GL(glDeleteTextures)(1, &textures[0]);          // #9 unbinds it
  GL(glBindTexture)(GL_TEXTURE_2D, 0);            // #10 what the delete left: not known to the trace, learnt
  GL(glUseProgram)(name);                         // #11
  GL(glUniform4fv)(location, 1, value);           // #12
  GL(glUniform4fv)(location, 1, other);           // #13
  GL(glUniform4fv)(location, 1, other);           // #14 reported
  GL(glViewport)(0, 0, 8, 8);                     // #15
  GL(glViewport)(0, 0, 8, 4);                     // #16
  GL(glViewport)(0, 0, 8, 4);                     // #17 reported
  EXPECT_EQ(trace.CallsThatChangeNothing(),
            (std::vector<std::string>{"#1 glEnable 0xc11", "#8 glBindTexture 0xde1 " + std::to_string(textures[0]),
                                      "#14 " + GLStateTrace::Describe(trace.Calls()[14]),
                                      "#17 glViewport 0 0 8 4"}));
  EXPECT_EQ(trace.Count("glUniform4fv"), 3);
  GL(glDeleteTextures)(1, &textures[1]);
  Device().InvalidateState();
}

// A framebuffer keeps its draw buffers while it lives: binding it again
// sends them only once, however often the targets change.
TEST(DeviceTargetsDrawBuffers, AreSentOncePerFramebuffer)
{
  if (!GetGpuCaps().gl.hasDrawBuffers)
    GTEST_SKIP() << "no draw buffers at this level";
  GfxDeviceGLES& device = Device();
  device.BeginFrame();
  TestRenderTexture first(4, 4), second(4, 4);
  RenderTargetSetup toFirst, toSecond;
  InitRenderTargetSetup(toFirst, first.surface, nullptr);
  InitRenderTargetSetup(toSecond, second.surface, nullptr);
  GLStateTrace trace(device.GetApiLayer());
  for (int pass = 0; pass < 3; ++pass)
    for (const RenderTargetSetup* setup : {&toFirst, &toSecond})
    {
      device.SetRenderTargets(*setup);
      device.Clear(1, kRed, 1.0f, 0);
    }
  EXPECT_GE(trace.Count("glBindFramebuffer"), 6);  // six switches, and the two makings
  EXPECT_EQ(trace.Count("glDrawBuffers"), 2);
  EXPECT_EQ(trace.Count("glClearColor"), 1);
  EXPECT_EQ(trace.CallsThatChangeNothing(), std::vector<std::string>{});
  device.SetRenderTargets(BackBufferSetup());
  device.EndFrame();
}

}  // namespace
