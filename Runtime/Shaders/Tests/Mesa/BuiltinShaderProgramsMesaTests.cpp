// Every program of every built-in shader on the OpenGL ES device over Mesa,
// at the process's level: each variant compiles and links (see
// ShaderProgramsCheck.h: a variant that does not is a feature, a shadow, a
// fog, a light, that silently never shows on screen); and every built-in
// shader a material draws with has a sub-shader for each rendering path.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "Runtime/Shaders/Quillform/RuntimeShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/Tests/Mesa/ShaderProgramsCheck.h"
#include "Tools/DataBuilder/ShaderSourceText.h"
#include "Tools/DataBuilder/Testing/BuiltinResources.h"

namespace
{
using BuiltinShaderProgramsMesaTest = ShaderProgramsTest;

// The built-in shaders' stored texts.
std::vector<ShaderSourceText> BuiltinShaderTexts()
{
  const DescribedFile resources = BuiltinResourcesFile();
  const std::string folder = BuiltinResourcesContext().descriptionFolder;
  EXPECT_FALSE(resources.shaders.empty());
  std::vector<ShaderSourceText> shaders;
  for (const DescribedShader& described : resources.shaders)
  {
    std::string text, error;
    EXPECT_TRUE(ReadShaderText(folder + "/" + described.path, text, error)) << error;
    shaders.push_back({described.path, text});
  }
  return shaders;
}

// A shader with programs of this level (one for the other level alone,
// deferred shading, needs OpenGL ES 3).
bool OfThisLevel(const ShaderSourceText& shader) { return shader.text.find(ProgramsOfThisLevel()) != std::string::npos; }
// A shader this level draws: one of its own programs or one whose passes all
// come from others (used passes, its fallback).
bool DrawnAtThisLevel(const ShaderSourceText& shader)
{
  return OfThisLevel(shader) || shader.text.find("SubProgram \"gles") == std::string::npos;
}

TEST_F(BuiltinShaderProgramsMesaTest, EveryVariantOfEveryBuiltinShaderBuilds)
{
  const ShaderProgramsReport report = BuildShaderPrograms(BuiltinShaderTexts(), OfThisLevel);
  EXPECT_GT(report.variants, 0);
  EXPECT_TRUE(report.problems.empty()) << report.Lines();
}

// The vertex-lit loop draws an object with its shader's vertex-lit
// sub-shader (rendering-path group 0, or 1 for a lightmapped object, else
// 0 again, whose "Vertex" passes a lightmapped object does not draw) and
// nothing without one; the forward loop with its forward sub-shader (group
// 2), else the vertex-lit one; the light pre-pass and deferred loops hand
// the shaders without their passes (every built-in one) to the forward
// loop. So each built-in shader must serve group 0 and group 2 or 0, and a
// lit one (a "Vertex" pass) group 1 too, unless its renderers never carry
// a lightmap.
TEST_F(BuiltinShaderProgramsMesaTest, EveryBuiltinShaderDrawsOnEveryRenderingPath)
{
  // Passes other shaders borrow; no material draws with it.
  const std::set<std::string> passLibraries = {"Hidden/Legacy Shaders/Lit"};
  // Terrain trees and their billboards take the ground's light in their
  // tint, not a lightmap.
  const std::set<std::string> neverLightmapped = {"Nature/Tree Soft Occlusion Bark",
                                                  "Nature/Tree Soft Occlusion Leaves",
                                                  "Hidden/TerrainEngine/BillboardTree"};
  constexpr int kVertexGroup = 0, kVertexLightmappedGroup = 1, kForwardGroup = 2;
  constexpr int kVertexPassType = 1;
  std::vector<std::string> problems;
  int checked = 0;
  VisitBuiltShaders(BuiltinShaderTexts(), [&](Shader& shader, const ShaderSourceText& source) {
    const std::string name = shader.GetScriptName();
    if (!DrawnAtThisLevel(source) || passLibraries.count(name) != 0)
      return;
    ++checked;
    const Quillform::RuntimeShader* runtime = shader.IsSupported() ? shader.GetRuntimeShader() : nullptr;
    if (runtime == nullptr)
    {
      problems.push_back(name + " is not supported");
      return;
    }
    const int vertexLit = runtime->pathSubShader[kVertexGroup];
    if (vertexLit < 0)
      problems.push_back(name + " draws nothing on the vertex-lit path");
    if (runtime->pathSubShader[kForwardGroup] < 0 && vertexLit < 0)
      problems.push_back(name + " draws nothing on the forward path");
    bool lit = false;
    if (vertexLit >= 0)
      for (const Quillform::Pass* pass : runtime->GetSubShader(vertexLit).passes)
        lit = lit || pass->GetLightMode() == kVertexPassType;
    if (lit && neverLightmapped.count(name) == 0 && runtime->pathSubShader[kVertexLightmappedGroup] < 0)
      problems.push_back(name + " draws nothing lightmapped on the vertex-lit path");
  });
  EXPECT_GT(checked, 0);
  std::string lines;
  for (const std::string& problem : problems)
    lines += problem + "\n";
  EXPECT_TRUE(problems.empty()) << lines;
}
} // namespace
