/*
 * Checks how the text at the start of a shader snippet decides whether a program can be used and
 * what is built from it, and also tests two helpers for shader source and parameter names. The
 * prefix tests go through Build, which sets the OpenGL level and renderer, asks
 * CheckGpuProgramSupport and then creates the program. Support and creation are separate answers:
 * a snippet may be reported usable and still build nothing. The OpenGL level lives in the shared
 * capabilities, so the fixture puts it back after each test.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Runtime/Foundation/Testing/ConsoleCapture.h"
#include "Runtime/GfxDevice/GpuCaps.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/Tests/TestGfxDevice.h"

namespace
{

constexpr int kGLES3Renderer = 11;
constexpr int kMetalRenderer = 16;

// Runs with the OpenGL level set for the test and restores it afterwards.
class GpuProgramPrefixTest : public ::testing::Test
{
protected:
  void TearDown() override { GetGpuCaps().gl.level = savedLevel; }
  // The program built from `snippet` (kind and text), or kind -1 when none.
  std::pair<int, std::string> Build(int renderer, int level, const char* snippet, int& support)
  {
    // Level and renderer must be in place first, since both the support check and the creation
    // depend on them.
    GetGpuCaps().gl.level = level;
    device.SetRenderer(renderer);
    // Emptied on every call, so that entry 0 below belongs to this snippet and not to an earlier
    // row.
    device.builtPrograms.clear();
    support = CheckGpuProgramSupport(device, snippet);
    CreateGpuProgramOutput output;
    std::unique_ptr<GpuProgram> program(device.CreateGpuProgram(snippet, output));
    // The returned pointer and the device's record must agree: a program comes back exactly when
    // one was built.
    EXPECT_EQ(program != nullptr, !device.builtPrograms.empty()) << snippet;
    return device.builtPrograms.empty() ? std::make_pair(-1, std::string()) : device.builtPrograms[0];
  }

  // Read while the fixture is constructed, before any Build call changes the level.
  int savedLevel = GetGpuCaps().gl.level;
  TestGfxDevice device;
};

TEST_F(GpuProgramPrefixTest, PrefixTableDecidesUseAndBuild)
{
  // The expected text shows that a GLSL prefix is removed before building, while a Metal snippet
  // is passed on whole, its prefix being part of the text. The "agal_vs" row is reported usable
  // although nothing is built from it.
  const struct
  {
    int renderer, level;
    const char* snippet;
    int support;  // 0 usable
    int kind;     // -1 nothing built
    const char* text;
  } cases[] = {
      {kGLES3Renderer, kGfxLevelES31, "!!GLES31AEPbody", 1, -1, ""},
      {kGLES3Renderer, kGfxLevelES31Ext, "!!GLES31AEPbody", 0, kGpuProgramGLSL, "body"},
      {kGLES3Renderer, kGfxLevelES31, "!!GLES31body", 0, kGpuProgramGLSL, "body"},
      {kGLES3Renderer, kGfxLevelES3, "!!GLES31body", 1, -1, ""}, // never the "!!GLES3" row
      {kGLES3Renderer, kGfxLevelES3, "!!GLES3body", 0, kGpuProgramGLSL, "body"},
      {kGLES3Renderer, kGfxLevelES2, "!!GLES3body", 1, -1, ""},
      {kGLES3Renderer, kGfxLevelES2, "!!GLESbody", 0, kGpuProgramGLSL, "body"},
      {kGLES3Renderer, kGfxLevelES31Ext, "!!GLSLbody", 1, -1, ""},
      {kGLES3Renderer, kGfxLevelES3, "metal_vs fn", 1, -1, ""},
      {kMetalRenderer, kGfxLevelUninitialized, "metal_vs fn", 0, kGpuProgramMetal, "metal_vs fn"},
      {kMetalRenderer, kGfxLevelUninitialized, "!!GLES3body", 1, -1, ""},
      {kGLES3Renderer, kGfxLevelES3, "agal_vs code", 0, -1, ""},
      {kGLES3Renderer, kGfxLevelES3, "vs_4_0_level_9 x", 1, -1, ""},
      {4, kGfxLevelES3, "vs_2_0 x", 0, -1, ""}, // the null renderer reports everything usable
  };
  for (const auto& c : cases)
  {
    int support = -1;
    // A capture for each row ties any unexpected message to its own snippet.
    ConsoleCapture console;
    const auto built = Build(c.renderer, c.level, c.snippet, support);
    EXPECT_EQ(support, c.support) << c.snippet << " level " << c.level;
    EXPECT_EQ(built.first, c.kind) << c.snippet << " level " << c.level;
    EXPECT_EQ(built.second, c.text) << c.snippet;
    EXPECT_EQ(console.Text(), "") << c.snippet; // known prefixes are silent
  }
}

TEST_F(GpuProgramPrefixTest, BadSnippetsReturnNullWithTheirMessages)
{
  // The message quotes at most the first ten characters of an unknown snippet: "#version 300 es"
  // is cut to "#version 3", while "abc" is shown whole.
  const struct
  {
    const char* snippet;
    const char* message;
  } cases[] = {
      {"", "GpuProgram creation error: empty shader string"},
      {"!!error", "Shader had programs with errors, disabling subshader\n"},
      {"#version 300 es", "Failed to create a shader variant (starts with '#version 3'). You probably have "
                          "precompiled shader asset from an old Kyvex version."},
      {"abc", "Failed to create a shader variant (starts with 'abc')."},
  };
  for (const auto& c : cases)
  {
    int support = -1;
    ConsoleCapture console;
    // The failure shows only at creation, as a null program and a console message; the support
    // check does not catch these snippets.
    EXPECT_EQ(Build(kGLES3Renderer, kGfxLevelES3, c.snippet, support).first, -1);
    EXPECT_EQ(support, 0) << c.snippet; // unknown text is reported usable
    EXPECT_NE(console.Text().find(c.message), std::string::npos) << console.Text();
  }
}

TEST(ExtractIfdefBlockTest, BlocksAndRest)
{
  // The newline after the #ifdef line's name stays with the block, while the one after #endif is
  // dropped. In the two-block row this gives "\n1\n" and "\n2\n" joined, and "p\n", "q\n" and "r"
  // as the rest. An unclosed block stays in the rest, #ifdef line included.
  const struct
  {
    const char* source;
    const char* block;
    const char* rest;
  } cases[] = {
      // A longer name is a decoy; the real block follows.
      {"A\n#ifdef VERTEX_SHADER\nx\n#endif\n#ifdef VERTEX\nv\n#endif\nB", "\nv\n",
       "A\n#ifdef VERTEX_SHADER\nx\n#endif\nB"},
      // A nested #if stays in its block.
      {"#ifdef VERTEX\na\n#if FOO\nb\n#endif\nc\n#endif\nF", "\na\n#if FOO\nb\n#endif\nc\n", "F"},
      // Two blocks are joined; the text around them is the rest.
      {"p\n#ifdef VERTEX\n1\n#endif\nq\n#ifdef VERTEX\n2\n#endif\nr", "\n1\n\n2\n", "p\nq\nr"},
      // A missing #endif ends the extraction.
      {"#ifdef VERTEX\na\n#endif\nm\n#ifdef VERTEX\nno end", "\na\n", "m\n#ifdef VERTEX\nno end"},
      // No block: the rest is the whole source.
      {"void main(){}", "", "void main(){}"},
  };
  for (const auto& c : cases)
  {
    std::string rest;
    EXPECT_EQ(ExtractIfdefBlock("VERTEX", c.source, &rest), c.block) << c.source;
    EXPECT_EQ(rest, c.rest) << c.source;
  }
}

TEST(IsArrayParameterNameTest, ZeroIndexSuffixOrArraySize)
{
  // The flag reports whether the name ends in "[0]". It is written on each successful call here:
  // the second one turns it from true back to false.
  bool zero = false;
  EXPECT_TRUE(IsArrayParameterName("_Lights[0]", 10, 1, zero));
  EXPECT_TRUE(zero);
  // Without the suffix, an array size above one is enough to make the name an array.
  EXPECT_TRUE(IsArrayParameterName("_Lights", 7, 4, zero));
  EXPECT_FALSE(zero);
  // The suffix alone does not count, as there is no name in front of it.
  EXPECT_FALSE(IsArrayParameterName("[0]", 3, 1, zero));
  EXPECT_FALSE(IsArrayParameterName("_Color", 6, 1, zero));
}

} // namespace
