// GLSL programs as the device builds them: reflection of uniforms and
// samplers, attribute binding, and the uniform value cache.
#include <algorithm>

#include <gtest/gtest.h>

#include "Runtime/Foundation/Testing/ConsoleCapture.h"
#include "Runtime/GfxDevice/GLES/GlslGpuProgramGLES.h"
#include "Runtime/GfxDevice/GLES/Tests/Device/DeviceTestSupport.h"
#include "Runtime/GfxDevice/GLES/Tests/Device/GLCallTrace.h"

namespace {

// The tangent's source channel: its bit in sourceMask and its value in the targets array.
constexpr int kChannelTangent = 7;

bool IsES2() { return GetDeviceTestContext().level == kGfxLevelES2; }

// A snippet with the given vertex and fragment bodies (declarations
// included) for the process's level.
std::string Snippet(const std::string& vertex, const std::string& fragment)
{
  if (IsES2())
    return "!!GLES\n#ifdef VERTEX\n" + vertex + "#endif\n#ifdef FRAGMENT\nprecision mediump float;\n" + fragment +
           "#endif\n";
  // The macros map gl_FragColor and texture2D to their ES 3 counterparts, so one fragment body
  // serves both levels. Vertex bodies get no such mapping and must choose between attribute and in
  // themselves.
  return "!!GLES3\n#ifdef VERTEX\n#version 300 es\n" + vertex + "#endif\n#ifdef FRAGMENT\n#version 300 es\n"
         "precision mediump float;\n#define gl_FragColor fragColor\nout vec4 fragColor;\n#define texture2D texture\n" +
         fragment + "#endif\n";
}

// The extra text goes before main as declarations. The body text is appended to the position
// expression, so it must begin with an operator, as in " + _Time".
std::string PositionVertex(const std::string& extra = "", const std::string& body = "")
{
  const char* in = IsES2() ? "attribute" : "in";
  return std::string(in) + " highp vec4 in_POSITION0;\n" + extra +
         "void main() { gl_Position = in_POSITION0" + body + "; }\n";
}

const char* kWhite = "void main() { gl_FragColor = vec4(1.0); }\n";

TEST(DeviceProgram, ADestroyedProgramIsNoLongerTheDevicesCurrentOne)
{
  TestProgram program(ColorSnippet());
  ASSERT_TRUE(program.Built());
  program.Apply();
  // Checked first, because the false after the destruction would prove nothing if the program had
  // never been active.
  EXPECT_TRUE(Device().IsShaderActive(kShaderStageVertex));
  Device().DestroyGpuProgram(program.program);
  // The helper must not go on holding a pointer to the destroyed program.
  program.program = nullptr;
  EXPECT_FALSE(Device().IsShaderActive(kShaderStageVertex)) << "the device still holds the destroyed program";
}

TEST(DeviceProgram, UniformArraysRegisterTheirBaseNameAndEachElement)
{
  // The index comes from a uniform, so the compiler cannot tell which elements are read and has to
  // keep all twelve.
  TestProgram program(Snippet(PositionVertex(), "uniform vec4 _Colors[12];\nuniform mediump float _Index;\n"
                                                "void main() { gl_FragColor = _Colors[int(_Index)]; }\n"));
  ASSERT_TRUE(program.Built());
  const GpuProgramParameters& params = *program.output.params;
  int buffer = 0;
  const auto* base = params.FindValueParam(Sheet().Name("_Colors"), buffer);
  ASSERT_NE(base, nullptr);
  // Zero columns tell the entry for the whole array from the entries of its elements, which have
  // the four of a vec4.
  EXPECT_EQ(base->columns, 0);
  for (int i = 0; i < 12; ++i)
  {
    // Element names are the base name and the number without brackets, _Colors0 to _Colors11.
    const auto* element = params.FindValueParam(Sheet().Name(("_Colors" + std::to_string(i)).c_str()), buffer);
    ASSERT_NE(element, nullptr) << i;
    EXPECT_EQ(element->columns, 4);
    EXPECT_NE(element->index, -1);
  }
  // One past the last element, so no entry may exist.
  EXPECT_EQ(params.FindValueParam(Sheet().Name("_Colors12"), buffer), nullptr);
}

// The pass's property set learns the material properties a program reads
// (not the engine's built-in ones), so a material knows which of its
// properties change what the pass draws.
TEST(DeviceProgram, ReflectionAddsTheMaterialPropertiesItReadsToThePassSet)
{
  GpuProgramParamNames passProperties;
  CreateGpuProgramOutput output;
  // Set before the program is created, as the set is filled during that call.
  output.passProperties = &passProperties;
  GpuProgram* program = Device().CreateGpuProgram(
      Snippet(PositionVertex("uniform highp vec4 _Time;\n", " + _Time"),
              "uniform mediump float _Cutoff;\nuniform sampler2D _MainTex;\n"
              "void main() { gl_FragColor = texture2D(_MainTex, vec2(_Cutoff)); }\n")
          .c_str(),
      output);
  ASSERT_NE(program, nullptr);
  ASSERT_TRUE(program->IsSupported());
  const std::vector<int32_t>& names = passProperties.names;
  auto has = [&](const char* name) { return std::find(names.begin(), names.end(), Sheet().Name(name)) != names.end(); };
  EXPECT_TRUE(has("_Cutoff"));
  EXPECT_TRUE(has("_MainTex"));
  EXPECT_FALSE(has("_Time")) << "a built-in value is not a material property";
  // The exact size also catches any further name that the two positive checks would miss.
  EXPECT_EQ(names.size(), 2u);
  EXPECT_EQ(passProperties.valuesSize, 16 + 12);
  Device().DestroyGpuProgram(program);
}

TEST(DeviceProgram, ShadowCompareSamplersRegisterUnderTheRestOfTheirName)
{
  TestProgram program(Snippet(PositionVertex(), "uniform sampler2D hlslcc_zcmp_ShadowMap;\n"
                                                "void main() { gl_FragColor = texture2D(hlslcc_zcmp_ShadowMap, "
                                                "vec2(0.5)); }\n"));
  ASSERT_TRUE(program.Built());
  // Only "hlslcc_zcmp" is cut off; the underscore after it belongs to the registered name.
  const auto* texture = program.output.params->FindTextureParam(Sheet().Name("_ShadowMap"), -1);
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(texture->index, 0);
  EXPECT_EQ(texture->dimension, 2);
}

TEST(DeviceProgram, MoreSamplersThanTextureUnitsMarkTheProgramUnsupported)
{
  std::string declarations, sum = "vec4 c = vec4(0.0);\n";
  // Each of the nine samplers adds to the output colour, so none can be optimised away before they
  // are counted against the limit of 8.
  for (int i = 0; i < 9; ++i)
  {
    declarations += "uniform sampler2D _Tex" + std::to_string(i) + ";\n";
    sum += "c += texture2D(_Tex" + std::to_string(i) + ", vec2(0.5));\n";
  }
  GpuCaps& caps = GetGpuCaps();
  const int units = caps.maxTextureUnits;
  caps.maxTextureUnits = 8;
  ConsoleCapture console;
  TestProgram program(Snippet(PositionVertex(), declarations + "void main() {\n" + sum + "gl_FragColor = c; }\n"),
                      "Nine");
  // Restored before the ASSERT below, which leaves the test when it fails and would otherwise
  // leave the lowered limit in place for later tests.
  caps.maxTextureUnits = units;
  ASSERT_TRUE(program.Built());
  // Too many samplers do not make creation fail: the program object exists but reports itself as
  // unsupported.
  EXPECT_FALSE(program.program->IsSupported());
  EXPECT_NE(console.Text().find("Warning: Shader 'Nine' exceeds the number of texture image units, marking as "
                                "unsupported.\n"),
            std::string::npos)
      << console.Text();
}

// One vertex shader to build and the input its tangent should get. A lastTexcoord below
// firstTexcoord means that no texture coordinates are read.
struct TangentCase
{
  const char* name;
  int firstTexcoord, lastTexcoord;  // in_TEXCOORDn the vertex stage reads
  int tangentMentions;
  int expectedInput;                // -1: the tangent feeds no input
};

TEST(DeviceProgram, TangentTakesTheFirstFreeInputUpToTheLastAttribute)
{
  // in_TEXCOORD2 lands on input 6, so coordinates 2 to 6 fill inputs 6 to 10 and leave 11 for the
  // tangent. Adding in_TEXCOORD7 takes 11 as well, and the tangent gets none.
  const TangentCase cases[] = {
      {"named once", 0, -1, 1, -1},
      {"declared and used", 0, -1, 2, 6},
      {"inputs 6 to 10 taken", 2, 6, 2, 11},
      {"inputs 6 to 11 taken", 2, 7, 2, -1},
  };
  for (const TangentCase& c : cases)
  {
    const char* in = IsES2() ? "attribute" : "in";
    std::string extra, body;
    for (int t = c.firstTexcoord; t <= c.lastTexcoord; ++t)
    {
      extra += std::string(in) + " highp vec4 in_TEXCOORD" + std::to_string(t) + ";\n";
      // The tiny factor keeps the attribute in use; GL gives no location to one the compiler has
      // dropped.
      body += " + 1e-9 * in_TEXCOORD" + std::to_string(t);
    }
    // A single mention is a word in a comment, which declares no attribute. A real tangent appears
    // at least twice, once declared and once used.
    if (c.tangentMentions == 1)
      extra += "// no TANGENT here\n";
    else
    {
      extra += std::string(in) + " highp vec4 in_TANGENT0;\n";
      body += " + 1e-9 * in_TANGENT0";
    }
    TestProgram program(Snippet(PositionVertex(extra, body), kWhite));
    ASSERT_TRUE(program.Built()) << c.name;
    const VertexChannelBindings& bindings = *program.output.channelBindings;
    if (c.expectedInput < 0)
    {
      EXPECT_FALSE(bindings.sourceMask & (1u << kChannelTangent)) << c.name;
      for (int input = 12; input < kChannelTargetCount; ++input)
        EXPECT_NE(bindings.targets[input], kChannelTangent) << c.name;
    }
    else
    {
      EXPECT_EQ(bindings.targets[c.expectedInput], kChannelTangent) << c.name;
      const GLint location = GLES_CALL(Device().GetApiLayer(), glGetAttribLocation)(
          static_cast<GlslGpuProgramGLES*>(program.program)->GetGLName(), "in_TANGENT0");
      // Inputs are numbered one above GL's attribute locations: input 6 is location 5, and input
      // 11 is location 10.
      EXPECT_EQ(location, c.expectedInput - 1) << c.name;
    }
  }
}

TEST(DeviceProgram, UniformCacheSendsChangedValuesOnlyAndPassesUncountedLocationsThrough)
{
  TestProgram program(Snippet(PositionVertex(), "uniform lowp vec4 _Color;\nvoid main() { gl_FragColor = _Color; }\n"));
  ASSERT_TRUE(program.Built());
  auto& glsl = *static_cast<GlslGpuProgramGLES*>(program.program);
  // The glUniform calls act on the program in use, so it has to be current before the cache sends
  // anything.
  Device().ActivateProgram(glsl);
  GLUniformCache& cache = glsl.GetUniformCache();
  int buffer = 0;
  const int location = program.output.params->FindValueParam(Sheet().Name("_Color"), buffer)->index;
  // The cache has a slot for each location from 0 up to the highest in use, here that of _Color.
  ASSERT_EQ(cache.GetCount(), location + 1);

  GLCallTrace trace;
  const float red[4] = {1, 0, 0, 1}, negativeZero[4] = {-0.0f, 0, 0, 1}, zero[4] = {0, 0, 0, 1};
  cache.SetUniform(4, false, location, red);
  cache.SetUniform(4, false, location, red);
  cache.SetUniform(4, false, location, zero);
  cache.SetUniform(4, false, location, negativeZero);  // other bits: sent again
  // Four calls, three uploads: the second red is dropped. Negative zero equals zero as a float, so
  // only a comparison of the bits tells them apart.
  EXPECT_EQ(trace.Count("glUniform4fv"), 3);
  // A location past the cache goes to GL every time, without touching the slots.
  trace.Clear();
  cache.SetUniform(4, false, cache.GetCount() + 40, red);
  cache.SetUniform(4, false, cache.GetCount() + 40, red);
  EXPECT_EQ(trace.Count("glUniform4fv"), 2);
  // The made-up location is not valid in this program, so GL raises errors. glGetError returns one
  // flag at a time, hence the loop, which keeps them from showing up in a later check.
  while (GLES_CALL(Device().GetApiLayer(), glGetError)() != GL_NO_ERROR)
  {
  }
}

// Integer uniforms reach GL truncated toward zero.
TEST(DeviceProgram, IntegerUniformsAreTruncatedTowardZero)
{
  TestProgram program(Snippet(PositionVertex(), "uniform mediump int _Steps;\n"
                                                "void main() { gl_FragColor = vec4(float(_Steps)); }\n"));
  ASSERT_TRUE(program.Built());
  auto& glsl = *static_cast<GlslGpuProgramGLES*>(program.program);
  Device().ActivateProgram(glsl);
  int buffer = 0;
  const int location = program.output.params->FindValueParam(Sheet().Name("_Steps"), buffer)->index;
  // The pair of signs separates truncation from the alternatives: rounding would give 3 and -3,
  // and rounding down would turn -2.9 into -3.
  for (const auto& [given, expected] : {std::pair{2.9f, 2}, std::pair{-2.9f, -2}})
  {
    const float values[4] = {given, 0, 0, 0};
    glsl.GetUniformCache().SetUniform1(true, location, values);
    GLint sent = 0;
    // The value is read back from GL because the trace does not hook the single-integer uniform
    // calls.
    GLES_CALL(Device().GetApiLayer(), glGetUniformiv)(glsl.GetGLName(), location, &sent);
    EXPECT_EQ(sent, expected) << given;
  }
}

}  // namespace

