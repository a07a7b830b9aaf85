#include "Runtime/Terrain/TerrainModule.h"

#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Player/Startup/ModuleLifecycle.h"
#include "Runtime/Terrain/Terrain.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainManager.h"

void RegisterTerrainClasses()
{
    RegisterClassCallbacks(TerrainData::kClassID, TerrainData::RegisterClass, nullptr, nullptr, nullptr);
    RegisterClassCallbacks(Terrain::kClassID, Terrain::RegisterClass, Terrain::InitializeClass, nullptr, nullptr);
}

void RegisterTerrainModule()
{
    GetModuleLifecycleCallbacks().registerClasses.Register(RegisterTerrainClasses);
    DeclareEngineModule(GetModuleLifecycleCallbacks(), kModuleTerrain, CreateTerrainManager, DestroyTerrainManager);
}
