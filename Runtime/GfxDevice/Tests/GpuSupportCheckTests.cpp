// The start-up check of the driver's OpenGL version, row by row.
#include <gtest/gtest.h>

#include "Runtime/GfxDevice/GLES/GlslGpuProgramGLES.h"
#include "Runtime/GfxDevice/GpuCaps.h"

namespace {

// One row of the check: the level asked for, the version the driver reports and the complete text
// expected back, so a change of wording fails too.
struct SupportCase
{
  int renderer, level, major, minor;
  const char* message;  // "" when supported
};

TEST(GpuSupportCheck, MessagePerRendererLevelAndDriverVersion)
{
  // Most levels are tried on both sides of their limit: ES 3.0 refuses a driver reporting 2.0 and
  // accepts 3.0. A version of 0.0 gets its own sentence without a number. Renderer 11 with a Core
  // level gets no message even at version 1.0.
  const SupportCase cases[] = {
      {11, kGfxLevelES31, 3, 0,
       "OpenGL ES 3.1 is required. Your GPU (Mali) or OpenGL ES drivers only supports OpenGL 3.0"},
      {11, kGfxLevelES31Ext, 3, 1, ""},
      {8, kGfxLevelES2, 1, 9, "OpenGL ES 2.0 is required. Your GPU (Mali) or OpenGL ES drivers only supports OpenGL 1.9"},
      {8, kGfxLevelES2, 2, 0, ""},
      {11, kGfxLevelES3, 0, 0, "Your GPU (Mali) or driver doesn't support OpenGL ES 3"},
      {11, kGfxLevelES3, 2, 0, "OpenGL ES 3.0 is required. Your GPU (Mali) or OpenGL ES drivers only supports OpenGL 2.0"},
      {11, kGfxLevelES3, 3, 0, ""},
      {11, kGfxLevelCore43, 1, 0, ""},
      {17, kGfxLevelCore32, 3, 1, "OpenGL 3.2 is required. Your GPU (Mali) or OpenGL drivers only supports OpenGL 3.1"},
      {17, kGfxLevelCore32, 3, 2, ""},
      {16, kGfxLevelUninitialized, 0, 0, ""},
  };
  GpuCaps& caps = GetGpuCaps();
  // The capabilities are shared by the whole process, so the fields changed here are copied first
  // and put back after the loop. EXPECT_EQ lets the loop run on to that point after a mismatch.
  const GpuCapsGL saved = caps.gl;
  const std::string savedRenderer = caps.rendererString;
  // The messages quote this string, so it has to be fixed for the comparison.
  caps.rendererString = "Mali";
  for (const SupportCase& c : cases)
  {
    caps.gl.level = c.level;
    caps.gl.majorVersion = c.major;
    caps.gl.minorVersion = c.minor;
    EXPECT_EQ(caps.CheckGpuSupport(c.renderer), c.message) << c.renderer << " " << c.level << " " << c.major << "."
                                                          << c.minor;
  }
  caps.gl = saved;
  caps.rendererString = savedRenderer;
}

TEST(GlslFragmentPatch, PrecisionLineFollowsTheLeadingDirectivesOnES2Only)
{
  struct Case
  {
    int level;
    bool highp;
    const char* text;
    const char* patched;
  };
  // The header run takes in blank lines, directives and an existing precision line; the added line
  // goes after that run, so the first row ends up with two mediump lines before x. The third row
  // has directives but no precision line and comes back unchanged, as does the ES3 text.
  const Case cases[] = {
      {kGfxLevelES2, false, "#version 100\n#extension GL_EXT_shadow_samplers : enable\nprecision mediump float;\nx",
       "#version 100\n#extension GL_EXT_shadow_samplers : enable\nprecision mediump float;\nprecision mediump "
       "float;\nx"},
      {kGfxLevelES2, true, "  \n#define A 1\nprecision highp float;\n",
       "  \n#define A 1\nprecision highp float;\nprecision highp float;\n"},
      {kGfxLevelES2, false, "#version 100\nvoid main() {}\n", "#version 100\nvoid main() {}\n"},
      {kGfxLevelES3, false, "#version 300 es\nprecision mediump float;\n", "#version 300 es\nprecision mediump float;\n"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PatchFragmentTextGLES(c.text, c.level, c.highp), c.patched) << c.text;
}

}  // namespace