namespace {

// At ES 3.1 storage blocks become buffer parameters at their binding, each
// paired with the binding of the atomic counter named after it; images are
// listed with their unit.
TEST(DeviceProgram, StorageBlocksAndTheirCountersBecomeBufferParameters)
{
  if (!GetGpuCaps().hasComputeShaders)
    GTEST_SKIP() << "no storage buffers at this level";
  // The block, counter and image use the different bindings 2, 1 and 3, so a mix-up between them
  // shows in the checks. All three feed the colour, which keeps them active.
  TestProgram program("!!GLES31\n#ifdef VERTEX\n#version 310 es\nin highp vec4 in_POSITION0;\n"
                      "void main() { gl_Position = in_POSITION0; }\n#endif\n#ifdef FRAGMENT\n#version 310 es\n"
                      "precision highp float;\nlayout(std430, binding = 2) buffer Particles { vec4 values[]; };\n"
                      "layout(binding = 1, offset = 0) uniform atomic_uint Particles_counter;\n"
                      "layout(rgba8, binding = 3) uniform readonly highp image2D _Lookup;\n"
                      "out vec4 color;\nvoid main() { uint n = atomicCounterIncrement(Particles_counter);\n"
                      "  color = values[n % 4u] + imageLoad(_Lookup, ivec2(0)); }\n#endif\n");
  ASSERT_TRUE(program.Built());
  const auto& buffers = program.output.params->GetBufferParams();
  // The highest block binding is 2, so the list has slots 0 to 2. A slot without a block has the
  // name -1, as slot 0 shows.
  ASSERT_EQ(buffers.size(), 3u);  // indexed by binding
  EXPECT_EQ(buffers[2].name, Sheet().Name("Particles"));
  EXPECT_EQ(buffers[2].index, 2);
  EXPECT_EQ(buffers[2].value, 1);  // the counter's binding
  EXPECT_EQ(buffers[0].name, -1);
  const auto& images = program.output.params->GetImageParams();
  // Unlike the buffers, images are not indexed by their unit: the one at unit 3 is the only entry.
  ASSERT_EQ(images.size(), 1u);
  EXPECT_EQ(images[0].name, Sheet().Name("_Lookup"));
  EXPECT_EQ(images[0].unit, 3);
}

}  // namespace
