// The image effects' and the water's shaders, composed as the data builder
// stores them, on the OpenGL ES device over Mesa, one process per level:
// each shader is supported and every variant of every pass builds, on
// OpenGL ES 2 from its GLSL ES 1.00 programs as on OpenGL ES 3 from its 3.00
// ones, so that no effect is left copying the frame. The one exception is
// the lens blur's bokeh sprites: their vertex stage reads the appended
// sprites by vertex index from a buffer, which only OpenGL ES 3.1 has (the
// lens blur then blurs without sprites, as it does without compute shaders).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "Runtime/Foundation/Testing/BuildTreePath.h"
#include "Runtime/GfxDevice/GLES/Tests/Device/DeviceTestSupport.h"
#include "Runtime/GfxDevice/GpuCaps.h"
#include "Runtime/Shaders/Tests/Mesa/ShaderProgramsCheck.h"
#include "Tools/DataBuilder/ShaderSourceText.h"

namespace
{
// The shader whose sprites need OpenGL ES 3.1 (see above).
constexpr const char* kOpenGLES31Only = "LensBlurBokeh.shader";

using ImageEffectProgramsTest = ShaderProgramsTest;

TEST_F(ImageEffectProgramsTest, EveryVariantOfEveryEffectShaderBuilds)
{
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(BuildTreePath(KYVEX_IMAGE_EFFECT_SHADERS)))
    if (entry.path().extension() == ".shader")
      files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  std::vector<ShaderSourceText> shaders;
  for (const std::filesystem::path& file : files)
  {
    std::string text, error;
    ASSERT_TRUE(ReadShaderText(file.string(), text, error)) << error;
    shaders.push_back({file.filename().string(), text});
  }
  const bool openGLES31 = GetDeviceTestContext().level >= kGfxLevelES31;
  const ShaderProgramsReport report = BuildShaderPrograms(
      shaders, [&](const ShaderSourceText& shader) { return openGLES31 || shader.where != kOpenGLES31Only; });
  // Well over a hundred passes and variants: the files were found and read.
  EXPECT_GT(report.variants, 150);
  EXPECT_TRUE(report.problems.empty()) << report.Lines();
}
} // namespace
