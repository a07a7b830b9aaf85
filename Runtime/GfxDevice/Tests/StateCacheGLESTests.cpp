// The GL state cache, counted by an entry table whose slots record their calls.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "Runtime/Foundation/Strings/FormatString.h"
#include "Runtime/Foundation/Testing/ConsoleCapture.h"
#include "Runtime/GfxDevice/GLES/ApiLayerGLES.h"
#include "Runtime/GfxDevice/GLES/DiagnosticsGLES.h"
#include "Runtime/GfxDevice/GLES/TranslationTablesGLES.h"

namespace {

// The recording functions are plain function pointers and cannot carry a reference to a fixture,
// so the log is global. SetUp clears it for each test.
std::vector<std::string> g_Calls;
void Record(const std::string& call) { g_Calls.push_back(call); }

// Counts the calls that start with the prefix, because rfind with position 0 can match only at the
// beginning. A short prefix also catches longer names: "glClear" would count "glClearColor" as
// well.
int Count(const std::string& prefix)
{
  int count = 0;
  for (const std::string& call : g_Calls)
    count += call.rfind(prefix, 0) == 0;
  return count;
}

// The slots are untyped pointers. The unary plus turns each captureless lambda into a function
// pointer, which can then be cast to void*. The parameter lists must match the GL functions, since
// the layer calls through these slots with the real signatures.
void FillRecordingEntries(GLEntryPoints& gl)
{
  gl.glEnable = (void*)+[](GLenum cap) { Record(FormatString("glEnable %#x", cap)); };
  gl.glDisable = (void*)+[](GLenum cap) { Record(FormatString("glDisable %#x", cap)); };
  gl.glDepthFunc = (void*)+[](GLenum) { Record("glDepthFunc"); };
  gl.glDepthMask = (void*)+[](GLboolean) { Record("glDepthMask"); };
  gl.glColorMask = (void*)+[](GLboolean, GLboolean, GLboolean, GLboolean) { Record("glColorMask"); };
  gl.glBlendFuncSeparate = (void*)+[](GLenum, GLenum, GLenum, GLenum) { Record("glBlendFuncSeparate"); };
  gl.glBlendEquationSeparate = (void*)+[](GLenum, GLenum) { Record("glBlendEquationSeparate"); };
  gl.glStencilFuncSeparate = (void*)+[](GLenum, GLenum, GLint, GLuint) { Record("glStencilFuncSeparate"); };
  gl.glStencilOpSeparate = (void*)+[](GLenum, GLenum, GLenum, GLenum) { Record("glStencilOpSeparate"); };
  gl.glStencilMask = (void*)+[](GLuint) { Record("glStencilMask"); };
  gl.glCullFace = (void*)+[](GLenum) { Record("glCullFace"); };
  gl.glFrontFace = (void*)+[](GLenum) { Record("glFrontFace"); };
  gl.glBindBuffer = (void*)+[](GLenum, GLuint) { Record("glBindBuffer"); };
  gl.glBindBufferBase = (void*)+[](GLenum, GLuint, GLuint) { Record("glBindBufferBase"); };
  gl.glUseProgram = (void*)+[](GLuint program) { Record(FormatString("glUseProgram %u", program)); };
  // Logged as a unit index counted from 0, not as the GL enum.
  gl.glActiveTexture = (void*)+[](GLenum unit) { Record(FormatString("glActiveTexture %u", unit - GL_TEXTURE0)); };
  gl.glBindTexture = (void*)+[](GLenum, GLuint name) { Record(FormatString("glBindTexture %u", name)); };
  gl.glPixelStorei = (void*)+[](GLenum, GLint) { Record("glPixelStorei"); };
  gl.glGetIntegerv = (void*)+[](GLenum, GLint* value) { *value = 0; };
  gl.glDisableVertexAttribArray = (void*)+[](GLuint) { Record("glDisableVertexAttribArray"); };
  gl.glBindFramebuffer = (void*)+[](GLenum target, GLuint name) {
    Record(FormatString("glBindFramebuffer %#x %u", target, name));
  };
  gl.glDrawArrays = (void*)+[](GLenum mode, GLint, GLsizei) { Record(FormatString("glDrawArrays %#x", mode)); };
  // The trailing space ends the name, so that counting or comparing this call cannot confuse it
  // with the instanced and base vertex variants.
  gl.glDrawElements = (void*)+[](GLenum, GLsizei, GLenum, const void*) { Record("glDrawElements "); };
  gl.glDrawElementsInstanced = (void*)+[](GLenum, GLsizei, GLenum, const void*, GLsizei) {
    Record("glDrawElementsInstanced ");
  };
  gl.glDrawElementsBaseVertex = (void*)+[](GLenum, GLsizei, GLenum, const void*, GLint) {
    Record("glDrawElementsBaseVertex");
  };
  gl.glDrawElementsInstancedBaseVertex = (void*)+[](GLenum, GLsizei, GLenum, const void*, GLsizei, GLint) {
    Record("glDrawElementsInstancedBaseVertex");
  };
  gl.glClearColor = (void*)+[](GLfloat, GLfloat, GLfloat, GLfloat) { Record("glClearColor"); };
  // Both depth entries record the same name, so the tests do not depend on which of the two the
  // layer calls.
  gl.glClearDepthf = (void*)+[](GLfloat) { Record("glClearDepth"); };
  gl.glClearDepth = (void*)+[](double) { Record("glClearDepth"); };
  gl.glClearStencil = (void*)+[](GLint) { Record("glClearStencil"); };
  gl.glClear = (void*)+[](GLbitfield) { Record("glClear"); };
  gl.glViewport = (void*)+[](GLint, GLint, GLsizei, GLsizei) { Record("glViewport"); };
  // Each created renderbuffer gets the name 9.
  gl.glGenRenderbuffers = (void*)+[](GLsizei, GLuint* names) { *names = 9; };
  gl.glRenderbufferStorage = (void*)+[](GLenum, GLenum, GLsizei, GLsizei) {};
  gl.glBindRenderbuffer = (void*)+[](GLenum, GLuint name) { Record(FormatString("glBindRenderbuffer %u", name)); };
  // Zero for every query means a failed status and an empty log, which is how the failure test
  // gets its failures without a driver.
  gl.glGetShaderiv = (void*)+[](GLuint, GLenum, GLint* value) { *value = 0; };
  gl.glGetProgramiv = (void*)+[](GLuint, GLenum, GLint* value) { *value = 0; };
  gl.glDeleteShader = (void*)+[](GLuint) { Record("glDeleteShader"); };
  gl.glDeleteProgram = (void*)+[](GLuint) { Record("glDeleteProgram"); };
}

class StateCacheGLESTest : public ::testing::Test
{
protected:
  // The capabilities are set before the translation tables are computed from them. The entries are
  // filled before ResetState, so whatever the reset sends goes to the recording functions, and the
  // log is cleared last so that a test counts its own calls only.
  void SetUp() override
  {
    GpuCaps& caps = GetGpuCaps();
    caps.gl.hasBaseVertexDraw = true;
    caps.hasInstancing = true;
    layer.SetLevel(kGfxLevelES3);
    ComputeTranslationTablesGLES(*layer.translation, caps, kGfxLevelES3);
    FillRecordingEntries(layer.gl);
    layer.ResetState();
    g_Calls.clear();
  }
  void TearDown() override
  {
    // The capabilities outlive the fixture, so the two flags are cleared for the tests that
    // follow.
    GpuCaps& caps = GetGpuCaps();
    caps.gl.hasBaseVertexDraw = false;
    caps.hasInstancing = false;
  }

