/*
 * Connects the procedural classes to the engine through callbacks. The module step, run first,
 * only stores function pointers; class registration later calls back into
 * RegisterProceduralClasses, and the player loop and preloading reach SubstanceSystem through the
 * other hooks.
 */
#include "Runtime/Procedural/ProceduralClasses.h"

#include "Runtime/Assets/PreloadManager.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Player/PlayerLoopServices.h"
#include "Runtime/Player/Startup/ModuleLifecycle.h"
#include "Runtime/Procedural/ProceduralMaterial.h"
#include "Runtime/Procedural/ProceduralTexture.h"
#include "Runtime/Procedural/SubstanceArchive.h"
#include "Runtime/Procedural/SubstanceSystem.h"

void RegisterProceduralClasses()
{
  RegisterClassCallbacks(SubstanceArchive::kClassID, SubstanceArchive::RegisterClass, nullptr, nullptr, nullptr);
  // Only the material has initialise and cleanup callbacks: they create and destroy the
  // SubstanceSystem that the hooks below use.
  RegisterClassCallbacks(ProceduralMaterial::kClassID, ProceduralMaterial::RegisterClass, nullptr,
                         ProceduralMaterial::InitializeClass, ProceduralMaterial::CleanupClass);
  RegisterClassCallbacks(ProceduralTexture::kClassID, ProceduralTexture::RegisterClass, nullptr, nullptr, nullptr);
}

void RegisterProceduralModule()
{
  GetModuleLifecycleCallbacks().registerClasses.Register(RegisterProceduralClasses);
  GetPlayerLoopServices().updateProceduralTextures = SubstanceSystem::UpdateForPlayerLoop;
  // Each hook looks the system up when called, as it exists only between class initialisation and
  // cleanup; without one, nothing is processing.
  PreloadProceduralHooks preload;
  preload.isProcessing = [] {
    SubstanceSystem* system = GetSubstanceSystem();
    return system != nullptr && system->IsProcessing();
  };
  preload.update = [](int skipAnimation) {
    if (SubstanceSystem* system = GetSubstanceSystem())
      system->Update(skipAnimation);
  };
  preload.waitForCompletion = [] {
    if (SubstanceSystem* system = GetSubstanceSystem())
      system->WaitForCompletion(nullptr);
  };
  SetPreloadProceduralHooks(preload);
}
