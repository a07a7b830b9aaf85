// Every program of every built-in shader on the OpenGL ES device over Mesa,
// at the process's level: each variant compiles and links. A variant that
// does not is dropped at run time in favour of a neighbour without its
// keywords, so a failure here is a feature (a shadow, a fog, a light) that
// silently never shows on screen.
#include <gtest/gtest.h>

#include <string>

#include "Runtime/GfxDevice/GLES/Tests/Device/DeviceTestSupport.h"
#include "Runtime/GfxDevice/GpuCaps.h"
#include "Runtime/Shaders/Quillform/Program.h"
#include "Runtime/Shaders/Quillform/RuntimeShader.h"
#include "Runtime/Shaders/Quillform/ShaderStateStack.h"
#include "Runtime/Shaders/GlobalShaderState.h"
#include "Runtime/Shaders/ShaderAssetServices.h"
#include "Runtime/Shaders/ShaderDeviceServices.h"
#include "Runtime/Objects/Managers/ManagerContext.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/Tests/ShaderAssetTestSupport.h"
#include "Tools/DataBuilder/Testing/BuiltinResources.h"

namespace
{
class BuiltinShaderProgramsMesaTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    m_SavedHooks = GetShaderServiceHooks();
    InstallShaderDeviceServices();
    Quillform::InitializeQuillform();
    InitializeGlobalPropertySheet();
    SetShaderAssetServices({});
  }
  void TearDown() override
  {
    Shader::ProcessQueuedShaders();
    Shader::CleanupShaders();
    CleanupGlobalPropertySheet();
    SetShaderServiceHooks(m_SavedHooks);
  }

private:
  ShaderServiceHooks m_SavedHooks;
};

// The problems of one program stage: its dropped variants and the variants
// that do not compile or link.
void CheckProgram(const Quillform::Program& program, const std::string& where, std::vector<std::string>& problems)
{
  for (const ShaderKeywordSet& failed : program.GetFailedKeywordSets())
    problems.push_back(where + " [" + ShaderKeywordSetToString(failed) + "] was dropped");
  for (int i = 0; i < program.GetSubProgramCount(); ++i)
  {
    Quillform::SubProgram& subProgram = *program.GetSubProgram(i);
    subProgram.EnsureCompiled();
    if (!subProgram.IsUsable())
      problems.push_back(where + " [" + ShaderKeywordSetToString(subProgram.keywords) + "] does not build");
  }
}

// The name a shader text declares (its first `Shader "..."`).
std::string DeclaredName(const std::string& text)
{
  const size_t start = text.find("Shader \"") + 8;
  return text.substr(start, text.find('"', start) - start);
}

TEST_F(BuiltinShaderProgramsMesaTest, EveryVariantOfEveryBuiltinShaderBuilds)
{
  const DescribedFile resources = BuiltinResourcesFile();
  const std::string folder = BuiltinResourcesContext().descriptionFolder;
  ASSERT_FALSE(resources.shaders.empty());
  // Every shader found by its name, so that used passes, fallbacks and
  // dependencies resolve; parsed until each has seen the others parsed
  // (their chains are a few links long).
  ScriptMapper& mapper = *static_cast<ScriptMapper*>(Object::CreateByClassID(ScriptMapper::kClassID, 0, kMemBaseObject));
  GetManagerContext().SetManager(kScriptMapperSlot, &mapper);
  std::vector<std::pair<Shader*, std::string>> shaders;
  for (const DescribedShader& described : resources.shaders)
  {
    std::string text, error;
    ASSERT_TRUE(ReadShaderText(folder + "/" + described.path, text, error)) << error;
    Shader& shader = *static_cast<Shader*>(Object::CreateByClassID(Shader::kClassID, 0, kMemBaseObject));
    mapper.AddShader(shader, DeclaredName(text));
    shaders.emplace_back(&shader, text);
  }
  for (int round = 0; round < 4; ++round)
    for (auto& [shader, text] : shaders)
      shader->SetScriptText(text);

  const char* programsOfThisLevel =
      GetDeviceTestContext().level >= kGfxLevelES3 ? "SubProgram \"gles3\"" : "SubProgram \"gles\"";
  std::vector<std::string> problems;
  int variants = 0;
  for (size_t i = 0; i < shaders.size(); ++i)
  {
    const std::string& path = resources.shaders[i].path;
    if (shaders[i].second.find(programsOfThisLevel) == std::string::npos)
      continue; // a shader for the other level alone (deferred shading needs OpenGL ES 3)
    const Quillform::RuntimeShader* runtime = shaders[i].first->GetRuntimeShader();
    if (!shaders[i].first->IsSupported())
      problems.push_back(path + " is not supported");
    for (int s = 0; shaders[i].first->IsSupported() && s < runtime->GetSubShaderCount(); ++s)
    {
      const Quillform::SubShader& subShader = runtime->GetSubShader(s);
      for (int p = 0; p < subShader.GetPassCount(); ++p)
        for (const Quillform::Program* program : subShader.passes[p]->state.programs)
          if (program != nullptr)
          {
            variants += program->GetSubProgramCount();
            CheckProgram(*program, path + " sub-shader " + std::to_string(s) + " pass " + std::to_string(p), problems);
          }
    }
  }
  GetManagerContext().SetManager(kScriptMapperSlot, nullptr);
  for (auto& [shader, text] : shaders)
    DestroyObjectByInstanceID(shader->GetInstanceID());
  DestroyObjectByInstanceID(mapper.GetInstanceID());
  EXPECT_GT(variants, 0);
  std::string report;
  for (const std::string& problem : problems)
    report += problem + "\n";
  EXPECT_TRUE(problems.empty()) << report;
}
} // namespace
