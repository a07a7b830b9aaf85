#pragma once
// Every program of a set of shader texts built on the OpenGL ES device at
// hand (a device test process): each shader parsed with the others found by
// their declared names (so that used passes, fallbacks and dependencies
// resolve), then, for the shaders asked about, supported, and every variant
// of every pass compiled and linked, none dropped. A variant that does not
// build is dropped at run time in favour of a neighbour without its
// keywords, so a problem here is a feature that silently never shows.
//
// Threading: main thread, with the device tests' context current.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/GfxDevice/ShaderServices.h"

class Shader;

// One shader: where it comes from (for the report) and its stored text.
struct ShaderSourceText
{
  std::string where;
  std::string text;
};

struct ShaderProgramsReport
{
  int variants = 0;                   // sub-programs built, all shaders together
  std::vector<std::string> problems;  // one line each

  std::string Lines() const;
};

// Each shader of `sources` built on the device with the others found by
// their declared names, handed to `visit` (in the order given), then freed.
void VisitBuiltShaders(const std::vector<ShaderSourceText>& sources,
                       const std::function<void(Shader&, const ShaderSourceText&)>& visit);

// The programs of the shaders that `checked` selects, built on the device.
ShaderProgramsReport BuildShaderPrograms(const std::vector<ShaderSourceText>& shaders,
                                         const std::function<bool(const ShaderSourceText&)>& checked);

// "SubProgram \"gles3\"" at OpenGL ES 3 and above, "SubProgram \"gles\""
// below: the marker of the programs the process's device draws with.
const char* ProgramsOfThisLevel();

// The shader services and property sheet a shader needs on the device,
// installed for each test and taken down after it.
class ShaderProgramsTest : public ::testing::Test
{
protected:
  void SetUp() override;
  void TearDown() override;

private:
  ShaderServiceHooks m_SavedHooks;
};
