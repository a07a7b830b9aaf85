// Diagnostics, translation tables and object operations on a Mesa context.
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Foundation/Testing/ConsoleCapture.h"
#include "Runtime/GfxDevice/GLES/DiagnosticsGLES.h"
#include "Runtime/GfxDevice/GLES/TranslationTablesGLES.h"
#include "Runtime/GfxDevice/GLES/Tests/MesaContext.h"

namespace {

constexpr int kDimension2D = 2;
constexpr int kTexFormatRGBA = 4;

// The context is started once per process, so all tests share this layer along with its cached
// bindings. A test that leaves something bound passes that state on to the next.
ApiLayerGLES& Layer() { return *GetMesaTestContext().layer; }

// Has to come first in the source, because GLSL ES allows only comments and white space before
// #version. Without the directive a shader is compiled as version 100, the one ES2 takes.
const char* FragmentHeader()
{
  return GetMesaTestContext().level == kGfxLevelES2 ? "" : "#version 300 es\n";
}

// A colour texture of RGBA8 pixels attached to a new framebuffer.
struct ColorTarget
{
  // When pixels is empty the texture has storage but undefined content, which suits targets that
  // are written before being read. Otherwise it must hold width * height values, bottom row first.
  ColorTarget(int width, int height, const std::vector<uint32_t>& pixels = {})
  {
    ApiLayerGLES& layer = Layer();
    texture = layer.CreateTexture(kDimension2D, 1, kTexFormatRGBA, false, 0, width, height, 1, false);
    if (!pixels.empty())
    {
      layer.BindTexture(texture, kDimension2D);
      GLES_CALL(layer, glTexSubImage2D)(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE,
                                        pixels.data());
    }
    GLES_CALL(layer, glGenFramebuffers)(1, &framebuffer);
    layer.BindFramebuffer(0, framebuffer);
    // The tables supply the target because ES2 core has only GL_FRAMEBUFFER, without separate draw
    // and read targets.
    GLES_CALL(layer, glFramebufferTexture2D)(layer.tables->GetFramebufferTarget(0), GL_COLOR_ATTACHMENT0,
                                             GL_TEXTURE_2D, texture, 0);
    layer.BindFramebuffer(0, 0);
  }
  // The struct owns both GL names, so it must not be copied: each copy would delete them again.
  ~ColorTarget()
  {
    Layer().DeleteFramebuffer(framebuffer);
    Layer().DeleteTexture(texture);
  }
  // Reads through the read binding and then resets it to 0, leaving the draw binding alone. On a
  // little-endian machine red is the lowest byte of the result, so opaque red is 0xFF0000FF.
  uint32_t ReadPixel(int x, int y) const
  {
    ApiLayerGLES& layer = Layer();
    layer.BindFramebuffer(1, framebuffer);
    uint32_t pixel = 0;
    GLES_CALL(layer, glReadPixels)(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, &pixel);
    layer.BindFramebuffer(1, 0);
    return pixel;
  }
  GLuint texture = 0;
  GLuint framebuffer = 0;
};

TEST(MesaDiagnostics, CompileFailurePrintsSourceStageAndLog)
{
  ApiLayerGLES& layer = Layer();
  // Captures from before the valid shader, because a successful compile must print nothing.
  ConsoleCapture capture;
  const std::string good = std::string(FragmentHeader()) + "precision mediump float;\nvoid main() {}\n";
  GLuint shader = layer.CreateShader(4, good.c_str());
  EXPECT_TRUE(CheckShaderCompileGLES(layer, shader));
  EXPECT_EQ(capture.Text(), "");
  layer.DeleteShader(shader);

  const std::string bad = std::string(FragmentHeader()) + "void main() { undefinedThing = 1; }\n";
  shader = layer.CreateShader(4, bad.c_str());
  EXPECT_FALSE(CheckShaderCompileGLES(layer, shader));
  // On failure the check clears the caller's variable, so there is no shader left for the test to
  // delete.
  EXPECT_EQ(shader, kGLNameNone);
  const std::string text = capture.Text();
  const size_t header = text.find("-------- Shader compilation failed\n");
  const size_t source = text.find("void main() { undefinedThing = 1; }\n");
  const size_t stage = text.find("-------- failed compiling:\nfragment evaluation shader\n");
  const size_t log = text.find("-------- GLSL error:\n\n");
  // Only the header needs a test for npos. A missing source or stage breaks one of the order
  // checks, as npos is the largest size_t, and with a missing log the last search starts at npos
  // and finds nothing.
  ASSERT_NE(header, std::string::npos) << text;
  EXPECT_LT(header, source);
  EXPECT_LT(source, stage);
  EXPECT_LT(stage, log);
  // The search starts at the log because the printed source contains the same identifier.
  EXPECT_NE(text.find("undefinedThing", log), std::string::npos);
}

TEST(MesaDiagnostics, IncompleteFramebuffer)
{
  ApiLayerGLES& layer = Layer();
  GLuint empty = 0;
  // Nothing is attached to this framebuffer, which is enough to make it incomplete.
  GLES_CALL(layer, glGenFramebuffers)(1, &empty);
  {
    ConsoleCapture capture;
    // With false as the last argument the check fails silently; the call with true further down
    // prints the report. Either way the result is false.
    EXPECT_FALSE(CheckFramebufferStatusGLES(layer, empty, false));
    EXPECT_EQ(capture.Text(), "");
    EXPECT_EQ(layer.GetBoundFramebuffer(0), 0u);
  }
  // The rest uses GL_DRAW_FRAMEBUFFER and a sized float format, neither of which is in ES2 core.
  if (GetMesaTestContext().level == kGfxLevelES2)
  {
    layer.DeleteFramebuffer(empty);
    return;
  }
  // A float colour texture (not renderable on ES) and a depth renderbuffer.
  GLuint texture = 0;
  GLES_CALL(layer, glGenTextures)(1, &texture);
  layer.BindTexture(texture, kDimension2D);
  GLES_CALL(layer, glTexImage2D)(GL_TEXTURE_2D, 0, GL_RGB32F, 4, 4, 0, GL_RGB, GL_FLOAT, nullptr);
  GLuint depth = layer.CreateRenderbuffer(1, GL_DEPTH_COMPONENT16, 4, 4);
  layer.BindFramebuffer(0, empty);
  GLES_CALL(layer, glFramebufferTexture2D)(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
  GLES_CALL(layer, glFramebufferRenderbuffer)(GL_DRAW_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
  {
    ConsoleCapture capture;
    EXPECT_FALSE(CheckFramebufferStatusGLES(layer, empty, true));
    // Mesa names the float attachment unsupported; the status word is the driver's.
    EXPECT_NE(capture.Text().find("OPENGL ERROR, framebuffer fail: "), std::string::npos);
    // The report lists attachments in this order, colour before depth, each with its object type
    // and GL name. Stencil has nothing attached and so must not appear.
    const std::string expected =
        "Detailed description:\n" +
        FormatString("GL_COLOR_ATTACHMENT0 Type:GL_TEXTURE Value:%u\n", texture) +
        FormatString("GL_DEPTH_ATTACHMENT Type:GL_RENDERBUFFER Value:%u\n", depth);
    EXPECT_NE(capture.Text().find(expected), std::string::npos) << capture.Text();
    EXPECT_EQ(capture.Text().find("GL_STENCIL_ATTACHMENT"), std::string::npos);
  }
  // The incomplete framebuffer is unbound before it and its attachments are deleted, so the shared
  // layer returns to framebuffer 0.
  layer.BindFramebuffer(0, 0);
  layer.DeleteFramebuffer(empty);
  layer.DeleteRenderbuffer(depth);
  layer.DeleteTexture(texture);
}

TEST(MesaTables, RowsOfThisContext)
{
  const MesaTestContext& c = GetMesaTestContext();
  const TranslationTablesGLES& tables = *c.layer->tables;
  EXPECT_EQ(tables.FindRenderTextureFormat(GL_RGBA16F), 2u);
  // ES2 without the storage extension allocates with glTexImage2D, which takes unsized internal
  // formats there, so the row holds GL_RGB rather than a sized name.
  if (c.level == kGfxLevelES2 && !GetGpuCaps().gl.hasTexStorage)
  {
    EXPECT_EQ(tables.GetTextureFormatDesc(3).internalFormat, GLenum(GL_RGB));
    EXPECT_EQ(tables.GetTextureFormatDesc(3).srgbInternalFormat, GLenum(GL_SRGB_EXT));
  }
  if (c.level == kGfxLevelES3)
  {
    EXPECT_EQ(tables.GetTextureFormatDesc(34).internalFormat, GLenum(GL_COMPRESSED_RGB8_ETC2));
  }
  // The switch has to turn the capability off at whichever level the process runs.
  if (c.noExtensions)
  {
    EXPECT_FALSE(GetGpuCaps().gl.hasTexStorage);
  }
}

TEST(MesaObjects, DeletingABoundTextureUnbindsEveryUnitAndKeepsTheActiveOne)
{
  ApiLayerGLES& layer = Layer();
  GLuint texture = layer.CreateTexture(kDimension2D, 1, kTexFormatRGBA, false, 0, 4, 4, 1, false);
  layer.BindTextureOnUnit(0, texture, kDimension2D);
  layer.BindTextureOnUnit(3, texture, kDimension2D);
  // Unit 5 is neither of the units holding the texture, so a delete that visits units 0 and 3 has
  // to switch back afterwards.
  layer.SetActiveTextureUnit(5);
  layer.DeleteTexture(texture);
  EXPECT_EQ(texture, kGLNameNone);
  // These two lines check the layer's cached state, while the GetInteger calls ask GL itself. Both
  // have to agree, or later binds would work from a stale record.
  EXPECT_EQ(layer.state.textureUnits[0].texture, 0u);
  EXPECT_EQ(layer.state.textureUnits[3].texture, 0u);
  EXPECT_EQ(layer.GetInteger(GL_ACTIVE_TEXTURE), GL_TEXTURE0 + 5);
  // GL_TEXTURE_BINDING_2D reports on the active unit only, so each unit is selected before the
  // query.
  for (int unit : {0, 3})
  {
    layer.SetActiveTextureUnit(unit);
    EXPECT_EQ(layer.GetInteger(GL_TEXTURE_BINDING_2D), 0) << unit;
  }
}

TEST(MesaObjects, BlitFiltersBySize)
{
  if (!GetGpuCaps().gl.hasFramebufferBlit)
    GTEST_SKIP() << "no framebuffer blit on this context";
  ApiLayerGLES& layer = Layer();
  const uint32_t black = 0xFF000000u, white = 0xFFFFFFFFu;
  // Each row is black then white, so averaging all four texels gives about 128 in every colour
  // channel.
  ColorTarget source(2, 2, {black, white, black, white});
  ColorTarget same(2, 2), half(1, 1);
  // The first blit keeps the 2 x 2 size and must copy texels exactly; the second shrinks them to
  // one pixel and must blend.
  layer.BlitFramebuffer(source.framebuffer, 3, same.framebuffer, 0, 0, 0, 2, 2, 0, 0, 2, 2, 0);
  layer.BlitFramebuffer(source.framebuffer, 3, half.framebuffer, 0, 0, 0, 2, 2, 0, 0, 1, 1, 0);
  EXPECT_EQ(same.ReadPixel(0, 0), black);
  EXPECT_EQ(same.ReadPixel(1, 0), white);
  // Keeps one colour channel. Nearest sampling would give 0 or 255, both outside the accepted
  // range of 101 to 159.
  const uint32_t blended = half.ReadPixel(0, 0) & 0xFF;
  EXPECT_GT(blended, 100u);  // linear: between black and white
  EXPECT_LT(blended, 160u);
  // The blit needs framebuffers on both bindings, and both have to be back at 0 afterwards.
  EXPECT_EQ(layer.GetBoundFramebuffer(0), 0u);
  EXPECT_EQ(layer.GetBoundFramebuffer(1), 0u);
}

}  // namespace

namespace {

TEST(MesaObjects, BuffersRoundTripAndDeletionUnbinds)
{
  ApiLayerGLES& layer = Layer();
  const GpuCaps& caps = GetGpuCaps();
  const uint32_t values[4] = {1, 2, 3, 4};
  GLuint buffer = layer.CreateBuffer(1, sizeof(values), values, GL_STATIC_DRAW);
  // Writes 4 bytes at byte offset 4, which replaces element 1 only: the buffer goes from 1, 2, 3,
  // 4 to 1, 4, 3, 4. Element 2 is checked below to show that the write stopped in time.
  layer.BufferSubData(buffer, 1, 4, 4, &values[3]);
  if (caps.gl.hasMapBufferRange)
  {
    const auto* mapped = static_cast<const uint32_t*>(layer.MapBufferRange(buffer, 1, 0, sizeof(values),
                                                                           GL_MAP_READ_BIT));
    ASSERT_NE(mapped, nullptr);
    EXPECT_EQ(mapped[1], 4u);
    EXPECT_EQ(mapped[2], 3u);
    layer.UnmapBuffer(buffer, 1);
  }
  layer.BindElementArrayBuffer(buffer);
  // Cleared by hand so that the check below can tell that DeleteBuffer set it. Deleting a bound
  // index buffer changes the vertex layout state, which then has to be applied again.
  layer.vertexLayoutDirty = false;
  layer.DeleteBuffer(buffer);
  EXPECT_EQ(buffer, kGLNameNone);
  EXPECT_TRUE(layer.vertexLayoutDirty);
  EXPECT_EQ(layer.GetInteger(GL_ELEMENT_ARRAY_BUFFER_BINDING), 0);
  // The first delete reset the variable to kGLNameNone, which is what makes this call harmless.
  layer.DeleteBuffer(buffer);  // a second delete does nothing
}

TEST(MesaObjects, RenderbufferWithoutMultisamplingIsSingleSample)
{
  ApiLayerGLES& layer = Layer();
  GLuint renderbuffer = layer.CreateRenderbuffer(4, GL_RGBA4, 8, 8);
  GLES_CALL(layer, glBindRenderbuffer)(GL_RENDERBUFFER, renderbuffer);
  // Neither branch below accepts -1, so a query that writes nothing fails the test.
  GLint samples = -1;
  // The device never reads renderbuffer parameters: the test looks the query up itself.
  reinterpret_cast<decltype(&::glGetRenderbufferParameteriv)>(GetGLProcAddress("glGetRenderbufferParameteriv"))(
      GL_RENDERBUFFER, GL_RENDERBUFFER_SAMPLES, &samples);
  GLES_CALL(layer, glBindRenderbuffer)(GL_RENDERBUFFER, 0);
  if (GetGpuCaps().hasMultiSample)
  {
    // GL may allocate more samples than the four requested, so this is a lower bound.
    EXPECT_GE(samples, 4);
  }
  else
    EXPECT_EQ(samples, 0);
  layer.DeleteRenderbuffer(renderbuffer);
  EXPECT_EQ(renderbuffer, kGLNameNone);
}

TEST(MesaObjects, TextureRegionUploadKeepsTheBinding)
{
  ApiLayerGLES& layer = Layer();
  ColorTarget target(2, 2, {0, 0, 0, 0});
  // The target's constructor binds its texture to fill it, so unit 0 is cleared here to give the
  // checks after the upload a known starting point.
  layer.BindTextureOnUnit(0, 0, kDimension2D);
  const uint32_t red = 0xFF0000FFu;
  // Replaces the single texel at (1, 1) with 4 bytes of red. The texel at (0, 0) keeps its zero,
  // which shows that the offset was applied.
  layer.UploadTextureRegion(target.texture, kDimension2D, 0, kTexFormatRGBA, false, 1, 1, 0, 1, 1, 1, &red, 4);
  EXPECT_EQ(layer.state.textureUnits[0].texture, 0u);
  EXPECT_EQ(layer.GetInteger(GL_TEXTURE_BINDING_2D), 0);
  EXPECT_EQ(target.ReadPixel(1, 1), red);
  EXPECT_EQ(target.ReadPixel(0, 0), 0u);
}

}  // namespace

namespace {

TEST(MesaDiagnostics, ObjectLabelsThroughTheExtensionEntries)
{
  ApiLayerGLES& layer = Layer();
  // Labels depend on a debug extension, so a context that reports none skips the test.
  if (!GetGpuCaps().gl.hasDebugLabel)
    GTEST_SKIP() << "no debug labels reported";
  GLuint texture = layer.CreateTexture(kDimension2D, 1, kTexFormatRGBA, false, 0, 2, 2, 1, false);
  SetObjectLabel(layer, 8, texture, 0, "lightmap");
  char label[32] = {};
  GLsizei length = 0;
  GetObjectLabel(layer, 8, texture, sizeof(label), &length, label);
  EXPECT_STREQ(label, "lightmap");
  // The reported length leaves out the terminating null: "lightmap" has eight characters.
  EXPECT_EQ(length, 8);
  layer.DeleteTexture(texture);
}

}  // namespace
