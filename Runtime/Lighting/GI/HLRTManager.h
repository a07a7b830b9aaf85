#pragma once
// HLRTManager: the GI kit's threaded update manager as the engine runs it.
// It adds one thing to the kit's: every system it makes is an
// AtlasedSystem, whose outputs lie in the engine's atlas textures.
//
// Threading and ownership: those of kgi::ThreadedUpdateManager; made with
// CreateHLRTManager in kit memory and freed by Release.
#include "Kits/GI/UpdateManager.h"

class HLRTManager : public kgi::ThreadedUpdateManager
{
public:
  using kgi::ThreadedUpdateManager::ThreadedUpdateManager;
  ~HLRTManager() override = default;

protected:
  kgi::CpuSystem* CreateSystem(const kgi::SystemCore& core, const kgi::InputWorkspace& inputWorkspace,
                               const void* visibility) override;
};

// Null when the kit's allocator has no memory for it.
HLRTManager* CreateHLRTManager(const kgi::UpdateManagerProperties& properties);