  ApiLayerGLES layer;
};

TEST_F(StateCacheGLESTest, EnableTwiceCallsGLOnce)
{
  layer.Enable(kGLCapScissorTest);
  layer.Enable(kGLCapScissorTest);
  // Compares the complete log, so an extra call of another kind would fail as well.
  EXPECT_EQ(g_Calls, (std::vector<std::string>{FormatString("glEnable %#x", GL_SCISSOR_TEST)}));
  layer.Disable(kGLCapScissorTest);
  layer.Disable(kGLCapScissorTest);
  EXPECT_EQ(Count("glDisable"), 1);
}

TEST_F(StateCacheGLESTest, FramebufferWithoutSeparateReadDrawFillsBothSlots)
{
  // Target 0 is bound through GL_FRAMEBUFFER, which sets the read and the draw binding in one
  // call. The cache has to note framebuffer 5 in both slots; the bind to target 1 then returns
  // false and sends nothing.
  EXPECT_TRUE(layer.BindFramebuffer(0, 5));
  EXPECT_EQ(layer.GetBoundFramebuffer(1), 5u);
  EXPECT_FALSE(layer.BindFramebuffer(1, 5));
  EXPECT_EQ(g_Calls, (std::vector<std::string>{FormatString("glBindFramebuffer %#x 5", GL_FRAMEBUFFER)}));
}

TEST_F(StateCacheGLESTest, BaseVertexEntryOnlyForNonZeroBaseVertex)
{
  struct Case { int baseVertex; int instances; const char* call; };
  // Two choices give four entry points: a base vertex other than 0, and more than one instance.
  // With a base vertex of 0 the plain entries are used even though base vertex drawing is
  // available.
  const Case cases[] = {{0, 1, "glDrawElements "},
                        {0, 4, "glDrawElementsInstanced "},
                        {7, 1, "glDrawElementsBaseVertex"},
                        {7, 4, "glDrawElementsInstancedBaseVertex"}};
  for (const Case& c : cases)
  {
    g_Calls.clear();
    layer.DrawElements(kPrimitiveTriangles, 0, 6, c.baseVertex, c.instances);
    EXPECT_EQ(g_Calls, (std::vector<std::string>{c.call})) << c.baseVertex << " " << c.instances;
  }
}

TEST_F(StateCacheGLESTest, FirstBindTextureAfterResetReachesGL)
{
  // Texture 0 must reach GL here although it means no texture: after a reset the cache may not
  // assume what is bound. Units 0 and 3 are tracked separately, which gives two binds.
  layer.BindTextureOnUnit(0, 0, 2);
  layer.BindTextureOnUnit(3, 0, 2);
  EXPECT_EQ(Count("glBindTexture 0"), 2);
  g_Calls.clear();
  // The repeated bind sends nothing at all, not even a change of the active unit.
  layer.BindTextureOnUnit(3, 0, 2);
  EXPECT_TRUE(g_Calls.empty());
}

TEST_F(StateCacheGLESTest, PatchesFlagFollowsTheProgram)
{
  // While the program is marked as using patches, a triangle draw is sent as GL_PATCHES.
  layer.UseProgram(9, true);
  layer.DrawArrays(kPrimitiveTriangles, 0, 3, 1);
  // Program 9 is already current, so this call does not reach GL and its flag is not taken over
  // either. The second draw therefore still uses GL_PATCHES, which makes two.
  layer.UseProgram(9, false);
  layer.DrawArrays(kPrimitiveTriangles, 0, 3, 1);
  EXPECT_EQ(Count(FormatString("glDrawArrays %#x", GL_PATCHES)), 2);
  EXPECT_EQ(Count("glUseProgram"), 1);
}

TEST_F(StateCacheGLESTest, FailuresWithoutLogsAreReportedAndDeleted)
{
  ConsoleCapture capture;
  GLuint shader = 4, program = 9;
  // Makes the program current, so that its deletion below has to clear the cached program as well.
  layer.UseProgram(program, false);
  EXPECT_FALSE(CheckShaderCompileGLES(layer, shader));
  EXPECT_FALSE(CheckProgramLinkGLES(layer, program));
  // Both checks take the name by reference and set it to none after deleting the object, so the
  // caller is not left with a dead name.
  EXPECT_EQ(shader, kGLNameNone);
  EXPECT_EQ(program, kGLNameNone);
  const std::string text = capture.Text();
  EXPECT_NE(text.find("GLSL compilation failed, no infolog provided"), std::string::npos);
  EXPECT_NE(text.find("-------- GLSL link failed, no info log provided."), std::string::npos);
  EXPECT_EQ(text.find("Shader compilation failed"), std::string::npos);
  // The failed program was current: the next UseProgram reaches GL again.
  g_Calls.clear();
  // GL may hand out a deleted name again. If the cache still held 9, a new program with that name
  // would never be made current.
  layer.UseProgram(9, false);
  EXPECT_EQ(Count("glUseProgram 9"), 1);
}

// What a compile check prints: nothing for a shader that compiled, and only
// the error header and the driver's log when its source cannot be read back.
TEST_F(StateCacheGLESTest, CompileChecksPrintOnlyWhatTheDriverGives)
{
  // Static, because a lambda without captures can still reach it.
  static GLint s_CompileStatus;
  // The log length of 5 is the four letters of "oops" and the terminating zero. Any other query
  // yields 0, including the one for the length of the source.
  layer.gl.glGetShaderiv = (void*)+[](GLuint, GLenum name, GLint* value) {
    *value = name == GL_COMPILE_STATUS ? s_CompileStatus : name == GL_INFO_LOG_LENGTH ? 5 : 0;
  };
  layer.gl.glGetShaderInfoLog = (void*)+[](GLuint, GLsizei size, GLsizei*, GLchar* log) {
    std::snprintf(log, size_t(size), "%s", "oops");
  };
  const struct { GLint status; bool compiled; const char* printed; } cases[] = {
      {1, true, ""},
      {0, false, "-------- GLSL error:\n\noops"},
  };
  for (const auto& c : cases)
  {
    s_CompileStatus = c.status;
    ConsoleCapture capture;
    GLuint shader = 4;
    EXPECT_EQ(CheckShaderCompileGLES(layer, shader), c.compiled);
    // Trailing newlines are cut before comparing. With empty output find_last_not_of returns npos,
    // npos + 1 wraps to 0, and the result is the empty string expected for a shader that compiled.
    EXPECT_EQ(capture.Text().substr(0, capture.Text().find_last_not_of('\n') + 1), c.printed);
    // A shader that compiled keeps its name; a failed one is reset to none.
    EXPECT_EQ(shader, c.compiled ? 4u : kGLNameNone);
  }
}

}  // namespace

