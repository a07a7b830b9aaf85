// Applying one pass through a material (Kyvex::Material::SetPass: the
// material's keywords joined to the global set, the lazy hash check, the
// set-pass count) against Quillform::Pass::Apply of the same pass with the
// same property sheet, on the recording test device so that only the
// engine's own work is timed.
#include <benchmark/benchmark.h>

#include "Runtime/Foundation/Init/InitRegistry.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Threads/Thread.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuCaps.h"
#include "Runtime/GfxDevice/Tests/TestGfxDevice.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/TextAsset.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/GlobalShaderState.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Quillform/RuntimeShader.h"
#include "Runtime/Shaders/Quillform/ShaderStateStack.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderAssetModule.h"

namespace
{
// Takes packed program values, as the threaded and GLES devices do.
struct ThreadableTestDevice : TestGfxDevice
{
  ThreadableTestDevice() { m_SupportsThreadableShaders = true; }
};

struct MaterialFixture
{
  ThreadableTestDevice device;
  Shader* shader = nullptr;
  Kyvex::Material* material = nullptr;
  Quillform::Pass* pass = nullptr;

  MaterialFixture()
  {
    Thread::SetCurrentThreadAsMainThread();
    InitializeMemory();
    RunInitializers();
    RegisterObjectModelClasses();
    RegisterClassCallbacks(TextAsset::kClassID, TextAsset::RegisterClass, nullptr, nullptr, nullptr);
    RegisterShaderAssetClasses();
    RegisterClassCallbacks(Kyvex::Material::kClassID, Kyvex::Material::RegisterClass,
                           Kyvex::Material::InitializeClass, nullptr, Kyvex::Material::CleanupClass);
    InitializeClassRegistry();
    CallClassInitCallbacks();
    device.SetRenderer(11);
    ReportGLES3ProgramsInCaps();
    SetGfxDevice(&device);
    Quillform::InitializeQuillform();
    InitializeGlobalPropertySheet();
    shader = static_cast<Shader*>(Object::CreateByClassID(Shader::kClassID, 0, kMemBaseObject));
    shader->SetScriptText("Shader \"Bench/Tinted\" { Properties { _Color (\"c\", Color) = (1, 1, 1, 1)\n"
                          "_Z (\"z\", Float) = 4 } SubShader { Pass { ZTest [_Z] Program \"vp\" { SubProgram "
                          "\"gles3\" { \"!!GLES3 tinted\" } } Program \"fp\" { SubProgram \"gles3\" { \"!!GLES3\" } } } } }");
    material = Kyvex::Material::CreateMaterial(*shader, 0);
    material->EnableKeyword("SPOT");
    material->SetColor(FastPropertyName::GetOrCreateIndex("_Color"), ColorRGBAf(0.2f, 0.4f, 0.6f, 1));
    pass = shader->GetRuntimeShader()->GetActiveSubShader()->passes[0];
    material->SetPass(0, GetGlobalShaderState(), 0); // hashes and device states settled
  }
};

MaterialFixture& Fixture()
{
  static MaterialFixture fixture;
  return fixture;
}

void BM_MaterialSetPass(benchmark::State& state)
{
  MaterialFixture& fixture = Fixture();
  GlobalShaderState& global = GetGlobalShaderState();
  for (auto _ : state)
    benchmark::DoNotOptimize(fixture.material->SetPass(0, global, 0));
}
BENCHMARK(BM_MaterialSetPass);

void BM_QuillformPassApply(benchmark::State& state)
{
  MaterialFixture& fixture = Fixture();
  GlobalShaderState& global = GetGlobalShaderState();
  const Quillform::PropertySheet* sheet = fixture.material->GetPropertySheet();
  const int32_t key = int32_t(fixture.material->GetStateHash());
  // The same keywords the material's pass is drawn with.
  const ShaderKeywordSet saved = global.keywords;
  global.keywords.words[0] |= fixture.material->GetShaderKeywordSet().words[0];
  global.keywords.words[1] |= fixture.material->GetShaderKeywordSet().words[1];
  for (auto _ : state)
    benchmark::DoNotOptimize(fixture.pass->Apply(key, sheet, global, fixture.shader));
  global.keywords = saved;
}
BENCHMARK(BM_QuillformPassApply);
} // namespace
