// A shader of one's own whose GLSL file (composed by the builder from a
// #programs line) does not compile: the device compiler's messages give the
// line of the GLSL file the mistake is on, and the file it is in, on the
// device at hand (both levels run this process).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "Runtime/Foundation/Testing/ConsoleCapture.h"
#include "Runtime/Shaders/Tests/Mesa/ShaderProgramsCheck.h"
#include "Tools/DataBuilder/ShaderSourceText.h"
#include "Tools/DataBuilder/Testing/BuiltinResources.h"

namespace
{
using ComposedProgramErrorsMesaTest = ShaderProgramsTest;

// A folder of the test's own files, removed afterwards.
struct Files
{
  std::filesystem::path folder = std::filesystem::temp_directory_path() / ("composed-errors-" + std::to_string(::getpid()));
  Files() { std::filesystem::create_directories(folder / "Library"); }
  ~Files() { std::filesystem::remove_all(folder); }
  void Write(const std::string& name, const std::string& text) const { std::ofstream(folder / name) << text; }
};

TEST_F(ComposedProgramErrorsMesaTest, ACompileErrorNamesTheLineOfItsGLSLFile)
{
  Files files;
  // Comments, blank lines, an include and a decided conditional before the
  // mistakes, which the stored program text leaves out.
  files.Write("Library/Words.glsl", "// words\n\n#ifdef FRAGMENT\nuniform lowp vec4 _Color;\n"
                                    "lowp vec4 Tinted() { return _Color * missingInLibrary; }\n#endif\n");
  files.Write("Tint.shader", "Shader \"Test/Tint\" {\nSubShader { Pass {\n#programs \"Tint.glsl\"\n} }\n}\n");
  const std::string core = BuiltinResourcesContext().descriptionFolder + "/Shaders/GLSL/Core.glsl";
  files.Write("Tint.glsl", "#include \"" + core + "\"\n"
                           "// a tint\n\n#include \"Library/Words.glsl\"\n#ifdef VERTEX\n"
                           "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }\n#endif\n"
                           "#ifdef FRAGMENT\n\n  // the colour\nvoid main() { kx_FragColor = Tinted() * missingHere; }\n"
                           "#endif\n");
  std::string text, error;
  ASSERT_TRUE(ReadShaderText((files.folder / "Tint.shader").string(), text, error)) << error;

  ConsoleCapture capture;
  const ShaderProgramsReport report =
      BuildShaderPrograms({{"Tint.shader", text}}, [](const ShaderSourceText&) { return true; });
  EXPECT_FALSE(report.problems.empty());
  const std::string console = capture.Text();
  // Source 0 is the #programs line's file, the others numbered as they come.
  EXPECT_NE(console.find("// sources: 0 Tint.glsl, 1 "), std::string::npos) << console;
  EXPECT_NE(console.find(", 2 Library/Words.glsl"), std::string::npos) << console;
  EXPECT_NE(console.find("0:11("), std::string::npos) << console;
  EXPECT_NE(console.find("`missingHere' undeclared"), std::string::npos) << console;
  EXPECT_NE(console.find("2:5("), std::string::npos) << console;
  EXPECT_NE(console.find("`missingInLibrary' undeclared"), std::string::npos) << console;
}
} // namespace
