// Arbitrary bytes as Quillform text: the parse must succeed or fail softly,
// and a failed parse must say why with at least one error (not only
// warnings). The same bytes are then built into a runtime shader on a
// recording device, where the names "A", "B" and "Self" resolve to shader
// assets made at start-up: A and B fall back to (and use a pass of) each
// other, Self falls back to itself. Built with libFuzzer by
// scripts/ci/shaders.sh; the seeds are replayed by the test run through
// ParseShaderTextReplay.cpp.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Runtime/Foundation/Init/InitRegistry.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Threads/Thread.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuCaps.h"
#include "Runtime/GfxDevice/Tests/TestGfxDevice.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/Managers/ManagerContext.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Objects/TextAsset.h"
#include "Runtime/Shaders/Quillform/ParseShaderText.h"
#include "Runtime/Shaders/Quillform/RuntimeShader.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderAssetModule.h"

#if defined(__SANITIZE_ADDRESS__)
#define KYVEX_FUZZ_LEAK_CHECKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KYVEX_FUZZ_LEAK_CHECKS 1
#endif
#endif
#ifdef KYVEX_FUZZ_LEAK_CHECKS
#include <sanitizer/lsan_interface.h>
#endif

namespace
{
const char* const kProgram = "Program \"vp\" { SubProgram \"gles3\" { \"!!GLES3 v\" } } "
                             "Program \"fp\" { SubProgram \"gles3\" { \"!!GLES3\" } }";

Shader& NewShader(const std::string& text, ScriptMapper& mapper, const char* name)
{
  Shader& shader = *static_cast<Shader*>(Object::CreateByClassID(Shader::kClassID, 0, kMemBaseObject));
  shader.AssignScriptText(text);
  shader.AwakeAfterLoadThreaded(); // parsed on demand, as a loaded shader
  mapper.AddShader(shader, name);
  return shader;
}

void MakeNamedShaders()
{
  auto& mapper = *static_cast<ScriptMapper*>(Object::CreateByClassID(ScriptMapper::kClassID, 0, kMemBaseObject));
  GetManagerContext().SetManager(kScriptMapperSlot, &mapper);
  const std::string pass = std::string("Pass { Name \"P\" ") + kProgram + " }";
  Shader& a = NewShader("Shader \"A\" { SubShader { " + pass + " UsePass \"B/P\" } Fallback \"B\" }", mapper, "A");
  Shader& b = NewShader("Shader \"B\" { SubShader { " + pass + " UsePass \"A/P\" } Fallback \"A\" }", mapper, "B");
  Shader& self = NewShader("Shader \"Self\" { SubShader { " + pass + " } Fallback \"Self\" }", mapper, "Self");
  for (Shader* shader : {&a, &b, &self})
    shader->AwakeAfterLoad(0);
}

bool StartRuntime()
{
#ifdef KYVEX_FUZZ_LEAK_CHECKS
  // The object model's class registry and the named shaders live as long
  // as the process: only what each input builds is checked for leaks.
  __lsan::ScopedDisabler processLifetime;
#endif
  Thread::SetCurrentThreadAsMainThread();
  InitializeMemory();
  RunInitializers();
  RegisterObjectModelClasses();
  RegisterClassCallbacks(TextAsset::kClassID, TextAsset::RegisterClass, nullptr, nullptr, nullptr);
  RegisterShaderAssetClasses();
  InitializeClassRegistry();
  CallClassInitCallbacks();
  static TestGfxDevice device;
  device.SetRenderer(11);
  SetGfxDevice(&device);
  ReportGLES3ProgramsInCaps();
  MakeNamedShaders();
  return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  static bool started = StartRuntime();
  (void)started;
  Quillform::ShaderErrors errors;
  const Quillform::SubProgramPlatform platform{11, {"gles3", "gles"}};
  Quillform::ParsedShader* parsed =
      Quillform::ParseShaderText(reinterpret_cast<const char*>(data), size, platform, errors);
  if (parsed == nullptr && !errors.HasErrors())
  {
    std::fprintf(stderr, "a rejected text carries no error\n");
    std::abort();
  }
  Quillform::DestroyParsedShader(parsed);

  std::vector<PPtr<Shader>> dependencies;
  Quillform::ShaderErrors buildErrors;
  Quillform::RuntimeShader* runtime = Quillform::CreateShaderFromText(
      reinterpret_cast<const char*>(data), size, dependencies, false, parsed, buildErrors, platform, nullptr);
  if (runtime != nullptr)
    runtime->UpdateActiveSubShader();
  delete runtime;
  Quillform::DestroyParsedShader(parsed);
  return 0;
}
