#include "Runtime/Terrain/TerrainModule.h"

#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Player/Startup/ModuleLifecycle.h"
#include "Runtime/Terrain/TerrainData.h"

void RegisterTerrainClasses()
{
    RegisterClassCallbacks(TerrainData::kClassID, TerrainData::RegisterClass, nullptr, nullptr, nullptr);
}

void RegisterTerrainModule() { GetModuleLifecycleCallbacks().registerClasses.Register(RegisterTerrainClasses); }
