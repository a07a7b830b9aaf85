#include "Runtime/Shaders/ShaderAssetModule.h"

#include "Runtime/GfxDevice/ResourceReload.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Player/PlayerLoopServices.h"
#include "Runtime/Player/Startup/ModuleLifecycle.h"
#include "Runtime/Player/Startup/PlayerStartupServices.h"
#include "Runtime/Shaders/CGProgram.h"
#include "Runtime/Shaders/ComputeShader.h"
#include "Runtime/Shaders/Quillform/RuntimeShader.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderVariantCollection.h"

void RegisterShaderAssetClasses()
{
  RegisterClassCallbacks(Shader::kClassID, Shader::RegisterClass, nullptr, nullptr, nullptr);
  RegisterClassCallbacks(ScriptMapper::kClassID, ScriptMapper::RegisterClass, nullptr, nullptr, nullptr);
  RegisterClassCallbacks(ShaderVariantCollection::kClassID, ShaderVariantCollection::RegisterClass, nullptr, nullptr,
                         nullptr);
  RegisterClassCallbacks(CGProgram::kClassID, CGProgram::RegisterClass, nullptr, nullptr, nullptr);
  RegisterClassCallbacks(ComputeShader::kClassID, ComputeShader::RegisterClass, nullptr, nullptr, nullptr);
}

void RegisterShaderAssetModule()
{
  GetModuleLifecycleCallbacks().registerClasses.Register(RegisterShaderAssetClasses);
  PlayerStartupServices& startup = GetPlayerStartupServices();
  // The global maximum LOD and the default texture environments are ready
  // before the first shader is loaded.
  startup.initializeShaderStateRuntime = Quillform::InitializeGraphics;
  startup.loadErrorShader = Shader::LoadDefaultShaders;
  startup.unloadShaders = Shader::CleanupShaders;
  // Shaders whose programs failed while drawing after the last camera (UI,
  // GUI) are pruned or reset once the frame is done.
  GetPlayerLoopServices().shaderEndOfFrame = Shader::ProcessQueuedShaders;
  GfxResourceReloadHooks reload = GetGfxResourceReloadHooks();
  reload.reloadAllShaders = Shader::ReloadAllShaders;
  SetGfxResourceReloadHooks(reload);
}
