/*
 * Makes the engine's update manager in kit memory; its CreateSystem override is the hook through
 * which the kit receives AtlasedSystem objects.
 */
#include "Runtime/Lighting/GI/HLRTManager.h"

#include "Runtime/Lighting/GI/AtlasedSystem.h"

HLRTManager* CreateHLRTManager(const kgi::UpdateManagerProperties& properties)
{
  return kgi::New<HLRTManager>("HLRTManager (properties)", properties);
}

kgi::CpuSystem* HLRTManager::CreateSystem(const kgi::SystemCore& core, const kgi::InputWorkspace& inputWorkspace,
                                          const void* visibility)
{
  return kgi::New<AtlasedSystem>("AtlasedSystem", core, inputWorkspace, visibility);
}