namespace {

TEST_F(StateCacheGLESTest, CullModeAndStencilAreCached)
{
  layer.SetCullMode(2);  // already set by the reset
  EXPECT_TRUE(g_Calls.empty());
  layer.SetCullMode(0);
  EXPECT_EQ(g_Calls, (std::vector<std::string>{FormatString("glDisable %#x", GL_CULL_FACE)}));

  // Set before the stencil state is built and used, so the separate calls for the two faces are
  // taken.
  GetGpuCaps().hasTwoSidedStencil = true;
  GfxStencilState descriptor;
  descriptor.stencilEnable = true;
  const DeviceStencilStateGLES stencil = MakeStencilStateGLES(descriptor);
  g_Calls.clear();
  layer.SetStencilState(&stencil, 3);
  layer.SetStencilState(&stencil, 3);
  // One call for each face from the first SetStencilState; the identical second one adds none.
  EXPECT_EQ(Count("glStencilFuncSeparate"), 2);
  EXPECT_EQ(Count("glStencilMask"), 1);
  // The same state with another reference value counts as a change, and the whole state is sent
  // again, including the mask.
  layer.SetStencilState(&stencil, 4);
  EXPECT_EQ(Count("glStencilMask"), 2);
  GetGpuCaps().hasTwoSidedStencil = false;
}

// Turning culling back on with the face GL still holds only enables it.
TEST_F(StateCacheGLESTest, CullFaceIsSentOnlyWhenTheFaceChanges)
{
  struct Step { int mode; std::vector<std::string> calls; };
  const std::string enable = FormatString("glEnable %#x", GL_CULL_FACE);
  const std::string disable = FormatString("glDisable %#x", GL_CULL_FACE);
  // Each step starts from the state the previous one left, so the order matters. After the reset
  // GL holds the face of mode 2, so 0 then 2 only disables and enables. Mode 1 then changes the
  // face while culling stays on. Going to 0 and back to 1 needs no glCullFace, because GL kept
  // that face while culling was off.
  const Step steps[] = {{0, {disable}}, {2, {enable}}, {1, {"glCullFace"}}, {0, {disable}},
                        {1, {enable}},  {2, {"glCullFace"}}};
  for (const Step& step : steps)
  {
    g_Calls.clear();
    layer.SetCullMode(step.mode);
    EXPECT_EQ(g_Calls, step.calls) << "mode " << step.mode;
  }
}

// Clear values, the viewport and the renderbuffer binding reach GL when
// they change, and again after a reset.
TEST_F(StateCacheGLESTest, ClearValuesViewportAndRenderbufferAreCached)
{
  const float grey[4] = {0.5f, 0.5f, 0.5f, 1.0f}, black[4] = {0, 0, 0, 1};
  const GLbitfield all = GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT;
  // The first clear sends all three values, the second none, and the third only the new colour.
  // Its depth of 0.5 and stencil of 1 are not sent because the mask leaves those buffers out, so
  // their counts stay at 1.
  layer.Clear(all, grey, 1.0f, 0);
  layer.Clear(all, grey, 1.0f, 0);
  layer.Clear(GL_COLOR_BUFFER_BIT, black, 0.5f, 1);  // only the colour is cleared: only its value goes
  EXPECT_EQ(Count("glClearColor"), 2);
  EXPECT_EQ(Count("glClearDepth"), 1);
  EXPECT_EQ(Count("glClearStencil"), 1);
  // An exact match is needed: Count with this name would also include the calls that set the clear
  // values.
  EXPECT_EQ(std::count(g_Calls.begin(), g_Calls.end(), "glClear"), 3);

  layer.SetViewport(0, 0, 16, 16);
  layer.SetViewport(0, 0, 16, 16);
  // One changed component is enough to send the viewport again.
  layer.SetViewport(0, 0, 8, 16);
  EXPECT_EQ(Count("glViewport"), 2);

  layer.BindRenderbuffer(5);
  layer.BindRenderbuffer(5);
  EXPECT_EQ(Count("glBindRenderbuffer 5"), 1);
  // Creating a renderbuffer changes the binding behind renderbuffer 5, and the cache has to
  // follow. Binding 0 afterwards is therefore redundant and sends nothing, while binding the new
  // one does.
  const GLuint made = layer.CreateRenderbuffer(1, GL_RGBA8, 4, 4);  // leaves renderbuffer 0 bound
  g_Calls.clear();
  layer.BindRenderbuffer(0);
  layer.BindRenderbuffer(made);
  EXPECT_EQ(g_Calls, std::vector<std::string>{FormatString("glBindRenderbuffer %u", made)});

  // The colour, viewport and renderbuffer used below are the ones sent last before this reset.
  // Without it they would be skipped as unchanged.
  layer.ResetState();
  g_Calls.clear();
  layer.Clear(all, black, 0.5f, 1);
  layer.SetViewport(0, 0, 8, 16);
  layer.BindRenderbuffer(made);
  EXPECT_EQ(g_Calls, (std::vector<std::string>{"glClearColor", "glClearDepth", "glClearStencil", "glClear",
                                               "glViewport", FormatString("glBindRenderbuffer %u", made)}));
}

TEST(DebugOutputGLES, MessagesNameSourceTypeAndSeverity)
{
  ConsoleCapture capture;
  // Calls the callback directly, as a driver would. The length argument is 0, yet the full message
  // text is printed.
  GLDebugMessageCallback(GL_DEBUG_SOURCE_SHADER_COMPILER, GL_DEBUG_TYPE_PERFORMANCE, 7, GL_DEBUG_SEVERITY_MEDIUM, 0,
                         "slow path", nullptr);
  // Values the callback does not know become empty words, and the message with its ID is still
  // printed.
  GLDebugMessageCallback(0x1234, 0x1234, 8, 0x1234, 0, "odd", nullptr);
  EXPECT_EQ(capture.Text(), "OPENGL DEBUG: Shader Compiler: performance(medium) 7: slow path (:0, )\n"
                            "OPENGL DEBUG: : () 8: odd (:0, )\n");
}

}  // namespace
