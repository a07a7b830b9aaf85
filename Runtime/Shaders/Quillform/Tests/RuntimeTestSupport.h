/*
 * A test's shader text becomes programs through BuildGpuProgram, and each program keeps its text
 * so that SetShadersThreadable can later list what was applied. ProgramPass and SimplePass write
 * the pass text that NewShader takes. The fixture sets up the global tables and the device before
 * it makes its first shader, and takes them down after the last one is destroyed. Objects made
 * through the fixture are tracked by instance ID and destroyed in TearDown.
 */
#pragma once
// Fixtures of the runtime-shader tests: a recording device (renderer 11)
// whose programs are made from any "!!GLES3" text (a text containing
// "FAIL" makes a program the device rejects), with one state object per
// distinct descriptor; and a test fixture that builds shader assets from
// real Quillform text, with an error shader of its own.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Assets/Resources/BuiltinResourceManager.h"
#include "Runtime/Foundation/Testing/ConsoleCapture.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuCaps.h"
#include "Runtime/GfxDevice/Tests/TestGfxDevice.h"
#include "Runtime/Objects/Managers/ManagerContext.h"
#include "Runtime/Shaders/GlobalShaderState.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/Quillform/RuntimeShader.h"
#include "Runtime/Shaders/Quillform/ShaderStateStack.h"
#include "Runtime/Shaders/ShaderAssetServices.h"
#include "Runtime/Shaders/Tests/ShaderAssetTestSupport.h"

namespace QuillformTesting
{
class RecordingProgram : public GpuProgram
{
public:
  RecordingProgram(std::string programText, bool supported) : text(std::move(programText))
  {
    // Leading blanks go so that tests can compare the bare text. For a text of blanks alone the
    // search gives npos, and the whole string is erased.
    text.erase(0, text.find_first_not_of(' '));
    m_ImplType = 6;
    m_NotSupported = !supported;
  }
  // Returns the buffer where it was, so no parameter bytes are consumed.
  const uint8_t* ApplyGpuProgram(const GpuProgramParameters&, const uint8_t* buffer) override { return buffer; }
  std::string text;
};

class RecordingShaderDevice : public InterningTestGfxDevice
{
public:
  RecordingShaderDevice()
  {
    SetRenderer(11);
    m_SupportsThreadableShaders = true;
  }
  // A rejected text still yields an object: rejection is carried by m_NotSupported, not by a null
  // result. The device keeps no pointer to the program, and programsCreated counts rejected ones
  // too.
  GpuProgram* BuildGpuProgram(int, const char* text, CreateGpuProgramOutput&) override
  {
    ++programsCreated;
    return new RecordingProgram(text, std::string(text).find("FAIL") == std::string::npos);
  }
  void SetShadersThreadable(GpuProgram* const programs[kShaderStageCount], const GpuProgramParameters* const[kShaderStageCount],
                            const uint8_t* const[kShaderStageCount]) override
  {
    // Holds the stages of the latest call alone. Texts are copied, so a test may read them after
    // the programs are gone. The cast relies on every program having come from BuildGpuProgram.
    appliedPrograms.clear();
    for (int stage = 0; stage < kShaderStageCount; ++stage)
      appliedPrograms.push_back(programs[stage] ? static_cast<RecordingProgram*>(programs[stage])->text : "");
  }
  // The pointer is kept, not the contents, so tests can compare state objects by address.
  void SetStencilState(const DeviceStencilState* state, int ref) override
  {
    currentStencil = state;
    stencilRef = ref;
  }
  void SetRasterState(const DeviceRasterState* state) override { currentRaster = state; }
  void Clear(uint32_t flags, const float color[4], float, int) override
  {
    clears.push_back(flags);
    (void)color;
  }
  void RegisterConstantBuffer(int nameID, int size) override { constantBuffers.emplace_back(nameID, size); }
  int GetCurrentTargetWidth() const override { return targetWidth; }
  int GetCurrentTargetHeight() const override { return targetHeight; }

