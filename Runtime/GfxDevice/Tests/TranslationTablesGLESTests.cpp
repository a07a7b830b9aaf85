/*
 * Checks how engine numbers for formats, filters, blending, stencil and shader stages turn into
 * GLES enums, along with version string parsing and the video memory estimate. Table tests build a
 * fresh set for a chosen context through Tables() and compare single rows; the others call free
 * functions directly. Values without a GLES counterpart are expected as kGLInvalidEnum, while a
 * texture format outside the table gives row 0 and a console error.
 */
#include <gtest/gtest.h>

#include <memory>

#include "Runtime/Foundation/Testing/ConsoleCapture.h"
#include "Runtime/GfxDevice/GLES/ApiLayerGLES.h"
#include "Runtime/GfxDevice/GLES/CapsProbeGLES.h"
#include "Runtime/GfxDevice/GLES/GLIncludes.h"
#include "Runtime/GfxDevice/GLES/TranslationTablesGLES.h"

namespace {

// Only the three capabilities set here differ from the GpuCaps defaults. The caps object is freed
// on return, so the tables must not keep pointers into it.
std::unique_ptr<TranslationTablesGLES> Tables(int level, bool texStorage, int swizzle)
{
  auto caps = std::make_unique<GpuCaps>();
  caps->gl.hasTexStorage = texStorage;
  caps->gl.textureSwizzleSupport = swizzle;
  // The ES 2 extension has a different enum value for half floats than core ES 3, which is why
  // format 17 below expects GL_HALF_FLOAT_OES.
  caps->gl.halfFloatType = level == kGfxLevelES2 ? GL_HALF_FLOAT_OES : GL_HALF_FLOAT;
  auto tables = std::make_unique<TranslationTablesGLES>();
  ComputeTranslationTablesGLES(*tables, *caps, level);
  return tables;
}

TEST(TranslationTablesGLES, TextureRowsPerContext)
{
  // Format 3 on ES 2 shows the effect of texture storage: GL_RGB without it, the sized GL_RGB8
  // with it. Format 34 is ETC1 on ES 2 and ETC2 on ES 3. Compressed rows expect 0 as external
  // format and type.
  struct Case { int level; bool storage; int format; uint32_t internal, srgb, external, type, flags; };
  const Case cases[] = {
      {kGfxLevelES2, false, 3, GL_RGB, GL_SRGB_EXT, GL_RGB, GL_UNSIGNED_BYTE, 0},
      {kGfxLevelES2, false, 4, GL_RGBA, GL_SRGB_ALPHA_EXT, GL_RGBA, GL_UNSIGNED_BYTE, 0},
      {kGfxLevelES2, false, 17, GL_RGBA, GL_RGBA, GL_RGBA, GL_HALF_FLOAT_OES, 0},
      {kGfxLevelES2, false, 34, GL_ETC1_RGB8_OES, GL_ETC1_RGB8_OES, 0, 0, 3},
      {kGfxLevelES2, true, 3, GL_RGB8, GL_SRGB8, GL_RGB, GL_UNSIGNED_BYTE, 4},
      {kGfxLevelES2, true, 1, GL_ALPHA, GL_ALPHA, GL_ALPHA, GL_UNSIGNED_BYTE, 0},
      {kGfxLevelES3, true, 34, GL_COMPRESSED_RGB8_ETC2, GL_COMPRESSED_RGB8_ETC2, 0, 0, 7},
      {kGfxLevelES3, true, 1, GL_R8, GL_R8, GL_RED, GL_UNSIGNED_BYTE, 4},
      {kGfxLevelES3, true, 10, GL_COMPRESSED_RGB_S3TC_DXT1_EXT, GL_COMPRESSED_RGB_S3TC_DXT1_EXT, 0, 0, 5},
  };
  for (const Case& c : cases)
  {
    const auto tables = Tables(c.level, c.storage, c.level == kGfxLevelES2 ? 1 : 2);
    const TextureFormatDescGLES& row = tables->GetTextureFormatDesc(c.format);
    EXPECT_EQ(row.internalFormat, c.internal) << c.format;
    EXPECT_EQ(row.srgbInternalFormat, c.srgb) << c.format;
    EXPECT_EQ(row.externalFormat, c.external) << c.format;
    EXPECT_EQ(row.type, c.type) << c.format;
    EXPECT_EQ(row.flags, c.flags) << c.format;
  }
  EXPECT_EQ(Tables(kGfxLevelES3, true, 2)->GetTextureFormatDesc(34).sizedInternalFormat, GL_ETC1_RGB8_OES);
  EXPECT_EQ(Tables(kGfxLevelES3, true, 2)->GetTextureFormatDesc(26).internalFormat, kGLInvalidEnum);
  EXPECT_EQ(Tables(kGfxLevelES3, true, 2)->GetTextureFormatDesc(22).type, kGLInvalidEnum);
}

TEST(TranslationTablesGLES, LookupsAndReverseLookups)
{
  const auto tables = Tables(kGfxLevelES3, true, 2);
  EXPECT_EQ(tables->FindRenderTextureFormat(GL_RGBA16F), 2u);
  EXPECT_EQ(tables->FindRenderTextureFormat(GL_RGB9_E5), kGLInvalidEnum);
  EXPECT_EQ(tables->GetTextureTarget(3), kGLInvalidEnum);  // no 3D textures reported
  // Filter 2 has an enum only when the second argument is true; there it is the trilinear one.
  EXPECT_EQ(GetMinFilterGLES(2, false), kGLInvalidEnum);
  EXPECT_EQ(GetMinFilterGLES(2, true), GLenum(GL_LINEAR_MIPMAP_LINEAR));
  EXPECT_EQ(GetTopologyGLES(2), kGLInvalidEnum);
  EXPECT_EQ(GetBlendEquationGLES(21), GLenum(GL_MULTIPLY_KHR));
  EXPECT_EQ(GetBlendEquationGLES(35), GLenum(GL_HSL_LUMINOSITY_KHR));
  EXPECT_EQ(GetBlendEquationGLES(10), kGLInvalidEnum);
  EXPECT_EQ(FindShaderStageGLES(GL_FRAGMENT_SHADER), 4u);
  EXPECT_EQ(FindShaderStageGLES(GL_RGBA), kGLInvalidEnum);
  EXPECT_STREQ(GetShaderStageNameGLES(4), "fragment evaluation shader");
  EXPECT_EQ(GetCapabilityGLES(kGLCapScissorTest), GLenum(GL_SCISSOR_TEST));
  EXPECT_EQ(GetDrawBufferGLES(10), GLenum(GL_COLOR_ATTACHMENT7));
}

// Formats come from asset files: a value outside a table is refused where it enters.
TEST(TranslationTablesGLES, OutOfRangeFormatsAreRefusedWithAnError)
{
  const auto tables = Tables(kGfxLevelES3, true, 2);
  // Has to exist before the lookups, since it collects the errors they print.
  ConsoleCapture capture;
  // Comparing addresses shows that a bad value gets row 0 itself and not a copy. The -1 covers the
  // lower bound of the signed argument.
  EXPECT_EQ(&tables->GetTextureFormatDesc(62), &tables->GetTextureFormatDesc(0));
  EXPECT_EQ(&tables->GetTextureFormatDesc(-1), &tables->GetTextureFormatDesc(0));
  EXPECT_EQ(tables->GetRenderTextureInternalFormat(22), kGLInvalidEnum);
  EXPECT_EQ(tables->GetRenderTextureInternalFormat(1000), kGLInvalidEnum);
  const std::string text = capture.Text();
  EXPECT_NE(text.find("Texture format 62 is not a known texture format"), std::string::npos);
  EXPECT_NE(text.find("Render texture format 1000 is not a known render texture format"), std::string::npos);
}

TEST(CapsProbeGLES, VersionStringsAndMemory)
{
  // In the ES strings the driver is the first word after the version, so "build 1.2 extra" gives
  // "build". "4.6 Core" lacks the "OpenGL ES" start, so its number is 0 and "OpenGL " is put in
  // front.
  struct Case { const char* version; int number; const char* driver; const char* fixed; };
  const Case cases[] = {
      {"OpenGL ES 3.0 Mesa-24", 3, "Mesa-24", "OpenGL ES 3.0 Mesa-24"},
      {"OpenGL ES 3.2", 3, "n/a", "OpenGL ES 3.2"},
      {"OpenGL ES 2.0 build 1.2 extra", 2, "build", "OpenGL ES 2.0 build 1.2 extra"},
      {"4.6 Core", 0, "n/a", "OpenGL 4.6 Core"},
  };
  for (const Case& c : cases)
  {
    const VersionStringFacts facts = ParseGLVersionString(c.version);
    EXPECT_EQ(facts.versionFromString, c.number) << c.version;
    EXPECT_EQ(facts.driverVersion, c.driver) << c.version;
    EXPECT_EQ(facts.fixedVersion, c.fixed) << c.version;
  }
  // The estimate is not a fixed share: 2048 MB gives a quarter, 512, while 3000 MB gives 1024.
  EXPECT_EQ(VideoMemoryFromPhysicalMB(3000), 1024.0f);
  EXPECT_EQ(VideoMemoryFromPhysicalMB(2048), 512.0f);
}

}  // namespace

