/*
 * Builds a set of shaders together on the device and gathers what fails to build into a report.
 * BuildShaderPrograms hands the sources to VisitBuiltShaders, which makes them findable by name,
 * parses them, passes each to a callback and destroys them. The callback walks a selected shader's
 * sub-shaders, passes and programs, compiling each variant and adding a line for each failure. The
 * fixture must have installed the shader services before any of this runs.
 */
#include "Runtime/Shaders/Tests/Mesa/ShaderProgramsCheck.h"

#include "Runtime/GfxDevice/GLES/Tests/Device/DeviceTestSupport.h"
#include "Runtime/GfxDevice/GpuCaps.h"
#include "Runtime/Objects/Managers/ManagerContext.h"
#include "Runtime/Shaders/GlobalShaderState.h"
#include "Runtime/Shaders/Quillform/Program.h"
#include "Runtime/Shaders/Quillform/RuntimeShader.h"
#include "Runtime/Shaders/Quillform/ShaderStateStack.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/ShaderAssetServices.h"
#include "Runtime/Shaders/ShaderDeviceServices.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/Tests/ShaderAssetTestSupport.h"

namespace
{
// The problems of one program stage: its dropped variants and the variants
// that do not compile or link.
void CheckProgram(const Quillform::Program& program, const std::string& where, ShaderProgramsReport& report)
{
  // Counts the variants the program still holds; those already dropped appear only as problems.
  report.variants += program.GetSubProgramCount();
  for (const ShaderKeywordSet& failed : program.GetFailedKeywordSets())
    report.problems.push_back(where + " [" + ShaderKeywordSetToString(failed) + "] was dropped");
  for (int i = 0; i < program.GetSubProgramCount(); ++i)
  {
    Quillform::SubProgram& subProgram = *program.GetSubProgram(i);
    // Variants may still be uncompiled at this point, so each is forced to build before it is
    // judged.
    subProgram.EnsureCompiled();
    if (!subProgram.IsUsable())
      report.problems.push_back(where + " [" + ShaderKeywordSetToString(subProgram.keywords) + "] does not build");
  }
}

void CheckShader(Shader& shader, const std::string& where, ShaderProgramsReport& report)
{
  // An unsupported shader gives one problem and adds nothing to the variant count.
  if (!shader.IsSupported())
  {
    report.problems.push_back(where + " is not supported");
    return;
  }
  const Quillform::RuntimeShader* runtime = shader.GetRuntimeShader();
  for (int s = 0; s < runtime->GetSubShaderCount(); ++s)
  {
    // Every sub-shader is walked, not just the active one. A problem reads like "Tint.shader
    // sub-shader 0 pass 0 [SPOT] does not build"; the programs of one pass share that label.
    const Quillform::SubShader& subShader = runtime->GetSubShader(s);
    for (int p = 0; p < subShader.GetPassCount(); ++p)
      for (const Quillform::Program* program : subShader.passes[p]->state.programs)
        if (program != nullptr)
          CheckProgram(*program, where + " sub-shader " + std::to_string(s) + " pass " + std::to_string(p), report);
  }
}

// The name a shader text declares (its first `Shader "..."`).
std::string DeclaredName(const std::string& text)
{
  // The text must contain a declaration. 8 is the length of `Shader "`, so `Shader "Test/Tint" {`
  // starts at 8, ends at the quote at 17 and gives the 9 characters between.
  const size_t start = text.find("Shader \"") + 8;
  return text.substr(start, text.find('"', start) - start);
}
} // namespace

std::string ShaderProgramsReport::Lines() const
{
  std::string lines;
  for (const std::string& problem : problems)
    lines += problem + "\n";
  return lines;
}

void VisitBuiltShaders(const std::vector<ShaderSourceText>& sources,
                       const std::function<void(Shader&, const ShaderSourceText&)>& visit)
{
  // The mapper is registered and knows every name before any text is parsed, so a shader can refer
  // to one that comes later in `sources`.
  ScriptMapper& mapper = *static_cast<ScriptMapper*>(Object::CreateByClassID(ScriptMapper::kClassID, 0, kMemBaseObject));
  GetManagerContext().SetManager(kScriptMapperSlot, &mapper);
  std::vector<Shader*> shaders;
  for (const ShaderSourceText& source : sources)
  {
    Shader& shader = *static_cast<Shader*>(Object::CreateByClassID(Shader::kClassID, 0, kMemBaseObject));
    mapper.AddShader(shader, DeclaredName(source.text));
    shaders.push_back(&shader);
  }
  // Parsed until each has seen the others parsed (their chains are a few
  // links long).
  for (int round = 0; round < 4; ++round)
    for (size_t i = 0; i < shaders.size(); ++i)
      shaders[i]->SetScriptText(sources[i].text);
  // If A needs B, B needs C and C needs D, in that order, the first round completes D, the second
  // C, the third B and the fourth A. Visiting waits for that. The references are valid only during
  // the call.
  for (size_t i = 0; i < shaders.size(); ++i)
    visit(*shaders[i], sources[i]);
  // The manager slot is emptied first, so it never points to a destroyed mapper.
  GetManagerContext().SetManager(kScriptMapperSlot, nullptr);
  for (Shader* shader : shaders)
    DestroyObjectByInstanceID(shader->GetInstanceID());
  DestroyObjectByInstanceID(mapper.GetInstanceID());
}

ShaderProgramsReport BuildShaderPrograms(const std::vector<ShaderSourceText>& sources,
                                         const std::function<bool(const ShaderSourceText&)>& checked)
{
  ShaderProgramsReport report;
  VisitBuiltShaders(sources, [&](Shader& shader, const ShaderSourceText& source) {
    // The filter limits only what is checked. Shaders it leaves out are still built, since a
    // checked one may borrow their passes or fall back on them.
    if (checked(source))
      CheckShader(shader, source.where, report);
  });
  return report;
}

const char* ProgramsOfThisLevel()
{
  // The closing quote matters: without it the "gles" marker would also match "gles3" programs.
  return GetDeviceTestContext().level >= kGfxLevelES3 ? "SubProgram \"gles3\"" : "SubProgram \"gles\"";
}

void ShaderProgramsTest::SetUp()
{
  // Saved before the device services replace them, so TearDown can put them back.
  m_SavedHooks = GetShaderServiceHooks();
  InstallShaderDeviceServices();
  Quillform::InitializeQuillform();
  InitializeGlobalPropertySheet();
  SetShaderAssetServices({});
}

void ShaderProgramsTest::TearDown()
{
  Shader::ProcessQueuedShaders();
  Shader::CleanupShaders();
  CleanupGlobalPropertySheet();
  SetShaderServiceHooks(m_SavedHooks);
}
