// Every program of every built-in shader on the OpenGL ES device over Mesa,
// at the process's level: each variant compiles and links (see
// ShaderProgramsCheck.h: a variant that does not is a feature, a shadow, a
// fog, a light, that silently never shows on screen).
#include <gtest/gtest.h>

#include <string>

#include "Runtime/Shaders/Tests/Mesa/ShaderProgramsCheck.h"
#include "Tools/DataBuilder/ShaderSourceText.h"
#include "Tools/DataBuilder/Testing/BuiltinResources.h"

namespace
{
using BuiltinShaderProgramsMesaTest = ShaderProgramsTest;

TEST_F(BuiltinShaderProgramsMesaTest, EveryVariantOfEveryBuiltinShaderBuilds)
{
  const DescribedFile resources = BuiltinResourcesFile();
  const std::string folder = BuiltinResourcesContext().descriptionFolder;
  ASSERT_FALSE(resources.shaders.empty());
  std::vector<ShaderSourceText> shaders;
  for (const DescribedShader& described : resources.shaders)
  {
    std::string text, error;
    ASSERT_TRUE(ReadShaderText(folder + "/" + described.path, text, error)) << error;
    shaders.push_back({described.path, text});
  }
  // A shader for the other level alone (deferred shading needs OpenGL ES 3)
  // is left out.
  const ShaderProgramsReport report = BuildShaderPrograms(shaders, [](const ShaderSourceText& shader) {
    return shader.text.find(ProgramsOfThisLevel()) != std::string::npos;
  });
  EXPECT_GT(report.variants, 0);
  EXPECT_TRUE(report.problems.empty()) << report.Lines();
}
} // namespace