namespace {

TEST(StateObjectsGLES, BlendAndStencilConversions)
{
  // The flags join the needs of both operations: 3 for colour or 4 for alpha sets min/max, 21 sets
  // advanced, and 35 with 3 sets both.
  struct Case { uint8_t colorOp, alphaOp; uint32_t flags; };
  const Case cases[] = {{0, 0, 0}, {3, 0, kBlendFlagMinMax}, {0, 4, kBlendFlagMinMax}, {21, 0, kBlendFlagAdvanced},
                        {35, 3, kBlendFlagMinMax + kBlendFlagAdvanced}};
  for (const Case& c : cases)
  {
    GfxBlendState descriptor;
    descriptor.srcBlend = 5;
    descriptor.dstBlend = 10;
    descriptor.blendOp = c.colorOp;
    descriptor.blendOpAlpha = c.alphaOp;
    const DeviceBlendStateGLES state = MakeBlendStateGLES(descriptor);
    EXPECT_EQ(state.flags, c.flags) << int(c.colorOp) << " " << int(c.alphaOp);
    EXPECT_EQ(state.srcColor, GL_SRC_ALPHA);
    EXPECT_EQ(state.dstColor, GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_EQ(state.descriptor[8], c.colorOp);
  }
  // Front and back are converted separately. The back compare is left at its default and must come
  // out as GL_ALWAYS.
  GfxStencilState stencil;
  stencil.stencilEnable = true;
  stencil.stencilFuncFront = 3;
  stencil.stencilPassOpFront = 2;
  stencil.stencilZFailOpBack = 6;
  const DeviceStencilStateGLES gl = MakeStencilStateGLES(stencil);
  EXPECT_TRUE(gl.enable);
  EXPECT_EQ(gl.front.compare, GLenum(GL_EQUAL));
  EXPECT_EQ(gl.front.pass, GLenum(GL_REPLACE));
  EXPECT_EQ(gl.back.depthFail, GLenum(GL_INCR_WRAP));
  EXPECT_EQ(gl.back.compare, GLenum(GL_ALWAYS));
}

}  // namespace
