// The image effects' and the water's shaders, composed as the data builder
// stores them, on the OpenGL ES device over Mesa, one process per level:
// every vertex sub-program the level draws with (GLSL ES 1.00 "gles" on
// OpenGL ES 2, 3.00 "gles3" on OpenGL ES 3) is built by the device, and
// every shader carries a GLSL ES 1.00 program beside each 3.00 one, so that
// no effect is left copying the frame on OpenGL ES 2. The one exception is the lens blur's bokeh sprites: their
// vertex stage reads the appended sprites by gl_VertexID from a buffer,
// which only OpenGL ES 3.1 has (the lens blur then blurs without sprites).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "Runtime/Foundation/Testing/BuildTreePath.h"
#include "Runtime/GfxDevice/GLES/Tests/Device/DeviceTestSupport.h"
#include "Tools/DataBuilder/ShaderSourceText.h"

namespace
{
// The shader whose sprites need OpenGL ES 3.1 (see above).
constexpr const char* kOpenGLES31Only = "LensBlurBokeh.shader";

// One sub-program of a shader file: its platform and its program text.
struct SubProgramText
{
  std::string platform;  // "gles" or "gles3"
  std::string text;      // "!!GLES..." up to the closing quote
};

// The shader file's text as the builder stores it (includes and #programs
// lines composed).
std::string ComposedText(const std::filesystem::path& path)
{
  std::string text, error;
  EXPECT_TRUE(ReadShaderText(path.string(), text, error)) << error;
  return text;
}

// The sub-programs of a shader's text, in order; the "fp" halves (a bare
// "!!GLES3" or "!!GLES" tag) carry no program and are left out.
std::vector<SubProgramText> SubPrograms(const std::string& shader)
{
  std::vector<SubProgramText> found;
  const std::string opener = "SubProgram \"";
  for (size_t at = shader.find(opener); at != std::string::npos; at = shader.find(opener, at + 1))
  {
    const size_t nameStart = at + opener.size();
    const size_t nameEnd = shader.find('"', nameStart);
    const size_t textStart = shader.find("\"!!GLES", nameEnd);
    const size_t textEnd = textStart == std::string::npos ? textStart : shader.find('"', textStart + 1);
    if (nameEnd == std::string::npos || textEnd == std::string::npos)
      break;
    std::string text = shader.substr(textStart + 1, textEnd - textStart - 1);
    if (text.find('\n') != std::string::npos)
      found.push_back({shader.substr(nameStart, nameEnd - nameStart), std::move(text)});
  }
  return found;
}

std::vector<std::filesystem::path> EffectShaderFiles()
{
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(BuildTreePath(KYVEX_IMAGE_EFFECT_SHADERS)))
    if (entry.path().extension() == ".shader")
      files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  return files;
}

size_t CountOf(const std::vector<SubProgramText>& programs, const char* platform)
{
  return std::count_if(programs.begin(), programs.end(),
                       [&](const SubProgramText& program) { return program.platform == platform; });
}

TEST(ImageEffectProgramsTest, EveryProgramOfThisLevelBuilds)
{
  const char* platform = GetDeviceTestContext().level == kGfxLevelES2 ? "gles" : "gles3";
  size_t built = 0;
  for (const std::filesystem::path& file : EffectShaderFiles())
  {
    if (file.filename() == kOpenGLES31Only)
      continue;
    const std::vector<SubProgramText> programs = SubPrograms(ComposedText(file));
    for (size_t i = 0; i < programs.size(); ++i)
    {
      if (programs[i].platform != platform)
        continue;
      SCOPED_TRACE(file.filename().string() + " sub-program " + std::to_string(i));
      TestProgram program(programs[i].text, file.stem().c_str());
      ASSERT_TRUE(program.Built());
      EXPECT_TRUE(program.program->IsSupported());
      ++built;
    }
  }
  // Well over a hundred passes and variants: the files were found and read.
  EXPECT_GT(built, 150u);
}

TEST(ImageEffectProgramsTest, EveryShaderHasAGLSLES100ProgramBesideEachGLSLES300One)
{
  for (const std::filesystem::path& file : EffectShaderFiles())
  {
    SCOPED_TRACE(file.filename().string());
    const std::vector<SubProgramText> programs = SubPrograms(ComposedText(file));
    const size_t newer = CountOf(programs, "gles3");
    EXPECT_GT(newer, 0u);
    EXPECT_EQ(CountOf(programs, "gles"), file.filename() == kOpenGLES31Only ? 0u : newer);
  }
}
}  // namespace