  int programsCreated = 0;
  std::vector<std::string> appliedPrograms; // by stage; "" for none
  const DeviceStencilState* currentStencil = nullptr;
  const DeviceRasterState* currentRaster = nullptr;
  int stencilRef = -1;
  std::vector<uint32_t> clears;
  std::vector<std::pair<int, int>> constantBuffers; // (name, size) as registered
  int targetWidth = 64, targetHeight = 64;
};

// A pass with a vertex program (its variants: keyword lists and texts) and
// the empty fragment slot of the combined-program convention.
inline std::string ProgramPass(const std::string& body, const std::vector<std::pair<std::string, std::string>>& variants)
{
  // For example, an empty body with the variant {"A B", "x"} gives a vertex program whose one
  // SubProgram holds Keywords { A B } and the string "!!GLES3 x".
  std::string text = "Pass { " + body + "\nProgram \"vp\" {";
  for (const auto& [keywords, program] : variants)
  {
    text += " SubProgram \"gles3\" { ";
    // A variant without keywords leaves the Keywords block out altogether instead of writing an
    // empty one.
    if (!keywords.empty())
      text += "Keywords { " + keywords + " } ";
    text += "\"!!GLES3 " + program + "\" }";
  }
  return text + " }\nProgram \"fp\" { SubProgram \"gles3\" { \"!!GLES3\" } } }\n";
}

inline std::string SimplePass(const std::string& body, const std::string& program = "plain")
{
  return ProgramPass(body, {{"", program}});
}

class RuntimeShaderTest : public ::testing::Test
{
protected:
  // The order matters: tables, property sheet, caps and device must be in place before NewShader
  // makes the error shader.
  void SetUp() override
  {
    Quillform::InitializeQuillform();
    InitializeGlobalPropertySheet();
    ReportGLES3ProgramsInCaps();
    SetGfxDevice(&device);
    // Default-constructed services replace whatever an earlier test installed.
    ShaderAssetServices services;
    SetShaderAssetServices(services);
    ConsoleCapture quiet;
    // Being the first object made, the error shader is also the last one TearDown destroys.
    errorShader = &NewShader("Shader \"Hidden/InternalErrorShader\" { SubShader { " + SimplePass("", "error") + "} }");
    GetBuiltinResourceManager().RegisterResource(kErrorShaderResourceName, Shader::kClassID,
                                                 errorShader->GetInstanceID());
    // More than a check: the first GetDefault call also makes this shader's runtime shader the
    // shared default that later shaders fall back to.
    ASSERT_EQ(Shader::GetDefault(), errorShader);
  }
  void TearDown() override
  {
    // Newest first, so the error shader outlives the shaders that may share its runtime shader.
    for (auto id = m_Objects.rbegin(); id != m_Objects.rend(); ++id)
      DestroyObjectByInstanceID(*id);
    m_Objects.clear();
    // A mapper made by the test has just been destroyed, so the slot must not go on pointing at
    // it.
    GetManagerContext().SetManager(kScriptMapperSlot, nullptr);
    // Empties the queues, so that no instance ID of this test is handled in the next.
    Shader::ProcessQueuedShaders();
    Shader::CleanupShaders();
    GetBuiltinResourceManager().Clear();
    CleanupGlobalPropertySheet();
    ClearGLES3ProgramsFromCaps();
    // The device goes last, since the cleanup above still frees runtime shaders.
    SetGfxDevice(nullptr);
  }

  Shader& NewShader(const std::string& text)
  {
    Shader& shader = *static_cast<Shader*>(Object::CreateByClassID(Shader::kClassID, 0, kMemBaseObject));
    m_Objects.push_back(shader.GetInstanceID());
    shader.SetScriptText(text);
    return shader;
  }
  ScriptMapper& NewScriptMapper()
  {
    auto& mapper = *static_cast<ScriptMapper*>(Object::CreateByClassID(ScriptMapper::kClassID, 0, kMemBaseObject));
    m_Objects.push_back(mapper.GetInstanceID());
    GetManagerContext().SetManager(kScriptMapperSlot, &mapper);
    return mapper;
  }

  RecordingShaderDevice device;
  Shader* errorShader = nullptr;

private:
  std::vector<int> m_Objects;
};
} // namespace QuillformTesting
